#include "common/error.h"
#include "common/file_system.h"
#include "common/text_file.h"
#include "mixw/bridge.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/recording_windows.h"
#include "support/temp_env.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <windows.h>
#endif

namespace nordvane {
namespace {

using test::Log;
using test::RecordingWindows;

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
            "SetForegroundWindow " + std::to_string(previous),
            "pump"};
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
    void TearDown() override {
        set_event_pump(nullptr);
        set_window_system_factory(nullptr);
    }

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
            ASSERT_EQ(log.size(), 22u);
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
        } else if (pumps == 8) {
            write_reg_string(kMixWWindowTitle, "");
        }
    });
    EXPECT_EQ(log, concat({{"EnumWindows message.txt=QRV\r\n"},
                           matched(1, "MixW 3.2 - Q1TEST", 1, kCaller),
                           matched(2, "Other program", 2, kCaller),
                           skipped(3),
                           skipped(4)}));
}

// A click handled between two key events may ask for another send: it does
// nothing, so message.txt keeps the running text until the chord is over
// and the chord stays whole.
TEST_F(BridgeTest, aSendAskedForFromThePumpDuringASendDoesNothing) {
    RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, kCaller);
    RecordingWindows platform({{2, "MixW 3.2 - Q1TEST"}}, kCaller);
    set_window_system_factory(test::borrowed(platform));
    std::vector<bool> running;
    const Log log = send(windows, "QTC 1/10", [&] {
        running.push_back(transmission_running());
        send_to_mixw("QTC 2/10");
        send_to_mixw("AGN 3", windows);
        EXPECT_EQ(test::slurp(env.data() / "message.txt"), "QTC 1/10\r\n");
    });
    EXPECT_EQ(log, concat({{"EnumWindows message.txt=QTC 1/10\r\n"},
                           matched(2, "MixW 3.2 - Q1TEST", 2, kCaller)}));
    EXPECT_TRUE(platform.log.empty());
    EXPECT_EQ(running, std::vector<bool>(7, true));
    EXPECT_FALSE(transmission_running());

    // Once it is over, the next send goes out.
    RecordingWindows next({}, kCaller);
    send(next, "QTC 2/10");
    EXPECT_EQ(test::slurp(env.data() / "message.txt"), "QTC 2/10\r\n");
}

// Whichever step of the sequence fails, from bringing MixW to the front to
// giving the keyboard back, the keys pressed are released, the keyboard goes
// back to the caller and the failure reaches the caller of send_to_mixw.
TEST_F(BridgeTest, aFailingStepStillReleasesTheKeysAndGivesTheKeyboardBack) {
    const Log whole =
        concat({{"EnumWindows message.txt=x\r\n"}, matched(2, "MixW 3.2 - Q1TEST", 2, kCaller)});
    const std::size_t first = 5; // SetForegroundWindow 2
    ASSERT_EQ(whole[first], "SetForegroundWindow 2");
    // Up to giving the keyboard back; the events pumped after that find the
    // keys released and the keyboard given back already.
    for (std::size_t failing = first; failing + 1 < whole.size(); ++failing) {
        SCOPED_TRACE("failing at " + std::to_string(failing) + ": " + whole[failing]);
        RecordingWindows windows({{2, "MixW 3.2 - Q1TEST"}}, kCaller);
        const auto fail_here = [&windows, failing] {
            if (windows.log.size() == failing + 1) {
                throw Error("step failed");
            }
        };
        windows.after_call = [&](const std::string&) { fail_here(); };
        EXPECT_EQ(test::failure_of([&] { send(windows, "x", fail_here); }), "step failed");
        EXPECT_FALSE(transmission_running());
        const Log& log = windows.log;
        ASSERT_GT(log.size(), failing);
        EXPECT_EQ(Log(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(failing) + 1),
                  Log(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(failing) + 1));
        // Afterwards only releases, then the keyboard back to the caller.
        for (std::size_t i = failing + 1; i + 1 < log.size(); ++i) {
            EXPECT_TRUE(log[i].starts_with("SendInput ") && log[i].ends_with(" up")) << log[i];
        }
        EXPECT_EQ(log.back(), "SetForegroundWindow " + std::to_string(kCaller));
        EXPECT_TRUE(test::keys_all_released(log));
    }
}

TEST_F(BridgeTest, unwritableMessageFileFailsAndTouchesNoWindow) {
    std::filesystem::remove_all(env.data());
    RecordingWindows windows({{1, "MixW 3.2 - Q1TEST"}}, kCaller);
    try {
        send(windows, "QTC 1/10");
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
#ifdef _WIN32
        const std::string missing_folder = system_reason(ERROR_PATH_NOT_FOUND);
#else
        const std::string missing_folder = system_reason(ENOENT);
#endif
        EXPECT_EQ(std::string(e.what()), "Unable to create file " +
                                             quoted(from_path(env.data() / "message.txt")) + ": " +
                                             missing_folder);
    }
    EXPECT_TRUE(windows.log.empty());
}

} // namespace
} // namespace nordvane
