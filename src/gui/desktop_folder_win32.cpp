/*
 * Joins profile and folder with forward slashes: C:\Users\op gives C:/Users/op/Desktop.
 */
#include "gui/desktop_folder.h"

#include <QDir>

namespace nordvane {

QString desktop_folder() {
    return QDir::fromNativeSeparators(qEnvironmentVariable("USERPROFILE")) +
           QStringLiteral("/Desktop");
}

} // namespace nordvane
