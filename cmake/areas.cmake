# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# vornakle_add_areas(AREA...): adds each named folder of the calling directory, and stops the
# configure when a folder there has a CMakeLists.txt but is not named: its tests or benchmarks
# would silently never be built.
macro(vornakle_add_areas)
  foreach(area ${ARGN})
    add_subdirectory(${area})
  endforeach()
  file(GLOB _vornakle_area_files RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  file(RELATIVE_PATH _vornakle_here ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_vornakle_named ${ARGN})
  foreach(_vornakle_file ${_vornakle_area_files})
    get_filename_component(_vornakle_folder ${_vornakle_file} DIRECTORY)
    if(NOT _vornakle_folder IN_LIST _vornakle_named)
      message(FATAL_ERROR "${_vornakle_here}/${_vornakle_folder} has a CMakeLists.txt but is not "
        "named in ${_vornakle_here}/CMakeLists.txt")
    endif()
  endforeach()
endmacro()
