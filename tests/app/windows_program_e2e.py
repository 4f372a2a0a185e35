#!/usr/bin/env python3
"""nordvane.exe as an operator on Windows runs it, under Wine on a private
Xvfb, with no window manager or with openbox: the settings in Wine's
registry, MixW's log at a Windows path, mixw-sim.exe standing in for MixW.

    windows_program_e2e.py (none | openbox) NORDVANE_EXE MIXW_SIM_EXE WIN_WINDOW_EXE
                           [LINUX_NORDVANE]

-send shows "Nordvane - Send", Send ALL hands MixW the whole batch through
the Win32 bridge and Save stores it under %APPDATA%\\Nordvane; -receive
stores a typed row; the Settings window's Save writes the registry; -series
opens and closes. Without a window manager, -check and -export also run
from a command prompt (wine cmd /c): their messages, exit statuses and,
given a Linux build's nordvane, a Cabrillo log byte for byte the same as
that program's on the same contest.

The test runs in a Wine prefix of its own, copied from the one
NORDVANE_WINE_TEMPLATE names (wine_desktop.py); it still clears Nordvane's
registry key and data folder in it before and after each part.
NORDVANE_GRAB_DIR=folder keeps a picture of each window.
"""
import calendar
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "mixw"))
import x_desktop  # noqa: E402
from e2e import settings_lines, write_lines  # noqa: E402
from x_desktop import check, slurp, start, wait_until  # noqa: E402
from wine_desktop import CHORD_KEYS, ready_id, run_on_desktop, run_wine, windows_path  # noqa: E402

TIMEOUT = x_desktop.TIMEOUT = 30.0
MODE, NORDVANE, SIM, WIN_WINDOW = sys.argv[1:5]
LINUX_NORDVANE = sys.argv[5] if len(sys.argv) > 5 else ""
KEY = "HKCU\\Software\\Kavrel\\Nordvane"
LOG = "C:\\MixW\\N0NVX.log"
CONTEST_START, CONTEST_END = "2025-06-14 00:00", "2025-06-15 23:59"


def contact(call, hhmmss, nr):
    return "N0NVX;%s;20250614%s;x;x;x;14025000;x;x;x;599;599;001;%s;tail" % (call, hhmmss, nr)


# The contact with Q1ABC itself is never reported back to Q1ABC; it is the
# contact both of Q1ABC's batches go under.
CONTACTS = [contact("Q1AB", "091500", "017"), contact("Q2CD", "091700", "018"),
            contact("Q1ABC", "091800", "020")]
BATCH = "QTC for Q1ABC\r\nQTC 1/2 1/2\r\n--\r\n0915-Q1AB-017\r\n0917-Q2CD-018\r\n"
SEND_ALL = ("******  QTC  for  Q1ABC          QTC  1/2  1/2   ***  --   ***  "
            "0915-Q1AB-017   ***  0917-Q2CD-018  ******\r\n")
RECEIVED = "QTC from Q1ABC\r\nQTC 1/1\r\n\r\n1512-Q3AB-123\r\n"


def wine(env, *args, **kwargs):
    return run_wine(args, env, timeout=120, **kwargs)


def unix_path(env, windows):
    out = run_wine(["winepath", "-u", windows], env, timeout=60, text=True).stdout.strip()
    check(out.startswith("/"), "winepath gave no Linux path for %s" % windows)
    return out


