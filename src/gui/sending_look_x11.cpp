// The mouse buttons dropped during a transmission, on X11 (Qt's xcb
// platform): a press on a window that lacks the keyboard makes Qt ask for
// the keyboard for it.
#include "gui/sending_look_native.h"

#include <QGuiApplication>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace nordvane {
namespace {

class X11Clicks final : public NativeClicks {
  public:
    X11Clicks() {
        // The opcode that marks the X Input extension's events (Qt takes its
        // mouse buttons from them where the server has the extension).
        auto* x11 = qGuiApp != nullptr
                        ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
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
    }

    bool drop(const QByteArray& type, void* message, qintptr* /*result*/) override {
        if (type != "xcb_generic_event_t") {
            return false;
        }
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
        return false;
    }

  private:
    int input_extension_ = -1; // none: the server lacks the extension
};

} // namespace

std::unique_ptr<NativeClicks> make_native_clicks() {
    return std::make_unique<X11Clicks>();
}

} // namespace nordvane
