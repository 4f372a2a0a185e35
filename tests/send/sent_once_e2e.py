"""The real nordvane binary under Xvfb: a contact goes out in one batch only.

Send killed while it saves a batch: on entry to each of Save's durable steps
(every fsync and rename that touches the data folder, found by tracing one
Save with strace and then killed there through strace's signal injection),
and at random moments 0 to 40 ms after Save is pressed. After every kill a
second Send, to another station, must offer none of the contacts of a batch
the first one stored, used.log must list the contacts of every stored batch,
and -check must find no contact sent twice.

Two Send windows open at once, for two stations, both saved: no contact in
both batches, every contact marked.

    sent_once_e2e.py NORDVANE SUPPORT_FOLDER
"""

import os
import random
import re
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, sys.argv[2])
from e2e import Session, TestFailure, check, read_text, run_cases, write_lines  # noqa: E402

NORDVANE = sys.argv[1]
RANDOM_KILLS = 16
BATCH = 5
DURABLE = ("fsync", "fdatasync", "rename", "renameat", "renameat2")


def contact(i):
    return "Q9ME;Q1A%s;2025061418%02d30;x;x;x;14025000;x;x;x;599;599;001;%03d;tail" % (
        chr(ord("A") + i), i, i + 1)


CONTACTS = [contact(i) for i in range(20)]


def summary(i):
    return "18%02d-Q1A%s-%03d" % (i, chr(ord("A") + i), i + 1)


def fresh_store(s):
    if os.path.exists(s.data):
        shutil.rmtree(s.data)
    s.make_data_tree()


def sent_batches(s):
    """{name: QTC lines} of the sent batches, in "sent" and "sent/used"."""
    found = {}
    for folder in (os.path.join(s.data, "sent"), os.path.join(s.data, "sent", "used")):
        for name in os.listdir(folder):
            path = os.path.join(folder, name)
            if os.path.isfile(path) and name.endswith(".txt"):
                found[name] = read_text(path).split("\r\n")[3:-1]
    return found


def send_and_save(s, call, prefix=(), kill_after=None):
    """Starts -send CALL (behind prefix, strace's command line), presses Save
    once the window is up, and waits for the program to end; with kill_after,
    kills it that many seconds after the press. Returns the exit status."""
    proc = s.start(list(prefix) + [NORDVANE, "-send", call])
    window = s.wait_window("^Nordvane - Send$", proc=proc)
    # Tab from Call past Generate and Send ALL to Save; Space presses it at
    # once (its Alt+S clicks a moment later).
    s.press(window, "Tab", "Tab", "Tab")
    s.xdotool("key", "space")
    if kill_after is not None:
        time.sleep(kill_after)
        proc.send_signal(signal.SIGKILL)
    return s.wait_exit(proc, 60)


def durable_steps(s):
    """The durable steps of one Save as (system call, its invocation number
    in the program's main thread): every call of DURABLE whose arguments name
    the data folder, in a run traced from start to end."""
    trace = os.path.join(s.root, "save.trace")
    code = send_and_save(s, "Q1ABC", ["strace", "-qq", "-y", "-o", trace,
                                      "-e", "trace=" + ",".join(DURABLE)])
    check(code == 0, "the traced Save ended with %s" % code)
    data = os.path.realpath(s.data)
    counts = {}
    steps = []
    for line in read_text(trace).splitlines():
        match = re.match(r"(\w+)\(", line)
        if not match or match.group(1) not in DURABLE:
            continue
        name = match.group(1)
        counts[name] = counts.get(name, 0) + 1
        if data in line:
            steps.append((name, counts[name], line))
    check(steps, "the traced Save made no durable step in the data folder")
    return steps


def check_second_send_offers_none_of_the_first(s, what):
    first = sent_batches(s)
    for name, lines in first.items():
        check(len(lines) == BATCH, "%s: batch %s stored in part: %r" % (what, name, lines))
    code = send_and_save(s, "Q2XYZ")
    check(code == 0, "%s: the second Send ended with %s" % (what, code))
    both = sent_batches(s)
    second = {name: lines for name, lines in both.items() if name not in first}
    check(len(second) == 1, "%s: the second Send stored %s" % (what, sorted(second)))
    offered = set(next(iter(second.values())))
    for name, lines in first.items():
        again = offered & set(lines)
        check(not again, "%s: the second Send offered again %s of %s" % (what, sorted(again), name))
    used = read_text(os.path.join(s.data, "used.log"))
    for name, lines in both.items():
        for qtc in lines:
            raw = CONTACTS[[summary(i) for i in range(len(CONTACTS))].index(qtc)]
            check(raw in used, "%s: used.log lacks %s of %s" % (what, qtc, name))
    proc = s.start([NORDVANE, "-check"])
    out, err = proc.communicate(timeout=60)
    check("more than once" not in out, "%s: -check finds %r" % (what, out))
    check(proc.returncode in (0, 1), "%s: -check failed: %r" % (what, err))


