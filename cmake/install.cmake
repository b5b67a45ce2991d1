# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Installation and the Debian package. `cmake --install build --prefix DIR` puts the programs in
# bin/, the issue in share/vornakle/ (where the reader looks after the current directory), the
# desktop entry, its AppStream metainfo and icons, the manual pages, the bash completion and
# the documentation below DIR; `cpack -G DEB` in the build folder packs the same into
# vornakle_<version>_<arch>.deb. The icons, the screenshot and vrk(1) are made at build time
# from the issue's own art and from vrk itself.
set(app_id org.vornakle.vornakle)
set(dist_in ${PROJECT_SOURCE_DIR}/dist)
set(dist_out ${CMAKE_BINARY_DIR}/dist)
set(VORNAKLE_ISSUE_DIR ${CMAKE_INSTALL_FULL_DATADIR}/vornakle)

install(TARGETS vornakle vrk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET issue)
  install(FILES ${CMAKE_BINARY_DIR}/issue/m-vrk00h.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/vornakle)
endif()

# Icons: the first letter of the logo on the main picture (columns 17-21, rows 3-7).
set(icon_source ${PROJECT_SOURCE_DIR}/src/assets/art/main_image.bin)
set(icon_cells 23 17 3 5 5)
set(dist_files)
foreach(size 16 22 24 32 48 64 128 256)
  set(icon ${dist_out}/icons/hicolor/${size}x${size}/apps/${app_id}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}/icons/hicolor/${size}x${size}/apps
    COMMAND vornakle_arttool icon ${icon_source} ${icon_cells} ${size} ${icon}
    DEPENDS vornakle_arttool ${icon_source}
    COMMENT "Drawing the ${size}x${size} icon")
  list(APPEND dist_files ${icon})
endforeach()
set(icon_svg ${dist_out}/icons/hicolor/scalable/apps/${app_id}.svg)
add_custom_command(OUTPUT ${icon_svg}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}/icons/hicolor/scalable/apps
  COMMAND vornakle_arttool icon-svg ${icon_source} ${icon_cells} ${icon_svg}
  DEPENDS vornakle_arttool ${icon_source}
  COMMENT "Drawing the scalable icon")
list(APPEND dist_files ${icon_svg})
install(DIRECTORY ${dist_out}/icons DESTINATION ${CMAKE_INSTALL_DATADIR})

# The metainfo's screenshot: the main menu as the reader shows it at start-up. It is published
# at the metainfo's screenshot address and installed beside the documentation.
if(TARGET issue)
  set(screenshot ${dist_out}/main-menu.png)
  add_custom_command(OUTPUT ${screenshot}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}
    COMMAND vrk screen --format png -o ${screenshot}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/issue
    DEPENDS vrk issue ${CMAKE_BINARY_DIR}/issue/m-vrk00h.dat
    COMMENT "Taking the main menu's screenshot")
  list(APPEND dist_files ${screenshot})
  install(FILES ${screenshot} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

configure_file(${dist_in}/${app_id}.metainfo.xml.in ${dist_out}/${app_id}.metainfo.xml @ONLY)
install(FILES ${dist_in}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist_out}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Manual pages: vornakle(6) written by hand, vrk(1) with its COMMANDS section from vrk.
configure_file(${dist_in}/vornakle.6.in ${dist_out}/man/vornakle.6 @ONLY)
add_custom_command(OUTPUT ${dist_out}/man/vornakle.6.gz
  COMMAND gzip -9nkf ${dist_out}/man/vornakle.6
  DEPENDS ${dist_out}/man/vornakle.6
  COMMENT "Compressing vornakle(6)")
add_custom_command(OUTPUT ${dist_out}/man/vrk.1.gz
  COMMAND ${CMAKE_COMMAND} -DVRK=$<TARGET_FILE:vrk> -DAS=man -DOUT=${dist_out}/man/vrk.1.gz
    -DTEMPLATE=${dist_in}/vrk.1.in -DPROJECT_VERSION=${PROJECT_VERSION}
    -DVORNAKLE_ISSUE_DIR=${VORNAKLE_ISSUE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/describe_vrk.cmake
  DEPENDS vrk ${dist_in}/vrk.1.in ${PROJECT_SOURCE_DIR}/cmake/describe_vrk.cmake
  COMMENT "Writing vrk(1)")
list(APPEND dist_files ${dist_out}/man/vornakle.6.gz ${dist_out}/man/vrk.1.gz)
install(FILES ${dist_out}/man/vornakle.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${dist_out}/man/vrk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# Bash completion for vrk, from vrk's own command table.
add_custom_command(OUTPUT ${dist_out}/completion/vrk
  COMMAND ${CMAKE_COMMAND} -DVRK=$<TARGET_FILE:vrk> -DAS=bash -DOUT=${dist_out}/completion/vrk
    -P ${PROJECT_SOURCE_DIR}/cmake/describe_vrk.cmake
  DEPENDS vrk ${PROJECT_SOURCE_DIR}/cmake/describe_vrk.cmake
  COMMENT "Writing the bash completion for vrk")
list(APPEND dist_files ${dist_out}/completion/vrk)
install(FILES ${dist_out}/completion/vrk DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

add_custom_target(dist ALL DEPENDS ${dist_files})

# Documentation; the Debian package's copyright and changelog in the same folder.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
install(FILES ${dist_in}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
add_custom_command(OUTPUT ${dist_out}/changelog.gz
  COMMAND gzip -9nc ${dist_in}/changelog > ${dist_out}/changelog.gz
  DEPENDS ${dist_in}/changelog
  COMMENT "Compressing the changelog")
add_custom_target(dist_changelog ALL DEPENDS ${dist_out}/changelog.gz)
install(FILES ${dist_out}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${dist_in}/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME vornakle)

# The Debian package. Its prefix is the install prefix the programs were built for, since the
# reader's installed issue path is fixed at build time: configure with
# -DCMAKE_INSTALL_PREFIX=/usr for a package that installs as Debian's own do.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornakle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vornakle developers <dev@vornakle.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "reader for issue 00h of a DOS text-mode disk magazine")
# The long description in lines of at most 80 characters, as Debian's tools show it.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "The reader for issue 00h of Vornakle, a DOS text-mode disk magazine, as it"
  "ran on a PC with a VGA card and an AdLib FM card: the 80x25 colour text"
  "screen in the issue's own font, a menu of ten articles, a scrolling article"
  "viewer, the palette flash, and seven FM tunes played on an emulated OPL2 chip"
  "from a 50 Hz timer. It runs on an emulated PC of its own, in a window with"
  "sound or in any terminal, and writes the whole issue as a plain-text edition."
  "."
  "Also vrk, the issue's toolbox: it builds the issue file from its sources and"
  "exports the music as WAV and VGM, the player's register traces, and the"
  "reader's screens as PNG.")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vornakle.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
