#pragma once

#include <functional>
#include <string>

namespace nordvane {

// Hands text to MixW: writes data_path()/message.txt (the text and CR LF),
// then presses Ctrl+Shift+F12 on every visible top-level window whose title
// holds the MixWWindowTitle setting. Fails only when message.txt cannot be
// written, and then touches no window.
void send_to_mixw(const std::string& text);

// What runs between two key events so the program's own windows stay alive
// (the GUI installs its event processing here).
void set_event_pump(std::function<void()> pump);

} // namespace nordvane
