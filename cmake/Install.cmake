# Installing Tallyvox: the two programs, the desktop entry, icons, AppStream
# metainfo, the audit file MIME type, man pages, bash completion and the help
# pages; and a Debian package made with CPack (cpack -G DEB).
include(GNUInstallDirs)

set(TALLYVOX_PACKAGE tallyvox)
set(TALLYVOX_DOCDIR ${CMAKE_INSTALL_DATADIR}/doc/${TALLYVOX_PACKAGE})
set(PACKAGING ${PROJECT_SOURCE_DIR}/packaging)

install(TARGETS tallyvox-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tallyvox-cli-pdf)
  install(TARGETS tallyvox-cli-pdf RUNTIME DESTINATION ${TALLYVOX_LIBEXEC_SUBDIR})
endif()
if(TARGET tallyvox)
  install(TARGETS tallyvox RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

install(FILES ${PACKAGING}/tallyvox.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PACKAGING}/tallyvox.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 64 128 256)
  install(FILES ${PACKAGING}/icons/${size}x${size}/tallyvox.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${PACKAGING}/io.github.tallyvox.Tallyvox.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${PACKAGING}/tallyvox-audit.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${TALLYVOX_COMPLETION} DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/help/ DESTINATION ${TALLYVOX_DOCDIR}/help)
install(FILES ${PACKAGING}/copyright DESTINATION ${TALLYVOX_DOCDIR})

# Man pages and the package changelog, compressed as Debian wants them.
find_program(GZIP gzip REQUIRED)
set(compressed)
foreach(page tallyvox.1 tallyvox-cli.1)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${GZIP} -9nc ${PROJECT_SOURCE_DIR}/docs/man/${page} > ${CMAKE_BINARY_DIR}/man/${page}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/docs/man/${page} VERBATIM)
  list(APPEND compressed ${CMAKE_BINARY_DIR}/man/${page}.gz)
  install(FILES ${CMAKE_BINARY_DIR}/man/${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/man/changelog.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${GZIP} -9nc ${PACKAGING}/changelog > ${CMAKE_BINARY_DIR}/man/changelog.gz
  DEPENDS ${PACKAGING}/changelog VERBATIM)
list(APPEND compressed ${CMAKE_BINARY_DIR}/man/changelog.gz)
install(FILES ${CMAKE_BINARY_DIR}/man/changelog.gz DESTINATION ${TALLYVOX_DOCDIR})
add_custom_target(tallyvox_compressed_docs ALL DEPENDS ${compressed})

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${TALLYVOX_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Tallyvox")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audit reports of what a radio station aired")
# The synopsis line is the summary above; this is the body.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Tallyvox reads the daily audit files that radio playout automation writes
(XStudio, DCS, Maestro) and shows every cart played, break loaded, recording,
automation switch and audio-switcher command in the station's local time,
daylight saving included. Reports are filtered, grouped, sorted, printed and
saved as padded, CSV and tab-separated files and as traffic (CBSI) and music
(Selector) reconcile files; tallyvox-cli writes the same files, and PDF
printouts, for nightly jobs.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Tallyvox developers <developers@tallyvox.example>")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://github.com/tallyvox/tallyvox")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
include(CPack)