class Desktop:
    """Nordvane's windows on Wine's desktop, found and clicked as an
    operator would: by title, at the place on the window."""

    def __init__(self, env, folder):
        self.env, self.folder = env, folder

    def helper(self, *args):
        return run_wine([WIN_WINDOW, *args], self.env, timeout=60, text=True)

    def origin(self, title, proc):
        def shown():
            if proc.poll() is not None:
                raise RuntimeError("nordvane.exe ended (status %s) before %r was shown: %s"
                                   % (proc.returncode, title, proc.stderr.read()))
            out = self.helper("origin", title)
            return tuple(int(n) for n in out.stdout.split()) if out.returncode == 0 else None
        origin = wait_until(shown, "a window titled %r" % title)
        # Shown and active, as the operator sees it before the first click.
        self.wait_foreground(title)
        self.grab(title)
        return origin

    def grab(self, title):
        folder = os.environ.get("NORDVANE_GRAB_DIR")
        if folder:
            name = "%s-%s.png" % (MODE, title.replace(" ", "_"))
            subprocess.run(["import", "-window", "root", os.path.join(folder, name)],
                           env=self.env, check=False)

    def click(self, origin, x, y):
        subprocess.run(["xdotool", "mousemove", str(origin[0] + x), str(origin[1] + y),
                        "click", "1"], env=self.env, check=True)

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "30", text], env=self.env, check=True)

    def key(self, name):
        subprocess.run(["xdotool", "key", name], env=self.env, check=True)

    def wait_foreground(self, title):
        wait_until(lambda: self.helper("foreground", title).returncode == 0,
                   "%r to have the keyboard again" % title)


def wait_exit(proc, what):
    try:
        code = proc.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        raise RuntimeError(what + ": nordvane.exe did not end")
    check(code == 0, "%s: exit status %s" % (what, code))


def send_all_and_save(desktop, data, transcript, keys):
    proc = start(["wine", NORDVANE, "-send", "Q1ABC"], desktop.env, stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE, text=True)
    window = desktop.origin("Nordvane - Send", proc)
    desktop.key("alt+a")  # Send ALL
    try:
        wait_until(lambda: slurp(transcript) == SEND_ALL, "MixW transmitting the batch")
    except RuntimeError:
        desktop.grab("after Send ALL")
        raise RuntimeError("MixW did not transmit the batch: %r, keys %r"
                           % (slurp(transcript), slurp(keys)))
    wait_until(lambda: slurp(keys) == CHORD_KEYS, "the whole chord, got %r" % slurp(keys))
    # The transmission is over when the dialog has the keyboard back.
    desktop.wait_foreground("Nordvane - Send")
    desktop.key("alt+s")  # Save
    wait_exit(proc, "-send")
    check(sorted(os.listdir(os.path.join(data, "sent"))) == ["001_Q1ABC.txt", "used"],
          "sent: %s" % os.listdir(os.path.join(data, "sent")))
    check(slurp(os.path.join(data, "sent", "001_Q1ABC.txt")) == BATCH,
          "the stored batch: %r" % slurp(os.path.join(data, "sent", "001_Q1ABC.txt")))
    check(slurp(os.path.join(data, "used.log")) == "".join(c + "\r\n" for c in CONTACTS[:2]),
          "used.log: %r" % slurp(os.path.join(data, "used.log")))


def receive_a_row(desktop, data):
    proc = start(["wine", NORDVANE, "-receive", "q1abc"], desktop.env, stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE, text=True)
    desktop.origin("Nordvane - Receive", proc)
    # By the operator's keys: started with the call, the dialog has the focus
    # in QTC no.; Enter goes on to row 1's UTC, then to its call and number;
    # Alt+S saves.
    desktop.type("1/1")
    desktop.key("Return")
    desktop.type("1512")
    desktop.key("Return")
    desktop.type("q3ab")
    desktop.key("Tab")
    desktop.type("123")
    desktop.key("alt+s")
    wait_exit(proc, "-receive")
    stored = os.path.join(data, "received", "001_Q1ABC.txt")
    check(slurp(stored) == RECEIVED, "the received batch: %r" % slurp(stored))


