#include "mixw/bridge.h"

#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <cstdint>
#include <utility>

namespace nordvane {
namespace {

// Window titles are read into a buffer of 128 characters, the last one for
// the terminating NUL.
constexpr std::size_t kTitleBufferSize = 128;
constexpr unsigned kPauseBeforeKeysMs = 20;
constexpr unsigned kPauseAfterKeysMs = 50;

std::function<void()> g_pump;

void pump_events() {
    if (g_pump) {
        g_pump();
    }
}

void press_chord(WindowSystem& windows) {
    struct KeyEvent {
        std::uint16_t key;
        bool up;
    };
    static constexpr KeyEvent kChord[] = {
        {kVkControl, false}, {kVkShift, false}, {kVkF12, false},
        {kVkF12, true},      {kVkShift, true},  {kVkControl, true},
    };
    for (const KeyEvent& event : kChord) {
        windows.send_key(event.key, event.up);
        pump_events();
    }
}

// message.txt holds the text handed over last, followed by CR LF.
void write_message(const std::string& text) {
    // Handed to MixW at once and written anew for every send: no need to
    // wait for the disk.
    write_lines_atomic(data_file_path("message.txt"), {text}, data_path(), Durable::No);
}

} // namespace

void set_event_pump(std::function<void()> pump) {
    g_pump = std::move(pump);
}

bool enum_windows_proc(WindowSystem& windows, WindowHandle window) {
    std::string title = windows.window_text(window);
    if (title.size() > kTitleBufferSize - 1) {
        title.resize(kTitleBufferSize - 1);
    }
    if (!windows.is_window_visible(window)) {
        return true;
    }
    const std::string wanted = read_reg_string(kMixWWindowTitle);
    if (wanted.empty() || title.find(wanted) == std::string::npos) {
        return true;
    }
    WindowHandle target = windows.find_window(title);
    if (target == 0) {
        // A title cut at 127 bytes names no window exactly; the window that
        // matched is the one meant.
        target = window;
    }
    const WindowHandle previous = windows.active_window();
    windows.set_foreground_window(target);
    windows.sleep_ms(kPauseBeforeKeysMs);
    press_chord(windows);
    windows.sleep_ms(kPauseAfterKeysMs);
    windows.set_foreground_window(previous);
    return true;
}

void send_to_mixw(const std::string& text, WindowSystem& windows) {
    write_message(text);
    windows.enum_windows(
        [&windows](WindowHandle window) { return enum_windows_proc(windows, window); });
}

void send_to_mixw(const std::string& text) {
    // The file first: when it cannot be written, no window is touched.
    write_message(text);
    const std::unique_ptr<WindowSystem> windows = make_platform_window_system();
    windows->enum_windows(
        [&windows](WindowHandle window) { return enum_windows_proc(*windows, window); });
}

} // namespace nordvane
