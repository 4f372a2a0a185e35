// mixw-sim.exe: a stand-in for MixW's main window on Windows (and under Wine).
//
//   mixw-sim --title TEXT --message PATH --transcript PATH [--keys PATH]
//            [--hidden | --iconic | --inactive]
//
// Opens a top-level window titled TEXT (UTF-8). When it receives
// Ctrl+Shift+F12 (F12 pressed while Control and Shift are down and Alt is
// not) it appends the bytes message.txt (PATH) holds at that moment to the
// transcript; every key press and release it receives goes to the keys file
// as one line, "down F12" or "up Control". Both files are created empty at
// start. --hidden never shows the window; --iconic shows it minimised;
// --inactive shows it without making it the active window.
//
// Prints "ready 0x<window handle>" on stdout once the window is up. A line
// "quit" on stdin, the end of stdin, or WM_CLOSE ends the program after the
// messages already queued have been handled.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <windows.h>

namespace {

constexpr UINT kQuitRequest = WM_APP + 1;

struct Options {
    std::wstring title;
    std::wstring message;
    std::wstring transcript;
    std::wstring keys;
    bool hidden = false;
    bool iconic = false;
    bool inactive = false;
};

Options g_options;

bool parse(int argc, wchar_t** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        auto value = [&](std::wstring& into) {
            if (i + 1 >= argc) {
                return false;
            }
            into = argv[++i];
            return true;
        };
        if (a == L"--title"        ? !value(o.title)
            : a == L"--message"    ? !value(o.message)
            : a == L"--transcript" ? !value(o.transcript)
            : a == L"--keys"       ? !value(o.keys)
            : a == L"--hidden"     ? (o.hidden = true, false)
            : a == L"--iconic"     ? (o.iconic = true, false)
            : a == L"--inactive"   ? (o.inactive = true, false)
                                   : true) {
            return false;
        }
    }
    return !o.title.empty() && !o.message.empty() && !o.transcript.empty();
}

void append(const std::wstring& path, const std::string& bytes) {
    if (path.empty()) {
        return;
    }
    std::ofstream out(path.c_str(), std::ios::binary | std::ios::app);
    out << bytes;
}

std::string slurp(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string key_name(WPARAM key) {
    switch (key) {
    case VK_CONTROL:
        return "Control";
    case VK_SHIFT:
        return "Shift";
    case VK_MENU:
        return "Alt";
    case VK_LWIN:
    case VK_RWIN:
        return "Win";
    default:
        break;
    }
    if (key >= VK_F1 && key <= VK_F24) {
        return "F" + std::to_string(key - VK_F1 + 1);
    }
    if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) {
        return std::string(1, static_cast<char>(key));
    }
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", static_cast<unsigned>(key));
    return hex;
}

bool down(int key) {
    return (GetKeyState(key) & 0x8000) != 0;
}

void key_event(WPARAM key, bool pressed) {
    append(g_options.keys, std::string(pressed ? "down " : "up ") + key_name(key) + "\n");
    if (pressed && key == VK_F12 && down(VK_CONTROL) && down(VK_SHIFT) && !down(VK_MENU)) {
        append(g_options.transcript, slurp(g_options.message));
    }
}

// Drains what is already queued, so key events that arrived before the quit
// request are recorded.
void finish(HWND window) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != kQuitRequest) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    DestroyWindow(window);
}

LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        key_event(wparam, true);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        key_event(wparam, false);
        return 0;
    case WM_CLOSE:
    case kQuitRequest:
        finish(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// Reads stdin until "quit" or its end, then asks the window to finish.
DWORD WINAPI watch_stdin(void* window) {
    const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string line;
    char c = 0;
    DWORD got = 0;
    while (in != nullptr && in != INVALID_HANDLE_VALUE && ReadFile(in, &c, 1, &got, nullptr) &&
           got == 1) {
        if (c == '\n') {
            if (line == "quit" || line == "quit\r") {
                break;
            }
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    PostMessageW(static_cast<HWND>(window), kQuitRequest, 0, 0);
    return 0;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (argv == nullptr || !parse(argc, argv, g_options)) {
        std::fprintf(stderr, "usage: mixw-sim --title TEXT --message PATH --transcript PATH "
                             "[--keys PATH] [--hidden | --iconic | --inactive]\n");
        return 2;
    }
    std::ofstream(g_options.transcript.c_str(), std::ios::binary | std::ios::trunc).close();
    if (!g_options.keys.empty()) {
        std::ofstream(g_options.keys.c_str(), std::ios::binary | std::ios::trunc).close();
    }

    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    window_class.lpszClassName = L"NordvaneMixWSim";
    RegisterClassW(&window_class);
    const HWND window =
        CreateWindowExW(0, window_class.lpszClassName, g_options.title.c_str(), WS_OVERLAPPEDWINDOW,
                        40, 40, 320, 120, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        std::fprintf(stderr, "mixw-sim: cannot create the window\n");
        return 2;
    }
    if (!g_options.hidden) {
        ShowWindow(window, g_options.iconic     ? SW_SHOWMINNOACTIVE
                           : g_options.inactive ? SW_SHOWNOACTIVATE
                                                : SW_SHOWNORMAL);
        UpdateWindow(window);
    }
    const HANDLE watcher = CreateThread(nullptr, 0, watch_stdin, window, 0, nullptr);
    if (watcher != nullptr) {
        CloseHandle(watcher);
    }
    std::printf("ready 0x%llx\n",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(window)));
    std::fflush(stdout);

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}
