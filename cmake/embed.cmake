# SPDX-FileCopyrightText: 2026-2027 Vornakle developers
# SPDX-License-Identifier: MIT
# vornakle_embed(TARGET NAME SYMBOL FILE): compiles FILE's bytes into TARGET as
#   extern const unsigned char SYMBOL[]; extern const unsigned long SYMBOL_size;
# in namespace-free C linkage names, regenerated whenever FILE changes.
set(VORNAKLE_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_file.cmake)
function(vornakle_embed target symbol file)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embed_${symbol}.c)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DIN=${file} -DOUT=${out} -DSYMBOL=${symbol} -P ${VORNAKLE_EMBED_SCRIPT}
    DEPENDS ${file} ${VORNAKLE_EMBED_SCRIPT}
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${out})
endfunction()
