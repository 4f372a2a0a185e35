"""The real nordvane binary exporting the Cabrillo log, and checking the
stored QTCs, from the command line with no display at all."""

import calendar
import os
import sys
import time

sys.path.insert(0, sys.argv[2])
from e2e import Session, check, run_cases  # noqa: E402

NORDVANE = sys.argv[1]
LEFT_OVER_Q7ZZ = "sent/002_Q7ZZ.txt: placed under no contact, so it is not in the log"
LEFTOVERS = ("CBR log has been saved, but some of the QTCs could not be matched to QSOs and were "
             "not included in the output log. Review not included QTCs manually. For more info "
             "please refer to documentation.")


def configure(s, log):
    s.write_settings(log, "2025-06-01 00:00", "2025-06-30 23:59")


def write(path, lines, utc=None):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())
    if utc:
        t = calendar.timegm(time.strptime(utc, "%Y-%m-%d %H:%M:%S"))
        os.utime(path, (t, t))


def run(s, *args, **env):
    proc = s.start([NORDVANE, *args], **env)
    out, err = proc.communicate(timeout=60)
    return proc.returncode, out, err


def contest(s):
    s.make_data_tree()
    log = os.path.join(s.root, "mixw.log")
    write(log, ["Q9ME;Q1ABC;20250614120000;x;x;x;3580500;x;x;x;599;589;007;12;tail"])
    configure(s, log)
    write(os.path.join(s.data, "received", "001_Q1ABC.txt"),
          ["QTC from Q1ABC", "QTC 3/1", "", "1150-Q5AA-123"], "2025-06-14 12:02:00")
    return log


def unconfigured_export_fails_and_creates_the_data_folder():
    with Session(with_display=False) as s:
        out = os.path.join(s.root, "log.cbr")
        code, stdout, stderr = run(s, "-export", out)
        check(code == 1, "exit status %s" % code)
        check(stderr == "Nordvane is not configured.\n", repr(stderr))
        check(stdout == "", repr(stdout))
        check(os.path.isdir(os.path.join(s.data, "received", "used")), "no data folder")
        check(not os.path.exists(out), "a log was written")


def export_writes_the_log_without_a_display():
    with Session(with_display=False) as s:
        contest(s)
        out = os.path.join(s.root, "log.cbr")
        code, stdout, stderr = run(s, "--EXPORT", out)
        check((code, stdout, stderr) == (0, "CBR log file saved.\n", ""),
              repr((code, stdout, stderr)))
        with open(out, "rb") as f:
            lines = f.read().decode().split("\r\n")
        check(lines[0] == "START-OF-LOG: 3.0" and lines[3] == "CALLSIGN: ", lines[:4])
        check(lines[18] == "QSO:  3581 HE 2025-06-14 1200          Q9ME 599    007"
              "         Q1ABC 589     12 0", lines[18])
        check(lines[19] == "QTC:  3581 HE 2025-06-14 1200          Q9ME    3/1"
              "             Q1ABC 1150          Q5AA  123", lines[19])
        check(lines[20:] == ["END-OF-LOG:", ""], lines[20:])
        check(os.listdir(os.path.join(s.data, "received", "used")) == ["001_Q1ABC.txt"],
              "batch not moved into used")


def header_file_and_leftovers():
    with Session(with_display=False) as s:
        contest(s)
        write(os.path.join(s.data, "sent", "002_Q7ZZ.txt"),
              ["QTC for Q7ZZ", "QTC 2/1 2/1", "--", "1100-Q1ABC-12"], "2025-06-14 12:02:00")
        header = os.path.join(s.root, "header.txt")
        write(header, ["START-OF-LOG: 3.0", "CALLSIGN: Q9ME"])
        out = os.path.join(s.root, "log.cbr")
        code, stdout, stderr = run(s, "/export", out, header)
        check((code, stdout, stderr) == (0, LEFTOVERS + "\n", LEFT_OVER_Q7ZZ + "\n"),
              repr((code, stdout, stderr)))
        with open(out, "rb") as f:
            content = f.read()
        check(content.startswith(b"START-OF-LOG: 3.0\r\nCALLSIGN: Q9ME\r\nQSO: "), content)


def failure_is_reported_and_leaves_the_old_log():
    with Session(with_display=False) as s:
        log = contest(s)
        os.remove(log)
        out = os.path.join(s.root, "log.cbr")
        write(out, ["old"])
        code, stdout, stderr = run(s, "-export", out)
        check(code == 1 and stdout == "", repr((code, stdout, stderr)))
        check(stderr == 'Unable to open file "%s": No such file or directory\n' % log,
              repr(stderr))
        with open(out, "rb") as f:
            check(f.read() == b"old\r\n", "the old log changed")


def batches_go_by_utc_in_every_time_zone():
    # MixW's times are UTC: a batch saved at 10:02 UTC stands under the 10:00
    # contact on 40 m, wherever the PC's clock is set.
    for tz in ("CET-1CEST,M3.5.0,M10.5.0/3", "EST5EDT,M3.2.0,M11.1.0", "UTC0"):
        with Session(with_display=False) as s:
            contest(s)
            log = os.path.join(s.root, "mixw.log")
            write(log, ["Q9ME;Q2XYZ;20250614100000;x;x;x;7040000;x;x;x;599;589;007;12;tail",
                        "Q9ME;Q2XYZ;20250614105000;x;x;x;14040000;x;x;x;599;589;008;13;tail"])
            write(os.path.join(s.data, "sent", "001_Q2XYZ.txt"),
                  ["QTC for Q2XYZ", "QTC 1/1 1/1", "--", "0950-Q5AA-3"], "2025-06-14 10:02:00")
            os.remove(os.path.join(s.data, "received", "001_Q1ABC.txt"))
            out = os.path.join(s.root, "log.cbr")
            code, stdout, stderr = run(s, "-export", out, TZ=tz)
            check((code, stdout, stderr) == (0, "CBR log file saved.\n", ""),
                  repr((tz, code, stdout, stderr)))
            with open(out, "rb") as f:
                lines = f.read().decode().split("\r\n")
            check(lines[18].startswith("QSO:  7040 HE 2025-06-14 1000")
                  and lines[19].startswith("QTC:  7040 HE 2025-06-14 1000")
                  and lines[20].startswith("QSO: 14040 HE 2025-06-14 1050"), (tz, lines[18:]))


