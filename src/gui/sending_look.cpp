#include "gui/sending_look.h"

#include "common/transmission.h"
#include "gui/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#elif QT_CONFIG(xcb)
#include <xcb/xcb.h>
#include <xcb/xproto.h>
#endif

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

SendingInputFilter::SendingInputFilter() {
#if !defined(Q_OS_WIN) && QT_CONFIG(xcb)
    // The opcode that marks the X Input extension's events (Qt takes its
    // mouse buttons from them where the server has the extension).
    auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                   : nullptr;
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection != nullptr) {
        static const char kName[] = "XInputExtension";
        xcb_query_extension_reply_t* reply = xcb_query_extension_reply(
            connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr);
        if (reply != nullptr && reply->present != 0) {
            input_extension_ = reply->major_opcode;
        }
        std::free(reply);
    }
#endif
}

bool SendingInputFilter::nativeEventFilter(const QByteArray& type, void* message, qintptr* result) {
    if (!transmission_running()) {
        return false;
    }
#ifdef Q_OS_WIN
    if (type == "windows_generic_MSG" &&
        static_cast<const MSG*>(message)->message == WM_MOUSEACTIVATE) {
        *result = MA_NOACTIVATEANDEAT;
        return true;
    }
#elif QT_CONFIG(xcb)
    (void)result;
    if (type == "xcb_generic_event_t") {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const int kind = event->response_type & 0x7F;
        if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
            return true;
        }
        if (kind == XCB_GE_GENERIC && input_extension_ >= 0) {
            const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
            // XI_ButtonPress, XI_ButtonRelease; XI_TouchBegin to XI_TouchEnd.
            const int xi = generic->event_type;
            return generic->extension == input_extension_ &&
                   (xi == 4 || xi == 5 || (xi >= 18 && xi <= 20));
        }
    }
#else
    (void)type;
    (void)message;
    (void)result;
#endif
    return false;
}

} // namespace nordvane
