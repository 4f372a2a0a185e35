"""Timing of program starts until the X server maps their window, shared by
the start benchmarks: each program starts RUNS times, the programs taking
turns, after one start of each to warm the file cache, once with a private
session bus (as on an operator's desktop) and once without one."""

import os
import statistics
import subprocess

SESSIONS = ("with a session bus", "without a session bus")
BARE = "bare QDialog"


def bare_dialog_programs(build):
    """The yardsticks: the bare dialog alone and with one line of text."""
    bare = os.path.join(build, "bench", "send", "bare_dialog")
    return [(BARE, "Bare dialog", [bare]), ("bare + label", "Bare dialog", [bare, "--label"])]


def time_to_map(map_timer, title, args, env):
    """(elapsed ms, processor ms) of one start."""
    for _ in range(3):
        out = subprocess.run([map_timer, title] + args, env=env, capture_output=True,
                             text=True, timeout=60)
        if out.returncode == 0:
            wall, cpu = out.stdout.split()
            return float(wall), float(cpu)
        error = out.stderr.strip()
    raise SystemExit("%s: %s" % (args[0], error))


def time_starts(s, build, programs, runs):
    """programs: (name, window title, command) each. Returns
    {(session, name): [(elapsed, processor), ...]}."""
    map_timer = os.path.join(build, "bench", "send", "map_timer")
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                           stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        with_bus = s.env()
        with_bus["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        without_bus = s.env()
        without_bus.pop("DBUS_SESSION_BUS_ADDRESS", None)
        sessions = list(zip(SESSIONS, (with_bus, without_bus)))
        for _, env in sessions:
            for _, title, args in programs:
                time_to_map(map_timer, title, args, env)
        times = {(session, name): [] for session in SESSIONS for name, _, _ in programs}
        for _ in range(runs):
            for session, env in sessions:
                for name, title, args in programs:
                    times[(session, name)].append(time_to_map(map_timer, title, args, env))
        return times
    finally:
        bus.terminate()
        bus.wait()


def report(times, programs, subject, limit):
    """Prints the medians of each session against the bare dialog, and the
    subject's ratio against limit."""
    for session in SESSIONS:
        wall = {name: statistics.median(t[0] for t in times[(session, name)])
                for name, _, _ in programs}
        cpu = {name: statistics.median(t[1] for t in times[(session, name)])
               for name, _, _ in programs}
        print("%s:" % session)
        for name, _, _ in programs:
            print("  %-18s elapsed %7.1f  (x%.2f)   processor %6.1f  (x%.2f)" %
                  (name, wall[name], wall[name] / wall[BARE], cpu[name], cpu[name] / cpu[BARE]))
        ratio = wall[subject] / wall[BARE]
        print("  %s / %s: %.2f (limit %.2f: %s)" %
              (subject, BARE, ratio, limit, "within" if ratio <= limit else "over"))
