# Cross build for 64-bit Windows with Debian's mingw-w64 (posix threads, so
# std::thread and std::mutex exist), tests run through Wine. The same file
# builds Qt for Windows (scripts/windows) and then Nordvane against it:
#   cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DNORDVANE_WINDOWS_QT=<the Qt prefix scripts/windows prints>
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NORDVANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NORDVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NORDVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NORDVANE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NORDVANE_MINGW_PREFIX})
# The static Qt for Windows; its host tools (moc, uic, rcc) are Debian's.
set(CMAKE_TRY_COMPILE_PLATFORM_VARIABLES NORDVANE_WINDOWS_QT)
if(NORDVANE_WINDOWS_QT)
    list(APPEND CMAKE_FIND_ROOT_PATH ${NORDVANE_WINDOWS_QT})
    set(QT_HOST_PATH /usr)
    set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: without it the programs need libstdc++ and winpthread DLLs
# next to them and fail without a word under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Tests run through Wine with one prefix inside the build folder, created on
# first use (scripts/test creates it beforehand with wineboot). No Mono or
# Gecko is wanted; Wine's own diagnostics are silenced.
find_program(NORDVANE_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_COMMAND} -E env WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= ${NORDVANE_WINE})
