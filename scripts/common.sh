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

# Every build runs with Ninja and ccache, whose cache is in the user's cache
# folder (ccache's own default, named here so every build shares it).
# hamradio-files has cty.dat, the country file the program (scripts/run) and
# the core tests read; every list of test packages comes with this one.
BUILD_PACKAGES=(cmake ninja-build ccache g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev
                libx11-dev libxtst-dev hamradio-files)
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/ccache}"
TEST_PACKAGES=(libgtest-dev libgmock-dev xvfb xauth openbox x11-utils xdotool imagemagick python3
               fonts-dejavu-core dbus-daemon dbus-bin at-spi2-core python3-pyatspi gir1.2-atspi-2.0)
# The Debian package: dpkg-shlibdeps computes its dependencies (file tells it
# the binaries), lintian checks it.
PACKAGE_PACKAGES=(dpkg-dev file lintian)
# The Windows build: mingw-w64 with posix threads, GoogleTest from source, and
# Wine to run the tests (64-bit programs, so no wine32 is needed); pefile reads
# nordvane.exe's headers and resources; ImageMagick keeps pictures of windows.
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix ninja-build ccache googletest wine wine64 xvfb xauth
                  openbox xdotool x11-utils python3 python3-pefile imagemagick fonts-dejavu-core)

# A build folder configured with another generator (Make, before Ninja)
# loses its CMake cache: CMake refuses to change a folder's generator.
drop_other_generator() {
    local cache="$1/CMakeCache.txt"
    if [ -f "$cache" ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache"; then
        rm -rf "$cache" "$1/CMakeFiles"
    fi
}

# configure_and_build DIR [cmake options...]
configure_and_build() {
    local dir="$1"
    shift
    drop_other_generator "$dir"
    cmake -S "$NORDVANE_ROOT" -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)"
}

# configure_and_build_preset PRESET DIR [cmake options...]: a build of
# CMakePresets.json's configure preset (linux, asan, windows) in DIR.
configure_and_build_preset() {
    local preset="$1" dir="$2"
    shift 2
    drop_other_generator "$dir"
    (cd "$NORDVANE_ROOT" && cmake --preset "$preset" -B "$dir" "$@" >/dev/null)
    cmake --build "$dir" --parallel "$(nproc)"
}

# fresh_wine_prefix DIR: Wine's prefix of the Windows build in DIR, made anew
# with wineboot (a few seconds), and its untouched copy DIR/wine-template.
# The build's tests without a desktop share the prefix; each desktop test
# runs in a copy of the template of its own (tests/mixw/wine_desktop.py).
fresh_wine_prefix() {
    export WINEPREFIX="$1/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    rm -rf "$WINEPREFIX" "$1/wine-template" "$1/wine-tests"
    mkdir -p "$1"
    wineboot -i >/dev/null 2>&1
    wineserver -w
    cp -a "$WINEPREFIX" "$1/wine-template"
}

# Qt for Windows: Debian's own qt6-base source, cross-built static with the
# project's mingw-w64 toolchain file and Debian's Qt host tools (moc, uic,
# rcc of the same Qt version). Only what Nordvane uses: Core, Gui, Widgets,
# Test, the windows platform plugin and the Windows styles. The tablet
# support is off because Debian's source leaves out the header it needs.
# Windows draws the text itself (GDI and DirectWrite), so FreeType and
# HarfBuzz stay out, and with them the offscreen platform; the Direct2D
# platform plugin (a second build of the windows one), the graphics view and
# PDF are not used either. Direct2D itself stays on: without it Qt 6.4 leaves
# the DirectWrite font database out of Gui while the windows platform plugin
# still calls it.
WINDOWS_QT_VERSION=6.4.2
WINDOWS_QT_PACKAGES=(dpkg-dev ninja-build ccache cmake g++-mingw-w64-x86-64-posix qt6-base-dev
                     qt6-base-dev-tools)
