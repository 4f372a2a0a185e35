// The desktop on X11: Xlib for windows and focus, XTest for the key events.
#include "mixw/window_system.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nordvane {
namespace {

// How long a focus change may take to arrive before the sequence goes on.
constexpr auto kFocusWait = std::chrono::milliseconds(500);
constexpr auto kFocusPoll = std::chrono::milliseconds(2);
// How long a mouse button held down elsewhere may keep the pointer.
constexpr auto kGrabWait = std::chrono::milliseconds(200);
// How long a window that lost the keyboard may take to answer a ping.
constexpr auto kPingWait = std::chrono::milliseconds(500);
// _NET_ACTIVE_WINDOW source indication of a pager: the window manager
// follows the request instead of guarding against focus stealing.
constexpr long kSourcePager = 2;

// An X error (a window that vanished, focus on a window that cannot take
// it) only makes that one request fail; it must not end the program.
int ignore_x_error(Display* /*display*/, XErrorEvent* /*event*/) {
    return 0;
}

std::string latin1_to_utf8(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

class X11WindowSystem final : public WindowSystem {
  public:
    X11WindowSystem() : display_(XOpenDisplay(nullptr)) {
        if (display_ == nullptr) {
            return;
        }
        previous_handler_ = XSetErrorHandler(ignore_x_error);
        root_ = DefaultRootWindow(display_);
        net_client_list_ = atom("_NET_CLIENT_LIST");
        net_client_list_stacking_ = atom("_NET_CLIENT_LIST_STACKING");
        net_active_window_ = atom("_NET_ACTIVE_WINDOW");
        net_supported_ = atom("_NET_SUPPORTED");
        net_supporting_wm_check_ = atom("_NET_SUPPORTING_WM_CHECK");
        net_wm_name_ = atom("_NET_WM_NAME");
        utf8_string_ = atom("UTF8_STRING");
        wm_state_ = atom("WM_STATE");
        wm_protocols_ = atom("WM_PROTOCOLS");
        wm_take_focus_ = atom("WM_TAKE_FOCUS");
        net_wm_ping_ = atom("_NET_WM_PING");
        net_wm_pid_ = atom("_NET_WM_PID");
        time_stamp_ = atom("_NORDVANE_TIME_STAMP");
        int event_base = 0;
        int error_base = 0;
        int major = 0;
        int minor = 0;
        have_xtest_ = XTestQueryExtension(display_, &event_base, &error_base, &major, &minor) != 0;
        window_manager_ = window_manager_running();
        if (window_manager_) {
            const std::vector<unsigned long> supported =
                list_property(root_, net_supported_, XA_ATOM)
                    .value_or(std::vector<unsigned long>{});
            for (const unsigned long a : supported) {
                net_active_supported_ = net_active_supported_ || a == net_active_window_;
            }
        }
        // A window of our own, never shown: changing one of its properties
        // yields the server's current time for focus requests.
        XSetWindowAttributes attributes{};
        attributes.event_mask = PropertyChangeMask;
        clock_window_ = XCreateWindow(display_, root_, -1, -1, 1, 1, 0, CopyFromParent, InputOnly,
                                      CopyFromParent, CWEventMask, &attributes);
    }

    ~X11WindowSystem() override {
        if (display_ == nullptr) {
            return;
        }
        release_pointer();
        XDestroyWindow(display_, clock_window_);
        XSync(display_, False);
        XSetErrorHandler(previous_handler_);
        XCloseDisplay(display_);
    }

    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    void enum_windows(const std::function<bool(WindowHandle)>& visit) override {
        if (display_ == nullptr) {
            return;
        }
        for (const Window window : top_level_windows()) {
            if (!visit(window)) {
                return;
            }
        }
    }

    std::string window_text(WindowHandle window) override {
        if (display_ == nullptr) {
            return {};
        }
        return full_title(window);
    }

    bool is_window_visible(WindowHandle window) override {
        if (display_ == nullptr) {
            return false;
        }
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display_, window, &attributes) == 0) {
            return false;
        }
        if (attributes.map_state == IsViewable) {
            return true;
        }
        const std::optional<std::vector<unsigned long>> state =
            list_property(window, wm_state_, wm_state_);
        return state && !state->empty() && (*state)[0] == IconicState;
    }

