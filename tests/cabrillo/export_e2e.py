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
        check(stderr == 'Unable to open file "%s"\n' % log, repr(stderr))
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


run_cases([
    unconfigured_export_fails_and_creates_the_data_folder,
    export_writes_the_log_without_a_display,
    header_file_and_leftovers,
    failure_is_reported_and_leaves_the_old_log,
    batches_go_by_utc_in_every_time_zone,
    check_reports_without_moving_anything,
])
