"""The Settings dialog of the real nordvane binary under Xvfb: the first start
shows the defaults and a Save stores them with the typed log path; Escape
asks before ending without saving."""

import os
import sys
import time

sys.path.insert(0, sys.argv[2])
from e2e import Session, check, run_cases  # noqa: E402

NORDVANE = sys.argv[1]
TITLE = "^Nordvane 0.1 Settings$"
# The window's keys: Alt+L goes to the MixW log field (its label "Log
# location:"), Alt+S is Save.
MIXW_LOG = "alt+l"
SAVE = "alt+s"


def read_settings(s):
    with open(s.settings_file, "rb") as f:
        return f.read()


def first_start_shows_the_defaults_and_save_stores_them():
    with Session() as s:
        log = os.path.join(s.root, "contest.log")
        with open(log, "w"):
            pass
        proc = s.start([NORDVANE])
        window = s.wait_window(TITLE)
        s.press(window, MIXW_LOG)
        s.xdotool("type", "--delay", "5", log)
        s.press(window, SAVE)
        check(s.wait_exit(proc) == 0, "exit status %s" % proc.returncode)
        year = str(time.localtime().tm_year).encode()
        settings = read_settings(s)
        for line in (b'"QSOCount"=dword:0000000a',
                     b'"ContestStart"="' + year + b'-01-01 00:00"',
                     b'"ContestEnd"="' + year + b'-12-31 23:59"',
                     b'"MixWlog"="' + log.encode() + b'"',
                     b'"MixWWindowTitle"="MixW"'):
            check(line + b"\r\n" in settings, "%r not in %r" % (line, settings))


def save_without_a_log_is_refused_and_escape_asks_before_ending():
    with Session() as s:
        proc = s.start([NORDVANE])
        window = s.wait_window(TITLE)
        before = read_settings(s)
        s.press(window, SAVE)
        box = s.wait_window("^Error$")
        s.press(box, "Return")
        s.wait_for(lambda: not s.find_windows("^Error$"), 10, "the Error box stayed")
        check(proc.poll() is None, "the program ended after a refused Save")
        s.press(window, "Escape")
        question = s.wait_window("^Confirm$")
        s.press(question, "Return")  # No, the default: the window stays
        s.wait_for(lambda: not s.find_windows("^Confirm$"), 10, "the question stayed")
        check(proc.poll() is None, "Enter on the question ended the program")
        s.press(window, "Escape")
        question = s.wait_window("^Confirm$")
        s.press(question, "y")  # Yes
        check(s.wait_exit(proc) == 0, "exit status %s" % proc.returncode)
        check(read_settings(s) == before, "the settings changed")


run_cases([
    first_start_shows_the_defaults_and_save_stores_them,
    save_without_a_log_is_refused_and_escape_asks_before_ending,
])
