#!/usr/bin/env python3
"""Desktop tests with Windows programs under Wine, each on a private Xvfb,
with no window manager or with openbox.

    wine_desktop.py run (none | openbox) COMMAND...
        Runs COMMAND (a Windows test program through Wine) on the desktop,
        with NORDVANE_WINDOW_MANAGER naming the window manager ("none"
        without one); its status is the test's.
    wine_desktop.py x11-bridge (none | openbox) CALLER MIXW_SIM_EXE
        The Linux transmit bridge (bridge-caller) hands 20 texts to
        mixw-sim.exe windows running under Wine: the one matching window
        gets Ctrl+Shift+F12 every time; a second MixW whose title lacks the
        setting, a hidden one and one whose title has the setting only in
        capitals get nothing, and the keyboard comes back to the caller
        after every call.

Each test runs in a Wine prefix of its own, so tests run side by side: Wine
keeps a server per prefix that stays bound to the display its first
program used. NORDVANE_WINE_TEMPLATE names the prefix the test's own is
copied from, next to it (made once with wineboot when missing or older than
Wine; its program files are hard links, the rest is copied). Without a
window manager Wine is told so (X11 Driver "Managed"="N"): it then places
and activates its windows itself, as Windows does, instead of waiting up
to two seconds for a window manager to take each window it shows or hides.
"""
import fcntl
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_desktop  # noqa: E402
from e2e import run_captured  # noqa: E402
from x_desktop import (check, failures, root_windows, slurp, start, start_openbox,  # noqa: E402
                       start_xvfb, started, wait_until)

TIMEOUT = x_desktop.TIMEOUT = 20.0
TRIES = 20
# Wine reports each key of the chord to the window, by Windows key name.
CHORD_KEYS = ("down Control\ndown Shift\ndown F12\n"
              "up F12\nup Shift\nup Control\n")


def read_line(p, what):
    ready, _, _ = select.select([p.stdout], [], [], TIMEOUT)
    if not ready:
        raise RuntimeError("timed out waiting for " + what)
    line = p.stdout.readline().strip()
    if not line:
        raise RuntimeError(what + ": the program ended (status %s)" % p.wait(5))
    return line


def ready_id(p, what):
    line = read_line(p, what)
    if not line.startswith("ready "):
        raise RuntimeError("%s: unexpected %r" % (what, line))
    return int(line.split()[1], 16)


# `wine PROGRAM` starts PROGRAM through Wine's start.exe, which, when Wine
# cannot start it (the new process ends before it has begun, under load),
# prints this and ends with status 1. The program never ran; no program of
# Nordvane's, nor cmd, writes these words.
WINE_START_FAILURE = b"ShellExecuteEx failed"
wine_start_failures = []


def run_wine(args, env, timeout, text=False):
    """run_captured(["wine", *args]). Wine's own failure to start the program,
    recognised by start.exe's message, is said on the output, counted and
    the program started once more; any other outcome is the program's."""
    done = run_captured(["wine", *args], env=env, timeout=timeout)
    if done.returncode == 1 and WINE_START_FAILURE in done.stdout:
        wine_start_failures.append(args[0])
        print("Wine did not start %s (start.exe: %r); starting it once more"
              % (" ".join(args), done.stdout.decode(errors="replace").strip()), flush=True)
        done = run_captured(["wine", *args], env=env, timeout=timeout)
    if text:
        done.stdout = done.stdout.decode(errors="replace")
        done.stderr = done.stderr.decode(errors="replace")
    return done


