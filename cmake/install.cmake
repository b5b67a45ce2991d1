# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Installation and the Debian packages. `cmake --install build --prefix DIR` puts the reader in
# games/ (VORNAKLE_GAMES_DIR) and vrk in bin/, the issue in share/vornakle/ (where the reader
# looks after the current directory, found from its own folder, so the install may be moved),
# the desktop entry, its AppStream metainfo and icons, the manual pages, the bash completion and
# the documentation below DIR. `cpack -G DEB` in the build folder packs two components into
# vornakle_<version>_<arch>.deb (the reader and its issue: component reader) and
# vornakle-tools_<version>_<arch>.deb (vrk: component tools). The icons, the screenshot and
# vrk(1) are made at build time from the issue's own art and from vrk itself.
set(app_id org.vornakle.vornakle)
set(dist_in ${PROJECT_SOURCE_DIR}/dist)
set(dist_out ${CMAKE_BINARY_DIR}/dist)
set(VORNAKLE_GAMES_DIR games CACHE STRING
  "Where the reader is installed, below the prefix (Debian's games go to /usr/games)")
set(VORNAKLE_ISSUE_DIR ${CMAKE_INSTALL_FULL_DATADIR}/vornakle)
# Folders are made rwxr-xr-x whatever the umask of the one who installs or packs.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The reader looks for the installed issue first as it lies from its own folder, then in the
# folder of the prefix it was configured for.
if(IS_ABSOLUTE ${VORNAKLE_GAMES_DIR})
  set(games_full ${VORNAKLE_GAMES_DIR})
else()
  set(games_full ${CMAKE_INSTALL_PREFIX}/${VORNAKLE_GAMES_DIR})
endif()
file(RELATIVE_PATH issue_from_program ${games_full} ${VORNAKLE_ISSUE_DIR})
target_compile_definitions(vornakle PRIVATE VORNAKLE_ISSUE_DIR="${VORNAKLE_ISSUE_DIR}"
  VORNAKLE_ISSUE_DIR_FROM_PROGRAM="${issue_from_program}")

install(TARGETS vornakle RUNTIME DESTINATION ${VORNAKLE_GAMES_DIR} COMPONENT reader)
install(TARGETS vrk RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT tools)
# A stripped install (cpack, cmake --install --strip) also drops the compilers' .comment
# section, as Debian's own stripping does.
foreach(program vornakle:${VORNAKLE_GAMES_DIR}:reader vrk:${CMAKE_INSTALL_BINDIR}:tools)
  string(REPLACE ":" ";" parts ${program})
  list(GET parts 0 name)
  list(GET parts 1 dir)
  list(GET parts 2 component)
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/${name}\" COMMAND_ERROR_IS_FATAL ANY)
    endif()" COMPONENT ${component})
endforeach()
if(TARGET issue)
  install(FILES ${CMAKE_BINARY_DIR}/issue/m-vrk00h.dat DESTINATION ${CMAKE_INSTALL_DATADIR}/vornakle
    COMPONENT reader)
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
install(DIRECTORY ${dist_out}/icons DESTINATION ${CMAKE_INSTALL_DATADIR} COMPONENT reader)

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
  install(FILES ${screenshot} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornakle COMPONENT reader)
endif()

configure_file(${dist_in}/${app_id}.metainfo.xml.in ${dist_out}/${app_id}.metainfo.xml @ONLY)
install(FILES ${dist_in}/${app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  COMPONENT reader)
install(FILES ${dist_out}/${app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
  COMPONENT reader)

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
install(FILES ${dist_out}/man/vornakle.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6 COMPONENT reader)
install(FILES ${dist_out}/man/vrk.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT tools)

# Bash completion for vrk, from vrk's own command table.
add_custom_command(OUTPUT ${dist_out}/completion/vrk
  COMMAND ${CMAKE_COMMAND} -DVRK=$<TARGET_FILE:vrk> -DAS=bash -DOUT=${dist_out}/completion/vrk
    -P ${PROJECT_SOURCE_DIR}/cmake/describe_vrk.cmake
  DEPENDS vrk ${PROJECT_SOURCE_DIR}/cmake/describe_vrk.cmake
  COMMENT "Writing the bash completion for vrk")
list(APPEND dist_files ${dist_out}/completion/vrk)
install(FILES ${dist_out}/completion/vrk DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  COMPONENT tools)

# Documentation, each package's copyright and changelog in its own folder; what Debian's policy
# asks to be compressed (all but the copyright and the picture) is, without a name or a time in
# the gzip header so that two builds are the same.
set(docs README.md NEWS.md docs/ARCHITECTURE.md docs/player.md docs/tune-format.md)
set(doc_files)
foreach(doc IN LISTS docs)
  get_filename_component(name ${doc} NAME)
  add_custom_command(OUTPUT ${dist_out}/doc/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dist_out}/doc
    COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/${doc} > ${dist_out}/doc/${name}.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/${doc}
    COMMENT "Compressing ${doc}")
  list(APPEND dist_files ${dist_out}/doc/${name}.gz)
  list(APPEND doc_files ${dist_out}/doc/${name}.gz)
endforeach()
add_custom_command(OUTPUT ${dist_out}/changelog.gz
  COMMAND gzip -9nc ${dist_in}/changelog > ${dist_out}/changelog.gz
  DEPENDS ${dist_in}/changelog
  COMMENT "Compressing the changelog")
list(APPEND dist_files ${dist_out}/changelog.gz)
install(FILES ${doc_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornakle COMPONENT reader)
install(FILES ${dist_in}/copyright ${dist_out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornakle COMPONENT reader)
install(FILES ${dist_in}/copyright ${dist_out}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vornakle-tools COMPONENT tools)

add_custom_target(dist ALL DEPENDS ${dist_files})

# The Debian packages. Their prefix is the install prefix the programs were built for:
# configure with -DCMAKE_INSTALL_PREFIX=/usr for packages that install as Debian's own do.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vornakle)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Vornakle developers <dev@vornakle.example>")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL reader tools)
set(CPACK_DEBIAN_READER_PACKAGE_NAME vornakle)
set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME vornakle-tools)
set(CPACK_DEBIAN_READER_PACKAGE_SECTION games)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
# The toolbox works on an issue; the installed one is the reader's.
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS vornakle)
# The long descriptions in lines of at most 80 characters, as Debian's tools show them.
set(CPACK_COMPONENT_READER_DESCRIPTION
  "reader for issue 00h of a DOS text-mode disk magazine
The reader for issue 00h of Vornakle, a DOS text-mode disk magazine, as it
ran on a PC with a VGA card and an AdLib FM card: the 80x25 colour text
screen in the issue's own font, a menu of ten articles, a scrolling article
viewer, the palette flash, and seven FM tunes played on an emulated OPL2 chip
from a 50 Hz timer. It runs on an emulated PC of its own, in a window with
sound or in any terminal, and writes the whole issue as a plain-text edition.
The package holds the issue itself.")
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "toolbox for the Vornakle disk magazine's issue 00h
vrk builds the issue file of the Vornakle disk magazine from its sources
(articles, tunes in a text tune format) and exports what is inside: the music
as WAV and VGM, the player's register traces, the reader's screens as PNG,
text or HTML, and checks of a tune's loudness, loop and levels.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vornakle.example/)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
