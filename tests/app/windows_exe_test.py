"""nordvane.exe as Windows and Explorer see it: a GUI-subsystem program (no
console window of its own when MixW starts it), importing only DLLs that
every Windows has (so it runs with nothing beside it), with the program's
icon and a version resource naming the product and its version.

    windows_exe_test.py NORDVANE_EXE VERSION
"""
import sys

import pefile

# DLLs of Windows itself (and the C runtime every Windows ships).
SYSTEM_DLLS = {
    "advapi32.dll", "comdlg32.dll", "d3d11.dll", "d3d9.dll", "dwmapi.dll", "dwrite.dll",
    "dxgi.dll", "gdi32.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll", "netapi32.dll",
    "ole32.dll", "oleaut32.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "userenv.dll", "uxtheme.dll", "version.dll", "winmm.dll", "ws2_32.dll", "wtsapi32.dll",
    "mpr.dll", "authz.dll", "rpcrt4.dll", "crypt32.dll", "bcrypt.dll", "opengl32.dll",
    "shcore.dll", "d2d1.dll", "d3d12.dll", "dcomp.dll",
}
RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def version_strings(pe):
    strings = {}
    for info in getattr(pe, "FileInfo", []) or []:
        for entry in info:
            for table in getattr(entry, "StringTable", []):
                strings.update({k.decode(): v.decode() for k, v in table.entries.items()})
    return strings


def main():
    exe, version = sys.argv[1], sys.argv[2]
    pe = pefile.PE(exe, fast_load=True)
    pe.parse_data_directories(directories=[
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"],
        pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_RESOURCE"]])
    check(pe.OPTIONAL_HEADER.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
          "the subsystem is %d, not Windows GUI" % pe.OPTIONAL_HEADER.Subsystem)
    check(pe.FILE_HEADER.Machine == pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"],
          "not a 64-bit program")
    imported = sorted({e.dll.decode().lower() for e in pe.DIRECTORY_ENTRY_IMPORT})
    foreign = [d for d in imported if d not in SYSTEM_DLLS and not d.startswith("api-ms-win-")]
    check(not foreign, "it needs DLLs that Windows does not have: %s" % foreign)

    resources = getattr(pe, "DIRECTORY_ENTRY_RESOURCE", None)
    types = {e.id for e in resources.entries} if resources else set()
    check({RT_ICON, RT_GROUP_ICON} <= types, "no icon resource (resource types %s)" % types)
    check(RT_VERSION in types, "no version resource")
    strings = version_strings(pe)
    check(strings.get("ProductName") == "Nordvane", "ProductName %r" % strings.get("ProductName"))
    check(strings.get("FileVersion") == version,
          "FileVersion %r, not %r" % (strings.get("FileVersion"), version))
    check(bool(strings.get("FileDescription")), "no FileDescription")
    fixed = pe.VS_FIXEDFILEINFO[0] if hasattr(pe, "VS_FIXEDFILEINFO") else None
    numbers = [int(n) for n in version.split(".")] + [0] * 4
    if fixed is not None:
        check((fixed.FileVersionMS, fixed.FileVersionLS) ==
              ((numbers[0] << 16) | numbers[1], (numbers[2] << 16) | numbers[3]),
              "the numeric file version is not %s" % version)
    else:
        check(False, "no fixed file version")

    if failures:
        sys.exit(1)
    print("ok")


main()
