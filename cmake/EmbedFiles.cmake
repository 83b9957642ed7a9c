# Links the bytes of a file into a target, so a program can carry another
# program (or any data) inside itself.
#
#   zelm_embed_file(<target> <symbol> <file> [DEPENDS <producer>...])
#
# gives <target> the two symbols
#
#   extern "C" const unsigned char <symbol>_start[];
#   extern "C" const unsigned char <symbol>_end[];
#
# around an exact copy of <file>. <file> is an absolute path and may be a
# generator expression such as $<TARGET_FILE:tool>; name the target that
# produces it in DEPENDS so it is built first. The bytes are taken again
# whenever the file changes.
#
# The copy is made by the assembler (.incbin) from a small generated .S
# file; this file also writes that .S when run as a script at build time.

if(CMAKE_SCRIPT_MODE_FILE)
  # Build time: cmake -DINPUT=... -DSYMBOL=... -DOUTPUT=... -P EmbedFiles.cmake
  if(NOT EXISTS "${INPUT}")
    message(FATAL_ERROR "Cannot embed ${INPUT}: no such file")
  endif()
  string(REPLACE "\\" "\\\\" quoted "${INPUT}")
  string(REPLACE "\"" "\\\"" quoted "${quoted}")
  # Always rewritten, never compared: a new mtime is what makes the build
  # assemble the object (and so read the file) again.
  file(WRITE "${OUTPUT}"
"/* Generated from ${INPUT}; do not edit. */
    .section .rodata.${SYMBOL},\"a\",@progbits
    .balign 16
    .globl ${SYMBOL}_start
    .type ${SYMBOL}_start, @object
${SYMBOL}_start:
    .incbin \"${quoted}\"
    .globl ${SYMBOL}_end
    .type ${SYMBOL}_end, @object
${SYMBOL}_end:
    .section .note.GNU-stack,\"\",@progbits
")
  return()
endif()

include_guard(DIRECTORY)
enable_language(ASM)

function(zelm_embed_file target symbol file)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "DEPENDS")
  if(NOT symbol MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "zelm_embed_file: '${symbol}' is not a valid symbol name")
  endif()
  set(asm "${CMAKE_CURRENT_BINARY_DIR}/embedded/${target}/${symbol}.S")
  add_custom_command(
    OUTPUT "${asm}"
    COMMAND "${CMAKE_COMMAND}" "-DINPUT=${file}" "-DSYMBOL=${symbol}" "-DOUTPUT=${asm}"
            -P "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    DEPENDS "${file}" ${arg_DEPENDS} "${CMAKE_CURRENT_FUNCTION_LIST_FILE}"
    COMMENT "Embedding ${symbol} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${asm}")
endfunction()
