"""The real nordvane binary under Xvfb: first start, unconfigured start and
an unknown argument."""

import os
import sys

sys.path.insert(0, sys.argv[2])
from e2e import Session, check, run_cases  # noqa: E402

NORDVANE = sys.argv[1]


def first_start_creates_the_data_tree_and_the_defaults():
    with Session() as s:
        proc = s.start([NORDVANE])
        s.wait_window("^Nordvane 0.1 Settings$")
        for sub in ("sent", "sent/used", "received", "received/used"):
            check(os.path.isdir(os.path.join(s.data, sub)), sub + " missing")
        check(os.path.getsize(os.path.join(s.data, "used.log")) == 0, "used.log not empty")
        with open(s.settings_file, "rb") as f:
            settings = f.read()
        check(b'"QSOCount"=dword:0000000a\r\n' in settings, settings)
        check(b'"ContestEnd"="' in settings and b'-12-31 23:59"' in settings, settings)
        check(proc.poll() is None, "the program ended by itself")


def a_configured_start_rewrites_nothing():
    with Session() as s:
        first = s.start([NORDVANE])
        s.wait_window("^Nordvane 0.1 Settings$")
        first.kill()
        first.wait()
        used_log = os.path.join(s.data, "used.log")
        with open(used_log, "wb") as f:
            f.write(b"Q9ME;Q1ABC;20250101000000\r\n")
        before = os.stat(s.settings_file).st_mtime_ns
        second = s.start([NORDVANE])
        s.wait_window("^Nordvane 0.1 Settings$", proc=second)
        second.kill()
        second.wait()
        check(os.stat(s.settings_file).st_mtime_ns == before, "settings rewritten")
        with open(used_log, "rb") as f:
            check(f.read() == b"Q9ME;Q1ABC;20250101000000\r\n", "used.log changed")


def unconfigured_receive_says_so_and_writes_no_settings():
    with Session() as s:
        proc = s.start([NORDVANE, "-receive", "Q2XYZ"])
        box = s.wait_window("^Error$")
        s.press(box, "Return")
        check(s.wait_exit(proc) == 0, "exit status %s" % proc.returncode)
        check(os.path.isdir(os.path.join(s.data, "received")), "data folder not created")
        check(not os.path.exists(s.settings_file), "settings were written")


def unknown_argument_is_named_and_ends_with_an_error_status():
    with Session() as s:
        # Configure first: a start without arguments writes the defaults.
        first = s.start([NORDVANE])
        s.wait_window("^Nordvane 0.1 Settings$")
        first.kill()
        first.wait()
        proc = s.start([NORDVANE, "---send", "Q1ABC"])
        box = s.wait_window("^Error$")
        s.press(box, "Return")
        check(s.wait_exit(proc) == 2, "exit status %s" % proc.returncode)


run_cases([
    first_start_creates_the_data_tree_and_the_defaults,
    a_configured_start_rewrites_nothing,
    unconfigured_receive_says_so_and_writes_no_settings,
    unknown_argument_is_named_and_ends_with_an_error_status,
])
