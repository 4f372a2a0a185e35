#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nordvane {

// A top-level window of the desktop; 0 is no window.
using WindowHandle = std::uintptr_t;

// The keys of the transmit chord, by their Windows virtual-key codes.
inline constexpr std::uint16_t kVkShift = 0x10;
inline constexpr std::uint16_t kVkControl = 0x11;
inline constexpr std::uint16_t kVkF12 = 0x7B;

// The few window and keyboard operations the transmit bridge needs, so the
// bridge runs the same on every desktop and tests can watch what it does.
// Failures are not reported: an operation that cannot be done does nothing.
class WindowSystem {
  public:
    virtual ~WindowSystem() = default;

    // Visits every top-level window in the desktop's order until visit
    // returns false.
    virtual void enum_windows(const std::function<bool(WindowHandle)>& visit) = 0;
    // The window's whole title as UTF-8.
    virtual std::string window_text(WindowHandle window) = 0;
    // Shown on the desktop; a minimised window counts as visible.
    virtual bool is_window_visible(WindowHandle window) = 0;
    // This program's own active window, the one to give the keyboard back to
    // after a send: its window that has the keyboard, else the one it would
    // have it in (on Windows the calling thread's active window), or 0.
    virtual WindowHandle active_window() = 0;
    // Brings the window to the front and gives it the keyboard.
    virtual void set_foreground_window(WindowHandle window) = 0;
    virtual void sleep_ms(unsigned milliseconds) = 0;
    // Presses (key_up false) or releases one key, by virtual-key code.
    virtual void send_key(std::uint16_t virtual_key, bool key_up) = 0;
};

// The desktop this program runs on: the Win32 window manager on Windows, the
// X11 display named by DISPLAY elsewhere (without a display it has no
// windows).
std::unique_ptr<WindowSystem> make_platform_window_system();

} // namespace nordvane
