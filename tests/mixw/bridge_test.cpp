#include "common/error.h"
#include "common/file_system.h"
#include "common/text_file.h"
#include "mixw/bridge.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/recording_windows.h"
#include "support/temp_env.h"

#include <algorithm>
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

// The calls that look at one window while the desktop is searched.
Log looked_at(WindowHandle window) {
    return {"GetWindowTextW " + std::to_string(window),
            "IsWindowVisible " + std::to_string(window)};
}

// The transmission to the window found: message.txt holds the text as the
// chord begins, and the keyboard goes back to the window that had it.
Log transmitted(WindowHandle target, WindowHandle previous, const std::string& message) {
    return {"GetActiveWindow",
            "SetForegroundWindow " + std::to_string(target),
            "Sleep 20",
            "message.txt=" + message,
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

Log concat(std::initializer_list<Log> parts) {
    Log all;
    for (const Log& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Did the log bring a window to the front or press a key?
bool touched_a_window(const Log& log) {
    return std::any_of(log.begin(), log.end(), [](const std::string& call) {
        return call.starts_with("SetForegroundWindow") || call.starts_with("SendInput") ||
               call.starts_with("message.txt=");
    });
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

TEST_F(BridgeTest, theOneMatchingWindowGetsTheMessageFileAndTheChord) {
    RecordingWindows windows({{1, "Untitled - Notepad"}, {2, "MixW 3.2 - Q1TEST"}}, kCaller);
    EXPECT_EQ(send(windows, "QTC 1/10\r\n1801 Q1ABC 005"),
              concat({{"EnumWindows"},
                      looked_at(1),
                      looked_at(2),
                      transmitted(2, kCaller, "QTC 1/10\r\n1801 Q1ABC 005\r\n")}));

    // The next text replaces the whole file.
    RecordingWindows again({{2, "MixW 3.2 - Q1TEST"}}, kCaller);
    send(again, "AGN 3");
    EXPECT_EQ(test::slurp(env.data() / "message.txt"), "AGN 3\r\n");
}

// A send that would reach no window, or more than MixW, sends nothing: the
// operator reads why, message.txt keeps what it held, and no window is
// brought to the front or gets a key.
TEST_F(BridgeTest, noWindowOrSeveralWindowsOrNoSettingSendNothingAndSayWhy) {
    const std::string pad123(123, 'x');
    struct Case {
        const char* what;
        std::string setting;
        std::vector<RecordingWindows::Window> windows;
        std::string failure; // "(no failure)": the send goes to window 2
    } const cases[] = {
        {"no window at all", "MixW", {}, no_mixw_window_text("MixW")},
        {"other programs only",
         "MixW",
         {{1, "Untitled - Notepad"}, {3, "MIXW 3.2 - Q1TEST"}},
         "No window whose title contains \"MixW\" is open, so nothing was sent."},
        {"MixW hidden", "MixW", {{2, "MixW 3.2 - Q1TEST", false}}, no_mixw_window_text("MixW")},
        {"a longer setting",
         "MixW 3.2 - Q9",
         {{2, "MixW 3.2 - Q1TEST"}},
         "No window whose title contains \"MixW 3.2 - Q9\" is open, so nothing was sent."},
        {"MixW and a hidden namesake",
         "MixW",
         {{1, "MixW 3.2 - Q1TEST", false}, {2, "MixW 3.2 - Q1TEST"}},
         "(no failure)"},
        {"MixW and a terminal showing its log",
         "MixW",
         {{2, "MixW 3.2 - Q1TEST"},
          {4, "Untitled - Notepad"},
          {5, "less ~/.wine/drive_c/MixW/N0NVX.log"}},
         "2 windows have a title that contains \"MixW\", so nothing was sent:\n"
         "\"MixW 3.2 - Q1TEST\"\n"
         "\"less ~/.wine/drive_c/MixW/N0NVX.log\"\n"
         "Make the MixW window title in Settings more specific, so that only MixW's window "
         "holds it."},
        {"the terminal left out by a longer setting",
         "MixW 3.2",
         {{2, "MixW 3.2 - Q1TEST"}, {5, "less ~/.wine/drive_c/MixW/N0NVX.log"}},
         "(no failure)"},
        {"two MixW windows of the same title",
         "MixW",
         {{2, "MixW 3.2 - Q1TEST"}, {3, "MixW 3.2 - Q1TEST"}, {6, pad123 + "xxxxMixW"}},
         several_mixw_windows_text("MixW", {"MixW 3.2 - Q1TEST", "MixW 3.2 - Q1TEST"})},
        {"no setting", "", {{2, "MixW 3.2 - Q1TEST"}}, kNoMixWTitleText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write_reg_string(kMixWWindowTitle, c.setting);
        write_lines_atomic(data_file_path("message.txt"), {"CQ"}, data_path(), Durable::No);
        RecordingWindows windows(c.windows, kCaller);
        const std::string failure = test::failure_of([&] { send(windows, "QTC 1/10"); });
        EXPECT_EQ(failure, c.failure);
        EXPECT_FALSE(transmission_running());
        if (c.failure == "(no failure)") {
            ASSERT_GE(windows.log.size(), 19u);
            EXPECT_EQ(Log(windows.log.end() - 19, windows.log.end()),
                      transmitted(2, kCaller, "QTC 1/10\r\n"));
        } else {
            EXPECT_FALSE(touched_a_window(windows.log)) << ::testing::PrintToString(windows.log);
            EXPECT_EQ(test::slurp(env.data() / "message.txt"), "CQ\r\n");
        }
    }
}

// Titles and setting are UTF-8, compared as text: on the first 127
// characters of the title, each one whole.
TEST_F(BridgeTest, titleMatchIsACaseSensitiveSubstringOfTheFirst127Characters) {
    const std::string pad123(123, 'x');
    const std::string ring = "Å"; // two bytes
    const std::string star = "🌟"; // four bytes
    const auto times = [](const std::string& text, int n) {
        std::string repeated;
        for (int i = 0; i < n; ++i) {
            repeated += text;
        }
        return repeated;
    };
    struct Case {
        std::string setting;
        std::string title;
        bool visible;
        bool found;
    } const cases[] = {
        {"MixW", "MixW 3.2 - Q1TEST", true, true},
        {"- Q1T", "MixW 3.2 - Q1TEST", true, true},
        {"MixW", "MixW 3.2 - Q1TEST", false, false},
        {"MixW", "MIXW 3.2 - Q1TEST", true, false},
        {"MixW", "mixw", true, false},
        // Ends at character 127: matches.
        {"MixW", pad123 + "MixW", true, true},
        // Ends at character 128: outside the part that is read.
        {"MixW", pad123 + "xMixW", true, false},
        // Matches inside the first 127 characters of a longer title.
        {"MixW", "MixW " + pad123, true, true},
        // Letters beyond ASCII, in the setting and the title.
        {"MixW – Ål", "MixW – Ål 3.2 - Q1TEST", true, true},
        {"MixW – Ål", "MixW - Al 3.2 - Q1TEST", true, false},
        {"MixW " + star, "MixW " + star + " 3.2", true, true},
        // A character of several bytes that is character 127 is compared
        // whole, and one that is character 128 is not compared at all.
        {"x" + ring, std::string(126, 'x') + ring + "MixW", true, true},
        {"x" + star, std::string(126, 'x') + star + "MixW", true, true},
        {ring, std::string(127, 'x') + ring, true, false},
        // 127 characters of more than 127 bytes.
        {"MixW", times(ring, 120) + " MixW", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("setting \"" + c.setting + "\", title \"" + c.title + "\"");
        write_reg_string(kMixWWindowTitle, c.setting);
        RecordingWindows windows({{7, c.title, c.visible}}, kCaller);
        const std::string failure = test::failure_of([&] { send(windows, "x"); });
        if (!c.found) {
            EXPECT_EQ(failure, no_mixw_window_text(c.setting));
            EXPECT_EQ(windows.log, concat({{"EnumWindows"}, looked_at(7)}));
        } else {
            EXPECT_EQ(failure, "(no failure)");
            EXPECT_EQ(windows.log,
                      concat({{"EnumWindows"}, looked_at(7), transmitted(7, kCaller, "x\r\n")}));
        }
    }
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
    EXPECT_EQ(log,
              concat({{"EnumWindows"}, looked_at(2), transmitted(2, kCaller, "QTC 1/10\r\n")}));
    EXPECT_TRUE(platform.log.empty());
    EXPECT_EQ(running, std::vector<bool>(7, true));
    EXPECT_FALSE(transmission_running());

    // Once it is over, the next send goes out.
    RecordingWindows next({{2, "MixW 3.2 - Q1TEST"}}, kCaller);
    send(next, "QTC 2/10");
    EXPECT_EQ(test::slurp(env.data() / "message.txt"), "QTC 2/10\r\n");
}

// Whichever step of the sequence fails, from bringing MixW to the front to
// giving the keyboard back, the keys pressed are released, the keyboard goes
// back to the caller and the failure reaches the caller of send_to_mixw.
TEST_F(BridgeTest, aFailingStepStillReleasesTheKeysAndGivesTheKeyboardBack) {
    const Log whole = concat({{"EnumWindows"}, looked_at(2), transmitted(2, kCaller, "x\r\n")});
    const std::size_t first = 4; // SetForegroundWindow 2
    ASSERT_EQ(whole[first], "SetForegroundWindow 2");
    // Up to giving the keyboard back; the events pumped after that find the
    // keys released and the keyboard given back already.
    for (std::size_t failing = first; failing + 1 < whole.size(); ++failing) {
        if (whole[failing].starts_with("message.txt=")) {
            continue; // the recorder's note, no call of the bridge
        }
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
    EXPECT_FALSE(touched_a_window(windows.log));
}

} // namespace
} // namespace nordvane
