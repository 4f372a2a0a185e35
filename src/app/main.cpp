#include "app/command_line.h"
#include "app/startup.h"
#include "cabrillo/cabrillo_export.h"

#include <QApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <initializer_list>
#include <windows.h>

namespace {

// The program is a Windows GUI program and so starts without a console:
// the export, run from a command prompt, prints to the prompt's console,
// unless its output already goes elsewhere (a file, a pipe).
void attach_parent_console() {
    for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE handle = GetStdHandle(which);
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            return;
        }
    }
    if (AttachConsole(ATTACH_PARENT_PROCESS) == 0) {
        return;
    }
    // Should the console not open, the output goes nowhere, as before.
    if (std::freopen("CONOUT$", "w", stdout) != nullptr) {
        std::freopen("CONOUT$", "w", stderr);
    }
}

} // namespace
#endif

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const nordvane::StartMode mode = nordvane::parse_command_line(arguments).mode;
    // The export and the check run without any window, so they need no
    // display.
    if (mode == nordvane::StartMode::Export) {
#ifdef _WIN32
        attach_parent_console();
#endif
        return nordvane::run_export_command(arguments, std::cout, std::cerr);
    }
    if (mode == nordvane::StartMode::Check) {
#ifdef _WIN32
        attach_parent_console();
#endif
        return nordvane::run_check_command(arguments, std::cout, std::cerr);
    }
    QApplication app(argc, argv);
    return nordvane::run_application(app, arguments);
}
