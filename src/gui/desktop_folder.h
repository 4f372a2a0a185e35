#pragma once

#include <QString>

namespace nordvane {

// The operator's desktop folder, where a save-file question starts: on
// Windows the folder Desktop in the profile that USERPROFILE names, elsewhere
// the desktop folder of the user's XDG folders. One file per platform.
QString desktop_folder();

} // namespace nordvane
