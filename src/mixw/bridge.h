#pragma once

#include "common/transmission.h"
#include "mixw/window_system.h"

#include <functional>
#include <string>

namespace nordvane {

// Hands text to MixW: writes data_path()/message.txt (the text and CR LF),
// then presses Ctrl+Shift+F12 on every visible top-level window whose title
// holds the MixWWindowTitle setting. Fails when message.txt cannot be
// written, and then touches no window, or when a step of the key sequence
// fails; Ctrl and Shift are released and the keyboard given back first.
// A transmission is one act: a call made while one runs (from the event
// pump) does nothing, so it can neither rewrite message.txt before the
// running chord's F12 nor break into the chord.
void send_to_mixw(const std::string& text);

// The same on a given desktop.
void send_to_mixw(const std::string& text, WindowSystem& windows);

// One window of the enumeration: when it is visible and its title (the first
// 127 bytes) holds the MixWWindowTitle setting, read afresh for each visible
// window, the window is brought to the front, gets the chord, and the window
// that was active before gets the keyboard back. Always true: the
// enumeration goes on to the last window.
bool enum_windows_proc(WindowSystem& windows, WindowHandle window);

// The desktop send_to_mixw(text) works on; tests install a fake one here.
// nullptr restores the platform's.
void set_window_system_factory(std::function<std::unique_ptr<WindowSystem>()> factory);

} // namespace nordvane
