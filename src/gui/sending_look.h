#pragma once

#include <QAbstractNativeEventFilter>
#include <functional>
#include <memory>

class QAbstractButton;
class QObject;

namespace nordvane {

class NativeClicks;

// While a transmission runs, the operator's clicks and keys are dropped (see
// run_operator_handler); the program's windows show it. With running true
// every visible window is disabled, its buttons and fields greyed, and with
// false they are enabled again and the keyboard focus goes back where it
// was. A disabled window holds no focus, so no field gains or loses it on the
// way and nothing in the program asks for the keyboard while MixW has it.
void show_windows_while_sending(bool running);

// Wires a button that transmits to MixW, as on_click_guarded does, so that
// one click sends once: a click while a transmission runs is dropped, and
// so is a click of the same button within the double-click interval after
// the transmission it started is over (the bounce of a mouse button, or the
// second half of a double click, that comes after a quick send).
void on_send_click(QAbstractButton* button, QObject* context, std::function<void()> body);

// While a transmission runs, drops the mouse buttons pressed on the program's
// windows before the window system acts on them: a press on a window that
// lacks the keyboard makes Qt on X11 ask for the keyboard for it, and
// Windows activates the window clicked, either of which would take the
// keyboard from MixW in the middle of the chord. Installed on the
// application by start-up.
class SendingInputFilter final : public QAbstractNativeEventFilter {
  public:
    SendingInputFilter();
    ~SendingInputFilter() override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;

  private:
    std::unique_ptr<NativeClicks> clicks_; // the window system's own events
};

} // namespace nordvane
