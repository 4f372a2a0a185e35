#!/usr/bin/env python3
"""Time from process start to the Send dialog on screen for the Windows
program under Wine, against a bare Qt dialog built the same way (the same
static Qt, the same Wine), on a private Xvfb.

    scripts/windows
    cmake -S . -B build/windows-bench -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \\
        -DNORDVANE_WINDOWS_QT=<the Qt prefix> -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \\
        -DNORDVANE_BENCH=ON
    cmake --build build/windows-bench -j2 --target nordvane bare_dialog
    cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNORDVANE_BENCH=ON
    cmake --build build/bench -j2 --target map_timer
    python3 bench/send/wine_startup_bench.py build/windows-bench build/bench [RUNS] [--contacts N]

"nordvane.exe -send Q1ABC" starts on a MixW log of N contacts (default
20,000) at a Windows path, half of them in used.log, the settings in Wine's
registry, so the batch is generated before the window is first shown. The
time ends when the X server maps the window (map_timer of the Linux bench
build). Each figure is the median of RUNS starts (default 11) with the
programs taking turns, after one start of each to warm the caches. Wine's
server keeps running throughout, as it does beside MixW under Wine.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "support"))
from e2e import Session, settings_lines, write_lines  # noqa: E402
from startup_bench import contact  # noqa: E402
from startup_timing import time_to_map  # noqa: E402

WINE = shutil.which("wine") or "/usr/bin/wine"


def wine(env, *args):
    return subprocess.run([WINE, *args], env=env, capture_output=True, text=True, timeout=120)


def main():
    parser = argparse.ArgumentParser(description="nordvane.exe -send start under Wine")
    parser.add_argument("windows_build")
    parser.add_argument("linux_bench_build")
    parser.add_argument("runs", nargs="?", type=int, default=11)
    parser.add_argument("--contacts", type=int, default=20000)
    args = parser.parse_args()
    nordvane = os.path.abspath(os.path.join(args.windows_build, "src", "app", "nordvane.exe"))
    bare = os.path.abspath(os.path.join(args.windows_build, "bench", "send", "bare_dialog.exe"))
    map_timer = os.path.join(args.linux_bench_build, "bench", "send", "map_timer")
    programs = [("bare QDialog", "Bare dialog", [WINE, bare]),
                ("nordvane.exe -send", "Nordvane - Send", [WINE, nordvane, "-send", "Q1ABC"]),
                ("bare + label", "Bare dialog", [WINE, bare, "--label"]),
                ("nordvane.exe -receive", "Nordvane - Receive", [WINE, nordvane, "-receive",
                                                                 "Q2XYZ"])]
    prefix = tempfile.mkdtemp(prefix="nordvane-wine-bench-")
    os.environ.update(WINEPREFIX=prefix, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
    with Session() as s:
        env = s.env()
        server = subprocess.Popen(["wineserver", "-f", "-p"], env=env)
        try:
            # Its services keep running and hold any pipe they were given.
            subprocess.run([WINE, "wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=600, check=True)
            log = subprocess.run(["winepath", "-u", "C:\\MixW\\bench.log"], env=env,
                                 capture_output=True, text=True).stdout.strip()
            lines = [contact(i) for i in range(args.contacts)]
            write_lines(log, lines)
            reg = os.path.join(prefix, "settings.reg")
            write_lines(reg, settings_lines("C:\\MixW\\bench.log", "2025-06-14 00:00",
                                            "2025-07-31 23:59"))
            wine(env, "reg", "import", "Z:" + reg.replace("/", "\\"))
            appdata = subprocess.run(["winepath", "-u", "C:\\users\\%s\\AppData\\Roaming"
                                      % wine(env, "cmd", "/c", "echo", "%USERNAME%")
                                      .stdout.strip()], env=env, capture_output=True,
                                     text=True).stdout.strip()
            data = os.path.join(appdata, "Nordvane")
            for sub in ("sent/used", "received/used"):
                os.makedirs(os.path.join(data, sub), exist_ok=True)
            write_lines(os.path.join(data, "used.log"),
                        [lines[i] for i in range(0, args.contacts, 2)])
            for _, title, command in programs:
                time_to_map(map_timer, title, command, env)
            times = {name: [] for name, _, _ in programs}
            for _ in range(args.runs):
                for name, title, command in programs:
                    times[name].append(time_to_map(map_timer, title, command, env))
            sent = [n for n in os.listdir(os.path.join(data, "sent")) if n != "used"]
            if sent:
                raise SystemExit("the benchmark saved a batch: %s" % sent)
        finally:
            subprocess.run(["wineserver", "-k"], env=env)
            server.wait()
            shutil.rmtree(prefix, ignore_errors=True)
    print("%d contacts, %d runs under %s; medians in ms" % (
        args.contacts, args.runs, subprocess.run([WINE, "--version"], capture_output=True,
                                                 text=True).stdout.strip()))
    base = statistics.median(t[0] for t in times["bare QDialog"])
    base_cpu = statistics.median(t[1] for t in times["bare QDialog"])
    for name, _, _ in programs:
        wall = statistics.median(t[0] for t in times[name])
        cpu = statistics.median(t[1] for t in times[name])
        print("  %-22s elapsed %7.1f  (x%.2f)   processor %6.1f  (x%.2f)" %
              (name, wall, wall / base, cpu, cpu / base_cpu))


if __name__ == "__main__":
    main()