def settings_save_writes_the_registry(desktop):
    wine(desktop.env, "reg", "delete", KEY, "/f")
    proc = start(["wine", NORDVANE], desktop.env, stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE, text=True)
    desktop.origin("Nordvane 0.1 Settings", proc)
    desktop.key("alt+l")  # the MixW log field, "Log location:"
    desktop.type(LOG)
    desktop.key("alt+s")  # Save
    wait_exit(proc, "Settings")
    out = wine(desktop.env, "reg", "query", KEY).stdout.decode(errors="replace")
    for name, value in (("MixWlog", LOG), ("MixWWindowTitle", "MixW"), ("QSOCount", "0xa")):
        check(any(line.split()[:1] == [name] and line.split()[-1] == value
                  for line in out.splitlines()),
              "the registry does not hold %s = %s: %r" % (name, value, out))


def series_opens(desktop):
    proc = start(["wine", NORDVANE, "-series"], desktop.env, stdout=subprocess.PIPE,
                 stderr=subprocess.PIPE, text=True)
    desktop.origin("Nordvane - Stored QTCs", proc)
    desktop.helper("close", "Nordvane - Stored QTCs")
    wait_exit(proc, "-series")


def wae_check_reads_the_country_file_beside_the_program(env, folder):
    """Under the WAE, -check reads cty.dat beside nordvane.exe: the build's
    program has none and fails naming it; a copy of the program beside the
    packaged cty.dat checks the stored batches, whose station Q1ABC has no
    continent (N0NVX, the own call, is in North America)."""
    wine(env, "reg", "add", KEY, "/v", "Contest", "/t", "REG_SZ", "/d", "DARC-WAEDC-CW", "/f")
    try:
        missing = wine(env, "cmd", "/c", NORDVANE, "-check")
        check(missing.returncode == 2 and b"cty.dat" in missing.stderr,
              "-check without cty.dat: status %d, %r" % (missing.returncode, missing.stderr))
        program = os.path.join(folder, "program")
        os.makedirs(program, exist_ok=True)
        shutil.copy(NORDVANE, os.path.join(program, "nordvane.exe"))
        shutil.copy("/usr/share/hamradio-files/cty.dat", os.path.join(program, "cty.dat"))
        found = wine(env, "cmd", "/c", windows_path(os.path.join(program, "nordvane.exe")),
                     "-check")
        check(found.returncode == 1 and found.stderr == b"" and
              found.stdout.count(b"the country file gives no continent for Q1ABC") == 2,
              "-check beside cty.dat: status %d, %r %r"
              % (found.returncode, found.stdout, found.stderr))
    finally:
        wine(env, "reg", "delete", KEY, "/v", "Contest", "/f")


