# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# vornakle_include_root(TARGET SCOPE ENTRY...): gives TARGET an include root of its own in the
# build tree that holds only its folders, each a link to the source folder, so that
# `#include "pc/machine.h"` finds src/pc only in what links vornakle_pc, and an include of a
# layer a library does not link is refused by the compiler. An ENTRY is a folder name under
# src/ ("pc"), or NAME=PATH for anything else (PATH from the source tree's top, a folder or a
# single header: "music/module_layout.h=src/music/module_layout.h").
function(vornakle_include_root target scope)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  foreach(entry IN LISTS ARGN)
    if(entry MATCHES "^([^=]+)=(.+)$")
      set(name ${CMAKE_MATCH_1})
      set(source ${PROJECT_SOURCE_DIR}/${CMAKE_MATCH_2})
    else()
      set(name ${entry})
      set(source ${PROJECT_SOURCE_DIR}/src/${entry})
    endif()
    if(NOT EXISTS ${source})
      message(FATAL_ERROR "include root of ${target}: ${source} does not exist")
    endif()
    set(link ${root}/${name})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(REMOVE ${link})
    file(CREATE_LINK ${source} ${link} SYMBOLIC COPY_ON_ERROR)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
