// The transmit bridge on a real Win32 desktop (Wine with Xvfb in the tests):
// send_to_mixw from a program that owns the active window, against mixw-sim
// windows in processes of their own.
#include "common/strings.h"
#include "common/text_file.h"
#include "mixw/bridge.h"
#include "settings/settings_store.h"
#include "store/data_store.h"
#include "support/temp_env.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <windows.h>

namespace nordvane {
namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kTimeout = std::chrono::seconds(20);
const std::string kChordKeys = "down Control\ndown Shift\ndown F12\n"
                               "up F12\nup Shift\nup Control\n";

std::wstring wide(const std::string& utf8) {
    const std::u16string text = utf8_to_utf16(utf8);
    return std::wstring(text.begin(), text.end());
}

fs::path own_folder() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return fs::path(path).parent_path();
}

// wine_desktop.py names the desktop's window manager, "none" without one.
bool desktop_has_window_manager() {
    const char* name = std::getenv("NORDVANE_WINDOW_MANAGER");
    return name != nullptr && *name != '\0' && std::string(name) != "none";
}

// Handles the messages of this thread's windows, as the dialogs' event loop
// would between the bridge's key events.
void pump_messages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

template <typename Predicate> bool wait_until(Predicate done) {
    const auto deadline = Clock::now() + kTimeout;
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        pump_messages();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// How often Wine failed to start mixw-sim.exe, said once the tests are over.
int g_wine_start_failures = 0;

class WineStartReport : public ::testing::Environment {
  public:
    void TearDown() override {
        if (g_wine_start_failures > 0) {
            std::printf("Wine failed to start mixw-sim.exe %d time(s), each started once more\n",
                        g_wine_start_failures);
        }
    }
};

const ::testing::Environment* const kWineStartReport =
    ::testing::AddGlobalTestEnvironment(new WineStartReport);

// One mixw-sim.exe process with its window.
class Sim {
  public:
    Sim(const fs::path& folder, const std::string& name, const std::string& title,
        const std::string& flag = {})
        : transcript_(folder / (name + ".transcript")), keys_(folder / (name + ".keys")) {
        SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
        HANDLE child_in = nullptr;
        HANDLE child_out = nullptr;
        if (!CreatePipe(&child_in, &to_child_, &inherit, 0) ||
            !CreatePipe(&from_child_, &child_out, &inherit, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        SetHandleInformation(to_child_, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(from_child_, HANDLE_FLAG_INHERIT, 0);
        const fs::path sim = own_folder() / "mixw-sim.exe";
        const fs::path message = to_path(data_file_path("message.txt"));
        std::wstring command = L"\"" + sim.wstring() + L"\" --title \"" + wide(title) +
                               L"\" --message \"" + message.wstring() + L"\" --transcript \"" +
                               transcript_.wstring() + L"\" --keys \"" + keys_.wstring() + L"\"";
        // Started in the background, as MixW is by the time Nordvane hands it
        // a text: Wine makes no window the active one; a window manager does
        // (the test waits for that).
        command += L" --inactive";
        if (!flag.empty()) {
            command += L" " + wide(flag);
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = child_in;
        startup.hStdOutput = child_out;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        const auto create = [&] {
            return CreateProcessW(sim.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &process_) != FALSE;
        };
        bool started = create();
        if (!started && GetLastError() == ERROR_INTERNAL_ERROR) {
            // Wine's own failure to start a process: the new one ended
            // before it began (seen under load). The program never ran;
            // it is said, counted and started once more.
            ++g_wine_start_failures;
            std::fprintf(stderr,
                         "Wine did not start mixw-sim.exe (error %lu); starting it once "
                         "more\n",
                         static_cast<unsigned long>(ERROR_INTERNAL_ERROR));
            started = create();
        }
        const DWORD error = started ? 0 : GetLastError();
        CloseHandle(child_in);
        CloseHandle(child_out);
        if (!started) {
            throw std::runtime_error("cannot start mixw-sim.exe: error " + std::to_string(error));
        }
        const std::string line = read_line();
        if (line.rfind("ready 0x", 0) != 0) {
            throw std::runtime_error("mixw-sim.exe said: " + line);
        }
        window_ = reinterpret_cast<HWND>(std::stoull(line.substr(8), nullptr, 16));
    }

    ~Sim() {
        finish();
        CloseHandle(from_child_);
        CloseHandle(process_.hThread);
        CloseHandle(process_.hProcess);
    }
    Sim(const Sim&) = delete;
    Sim& operator=(const Sim&) = delete;

    HWND window() const { return window_; }
    std::string transcript() const { return test::slurp(transcript_); }
    std::string keys() const { return test::slurp(keys_); }

    // Asks it to handle every message already queued, then to end.
    void ask_to_finish() {
        if (to_child_ != nullptr) {
            DWORD written = 0;
            WriteFile(to_child_, "quit\n", 5, &written, nullptr);
            CloseHandle(to_child_);
            to_child_ = nullptr;
        }
    }

    // Handles every message already queued, then ends; true when it ended
    // cleanly.
    bool finish() {
        ask_to_finish();
        DWORD status = 1;
        return WaitForSingleObject(process_.hProcess, 10000) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(process_.hProcess, &status) && status == 0;
    }

  private:
    std::string read_line() {
        std::string line;
        const auto deadline = Clock::now() + kTimeout;
        while (Clock::now() < deadline) {
            DWORD available = 0;
            if (!PeekNamedPipe(from_child_, nullptr, 0, nullptr, &available, nullptr)) {
                break; // the program ended
            }
            if (available == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
                continue;
            }
            char c = 0;
            DWORD got = 0;
            if (!ReadFile(from_child_, &c, 1, &got, nullptr) || got != 1) {
                break;
            }
            if (c == '\n') {
                return line;
            }
            if (c != '\r') {
                line.push_back(c);
            }
        }
        return line;
    }

    fs::path transcript_;
    fs::path keys_;
    HANDLE to_child_ = nullptr;
    HANDLE from_child_ = nullptr;
    PROCESS_INFORMATION process_{};
    HWND window_ = nullptr;
};

// The caller: a program whose own window is active, as a dialog is when its
// button is clicked.
HWND create_caller_window() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = DefWindowProcW;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.lpszClassName = L"NordvaneBridgeTestCaller";
    RegisterClassW(&window_class); // fails harmlessly from the second test on
    return CreateWindowExW(0, window_class.lpszClassName, L"Nordvane caller", WS_OVERLAPPEDWINDOW,
                           400, 300, 240, 100, nullptr, nullptr, window_class.hInstance, nullptr);
}

class BridgeWin32Desktop : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_NE(own, nullptr) << "CreateWindowExW failed: " << GetLastError();
        env.configure("", "2025-01-01 00:00", "2025-12-31 23:59", 10, "MixW");
        create_data_folders();
        if (window_manager) {
            // The window manager gives a new window the keyboard, and Wine
            // makes it the active one when it handles that; shown without
            // Wine's own activation, the window is active only once it has.
            ShowWindow(own, SW_SHOWNOACTIVATE);
        } else {
            ShowWindow(own, SW_SHOWNORMAL);
            SetForegroundWindow(own);
        }
        ASSERT_TRUE(wait_until([this] { return GetForegroundWindow() == own; }))
            << "the caller's window did not come to the front";
        set_event_pump(pump_messages);
    }

    // Without a window manager Wine waits two seconds for a window taken
    // down, in vain: the windows go together.
    void TearDown() override {
        set_event_pump(nullptr);
        for (const std::unique_ptr<Sim>& sim : sims) {
            sim->ask_to_finish();
        }
        if (own != nullptr) {
            DestroyWindow(own);
        }
        sims.clear();
        pump_messages();
    }

    // Ends the sims together; true when every one ended cleanly.
    static bool finish_together(std::initializer_list<Sim*> ending) {
        for (Sim* sim : ending) {
            sim->ask_to_finish();
        }
        bool clean = true;
        for (Sim* sim : ending) {
            clean = sim->finish() && clean;
        }
        return clean;
    }

    // Brings the window to the front until it has stayed there for the given
    // time, handling the messages meanwhile; false when that takes too long.
    static bool keep_in_front(HWND window, std::chrono::milliseconds time) {
        const auto deadline = Clock::now() + kTimeout;
        auto since = Clock::now();
        SetForegroundWindow(window);
        while (Clock::now() - since < time) {
            if (Clock::now() > deadline) {
                return false;
            }
            pump_messages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (GetForegroundWindow() != window) {
                SetForegroundWindow(window);
                since = Clock::now();
            }
        }
        return true;
    }

    Sim& start(const std::string& name, const std::string& title, const std::string& flag = {}) {
        sims.push_back(std::make_unique<Sim>(env.root(), name, title, flag));
        Sim& sim = *sims.back();
        // The window manager's answer to a new window, the keyboard for it,
        // must not come in the middle of a transmission. Wine reads that
        // answer (WM_TAKE_FOCUS) only while the window's thread runs: when
        // Xlib has already taken it off the connection together with an
        // earlier event, a thread asleep in GetMessage sees it only once
        // something else wakes it. MixW's thread is busy drawing; the idle
        // mixw-sim is woken by a message that it handles by returning.
        if (window_manager && flag != "--hidden") {
            EXPECT_TRUE(wait_until([&] {
                SendMessageTimeoutW(sim.window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
                return GetForegroundWindow() == sim.window();
            })) << "the window manager activates the new window "
                << name;
        }
        return sim;
    }

    // Hands the text over and checks that the caller's window has the
    // keyboard again afterwards.
    void send(const std::string& text) {
        // The operator clicks a button of the dialog: its window has been in
        // front for a moment, and the program has handled what came before
        // (under Wine the keyboard state of the X server, which would
        // otherwise be taken in between the chord's key events, and the X
        // focus changes of the windows' start, which move the foreground).
        ASSERT_TRUE(keep_in_front(own, std::chrono::milliseconds(200)))
            << "the caller's window stays in front";
        send_to_mixw(text);
        // With a window manager the activation is its answer to a request,
        // so it comes a moment later; the dialog's event loop runs meanwhile.
        EXPECT_TRUE(wait_until([this] { return GetForegroundWindow() == own; }))
            << "the foreground returns to the caller";
        EXPECT_EQ(GetActiveWindow(), own);
    }

    const bool window_manager = desktop_has_window_manager();
    // The window comes before TempEnv: Wine sets up a process's desktop with
    // its first window, reading HKEY_CURRENT_USER, which TempEnv redirects.
    HWND own = create_caller_window();
    test::TempEnv env;
    std::vector<std::unique_ptr<Sim>> sims;
};

TEST_F(BridgeWin32Desktop, oneMatchingWindowTransmitsEveryText) {
    Sim& mixw = start("mixw", "MixW 3.2 - Q1TEST");
    std::string sent;
    for (const std::string text : {"QTC 1/2", "AGN 2", "QTC 7/10 7/10\r\n1512-Q3AB-123"}) {
        send(text);
        sent += text + "\r\n";
        EXPECT_TRUE(wait_until([&] { return mixw.transcript() == sent; }))
            << "after " << text << ": " << mixw.transcript() << "keys:\n"
            << mixw.keys();
    }
    EXPECT_TRUE(mixw.finish());
    EXPECT_EQ(mixw.keys(), kChordKeys + kChordKeys + kChordKeys);
    EXPECT_EQ(test::slurp(to_path(data_file_path("message.txt"))),
              "QTC 7/10 7/10\r\n1512-Q3AB-123\r\n");
}

// Two windows whose titles hold the setting: neither gets the chord, the
// failure lists both titles and message.txt is not written.
TEST_F(BridgeWin32Desktop, twoMatchingWindowsGetNothing) {
    Sim& first = start("first", "MixW 3.2 - Q1TEST");
    Sim& second = start("second", "Second MixW - Q2TEST");
    const std::string failure = test::failure_of([] { send_to_mixw("QTC 3/5"); });
    EXPECT_TRUE(failure.starts_with("2 windows have a title that contains \"MixW\", so nothing "
                                    "was sent:\n"))
        << failure;
    EXPECT_NE(failure.find("\n\"MixW 3.2 - Q1TEST\"\n"), std::string::npos) << failure;
    EXPECT_NE(failure.find("\n\"Second MixW - Q2TEST\"\n"), std::string::npos) << failure;
    EXPECT_TRUE(finish_together({&first, &second}));
    for (Sim* sim : {&first, &second}) {
        EXPECT_EQ(sim->transcript(), "");
        EXPECT_EQ(sim->keys(), "");
    }
    EXPECT_FALSE(fs::exists(to_path(data_file_path("message.txt"))));
}

TEST_F(BridgeWin32Desktop, hiddenAndCapitalsOnlyWindowsDoNot) {
    Sim& hidden = start("hidden", "MixW 3.2 - HIDDEN", "--hidden");
    Sim& capitals = start("capitals", "MIXW 3.2 - CAPITALS");
    Sim& mixw = start("mixw", "MixW 3.2 - Q1TEST");
    EXPECT_FALSE(IsWindowVisible(hidden.window()));
    send("CFM 1");
    // The matching window has answered; everything sent to the others has
    // arrived by the time they end.
    EXPECT_TRUE(wait_until([&] { return mixw.transcript() == "CFM 1\r\n"; }))
        << mixw.transcript() << "keys:\n"
        << mixw.keys();
    EXPECT_TRUE(finish_together({&hidden, &capitals, &mixw}));
    EXPECT_EQ(mixw.keys(), kChordKeys);
    EXPECT_EQ(hidden.transcript(), "");
    EXPECT_EQ(hidden.keys(), "");
    EXPECT_EQ(capitals.transcript(), "");
    EXPECT_EQ(capitals.keys(), "");
}

// A setting with letters beyond ASCII finds the window whose title holds
// them, however far into the title, in characters that no ANSI code page
// has too; a title with the plain letters in their place does not match.
TEST_F(BridgeWin32Desktop, aTitleSettingBeyondAsciiFindsItsWindow) {
    std::string long_title;
    for (int i = 0; i < 100; ++i) {
        long_title += "Ø"; // 200 bytes before the setting
    }
    long_title += " MixW – Ål 🌟 QTC";
    Sim& plain = start("plain", "MixW - Al 3.2");
    Sim& mixw = start("mixw", long_title);
    write_reg_string(kMixWWindowTitle, "MixW – Ål 🌟");
    send("QTC 4/10");
    EXPECT_TRUE(wait_until([&] { return mixw.transcript() == "QTC 4/10\r\n"; }))
        << mixw.transcript() << "keys:\n"
        << mixw.keys();
    // A second such window: the failure shows both titles as they are.
    Sim& second = start("second", "Second MixW – Ål 🌟");
    const std::string failure = test::failure_of([] { send_to_mixw("QTC 5/10"); });
    EXPECT_TRUE(failure.starts_with("2 windows have a title that contains \"MixW – Ål 🌟\", so "
                                    "nothing was sent:\n"))
        << failure;
    EXPECT_NE(failure.find("\n\"" + long_title + "\"\n"), std::string::npos) << failure;
    EXPECT_NE(failure.find("\n\"Second MixW – Ål 🌟\"\n"), std::string::npos) << failure;
    EXPECT_TRUE(finish_together({&plain, &mixw, &second}));
    EXPECT_EQ(mixw.keys(), kChordKeys);
    EXPECT_EQ(mixw.transcript(), "QTC 4/10\r\n");
    EXPECT_EQ(plain.keys(), "");
    EXPECT_EQ(second.keys(), "");
}

TEST_F(BridgeWin32Desktop, noMatchingWindowSendsNothingAndSaysSo) {
    Sim& other = start("other", "Notepad - MixW.txt is not it", "");
    write_reg_string(kMixWWindowTitle, "MixW 3.2");
    EXPECT_EQ(test::failure_of([] { send_to_mixw("QTC 9/9"); }),
              "No window whose title contains \"MixW 3.2\" is open, so nothing was sent.");
    EXPECT_TRUE(other.finish());
    EXPECT_EQ(other.keys(), "");
    EXPECT_FALSE(fs::exists(to_path(data_file_path("message.txt"))));
}

} // namespace
} // namespace nordvane
