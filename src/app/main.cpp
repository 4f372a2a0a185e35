#include "app/command_line.h"
#include "app/startup.h"
#include "cabrillo/cabrillo_export.h"

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The export runs without any window, so it needs no display.
    if (nordvane::parse_command_line(arguments).mode == nordvane::StartMode::Export) {
        return nordvane::run_export_command(arguments, std::cout, std::cerr);
    }
    QApplication app(argc, argv);
    return nordvane::run_application(app, arguments);
}
