# cmake -DBUILD=<build folder> -DPREFIX=<empty folder> -P install_layout.cmake
# Installs the build into PREFIX and checks that the menu entry, its icon and
# the documentation the About box opens are where they belong.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file bin/nordvane share/applications/nordvane.desktop
             share/icons/hicolor/32x32/apps/nordvane.png share/doc/nordvane/README.md)
    if(NOT EXISTS "${PREFIX}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/nordvane.desktop" entry)
foreach(line "Exec=nordvane" "Icon=nordvane" "Type=Application")
    if(NOT line IN_LIST entry)
        message(FATAL_ERROR "nordvane.desktop lacks ${line}")
    endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
