# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# Writes what vrk says about its own commands into a file, run by the build:
#   cmake -DVRK=path -DAS=man|bash -DOUT=file [-DTEMPLATE=vrk.1.in -DPROJECT_VERSION=...
#         -DVORNAKLE_ISSUE_DIR=...] -P describe_vrk.cmake
# With a template, the commands go in place of @VRK_COMMANDS@ and the page is gzip-compressed
# (without a name or time in the gzip header, so the build is reproducible).
execute_process(COMMAND ${VRK} describe-commands --as ${AS}
  OUTPUT_VARIABLE described RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "vrk describe-commands --as ${AS} failed (${result})")
endif()
if(TEMPLATE)
  file(READ ${TEMPLATE} page)
  string(REPLACE "@VRK_COMMANDS@\n" "${described}" page "${page}")
  string(CONFIGURE "${page}" page @ONLY)
  get_filename_component(plain ${OUT} NAME_WLE)
  get_filename_component(dir ${OUT} DIRECTORY)
  file(WRITE ${dir}/${plain} "${page}")
  execute_process(COMMAND gzip -9nf ${dir}/${plain} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip ${dir}/${plain} failed")
  endif()
else()
  file(WRITE ${OUT} "${described}")
endif()
