// win-window.exe: what a test needs of a program's top-level windows on a
// Win32 desktop (Wine in the tests), found by their exact title.
//
//   win-window origin TITLE      prints "X Y": where the window's client area
//                                starts on the screen (Wine's screen is the X
//                                display's root window)
//   win-window foreground TITLE  exits 0 when the window is the foreground one
//   win-window close TITLE       asks the window to close (WM_CLOSE)
//   win-window titles            prints the titles of the visible windows
//
// Exits 1 when no visible window has the title, 2 on bad arguments.
#include <cstdio>
#include <string>
#include <windows.h>

namespace {

struct Search {
    std::wstring title;
    HWND found = nullptr;
};

std::wstring title_of(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

BOOL CALLBACK match(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(window) && title_of(window) == search->title) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK print_title(HWND window, LPARAM) {
    const std::wstring title = title_of(window);
    if (IsWindowVisible(window) && !title.empty()) {
        std::printf("%ls\n", title.c_str());
    }
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"titles") {
        EnumWindows(print_title, 0);
        return 0;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: win-window (origin | foreground | close) TITLE | titles\n");
        return 2;
    }
    Search search{argv[2]};
    EnumWindows(match, reinterpret_cast<LPARAM>(&search));
    if (search.found == nullptr) {
        return 1;
    }
    if (command == L"origin") {
        POINT origin{0, 0};
        ClientToScreen(search.found, &origin);
        std::printf("%ld %ld\n", origin.x, origin.y);
        return 0;
    }
    if (command == L"foreground") {
        return GetForegroundWindow() == search.found ? 0 : 1;
    }
    if (command == L"close") {
        PostMessageW(search.found, WM_CLOSE, 0, 0);
        return 0;
    }
    return 2;
}