def check_reports_without_moving_anything():
    with Session(with_display=False) as s:
        contest(s)
        code, stdout, stderr = run(s, "-check")
        check((code, stdout, stderr) == (0, "", ""), repr((code, stdout, stderr)))
        write(os.path.join(s.data, "sent", "002_Q7ZZ.txt"),
              ["QTC for Q7ZZ", "QTC 2/1 2/1", "--", "1100-Q1ABC-12"], "2025-06-14 12:02:00")
        code, stdout, stderr = run(s, "/CHECK")
        check((code, stdout, stderr) == (1, LEFT_OVER_Q7ZZ + "\n", ""),
              repr((code, stdout, stderr)))
        check(os.listdir(os.path.join(s.data, "received", "used")) == [], "a batch moved")
        code, stdout, stderr = run(s, "-check", "x")
        check((code, stderr) == (2, "Usage: nordvane -check\n"), repr((code, stdout, stderr)))


def run_with_mounts(s, mounts, *args):
    """Runs nordvane with args in a mount namespace of its own, where mounts
    (shell commands, given the folder as $1) have changed the file systems:
    a read-only folder, a full one."""
    script = "set -e\n" + "".join(command + "\n" for command in mounts) + 'shift\nexec "$@"\n'
    # A user namespace lets an ordinary user mount; root needs none.
    user = [] if os.geteuid() == 0 else ["--user", "--map-root-user"]
    proc = s.start(["unshare", *user, "--mount", "--propagation", "private", "sh", "-c", script,
                    "sh", "", NORDVANE, *args])
    out, err = proc.communicate(timeout=60)
    return proc.returncode, out, err


def read_only(folder):
    return 'mount --bind "%s" "%s"; mount -o remount,bind,ro "%s"' % (folder, folder, folder)


def files_errors_name_the_reason_and_findings_tell_the_truth():
    """A table of failing file systems: each failure names the file and the
    system's reason; a batch placed in the log but not moved is reported as
    such, and -check, which moves nothing, agrees on what is in the log."""
    placed_not_moved = ("received/001_Q1ABC.txt: placed in the log, but not moved into "
                        "received/used: Read-only file system")
    cases = [
        # (what, mounts over (data folder, output folder), output name,
        #  expected (exit status, stdout, stderr) with {out} for the output)
        ("read-only data folder", lambda d, o: [read_only(d)], "log.cbr",
         (0, "CBR log file saved.\n", placed_not_moved + "\n")),
        ("full output folder", lambda d, o: ['mount -t tmpfs -o size=8k tmpfs "%s"' % o],
         "log.cbr", (1, "", 'Unable to create file "{out}": No space left on device\n')),
        ("read-only output folder", lambda d, o: [read_only(o)], "log.cbr",
         (1, "", 'Unable to create file "{out}": Read-only file system\n')),
        ("missing output folder", lambda d, o: [], "missing/log.cbr",
         (1, "", 'Unable to create file "{out}": No such file or directory\n')),
    ]
    for what, mounts, name, (code, stdout, stderr) in cases:
        with Session(with_display=False) as s:
            log = contest(s)
            # Enough contacts for a log larger than the full folder holds.
            write(log, ["Q9ME;Q1ABC;20250614120000;x;x;x;3580500;x;x;x;599;589;007;12;tail"] +
                  ["Q9ME;Q2X%03d;20250614130000;x;x;x;3580500;x;x;x;599;589;%03d;1;tail" % (i, i)
                   for i in range(200)])
            folder = os.path.join(s.root, "out")
            os.makedirs(folder)
            out = os.path.join(folder, name)
            got = run_with_mounts(s, mounts(s.data, folder), "-export", out)
            expected = (code, stdout, stderr.replace("{out}", out))
            check(got == expected, "%s: %r, expected %r" % (what, got, expected))
            if code == 0:
                with open(out, "rb") as f:
                    check(b"QTC:  3581 HE 2025-06-14 1200" in f.read(),
                          "%s: the batch is not in the log" % what)
                # The check moves nothing and finds what the export found,
                # the move aside.
                got = run_with_mounts(s, mounts(s.data, folder), "-check")
                check(got == (0, "", ""), "%s: -check gives %r" % (what, got))
            else:
                check(not os.path.exists(out), "%s: a log was written" % what)
            left = [n for n in os.listdir(folder) if n.startswith(".nordvane-")]
            check(not left, "%s: temporary files left: %s" % (what, left))
            if code == 0:
                check(sorted(os.listdir(os.path.join(s.data, "received"))) ==
                      ["001_Q1ABC.txt", "used"], "%s: the batch moved" % what)


run_cases([
    unconfigured_export_fails_and_creates_the_data_folder,
    export_writes_the_log_without_a_display,
    header_file_and_leftovers,
    failure_is_reported_and_leaves_the_old_log,
    batches_go_by_utc_in_every_time_zone,
    check_reports_without_moving_anything,
    files_errors_name_the_reason_and_findings_tell_the_truth,
])
