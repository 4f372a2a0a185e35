# Nordvane's Windows downloads, made from the cross-built nordvane.exe:
#   package_windows EXE OUT_DIR VERSION
# writes OUT_DIR/nordvane-VERSION-setup.exe (the installer, made with NSIS's
# makensis from nordvane.nsi beside this file) and
# OUT_DIR/nordvane-VERSION-win64.zip (the portable program: a folder Nordvane
# with the same files), replacing older ones of that version, and prints
# the two paths, each on a line of its own; progress goes to stderr.
# Both hold nordvane.exe, README.txt (the project's README.md), COPYING.txt
# (the GPL) and THIRD-PARTY-NOTICES.txt, the texts with Windows' line ends,
# and, as Debian's hamradio-files has them, MASTER.SCP (the Super Check
# Partial list) and cty.dat (Country Files' country file).
# Sourced by scripts/windows and scripts/test.
# shellcheck shell=bash

# The Debian packages package_windows runs or takes files from.
WINDOWS_PACKAGING_PACKAGES=(nsis zip hamradio-files)
# The data files shipped beside nordvane.exe under their own names: the Super
# Check Partial list and the country file.
WINDOWS_SHIPPED_DATA=(/usr/share/hamradio-files/MASTER.SCP /usr/share/hamradio-files/cty.dat)

package_windows() {
    if [ $# -ne 3 ]; then
        echo "usage: package_windows EXE OUT_DIR VERSION" >&2
        return 2
    fi
    local exe="$1" out="$2" version="$3"
    local here root
    here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
    root="$(cd "$here/../.." && pwd)"
    if [ ! -f "$exe" ]; then
        echo "package_windows: no program at $exe" >&2
        return 1
    fi
    if [ "$(head -c 2 "$exe")" != "MZ" ]; then
        echo "package_windows: $exe is not a Windows program" >&2
        return 1
    fi
    if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]]; then
        echo "package_windows: the version must be MAJOR.MINOR.PATCH, not \"$version\"" >&2
        return 1
    fi
    local tool
    for tool in makensis zip; do
        if ! command -v "$tool" >/dev/null; then
            echo "package_windows: $tool is missing (Debian packages: ${WINDOWS_PACKAGING_PACKAGES[*]})" >&2
            return 1
        fi
    done
    local data
    for data in "${WINDOWS_SHIPPED_DATA[@]}"; do
        if [ ! -f "$data" ]; then
            echo "package_windows: $data is missing (Debian package: hamradio-files)" >&2
            return 1
        fi
    done
    mkdir -p "$out" || return 1
    out="$(cd "$out" && pwd)"
    local setup="$out/nordvane-$version-setup.exe"
    local zip="$out/nordvane-$version-win64.zip"
    local stage
    stage="$(mktemp -d)" || return 1
    # The files as they are shipped, in the folder the zip holds.
    local dir="$stage/Nordvane"
    mkdir "$dir"
    cp "$exe" "$dir/nordvane.exe"
    sed 's/\r*$/\r/' "$root/README.md" >"$dir/README.txt"
    sed 's/\r*$/\r/' "$root/COPYING" >"$dir/COPYING.txt"
    sed 's/\r*$/\r/' "$here/THIRD-PARTY-NOTICES.txt" >"$dir/THIRD-PARTY-NOTICES.txt"
    cp "${WINDOWS_SHIPPED_DATA[@]}" "$dir/"
    rm -f "$setup" "$zip"

    echo "Making $setup with makensis" >&2
    if ! makensis -V2 -WX -NOCD -INPUTCHARSET UTF8 \
        "-DVERSION=$version" "-DEXE=$dir/nordvane.exe" "-DREADME=$dir/README.txt" \
        "-DCOPYING=$dir/COPYING.txt" "-DNOTICES=$dir/THIRD-PARTY-NOTICES.txt" \
        "-DMASTER_SCP=$dir/MASTER.SCP" \
        "-DCTY=$dir/cty.dat" \
        "-DOUTFILE=$setup" "$here/nordvane.nsi" >"$stage/makensis.log" 2>&1; then
        cat "$stage/makensis.log" >&2
        echo "package_windows: makensis failed" >&2
        rm -rf "$stage"
        return 1
    fi
    echo "Making $zip" >&2
    if ! (cd "$stage" && zip -q -X -9 -r "$zip" Nordvane) >&2; then
        echo "package_windows: zip failed" >&2
        rm -rf "$stage"
        return 1
    fi
    rm -rf "$stage"
    echo "$setup"
    echo "$zip"
}
