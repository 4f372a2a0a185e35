"""The Debian package, unpacked into a temporary root and never installed: its
files are where they belong, its control data agrees with its changelog, and
its nordvane exports a generated contest exactly as the build tree's binary
does (no display, offscreen).

Usage: package_test.py PACKAGE.deb BUILD_TREE_NORDVANE"""

import gzip
import os
import random
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2e import Session, check, run_cases, write_lines  # noqa: E402

PACKAGE = os.path.abspath(sys.argv[1])
REFERENCE = os.path.abspath(sys.argv[2])

# Every file of the package with its mode; folders are 755, all owned by root.
FILES = {
    "usr/bin/nordvane": 0o755,
    "usr/share/applications/nordvane.desktop": 0o644,
    "usr/share/icons/hicolor/32x32/apps/nordvane.png": 0o644,
    "usr/share/doc/nordvane/README.md": 0o644,
    "usr/share/doc/nordvane/copyright": 0o644,
    "usr/share/doc/nordvane/changelog.Debian.gz": 0o644,
    "usr/share/man/man1/nordvane.1.gz": 0o644,
}


def dpkg_deb(*args):
    return subprocess.run(["dpkg-deb", *args], check=True, capture_output=True,
                          text=True).stdout


def generate_contest(s):
    """The same small contest on every call: a MixW log of 60 contacts, some
    outside the window, and batches of both kinds near their contacts, one of
    them from a station that is not in the log (a leftover)."""
    rng = random.Random(19)
    start = time.mktime((2025, 6, 14, 10, 0, 0, 0, 0, -1))
    calls = ["Q%dA%s" % (n % 10, chr(ord("A") + n)) for n in range(12)]
    contacts = []
    for i in range(60):
        when = start + i * 600 - (7 * 86400 if i < 4 else 0)
        call = rng.choice(calls)
        stamp = time.strftime("%Y%m%d%H%M%S", time.localtime(when))
        contacts.append((call, when, "Q9ME;%s;%s;x;x;x;%d;x;x;x;599;5%d9;%03d;%d;t"
                         % (call, stamp, rng.choice((3580500, 7025000, 14025000)),
                            rng.randrange(10), i + 1, rng.randrange(1, 900))))
    log = os.path.join(s.root, "mixw.log")
    write_lines(log, [line for _, _, line in contacts])
    s.write_settings(log, "2025-06-10 00:00", "2025-06-30 23:59")
    for n in range(8):
        call, when, _ = contacts[8 + n * 6]
        kind = ("sent", "received")[n % 2]
        lines = ["QTC %s %s" % ("for" if kind == "sent" else "from", call),
                 "QTC %d/5 %d/5" % (n + 1, n + 1), ""]
        lines += ["%04d-Q%dZ%s-%d" % (rng.randrange(2400), k, chr(65 + n), k + 1)
                  for k in range(5)]
        write_lines(os.path.join(s.data, kind, "%03d_%s.txt" % (n + 1, call)), lines, when + 120)
    write_lines(os.path.join(s.data, "received", "009_Q0ZZZ.txt"),
          ["QTC from Q0ZZZ", "QTC 9/1 9/1", "", "1000-Q1XX-1"], start + 3600)
    s.make_data_tree()


