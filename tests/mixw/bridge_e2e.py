#!/usr/bin/env python3
"""The transmit bridge on a real X11 desktop: bridge-caller hands texts to
mixw-sim windows on a private Xvfb, with no window manager or with openbox.

    bridge_e2e.py CALLER MIXW_SIM (none | openbox | nodisplay)
"""
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_desktop  # noqa: E402
from x_desktop import (check, failures, root_windows, slurp, start, start_openbox,  # noqa: E402
                       start_xvfb, started, wait_until)

CALLER, SIM, MODE = sys.argv[1], sys.argv[2], sys.argv[3]
TIMEOUT = x_desktop.TIMEOUT = 10.0
CHORD_KEYS = ("down Control_L\ndown Shift_L\ndown F12\n"
              "up F12\nup Shift_L\nup Control_L\n")


def start_piped(args, env):
    p = start(args, env, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    p.pending = b""
    return p


def tell(p, *lines):
    p.stdin.write("".join(line + "\n" for line in lines).encode())
    p.stdin.flush()


def read_line(p, what):
    """The next line the program prints, waiting at most TIMEOUT."""
    deadline = time.monotonic() + TIMEOUT
    while b"\n" not in p.pending:
        ready, _, _ = select.select([p.stdout], [], [], max(0, deadline - time.monotonic()))
        if not ready:
            raise RuntimeError("timed out waiting for " + what)
        chunk = os.read(p.stdout.fileno(), 4096)
        if not chunk:
            raise RuntimeError(what + ": the program ended (status %s)" % p.wait(5))
        p.pending += chunk
    line, p.pending = p.pending.split(b"\n", 1)
    return line.decode().strip()


def ready_id(p, what):
    line = read_line(p, what)
    if not line.startswith("ready "):
        raise RuntimeError("%s: unexpected %r" % (what, line))
    return int(line.split()[1], 16)


def xprop(env, *args):
    return subprocess.run(["xprop", *args], env=env, capture_output=True, text=True).stdout


class Sim:
    def __init__(self, folder, env, name, title, *flags, match):
        self.transcript = os.path.join(folder, name + ".transcript")
        self.keys = os.path.join(folder, name + ".keys")
        self.match = match
        self.name = name
        self.proc = start_piped([SIM, "--title", title, "--message",
                           os.path.join(env["XDG_DATA_HOME"], "Nordvane", "message.txt"),
                           "--transcript", self.transcript, "--keys", self.keys, *flags], env)
        self.window = None

    def finish(self, env):
        """Handles every event sent so far, then ends."""
        xprop(env, "-id", hex(self.window), "-f", "_MIXW_SIM_QUIT", "8s",
              "-set", "_MIXW_SIM_QUIT", "1")
        check(self.proc.wait(TIMEOUT) == 0, self.name + " ended cleanly")


def nobody_holds(focus_log):
    """Every window of the focus log has handled losing the keyboard."""
    lines = focus_log.splitlines()
    return all(lines.count("in " + t) == lines.count("out " + t)
               for t in {line.split(" ", 1)[1] for line in lines})


def run_desktop(folder, env):
    env["DISPLAY"] = start_xvfb(env, "800x600x24")
    if MODE == "openbox":
        start_openbox(env)
        # openbox announces itself before it manages windows: a first window
        # shows when it does.
        probe = Sim(folder, env, "probe", "probe", match=False)
        probe.window = ready_id(probe.proc, "probe window")
        wait_until(lambda: probe.window in root_windows(env, "_NET_CLIENT_LIST"),
                   "openbox to manage a window")
        probe.finish(env)

    # MixW's window notes when it gets and loses the keyboard, and is slow to
    # handle losing it, as a program under Wine may be. The setting names it
    # alone: a second MixW, a hidden one and one in capitals get nothing.
    focus_log = os.path.join(folder, "focus.log")
    sims = [
        Sim(folder, env, "first", "MixW 3.2 - Q1TEST", "--focus-log", focus_log,
            "--slow-focus-out", "200", match=True),
        Sim(folder, env, "second", "MixW 3.2 - Q2TEST", "--focus-log", focus_log, match=False),
        Sim(folder, env, "hidden", "MixW 3.2 - Q1HIDDEN", "--hidden", match=False),
        Sim(folder, env, "capitals", "MIXW 3.2 - Q1CAPITALS", match=False),
    ]
    if MODE == "openbox":
        # Reached once the setting names it.
        sims.append(Sim(folder, env, "minimised", "MixW 3.2 - ICONIC", "--iconic", match=False))
    for sim in sims:
        sim.window = ready_id(sim.proc, sim.name + " window")
    if MODE == "openbox":
        managed = [s.window for s in sims if s.name != "hidden"]
        wait_until(lambda: all(w in root_windows(env, "_NET_CLIENT_LIST") for w in managed),
                   "the window manager to manage every window")
        check("Iconic" in xprop(env, "-id", hex(sims[-1].window), "WM_STATE"),
              "the minimised window starts minimised")

    caller = start_piped([CALLER, "--title", "MixW 3.2 - Q1"], env)
    own = ready_id(caller, "caller window")
    # The windows' start has moved the keyboard too: from here on only the
    # bridge moves it.
    wait_until(lambda: nobody_holds(slurp(focus_log)), "the windows to note the caller's focus")
    logged = len(slurp(focus_log))
    sent = ""
    for text in ("QTC 1/2", "AGN 2"):
        tell(caller, "send " + text)
        reply = read_line(caller, "send " + text)
        check(reply == "done focus=%s pumps=7 pings=0" % hex(own),
              "after %r: focus back on the caller, 7 pumps, its own window not pinged: %r"
              % (text, reply))
        handovers = slurp(focus_log)[logged:].splitlines()
        logged += len("".join(line + "\n" for line in handovers))
        check(handovers == ["in MixW 3.2 - Q1TEST", "out MixW 3.2 - Q1TEST"],
              "after %r: MixW alone got the keyboard once and handled losing it: %r"
              % (text, handovers))
        sent += text + "\r\n"
        wait_until(lambda: slurp(sims[0].transcript) == sent, "MixW transmitting " + text)
    # With the keyboard on no window (pointer-root focus, as without a window
    # manager), the caller's own window still gets it back after a send.
    tell(caller, "unfocus")
    reply = read_line(caller, "unfocus")
    # (openbox may hand it back to the caller at once.)
    check(reply == "unfocused focus=0x1" or MODE == "openbox",
          "the keyboard on no window: %r" % reply)
    tell(caller, "send CQ")
    reply = read_line(caller, "send CQ from no focus")
    check(reply.startswith("done focus=%s " % hex(own)),
          "from pointer-root focus the keyboard comes back to the caller's window: %r" % reply)
    sent += "CQ\r\n"
    wait_until(lambda: slurp(sims[0].transcript) == sent, "MixW transmitting CQ")

    # A setting that several windows hold, one that none holds, and none:
    # nothing is sent, message.txt stays, and the error says why.
    message = os.path.join(env["XDG_DATA_HOME"], "Nordvane", "message.txt")
    several = ["MixW 3.2 - Q1TEST", "MixW 3.2 - Q2TEST"]
    if MODE == "openbox":
        several.append("MixW 3.2 - ICONIC")  # minimised, still open
    for setting, error in (
            ("MixW", ("error %d windows have a title that contains \"MixW\", so nothing was "
                      "sent:\\n" % len(several))),
            ("NoSuch", 'error No window whose title contains "NoSuch" is open, so nothing was '
                       'sent.'),
            ("", "error The MixW window title in Settings is empty, so nothing was sent.")):
        tell(caller, "title " + setting)
        check(read_line(caller, "title") == "title set", "the setting changed")
        tell(caller, "send QRT")
        reply = read_line(caller, "send with setting %r" % setting)
        check(reply.startswith(error), "setting %r: %r" % (setting, reply))
        if setting == "MixW":
            listed = reply.split("\\n")[1:-1]
            check(sorted(listed) == sorted('"%s"' % t for t in several),
                  "the error lists the matching windows: %r" % listed)
        check(slurp(message) == "CQ\r\n", "message.txt kept after %r" % reply)
    if MODE == "openbox":
        # A minimised MixW is brought up for the chord.
        tell(caller, "title ICONIC")
        read_line(caller, "title")
        tell(caller, "send QTC 9/9")
        reply = read_line(caller, "send to the minimised window")
        check(reply.startswith("done focus=%s " % hex(own)), "minimised MixW: %r" % reply)
        wait_until(lambda: slurp(sims[-1].transcript) == "QTC 9/9\r\n",
                   "the minimised MixW transmitting")
    # A window gone before the desktop is asked about it ends nothing.
    tell(caller, "vanished")
    reply = read_line(caller, "vanished window")
    check(reply == "vanished title= visible=0 focus=%s" % hex(own),
          "a vanished window has no title, is not visible, takes no focus: %r" % reply)
    tell(caller, "quit")
    check(caller.wait(TIMEOUT) == 0, "caller ended cleanly")

    for sim in sims:
        sim.finish(env)
        want_text = sent if sim.match else "QTC 9/9\r\n" if sim.name == "minimised" else ""
        want_keys = CHORD_KEYS * want_text.count("\r\n")
        check(slurp(sim.transcript) == want_text,
              "%s transmitted %r: %r" % (sim.name, want_text, slurp(sim.transcript)))
        check(slurp(sim.keys) == want_keys,
              "%s received exactly the chord per call: %r" % (sim.name, slurp(sim.keys)))
    last = "QTC 9/9\r\n" if MODE == "openbox" else "CQ\r\n"
    check(slurp(message) == last, "message.txt holds the last text sent")


def run_without_display(env):
    message = os.path.join(env["XDG_DATA_HOME"], "Nordvane", "message.txt")
    for display in (None, ":4711"):  # no display named; a display that is not there
        if display is None:
            env.pop("DISPLAY", None)
        else:
            env["DISPLAY"] = display
        caller = start_piped([CALLER, "--title", "MixW"], env)
        check(ready_id(caller, "caller") == 0, "no window of its own")
        tell(caller, "send QTC 1/10", "quit")
        reply = read_line(caller, "send")
        check(reply == 'error No window whose title contains "MixW" is open, so nothing was '
                       'sent.', "send without display: %r" % reply)
        check(caller.wait(TIMEOUT) == 0, "caller ended cleanly")
        check(not os.path.exists(message), "message.txt written without a window to read it")


def main():
    folder = tempfile.mkdtemp(prefix="nordvane-bridge-")
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY")}
    env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
    env["XDG_DATA_HOME"] = os.path.join(folder, "data")
    env["HOME"] = folder
    try:
        if MODE == "nodisplay":
            run_without_display(env)
        else:
            run_desktop(folder, env)
    except Exception as e:  # a broken run is a failed test, with its reason
        failures.append(str(e))
        print("FAIL:", e, flush=True)
    finally:
        for p in reversed(started):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(folder, ignore_errors=True)
    if failures:
        sys.exit(1)
    print("ok")


main()
