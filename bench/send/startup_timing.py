"""Timing of program starts until the X server maps their window, shared by
the start benchmarks: each program starts RUNS times, the programs taking
turns, after one start of each to warm the file cache, once with a private
session bus (as on an operator's desktop) and once without one."""

import argparse
import os
import random
import statistics
import subprocess

SESSIONS = ("with a session bus", "without a session bus")
BARE = "bare QDialog"


def start_arguments(description, option):
    """The arguments every start benchmark takes: BUILD [RUNS] [--before
    OTHER_BUILD]; the caller adds its own and parses."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("build")
    parser.add_argument("runs", nargs="?", type=int, default=21)
    parser.add_argument("--before", metavar="OTHER_BUILD",
                        help="also time %s of this build, in turn with the others" % option)
    return parser


def nordvane(build):
    """The program of a build folder."""
    return os.path.join(build, "src", "app", "nordvane")


def add_before(programs, before, title, arguments):
    """Appends "nordvane ARGUMENTS" of the build folder before, when one is
    given, to programs."""
    if before:
        programs.append(("before: " + arguments[0], title, [nordvane(before)] + arguments))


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


def batch_station(i, first=None):
    """The call of station i of a batch fixture; station 0 is first when given."""
    if i == 0 and first:
        return first
    return "Q%dX%s" % (i % 10, chr(65 + i % 26) + chr(65 + i // 26 % 26))


def write_batch_fixture(s, batches, stations, seed, first=None):
    """A data folder of stored batches (half sent, half received, a fifth of
    each kind in "used") of 1 to 10 QTC lines each for the given number of
    stations, an empty MixW log and the contest's settings. s is an e2e
    Session; write_lines comes from tests/support/e2e.py."""
    from e2e import write_lines
    log = os.path.join(s.root, "mixw.log")
    write_lines(log, [])
    s.write_settings(log, "2025-06-14 00:00", "2025-06-30 23:59")
    s.make_data_tree()
    rng = random.Random(seed)
    base = 1749859200  # 2025-06-14 00:00 UTC
    numbers = {"sent": 0, "received": 0}
    for i in range(batches):
        kind = "sent" if i % 2 == 0 else "received"
        numbers[kind] += 1
        number = numbers[kind]
        call = batch_station(rng.randrange(stations), first)
        size = rng.randint(1, 10)
        rows = ["%02d%02d-Q%dAB%d-%03d" % (rng.randrange(24), rng.randrange(60), j, j, j + 1)
                for j in range(size)]
        if kind == "sent":
            lines = ["QTC for " + call, "QTC %d/%d %d/%d" % (number, size, number, size), "--"]
        else:
            lines = ["QTC from " + call, "QTC %d/%d" % (number, size), ""]
        folder = os.path.join(s.data, kind, "used" if number % 5 == 0 else "")
        path = os.path.join(folder, "%03d_%s.txt" % (number, call))
        write_lines(path, lines + rows, base + i * 30)