WINDOWS_QT_OPTIONS=(-DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release -DFEATURE_optimize_size=ON
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_printsupport=OFF -DFEATURE_opengl=OFF
    -DINPUT_opengl=no -DFEATURE_dbus=OFF -DFEATURE_concurrent=OFF -DFEATURE_xml=OFF
    -DFEATURE_zstd=OFF -DFEATURE_jpeg=OFF -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_freetype=OFF -DFEATURE_system_png=OFF
    -DFEATURE_freetype=OFF -DFEATURE_harfbuzz=OFF -DFEATURE_direct2d1_1=OFF
    -DFEATURE_graphicsview=OFF -DFEATURE_pdf=OFF
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake)

# What the Qt build takes from the toolchain: the compiler, its flags and the
# sysroot, in the toolchain's compiler part (its comments left out), and the
# Debian packages of the mingw-w64 compiler, binutils and the sysroot's
# headers and libraries.
WINDOWS_QT_TOOLCHAIN="$NORDVANE_ROOT/cmake/mingw-w64-x86_64-compiler.cmake"
WINDOWS_QT_TOOLCHAIN_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix-runtime
                               binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev)

# The Debian source version of Qt's host tools (moc, uic, rcc): the Qt for
# Windows is built from exactly that source.
windows_qt_source_version() {
    dpkg-query -W -f='${source:Version}' qt6-base-dev-tools 2>/dev/null
}

# windows_qt_key: what the Qt for Windows is built with, one item a line:
# the Qt version, Debian's source revision, the options, the compiler
# packages' versions and the toolchain's compiler part.
windows_qt_key() {
    local pkg
    echo "Qt $WINDOWS_QT_VERSION"
    echo "qt6-base source $(windows_qt_source_version)"
    printf 'option %s\n' "${WINDOWS_QT_OPTIONS[@]}"
    for pkg in "${WINDOWS_QT_TOOLCHAIN_PACKAGES[@]}"; do
        echo "$pkg $(dpkg-query -W -f='${Version}' "$pkg" 2>/dev/null)"
    done
    grep -v -e '^[[:space:]]*#' -e '^[[:space:]]*$' "$WINDOWS_QT_TOOLCHAIN" | sed 's/^/toolchain /'
}

# The folder the finished Qt lives in, outside the work tree, named by the Qt
# version and a hash of its key; the key itself is in the folder's
# nordvane-qt-key.txt.
windows_qt_prefix() {
    local hash
    hash="$(windows_qt_key | sha256sum | cut -c1-12)"
    echo "${XDG_CACHE_HOME:-$HOME/.cache}/nordvane/qt-$WINDOWS_QT_VERSION-mingw-static-$hash"
}

# Debian's source packages come from the archive the machine already uses:
# each "deb" entry gets its "deb-src" twin.
enable_debian_sources() {
    if apt-cache showsrc qt6-base 2>/dev/null | grep -q '^Package: qt6-base'; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "Debian's source packages are not reachable: add a deb-src entry as root." >&2
        exit 1
    fi
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        case "$f" in */nordvane-src-*) continue ;; esac
        grep -q '^Types:.*\bdeb\b' "$f" || continue
        sed -e 's/^Types:.*/Types: deb-src/' "$f" > "/etc/apt/sources.list.d/nordvane-src-$(basename "$f")"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -e "$f" ] || continue
        case "$f" in */nordvane-src-*) continue ;; esac
        grep -E '^deb ' "$f" | sed -e 's/^deb /deb-src /' > "/etc/apt/sources.list.d/nordvane-src-$(basename "$f")"
    done
    apt-get update -qq || apt-get update
}

