#!/usr/bin/env python3
"""Time from process start to the Stored QTCs window on screen with 5,000
stored batches, against a bare Qt dialog built the same way, on a private
Xvfb; then the station filter's time per keystroke.

    cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORDVANE_BENCH=ON
    cmake --build build/bench -j2
    python3 bench/series/startup_bench.py build/bench [RUNS] [--before OTHER_BUILD]

The data folder holds 5,000 batch files (2,500 sent, 2,500 received, a fifth
of each kind in "used") for 500 stations, of 1 to 10 QTC lines each. The
time ends when the X server maps the window (bench/send's map_timer); each
figure is the median of RUNS starts (default 21) with the programs taking
turns, after one start of each to warm the file cache, with a session bus
and without one, as bench/send/startup_bench.py does for the Send dialog.
The bare dialog is the yardstick; the window must be on screen within twice
its time. The Receive dialog, which reads nothing, shows what any of the
program's dialogs costs. After all starts every file must be as it was: opening the window
changes nothing.

The filter is timed offscreen by filter_bench: the window made over the
same folder, then calls typed into the filter letter by letter and erased
again; each keystroke's time includes the table's repaint."""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "send"))
from e2e import Session, file_tree  # noqa: E402
from startup_timing import (add_before, batch_station, bare_dialog_programs,  # noqa: E402
                            nordvane, report, start_arguments, time_starts,
                            write_batch_fixture)

BATCHES = 5000
STATIONS = 500
LIMIT = 2.0


def main():
    args = start_arguments("Stored QTCs window start against a bare dialog", "-series").parse_args()
    build, runs = args.build, args.runs
    program = nordvane(build)
    filter_bench = os.path.join(build, "bench", "series", "filter_bench")
    bare, label = bare_dialog_programs(build)
    programs = [bare, ("nordvane -series", "Nordvane - Stored QTCs", [program, "-series"]), label,
                ("nordvane -receive", "Nordvane - Receive", [program, "-receive", "Q2XYZ"])]
    add_before(programs, args.before, "Nordvane - Stored QTCs", ["-series"])
    with Session() as s:
        write_batch_fixture(s, BATCHES, STATIONS, 18)
        before = file_tree(s.data)
        times = time_starts(s, build, programs, runs)
        if file_tree(s.data) != before:
            raise SystemExit("opening the window changed a file")
        calls = [batch_station(i) for i in (7, 123, 499)]
        out = subprocess.run([filter_bench] + calls, env=s.env(), capture_output=True,
                             text=True, timeout=120, check=True)
        filtered = out.stdout.split()
    print("%d batches, %d runs; medians in ms" % (BATCHES, runs))
    report(times, programs, "nordvane -series", LIMIT)
    print("filter, offscreen: window made and shown in %s ms; per keystroke median %s ms, "
          "largest %s ms (%s)" % (filtered[1], filtered[3], filtered[4], " ".join(calls)))


if __name__ == "__main__":
    main()
