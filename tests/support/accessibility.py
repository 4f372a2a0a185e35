"""The program as a screen reader reads it: the accessibility bus (AT-SPI,
Debian at-spi2-core) on a private session bus, read with pyatspi
(python3-pyatspi, gir1.2-atspi-2.0)."""

import json
import subprocess

from e2e import TestFailure, check

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# python3-pyatspi installs for Debian's own interpreter, whichever python3
# runs the test.
READER_PYTHON = "/usr/bin/python3"

# Asked in a child process: libatspi connects once, to the bus of the
# environment it starts in, and caches what it read.
READER = r"""
import json, sys
import pyatspi

def walk(node, depth=0):
    if node is None or depth > 40:
        return None
    try:
        item = {"role": node.getRoleName(), "name": node.name or "", "children": []}
        item["showing"] = node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return None
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        item["extents"] = [box.x, box.y, box.width, box.height]
    except Exception:
        item["extents"] = None
    if item["role"] == "table":
        try:
            table = node.queryTable()
            item["columns"] = table.nColumns
            item["rows"] = table.nRows
            item["cells"] = [[(table.getAccessibleAt(r, c).name or "")
                              for c in range(table.nColumns)] for r in range(table.nRows)]
            item["headers"] = [(table.getColumnDescription(c) or "")
                               for c in range(table.nColumns)]
        except Exception as e:
            item["table_error"] = str(e)
        return item
    for i in range(node.childCount):
        child = walk(node.getChildAtIndex(i), depth + 1)
        if child is not None:
            item["children"].append(child)
    return item

desktop = pyatspi.Registry.getDesktop(0)
apps = []
for i in range(desktop.childCount):
    app = desktop.getChildAtIndex(i)
    if app is not None and (app.name or "").lower() == sys.argv[1].lower():
        apps.append(walk(app))
print(json.dumps(apps))
"""


class AccessibilityBus:
    """A private session bus with the accessibility bus launched on it, for
    the session s (an e2e.Session)."""

    def __init__(self, s):
        self.s = s

    def __enter__(self):
        self.bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.bus.stdout.readline().strip()
        check(self.address, "dbus-daemon did not start")
        self.launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                                         env=self.env(), stdout=subprocess.DEVNULL,
                                         stderr=subprocess.DEVNULL)
        self.s.wait_for(self._launched, 20, "the accessibility bus did not start")
        return self

    def __exit__(self, *exc):
        for proc in (self.launcher, self.bus):
            if proc.poll() is None:
                proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        return False

    def env(self, **extra):
        return self.s.env(DBUS_SESSION_BUS_ADDRESS=self.address, **extra)

    def _launched(self):
        out = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                              "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=self.env(),
                             capture_output=True, text=True)
        return out.returncode == 0 and "unix:" in out.stdout

    def start(self, args):
        """The program with its accessibility on whatever the desktop says."""
        proc = subprocess.Popen(args, env=self.env(QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                                                   QT_ACCESSIBILITY="1"),
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.s._procs.append(proc)
        return proc

    def tree(self, app_name):
        """The program's accessibility tree: nodes with role, name, whether
        they are showing, extents (x, y, width, height on the screen) and
        children; a table also with its columns, rows, cells and headers."""
        out = subprocess.run([READER_PYTHON, "-c", READER, app_name], env=self.env(),
                             capture_output=True, text=True, timeout=60)
        check(out.returncode == 0, "reading the accessibility tree failed: %s" % out.stderr)
        return json.loads(out.stdout)


def nodes(item):
    yield item
    for child in item.get("children", []):
        yield from nodes(child)


def window(bus, title, proc):
    """The program's window titled title, as the accessibility tree shows it."""
    def found():
        if proc.poll() is not None:
            out, err = proc.communicate()
            raise TestFailure("the program ended with %s: %s %s" % (proc.returncode, out, err))
        for app in bus.tree("nordvane"):
            for node in nodes(app):
                if node["name"] == title and node["role"] in ("dialog", "frame", "window"):
                    return node
        return None
    return bus.s.wait_for(found, 30, "no window %r in the accessibility tree" % title)


def named(win):
    """{name: role} of everything in the window that has a name."""
    return {node["name"]: node["role"] for node in nodes(win) if node["name"]}


def heard_labels(win):
    """The names of the labels a screen reader reads in the window: those
    showing."""
    return [node["name"] for node in nodes(win) if node["role"] == "label" and node["showing"]]
