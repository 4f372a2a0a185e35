#include "app/command_line.h"
#include "app/font_warmup.h"
#include "app/startup.h"
#include "cabrillo/cabrillo_export.h"
#include "mixw/mixw_log.h"

#include <QApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const nordvane::StartMode mode = nordvane::parse_command_line(arguments).mode;
    // The export and the check run without any window, so they need no
    // display.
    if (mode == nordvane::StartMode::Export) {
        return nordvane::run_export_command(arguments, std::cout, std::cerr);
    }
    if (mode == nordvane::StartMode::Check) {
        return nordvane::run_check_command(arguments, std::cout, std::cerr);
    }
    // The Send dialog opens on the log's unused contacts while the other
    // station waits: read them while the display is opened and the form
    // built.
    std::unique_ptr<nordvane::MixWLogPreload> preload;
    if (mode == nordvane::StartMode::Send) {
        preload = std::make_unique<nordvane::MixWLogPreload>(true);
    }
    nordvane::FontWarmUp fonts;
    QApplication app(argc, argv);
    // The threads end before any window is made: Qt may start programs
    // (dbus-launch) from then on, and a fork is safest with no other thread
    // at work.
    fonts.wait();
    if (preload) {
        preload->wait();
    }
    return nordvane::run_application(app, arguments, preload.get());
}
