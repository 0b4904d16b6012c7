# Installing the game (cmake --install) and packaging it as a Debian package (CPack, `make
# package`). Included by the top CMakeLists.txt after the program's target exists.
#
#   games/meriwen                                        the program
#   share/games/meriwen/assets/                          its assets (found from the program)
#   share/applications/com.kestrano.meriwen.desktop      the menu entry
#   share/metainfo/com.kestrano.meriwen.metainfo.xml     AppStream metadata
#   share/icons/hicolor/{16..512}x…, scalable/apps/      the icon
#   share/man/man6/meriwen.6.gz                          the manual page
#   share/doc/meriwen/{copyright,changelog.gz}           licences and changes

include(GNUInstallDirs)
set(MERIWEN_APP_ID com.kestrano.meriwen)
set(MERIWEN_INSTALL_BINDIR games CACHE STRING "Where the program goes, under the prefix")
set(MERIWEN_INSTALL_DATADIR ${CMAKE_INSTALL_DATAROOTDIR}/games/meriwen
  CACHE STRING "Where the assets go, under the prefix")

# The program finds its assets from where it runs: the same relative path in any prefix.
file(RELATIVE_PATH MERIWEN_ASSETS_RELATIVE
  ${CMAKE_INSTALL_PREFIX}/${MERIWEN_INSTALL_BINDIR}
  ${CMAKE_INSTALL_PREFIX}/${MERIWEN_INSTALL_DATADIR}/assets)
target_compile_definitions(meriwen PRIVATE MERIWEN_ASSETS_RELATIVE="${MERIWEN_ASSETS_RELATIVE}"
  MERIWEN_BUILD_DIR="${CMAKE_BINARY_DIR}")

set(MERIWEN_PACKAGING ${CMAKE_SOURCE_DIR}/packaging)
set(MERIWEN_GENERATED ${CMAKE_BINARY_DIR}/packaging)
configure_file(${MERIWEN_PACKAGING}/${MERIWEN_APP_ID}.metainfo.xml.in
  ${MERIWEN_GENERATED}/${MERIWEN_APP_ID}.metainfo.xml @ONLY)
configure_file(${MERIWEN_PACKAGING}/meriwen.6.in ${MERIWEN_GENERATED}/meriwen.6 @ONLY)

# Compressed without names or dates, so the package's files are the same on every build.
find_program(GZIP gzip REQUIRED)
add_custom_command(
  OUTPUT ${MERIWEN_GENERATED}/meriwen.6.gz ${MERIWEN_GENERATED}/changelog.gz
  COMMAND ${GZIP} -9nc ${MERIWEN_GENERATED}/meriwen.6 > ${MERIWEN_GENERATED}/meriwen.6.gz
  COMMAND ${GZIP} -9nc ${MERIWEN_PACKAGING}/debian/changelog > ${MERIWEN_GENERATED}/changelog.gz
  DEPENDS ${MERIWEN_GENERATED}/meriwen.6 ${MERIWEN_PACKAGING}/debian/changelog
  VERBATIM)
add_custom_target(meriwen_docs ALL
  DEPENDS ${MERIWEN_GENERATED}/meriwen.6.gz ${MERIWEN_GENERATED}/changelog.gz)

install(TARGETS meriwen RUNTIME DESTINATION ${MERIWEN_INSTALL_BINDIR})
# The licence note of the assets is in the package's copyright file.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/ DESTINATION ${MERIWEN_INSTALL_DATADIR}/assets
  PATTERN LICENSE EXCLUDE)
install(FILES ${MERIWEN_PACKAGING}/${MERIWEN_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/applications)
install(FILES ${MERIWEN_GENERATED}/${MERIWEN_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/metainfo)
foreach(size 16 24 32 48 64 128 256 512)
  install(FILES ${MERIWEN_PACKAGING}/icons/${size}x${size}/${MERIWEN_APP_ID}.png
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${MERIWEN_PACKAGING}/icons/scalable/${MERIWEN_APP_ID}.svg
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/icons/hicolor/scalable/apps)
install(FILES ${MERIWEN_GENERATED}/meriwen.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${MERIWEN_PACKAGING}/debian/copyright ${MERIWEN_GENERATED}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/meriwen)

# [SECTION] the Debian package
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME meriwen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR Kestrano)
set(CPACK_PACKAGE_CONTACT "Kestrano <support@kestrano.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "match-3 puzzle game with an Easter theme")
# The synopsis comes from the summary above; CPack indents these lines and turns the empty
# one into the paragraph mark.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "Swap a candy with its neighbour to line up three or more of a kind on a
board of nine columns by eleven rows. Four in a line make a line candy,
five a colour bomb, crossing lines a wrap candy.

Sixty levels, each in five difficulty modes from relaxed to expert, bring
dark pulp to clear, carrots to bring down, chicks and bunnies to free, eggs
hidden in mystery boxes, counting-down bombs and keys. It plays with the
mouse in a window or fullscreen, with sound effects, spoken praise and
music.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kestrano.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
