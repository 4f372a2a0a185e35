#pragma once

#include <string>
#include <vector>

class QApplication;

namespace nordvane {

class MixWLogPreload;

// Runs the program's start-up and event loop for the given arguments (argv
// without the program name) and returns the process exit status. A Send
// start takes its contacts from preload when one is given.
int run_application(QApplication& app, const std::vector<std::string>& arguments,
                    MixWLogPreload* preload = nullptr);

} // namespace nordvane
