"""The real nordvane binary under Xvfb: a batch as MixW's receive window
printed it is copied to the clipboard, pasted into the Receive dialog with
Ctrl+V and saved, all by the operator's keys.

    paste_e2e.py NORDVANE SUPPORT_FOLDER
"""

import os
import select
import subprocess
import sys

sys.path.insert(0, sys.argv[2])
from e2e import Session, TestFailure, check, run_cases, read_text  # noqa: E402

NORDVANE = sys.argv[1]

# Holds the text on the display's clipboard until it is killed.
CLIPBOARD_OWNER = r"""
import sys, tkinter
root = tkinter.Tk()
root.withdraw()
root.clipboard_clear()
root.clipboard_append(sys.stdin.read())
root.update()
print("ready", flush=True)
root.mainloop()
"""


def own_clipboard(s, text):
    owner = subprocess.Popen([sys.executable, "-c", CLIPBOARD_OWNER], env=s.env(),
                             stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    s._procs.append(owner)
    owner.stdin.write(text)
    owner.stdin.close()
    ready, _, _ = select.select([owner.stdout], [], [], 20)
    line = owner.stdout.readline() if ready else ""
    check(line.startswith("ready"), "the clipboard owner did not start: %r" % line)


def pasted_batch_is_saved_in_order():
    with Session() as s:
        s.write_settings(os.path.join(s.root, "mixw.log"), "2025-06-14 00:00",
                         "2025-06-15 23:59")
        s.make_data_tree()
        # As decoded: the header twice after the sender's call, noise, the
        # separators senders use, and minutes only after the first hour.
        batch = ("de Q2XYZ QTC 3/10 QTC 3/10\r\n"
                 "1209 9a1ha 035\r\n"
                 "1211/Q1AB/12\r\n"
                 "1215-Q3CD-7\r\n"
                 "e e RRR\r\n"
                 "17 Q4EF 101\r\n"
                 "1222 Q5GH/P 99\r\n"
                 "30 Q6IJ 3\r\n"
                 "1241 Q7KL 44\r\n"
                 "58 Q8MN 150\r\n"
                 "1259 Q9OP 5\r\n"
                 "03 Q1QR 61\r\n"
                 "BK\r\n")
        own_clipboard(s, batch)
        proc = s.start([NORDVANE, "-receive", "q2xyz"])
        window = s.wait_window("^Nordvane - Receive$", proc=proc)
        # Started with the call, the dialog has the focus in QTC no.; Enter
        # takes it to row 1's UTC, where the batch is pasted; Alt+S saves.
        s.press(window, "Return")
        s.press(window, "ctrl+v")
        s.press(window, "alt+s")
        try:
            code = s.wait_exit(proc)
        except TestFailure:
            s.screenshot("receive_paste_e2e.png")
            raise
        check(code == 0, "exit status %s" % code)
        saved = read_text(os.path.join(s.data, "received", "001_Q2XYZ.txt"))
        check(saved == "QTC from Q2XYZ\r\nQTC 3/10\r\n\r\n"
              "1209-9A1HA-035\r\n1211-Q1AB-12\r\n1215-Q3CD-7\r\n1217-Q4EF-101\r\n"
              "1222-Q5GH/P-99\r\n1230-Q6IJ-3\r\n1241-Q7KL-44\r\n1258-Q8MN-150\r\n"
              "1259-Q9OP-5\r\n1303-Q1QR-61\r\n", saved)


run_cases([pasted_batch_is_saved_in_order])
