"""The real nordvane binary under Xvfb: -send for a station with which 8 QTCs
were already exchanged builds a batch of 2 and shows "8 of 10".

    qtc_rules_e2e.py NORDVANE SUPPORT_FOLDER
"""

import ctypes
import ctypes.util
import os
import sys
import time

sys.path.insert(0, sys.argv[2])
from e2e import Session, check, run_cases, write_lines, read_text  # noqa: E402
from accessibility import AccessibilityBus, nodes, window  # noqa: E402

NORDVANE = sys.argv[1]


def contact(call, hhmmss, nr):
    return "Q9ME;%s;20250614%s;x;x;x;14025000;x;x;x;599;599;001;%s;tail" % (call, hhmmss, nr)


def primary_selection(display, timeout=10):
    """The text of the X PRIMARY selection as UTF-8, or None."""
    x = ctypes.CDLL(ctypes.util.find_library("X11"))
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XCreateSimpleWindow.restype = ctypes.c_ulong
    x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    x.XPending.argtypes = [ctypes.c_void_p]
    x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x.XFree.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = x.XOpenDisplay(display.encode())
    check(dpy, "cannot open display %s" % display)
    try:
        window = x.XCreateSimpleWindow(dpy, x.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
        utf8 = x.XInternAtom(dpy, b"UTF8_STRING", 0)
        prop = x.XInternAtom(dpy, b"NORDVANE_SELECTION", 0)
        x.XConvertSelection(dpy, 1, utf8, prop, window, 0)  # 1: XA_PRIMARY
        event = (ctypes.c_long * 24)()
        deadline = time.time() + timeout
        while time.time() < deadline:
            if not x.XPending(dpy):
                time.sleep(0.02)
                continue
            x.XNextEvent(dpy, event)
            if ctypes.c_int.from_buffer(event).value != 31:  # SelectionNotify
                continue
            if event[7] == 0:  # no property: nobody owns the selection
                return None
            kind, fmt = ctypes.c_ulong(), ctypes.c_int()
            items, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            x.XGetWindowProperty(dpy, window, prop, 0, 1 << 16, 1, 0, ctypes.byref(kind),
                                 ctypes.byref(fmt), ctypes.byref(items), ctypes.byref(after),
                                 ctypes.byref(data))
            text = ctypes.string_at(data, items.value).decode() if data.value else ""
            if data.value:
                x.XFree(data)
            return text
        return None
    finally:
        x.XCloseDisplay(dpy)


def send_with_8_exchanged_builds_2_and_shows_the_count():
    with Session() as s, AccessibilityBus(s) as bus:
        log = os.path.join(s.root, "mixw.log")
        lines = [contact("Q1AA", "091300", "014"), contact("Q1ABC", "091400", "015"),
                 contact("Q1AB", "091500", "016"), contact("Q1AC", "091600", "017"),
                 contact("Q1AD", "091700", "018")]
        write_lines(log, lines)
        write_lines(os.path.join(s.data, "used.log"), [])
        # 8 QTCs with Q1ABC: 5 sent (already exported), 3 received.
        write_lines(os.path.join(s.data, "sent", "used", "001_Q1ABC.txt"),
              ["QTC for Q1ABC", "QTC 1/5 1/5", "--"] +
              ["08%02d-Q7A-%d" % (i, i) for i in range(5)])
        write_lines(os.path.join(s.data, "received", "001_Q1ABC.txt"),
              ["QTC from Q1ABC", "QTC 4/3", ""] + ["10%02d-Q6B-%d" % (i, i) for i in range(3)])
        os.makedirs(os.path.join(s.data, "received", "used"), exist_ok=True)
        s.write_settings(log, "2025-06-14 00:00", "2025-06-15 23:59", qso_count=10)

        proc = bus.start([NORDVANE, "-send", "q1abc"])
        send = s.wait_window("^Nordvane - Send$", proc=proc)
        # The count beside the call as a screen reader reads it, then
        # selected with the mouse from end to end, as an operator would copy
        # it.
        # The country joins the line once the window is on screen.
        counts = s.wait_for(
            lambda: [node for node in nodes(window(bus, "Nordvane - Send", proc))
                     if node["role"] == "label" and node["name"].startswith("Q1ABC (")], 10,
            "the count line shows no country")
        check([node["name"] for node in counts] == ["Q1ABC (country unknown): 8 of 10 QTCs exchanged"],
              "the count line reads %s" % [node["name"] for node in counts])
        x, y, width, height = counts[0]["extents"]
        s.xdotool("mousemove", str(x + 1), str(y + height // 2))
        s.xdotool("mousedown", "1")
        s.xdotool("mousemove", str(x + width - 1), str(y + height // 2))
        s.xdotool("mouseup", "1")
        shown = s.wait_for(lambda: primary_selection(s.display, 2), 10,
                           "the count could not be selected")
        check(shown == "Q1ABC (country unknown): 8 of 10 QTCs exchanged", shown)

        s.press(send, "alt+s")  # Save
        check(s.wait_exit(proc) == 0, "exit status %s" % proc.returncode)
        batch = os.path.join(s.data, "sent", "002_Q1ABC.txt")
        check(read_text(batch) == "QTC for Q1ABC\r\nQTC 2/2 2/2\r\n--\r\n"
              "0913-Q1AA-014\r\n0915-Q1AB-016\r\n", read_text(batch))
        check(read_text(os.path.join(s.data, "used.log")) == "%s\r\n%s\r\n" % (lines[0], lines[2]),
              read_text(os.path.join(s.data, "used.log")))


run_cases([send_with_8_exchanged_builds_2_and_shows_the_count])
