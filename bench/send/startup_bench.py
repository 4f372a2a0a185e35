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
import statistics
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from e2e import Session  # noqa: E402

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


def time_to_map(s, title, args, env):
    """(elapsed ms, processor ms) of one start."""
    for _ in range(3):
        out = subprocess.run([s.map_timer, title] + args, env=env, capture_output=True,
                             text=True, timeout=60)
        if out.returncode == 0:
            wall, cpu = out.stdout.split()
            return float(wall), float(cpu)
        error = out.stderr.strip()
    raise SystemExit("%s: %s" % (args[0], error))


def main():
    build = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 21
    nordvane = os.path.join(build, "src", "app", "nordvane")
    bare = os.path.join(build, "bench", "send", "bare_dialog")
    programs = [("bare QDialog", "Bare dialog", [bare]),
                ("nordvane -send", "Nordvane - Send", [nordvane, "-send", "Q1ABC"]),
                ("bare + label", "Bare dialog", [bare, "--label"]),
                ("nordvane -receive", "Nordvane - Receive", [nordvane, "-receive", "Q2XYZ"])]
    with Session() as s:
        s.map_timer = os.path.join(build, "bench", "send", "map_timer")
        write_fixture(s)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            with_bus = s.env()
            with_bus["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
            without_bus = s.env()
            without_bus.pop("DBUS_SESSION_BUS_ADDRESS", None)
            sessions = [("with a session bus", with_bus), ("without a session bus", without_bus)]
            for _, env in sessions:
                for _, title, args in programs:
                    time_to_map(s, title, args, env)
            times = {(session, name): [] for session, _ in sessions for name, _, _ in programs}
            for _ in range(runs):
                for session, env in sessions:
                    for name, title, args in programs:
                        times[(session, name)].append(time_to_map(s, title, args, env))
        finally:
            bus.terminate()
            bus.wait()
        sent_folder = os.path.join(s.data, "sent")
        sent = [n for n in os.listdir(sent_folder) if os.path.isfile(os.path.join(sent_folder, n))]
        if sent:
            raise SystemExit("the benchmark saved a batch: %s" % sent)
    print("%d runs; medians in ms" % runs)
    for session, _ in sessions:
        wall = {name: statistics.median(t[0] for t in times[(session, name)])
                for name, _, _ in programs}
        cpu = {name: statistics.median(t[1] for t in times[(session, name)])
               for name, _, _ in programs}
        base = "bare QDialog"
        print("%s:" % session)
        for name, _, _ in programs:
            print("  %-18s elapsed %7.1f  (x%.2f)   processor %6.1f  (x%.2f)" %
                  (name, wall[name], wall[name] / wall[base], cpu[name], cpu[name] / cpu[base]))
        ratio = wall["nordvane -send"] / wall[base]
        print("  nordvane -send / bare QDialog: %.2f (limit %.2f: %s)" %
              (ratio, LIMIT, "within" if ratio <= LIMIT else "over"))


if __name__ == "__main__":
    main()