    // This program's own active window, as GetActiveWindow gives it on
    // Windows: its window that has the keyboard, else the top one of its
    // windows on screen. Without a window manager the keyboard is often on
    // no window at all (pointer-root focus), and the dialog that asked for
    // the send must still get it back. 0 when the program shows no window.
    WindowHandle active_window() override {
        if (display_ == nullptr) {
            return 0;
        }
        const WindowHandle focused = focused_window();
        if (focused != 0 && of_this_program(focused)) {
            return focused;
        }
        const std::vector<Window> stack = stacking_order();
        for (auto at = stack.rbegin(); at != stack.rend(); ++at) {
            if (of_this_program(*at) && viewable(*at)) {
                return *at;
            }
        }
        return 0;
    }

    void set_foreground_window(WindowHandle window) override {
        if (display_ == nullptr || window == 0) {
            return;
        }
        // While another program has the keyboard for the chord, the mouse
        // buttons are held here: a click on a window, the second press of a
        // bouncing double click among them, would make the window manager
        // give that window the keyboard before the chord is out. Once the
        // keyboard goes back to this program the mouse is free again.
        if (of_this_program(window)) {
            release_pointer();
        } else {
            hold_pointer();
        }
        const WindowHandle losing = focused_window();
        const Time now = server_time();
        if (net_active_supported_) {
            send_client_message(root_, window, net_active_window_,
                                {kSourcePager, static_cast<long>(now), 0, 0, 0},
                                SubstructureRedirectMask | SubstructureNotifyMask);
        } else {
            XRaiseWindow(display_, window);
            XSetInputFocus(display_, window, RevertToParent, now);
            if (has_protocol(window, wm_take_focus_)) {
                send_client_message(
                    window, window, wm_protocols_,
                    {static_cast<long>(wm_take_focus_), static_cast<long>(now), 0, 0, 0},
                    NoEventMask);
            }
        }
        XSync(display_, False);
        // The keys follow only once the window has the keyboard and the
        // window that had it has taken note.
        if (is_window_visible(window)) {
            wait_for_focus_in(window);
            if (losing != 0 && losing != window && focus_within(window) &&
                !of_this_program(losing)) {
                wait_until_caught_up(losing);
            }
        }
    }

