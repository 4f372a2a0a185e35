/*
 * Sends each box through desktop(), so an installed replacement receives error boxes too, and
 * layers the handler wrappers: a click enters run_operator_handler(), which passes to
 * run_guarded() unless a transmission runs.
 */
#include "gui/message_box.h"

#include "common/transmission.h"
#include "common/version.h"
#include "gui/desktop.h"

#include <QAbstractButton>
#include <exception>

namespace nordvane {

int message_box(const QString& text, const QString& caption, int flags) {
    return desktop().show_message_box(text, caption, flags);
}

void show_message(const QString& text) {
    desktop().show_message_box(text, QString::fromUtf8(kProgramName), -1);
}

bool run_guarded(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& e) {
        message_box(QString::fromUtf8(e.what()), QStringLiteral("Error"), kMbIconError);
    } catch (...) {
        message_box(QStringLiteral("Unexpected failure"), QStringLiteral("Error"), kMbIconError);
    }
    return false;
}

void run_operator_handler(const std::function<void()>& body) {
    // Tested only before body starts, so a body that begins a transmission itself still runs to
    // its end.
    if (transmission_running()) {
        return;
    }
    // The result can be dropped because a failure has already been shown.
    run_guarded(body);
}

void on_click_guarded(QAbstractButton* button, QObject* context, std::function<void()> body) {
    QObject::connect(button, &QAbstractButton::clicked, context,
                     [body = std::move(body)] { run_operator_handler(body); });
}

} // namespace nordvane
