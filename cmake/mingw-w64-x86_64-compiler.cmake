# The compilers, target and sysroot of the cross build for 64-bit Windows
# with Debian's mingw-w64 (posix threads, so std::thread and std::mutex
# exist). Qt for Windows is built with this file alone (scripts/common.sh),
# and its contents are part of the name of the Qt cache folder: a change
# here builds Qt anew. Nordvane's own build uses mingw-w64-x86_64.cmake,
# which includes this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(NORDVANE_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${NORDVANE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${NORDVANE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${NORDVANE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${NORDVANE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static runtime: without it the programs need libstdc++ and winpthread DLLs
# next to them and fail without a word under Wine.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
