// The desktop on Windows: the Win32 window manager and SendInput.
#include "common/strings.h"
#include "mixw/window_system.h"

#include <exception>
#include <string>
#include <windows.h>

namespace nordvane {
namespace {

HWND to_hwnd(WindowHandle window) {
    return reinterpret_cast<HWND>(window);
}

WindowHandle to_handle(HWND window) {
    return reinterpret_cast<WindowHandle>(window);
}

// What EnumWindows carries to its callback. No exception may cross the
// system's frames: a failure stops the enumeration and is raised again after.
struct Visit {
    // Refers to the caller's function without copying it; that holds because EnumWindows returns
    // only after its last callback.
    const std::function<bool(WindowHandle)>& callback;
    std::exception_ptr failure;
};

BOOL CALLBACK visit_window(HWND window, LPARAM parameter) {
    Visit& visit = *reinterpret_cast<Visit*>(parameter);
    try {
        return visit.callback(to_handle(window)) ? TRUE : FALSE;
    } catch (...) {
        visit.failure = std::current_exception();
        return FALSE;
    }
}

// Returns once the window's thread has handled the messages sent to it so
// far (a message is handled in the order sent), or after a second when it
// does not; at once for a program that has not taken its messages for a
// while (a hung one), and for a window that is gone.
void wait_for_messages_handled(HWND window) {
    constexpr UINT kTimeoutMs = 1000;
    SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, kTimeoutMs, nullptr);
}

class Win32WindowSystem final : public WindowSystem {
  public:
    void enum_windows(const std::function<bool(WindowHandle)>& visit) override {
        Visit state{visit, nullptr};
        // The result is not used: EnumWindows also returns FALSE when the callback stops it, so an
        // early stop would look like an error.
        EnumWindows(visit_window, reinterpret_cast<LPARAM>(&state));
        if (state.failure) {
            std::rethrow_exception(state.failure);
        }
    }

    // Read whole as UTF-16, the system's own form. The length may be more
    // than the title holds, never less.
    std::string window_text(WindowHandle window) override {
        const int length = GetWindowTextLengthW(to_hwnd(window));
        if (length <= 0) {
            return {};
        }
        std::u16string title(static_cast<std::size_t>(length) + 1, u'\0');
        const int got =
            GetWindowTextW(to_hwnd(window), reinterpret_cast<wchar_t*>(title.data()), length + 1);
        title.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        return utf16_to_utf8(title);
    }

    bool is_window_visible(WindowHandle window) override {
        return IsWindowVisible(to_hwnd(window)) != FALSE;
    }

    // GetActiveWindow sees only windows of the calling thread, so it gives 0 on a thread that has
    // none active.
    WindowHandle active_window() override { return to_handle(GetActiveWindow()); }

    // The system hands the activation and the deactivation to the windows'
    // threads as messages, each handled when its program next takes its
    // messages. A program slow to take them would otherwise activate its
    // window only after the foreground has moved on (under Wine it then
    // takes the X focus, and the window left without it gives up the
    // foreground to the desktop): the chord and the return of the keyboard
    // wait until both windows' threads have handled theirs.
    void set_foreground_window(WindowHandle window) override {
        const HWND before = GetForegroundWindow();
        SetForegroundWindow(to_hwnd(window));
        wait_for_messages_handled(to_hwnd(window));
        if (before != nullptr && before != to_hwnd(window)) {
            wait_for_messages_handled(before);
        }
    }

    void sleep_ms(unsigned milliseconds) override { Sleep(milliseconds); }

    void send_key(std::uint16_t virtual_key, bool key_up) override {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtual_key;
        input.ki.wScan = 0;
        // Without KEYEVENTF_SCANCODE or KEYEVENTF_UNICODE the key is taken from wVk; 0 means a
        // press.
        input.ki.dwFlags = key_up ? KEYEVENTF_KEYUP : 0;
        input.ki.time = 0;
        input.ki.dwExtraInfo = 0;
        // The event goes to whichever window has the keyboard, so set_foreground_window has to
        // come first.
        SendInput(1, &input, sizeof(INPUT));
    }
};

} // namespace

std::unique_ptr<WindowSystem> make_platform_window_system() {
    return std::make_unique<Win32WindowSystem>();
}

} // namespace nordvane
