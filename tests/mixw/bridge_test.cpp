#include "common/error.h"
#include "common/text_file.h"
#include "mixw/bridge.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace nordvane {
namespace {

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

    void enum_windows(const std::function<bool(WindowHandle)>& visit) override {
        // What message.txt holds once the windows are visited.
        log.push_back("EnumWindows message.txt=" + read_file(data_file_path("message.txt")));
        for (const Window& w : windows_) {
            if (!visit(w.handle)) {
                log.push_back("enumeration stopped");
                return;
            }
        }
    }
    std::string window_text(WindowHandle window) override {
        log.push_back("GetWindowTextA " + std::to_string(window));
        return find(window).title;
    }
    bool is_window_visible(WindowHandle window) override {
        log.push_back("IsWindowVisible " + std::to_string(window));
        return find(window).visible;
    }
    WindowHandle find_window(const std::string& title) override {
        log.push_back("FindWindowA " + title);
        for (const Window& w : windows_) {
            if (w.title == title) {
                return w.handle;
            }
        }
        return 0;
    }
    WindowHandle active_window() override {
        log.push_back("GetActiveWindow");
        return active_;
    }
    void set_foreground_window(WindowHandle window) override {
        log.push_back("SetForegroundWindow " + std::to_string(window));
        active_ = window;
    }
    void sleep_ms(unsigned milliseconds) override {
        log.push_back("Sleep " + std::to_string(milliseconds));
    }
    void send_key(std::uint16_t virtual_key, bool key_up) override {
        char code[8];
        std::snprintf(code, sizeof code, "%02X", virtual_key);
        log.push_back(std::string("SendInput ") + code + (key_up ? " up" : " down"));
    }

  private:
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
};

// The calls for one window from its title on, when it matches.
Log matched(WindowHandle window, const std::string& title, WindowHandle target,
            WindowHandle previous) {
    const std::string t = std::to_string(target);
    return {"GetWindowTextA " + std::to_string(window),
            "IsWindowVisible " + std::to_string(window),
            "FindWindowA " + title,
            "GetActiveWindow",
            "SetForegroundWindow " + t,
            "Sleep 20",
            "SendInput 11 down",
            "pump",
            "SendInput 10 down",
            "pump",
            "SendInput 7B down",
            "pump",
            "SendInput 7B up",
            "pump",
            "SendInput 10 up",
            "pump",
            "SendInput 11 up",
            "pump",
            "Sleep 50",
            "SetForegroundWindow " + std::to_string(previous)};
}

Log skipped(WindowHandle window) {
    return {"GetWindowTextA " + std::to_string(window),
            "IsWindowVisible " + std::to_string(window)};
}

Log concat(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

class BridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        create_data_folders();
        env.configure("", "2025-01-01 00:00", "2025-12-31 23:59", 10, "MixW");
    }
    void TearDown() override { set_event_pump(nullptr); }

    // Sends text on the given desktop with a pump that is logged (and may
    // do more).
    Log send(RecordingWindows& windows, const std::string& text,
             const std::function<void()>& also = {}) {
        set_event_pump([&windows, also] {
            windows.log.push_back("pump");
            if (also) {
                also();
            }
        });
        send_to_mixw(text, windows);
        return windows.log;
    }

    test::TempEnv env;
};

constexpr WindowHandle kCaller = 900;

TEST_F(BridgeTest, messageFileFirstThenTheWholeSequenceForTheMatchingWindow) {
    RecordingWindows windows({{1, "Untitled - Notepad"}, {2, "MixW 3.2 - Q1TEST"}}, kCaller);
    EXPECT_EQ(send(windows, "QTC 1/10\r\n1801 Q1ABC 005"),
              concat({{"EnumWindows message.txt=QTC 1/10\r\n1801 Q1ABC 005\r\n"},
                      skipped(1),
                      matched(2, "MixW 3.2 - Q1TEST", 2, kCaller)}));

    // The next text replaces the whole file.
    RecordingWindows none({}, kCaller);
    send(none, "AGN 3");
    EXPECT_EQ(test::slurp(env.data() / "message.txt"), "AGN 3\r\n");
}