# build_windows_qt: makes sure the Qt for Windows is in the cache and prints
# its prefix. Built in a folder of its own beside the cache entry (an
# interrupted build goes on from there next time), installed into a staging
# folder and renamed into place only when whole.
build_windows_qt() {
    local prefix work host_version
    prefix="$(windows_qt_prefix)"
    if [ -d "$prefix" ]; then
        echo "$prefix"
        return 0
    fi
    ensure_packages "${WINDOWS_QT_PACKAGES[@]}" >&2
    host_version="$(windows_qt_source_version)"
    case "$host_version" in
        "$WINDOWS_QT_VERSION"*) ;;
        *) echo "Qt's host tools are $host_version, not $WINDOWS_QT_VERSION" >&2; exit 1 ;;
    esac
    work="$prefix.build"
    mkdir -p "$work"
    if [ ! -d "$work/src" ]; then
        enable_debian_sources >&2
        rm -rf "$work/fetch"
        mkdir -p "$work/fetch"
        # Exactly the host tools' version: moc, uic and rcc must match the
        # library they generate code for.
        if ! (cd "$work/fetch" && apt-get source -qq "qt6-base=$host_version" >&2); then
            echo "Debian's archive gave no source of qt6-base $host_version, the version of" \
                "the installed Qt host tools (qt6-base-dev-tools): update both" \
                "(apt-get update && apt-get install qt6-base-dev-tools) or add the archive" \
                "that has that source, then run this again." >&2
            exit 1
        fi
        local src=("$work"/fetch/qt6-base-*/)
        [ -f "${src[0]}/CMakeLists.txt" ] ||
            { echo "apt-get source qt6-base=$host_version gave no source" >&2; exit 1; }
        mv "${src[0]}" "$work/src"
        rm -rf "$work/fetch"
    fi
    local start=$SECONDS
    echo "Building Qt $WINDOWS_QT_VERSION for Windows into $prefix (about 8 minutes on two cores)" >&2
    cmake -G Ninja -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$WINDOWS_QT_TOOLCHAIN" \
        -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache \
        -DCMAKE_INSTALL_PREFIX="$prefix" "${WINDOWS_QT_OPTIONS[@]}" >"$work/configure.log" 2>&1 ||
        { tail -n 40 "$work/configure.log" >&2; exit 1; }
    cmake --build "$work/build" --parallel "$(nproc)" >"$work/build.log" 2>&1 ||
        { tail -n 60 "$work/build.log" >&2; exit 1; }
    rm -rf "$work/stage"
    DESTDIR="$work/stage" cmake --install "$work/build" >"$work/install.log" 2>&1 ||
        { tail -n 40 "$work/install.log" >&2; exit 1; }
    windows_qt_key >"$work/stage$prefix/nordvane-qt-key.txt"
    mv "$work/stage$prefix" "$prefix"
    sync -f "$prefix"
    rm -rf "$work"
    echo "Qt for Windows built in $((SECONDS - start)) s" >&2
    echo "$prefix"
}

# build_windows_release DIR [cmake options...]: nordvane.exe as it ships, the
# windows preset: Release at -O2 (GCC 12's -O3 warns falsely, -Wrestrict
# inside std::string, and warnings are errors). scripts/test builds its
# Windows tests in the same folder with the same flags, so the program it
# tests is the one scripts/windows then packs, without a second build.
build_windows_release() {
    build_windows_program "$@"
}

# build_windows_program DIR [cmake options...]: nordvane.exe with its dialogs,
# cross-built in DIR against the Qt for Windows (built first when the cache
# lacks it). scripts/windows and scripts/test both build this way.
build_windows_program() {
    local dir="$1" qt
    shift
    ensure_packages "${WINDOWS_PACKAGES[@]}"
    qt="$(build_windows_qt)"
    drop_other_generator "$dir"
    (cd "$NORDVANE_ROOT" && NORDVANE_WINDOWS_QT="$qt" cmake --preset windows -B "$dir" "$@" \
        >/dev/null)
    cmake --build "$dir" --parallel "$(nproc)"
}

# The project's version, MAJOR.MINOR.PATCH, as CMakeLists.txt gives it.
project_version() {
    sed -n 's/^project(Nordvane VERSION \([0-9.]*\).*/\1/p' "$NORDVANE_ROOT/CMakeLists.txt"
}
