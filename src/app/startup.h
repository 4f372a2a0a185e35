#pragma once

#include <string>
#include <vector>

class QApplication;

namespace nordvane {

// Runs the program's start-up and event loop for the given arguments (argv
// without the program name) and returns the process exit status.
int run_application(QApplication& app, const std::vector<std::string>& arguments);

} // namespace nordvane
