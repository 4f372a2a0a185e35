#!/usr/bin/env python3
"""Time from process start to the Receive dialog on screen, against a bare Qt
dialog built the same way, on a private Xvfb.

    cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORDVANE_BENCH=ON
    cmake --build build/bench -j2 --target nordvane bare_dialog map_timer
    python3 bench/receive/startup_bench.py build/bench [RUNS] [--batches N]
                                           [--before OTHER_BUILD]

"nordvane -receive Q2XYZ" starts on a data folder of N stored batches
(default 5,000: half sent, half received, a fifth of each kind in "used")
for 500 stations, Q2XYZ among them, so the count of QTCs exchanged with the
sender, shown before the window is, reads every batch name. The time ends
when the X server maps the window (bench/send's map_timer), before the
window reads its Super Check Partial list (just after it is shown: read
before, the packaged list's 85,000 calls made the start about 6 ms, a fifth,
slower); each figure is the median of RUNS starts (default 21) with the
programs taking turns, after one start of each to warm the file cache, with
a session bus and without one, as bench/send/startup_bench.py does for the
Send dialog. With --before,
"nordvane -receive" of another build (an older commit, say) takes its turn
among them on the same fixture, so the two are compared in one sitting.

The dialog must be on screen within twice the bare dialog's time. After
all starts every file must be as it was: opening the window changes
nothing."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "send"))
from e2e import Session, file_tree  # noqa: E402
from startup_timing import (add_before, bare_dialog_programs, nordvane,  # noqa: E402
                            report, start_arguments, time_starts, write_batch_fixture)

STATIONS = 500
LIMIT = 2.0
SENDER = "Q2XYZ"


def main():
    parser = start_arguments("Receive dialog start against a bare dialog", "-receive")
    parser.add_argument("--batches", type=int, default=5000)
    args = parser.parse_args()
    bare, label = bare_dialog_programs(args.build)
    programs = [bare, label, ("nordvane -receive", "Nordvane - Receive",
                              [nordvane(args.build), "-receive", SENDER])]
    add_before(programs, args.before, "Nordvane - Receive", ["-receive", SENDER])
    with Session() as s:
        write_batch_fixture(s, args.batches, STATIONS, 31, SENDER)
        files = file_tree(s.data)
        times = time_starts(s, args.build, programs, args.runs)
        if file_tree(s.data) != files:
            raise SystemExit("opening the window changed a file")
    print("%d batches, %d runs; medians in ms" % (args.batches, args.runs))
    report(times, programs, "nordvane -receive", LIMIT)


if __name__ == "__main__":
    main()
