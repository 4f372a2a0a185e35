"""Whole-program test support: a private X display, a private home, and
xdotool to find windows and press keys."""

import os
import shutil
import subprocess
import sys
import tempfile
import time


class TestFailure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise TestFailure(message)


def run_captured(args, env=None, timeout=None, text=False):
    """subprocess.run(args, capture_output=True) that returns as soon as the
    program ends: its output goes through temporary files, not pipes. A Wine
    program started while no Wine server runs starts the server and Wine's
    own services, which inherit its output; through pipes the call would
    wait until they end too, a second and a half after every such program."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run(args, env=env, stdout=out, stderr=err, timeout=timeout)
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    if text:
        stdout, stderr = stdout.decode(errors="replace"), stderr.decode(errors="replace")
    return subprocess.CompletedProcess(args, done.returncode, stdout, stderr)


def write_lines(path, lines, mtime=None):
    """Writes the lines, each followed by CR LF, making the folders it needs;
    mtime (seconds since the epoch) sets the file's modification time."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write("".join(line + "\r\n" for line in lines).encode())
    if mtime is not None:
        os.utime(path, (mtime, mtime))


def settings_lines(log, start, end, qso_count=10, title="MixW"):
    """The five settings as a .reg file's lines: the Linux program's settings
    file, and what Wine's `reg import` puts into the registry."""
    values = [
        ('"QSOCount"', "dword:%08x" % qso_count),
        ('"ContestStart"', '"%s"' % start),
        ('"ContestEnd"', '"%s"' % end),
        ('"MixWWindowTitle"', '"%s"' % title),
        ('"MixWlog"', '"%s"' % log.replace("\\", "\\\\")),
    ]
    return (["Windows Registry Editor Version 5.00", "",
             "[HKEY_CURRENT_USER\\Software\\Kavrel\\Nordvane]"] +
            ["%s=%s" % v for v in values] + [""])


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode()