def from_a_command_prompt(env, data, folder):
    """-check, -export, the usage and the version from cmd: messages on the
    console, exit statuses,
    and the Cabrillo log against the Linux program's on a copy of the same
    contest."""
    # The batches were saved just now; the contest was in 2025.
    sent = calendar.timegm((2025, 6, 14, 9, 19, 0))
    for name, when in (("sent/001_Q1ABC.txt", sent), ("received/001_Q1ABC.txt", sent + 300)):
        os.utime(os.path.join(data, name), (when, when))
    linux_home = os.path.join(folder, "linux")
    shutil.copytree(data, os.path.join(linux_home, "data", "Nordvane"), copy_function=shutil.copy2)

    check_run = wine(env, "cmd", "/c", NORDVANE, "-check")
    check(check_run.returncode == 0 and check_run.stdout == b"",
          "-check: status %d, %r %r" % (check_run.returncode, check_run.stdout, check_run.stderr))
    wae_check_reads_the_country_file_beside_the_program(env, folder)
    export_run = wine(env, "cmd", "/c", NORDVANE, "-export", "C:\\contest.cbr")
    check(export_run.returncode == 0,
          "-export: status %d, %r" % (export_run.returncode, export_run.stderr))
    message = export_run.stdout.decode(errors="replace")
    check(message == "CBR log file saved.\r\n", "-export said %r" % message)
    cabrillo = unix_path(env, "C:\\contest.cbr")
    written = open(cabrillo, "rb").read() if os.path.exists(cabrillo) else b""
    check(b"QTC: " in written and written.endswith(b"END-OF-LOG:\r\n"),
          "the Cabrillo log: %r" % written[-300:])
    # Unknown option: the usage error on the console, status 2.
    bad = wine(env, "cmd", "/c", NORDVANE, "-check", "extra")
    check(bad.returncode != 0, "-check with an extra argument: status 0")
    # The usage and the version reach the console too, with status 0.
    version = wine(env, "cmd", "/c", NORDVANE, "--version")
    check(version.returncode == 0 and version.stdout == b"Nordvane 0.1\r\n",
          "--version: status %d, %r" % (version.returncode, version.stdout))
    for flag in ("-h", "--help", "/help"):
        usage = wine(env, "cmd", "/c", NORDVANE, flag)
        check(usage.returncode == 0 and usage.stdout.startswith(b"Usage: nordvane") and
              b"-receive [CALL]" in usage.stdout,
              "%s: status %d, %r" % (flag, usage.returncode, usage.stdout[:200]))

    if not LINUX_NORDVANE:
        return
    linux_env = dict(os.environ, XDG_CONFIG_HOME=os.path.join(linux_home, "config"),
                     XDG_DATA_HOME=os.path.join(linux_home, "data"), HOME=linux_home,
                     QT_QPA_PLATFORM="offscreen")
    linux_log = os.path.join(linux_home, "N0NVX.log")
    write_lines(linux_log, CONTACTS)
    write_lines(os.path.join(linux_home, "config", "Kavrel", "Nordvane.reg"),
                settings_lines(linux_log, CONTEST_START, CONTEST_END))
    linux_cbr = os.path.join(linux_home, "contest.cbr")
    linux_run = subprocess.run([LINUX_NORDVANE, "-export", linux_cbr], env=linux_env,
                               capture_output=True, timeout=60)
    check(linux_run.returncode == 0, "Linux -export: status %d" % linux_run.returncode)
    linux_written = open(linux_cbr, "rb").read() if os.path.exists(linux_cbr) else b""
    check(written == linux_written,
          "the Cabrillo logs differ:\n%r\n%r" % (written, linux_written))
    check(sorted(os.listdir(os.path.join(data, "sent", "used"))) ==
          sorted(os.listdir(os.path.join(linux_home, "data", "Nordvane", "sent", "used"))),
          "the two exports moved different batches")


def on_the_desktop(env, folder):
    appdata = wine(env, "cmd", "/c", "echo", "%APPDATA%").stdout.decode().strip()
    data = os.path.join(unix_path(env, appdata), "Nordvane")
    shutil.rmtree(data, ignore_errors=True)
    wine(env, "reg", "delete", KEY, "/f")
    write_lines(unix_path(env, LOG), CONTACTS)
    settings = os.path.join(folder, "settings.reg")
    write_lines(settings, settings_lines(LOG, CONTEST_START, CONTEST_END))
    imported = wine(env, "reg", "import", windows_path(settings))
    check(imported.returncode == 0, "reg import: %r" % imported.stderr)

    transcript = os.path.join(folder, "transcript")
    keys = os.path.join(folder, "keys")
    sim = start(["wine", SIM, "--title", "MixW 3.2 - N0NVX", "--message",
                 windows_path(os.path.join(data, "message.txt")), "--transcript",
                 windows_path(transcript), "--keys", windows_path(keys)], env,
                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    ready_id(sim, "mixw-sim")
    desktop = Desktop(env, folder)
    send_all_and_save(desktop, data, transcript, keys)
    receive_a_row(desktop, data)
    series_opens(desktop)
    if MODE == "none":
        from_a_command_prompt(env, data, folder)
    settings_save_writes_the_registry(desktop)
    sim.stdin.write("quit\n")
    sim.stdin.close()
    sim.wait(TIMEOUT)
    shutil.rmtree(data, ignore_errors=True)
    wine(env, "reg", "delete", KEY, "/f")

run_on_desktop(MODE, on_the_desktop, prefix="nordvane-exe-")
