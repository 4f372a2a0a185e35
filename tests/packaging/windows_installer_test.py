"""Nordvane's Windows downloads under Wine, in a Wine prefix made for the run:
the portable zip unpacked and its program run; the setup run silently, what
it installs (program, texts, Start-menu entry, uninstall entry), a second
install over a changed older one, and the silent uninstaller, which removes
all of that and leaves the operator's settings and batches as they were.

Usage: windows_installer_test.py SETUP_EXE ZIP
(nordvane-VERSION-setup.exe and nordvane-VERSION-win64.zip)"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from e2e import Session, TestFailure, check, run_captured, run_cases  # noqa: E402

if len(sys.argv) != 3:
    sys.exit("usage: windows_installer_test.py SETUP_EXE ZIP")
SETUP = os.path.abspath(sys.argv[1])
ZIP = os.path.abspath(sys.argv[2])
for path in (SETUP, ZIP):
    if not os.path.isfile(path):
        sys.exit("windows_installer_test.py: no file %s" % path)
setup_name = re.fullmatch(r"nordvane-(\d+\.\d+\.\d+)-setup\.exe", os.path.basename(SETUP))
zip_name = re.fullmatch(r"nordvane-(\d+\.\d+\.\d+)-win64\.zip", os.path.basename(ZIP))
if not setup_name or not zip_name or setup_name.group(1) != zip_name.group(1):
    sys.exit("windows_installer_test.py: expected nordvane-VERSION-setup.exe and "
             "nordvane-VERSION-win64.zip of one version, got %s and %s"
             % (os.path.basename(SETUP), os.path.basename(ZIP)))
VERSION = setup_name.group(1)

PROJECT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
SHIPPED = ["nordvane.exe", "README.txt", "COPYING.txt", "THIRD-PARTY-NOTICES.txt", "MASTER.SCP",
           "cty.dat"]
# The Super Check Partial list and the country file shipped beside the
# program, as Debian's hamradio-files has them.
PACKAGED_DATA = [("MASTER.SCP", "/usr/share/hamradio-files/MASTER.SCP"),
                 ("cty.dat", "/usr/share/hamradio-files/cty.dat")]
INSTALL_DIR = "C:\\Program Files\\Nordvane"
UNINSTALL_KEY = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Nordvane"
SETTINGS_KEY = "HKCU\\Software\\Kavrel\\Nordvane"
WINE_TIMEOUT = 120  # seconds for any one Wine command

ROOT = tempfile.mkdtemp(prefix="nordvane-installer-")
ENV = dict(os.environ, WINEPREFIX=os.path.join(ROOT, "wineprefix"), WINEDEBUG="-all",
           # No .NET or Gecko prompts, and no menu entries or icons written
           # into the Linux desktop for the Start-menu shortcut.
           WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d",
           HOME=os.path.join(ROOT, "home"))
for name in ("DISPLAY", "WAYLAND_DISPLAY"):
    ENV.pop(name, None)
os.makedirs(ENV["HOME"])
DRIVE_C = os.path.join(ENV["WINEPREFIX"], "drive_c")
PROGRAM_DIR = os.path.join(DRIVE_C, "Program Files", "Nordvane")
SHORTCUT = os.path.join(DRIVE_C, "ProgramData", "Microsoft", "Windows", "Start Menu",
                        "Programs", "Nordvane.lnk")
# The files as the zip has them: what the setup must install too.
ZIP_DIR = os.path.join(ROOT, "unpacked")


def wine(*args, check_exit=True):
    try:
        out = run_captured(["wine", *args], env=ENV, timeout=WINE_TIMEOUT)
    except subprocess.TimeoutExpired:
        raise TestFailure("wine %s did not end within %d s" % (" ".join(args), WINE_TIMEOUT))
    if check_exit and out.returncode != 0:
        raise TestFailure("wine %s exited with %d: %s %s"
                          % (" ".join(args), out.returncode, out.stdout.decode(errors="replace"),
                             out.stderr.decode(errors="replace")))
    return out


def wineserver_wait():
    subprocess.run(["wineserver", "-w"], env=ENV, timeout=WINE_TIMEOUT, check=True)


def reg_values(key):
    """The values of a registry key as {name: (type, data)}, or None when the
    key does not exist."""
    out = wine("reg", "query", key, check_exit=False)
    if out.returncode != 0:
        return None
    values = {}
    for line in out.stdout.decode(errors="replace").splitlines():
        m = re.match(r"^ {4}(.*?) {4}(REG_\w+) {4}(.*)$", line.rstrip("\r"))
        if m:
            values[m.group(1)] = (m.group(2), m.group(3))
    return values


def unix_path(windows_path):
    out = run_captured(["winepath", "-u", windows_path], env=ENV, timeout=WINE_TIMEOUT, text=True)
    check(out.returncode == 0, "winepath cannot place %s" % windows_path)
    return out.stdout.strip()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def shortcut_target(path):
    """The target path (LinkInfo's local base path) and the arguments of a
    Windows shortcut file."""
    data = read(path)
    check(data[:4] == b"L\0\0\0", "%s is no shortcut file" % path)
    flags = struct.unpack_from("<I", data, 0x14)[0]
    pos = 0x4C
    if flags & 0x1:  # HasLinkTargetIDList
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    check(flags & 0x2, "the shortcut has no target path")  # HasLinkInfo
    info_size, _, _, _, base_offset = struct.unpack_from("<5I", data, pos)
    target = data[pos + base_offset:data.index(b"\0", pos + base_offset)].decode("latin-1")
    pos += info_size
    strings = []
    for bit in (0x4, 0x8, 0x10, 0x20):  # name, relative path, working dir, arguments
        if flags & bit:
            count = struct.unpack_from("<H", data, pos)[0]
            strings.append(data[pos + 2:pos + 2 + 2 * count].decode("utf-16-le").rstrip("\0"))
            pos += 2 + 2 * count
        else:
            strings.append("")
    return target, strings[3]


def configure(contest="DARC Hell Contest"):
    """The settings an operator's first Save in the Settings window leaves,
    with an empty MixW log: the store is empty, so -check finds nothing."""
    log = unix_path("C:\\MixW\\empty.log")
    os.makedirs(os.path.dirname(log), exist_ok=True)
    open(log, "wb").close()
    for name, kind, value in (("QSOCount", "REG_DWORD", "10"),
                              ("ContestStart", "REG_SZ", "2025-06-14 00:00"),
                              ("ContestEnd", "REG_SZ", "2025-06-15 23:59"),
                              ("MixWWindowTitle", "REG_SZ", "MixW"),
                              ("MixWlog", "REG_SZ", "C:\\MixW\\empty.log"),
                              ("Contest", "REG_SZ", contest)):
        wine("reg", "add", SETTINGS_KEY, "/v", name, "/t", kind, "/d", value, "/f")


def program_check(exe_windows_path):
    # Under the WAE the check loads the country file beside the program, and
    # fails (2) without it.
    for contest in ("DARC Hell Contest", "DARC-WAEDC-RTTY"):
        configure(contest)
        out = wine(exe_windows_path, "-check", check_exit=False)
        check(out.returncode == 0, "%s -check (%s) exited with %d on an empty store: %s %s"
              % (exe_windows_path, contest, out.returncode, out.stdout.decode(errors="replace"),
                 out.stderr.decode(errors="replace")))
    configure()


def check_installed_files():
    check(os.path.isdir(PROGRAM_DIR), "no folder %s" % INSTALL_DIR)
    names = sorted(os.listdir(PROGRAM_DIR))
    check(names == sorted(SHIPPED + ["Uninstall.exe"]),
          "%s holds %s" % (INSTALL_DIR, names))
    for name in SHIPPED:
        check(read(os.path.join(PROGRAM_DIR, name)) == read(os.path.join(ZIP_DIR, name)),
              "the installed %s differs from the zip's" % name)


def make_prefix():
    run_captured(["wineboot", "-i"], env=ENV, timeout=WINE_TIMEOUT)
    wineserver_wait()
    check(os.path.isdir(DRIVE_C), "wineboot made no Wine prefix")


def portable_zip_runs_where_unpacked():
    with zipfile.ZipFile(ZIP) as z:
        names = sorted(n for n in z.namelist() if not n.endswith("/"))
        check(names == sorted("Nordvane/" + n for n in SHIPPED), "the zip holds %s" % names)
        check(z.testzip() is None, "the zip is damaged")
        z.extractall(ROOT)
    os.rename(os.path.join(ROOT, "Nordvane"), ZIP_DIR)
    # The project's texts, with Windows' line ends.
    for name, source in (("README.txt", "README.md"), ("COPYING.txt", "COPYING"),
                         ("THIRD-PARTY-NOTICES.txt",
                          os.path.join("packaging", "windows", "THIRD-PARTY-NOTICES.txt"))):
        expected = read(os.path.join(PROJECT, source)).replace(b"\r\n", b"\n")
        check(read(os.path.join(ZIP_DIR, name)) == expected.replace(b"\n", b"\r\n"),
              "the zip's %s is not %s with Windows' line ends" % (name, source))
    for name, packaged in PACKAGED_DATA:
        check(read(os.path.join(ZIP_DIR, name)) == read(packaged),
              "the zip's %s is not %s" % (name, packaged))
    program_check(os.path.join(ZIP_DIR, "nordvane.exe"))


def silent_install():
    wine(SETUP, "/S")
    wineserver_wait()
    check_installed_files()
    program_check(INSTALL_DIR + "\\nordvane.exe")


def start_menu_entry_opens_settings():
    check(os.path.isfile(SHORTCUT), "no Nordvane.lnk in the all-users Start menu")
    target, arguments = shortcut_target(SHORTCUT)
    check(target.lower() == (INSTALL_DIR + "\\nordvane.exe").lower(),
          "the shortcut points at %r" % target)
    check(arguments == "", "the shortcut passes %r, not nothing (the Settings window)" % arguments)


def uninstall_entry():
    values = reg_values(UNINSTALL_KEY)
    check(values is not None, "no key %s" % UNINSTALL_KEY)
    expected = {
        "DisplayName": "Nordvane",
        "DisplayVersion": VERSION,
        "Publisher": "Kavrel",
        "DisplayIcon": INSTALL_DIR + "\\nordvane.exe,0",
        "InstallLocation": INSTALL_DIR,
        "UninstallString": '"%s\\Uninstall.exe"' % INSTALL_DIR,
        "QuietUninstallString": '"%s\\Uninstall.exe" /S' % INSTALL_DIR,
    }
    for name, data in expected.items():
        check(values.get(name) == ("REG_SZ", data), "%s is %s, not %r"
              % (name, values.get(name), data))
    for name in ("NoModify", "NoRepair"):
        check(values.get(name) == ("REG_DWORD", "0x1"), "%s is %s" % (name, values.get(name)))
    check(values.get("EstimatedSize", ("",))[0] == "REG_DWORD", "no EstimatedSize")
    size_kb = int(values["EstimatedSize"][1], 16)
    files_kb = sum(os.path.getsize(os.path.join(PROGRAM_DIR, n))
                   for n in os.listdir(PROGRAM_DIR)) / 1024
    check(abs(size_kb - files_kb) <= 4, "EstimatedSize is %d KB, the files take %.0f KB"
          % (size_kb, files_kb))


# The operator's own things, made before the update and the removal.
BATCH_LINES = b"QTC from 9A1HA\r\nQTC 3/10 3/10\r\n\r\n1209-9A1HA-035\r\n"


def batch_file():
    return os.path.join(unix_path(wine("cmd", "/c", "echo %APPDATA%").stdout.decode().strip()),
                        "Nordvane", "received", "003_9A1HA.txt")


def make_operator_things():
    wine("reg", "add", SETTINGS_KEY, "/v", "BatchSize", "/t", "REG_SZ", "/d", "7", "/f")
    path = batch_file()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(BATCH_LINES)


def check_operator_things():
    values = reg_values(SETTINGS_KEY)
    check(values is not None and values.get("BatchSize") == ("REG_SZ", "7"),
          "the operator's setting is gone or changed: %s" % values)
    path = batch_file()
    check(os.path.isfile(path) and read(path) == BATCH_LINES,
          "the operator's batch file is gone or changed")


def install_over_older_version():
    # An older version as the update finds it: another program and version.
    with open(os.path.join(PROGRAM_DIR, "nordvane.exe"), "wb") as f:
        f.write(b"MZ older program")
    wine("reg", "add", UNINSTALL_KEY, "/v", "DisplayVersion", "/t", "REG_SZ", "/d", "0.0.1", "/f")
    make_operator_things()
    wine(SETUP, "/S")
    wineserver_wait()
    check_installed_files()
    check(reg_values(UNINSTALL_KEY).get("DisplayVersion") == ("REG_SZ", VERSION),
          "the uninstall entry still names the older version")
    check(os.path.isfile(SHORTCUT), "the Start-menu entry is gone after the update")
    check_operator_things()


def silent_uninstall_keeps_settings_and_data():
    # The uninstaller copies itself away and returns at once; what it does is
    # done when its entry has left the installed programs.
    wine(INSTALL_DIR + "\\Uninstall.exe", "/S")
    Session.wait_for(lambda: reg_values(UNINSTALL_KEY) is None, 60,
                     "the uninstall entry is still there a minute after the uninstaller ran")
    wineserver_wait()
    check(not os.path.exists(PROGRAM_DIR), "%s is still there: %s"
          % (INSTALL_DIR, os.listdir(PROGRAM_DIR) if os.path.isdir(PROGRAM_DIR) else ""))
    check(not os.path.exists(SHORTCUT), "the Start-menu entry is still there")
    check_operator_things()


def main():
    try:
        try:
            make_prefix()
        except (TestFailure, subprocess.SubprocessError) as e:
            print("FAIL Wine prefix: %s" % e)
            print("0 passed, 1 failed")
            sys.exit(1)
        run_cases([portable_zip_runs_where_unpacked, silent_install,
                   start_menu_entry_opens_settings, uninstall_entry,
                   install_over_older_version, silent_uninstall_keeps_settings_and_data])
    finally:
        subprocess.run(["wineserver", "-k"], env=ENV, capture_output=True)
        shutil.rmtree(ROOT, ignore_errors=True)


if __name__ == "__main__":
    main()
