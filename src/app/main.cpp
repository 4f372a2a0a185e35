#include "app/command_line.h"
#include "app/font_warmup.h"
#include "app/startup.h"
#include "cabrillo/cabrillo_export.h"
#include "mixw/mixw_log.h"
#include "series/stored_series.h"

#include <QApplication>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const nordvane::StartMode mode = nordvane::parse_command_line(arguments).mode;
    // The export runs without any window, so it needs no display.
    if (mode == nordvane::StartMode::Export) {
        return nordvane::run_export_command(arguments, std::cout, std::cerr);
    }
    // The Send dialog opens on the log's unused contacts while the other
    // station waits: read them while the display is opened and the form
    // built.
    std::unique_ptr<nordvane::MixWLogPreload> preload;
    if (mode == nordvane::StartMode::Send) {
        preload = std::make_unique<nordvane::MixWLogPreload>(true);
    }
    // The Stored QTCs window lists every batch file: the same while the
    // display opens.
    std::unique_ptr<nordvane::StoredBatchesPreload> series;
    if (mode == nordvane::StartMode::Series) {
        series = std::make_unique<nordvane::StoredBatchesPreload>();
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
    if (series) {
        series->wait();
    }
    return nordvane::run_application(app, arguments, preload.get(), series.get());
}
