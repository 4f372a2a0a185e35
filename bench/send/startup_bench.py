#!/usr/bin/env python3
"""Time from process start to the Send dialog on screen, against a bare Qt
dialog built the same way, on a private Xvfb.

    cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORDVANE_BENCH=ON
    cmake --build build/bench -j2 --target nordvane bare_dialog map_timer
    python3 bench/send/startup_bench.py build/bench [RUNS] [--contacts N]
                                        [--before OTHER_BUILD]

"nordvane -send Q1ABC" starts on a MixW log of N contacts (default 20,000),
half of them in used.log, with the batch size set to 10, so the batch is
generated before the window is first shown. The time ends when the X server
maps the window. Each figure is the median of RUNS starts (default 21) with
the programs taking turns, after one start of each to warm the file cache.
The processor time (user and system) each start used until then is given
too.

For comparison the same run times the bare dialog with one line of text (the
cost of loading fonts, which any dialog with text pays) and the Receive
dialog, which reads no log. With --before, "nordvane -send" of another build
(an older commit, say) takes its turn among them on the same fixture, so the
two are compared in one sitting.

The limit on -send against the bare dialog depends on the log's size: 1.6
times up to 20,000 contacts, 2.5 times up to 100,000 and beyond.

Everything is timed twice: once with a session bus, as on an operator's
desktop, and once without one. Without a bus, the first widget that asks
whether a screen reader listens makes Qt try to start a bus (dbus-launch),
which a dialog with widgets pays before it is shown and the bare dialog
only after. The bus is a private dbus-daemon (Debian package dbus-daemon)."""

import datetime
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from e2e import Session, write_lines  # noqa: E402
from startup_timing import (add_before, bare_dialog_programs, nordvane,  # noqa: E402
                            report, start_arguments, time_starts)

# (most contacts, limit): the limit of the first size the log does not exceed.
LIMITS = ((20000, 1.6), (100000, 2.5))
FIRST = datetime.datetime(2025, 6, 14)


def limit_for(contacts):
    for size, limit in LIMITS:
        if contacts <= size:
            return limit
    return LIMITS[-1][1]


def contact(i):
    when = FIRST + datetime.timedelta(minutes=i // 4, seconds=(i % 4) * 15)
    return "Q9ME;Q%dX%s;%s;x;x;x;14025000;x;x;x;599;599;%05d;%03d;" % (
        i % 10, chr(65 + i % 26) + chr(65 + i // 26 % 26), when.strftime("%Y%m%d%H%M%S"),
        i + 1, i % 1000)


def write_fixture(s, contacts):
    log = os.path.join(s.root, "mixw.log")
    lines = [contact(i) for i in range(contacts)]
    write_lines(log, lines)
    s.write_settings(log, "2025-06-14 00:00", "2025-07-31 23:59")
    # Every other contact already went out.
    s.make_data_tree(lines[i] for i in range(0, contacts, 2))


def main():
    parser = start_arguments("Send dialog start against a bare dialog", "-send")
    parser.add_argument("--contacts", type=int, default=20000)
    args = parser.parse_args()
    program = nordvane(args.build)
    bare, label = bare_dialog_programs(args.build)
    programs = [bare, ("nordvane -send", "Nordvane - Send", [program, "-send", "Q1ABC"]), label,
                ("nordvane -receive", "Nordvane - Receive", [program, "-receive", "Q2XYZ"])]
    add_before(programs, args.before, "Nordvane - Send", ["-send", "Q1ABC"])
    with Session() as s:
        write_fixture(s, args.contacts)
        times = time_starts(s, args.build, programs, args.runs)
        sent_folder = os.path.join(s.data, "sent")
        sent = [n for n in os.listdir(sent_folder) if os.path.isfile(os.path.join(sent_folder, n))]
        if sent:
            raise SystemExit("the benchmark saved a batch: %s" % sent)
    print("%d contacts, %d runs; medians in ms" % (args.contacts, args.runs))
    report(times, programs, "nordvane -send", limit_for(args.contacts))


if __name__ == "__main__":
    main()