def kills_during_save_never_offer_a_stored_contact_again():
    rng = random.Random(int(os.environ.get("NORDVANE_KILL_SEED", "20260524")))
    with Session() as s:
        log = os.path.join(s.root, "mixw.log")
        write_lines(log, CONTACTS)
        s.write_settings(log, "2025-06-14 00:00", "2025-06-15 23:59", qso_count=BATCH)
        # Once unkilled, so the program's first start (font caches and the
        # like) is behind the runs that count.
        fresh_store(s)
        check(send_and_save(s, "Q1ABC") == 0, "the first Save failed")

        fresh_store(s)
        steps = durable_steps(s)
        for name, number, line in steps:
            fresh_store(s)
            strace = ["strace", "-qq", "-o", os.devnull, "-e", "trace=" + name,
                      "-e", "inject=%s:signal=SIGKILL:when=%d" % (name, number)]
            send_and_save(s, "Q1ABC", strace)
            check_second_send_offers_none_of_the_first(
                s, "killed on entry to %s #%d (%s)" % (name, number, line))

        for kill in range(RANDOM_KILLS):
            fresh_store(s)
            after = rng.uniform(0, 0.04)
            send_and_save(s, "Q1ABC", kill_after=after)
            check_second_send_offers_none_of_the_first(
                s, "killed %.1f ms after Save was pressed (kill %d)" % (after * 1000, kill))


def two_sends_at_once_never_share_a_contact():
    """Two stations called from MixW one after the other: both windows offer
    the same contacts. The first Save stores its batch; the second is refused
    with a message and stores nothing, Generate then offers the contacts
    left, and its Save stores them."""
    with Session() as s:
        log = os.path.join(s.root, "mixw.log")
        write_lines(log, CONTACTS)
        s.write_settings(log, "2025-06-14 00:00", "2025-06-15 23:59", qso_count=BATCH)
        fresh_store(s)
        first = s.start([NORDVANE, "-send", "Q1ABC"])
        first_window = s.wait_window("^Nordvane - Send$", proc=first, own=True)
        second = s.start([NORDVANE, "-send", "Q2XYZ"])
        second_window = s.wait_window("^Nordvane - Send$", proc=second, own=True)

        s.press(second_window, "alt+s")  # Save
        check(s.wait_exit(second) == 0, "the second window's Save failed")
        s.press(first_window, "alt+s")  # Save
        box = s.wait_window("^Error$", proc=first)
        check(sorted(sent_batches(s)) == ["001_Q2XYZ.txt"],
              "the refused Save stored something: %s" % sorted(sent_batches(s)))
        s.press(box, "Return")
        s.wait_for(lambda: not s.find_windows("^Error$"), 20, "the message stayed open")
        # The refusal left the keyboard on Generate: Space generates, then
        # Tab past Send ALL to Save, and Space saves.
        s.press(first_window, "space")
        s.press(first_window, "Tab", "Tab", "space")
        try:
            check(s.wait_exit(first) == 0, "the first window's Save failed")
        except TestFailure:
            s.screenshot("sent_once_e2e.png")
            raise

        batches = sent_batches(s)
        check(sorted(batches) == ["001_Q2XYZ.txt", "002_Q1ABC.txt"], sorted(batches))
        check(batches["001_Q2XYZ.txt"] == [summary(i) for i in range(BATCH)],
              batches["001_Q2XYZ.txt"])
        check(batches["002_Q1ABC.txt"] == [summary(i) for i in range(BATCH, 2 * BATCH)],
              batches["002_Q1ABC.txt"])
        check(read_text(os.path.join(s.data, "used.log")) ==
              "".join(line + "\r\n" for line in CONTACTS[:2 * BATCH]),
              read_text(os.path.join(s.data, "used.log")))


run_cases([kills_during_save_never_offer_a_stored_contact_again,
           two_sends_at_once_never_share_a_contact])
