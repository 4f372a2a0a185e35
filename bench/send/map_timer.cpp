// map_timer TITLE PROGRAM [ARGUMENTS...]
// Starts the program and prints the milliseconds from its start until a
// top-level window titled TITLE is mapped on the X display, then kills it and
// prints the processor time it used until then (user and system), also in
// milliseconds: "412.3 171.0".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Returns the window's name as the raw bytes of the property, without converting its encoding, or
// an empty string when there is none. Xlib allocates the value, so it has to be released with
// XFree.
std::string window_title(Display* display, Window window) {
    XTextProperty property;
    std::string title;
    if (XGetWMName(display, window, &property) != 0 && property.value != nullptr) {
        title.assign(reinterpret_cast<const char*>(property.value), property.nitems);
        XFree(property.value);
    }
    return title;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: map_timer TITLE PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "map_timer: cannot open the display\n");
        return 2;
    }
    // The root window reports the mapping of its direct children. XSync waits until the server has
    // handled the request, so a child that starts quickly cannot map its window unnoticed.
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, False);

    // Taken before fork, so the result includes creating the process and loading the program.
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // execv does not search PATH, so PROGRAM must be a path. It also becomes the child's own
        // argv[0].
        execv(argv[2], argv + 2);
        std::perror("map_timer: exec");
        _exit(127);
    }
    // Both the loop's condition and the exit code: it stays 1 until the window is found.
    int status = 1;
    std::chrono::duration<double, std::milli> elapsed{};
    const auto deadline = start + std::chrono::seconds(30);
    while (status != 0 && std::chrono::steady_clock::now() < deadline) {
        if (XPending(display) == 0) {
            // This call already reaps the child, so the branch returns instead of going on to kill
            // and wait4.
            if (waitpid(child, nullptr, WNOHANG) == child) {
                std::fprintf(stderr, "map_timer: %s ended without a window\n", argv[2]);
                XCloseDisplay(display);
                return 1;
            }
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            // An X event ends the wait at once. The 50 ms limit is there to notice an ended child
            // or the deadline when no events come.
            poll(&fd, 1, 50);
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        // The type is tested first because xmap is valid only for a MapNotify event.
        if (event.type != MapNotify || window_title(display, event.xmap.window) != argv[1]) {
            continue;
        }
        elapsed = std::chrono::steady_clock::now() - start;
        status = 0;
    }
    if (status != 0) {
        std::fprintf(stderr, "map_timer: no window titled \"%s\" within 30 s\n", argv[1]);
    }
    kill(child, SIGKILL);
    rusage usage{};
    // Reaps the killed child and fetches its processor time in one call.
    wait4(child, nullptr, 0, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    if (status == 0) {
        std::printf("%.1f %.1f\n", elapsed.count(), ms(usage.ru_utime) + ms(usage.ru_stime));
    }
    XCloseDisplay(display);
    return status;
}
