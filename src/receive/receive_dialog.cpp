#include "receive/receive_dialog.h"

#include "app/app_end.h"

#include <QCloseEvent>
#include <QLabel>

namespace nordvane {

TReceive::TReceive(QWidget* owner, const QString& call) : QDialog(owner), initial_call(call) {
    setObjectName(QStringLiteral("Receive"));
    setWindowTitle(QStringLiteral("Nordvane - Receive"));
    new QLabel(call, this);
}

void TReceive::closeEvent(QCloseEvent* event) {
    event->ignore();
    request_app_end();
}

} // namespace nordvane
