# Cross build for 64-bit Windows with Debian's mingw-w64, against the static
# Qt for Windows that scripts/common.sh builds with the compiler part of this
# toolchain (mingw-w64-x86_64-compiler.cmake); tests run through Wine:
#   cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DNORDVANE_WINDOWS_QT=<the Qt prefix scripts/windows prints>
# (or cmake --preset windows with NORDVANE_WINDOWS_QT in the environment).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-x86_64-compiler.cmake)

# The static Qt for Windows; its host tools (moc, uic, rcc) are Debian's.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NORDVANE_WINDOWS_QT)
if(NORDVANE_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${NORDVANE_WINDOWS_QT})
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()

# Tests run through Wine with one prefix inside the build folder, created on
# first use (scripts/test creates it beforehand with wineboot); the desktop
# tests run in copies of their own (tests/mixw/wine_desktop.py). No Mono or
# Gecko is wanted; Wine's own diagnostics are silenced.
find_program(NORDVANE_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= ${NORDVANE_WINE})
