# SPDX-License-Identifier: MIT
# The menu entry's icon, drawn from the default seed by lifeicon.
# The icon: the default seed's pulsar (13 cells square) with a dead cell around it,
# cell for cell, at the hicolor theme's sizes and as an SVG.
string(REGEX MATCH "pulsar\\.rle@([0-9]+),([0-9]+)" pulsar "${manifest}")
if(NOT pulsar)
    message(FATAL_ERROR "seeds/default.manifest places no pulsar.rle, which the icon shows")
endif()
math(EXPR iconleft "${CMAKE_MATCH_1} - 1")
math(EXPR icontop "${CMAKE_MATCH_2} - 1")
add_executable(lifeicon desktop/icon.cpp)
target_link_libraries(lifeicon PRIVATE lifeparts PkgConfig::PC_SPNG)
set(iconsizes 16 22 24 32 48 64 128 256)
set(icons ${CMAKE_BINARY_DIR}/icons/scalable/apps/life.svg)
foreach(size IN LISTS iconsizes)
    list(APPEND icons ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/life.png)
endforeach()
add_custom_command(
    OUTPUT ${icons}
    COMMAND lifeicon ${CMAKE_BINARY_DIR}/life.bmp ${iconleft} ${icontop} 15 ${CMAKE_BINARY_DIR}/icons
            ${iconsizes}
    DEPENDS lifeicon ${CMAKE_BINARY_DIR}/life.bmp
    COMMENT "Drawing the icon from the default seed"
    VERBATIM)
add_custom_target(icon ALL DEPENDS ${icons})
# life.bmp's rule belongs to the seed target; the icon waits for that one, so that a parallel build
# draws the seed once rather than in both targets at the same time.
add_dependencies(icon seed)
# The same icon built into life, for its window's _NET_WM_ICON: life reads no file but its seed.
set(iconsource ${CMAKE_BINARY_DIR}/generated/lifeicon.inc)
add_custom_command(
    OUTPUT ${iconsource}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND lifeicon ${CMAKE_BINARY_DIR}/life.bmp ${iconleft} ${icontop} 15 ${iconsource} 16 32 48
    DEPENDS lifeicon ${CMAKE_BINARY_DIR}/life.bmp
    COMMENT "Drawing the window's icon from the default seed"
    VERBATIM)
target_sources(life PRIVATE ${iconsource})
target_include_directories(life PRIVATE ${CMAKE_BINARY_DIR}/generated)
# As the icon, life waits for the seed target rather than drawing life.bmp itself.
add_dependencies(life seed)
