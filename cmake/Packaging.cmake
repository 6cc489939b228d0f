# What `cmake --install` puts in place, and the Debian package made of it:
#   cmake --build BUILD && (cd BUILD && cpack -G DEB)
# gives BUILD/vexil_VERSION_ARCH.deb; tools/check-package.sh checks it.

set(VEXIL_RELEASE_DATE "2026-12-24")  # of this version, for the package's changelog and metainfo
set(VEXIL_MAINTAINER "VEXIL developers <vexil@quenmordale.net>")
set(VEXIL_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/vexil)

# The manual page, compressed as Debian wants it (no name or time stamp in
# the gzip header, so that the same page gives the same bytes).
set(VEXIL_MANUAL_GZ ${PROJECT_BINARY_DIR}/package/vexil.6.gz)
add_custom_command(
  OUTPUT ${VEXIL_MANUAL_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/package
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${PROJECT_SOURCE_DIR}/docs/vexil.6 ${VEXIL_MANUAL_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/docs/vexil.6
  COMMENT "Compressing the manual page"
  VERBATIM)

# The package's change log, in Debian's format.
execute_process(COMMAND date -u -R -d "${VEXIL_RELEASE_DATE} 12:00" OUTPUT_VARIABLE VEXIL_RELEASE_RFC2822
                OUTPUT_STRIP_TRAILING_WHITESPACE)
configure_file(${PROJECT_SOURCE_DIR}/data/package/changelog.in ${PROJECT_BINARY_DIR}/package/changelog @ONLY)
set(VEXIL_CHANGELOG_GZ ${PROJECT_BINARY_DIR}/package/changelog.gz)
add_custom_command(
  OUTPUT ${VEXIL_CHANGELOG_GZ}
  COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${PROJECT_BINARY_DIR}/package/changelog ${VEXIL_CHANGELOG_GZ}
  DEPENDS ${PROJECT_BINARY_DIR}/package/changelog
  COMMENT "Compressing the package's change log"
  VERBATIM)
add_custom_target(package-files ALL DEPENDS ${VEXIL_MANUAL_GZ} ${VEXIL_CHANGELOG_GZ})

configure_file(${PROJECT_SOURCE_DIR}/data/vexil.metainfo.xml.in ${PROJECT_BINARY_DIR}/package/net.quenmordale.vexil.metainfo.xml
               @ONLY)

install(FILES ${VEXIL_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The desktop entry (installed beside the desktop host) shows this icon, and
# the metainfo describes the program as a desktop application.
if(VEXIL_DESKTOP)
  install(DIRECTORY ${VEXIL_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
  install(FILES ${PROJECT_BINARY_DIR}/package/net.quenmordale.vexil.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/data/package/copyright ${VEXIL_CHANGELOG_GZ} DESTINATION ${VEXIL_DOC_DIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexil)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${VEXIL_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VEXIL_MAINTAINER}")
# Not "games": Debian puts those in /usr/games, which is not on root's PATH.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "bulletin-board intro with starfield, plasma and FM music")
# The synopsis is the summary above; CPack indents these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "VEXIL plays a 1990s MS-DOS intro for the Quenmordale bulletin board: a
starfield, a blue plasma band, a typewriter of ten looping pages in a
metal-look font, and FM music on an emulated OPL2 chip, in a window with
sound. It also runs on a deterministic virtual machine without a display,
and records the run as a video (H.264 and AAC, or lossless) much faster
than real time.")
include(CPack)
