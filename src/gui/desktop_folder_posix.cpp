/*
 * Asks Qt for the desktop location, which need not exist yet.
 */
#include "gui/desktop_folder.h"

#include <QStandardPaths>

namespace nordvane {

QString desktop_folder() {
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

} // namespace nordvane
