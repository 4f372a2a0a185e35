# cmake -DWIN32_EXECUTABLE=<the nordvane target's WIN32_EXECUTABLE> -P windows_gui_program.cmake
# Fails unless the program is built as a Windows GUI program (no console
# window of its own when MixW starts it).
cmake_minimum_required(VERSION 3.25)
if(NOT WIN32_EXECUTABLE)
    message(FATAL_ERROR "nordvane is not a Windows GUI program: WIN32_EXECUTABLE is "
                        "\"${WIN32_EXECUTABLE}\"")
endif()