    void sleep_ms(unsigned milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    void send_key(std::uint16_t virtual_key, bool key_up) override {
        if (display_ == nullptr || !have_xtest_) {
            return;
        }
        KeySym keysym = NoSymbol;
        switch (virtual_key) {
        case kVkControl:
            keysym = XK_Control_L;
            break;
        case kVkShift:
            keysym = XK_Shift_L;
            break;
        case kVkF12:
            keysym = XK_F12;
            break;
        default:
            return;
        }
        const KeyCode code = XKeysymToKeycode(display_, keysym);
        if (code == 0) {
            return;
        }
        XTestFakeKeyEvent(display_, code, key_up ? False : True, CurrentTime);
        XFlush(display_);
    }

  private:
    Atom atom(const char* name) { return XInternAtom(display_, name, False); }

    // Takes the mouse buttons for this connection, which reads none of
    // their events: they are dropped. A button held down elsewhere (a drag
    // in progress) keeps the pointer for a moment; the send goes on without
    // holding it once that takes too long.
    void hold_pointer() {
        if (pointer_held_) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kGrabWait;
        for (;;) {
            const int status =
                XGrabPointer(display_, root_, False, ButtonPressMask | ButtonReleaseMask,
                             GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
            if (status == GrabSuccess) {
                pointer_held_ = true;
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return;
            }
            std::this_thread::sleep_for(kFocusPoll);
        }
    }

    void release_pointer() {
        if (!pointer_held_) {
            return;
        }
        XUngrabPointer(display_, CurrentTime);
        XSync(display_, False);
        pointer_held_ = false;
    }

    // A property of 32-bit items (windows, atoms, cardinals) of the given
    // type; nullopt when the window lacks it or it has another type.
    std::optional<std::vector<unsigned long>> list_property(Window window, Atom property,
                                                            Atom type) {
        Atom actual_type = None;
        int actual_format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status =
            XGetWindowProperty(display_, window, property, 0, 65536, False, type, &actual_type,
                               &actual_format, &count, &remaining, &data);
        std::optional<std::vector<unsigned long>> result;
        if (status == Success && actual_type == type && actual_format == 32 && data != nullptr) {
            const auto* items = reinterpret_cast<const unsigned long*>(data);
            result.emplace(items, items + count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return result;
    }

    // An 8-bit text property of any type; nullopt when the window lacks it.
    std::optional<std::string> text_property(Window window, Atom property, Atom& type) {
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        type = None;
        const int status =
            XGetWindowProperty(display_, window, property, 0, 1024, False, AnyPropertyType, &type,
                               &format, &count, &remaining, &data);
        std::optional<std::string> result;
        if (status == Success && type != None && format == 8 && data != nullptr) {
            result.emplace(reinterpret_cast<const char*>(data), count);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return result;
    }

    // The title as UTF-8: _NET_WM_NAME where the window has one, else WM_NAME.
    std::string full_title(Window window) {
        Atom type = None;
        if (std::optional<std::string> name = text_property(window, net_wm_name_, type);
            name && type == utf8_string_) {
            return *name;
        }
        std::optional<std::string> name = text_property(window, XA_WM_NAME, type);
        if (!name) {
            return {};
        }
        return type == XA_STRING ? latin1_to_utf8(*name) : *name;
    }

    // A window manager announces itself with a check window that names itself.
    bool window_manager_running() {
        const std::optional<std::vector<unsigned long>> check =
            list_property(root_, net_supporting_wm_check_, XA_WINDOW);
        if (!check || check->empty() || (*check)[0] == None) {
            return false;
        }
        const std::optional<std::vector<unsigned long>> self =
            list_property((*check)[0], net_supporting_wm_check_, XA_WINDOW);
        return self && !self->empty() && (*self)[0] == (*check)[0];
    }

    // The client windows the window manager keeps, else the root's children
    // from the bottom of the stack to the top.
    std::vector<Window> top_level_windows() {
        if (window_manager_) {
            if (std::optional<std::vector<unsigned long>> clients =
                    list_property(root_, net_client_list_, XA_WINDOW)) {
                return {clients->begin(), clients->end()};
            }
        }
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        std::vector<Window> windows;
        if (XQueryTree(display_, root_, &root, &parent, &children, &count) != 0 &&
            children != nullptr) {
            windows.assign(children, children + count);
        }
        if (children != nullptr) {
            XFree(children);
        }
        return windows;
    }

    // The top-level window with the input focus, whoever's it is; under a
    // window manager the client window that holds it (the window manager's
    // own record of the active window follows the focus only a little
    // later). 0 with the focus on no window.
    WindowHandle focused_window() {
        const Window focus = input_focus();
        if (focus == None || focus == PointerRoot) {
            return net_active_window();
        }
        if (!window_manager_) {
            Window at = focus;
            for (Window up = parent_of(at); up != None && up != root_; up = parent_of(at)) {
                at = up;
            }
            return at == root_ ? 0 : at;
        }
        const std::vector<Window> clients = top_level_windows();
        for (Window at = focus; at != None && at != root_; at = parent_of(at)) {
            if (std::find(clients.begin(), clients.end(), at) != clients.end()) {
                return at;
            }
        }
        const WindowHandle active = net_active_window();
        return active != 0 ? active : focus;
    }

    // The top-level windows from the bottom of the stack to the top.
    std::vector<Window> stacking_order() {
        if (window_manager_) {
            if (std::optional<std::vector<unsigned long>> clients =
                    list_property(root_, net_client_list_stacking_, XA_WINDOW)) {
                return {clients->begin(), clients->end()};
            }
        }
        return top_level_windows();
    }

    bool viewable(Window window) {
        XWindowAttributes attributes{};
        return XGetWindowAttributes(display_, window, &attributes) != 0 &&
               attributes.map_state == IsViewable;
    }

    bool has_protocol(Window window, Atom protocol) {
        Atom* protocols = nullptr;
        int count = 0;
        bool found = false;
        if (XGetWMProtocols(display_, window, &protocols, &count) != 0) {
            for (int i = 0; i < count; ++i) {
                found = found || protocols[i] == protocol;
            }
            XFree(protocols);
        }
        return found;
    }

    void send_client_message(Window destination, Window window, Atom type,
                             const std::vector<long>& items, long event_mask) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        for (std::size_t i = 0; i < items.size() && i < 5; ++i) {
            event.xclient.data.l[i] = items[i];
        }
        XSendEvent(display_, destination, False, event_mask, &event);
    }

    Time server_time() {
        XChangeProperty(display_, clock_window_, time_stamp_, XA_STRING, 8, PropModeAppend, nullptr,
                        0);
        XEvent event{};
        XWindowEvent(display_, clock_window_, PropertyChangeMask, &event);
        return event.xproperty.time;
    }

    Window input_focus() {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        return focus;
    }

    WindowHandle net_active_window() {
        if (!net_active_supported_) {
            return 0;
        }
        const std::optional<std::vector<unsigned long>> active =
            list_property(root_, net_active_window_, XA_WINDOW);
        return active && !active->empty() ? (*active)[0] : 0;
    }

    // None when the window is gone.
    Window parent_of(Window window) {
        Window root = None;
        Window parent = None;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, window, &root, &parent, &children, &count) == 0) {
            return None;
        }
        if (children != nullptr) {
            XFree(children);
        }
        return parent;
    }

    // Is the focus on the window or one of its descendants?
    bool focus_within(Window window) {
        for (Window at = input_focus(); at != None && at != PointerRoot && at != root_;
             at = parent_of(at)) {
            if (at == window) {
                return true;
            }
        }
        return false;
    }

    // Focus changes through a window manager or the window itself arrive a
    // little later; the keys must not go out before.
    void wait_for_focus_in(Window window) {
        const auto deadline = std::chrono::steady_clock::now() + kFocusWait;
        while (!focus_within(window) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(kFocusPoll);
        }
    }

    // A window of this program cannot answer while the program waits here
    // (its _NET_WM_PID is ours).
    bool of_this_program(Window window) {
        const std::optional<std::vector<unsigned long>> pid =
            list_property(window, net_wm_pid_, XA_CARDINAL);
        return pid && !pid->empty() && (*pid)[0] == static_cast<unsigned long>(getpid());
    }

    // Waits until the window's program has handled every event sent to it
    // so far, the focus leaving it among them, as far as the window takes
    // part in _NET_WM_PING: it answers a ping on the root window once its
    // program has got to it. Under Wine each window's program reacts to
    // losing the keyboard by making the desktop the foreground window; done
    // late, after the next window has been asked to take the keyboard, that
    // would take it from the next window again, and the chord would go
    // nowhere. A program that does not answer in time is left behind.
    void wait_until_caught_up(Window window) {
        if (!has_protocol(window, net_wm_ping_)) {
            return;
        }
        XSelectInput(display_, root_, SubstructureNotifyMask);
        const Time stamp = server_time();
        send_client_message(window, window, wm_protocols_,
                            {static_cast<long>(net_wm_ping_), static_cast<long>(stamp),
                             static_cast<long>(window), 0, 0},
                            NoEventMask);
        XFlush(display_);
        bool answered = false;
        const auto deadline = std::chrono::steady_clock::now() + kPingWait;
        while (!answered && std::chrono::steady_clock::now() < deadline) {
            XEvent event{};
            while (!answered && XCheckTypedEvent(display_, ClientMessage, &event) != 0) {
                const XClientMessageEvent& message = event.xclient;
                answered = message.message_type == wm_protocols_ && message.format == 32 &&
                           static_cast<Atom>(message.data.l[0]) == net_wm_ping_ &&
                           static_cast<Time>(message.data.l[1]) == stamp &&
                           static_cast<Window>(message.data.l[2]) == window;
            }
            if (!answered) {
                std::this_thread::sleep_for(kFocusPoll);
            }
        }
        XSelectInput(display_, root_, NoEventMask);
        XSync(display_, False);
        // The root's structure events that came meanwhile are of no use.
        XEvent event{};
        while (XCheckMaskEvent(display_, SubstructureNotifyMask, &event) != 0) {
        }
    }

    Display* display_;
    XErrorHandler previous_handler_ = nullptr;
    Window root_ = None;
    Window clock_window_ = None;
    bool have_xtest_ = false;
    bool pointer_held_ = false;
    bool window_manager_ = false;
    bool net_active_supported_ = false;
    Atom net_client_list_ = None;
    Atom net_client_list_stacking_ = None;
    Atom net_active_window_ = None;
    Atom net_supported_ = None;
    Atom net_supporting_wm_check_ = None;
    Atom net_wm_name_ = None;
    Atom utf8_string_ = None;
    Atom wm_state_ = None;
    Atom wm_protocols_ = None;
    Atom wm_take_focus_ = None;
    Atom net_wm_ping_ = None;
    Atom net_wm_pid_ = None;
    Atom time_stamp_ = None;
};

} // namespace

std::unique_ptr<WindowSystem> make_platform_window_system() {
    return std::make_unique<X11WindowSystem>();
}

} // namespace nordvane
