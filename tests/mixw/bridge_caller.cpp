// bridge-caller: a program of its own that hands text to MixW the way the
// dialogs do, for the whole-desktop tests of the transmit bridge.
//
//   bridge-caller --title SETTING
//
// Writes the settings (MixWWindowTitle = SETTING) and the data folder, opens
// a window of its own and takes the keyboard (skipped without a display),
// prints "ready 0x<window id>" (0x0 without a window), then reads commands
// from stdin:
//   send TEXT   calls send_to_mixw(TEXT) and prints
//               "done focus=0x<focus window> pumps=<event pumps> pings=<pings>"
//               or "error <message>" (its line breaks written as \n);
//               pings counts the _NET_WM_PING
//               messages its window got meanwhile (it takes part in the
//               protocol and names its process, as a Qt window does)
//   title SETTING  sets MixWWindowTitle to SETTING and prints "title set"
//   vanished    asks the desktop about a window that no longer exists and
//               prints "vanished title=<title> visible=<0|1> focus=0x<focus>"
//   unfocus     puts the keyboard on no window (pointer-root focus, as a
//               desktop without a window manager often has it) and prints
//               "unfocused focus=0x<focus>"
//   quit        ends the program
#include "common/error.h"
#include "mixw/bridge.h"
#include "mixw/window_system.h"
#include "settings/settings_store.h"
#include "store/data_store.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

Window input_focus(Display* d) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(d, &focus, &revert);
    return focus;
}

bool has_window_manager(Display* d) {
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, AnyPropertyType, &type, &format,
                       &count, &remaining, &data);
    if (data != nullptr) {
        XFree(data);
    }
    return count == 1;
}

// The caller's own window, with the keyboard: the window manager focuses a
// new window; without one the program takes the focus itself.
Window open_own_window(Display* d) {
    const int screen = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 400, 300, 240, 80, 1,
                                         BlackPixel(d, screen), WhitePixel(d, screen));
    XStoreName(d, w, "Nordvane caller");
    XWMHints hints{};
    hints.flags = InputHint;
    hints.input = True;
    XSetWMHints(d, w, &hints);
    Atom ping = XInternAtom(d, "_NET_WM_PING", False);
    XSetWMProtocols(d, w, &ping, 1);
    const unsigned long pid = static_cast<unsigned long>(getpid());
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(d, w, StructureNotifyMask | FocusChangeMask | KeyPressMask);
    // A window manager that is still starting may drop the map request:
    // ask again until the window is up.
    bool mapped = false;
    for (int attempt = 0; attempt < 40 && !mapped; ++attempt) {
        XMapWindow(d, w);
        XFlush(d);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
        while (!mapped && std::chrono::steady_clock::now() < until) {
            XEvent e;
            if (XCheckTypedWindowEvent(d, w, MapNotify, &e)) {
                mapped = true;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
    }
    if (!has_window_manager(d)) {
        XSetInputFocus(d, w, RevertToParent, CurrentTime);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (input_focus(d) != w && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return input_focus(d) == w ? w : None;
}

} // namespace

int main(int argc, char** argv) {
    using namespace nordvane;
    if (argc != 3 || std::string(argv[1]) != "--title") {
        std::fprintf(stderr, "usage: bridge-caller --title SETTING\n");
        return 2;
    }
    try {
        if (!settings_exist()) {
            write_default_settings();
        }
        write_reg_string(kMixWWindowTitle, argv[2]);
        create_data_folders();
    } catch (const Error& e) {
        std::fprintf(stderr, "bridge-caller: %s\n", e.what());
        return 2;
    }

    Display* d = XOpenDisplay(nullptr);
    Window own = None;
    if (d != nullptr) {
        own = open_own_window(d);
        if (own == None) {
            std::fprintf(stderr, "bridge-caller: the own window did not get the focus\n");
            return 3;
        }
    }
    int pumps = 0;
    int pings = 0;
    const Atom wm_protocols = d != nullptr ? XInternAtom(d, "WM_PROTOCOLS", False) : None;
    const Atom net_wm_ping = d != nullptr ? XInternAtom(d, "_NET_WM_PING", False) : None;
    const auto drain_events = [&] {
        while (d != nullptr && XPending(d) > 0) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == ClientMessage && e.xclient.message_type == wm_protocols &&
                static_cast<Atom>(e.xclient.data.l[0]) == net_wm_ping) {
                ++pings;
            }
        }
    };
    set_event_pump([&] {
        ++pumps;
        drain_events();
    });
    std::printf("ready 0x%lx\n", own);
    std::fflush(stdout);

    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.rfind("send ", 0) == 0) {
            pumps = 0;
            pings = 0;
            try {
                send_to_mixw(line.substr(5));
                if (d != nullptr) {
                    XSync(d, False);
                    drain_events();
                }
                std::printf("done focus=0x%lx pumps=%d pings=%d\n",
                            d != nullptr ? input_focus(d) : 0UL, pumps, pings);
            } catch (const Error& e) {
                // One line: the message's line breaks as "\n".
                std::string message;
                for (const char c : std::string(e.what())) {
                    message += c == '\n' ? std::string("\\n") : std::string(1, c);
                }
                std::printf("error %s\n", message.c_str());
            }
            std::fflush(stdout);
        } else if (line == "vanished" && d != nullptr) {
            // Unmanaged (override-redirect): no window manager hands it the
            // keyboard on its short way, so the focus asked about below is
            // the desktop's answer about a window that is gone, not a focus
            // move of the manager's still under way.
            XSetWindowAttributes unmanaged{};
            unmanaged.override_redirect = True;
            const Window gone =
                XCreateWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, CopyFromParent, InputOutput,
                              CopyFromParent, CWOverrideRedirect, &unmanaged);
            XStoreName(d, gone, "MixW gone");
            XMapWindow(d, gone);
            XSync(d, False);
            XDestroyWindow(d, gone);
            XSync(d, False);
            const std::unique_ptr<WindowSystem> windows = make_platform_window_system();
            const std::string title = windows->window_text(gone);
            const bool visible = windows->is_window_visible(gone);
            windows->set_foreground_window(gone);
            std::printf("vanished title=%s visible=%d focus=0x%lx\n", title.c_str(),
                        visible ? 1 : 0, input_focus(d));
            std::fflush(stdout);
        } else if (line == "unfocus" && d != nullptr) {
            XSetInputFocus(d, PointerRoot, RevertToPointerRoot, CurrentTime);
            XSync(d, False);
            std::printf("unfocused focus=0x%lx\n", input_focus(d));
            std::fflush(stdout);
        } else if (line.rfind("title ", 0) == 0) {
            write_reg_string(kMixWWindowTitle, line.substr(6));
            std::printf("title set\n");
            std::fflush(stdout);
        } else if (line == "quit") {
            break;
        }
    }
    if (d != nullptr) {
        XCloseDisplay(d);
    }
    return 0;
}