def file_tree(root):
    """Every file under root with its bytes and modification time."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                files[path] = (f.read(), os.stat(path).st_mtime_ns)
    return files


class Session:
    """A private Xvfb display (optionally with openbox) and private XDG
    folders. Use as a context manager."""

    # Xvfb runs with -noreset: a server reset when the last client leaves
    # would end a window manager and the next program's connection.
    def __init__(self, window_manager=False, with_display=True):
        self.window_manager = window_manager
        self.with_display = with_display
        self.root = tempfile.mkdtemp(prefix="nordvane-e2e-")
        self.config = os.path.join(self.root, "config")
        self.data_home = os.path.join(self.root, "data")
        os.makedirs(self.config)
        os.makedirs(self.data_home)
        self.data = os.path.join(self.data_home, "Nordvane")
        self.settings_file = os.path.join(self.config, "Kavrel", "Nordvane.reg")
        self._procs = []
        self.display = None

    def __enter__(self):
        if self.with_display:
            self._start_xvfb()
            if self.window_manager:
                self._procs.append(subprocess.Popen(
                    ["openbox", "--sm-disable"], env=self.env(),
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
                self.wait_for(lambda: self._wm_ready(), 10, "openbox did not start")
        return self

    def __exit__(self, *exc):
        for proc in reversed(self._procs):
            if proc.poll() is None:
                proc.kill()
            proc.wait()
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def _start_xvfb(self):
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", "-noreset"], pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self._procs.append(proc)
        number = b""
        deadline = time.time() + 20
        while not number.endswith(b"\n") and time.time() < deadline:
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
        os.close(read_fd)
        check(number.strip(), "Xvfb did not start")
        self.display = ":" + number.decode().strip()

    def _wm_ready(self):
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env(),
                             capture_output=True, text=True)
        return "window id" in out.stdout

    def write_settings(self, log, start, end, qso_count=10, title="MixW"):
        """Writes the five settings as the Settings dialog stores them."""
        write_lines(self.settings_file, settings_lines(log, start, end, qso_count, title))

    def make_data_tree(self, used_lines=(), mtime=None):
        """The data folder as the program makes it: the batch folders with
        their "used" folders, and used.log holding used_lines."""
        for sub in ("sent/used", "received/used"):
            os.makedirs(os.path.join(self.data, sub), exist_ok=True)
        write_lines(os.path.join(self.data, "used.log"), list(used_lines), mtime)

    def env(self, **extra):
        env = dict(os.environ)
        env.pop("QT_QPA_PLATFORM", None)
        env["XDG_CONFIG_HOME"] = self.config
        env["XDG_DATA_HOME"] = self.data_home
        env["HOME"] = self.root
        if self.display:
            env["DISPLAY"] = self.display
        else:
            env.pop("DISPLAY", None)
            env.pop("WAYLAND_DISPLAY", None)
        env.update(extra)
        return env

    def start(self, args, **extra_env):
        proc = subprocess.Popen(args, env=self.env(**extra_env), stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True)
        self._procs.append(proc)
        return proc

    @staticmethod
    def wait_for(predicate, timeout, message):
        deadline = time.time() + timeout
        while time.time() < deadline:
            result = predicate()
            if result:
                return result
            time.sleep(0.05)
        raise TestFailure(message)

    def xdotool(self, *args):
        out = subprocess.run(["xdotool", *args], env=self.env(), capture_output=True, text=True)
        return out.stdout.strip()

    def find_windows(self, name, pid=None):
        """Visible windows whose title matches the regular expression; with
        pid, only those of that process."""
        out = self.xdotool("search", "--all", "--onlyvisible",
                           *(["--pid", str(pid)] if pid else []), "--name", name)
        return [w for w in out.split() if w]

    def wait_window(self, name, timeout=30, proc=None, own=False):
        """The first visible window whose title matches; with proc, fails early
        (showing its output) when that process ends first, and with own, takes
        only a window of that process."""
        def found():
            if proc is not None and proc.poll() is not None:
                out, err = proc.communicate()
                raise TestFailure("the program ended with %s before a window titled %r "
                                  "appeared: %s %s" % (proc.returncode, name, out, err))
            return (self.find_windows(name, proc.pid if own else None) or [None])[0]
        return self.wait_for(found, timeout, "no window titled %r appeared" % name)

    def wait_keys_back(self, window, timeout=20):
        """Waits until a send from the window is over, as an operator sees it
        without looking at any one control: the window has the keyboard back
        and shows its texts in black again (while a send runs every window of
        the program is disabled, all its texts grey, and a key is dropped)."""
        def ready():
            if self.xdotool("getwindowfocus") != window:
                return False
            out = subprocess.run(["import", "-window", window, "-colorspace", "gray", "-depth",
                                  "8", "-format", "%[fx:int(255*minima)]", "info:"], env=self.env(),
                                 capture_output=True, text=True)
            return out.stdout.strip().isdigit() and int(out.stdout) < 100
        self.wait_for(ready, timeout, "the send from window %s did not end" % window)

    def window_name(self, window):
        return self.xdotool("getwindowname", window)

    def press(self, window, *keys):
        """Gives the window the focus and presses the keys (xdotool key names)."""
        self.xdotool("windowfocus", "--sync", window)
        self.xdotool("key", "--clearmodifiers", *keys)

    def click(self, window, x, y):
        self.xdotool("mousemove", "--window", window, str(x), str(y))
        self.xdotool("click", "1")

    def screenshot(self, name):
        """Saves the screen as name in TMPDIR (default /tmp), to look at after
        a failure."""
        path = os.path.join(os.environ.get("TMPDIR", "/tmp"), name)
        subprocess.run(["import", "-window", "root", path], env=self.env(), check=False)

    @staticmethod
    def wait_exit(proc, timeout=20):
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise TestFailure("the program did not end")
        return proc.returncode


def run_cases(cases):
    """Runs each function of the list; prints the closing line; exits 1 on failure."""
    failed = 0
    for case in cases:
        try:
            case()
            print("ok   %s" % case.__name__)
        except TestFailure as e:
            failed += 1
            print("FAIL %s: %s" % (case.__name__, e))
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    sys.exit(1 if failed else 0)