def tree(folder):
    """Every file under the folder with its bytes."""
    found = {}
    for dirpath, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(dirpath, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def export_run(program, args, setup):
    """Runs program with the arguments (OUT and HEADER standing for paths in a
    fresh home prepared by setup) without a display; returns everything the
    run leaves: exit status, both outputs, the written log and the data tree."""
    with Session(with_display=False) as s:
        setup(s)
        paths = {"OUT": os.path.join(s.root, "log.cbr"),
                 "HEADER": os.path.join(s.root, "header.txt")}
        write_lines(paths["HEADER"],
                    ["START-OF-LOG: 3.0", "CALLSIGN: Q9ME", "CONTEST: WAE-DX-RTTY"])
        proc = s.start([program, *[paths.get(a, a) for a in args]], QT_QPA_PLATFORM="offscreen")
        stdout, stderr = proc.communicate(timeout=60)
        log = None
        if os.path.exists(paths["OUT"]):
            with open(paths["OUT"], "rb") as f:
                log = f.read()
        return proc.returncode, stdout, stderr, log, tree(s.data)


class Unpacked:
    """The package's files under a temporary root."""

    def __enter__(self):
        self.root = tempfile.mkdtemp(prefix="nordvane-package-")
        dpkg_deb("-x", PACKAGE, self.root)
        return self

    def __exit__(self, *exc):
        shutil.rmtree(self.root, ignore_errors=True)
        return False

    def path(self, name):
        return os.path.join(self.root, name)


def files_are_where_they_belong():
    with tempfile.TemporaryFile() as archive:
        subprocess.run(["dpkg-deb", "--fsys-tarfile", PACKAGE], stdout=archive, check=True)
        archive.seek(0)
        members = tarfile.open(fileobj=archive).getmembers()
    files = {}
    for m in members:
        name = os.path.normpath(m.name)
        check((m.uid, m.gid) == (0, 0), "%s is owned by %d:%d" % (name, m.uid, m.gid))
        if m.isdir():
            check(m.mode == 0o755, "folder %s has mode %o" % (name, m.mode))
        else:
            check(m.isfile(), "%s is not a regular file" % name)
            files[name] = m.mode
    check(files == FILES,
          "package files differ: %s" % sorted(set(files.items()) ^ set(FILES.items())))
    with Unpacked() as u:
        with open(u.path("usr/bin/nordvane"), "rb") as f:
            check(f.read(4) == b"\x7fELF", "usr/bin/nordvane is not a program")
        with open(u.path("usr/share/applications/nordvane.desktop")) as f:
            entry = f.read().splitlines()
        check("Exec=nordvane" in entry and "Icon=nordvane" in entry, entry)
        with gzip.open(u.path("usr/share/man/man1/nordvane.1.gz"), "rt") as f:
            manual = f.read()
        check(manual.startswith(".TH NORDVANE 1 ") and "@" not in manual.splitlines()[0],
              manual[:80])


def control_agrees_with_changelog_and_binary():
    fields = {}
    for line in dpkg_deb("-f", PACKAGE).splitlines():
        if not line.startswith(" ") and ":" in line:
            key, value = line.split(":", 1)
            fields[key] = value.strip()
    with Unpacked() as u:
        with gzip.open(u.path("usr/share/doc/nordvane/changelog.Debian.gz"), "rt") as f:
            newest = f.readline()
    check(newest.startswith("nordvane (%s) " % fields.get("Version")),
          "version %s, changelog starts %r" % (fields.get("Version"), newest))
    arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                          text=True).stdout.strip()
    check(fields.get("Architecture") == arch, fields)
    # Computed from the binary by dpkg-shlibdeps: the libraries it links.
    depends = [d.split()[0] for d in fields.get("Depends", "").split(",") if d.strip()]
    for library in ("libc6", "libstdc++6", "libqt6widgets6", "libx11-6", "libxtst6"):
        check(library in depends, "Depends lacks %s: %s" % (library, fields.get("Depends")))
    # The country file the program reads, /usr/share/hamradio-files/cty.dat.
    check("hamradio-files" in depends, "Depends lacks hamradio-files: %s" % fields.get("Depends"))


def no_settings(s):
    pass


EXPORTS = [
    # (arguments, home, exit status the build tree's binary must give)
    (["-export", "OUT"], generate_contest, 0),
    (["/EXPORT", "OUT", "HEADER"], generate_contest, 0),
    (["-export"], generate_contest, 1),
    (["-export", "OUT"], no_settings, 1),
]


def unpacked_export_matches_the_build_tree():
    with Unpacked() as u:
        packaged = u.path("usr/bin/nordvane")
        for args, setup, status in EXPORTS:
            expected = export_run(REFERENCE, args, setup)
            got = export_run(packaged, args, setup)
            check(expected[0] == status, "%s: build tree's binary gave %r" % (args, expected[:3]))
            check(got == expected, "%s: package gave %r, build tree %r"
                  % (args, got[:3], expected[:3]))
            if status == 0:
                log = (expected[3] or b"").decode()
                check(log.count("\r\nQSO: ") == 56 and log.count("\r\nQTC: ") == 40,
                      "%s: unexpected log %r" % (args, log[:200]))


if shutil.which("dpkg-deb") is None or shutil.which("dpkg") is None:
    print("package test skipped: dpkg-deb is not installed (apt-get install dpkg)")
    sys.exit(0)
run_cases([
    files_are_where_they_belong,
    control_agrees_with_changelog_and_binary,
    unpacked_export_matches_the_build_tree,
])
