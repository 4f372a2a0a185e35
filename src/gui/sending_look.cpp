#include "gui/sending_look.h"

#include "common/transmission.h"
#include "gui/message_box.h"
#include "gui/sending_look_native.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

namespace nordvane {
namespace {

struct Disabled {
    QPointer<QWidget> window;
    QPointer<QWidget> focus; // what had the keyboard focus in it
};
std::vector<Disabled> g_disabled;

} // namespace

void show_windows_while_sending(bool running) {
    if (running) {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible() || !window->isEnabled()) {
                continue;
            }
            // A disabled window lets go of the focus and gives it to no
            // field meanwhile: nothing asks for the keyboard while MixW has
            // it, and no field sees the focus come and go.
            g_disabled.push_back({window, window->focusWidget()});
            window->setEnabled(false);
        }
        return;
    }
    for (const Disabled& d : g_disabled) {
        if (!d.window) {
            continue;
        }
        d.window->setEnabled(true);
        if (d.focus && d.window->focusWidget() == nullptr) {
            d.focus->setFocus(Qt::OtherFocusReason);
        }
    }
    g_disabled.clear();
}

void on_send_click(QAbstractButton* button, QObject* context, std::function<void()> body) {
    // When the last transmission this button started was over; invalid
    // before the first.
    auto over = std::make_shared<QElapsedTimer>();
    QObject::connect(button, &QAbstractButton::clicked, context, [body = std::move(body), over] {
        if (transmission_running() ||
            (over->isValid() && over->elapsed() < QApplication::doubleClickInterval())) {
            return;
        }
        const unsigned long before = transmissions_begun();
        run_operator_handler(body);
        if (transmissions_begun() != before) {
            over->start();
        }
    });
}

SendingInputFilter::SendingInputFilter() : clicks_(make_native_clicks()) {}

SendingInputFilter::~SendingInputFilter() = default;

bool SendingInputFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr* result) {
    return transmission_running() && clicks_->drop(type, message, result);
}

} // namespace nordvane
