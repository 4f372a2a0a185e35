#pragma once

#include "common/text_file.h"
#include "mixw/bridge.h"
#include "mixw/window_system.h"
#include "store/data_store.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nordvane::test {

using Log = std::vector<std::string>;

// A desktop that records every call the bridge makes, in Win32 terms.
class RecordingWindows : public WindowSystem {
  public:
    struct Window {
        WindowHandle handle;
        std::string title;
        bool visible = true;
    };

    RecordingWindows(std::vector<Window> windows, WindowHandle active)
        : windows_(std::move(windows)), active_(active) {}

    Log log;
    // Runs after a call is logged, with its log line: a step of the
    // desktop may fail there by throwing.
    std::function<void(const std::string& call)> after_call;

    void enum_windows(const std::function<bool(WindowHandle)>& visit) override {
        record("EnumWindows");
        for (const Window& w : windows_) {
            if (!visit(w.handle)) {
                record("enumeration stopped");
                return;
            }
        }
    }
    std::string window_text(WindowHandle window) override {
        record("GetWindowTextW " + std::to_string(window));
        return find(window).title;
    }
    bool is_window_visible(WindowHandle window) override {
        record("IsWindowVisible " + std::to_string(window));
        return find(window).visible;
    }
    WindowHandle active_window() override {
        record("GetActiveWindow");
        return active_;
    }
    void set_foreground_window(WindowHandle window) override {
        active_ = window;
        record("SetForegroundWindow " + std::to_string(window));
    }
    void sleep_ms(unsigned milliseconds) override {
        record("Sleep " + std::to_string(milliseconds));
    }
    void send_key(std::uint16_t virtual_key, bool key_up) override {
        if (!key_up && !keys_down_) {
            // What message.txt holds as the chord begins (no file: "none").
            const std::string path = data_file_path("message.txt");
            log.push_back("message.txt=" +
                          (std::filesystem::exists(to_path(path)) ? read_file(path) : "none"));
        }
        keys_down_ += key_up ? -1 : 1;
        char code[8];
        std::snprintf(code, sizeof code, "%02X", virtual_key);
        record(std::string("SendInput ") + code + (key_up ? " up" : " down"));
    }

  private:
    void record(const std::string& call) {
        log.push_back(call);
        if (after_call) {
            after_call(call);
        }
    }
    const Window& find(WindowHandle handle) const {
        for (const Window& w : windows_) {
            if (w.handle == handle) {
                return w;
            }
        }
        throw std::logic_error("no such window");
    }
    std::vector<Window> windows_;
    WindowHandle active_;
    int keys_down_ = 0;
};

// What set_window_system_factory takes: every send works on windows, which
// the test keeps and looks at afterwards.
inline std::function<std::unique_ptr<WindowSystem>()> borrowed(RecordingWindows& windows) {
    class Borrowed final : public WindowSystem {
      public:
        explicit Borrowed(RecordingWindows& w) : w_(w) {}
        void enum_windows(const std::function<bool(WindowHandle)>& visit) override {
            w_.enum_windows(visit);
        }
        std::string window_text(WindowHandle window) override { return w_.window_text(window); }
        bool is_window_visible(WindowHandle window) override {
            return w_.is_window_visible(window);
        }
        WindowHandle active_window() override { return w_.active_window(); }
        void set_foreground_window(WindowHandle window) override {
            w_.set_foreground_window(window);
        }
        void sleep_ms(unsigned milliseconds) override { w_.sleep_ms(milliseconds); }
        void send_key(std::uint16_t virtual_key, bool key_up) override {
            w_.send_key(virtual_key, key_up);
        }

      private:
        RecordingWindows& w_;
    };
    return [&windows] { return std::make_unique<Borrowed>(windows); };
}

// The desktop send_to_mixw(text) finds when a test installs none of its
// own: nullptr for the platform's. The dialog tests set a desktop with one
// MixW window (see one_mixw_window) so their sends go out.
inline std::function<std::unique_ptr<WindowSystem>()>& default_window_system() {
    static std::function<std::unique_ptr<WindowSystem>()> factory;
    return factory;
}

// A fresh desktop for every send with one visible window, titled
// "MixW 3.2 - Q1TEST" (handle 2), and the program's own window 900 active.
inline std::function<std::unique_ptr<WindowSystem>()> one_mixw_window() {
    return [] {
        return std::make_unique<RecordingWindows>(
            std::vector<RecordingWindows::Window>{{2, "MixW 3.2 - Q1TEST"}}, 900);
    };
}

// Makes windows the desktop of every send_to_mixw(text) for as long as it
// lives, then the default one again; a failed check that returns early
// leaves no hook behind pointing at the ended test.
class InstalledWindows {
  public:
    explicit InstalledWindows(RecordingWindows& windows) {
        set_window_system_factory(borrowed(windows));
    }
    ~InstalledWindows() { set_window_system_factory(default_window_system()); }
    InstalledWindows(const InstalledWindows&) = delete;
    InstalledWindows& operator=(const InstalledWindows&) = delete;
};

// Is every key pressed in the log released again after its last press?
inline bool keys_all_released(const Log& log) {
    std::vector<std::string> down;
    for (const std::string& call : log) {
        if (call.rfind("SendInput ", 0) != 0) {
            continue;
        }
        const std::string key = call.substr(10, 2);
        if (call.ends_with(" down")) {
            down.push_back(key);
        } else {
            std::erase(down, key);
        }
    }
    return down.empty();
}

} // namespace nordvane::test
