"""The real nordvane binary's command line without a display: the usage, the
version, a window mode that cannot open its window, and -check on a machine
never configured."""

import os
import sys

sys.path.insert(0, sys.argv[2])
from e2e import Session, check, file_tree, run_cases  # noqa: E402

NORDVANE = sys.argv[1]

MODES = ["(no argument)", "-send [CALL]", "-receive [CALL]", "-series",
         "-export OUTPUT [HEADER_FILE]", "-check", "-h, --help, -help", "--version"]


def run(s, *args):
    proc = s.start([NORDVANE, *args])
    code = s.wait_exit(proc)
    out, err = proc.communicate()
    return code, out, err


def left_untouched(s):
    """Nothing of the program appeared: no data folder, no settings."""
    for root in (s.config, s.data_home):
        check(os.listdir(root) == [], "%s holds %s" % (root, os.listdir(root)))


def help_prints_every_mode_on_stdout():
    for flag in ("-h", "--help", "-help", "/HELP"):
        with Session(with_display=False) as s:
            code, out, err = run(s, flag)
            check(code == 0, "%s: exit status %s, %r" % (flag, code, err))
            check(err == "", "%s: stderr %r" % (flag, err))
            check(out.startswith("Usage: nordvane"), "%s: %r" % (flag, out))
            lines = out.splitlines()
            for mode in MODES:
                line = [l for l in lines if l.startswith("  " + mode + " ")]
                check(line and len(line[0].strip()) > len(mode) + 10,
                      "%s: no line of what %s does: %r" % (flag, mode, out))
            left_untouched(s)


def version_prints_name_and_version():
    with Session(with_display=False) as s:
        code, out, err = run(s, "--version")
        check((code, out, err) == (0, "Nordvane 0.1\n", ""), (code, out, err))
        left_untouched(s)


def a_window_mode_without_display_says_so_in_one_line():
    for args in ([], ["-send", "Q1ABC"], ["-receive"], ["-series"]):
        with Session(with_display=False) as s:
            code, out, err = run(s, *args)
            check(code == 1, "%s: exit status %s (%r)" % (args, code, err))
            check(out == "", "%s: stdout %r" % (args, out))
            check(err.count("\n") == 1 and err.endswith("\n") and "display" in err,
                  "%s: stderr %r" % (args, err))
            left_untouched(s)


def check_on_a_machine_never_configured_creates_nothing():
    with Session(with_display=False) as s:
        code, out, err = run(s, "-check")
        check(code == 2, "exit status %s" % code)
        check(err == "Nordvane is not configured.\n", repr(err))
        check(out == "", repr(out))
        left_untouched(s)
        check(not os.path.exists(s.data), "data folder: %s" % file_tree(s.data_home))


run_cases([
    help_prints_every_mode_on_stdout,
    version_prints_name_and_version,
    a_window_mode_without_display_says_so_in_one_line,
    check_on_a_machine_never_configured_creates_nothing,
])
