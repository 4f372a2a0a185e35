"""The real nordvane binary under Xvfb with mixw-sim standing in for MixW:
"nordvane -series", the operator picks a sent batch and sends it again.

    series_e2e.py NORDVANE SUPPORT_FOLDER MIXW_SIM
"""

import os
import select
import sys

sys.path.insert(0, sys.argv[2])
from e2e import Session, TestFailure, check, file_tree, run_cases, write_lines, read_text  # noqa: E402

NORDVANE = sys.argv[1]
MIXW_SIM = sys.argv[3]


def series_sends_a_sent_batch_again():
    with Session() as s:
        log = os.path.join(s.root, "mixw.log")
        write_lines(log, [], 1749892500)
        s.make_data_tree(mtime=1749892500)
        s.write_settings(log, "2025-06-14 00:00", "2025-06-15 23:59")
        # The sent batch to Q1ABC (placed by an export), then a newer
        # received one from the same station and one from another station.
        write_lines(os.path.join(s.data, "sent", "used", "001_Q1ABC.txt"),
              ["QTC for Q1ABC", "QTC 1/2 1/2", "--", "0915-Q1AB-017", "0917-Q2CD-018"],
              1749892500)
        write_lines(os.path.join(s.data, "received", "001_Q1ABC.txt"),
              ["QTC from Q1ABC", "QTC 4/1", "", "1512-Q3AB-123"], 1749893100)
        write_lines(os.path.join(s.data, "received", "002_Q2XYZ.txt"),
              ["QTC from Q2XYZ", "QTC 5/1", "", "1514-Q4XX-45"], 1749893700)
        before = file_tree(s.data)

        transcript = os.path.join(s.root, "transcript")
        sim = s.start([MIXW_SIM, "--title", "MixW 3.2 - Q9ME", "--message",
                       os.path.join(s.data, "message.txt"), "--transcript", transcript])
        ready, _, _ = select.select([sim.stdout], [], [], 20)
        line = sim.stdout.readline() if ready else ""
        check(line.startswith("ready "), "mixw-sim did not start: %r" % line)

        proc = s.start([NORDVANE, "-series"])
        window = s.wait_window("^Nordvane - Stored QTCs$", proc=proc)
        check(file_tree(s.data) == before, "opening the window changed a file")
        # Alt+T goes to the station filter (its label "Station:"); the
        # operator types the call, goes down to the older (sent) batch and on
        # to Send again.
        s.press(window, "alt+t")
        s.xdotool("type", "--delay", "30", "q1a")
        s.xdotool("key", "--delay", "100", "Tab", "Down", "Tab", "Tab", "space")
        # Send ALL's text: blanks doubled inside items that hold one.
        expected = ("******  QTC  for  Q1ABC          QTC  1/2  1/2   ***  --   "
                    "***  0915-Q1AB-017   ***  0917-Q2CD-018  ******\r\n")
        try:
            s.wait_for(lambda: os.path.exists(transcript) and read_text(transcript) == expected, 20,
                       "MixW did not transmit the series: %r" %
                       (read_text(transcript) if os.path.exists(transcript) else None))
        except TestFailure:
            s.screenshot("series_e2e.png")
            raise
        # Keys pressed while the send still runs are dropped: the operator
        # waits until the window shows its texts in black again.
        s.wait_keys_back(window)
        # Escape is Close: with no correction pending the program ends.
        s.press(window, "Escape")
        check(s.wait_exit(proc) == 0, "exit status %s" % proc.returncode)
        after = file_tree(s.data)
        del after[os.path.join(s.data, "message.txt")]
        check(after == before, "the batches changed")


run_cases([series_sends_a_sent_batch_again])
