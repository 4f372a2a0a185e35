#pragma once

#include <QString>
#include <functional>

class QAbstractButton;
class QObject;

namespace nordvane {

// Message-box flags and answers with their Windows values.
enum MessageBoxFlag : int {
    kMbOk = 0,
    kMbYesNo = 4,
    kMbIconError = 16,
    kMbIconQuestion = 32,
    kMbIconWarning = 48,
    kMbIconInformation = 64,
    // With kMbYesNo: No is the default button, what Enter answers. Every
    // question whose Yes destroys or leaves something carries it.
    kMbDefButton2 = 256,
};
enum MessageBoxAnswer : int { kIdOk = 1, kIdYes = 6, kIdNo = 7 };

// Shows a modal message box and returns the button pressed (kIdOk, kIdYes or
// kIdNo). Flags: 16 error + OK, 36 question + Yes/No, 48 warning + OK,
// 64 information + OK; 256 added makes No the default.
int message_box(const QString& text, const QString& caption, int flags);

// The toolkit's plain message: the text, an OK button, the program's caption.
void show_message(const QString& text);

// Runs an event handler's body; a failure is shown as an "Error" box with the
// failure's text, and the dialog stays as it is. Returns false after a failure.
bool run_guarded(const std::function<void()>& body);

// Runs an operator's handler (a click, a key, a close request) guarded,
// unless a transmission to MixW is under way: the bridge processes the
// program's events between its key events, and a handler run there would
// rewrite message.txt before the chord's F12 or open a question with Ctrl
// held down. Such a request is dropped, not kept for later: the second click
// of an accidental double click must not put the text on the air again, and
// an operator who meant it clicks again once the send is over.
void run_operator_handler(const std::function<void()>& body);

// Wires a button to its handler: body runs as an operator's handler on every
// click, for as long as context lives. Every dialog wires its buttons so, and
// the handlers themselves just do their work and throw on failure.
void on_click_guarded(QAbstractButton* button, QObject* context, std::function<void()> body);

} // namespace nordvane
