"""THIRD-PARTY-NOTICES.txt against the static Qt for Windows that nordvane.exe
links: the notices are of that Qt's version, name every library Qt bundled
into it (each libQt6Bundled*.a) and every piece of outside code compiled into
Qt's own libraries (found by its functions), and name nothing of that kind
that is not there. A Qt module or plugin the notices were not written for
fails too, as it may bring code of its own. Each data file shipped beside
nordvane.exe has a notice of its own, of the release shipped.

Usage: notices_test.py NOTICES QT_PREFIX
(QT_PREFIX: the installed Qt, or its build folder, whose lib/ and plugins/
hold the same libraries.)"""

import glob
import os
import re
import subprocess
import sys

NM = "x86_64-w64-mingw32-nm"

# The Qt libraries and plugins the notices were written for. nordvane.exe
# does not link Qt Test (only the tests do), nor the minimal platform plugin,
# which brings no outside code either. The offscreen and Direct2D plugins are
# no longer built; they stay known so an older Qt is read the same way.
KNOWN_LIBRARIES = {"Core", "Gui", "Widgets", "EntryPoint", "Test", "DeviceDiscoverySupport",
                   "FbSupport"}
KNOWN_PLUGINS = {"qwindows", "qwindowsvistastyle", "qgif", "qico", "qminimal", "qoffscreen",
                 "qdirect2d"}
# The libraries Qt can bundle, by their notice's name and their archive's.
# A notice of one (its title: the name and a version) stands only while
# the archive is there.
BUNDLED = [("PCRE2", "Pcre2"), ("zlib", "Zlib"), ("libpng", "Libpng"), ("HarfBuzz", "Harfbuzz"),
           ("FreeType", "Freetype"), ("libjpeg", "Libjpeg")]
NOT_LINKED = {"libQt6Test.a"}

# Outside code and data compiled into Qt's own libraries: the notices' name
# for it and a function or table that only it defines.
COMPILED_IN = [
    ("double-conversion", "double_conversion"),
    ("MD4C", "md_parse"),
    ("TinyCBOR", "cbor_encode_negative_int"),
    ("Easing Equations", "easeOutBounce_helper"),
    ("SHA-1", "sha1ProcessChunk"),
    ("MD5", "MD5Transform"),
    ("MD4", "md4_context"),
    ("Keccak", "KeccakExtract"),
    ("RFC 6234", "SHA384_512ProcessMessageBlock"),
    ("BLAKE2", "blake2b_compress"),
    ("SipHash", "siphash"),
    ("SLJIT", "sljit_generate_code"),
    ("Unicode Character Database", "uc_properties"),
    ("CLDR", "locale_data"),
    ("anti-aliasing rasterizer", "gray_raster_render"),
    ("X Server", "miRegionOp"),
    ("Smooth Scaling", "qt_qimageScaleAARGBA_up_xy"),
    ("Adobe Glyph List", "unicode_to_agl_map"),  # with PDF only
    ("WebGradients", "qt_preset_gradient_stops"),
]
# Files Qt's resources (qrc_*.obj) carry, by the name rcc stores them under.
RESOURCES = [("sRGB colour profile", "sRGB2014.icc")]
# Files shipped beside nordvane.exe under a licence of their own: the
# notices' title, its licence and words its notice must hold (the copyright
# and the licence's grant, as Debian's copyright file of the package has them).
BESIDE = [("Country Files' cty.dat", "MIT",
           ["Copyright (C) 1994- Jim Reisert AD1C",
            "Permission is hereby granted, free of charge, to any person obtaining a copy",
            "The above copyright notice and this permission notice shall be included in all"])]

# Data files shipped beside nordvane.exe (packaging/windows/package.sh): the
# file, and the release its notice's title must name, read from the file.
SHIPPED_DATA = [("MASTER.SCP", "/usr/share/hamradio-files/MASTER.SCP",
                 r"^# Release (\d{4}\.\d{2}\.\d{2})")]

counts = {"passed": 0, "failed": 0}


