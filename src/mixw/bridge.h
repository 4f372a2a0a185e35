#pragma once

#include "common/transmission.h"
#include "mixw/window_system.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nordvane {

// Hands text to MixW. First finds MixW's window: the one visible top-level
// window whose title (its first 127 characters) holds the MixWWindowTitle
// setting. With none, with several, or with an empty setting it fails with
// a message that says so and sends nothing: message.txt stays as it was and
// no key is pressed. With exactly one it writes data_path()/message.txt (the
// text and CR LF), brings that window to the front, presses Ctrl+Shift+F12
// and gives the keyboard back to the window that had it. Fails too when
// message.txt cannot be written, and then touches no window, or when a step
// of the key sequence fails; Ctrl and Shift are released and the keyboard
// given back first.
// A transmission is one act: a call made while one runs (from the event
// pump) does nothing, so it can neither rewrite message.txt before the
// running chord's F12 nor break into the chord.
void send_to_mixw(const std::string& text);

// The same on a given desktop.
void send_to_mixw(const std::string& text, WindowSystem& windows);

// The visible top-level windows whose title (its first 127 characters) holds
// wanted, in the desktop's order; none for an empty wanted. With titles,
// their titles (127 characters at most) go there in the same order.
std::vector<WindowHandle> windows_titled(WindowSystem& windows, const std::string& wanted,
                                         std::vector<std::string>* titles = nullptr);

// The failures of a send that found no single MixW window.
// "No window whose title contains "MixW" is open, so nothing was sent."
std::string no_mixw_window_text(std::string_view title_setting);
// The titles of the matching windows, one a line in quotes.
std::string several_mixw_windows_text(std::string_view title_setting,
                                      const std::vector<std::string>& titles);
inline constexpr const char* kNoMixWTitleText =
    "The MixW window title in Settings is empty, so nothing was sent.";

// The desktop send_to_mixw(text) works on; tests install a fake one here.
// nullptr restores the platform's.
void set_window_system_factory(std::function<std::unique_ptr<WindowSystem>()> factory);

} // namespace nordvane
