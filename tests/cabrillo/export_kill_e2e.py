"""The real nordvane binary killed at random moments while it exports: every
stored batch must still exist exactly once with its bytes, and a clean export
afterwards must write the very log an uninterrupted export writes and leave
no temporary file of the killed ones behind."""

import os
import random
import shutil
import signal
import sys
import time

sys.path.insert(0, sys.argv[2])
from e2e import Session, check, run_cases, write_lines  # noqa: E402

NORDVANE = sys.argv[1]
KILLS = 100
CONTACTS = 3000
BATCHES = 400


def generate_contest(s, rng):
    """A MixW log over three days with 200 stations, and batches saved near
    their contacts in both kinds."""
    start = time.mktime((2025, 6, 13, 12, 0, 0, 0, 0, -1))
    calls = ["Q%d%s" % (rng.randrange(10), "".join(rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ")
                                                   for _ in range(3))) for _ in range(200)]
    contacts = []
    for i in range(CONTACTS):
        when = start + i * 80
        call = rng.choice(calls)
        stamp = time.strftime("%Y%m%d%H%M%S", time.localtime(when))
        contacts.append((call, when, "Q9ME;%s;%s;x;x;x;14025000;x;x;x;599;599;%03d;%d;t"
                         % (call, stamp, i % 1000, i)))
    log = os.path.join(s.root, "mixw.log")
    write_lines(log, [line for _, _, line in contacts])
    s.write_settings(log, "2025-06-01 00:00", "2025-06-30 23:59")
    for n in range(BATCHES):
        call, when, _ = rng.choice(contacts)
        kind = rng.choice(("sent", "received"))
        lines = ["QTC %s %s" % ("for" if kind == "sent" else "from", call),
                 "QTC %d/10 %d/10" % (n + 1, n + 1), ""]
        lines += ["%04d-Q%dX%d-%d" % (rng.randrange(2400), k, n, k) for k in range(10)]
        write_lines(os.path.join(s.data, kind, "%03d_%s.txt" % (n + 1, call)), lines,
              when + rng.randrange(-60, 600))
    s.make_data_tree()


def batches(data):
    """Every batch name of a kind with its bytes, as a list of (kind, name,
    bytes), one entry per copy found in the kind folder or its used."""
    found = []
    for kind in ("sent", "received"):
        for folder in (os.path.join(data, kind), os.path.join(data, kind, "used")):
            for name in os.listdir(folder):
                path = os.path.join(folder, name)
                if os.path.isfile(path) and name.lower().endswith(".txt"):
                    with open(path, "rb") as f:
                        found.append((kind, name, f.read()))
    return sorted(found)


def export(s, out):
    proc = s.start([NORDVANE, "-export", out])
    stdout, stderr = proc.communicate(timeout=120)
    check(proc.returncode == 0, "export failed: %r" % stderr)
    with open(out, "rb") as f:
        return f.read(), stdout


def kills_leave_every_batch_once_and_a_clean_export_writes_the_same_log():
    rng = random.Random(int(os.environ.get("NORDVANE_KILL_SEED", "20261216")))
    with Session(with_display=False) as s:
        generate_contest(s, rng)
        pristine = os.path.join(s.root, "pristine")
        shutil.copytree(s.data, pristine, copy_function=shutil.copy2)
        stored = batches(s.data)

        out = os.path.join(s.root, "log.cbr")
        began = time.monotonic()
        expected, expected_stdout = export(s, out)
        took = time.monotonic() - began
        expected_state = batches(s.data)
        for kill in range(KILLS):
            # An export over batches already placed moves nothing, so every
            # other kill starts again from the batches as saved; the others
            # go on from what the last kill left.
            if kill % 2 == 0:
                shutil.rmtree(s.data)
                shutil.copytree(pristine, s.data, copy_function=shutil.copy2)
            proc = s.start([NORDVANE, "-export", out])
            time.sleep(rng.uniform(0.2, 1.1) * took)
            proc.send_signal(signal.SIGKILL)
            proc.communicate(timeout=60)
            now = batches(s.data)
            names = [(kind, name) for kind, name, _ in now]
            doubled = sorted({n for n in names if names.count(n) > 1})
            check(not doubled, "after kill %d: doubled %s" % (kill, doubled[:3]))
            check(now == stored,
                  "after kill %d: batches lost or changed" % kill)
            if os.path.exists(out):
                with open(out, "rb") as f:
                    check(f.read() == expected, "after kill %d: a partial log" % kill)

        content, stdout = export(s, out)
        check(content == expected, "the clean export after the kills wrote another log")
        # The temporary files of the killed writes went with the next write
        # to the same folder.
        left = [n for n in os.listdir(s.root) + os.listdir(s.data) if n.startswith(".nordvane-")]
        check(not left, "temporary files left: %s" % left)
        check(stdout == expected_stdout, repr((stdout, expected_stdout)))
        check(batches(s.data) == expected_state, "batches placed differently after the kills")


run_cases([kills_leave_every_batch_once_and_a_clean_export_writes_the_same_log])
