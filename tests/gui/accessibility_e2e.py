"""The real nordvane binary under Xvfb as a screen reader reads it: through
the accessibility bus (AT-SPI, Debian at-spi2-core) on a private session bus,
with pyatspi (python3-pyatspi, gir1.2-atspi-2.0).

    accessibility_e2e.py NORDVANE SUPPORT_FOLDER
"""

import os
import sys

sys.path.insert(0, sys.argv[2])
from e2e import Session, check, run_cases, write_lines  # noqa: E402
from accessibility import AccessibilityBus, heard_labels, named, nodes, window  # noqa: E402

NORDVANE = sys.argv[1]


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
        # Every label reads as the text it shows, the count line too (once
        # the country joins it, after the window is on screen); the paste's
        # status line, empty, reads as nothing.
        win = s.wait_for(lambda: next((w for w in [window(bus, "Nordvane - Receive", proc)]
                                       if any(n["name"].startswith("Q2XYZ (") for n in nodes(w)
                                              if n["role"] == "label")), None),
                         10, "the count line shows no country")
        labels = sorted(node["name"] for node in nodes(win) if node["role"] == "label")
        shown = sorted(["Q2XYZ (country unknown): 0 of 10 QTCs exchanged", "QTC from", "QTC no.", "UTC", "CALL",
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
        # The labels read as they show; the count line too, and the note
        # under the table only while it shows.
        s.wait_for(lambda: any(label.startswith("Q1ABC (") for label in
                               heard_labels(window(bus, "Nordvane - Send", proc))),
                   10, "the count line shows no country")
        labels = heard_labels(window(bus, "Nordvane - Send", proc))
        expected = ["Include", "QSOs (3 found in log)", "Call:", "Q1ABC (country unknown): 0 of 10 QTCs exchanged",
                    "QTC for Q1ABC\r\nQTC 1/3 1/3"]
        check(sorted(labels) == sorted(expected), "labels read: %s" % labels)
        # Another call typed into Call, which has the keyboard.
        s.press(s.wait_window("^Nordvane - Send$", proc=proc), "p")
        note = "Call or Include changed: Generate again to send or save."

        def note_heard():
            return note in heard_labels(window(bus, "Nordvane - Send", proc))
        s.wait_for(note_heard, 20, "the note is not read: %s"
                   % heard_labels(window(bus, "Nordvane - Send", proc)))


run_cases([receive_rows_are_named, send_batch_reads_as_a_table])