def result(ok, message):
    counts["passed" if ok else "failed"] += 1
    print(("ok   " if ok else "FAIL ") + message)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: notices_test.py NOTICES QT_PREFIX")
    notices_path, prefix = sys.argv[1:]
    if not os.path.isfile(notices_path):
        sys.exit("notices_test.py: no notices file %s" % notices_path)
    version = None
    for path in glob.glob(os.path.join(prefix, "lib", "cmake", "Qt6", "Qt6ConfigVersion*.cmake")):
        with open(path, encoding="utf-8") as f:
            m = re.search(r'set\(PACKAGE_VERSION "([0-9.]+)"\)', f.read())
        version = version or (m and m.group(1))
    if not version:
        sys.exit("notices_test.py: %s is no Qt 6 (no version in lib/cmake/Qt6)" % prefix)
    with open(notices_path, encoding="utf-8") as f:
        notices = f.read()
    # A notice's title is the line above its "Licence:" line.
    lines = notices.splitlines()
    titles = [lines[i - 1] for i in range(1, len(lines)) if lines[i].startswith("Licence: ")]
    if not titles:
        sys.exit("notices_test.py: %s has no titled notice (a title line over \"Licence: ...\")"
                 % notices_path)

    def named(name):
        word = re.compile(r"(?<!\w)%s(?!\w)" % re.escape(name), re.IGNORECASE)
        return any(word.search(t) for t in titles)

    qt_titles = [t for t in titles if re.match(r"Qt \d", t)]
    result([re.match(r"Qt ([0-9.]+)", t).group(1) for t in qt_titles] == [version],
           "the notices are for %s, the Qt is %s" % (qt_titles, version))

    archives = sorted(glob.glob(os.path.join(prefix, "lib", "libQt6*.a")))
    plugins = sorted(glob.glob(os.path.join(prefix, "plugins", "*", "lib*.a")))
    if not archives:
        sys.exit("notices_test.py: no libQt6*.a in %s/lib" % prefix)
    own = []
    for path in archives:
        name = os.path.basename(path)[len("libQt6"):-len(".a")]
        if name.startswith("Bundled"):
            library = name[len("Bundled"):]
            result(named(library), "%s: %s" % (os.path.basename(path), (
                "a notice names %s" if named(library) else "no notice names %s") % library))
        elif name not in KNOWN_LIBRARIES:
            result(False, "Qt has a library the notices were not written for: %s; name what "
                   "it contains in the notices and add it to KNOWN_LIBRARIES"
                   % os.path.basename(path))
        elif os.path.basename(path) not in NOT_LINKED:
            own.append(path)
    for path in plugins:
        name = os.path.basename(path)[len("lib"):-len(".a")]
        if name not in KNOWN_PLUGINS:
            result(False, "Qt has a plugin the notices were not written for: %s; name what "
                   "it contains in the notices and add it to KNOWN_PLUGINS" % path)
        else:
            own.append(path)

    bundled = [p for p in archives if "Bundled" in p]
    for name, archive in BUNDLED:
        present = any(os.path.basename(a).lower() == ("libQt6Bundled%s.a" % archive).lower()
                      for a in bundled)
        titled = any(re.match(r"%s \d" % re.escape(name), t) for t in titles)
        if titled and not present:
            result(False, "%s: a notice names it, but Qt has no libQt6Bundled%s.a" % (name, archive))
    symbols = subprocess.run([NM, "-C", *own, *bundled], capture_output=True, text=True,
                             check=True).stdout
    resources = b""
    for folder, _, names in os.walk(prefix):
        for name in names:
            if name.startswith("qrc_") and name.endswith(".obj"):
                with open(os.path.join(folder, name), "rb") as f:
                    resources += f.read()

    def check_contained(name, found, what):
        result(found == named(name), "%s: %s, %s" % (
            name, "in Qt" if found else "not in Qt (no %s)" % what,
            "named in the notices" if named(name) else "named in no notice"))

    for name, identifier in COMPILED_IN:
        # As nm -C shows it, or mangled (its length before it) in a section's name.
        pattern = r"(?<![A-Za-z_])%s(?![A-Za-z0-9_])|(?<!\d)%d%s" % (
            identifier, len(identifier), identifier)
        check_contained(name, re.search(pattern, symbols) is not None, identifier)
    for name, file_name in RESOURCES:
        check_contained(name, file_name.encode("utf-16-be") in resources, file_name)
    for name, shipped, release_line in SHIPPED_DATA:
        with open(shipped, encoding="latin-1") as f:
            m = re.search(release_line, f.read(), re.MULTILINE)
        release = m.group(1) if m else None
        own = [t for t in titles if t.startswith(name + ",")]
        result(release is not None and any(t.endswith(" " + release) for t in own),
               "%s: the shipped file is release %s, its notices are %s" % (name, release, own))
    for title, licence, words in BESIDE:
        at = [i for i in range(1, len(lines)) if lines[i - 1] == title
              and lines[i] == "Licence: " + licence]
        text = "\n".join(lines[at[0]:]) if at else ""
        parts = text.split("\n" + "=" * 72 + "\n")
        text = parts[1] if len(parts) > 1 else ""
        missing = [w for w in words if w not in text]
        result(bool(at) and not missing, "%s: %s" % (title, (
            "its notice (%s) is there" % licence) if at and not missing else
            "no notice titled so with Licence: %s" % licence if not at else
            "its notice lacks: %s" % "; ".join(missing)))
        result(any(line.strip().startswith(title) and line.strip().endswith("(%s)" % licence)
                   for line in lines[:at[0] if at else len(lines)]),
               "%s: listed in the contents" % title)
    print("%(passed)d passed, %(failed)d failed" % counts)
    sys.exit(1 if counts["failed"] else 0)


if __name__ == "__main__":
    main()
