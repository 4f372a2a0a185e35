"""The real nordvane binary under Xvfb with mixw-sim standing in for MixW:
a Send run and a Receive run from start to exit.

    dialogs_e2e.py NORDVANE SUPPORT_FOLDER MIXW_SIM
"""

import os
import select
import sys
import time

sys.path.insert(0, sys.argv[2])
from e2e import Session, TestFailure, check, run_cases, write_lines, read_text  # noqa: E402
from accessibility import AccessibilityBus, nodes, window as accessible_window  # noqa: E402

NORDVANE = sys.argv[1]
MIXW_SIM = sys.argv[3]


def configure(s, log_lines, used_lines):
    log = os.path.join(s.root, "mixw.log")
    write_lines(log, log_lines)
    s.make_data_tree(used_lines)
    s.write_settings(log, "2025-06-14 00:00", "2025-06-15 23:59")


def start_mixw(s, keys=None, title="MixW 3.2 - Q9ME", name="transcript"):
    """mixw-sim titled like MixW; returns the path of its transcript. With
    keys, the keys it receives go to that file."""
    transcript = os.path.join(s.root, name)
    sim = s.start([MIXW_SIM, "--title", title, "--message",
                   os.path.join(s.data, "message.txt"), "--transcript", transcript] +
                  (["--keys", keys] if keys else []))
    ready, _, _ = select.select([sim.stdout], [], [], 20)
    line = sim.stdout.readline() if ready else ""
    check(line.startswith("ready "), "mixw-sim did not start: %r" % line)
    return transcript


def contact(call, hhmmss, nr):
    return "Q9ME;%s;20250614%s;x;x;x;14025000;x;x;x;599;599;001;%s;tail" % (call, hhmmss, nr)


def wait_transcript(s, transcript, text):
    s.wait_for(lambda: read_text(transcript) == text, 20,
               "MixW did not transmit %r: %r" % (text, read_text(transcript)))


def send_generates_at_once_transmits_line_one_and_saves():
    with Session() as s:
        used = contact("Q1AA", "091300", "014")
        first = contact("Q1AB", "091500", "017")
        second = contact("Q2CD", "091700", "018")
        configure(s, [used, first, second], [used])
        transcript = start_mixw(s)
        proc = s.start([NORDVANE, "-send", "q1abc"])
        window = s.wait_window("^Nordvane - Send$", proc=proc)
        # The batch was generated before the window came up: Send #1 works
        # with no Generate.
        s.press(window, "alt+1")  # Send #1
        wait_transcript(s, transcript,
                        "*** #1: 0915-Q1AB-017 * 0915-Q1AB-017 * 0915-Q1AB-017  ***\r\n")
        # A key while the send still runs does nothing: the operator waits
        # until the window shows its texts in black again.
        s.wait_keys_back(window)
        s.press(window, "alt+s")  # Save
        check(s.wait_exit(proc) == 0, "exit status %s" % proc.returncode)
        sent = sorted(os.listdir(os.path.join(s.data, "sent")))
        check(sent == ["001_Q1ABC.txt", "used"], sent)
        check(read_text(os.path.join(s.data, "sent", "001_Q1ABC.txt")) ==
              "QTC for Q1ABC\r\nQTC 1/2 1/2\r\n--\r\n0915-Q1AB-017\r\n0917-Q2CD-018\r\n",
              read_text(os.path.join(s.data, "sent", "001_Q1ABC.txt")))
        check(read_text(os.path.join(s.data, "used.log")) ==
              "%s\r\n%s\r\n%s\r\n" % (used, first, second),
              read_text(os.path.join(s.data, "used.log")))


def send_with_nothing_to_send_says_so_and_ends():
    with Session() as s:
        used = contact("Q1AA", "091300", "014")
        configure(s, [used], [used])
        proc = s.start([NORDVANE, "-send", "Q1ABC"])
        box = s.wait_window("^Error$", proc=proc)
        s.press(box, "Return")
        check(s.wait_exit(proc) == 0, "exit status %s" % proc.returncode)
        check(sorted(os.listdir(os.path.join(s.data, "sent"))) == ["used"], "a batch was saved")


