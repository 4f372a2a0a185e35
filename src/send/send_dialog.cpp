#include "send/send_dialog.h"

#include "app/app_end.h"

#include <QCloseEvent>
#include <QLabel>

namespace nordvane {

TSend::TSend(QWidget* owner, const QString& call) : QDialog(owner), initial_call(call) {
    setObjectName(QStringLiteral("Send"));
    setWindowTitle(QStringLiteral("Nordvane - Send"));
    new QLabel(call, this);
}

void TSend::closeEvent(QCloseEvent* event) {
    event->ignore();
    request_app_end();
}

} // namespace nordvane
