#pragma once

#include "settings/settings_dialog.h"

#include <string>
#include <vector>

class QApplication;

namespace nordvane {

// Runs the program's start-up and event loop for the given arguments (argv
// without the program name) and returns the process exit status.
int run_application(QApplication& app, const std::vector<std::string>& arguments);

// What the Settings dialog opens from its buttons: the Cabrillo export and
// the stored series.
SettingsSubWindows settings_sub_windows();

} // namespace nordvane
