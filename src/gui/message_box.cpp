#include "gui/message_box.h"

#include "common/version.h"
#include "mixw/bridge.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace nordvane {
namespace {

MessageBoxHandler& handler() {
    static MessageBoxHandler h;
    return h;
}

} // namespace

void set_message_box_handler(MessageBoxHandler h) {
    handler() = std::move(h);
}

int message_box(const QString& text, const QString& caption, int flags) {
    if (handler()) {
        return handler()(text, caption, flags);
    }
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setText(text);
    const int icon = flags & 0xF0;
    if (icon == kMbIconError) {
        box.setIcon(QMessageBox::Critical);
    } else if (icon == kMbIconQuestion) {
        box.setIcon(QMessageBox::Question);
    } else if (icon == kMbIconWarning) {
        box.setIcon(QMessageBox::Warning);
    } else if (icon == kMbIconInformation) {
        box.setIcon(QMessageBox::Information);
    }
    if ((flags & 0x0F) == kMbYesNo) {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        return box.exec() == QMessageBox::Yes ? kIdYes : kIdNo;
    }
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return kIdOk;
}

void show_message(const QString& text) {
    if (handler()) {
        handler()(text, QString::fromUtf8(kProgramName), -1);
        return;
    }
    QMessageBox box;
    box.setWindowTitle(QString::fromUtf8(kProgramName));
    box.setText(text);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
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
    if (transmission_running()) {
        return;
    }
    run_guarded(body);
}

void on_click_guarded(QAbstractButton* button, QObject* context, std::function<void()> body) {
    QObject::connect(button, &QAbstractButton::clicked, context,
                     [body = std::move(body)] { run_operator_handler(body); });
}

} // namespace nordvane
