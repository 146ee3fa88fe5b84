# The Debian package of the installed tree: `cpack` in the build folder writes
# wrenlight_<version>_<architecture>.deb, for /usr, with its dependencies read from the
# shared libraries the program and its web module link (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wrenlight)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Wrenlight developers")
set(CPACK_PACKAGE_CONTACT "The Wrenlight developers <developers@wrenlight.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small web browser living in the tray")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Wrenlight keeps bookmarks and web pages one click away in the desktop's
tray: its tray icon carries a menu of bookmarks, a click opens a page in a
window hanging below the icon, and bookmarks can get tray icons of their own
or open in detached windows that stay above the others.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://wrenlight.app/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package carries the programs without their debugging information.
set(CPACK_STRIP_FILES ON)
# The program's own icons are drawings: GdkPixbuf reads them with librsvg's loader, which
# no shared library of the program names.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "librsvg2-common")
# Emoji given as a bookmark's tray icon are drawn from this font.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-color-emoji")
include(CPack)