TEST_F(BridgeTest, everyVisibleMatchGetsTheSequenceInEnumerationOrder) {
    // 4 carries the same title as 1, so the search by title brings 1 to the
    // front for it; 3 is hidden; 5 only spells the setting in capitals.
    RecordingWindows windows({{1, "MixW 3.2 - Q1TEST"},
                              {2, "MixW 3.2 - Q2TEST"},
                              {3, "MixW 3.2 - Q3TEST", false},
                              {4, "MixW 3.2 - Q1TEST"},
                              {5, "MIXW 3.2 - Q5TEST"}},
                             kCaller);
    EXPECT_EQ(send(windows, "CFM 1-10"), concat({{"EnumWindows message.txt=CFM 1-10\r\n"},
                                                 matched(1, "MixW 3.2 - Q1TEST", 1, kCaller),
                                                 matched(2, "MixW 3.2 - Q2TEST", 2, kCaller),
                                                 skipped(3),
                                                 matched(4, "MixW 3.2 - Q1TEST", 1, kCaller),
                                                 skipped(5)}));
}

TEST_F(BridgeTest, titleMatchIsACaseSensitiveSubstringOfTheFirst127Bytes) {
    const std::string pad123(123, 'x');
    struct Case {
        std::string setting;
        std::string title;
        bool visible;
        WindowHandle target; // 0: no match
    } const cases[] = {
        {"MixW", "MixW 3.2 - Q1TEST", true, 7},
        {"- Q1T", "MixW 3.2 - Q1TEST", true, 7},
        {"MixW", "MixW 3.2 - Q1TEST", false, 0},
        {"MixW", "MIXW 3.2 - Q1TEST", true, 0},
        {"MixW", "mixw", true, 0},
        {"", "MixW 3.2 - Q1TEST", true, 0},
        {"", "", true, 0},
        // Ends at byte 127: matches, and the whole title names the window.
        {"MixW", pad123 + "MixW", true, 7},
        // Ends at byte 128: outside the part that is read.
        {"MixW", pad123 + "xMixW", true, 0},
        // Matches inside the first 127 bytes of a longer title: no window
        // has the cut title, so the window that matched is used.
        {"MixW", "MixW " + pad123, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("setting \"" + c.setting + "\", title \"" + c.title + "\"");
        write_reg_string(kMixWWindowTitle, c.setting);
        RecordingWindows windows({{7, c.title, c.visible}}, kCaller);
        const Log log = send(windows, "x");
        if (c.target == 0) {
            EXPECT_EQ(log, concat({{"EnumWindows message.txt=x\r\n"}, skipped(7)}));
        } else {
            ASSERT_EQ(log.size(), 21u);
            EXPECT_EQ(log[3], "FindWindowA " + c.title.substr(0, 127));
            EXPECT_EQ(log[5], "SetForegroundWindow 7");
        }
    }
}

TEST_F(BridgeTest, settingIsReadAgainForEveryVisibleWindow) {
    RecordingWindows windows({{1, "MixW 3.2 - Q1TEST"},
                              {2, "Other program"},
                              {3, "MixW 3.2 - Q3TEST"},
                              {4, "Other program 2"}},
                             kCaller);
    int pumps = 0;
    const Log log = send(windows, "QRV", [&pumps] {
        if (++pumps == 1) {
            write_reg_string(kMixWWindowTitle, "Other");
        } else if (pumps == 7) {
            write_reg_string(kMixWWindowTitle, "");
        }
    });
    EXPECT_EQ(log, concat({{"EnumWindows message.txt=QRV\r\n"},
                           matched(1, "MixW 3.2 - Q1TEST", 1, kCaller),
                           matched(2, "Other program", 2, kCaller),
                           skipped(3),
                           skipped(4)}));
}

TEST_F(BridgeTest, unwritableMessageFileFailsAndTouchesNoWindow) {
    std::filesystem::remove_all(env.data());
    RecordingWindows windows({{1, "MixW 3.2 - Q1TEST"}}, kCaller);
    try {
        send(windows, "QTC 1/10");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Unable to create file " + quoted(from_path(env.data() / "message.txt")));
    }
    EXPECT_TRUE(windows.log.empty());
}

} // namespace
} // namespace nordvane