def windows_path(path):
    """A Linux path as Wine's programs see it, on drive Z:."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def end_wineserver(env):
    """Ends the test's own Wine server (its programs have ended) and waits
    until it is gone, so nothing of it outlives the display."""
    subprocess.run(["wineserver", "-k"], env=env, stderr=subprocess.DEVNULL)
    try:
        subprocess.run(["wineserver", "-w"], env=env, timeout=60)
    except subprocess.TimeoutExpired:
        subprocess.run(["wineserver", "-k9"], env=env, stderr=subprocess.DEVNULL)


def end_desktop(env):
    """Ends what the test started: its programs, then Wine's server, then
    the display (the server stays bound to it until it ends)."""
    for p in reversed(started):
        if p.poll() is None and p.args[0] != "Xvfb":
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
    if "WINEPREFIX" in env:
        end_wineserver(env)
    for p in started:
        if p.poll() is None:
            p.terminate()
            p.wait(5)


WINE_INF = "/usr/share/wine/wine.inf"
# Wine's program files, which it never writes once the prefix is made: the
# copies share them with the template.
SHARED_SUFFIXES = (".dll", ".exe", ".drv", ".sys", ".ocx", ".tlb", ".acm", ".cpl", ".ax",
                   ".nls", ".ttf", ".ttc", ".fon", ".mui")


def template_is_current(template):
    """Was the template made whole (wineboot's last step writes the stamp)
    by the Wine installed now? Wine stamps a prefix with its wine.inf's
    time and would update an older one in place."""
    try:
        with open(os.path.join(template, ".update-timestamp")) as f:
            stamp = f.read().split()
        return bool(stamp) and stamp[0] == str(int(os.stat(WINE_INF).st_mtime))
    except OSError:
        return False


def ensure_template(template):
    """Makes the template prefix with wineboot unless a current one exists;
    one test makes it while the others wait."""
    with open(template + ".lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if template_is_current(template):
            return
        fresh = tempfile.mkdtemp(prefix=os.path.basename(template) + ".new-",
                                 dir=os.path.dirname(template))
        env = dict(os.environ, WINEPREFIX=fresh, WINEDEBUG="-all",
                   WINEDLLOVERRIDES="mscoree,mshtml=")
        env.pop("DISPLAY", None)
        subprocess.run(["wineboot", "-i"], env=env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=300)
        subprocess.run(["wineserver", "-w"], env=env, timeout=300)
        if not template_is_current(fresh):
            shutil.rmtree(fresh, ignore_errors=True)
            raise RuntimeError("wineboot did not make a Wine prefix in " + fresh)
        shutil.rmtree(template, ignore_errors=True)
        os.rename(fresh, template)


def copy_prefix(template, prefix):
    """A prefix of the test's own: the template's folders and small files
    copied, its program files hard-linked (copied where links fail)."""
    for folder, dirs, files in os.walk(template):
        target = os.path.join(prefix, os.path.relpath(folder, template))
        os.makedirs(target, exist_ok=True)
        for name in dirs + files:
            source = os.path.join(folder, name)
            if os.path.islink(source):
                os.symlink(os.readlink(source), os.path.join(target, name))
                if name in dirs:
                    dirs.remove(name)
        for name in files:
            source, copy = os.path.join(folder, name), os.path.join(target, name)
            if os.path.islink(source):
                continue
            if name.lower().endswith(SHARED_SUFFIXES):
                try:
                    os.link(source, copy)
                    continue
                except OSError:
                    pass
            shutil.copy2(source, copy)


UNMANAGED = """
[Software\\\\Wine\\\\X11 Driver] %d
"Managed"="N"
"""


def private_prefix(env, folder, mode):
    """Sets env's WINEPREFIX to a new prefix in folder, copied from the
    template; without a window manager Wine does not wait for one."""
    template = os.path.abspath(env["NORDVANE_WINE_TEMPLATE"])
    ensure_template(template)
    prefix = os.path.join(folder, "wineprefix")
    copy_prefix(template, prefix)
    if mode == "none":
        with open(os.path.join(prefix, "user.reg"), "a") as f:
            f.write(UNMANAGED % int(time.time()))
    env["WINEPREFIX"] = prefix
    env.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")


def start_desktop(env, mode):
    env["DISPLAY"] = start_xvfb(env, "1024x768x24")
    env["NORDVANE_WINDOW_MANAGER"] = mode
    if mode == "openbox":
        start_openbox(env)


def x_windows_titled(env, title):
    """The X windows whose name is exactly title, mapped or not."""
    out = subprocess.run(["xwininfo", "-root", "-tree"], env=env, capture_output=True,
                         text=True).stdout
    quoted = '"%s"' % title
    return [int(line.split()[0], 16) for line in out.splitlines()
            if line.strip().startswith("0x") and quoted in line]


def viewable(env, window):
    out = subprocess.run(["xwininfo", "-id", hex(window)], env=env, capture_output=True,
                         text=True).stdout
    return "IsViewable" in out


def x_focus(env):
    out = subprocess.run(["xdotool", "getwindowfocus"], env=env, capture_output=True,
                         text=True).stdout.strip()
    return int(out) if out.isdigit() else 0


def eventually_focused(env, window, timeout=2.0):
    try:
        return wait_until(lambda: x_focus(env) == window, "the focus", timeout)
    except RuntimeError:
        return False


class Sim:
    def __init__(self, folder, env, name, title, *flags, match):
        self.name, self.title, self.match = name, title, match
        self.transcript = os.path.join(folder, name + ".transcript")
        self.keys = os.path.join(folder, name + ".keys")
        message = os.path.join(env["XDG_DATA_HOME"], "Nordvane", "message.txt")
        self.proc = start(["wine", SIM, "--title", title, "--message", windows_path(message),
                           "--transcript", windows_path(self.transcript),
                           "--keys", windows_path(self.keys), *flags], env,
                          stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        ready_id(self.proc, name + " window")

    def finish(self):
        """Handles every key event already queued, then ends."""
        self.proc.stdin.write("quit\n")
        self.proc.stdin.close()
        check(self.proc.wait(TIMEOUT) == 0, self.name + " ended cleanly")


def x11_bridge(folder, env, mode):
    sims = [
        Sim(folder, env, "first", "MixW 3.2 - Q1TEST", match=True),
        Sim(folder, env, "second", "MixW 3.2 - Q2TEST", match=False),
        Sim(folder, env, "hidden", "MixW 3.2 - Q1HIDDEN", "--hidden", match=False),
        Sim(folder, env, "capitals", "MIXW 3.2 - Q1CAPITALS", match=False),
    ]
    for sim in sims:
        if sim.name != "hidden":
            windows = wait_until(lambda: x_windows_titled(env, sim.title),
                                 sim.name + " on the X display")
            wait_until(lambda: any(viewable(env, w) for w in windows), sim.name + " mapped")
            if mode == "openbox":
                wait_until(lambda: set(windows) & set(root_windows(env, "_NET_CLIENT_LIST")),
                           sim.name + " managed by the window manager")

    # The setting names the one MixW meant: a send that would reach two
    # windows sends nothing.
    caller = start([CALLER, "--title", "MixW 3.2 - Q1"], env, stdin=subprocess.PIPE,
                   stdout=subprocess.PIPE, text=True)
    own = ready_id(caller, "caller window")
    matching = [s for s in sims if s.match]
    expected = {s.name: "" for s in matching}
    for i in range(1, TRIES + 1):
        text = "QTC %d/%d" % (i, TRIES)
        caller.stdin.write("send " + text + "\n")
        caller.stdin.flush()
        reply = read_line(caller, "send " + text)
        # With a window manager the focus may come back a moment later: it
        # answers Wine's window giving up the focus.
        check(reply.startswith("done ") and
              (reply.startswith("done focus=%s " % hex(own)) or
               eventually_focused(env, own)),
              "after %r: the keyboard is back with the caller: %r, focus now %s"
              % (text, reply, hex(x_focus(env))))
        for sim in matching:
            expected[sim.name] += text + "\r\n"
            try:
                wait_until(lambda: slurp(sim.transcript) == expected[sim.name],
                           "%s transmitting %r" % (sim.name, text), timeout=5)
            except RuntimeError as e:
                check(False, str(e))
                expected[sim.name] = slurp(sim.transcript)  # go on with the next try
    caller.stdin.write("quit\n")
    caller.stdin.flush()
    check(caller.wait(TIMEOUT) == 0, "caller ended cleanly")

    for sim in sims:
        sim.finish()
        want_keys = CHORD_KEYS * TRIES if sim.match else ""
        check(slurp(sim.keys) == want_keys,
              "%s received exactly the chord per call: %r" % (sim.name, slurp(sim.keys)))
        if not sim.match:
            check(slurp(sim.transcript) == "", sim.name + " transmitted nothing")


def run_on_desktop(mode, body, prefix="nordvane-wine-desktop-"):
    """Runs body(env, folder) on a private desktop (mode "none" or "openbox")
    with a fresh folder as HOME and a Wine prefix of its own, then ends what
    it started and removes the folder. A body returning False, a failed
    check or an exception (its reason printed) fails the test: the exit
    status is 1."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "XAUTHORITY", "WINEPREFIX")}
    # Beside the template, so that its files can be hard-linked.
    template = env.get("NORDVANE_WINE_TEMPLATE")
    if not template:
        print("FAIL: NORDVANE_WINE_TEMPLATE names no Wine prefix to copy", flush=True)
        sys.exit(1)
    runs = os.path.join(os.path.dirname(os.path.abspath(template)), "wine-tests")
    os.makedirs(runs, exist_ok=True)
    folder = tempfile.mkdtemp(prefix=prefix, dir=runs)
    env.setdefault("WINEDEBUG", "-all")
    env["HOME"] = folder
    passed = True
    try:
        private_prefix(env, folder, mode)
        start_desktop(env, mode)
        passed = body(env, folder) is not False
    except Exception as e:  # a broken run is a failed test, with its reason
        failures.append(str(e))
        print("FAIL:", e, flush=True)
    finally:
        end_desktop(env)
        shutil.rmtree(folder, ignore_errors=True)
    if wine_start_failures:
        print("Wine failed to start a program %d time(s), each started once more: %s"
              % (len(wine_start_failures), ", ".join(wine_start_failures)), flush=True)
    if failures or not passed:
        sys.exit(1)
    print("ok")


def run_command(command, env, folder):
    """Runs command; with --qt-log first, it is a Qt Test program, whose
    report goes to Windows' debug output when it has no console and so would
    never reach the test's output: it writes the report to a file instead,
    printed here once the program has ended."""
    log = None
    if command[0] == "--qt-log":
        log = os.path.join(folder, "qt-test.txt")
        command = command[1:] + ["-o", windows_path(log) + ",txt"]
    passed = subprocess.run(command, env=env, timeout=600).returncode == 0
    if log is not None:
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                sys.stdout.write(f.read())
        except OSError as e:
            print("the Qt Test report could not be read: %s" % e)
        sys.stdout.flush()
    return passed


def main():
    action, mode = sys.argv[1], sys.argv[2]

    def body(env, folder):
        env["XDG_CONFIG_HOME"] = os.path.join(folder, "config")
        env["XDG_DATA_HOME"] = os.path.join(folder, "data")
        if action == "run":
            return run_command(sys.argv[3:], env, folder)
        global CALLER, SIM
        CALLER, SIM = sys.argv[3], sys.argv[4]
        x11_bridge(folder, env, mode)

    run_on_desktop(mode, body)


if __name__ == "__main__":
    main()
