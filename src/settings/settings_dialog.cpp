#include "settings/settings_dialog.h"

#include "app/app_end.h"

#include <QCloseEvent>
#include <QLabel>

namespace nordvane {

TSettings::TSettings(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("Settings"));
    setWindowTitle(QStringLiteral("Nordvane 0.1 Settings"));
    resize(433, 449);
    new QLabel(QStringLiteral("Settings"), this);
}

void TSettings::closeEvent(QCloseEvent* event) {
    event->ignore();
    request_app_end();
}

} // namespace nordvane
