#include "app/command_line.h"
#include "app/startup.h"
#include "cabrillo/cabrillo_export.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <initializer_list>
#include <windows.h>

namespace {

// The program is a Windows GUI program and so starts without a console:
// the export, the check, the usage and the version, run from a command
// prompt, print to the prompt's console, unless their output already goes
// elsewhere (a file, a pipe).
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
    // The usage, the version, the export and the check open no window, so
    // they need no display.
    if (mode == nordvane::StartMode::Help || mode == nordvane::StartMode::Version) {
#ifdef _WIN32
        attach_parent_console();
#endif
        std::cout << (mode == nordvane::StartMode::Help ? nordvane::usage_text()
                                                        : nordvane::version_text() + "\n");
        std::cout.flush();
        return 0;
    }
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
#if !defined(_WIN32) && !defined(__APPLE__)
    // Qt aborts where it finds no display; the operator gets one line and a
    // plain failure instead.
    if (const auto missing = nordvane::missing_display_text(
            [](const char* name) { return static_cast<const char*>(std::getenv(name)); })) {
        std::cerr << *missing << '\n';
        return 1;
    }
#endif
    QApplication app(argc, argv);
    return nordvane::run_application(app, arguments);
}
