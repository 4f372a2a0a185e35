# Shared by scripts/run and scripts/test: Debian packages and the build.
# shellcheck shell=bash

NORDVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Installs the Debian packages that are missing (as root), or names the one
# apt-get line to run.
ensure_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages. Run as root:" >&2
        echo "  apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq || apt-get update
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

BUILD_PACKAGES=(cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
                libx11-dev libxtst-dev)
TEST_PACKAGES=(libgtest-dev libgmock-dev xvfb xauth openbox x11-utils xdotool imagemagick python3
               fonts-dejavu-core dbus-daemon dbus-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0)
# The Debian package: dpkg-shlibdeps computes its dependencies (file tells it
# the binaries), lintian checks it.
PACKAGE_PACKAGES=(dpkg-dev file lintian)
# The Windows build: mingw-w64 with posix threads, GoogleTest from source, and
# Wine to run the tests (64-bit programs, so no wine32 is needed).
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix googletest wine wine64 xvfb xauth openbox xdotool
                  x11-utils python3)

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir="$1"
    shift
    cmake -S "$NORDVANE_ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

# fresh_wine_prefix DIR: Wine's prefix of the Windows build in DIR, made anew
# (about 8 s; the build's tests then share it).
fresh_wine_prefix() {
    export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    rm -rf "$WINEPREFIX"
    mkdir -p "$1"
    wineboot -i >/dev/null 2>&1
    wineserver -w
}
