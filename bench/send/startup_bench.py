#!/usr/bin/env python3
"""Time from process start to the Send dialog on screen, against a bare Qt
dialog built the same way, on a private Xvfb.

    cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORDVANE_BENCH=ON
    cmake --build build/bench -j2
    python3 bench/send/startup_bench.py build/bench [RUNS]

"nordvane -send Q1ABC" starts on a MixW log of 20,000 contacts, 10,000 of
them in used.log, with the batch size set to 10, so the batch is generated
before the window is first shown. The time ends when the X server maps the
window. Each figure is the median of RUNS starts (default 21) with the
programs taking turns, after one start of each to warm the file cache. The
processor time (user and system, all threads) each start used until then is
given too; Nordvane reads the log and loads the font configuration on other
threads while the display opens, so its processor time exceeds its elapsed
time on a machine with two cores or more.

For comparison the same run times the bare dialog with one line of text (the
cost of loading fonts, which any dialog with text pays) and the Receive
dialog, which reads no log.

Everything is timed twice: once with a session bus, as on an operator's
desktop, and once without one. Without a bus, the first widget that asks
whether a screen reader listens makes Qt try to start a bus (dbus-launch),
which a dialog with widgets pays before it is shown and the bare dialog
only after. The bus is a private dbus-daemon (Debian package dbus-daemon)."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from e2e import Session  # noqa: E402
from startup_timing import bare_dialog_programs, report, time_starts  # noqa: E402

CONTACTS = 20000
USED = 10000
LIMIT = 1.5


def contact(i):
    minute = i // 4
    return "Q9ME;Q%dX%s;2025061%d%02d%02d%02d;x;x;x;14025000;x;x;x;599;599;%05d;%03d;" % (
        i % 10, chr(65 + i % 26) + chr(65 + i // 26 % 26), 4 + minute // 1440,
        minute // 60 % 24, minute % 60, (i % 4) * 15, i + 1, i % 1000)


def write_fixture(s):
    log = os.path.join(s.root, "mixw.log")
    lines = [contact(i) for i in range(CONTACTS)]
    with open(log, "w", newline="") as f:
        f.write("".join(line + "\r\n" for line in lines))
    os.makedirs(os.path.join(s.config, "Kavrel"), exist_ok=True)
    with open(s.settings_file, "w", newline="") as f:
        f.write("Windows Registry Editor Version 5.00\r\n\r\n"
                "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]\r\n"
                "\"QSOCount\"=dword:0000000a\r\n"
                "\"ContestStart\"=\"2025-06-14 00:00\"\r\n"
                "\"ContestEnd\"=\"2025-06-30 23:59\"\r\n"
                "\"MixWlog\"=\"%s\"\r\n"
                "\"MixWWindowTitle\"=\"MixW\"\r\n" % log)
    for sub in ("sent/used", "received/used"):
        os.makedirs(os.path.join(s.data, sub), exist_ok=True)
    # Every other contact already went out.
    with open(os.path.join(s.data, "used.log"), "w", newline="") as f:
        f.write("".join(lines[i] + "\r\n" for i in range(0, 2 * USED, 2)))


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    nordvane = os.path.join(build, "src", "app", "nordvane")
    bare, label = bare_dialog_programs(build)
    programs = [bare, ("nordvane -send", "Nordvane - Send", [nordvane, "-send", "Q1ABC"]), label,
                ("nordvane -receive", "Nordvane - Receive", [nordvane, "-receive", "Q2XYZ"])]
    with Session() as s:
        write_fixture(s)
        times = time_starts(s, build, programs, runs)
        sent_folder = os.path.join(s.data, "sent")
        sent = [n for n in os.listdir(sent_folder) if os.path.isfile(os.path.join(sent_folder, n))]
        if sent:
            raise SystemExit("the benchmark saved a batch: %s" % sent)
    print("%d runs; medians in ms" % runs)
    report(times, programs, "nordvane -send", LIMIT)


if __name__ == "__main__":
    main()