def receive_asks_again_and_saves_the_batch():
    """The operator's keys only: F2 asks for the row holding the focus again,
    Alt+H for the header, Alt+Q goes to QTC no., Enter to the next field and
    Alt+S saves."""
    with Session() as s:
        configure(s, [], [])
        transcript = start_mixw(s)
        proc = s.start([NORDVANE, "-receive", "q2xyz"])
        window = s.wait_window("^Nordvane - Receive$", proc=proc)
        # Started with the call, the dialog has the focus in QTC no.; Enter
        # takes it to row 1.
        s.press(window, "Return")
        s.press(window, "F2")
        wait_transcript(s, transcript, "AGN #1??? AGN #1???\r\n")
        s.wait_keys_back(window)
        s.press(window, "alt+h")
        wait_transcript(s, transcript, "AGN #1??? AGN #1???\r\n"
                        "*** PSE AGN HEADER ??? AGN HEADER ???\r\n")
        s.wait_keys_back(window)
        s.press(window, "alt+q")
        s.xdotool("type", "--delay", "30", "3/10")
        s.xdotool("key", "Return")
        s.xdotool("type", "--delay", "30", "1512")
        s.xdotool("key", "Return")
        s.xdotool("type", "--delay", "30", "q3ab")
        s.xdotool("key", "Tab")
        s.xdotool("type", "--delay", "30", "123")
        s.press(window, "alt+s")
        try:
            code = s.wait_exit(proc)
        except TestFailure:
            s.screenshot("receive_e2e.png")
            raise
        check(code == 0, "exit status %s" % code)
        check(read_text(os.path.join(s.data, "received", "001_Q2XYZ.txt")) ==
              "QTC from Q2XYZ\r\nQTC 3/10\r\n\r\n1512-Q3AB-123\r\n",
              read_text(os.path.join(s.data, "received", "001_Q2XYZ.txt")))


CHORD = ["down Control_L", "down Shift_L", "down F12", "up F12", "up Shift_L", "up Control_L"]


