"""The real nordvane binary under Xvfb as a screen reader reads it: through
the accessibility bus (AT-SPI, Debian at-spi2-core) on a private session bus,
with pyatspi (python3-pyatspi, gir1.2-atspi-2.0).

    accessibility_e2e.py NORDVANE SUPPORT_FOLDER
"""

import os
import subprocess
import sys

sys.path.insert(0, sys.argv[2])
from e2e import Session, TestFailure, check, run_cases, write_lines  # noqa: E402

NORDVANE = sys.argv[1]
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
# python3-pyatspi installs for Debian's own interpreter, whichever python3
# runs this script.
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
    except Exception:
        return None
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
    """A private session bus with the accessibility bus launched on it."""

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
        out = subprocess.run([READER_PYTHON, "-c", READER, app_name], env=self.env(),
                             capture_output=True, text=True, timeout=60)
        check(out.returncode == 0, "reading the accessibility tree failed: %s" % out.stderr)
        import json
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
    """{name: role} of everything in the window."""
    return {node["name"]: node["role"] for node in nodes(win) if node["name"]}


def receive_rows_are_named():
    with Session() as s, AccessibilityBus(s) as bus:
        s.write_settings(os.path.join(s.root, "mixw.log"), "2025-06-14 00:00", "2025-06-15 23:59")
        s.make_data_tree()
        # A check list that knows the sender, so no mark changes the status
        # line while it is read.
        write_lines(os.path.join(s.data, "MASTER.SCP"), ["Q2XYZ"])
        proc = bus.start([NORDVANE, "-receive", "q2xyz"])
        s.wait_window("^Nordvane - Receive$", proc=proc)
        win = window(bus, "Nordvane - Receive", proc)
        names = named(win)
        expected = {"QTC from": "text", "QTC no.": "text", "AGN HEADER?": "push button"}
        for row in range(1, 11):
            expected.update({"Row %d UTC" % row: "text", "Row %d call" % row: "text",
                             "Row %d number" % row: "text", "AGN row %d" % row: "push button",
                             "CFM row %d" % row: "push button"})
        missing = {name: role for name, role in expected.items() if names.get(name) != role}
        check(not missing, "not found as named: %s; the window shows %s" % (missing, names))
        # Every label reads as the text it shows, the count line too; the
        # paste's status line, empty, reads as nothing.
        labels = sorted(node["name"] for node in nodes(win) if node["role"] == "label")
        shown = sorted(["Q2XYZ: 0 of 10 QTCs exchanged", "QTC from", "QTC no.", "UTC", "CALL",
                        "NR", ""] + ["#%d" % row for row in range(1, 11)])
        check(labels == shown, "the labels read %s, show %s" % (labels, shown))


def contact(call, minute, nr):
    return ("Q9ME;%s;202506141%03d30;x;x;x;14025000;x;x;x;599;599;001;%s;tail"
            % (call, minute, nr))


def send_batch_reads_as_a_table():
    with Session() as s, AccessibilityBus(s) as bus:
        log = os.path.join(s.root, "mixw.log")
        write_lines(log, [contact("Q1A" + chr(ord("A") + i), 10 + i, "%03d" % (i + 1))
                          for i in range(3)])
        s.write_settings(log, "2025-06-14 00:00", "2025-06-15 23:59", qso_count=10)
        s.make_data_tree()
        proc = bus.start([NORDVANE, "-send", "Q1ABC"])
        s.wait_window("^Nordvane - Send$", proc=proc)
        win = window(bus, "Nordvane - Send", proc)
        tables = [node for node in nodes(win) if node["role"] == "table"]
        check(len(tables) == 1, "one table expected, found %s" % tables)
        table = tables[0]
        check("table_error" not in table, table.get("table_error"))
        check(table["columns"] == 3, "columns: %s" % table["columns"])
        check(table["headers"] == ["UTC", "CALL", "NR"], "headers: %s" % table["headers"])
        rows = [row for row in table["cells"] if any(row)]
        check(rows == [["1010", "Q1AA", "001"], ["1011", "Q1AB", "002"],
                       ["1012", "Q1AC", "003"]], "cells: %s" % table["cells"])
        names = named(win)
        check(names.get("Call:") == "text" and names.get("Include") == "spin button",
              "Call and Include fields: %s" % names)


run_cases([receive_rows_are_named, send_batch_reads_as_a_table])
