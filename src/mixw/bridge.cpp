#include "mixw/bridge.h"

#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace nordvane {
namespace {

// Window titles are read into a buffer of 128 characters, the last one for
// the terminating NUL.
constexpr std::size_t kTitleBufferSize = 128;
constexpr unsigned kPauseBeforeKeysMs = 20;
constexpr unsigned kPauseAfterKeysMs = 50;

std::function<std::unique_ptr<WindowSystem>()> g_window_system_factory;

void press_chord(WindowSystem& windows) {
    struct KeyEvent {
        std::uint16_t key;
        bool up;
    };
    static constexpr KeyEvent kChord[] = {
        {kVkControl, false}, {kVkShift, false}, {kVkF12, false},
        {kVkF12, true},      {kVkShift, true},  {kVkControl, true},
    };
    // The keys pressed and not yet released, so a failing step still lets
    // go of them: a Ctrl or Shift left down would hold for the whole desktop.
    std::vector<std::uint16_t> down;
    try {
        for (const KeyEvent& event : kChord) {
            // A press counts as down before it is sent, a release as done
            // after: releasing a key once too often does no harm.
            if (!event.up) {
                down.push_back(event.key);
            }
            windows.send_key(event.key, event.up);
            if (event.up) {
                down.erase(std::remove(down.begin(), down.end(), event.key), down.end());
            }
            pump_events();
        }
    } catch (...) {
        for (auto key = down.rbegin(); key != down.rend(); ++key) {
            try {
                windows.send_key(*key, true);
            } catch (...) { // the first failure is the one reported
            }
        }
        throw;
    }
}

// message.txt holds the text handed over last, followed by CR LF.
void write_message(const std::string& text) {
    // Handed to MixW at once and written anew for every send: no need to
    // wait for the disk.
    write_lines_atomic(data_file_path("message.txt"), {text}, data_path(), Durable::No);
}

} // namespace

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
    try {
        windows.set_foreground_window(target);
        windows.sleep_ms(kPauseBeforeKeysMs);
        press_chord(windows);
        windows.sleep_ms(kPauseAfterKeysMs);
    } catch (...) {
        // The keyboard goes back to the program even when a step failed.
        try {
            windows.set_foreground_window(previous);
        } catch (...) { // the first failure is the one reported
        }
        throw;
    }
    windows.set_foreground_window(previous);
    // The events that came in while the keys were out, the operator's
    // clicks among them, are handled while the transmission still runs, so
    // a click made during the pauses is dropped like one made between two
    // key events instead of starting a send once this one is over.
    pump_events();
    return true;
}

void set_window_system_factory(std::function<std::unique_ptr<WindowSystem>()> factory) {
    g_window_system_factory = std::move(factory);
}

void send_to_mixw(const std::string& text, WindowSystem& windows) {
    if (transmission_running()) {
        return;
    }
    const Transmission running;
    write_message(text);
    windows.enum_windows(
        [&windows](WindowHandle window) { return enum_windows_proc(windows, window); });
}

void send_to_mixw(const std::string& text) {
    if (transmission_running()) {
        return;
    }
    const Transmission running;
    // The file first: when it cannot be written, no window is touched.
    write_message(text);
    const std::unique_ptr<WindowSystem> windows =
        g_window_system_factory ? g_window_system_factory() : make_platform_window_system();
    windows->enum_windows(
        [&windows](WindowHandle window) { return enum_windows_proc(*windows, window); });
}

} // namespace nordvane
