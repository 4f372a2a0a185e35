#include "settings/about_dialog.h"

#include <QLabel>

namespace nordvane {
namespace {
TAbout* g_about = nullptr;
}

TAbout::TAbout(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("About"));
    setWindowTitle(QStringLiteral("About"));
    new QLabel(QStringLiteral("Nordvane"), this);
}

void set_main_about_box(TAbout* about) {
    g_about = about;
}
TAbout* main_about_box() {
    return g_about;
}

} // namespace nordvane
