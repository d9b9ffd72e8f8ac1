# The Debian package kestrix_<version>_<arch>.deb, made by CPack's DEB
# generator from what `cmake --install` installs (scripts/package runs it on
# a Release build under /usr).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kestrix)
set(CPACK_PACKAGE_VENDOR "The Kestrix developers")
set(CPACK_PACKAGE_CONTACT "The Kestrix developers <kestrix@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list and extract the games of NES multi-game packs")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The binaries lose their symbols; the package holds only what runs.
set(CPACK_STRIP_FILES ON)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)

# Debian's spelling of the version: 1.0~beta1 sorts before 1.0.
set(CPACK_DEBIAN_PACKAGE_VERSION ${KESTRIX_DEBIAN_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binaries link (Qt, zlib, ISA-L, Expat, the C++
# runtime) become Depends through dpkg-shlibdeps, at the versions the build
# saw. The ones loaded by the first command that needs them (libcrypto,
# libarchive, libxml2) are not linked, so they are named here, by the
# sonames the program loads.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libssl3 (>= 3.0.0), libarchive13 (>= 3.6.0), libxml2 (>= 2.9.0)")
# bash completes kestrix-cli only with bash-completion's loader installed.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
# CPack puts the summary first, and indents these lines and marks the empty
# one as the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "A pack is one file that holds a table of game names followed by a series
of cartridge images in the iNES format, as found in NES multi-game
cartridges. Kestrix lists a pack's games (name, number, file offset, title),
writes the selected games out as iNES files of their own, shows the title
stored in a single iNES file and tells what each image is: the facts of its
header, the checksums of its ROM and what a DAT file calls it. It only ever
reads the pack.

This package holds the Qt window kestrix and the command-line program
kestrix-cli, which does the same work without a display, and a sample pack
with a DAT to try them on in /usr/share/doc/kestrix/examples.")
# Control files keep the modes Debian wants, whatever the builder's umask.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
