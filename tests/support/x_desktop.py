"""Pieces the desktop tests of the transmit bridge share: a private Xvfb,
openbox on it, the processes a test starts, and its checks."""
import os
import select
import subprocess
import time

TIMEOUT = 10.0  # a test may set its own

started = []  # every process the test started, for it to end at the end
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what, flush=True)


def wait_until(predicate, what, timeout=None):
    deadline = time.monotonic() + (TIMEOUT if timeout is None else timeout)
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(0.01)
    raise RuntimeError("timed out waiting for " + what)


def start(args, env, **kwargs):
    p = subprocess.Popen(args, env=env, **kwargs)
    started.append(p)
    return p


def slurp(path):
    """The file's bytes as text; empty while it does not exist."""
    try:
        with open(path, "rb") as f:
            return f.read().decode("latin-1")
    except FileNotFoundError:
        return ""


def start_xvfb(env, screen):
    """Starts a private Xvfb with a screen of that size ("800x600x24") and
    returns its display name."""
    read_fd, write_fd = os.pipe()
    start(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen,
           "-nolisten", "tcp", "-noreset"], env, pass_fds=(write_fd,), stderr=subprocess.DEVNULL)
    os.close(write_fd)
    # Xvfb writes the number and the line end separately, and ends when the
    # pipe closes before both are read.
    number = b""
    deadline = time.monotonic() + TIMEOUT
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_fd], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(read_fd, 16) if ready else b""
        if not chunk:
            break
        number += chunk
    os.close(read_fd)
    if not number.endswith(b"\n"):
        raise RuntimeError("Xvfb did not start")
    return ":" + number.decode().strip()


def start_openbox(env):
    start(["openbox", "--sm-disable"], env, stderr=subprocess.DEVNULL)
    wait_until(lambda: root_windows(env, "_NET_SUPPORTING_WM_CHECK"), "openbox")


def root_windows(env, prop):
    """The windows a property of the root window lists."""
    out = subprocess.run(["xprop", "-root", prop], env=env, capture_output=True,
                         text=True).stdout
    if "#" not in out:
        return []
    return [int(w.strip(), 16) for w in out.split("#", 1)[1].split(",") if w.strip()]
