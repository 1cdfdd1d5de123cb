# SPDX-License-Identifier: MIT
# What the Debian package holds beyond the programs, and the package itself, for CPack.
# Debian wants man pages and the changelog compressed with gzip -9n (no name, no time: the same
# bytes from every build).
set(compressed)
foreach(file IN ITEMS man/life.6 man/lifeseed.6 changelog)
    add_custom_command(
        OUTPUT ${CMAKE_BINARY_DIR}/${file}.gz
        COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/${file}
        DEPENDS ${CMAKE_BINARY_DIR}/${file}
        VERBATIM)
    list(APPEND compressed ${CMAKE_BINARY_DIR}/${file}.gz)
endforeach()
add_custom_target(docs ALL DEPENDS ${compressed})

# The package's copyright file, in Debian's machine-readable form, from LICENSE: MIT is what
# Debian calls Expat.
file(READ LICENSE licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder "${licence}")
set(holder ${CMAKE_MATCH_1})
string(REGEX REPLACE "^.*Copyright[^\n]*\n\n" "" licence "${licence}")
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " licence " ${licence}")
file(CONFIGURE OUTPUT copyright CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: life

Files: *
Copyright: @holder@
License: Expat
@licence@
" @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

# `make deb`: a Debian package of both programs, their man pages and the pattern collection,
# depending on the shared libraries they link (Allegro's runtime, libspng, libjpeg, giflib and
# libwebp, libheif and libtiff among them). It installs where this build was configured to, so that the man pages
# name its real paths.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME life)
set(CPACK_PACKAGE_CONTACT "The life developers <life-developers@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Conway's Game of Life, full screen, seeded from a picture")
set(CPACK_PACKAGE_DESCRIPTION "life shows Conway's Game of Life on a 320 x 240 screen, one generation after
another, from the seed picture life.bmp in the current folder, until a key is
pressed. lifeseed draws such a seed from Life patterns (RLE, plaintext, Life
1.05 and 1.06, macrocell, gzipped or not, and apgcodes) and pictures (PNG,
JPEG, GIF, WebP, HEIC, AVIF and TIFF), fitted to the board, thresholded or
dithered. A collection of classic patterns, and a default seed drawn from
them, are in ${LIFE_DATADIR}.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
include(CPack)
