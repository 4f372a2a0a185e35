#include "mixw/bridge.h"

#include "common/error.h"
#include "common/strings.h"
#include "common/text_file.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace nordvane {
namespace {

// A title is compared on its first 127 characters, as much as a title
// buffer of 128 characters holds beside the terminating NUL.
constexpr std::size_t kTitleCharacters = 127;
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

// The first 127 characters of the window's title, as much as is compared.
// UTF-8 text and setting: a substring of the bytes is one of the characters.
std::string title_of(WindowSystem& windows, WindowHandle window) {
    return std::string(utf8_head(windows.window_text(window), kTitleCharacters));
}

// The one window that gets the chord; throws when there is not exactly one.
WindowHandle mixw_window(WindowSystem& windows) {
    const std::string wanted = read_reg_string(kMixWWindowTitle);
    if (wanted.empty()) {
        throw Error(kNoMixWTitleText);
    }
    std::vector<std::string> titles;
    const std::vector<WindowHandle> found = windows_titled(windows, wanted, &titles);
    if (found.empty()) {
        throw Error(no_mixw_window_text(wanted));
    }
    if (found.size() > 1) {
        throw Error(several_mixw_windows_text(wanted, titles));
    }
    return found.front();
}

// Brings the window to the front, presses the chord and gives the keyboard
// back to the window that had it.
void transmit(WindowSystem& windows, WindowHandle target) {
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
}

// The window first, then the file: a send that reaches no window leaves
// message.txt as it was and is no transmission, and a file that cannot be
// written touches no window.
void send_on(const std::string& text, WindowSystem& windows) {
    const WindowHandle target = mixw_window(windows);
    const Transmission running;
    write_message(text);
    transmit(windows, target);
}

} // namespace

std::vector<WindowHandle> windows_titled(WindowSystem& windows, const std::string& wanted,
                                         std::vector<std::string>* titles) {
    std::vector<WindowHandle> found;
    if (wanted.empty()) {
        return found;
    }
    windows.enum_windows([&](WindowHandle window) {
        std::string title = title_of(windows, window);
        if (windows.is_window_visible(window) && title.find(wanted) != std::string::npos) {
            found.push_back(window);
            if (titles != nullptr) {
                titles->push_back(std::move(title));
            }
        }
        return true;
    });
    return found;
}

std::string no_mixw_window_text(std::string_view title_setting) {
    return "No window whose title contains \"" + std::string(title_setting) +
           "\" is open, so nothing was sent.";
}

std::string several_mixw_windows_text(std::string_view title_setting,
                                      const std::vector<std::string>& titles) {
    std::string text = std::to_string(titles.size()) + " windows have a title that contains \"" +
                       std::string(title_setting) + "\", so nothing was sent:";
    for (const std::string& title : titles) {
        text += "\n\"" + title + "\"";
    }
    text += "\nMake the MixW window title in Settings more specific, so that only MixW's "
            "window holds it.";
    return text;
}

void set_window_system_factory(std::function<std::unique_ptr<WindowSystem>()> factory) {
    g_window_system_factory = std::move(factory);
}

void send_to_mixw(const std::string& text, WindowSystem& windows) {
    if (transmission_running()) {
        return;
    }
    send_on(text, windows);
}

void send_to_mixw(const std::string& text) {
    if (transmission_running()) {
        return;
    }
    const std::unique_ptr<WindowSystem> windows =
        g_window_system_factory ? g_window_system_factory() : make_platform_window_system();
    send_on(text, *windows);
}

} // namespace nordvane
