// mixw-sim: a stand-in for MixW's main window in whole-program tests.
//
//   mixw-sim --title TEXT --message PATH --transcript PATH [--keys PATH]
//            [--hidden | --iconic] [--focus-log PATH] [--slow-focus-out MS]
//
// Opens a top-level X11 window titled TEXT (WM_NAME and _NET_WM_NAME) that
// takes the focus the way Wine's windows do (WM_TAKE_FOCUS) and answers
// _NET_WM_PING as they do. When it receives
// Ctrl+Shift+F12 it appends the bytes message.txt (PATH) holds at that moment
// to the transcript; every key press and release it receives goes to the keys
// file as one line, "down F12" or "up Control_L". Both files are created
// empty at start. --hidden never maps the window; --iconic asks the window
// manager to start it minimised. --focus-log appends "in TEXT" when the
// window gets the keyboard and "out TEXT" once it has handled losing it;
// --slow-focus-out takes MS milliseconds for that, as a program under Wine
// may, before it handles anything else.
//
// Prints "ready 0x<window id>" on stdout once the window is up (mapped, or
// with --iconic minimised by the window manager, or created when hidden). Setting the
// property _MIXW_SIM_QUIT on the window ends the program after every event
// received before it has been handled, so a test knows the files are final.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <string>
#include <thread>

namespace {

struct Options {
    std::string title;
    std::string message;
    std::string transcript;
    std::string keys;
    bool hidden = false;
    bool iconic = false;
    std::string focus_log;
    int slow_focus_out_ms = 0;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) {
                return false;
            }
            into = argv[++i];
            return true;
        };
        std::string ms;
        if (a == "--title"            ? !value(o.title)
            : a == "--message"        ? !value(o.message)
            : a == "--transcript"     ? !value(o.transcript)
            : a == "--keys"           ? !value(o.keys)
            : a == "--hidden"         ? (o.hidden = true, false)
            : a == "--iconic"         ? (o.iconic = true, false)
            : a == "--focus-log"      ? !value(o.focus_log)
            : a == "--slow-focus-out" ? !value(ms)
                                      : true) {
            return false;
        }
        if (!ms.empty()) {
            o.slow_focus_out_ms = std::atoi(ms.c_str());
        }
    }
    return !o.title.empty() && !o.message.empty() && !o.transcript.empty();
}