def fast_clicks_give_only_whole_clean_transmissions(window_manager):
    """Double clicks on Send #1, fast and at an operator's pace, send line 1
    once each; Send ALL followed at once by Send #1 and #2 goes out first.
    Every transmission is one whole text with one whole chord, and the
    keyboard comes back to the dialog. The buttons are found by their names
    as a screen reader finds them."""
    with Session(window_manager=window_manager) as s, AccessibilityBus(s) as bus:
        first = contact("Q1AB", "091500", "017")
        second = contact("Q2CD", "091700", "018")
        configure(s, [first, second], [])
        keys = os.path.join(s.root, "keys")
        transcript = start_mixw(s, keys)
        proc = bus.start([NORDVANE, "-send", "q1abc"])
        window = s.wait_window("^Nordvane - Send$", proc=proc)
        line1 = "*** #1: 0915-Q1AB-017 * 0915-Q1AB-017 * 0915-Q1AB-017  ***"
        line2 = "*** #2: 0917-Q2CD-018 * 0917-Q2CD-018 * 0917-Q2CD-018  ***"
        send_all = ("******  QTC  for  Q1ABC          QTC  1/2  1/2   ***  --   ***  "
                    "0915-Q1AB-017   ***  0917-Q2CD-018  ******")
        if window_manager:
            s.wait_keys_back(window)  # openbox has placed and focused it
        # The middle of each button on the screen.
        buttons = {node["name"]: (node["extents"][0] + node["extents"][2] // 2,
                                  node["extents"][1] + node["extents"][3] // 2)
                   for node in nodes(accessible_window(bus, "Nordvane - Send", proc))
                   if node["role"] == "push button"}

        def click(name):
            s.xdotool("mousemove", *(str(n) for n in buttons[name]))
            s.xdotool("click", "1")

        # A bouncing button, a fast double click, then one at an operator's
        # pace: each sends once.
        s.xdotool("mousemove", *(str(n) for n in buttons["Send #1"]))

        def line1_sent():
            return read_text(transcript).split("\r\n").count(line1)

        for delay in ("20", "40", "150"):
            before = line1_sent()
            s.xdotool("click", "--repeat", "2", "--delay", delay, "1")
            # The send may take its time on a busy machine: wait for it, then
            # long enough for a second one to show.
            s.wait_for(lambda: line1_sent() > before, 20,
                       "a double click %s ms apart sent nothing" % delay)
            time.sleep(1.0)
            check(line1_sent() == before + 1,
                  "a double click %s ms apart sent line 1 %d times"
                  % (delay, line1_sent() - before))
        # Send ALL goes out; the clicks that follow at once find it under
        # way and are dropped, or come after it and go out whole.
        click("Send ALL")
        click("Send #1")
        click("Send #2")
        s.wait_for(lambda: send_all in read_text(transcript), 20,
                   "Send ALL did not go out: %r" % read_text(transcript))
        time.sleep(1.0)  # anything still under way ends
        sent = read_text(transcript).split("\r\n")
        check(sent[-1] == "", "a transmission was cut: %r" % sent)
        sent = sent[:-1]
        check(all(text in (line1, line2, send_all) for text in sent),
              "a transmission that is not one whole text: %r" % sent)
        check(sent[:4] == [line1, line1, line1, send_all],
              "each double click did not send line 1 once before Send ALL: %r" % sent)
        pressed = read_text(keys).splitlines()
        check(pressed == CHORD * len(sent),
              "the keys are not one whole chord per transmission: %r" % pressed)
        focus = s.xdotool("getwindowfocus")
        check(focus == window, "the keyboard is on %s, not on the dialog %s" % (focus, window))
        proc.kill()


def fast_clicks_without_window_manager():
    fast_clicks_give_only_whole_clean_transmissions(False)


def fast_clicks_with_openbox():
    fast_clicks_give_only_whole_clean_transmissions(True)


def send_without_one_mixw_window_sends_nothing():
    """Send ALL with no MixW running, then with a second window whose title
    holds "MixW": an Error box each time, nothing transmitted, message.txt
    not written, nothing stored. With MixW alone the batch goes out."""
    with Session(window_manager=True) as s:
        first = contact("Q1AB", "091500", "017")
        configure(s, [first], [])
        proc = s.start([NORDVANE, "-send", "q1abc"])
        window = s.wait_window("^Nordvane - Send$", proc=proc)
        s.wait_keys_back(window)  # openbox has placed and focused it
        message = os.path.join(s.data, "message.txt")

        # A hand that has read an Error box and pressed Enter sends again no
        # sooner than the double-click interval (400 ms) after its last send;
        # the test sends as soon as that.
        last_click = [0.0]

        def click_send_all():
            time.sleep(max(0.0, last_click[0] + 0.5 - time.monotonic()))
            s.press(window, "alt+a")  # Send ALL
            last_click[0] = time.monotonic()

        def send_all_fails(what):
            click_send_all()
            box = s.wait_window("^Error$", proc=proc)
            s.press(box, "Return")
            s.wait_for(lambda: not s.find_windows("^Error$"), 10, "the Error box stayed")
            check(not os.path.exists(message), "message.txt written with %s" % what)

        send_all_fails("no MixW window")
        transcript = start_mixw(s)
        other = s.start([MIXW_SIM, "--title", "less ~/.wine/drive_c/MixW/Q9ME.log",
                         "--message", message, "--transcript", os.path.join(s.root, "other")])
        s.wait_window("^less ", proc=other)
        send_all_fails("two windows titled with MixW")
        check(all(not os.path.exists(t) or read_text(t) == ""
                  for t in (transcript, os.path.join(s.root, "other"))), "a window transmitted")
        other.kill()
        other.wait()
        s.wait_for(lambda: not s.find_windows("^less "), 10, "the second window stayed")
        click_send_all()
        s.wait_for(lambda: os.path.exists(transcript) and "QTC  for  Q1ABC" in read_text(transcript),
                   20, "MixW alone did not transmit")
        proc.kill()
        check(sorted(os.listdir(os.path.join(s.data, "sent"))) == ["used"], "a batch was saved")


run_cases([
    send_without_one_mixw_window_sends_nothing,
    fast_clicks_without_window_manager,
    fast_clicks_with_openbox,
    send_generates_at_once_transmits_line_one_and_saves,
    send_with_nothing_to_send_says_so_and_ends,
    receive_asks_again_and_saves_the_batch,
])