void append(const std::string& path, const std::string& bytes) {
    if (path.empty()) {
        return;
    }
    std::ofstream out(path, std::ios::binary | std::ios::app);
    out << bytes;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Waits up to timeout_ms for an event; false when none came.
bool wait_for_event(Display* d, int timeout_ms) {
    if (XPending(d) > 0) {
        return true;
    }
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    return poll(&fd, 1, timeout_ms) > 0 && XPending(d) > 0;
}

// The state the window manager keeps in WM_STATE, or -1 when there is none.
long wm_state_of(Display* d, Window w, Atom wm_state) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    long state = -1;
    if (XGetWindowProperty(d, w, wm_state, 0, 2, False, wm_state, &type, &format, &count,
                           &remaining, &data) == Success &&
        data != nullptr && format == 32 && count > 0) {
        state = static_cast<long>(reinterpret_cast<unsigned long*>(data)[0]);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return state;
}

int ignore_x_error(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr, "usage: mixw-sim --title TEXT --message PATH --transcript PATH "
                             "[--keys PATH] [--hidden | --iconic] [--focus-log PATH] "
                             "[--slow-focus-out MS]\n");
        return 2;
    }
    Display* d = XOpenDisplay(nullptr);
    if (d == nullptr) {
        std::fprintf(stderr, "mixw-sim: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignore_x_error);
    std::ofstream(o.transcript, std::ios::binary | std::ios::trunc).close();
    if (!o.keys.empty()) {
        std::ofstream(o.keys, std::ios::binary | std::ios::trunc).close();
    }
    append(o.focus_log, ""); // shared by several windows: made, not emptied

    const int screen = DefaultScreen(d);
    const Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 40, 40, 320, 120, 1,
                                         BlackPixel(d, screen), WhitePixel(d, screen));
    XSelectInput(d, w,
                 KeyPressMask | KeyReleaseMask | StructureNotifyMask | PropertyChangeMask |
                     FocusChangeMask);

    const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    const Atom net_wm_name = XInternAtom(d, "_NET_WM_NAME", False);
    const Atom wm_protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    const Atom wm_take_focus = XInternAtom(d, "WM_TAKE_FOCUS", False);
    const Atom wm_delete = XInternAtom(d, "WM_DELETE_WINDOW", False);
    const Atom net_wm_ping = XInternAtom(d, "_NET_WM_PING", False);
    const Atom wm_state = XInternAtom(d, "WM_STATE", False);
    const Atom quit = XInternAtom(d, "_MIXW_SIM_QUIT", False);

    const auto* title = reinterpret_cast<const unsigned char*>(o.title.data());
    const int title_size = static_cast<int>(o.title.size());
    XChangeProperty(d, w, XA_WM_NAME, XA_STRING, 8, PropModeReplace, title, title_size);
    XChangeProperty(d, w, net_wm_name, utf8, 8, PropModeReplace, title, title_size);
    Atom protocols[] = {wm_take_focus, wm_delete, net_wm_ping};
    XSetWMProtocols(d, w, protocols, 3);
    XWMHints hints{};
    hints.flags = InputHint | StateHint;
    hints.input = True;
    hints.initial_state = o.iconic ? IconicState : NormalState;
    XSetWMHints(d, w, &hints);

    bool ready = false;
    auto announce = [&] {
        if (!ready) {
            ready = true;
            std::printf("ready 0x%lx\n", w);
            std::fflush(stdout);
        }
    };
    if (o.hidden) {
        XSync(d, False);
        announce();
    } else {
        XMapWindow(d, w);
        XFlush(d);
    }

    for (;;) {
        // A window manager that is still starting may drop the map request:
        // ask again until the window is up.
        if (!ready && !wait_for_event(d, 1000)) {
            if (wm_state_of(d, w, wm_state) < 0) {
                XMapWindow(d, w);
                XFlush(d);
            }
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
        case MapNotify:
            announce();
            break;
        case PropertyNotify:
            if (e.xproperty.atom == quit) {
                XCloseDisplay(d);
                return 0;
            }
            if (e.xproperty.atom == wm_state && o.iconic &&
                wm_state_of(d, w, wm_state) == IconicState) {
                announce();
            }
            break;
        case ClientMessage:
            if (e.xclient.message_type == wm_protocols &&
                static_cast<Atom>(e.xclient.data.l[0]) == wm_take_focus) {
                XSetInputFocus(d, w, RevertToParent, static_cast<Time>(e.xclient.data.l[1]));
                XFlush(d);
            } else if (e.xclient.message_type == wm_protocols &&
                       static_cast<Atom>(e.xclient.data.l[0]) == wm_delete) {
                XCloseDisplay(d);
                return 0;
            } else if (e.xclient.message_type == wm_protocols &&
                       static_cast<Atom>(e.xclient.data.l[0]) == net_wm_ping) {
                // The answer goes to the root window, the rest unchanged.
                XEvent pong = e;
                pong.xclient.window = DefaultRootWindow(d);
                XSendEvent(d, pong.xclient.window, False,
                           SubstructureNotifyMask | SubstructureRedirectMask, &pong);
                XFlush(d);
            }
            break;
        // Focus that moves within the window or comes with a grab is no
        // change of the keyboard's owner.
        case FocusIn:
            if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyInferior &&
                e.xfocus.detail != NotifyPointer) {
                append(o.focus_log, "in " + o.title + "\n");
            }
            break;
        case FocusOut:
            if (e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyInferior &&
                e.xfocus.detail != NotifyPointer) {
                std::this_thread::sleep_for(std::chrono::milliseconds(o.slow_focus_out_ms));
                append(o.focus_log, "out " + o.title + "\n");
            }
            break;
        case KeyPress:
        case KeyRelease: {
            const bool down = e.type == KeyPress;
            const KeySym sym = XLookupKeysym(&e.xkey, 0);
            const char* name = XKeysymToString(sym);
            append(o.keys, std::string(down ? "down " : "up ") + (name ? name : "?") + "\n");
            const unsigned held = e.xkey.state & (ControlMask | ShiftMask | Mod1Mask | Mod4Mask);
            if (down && sym == XK_F12 && held == (ControlMask | ShiftMask)) {
                append(o.transcript, slurp(o.message));
            }
            break;
        }
        default:
            break;
        }
    }
}
