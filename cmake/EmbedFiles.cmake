# brk_embed_files(OUTPUT file.cpp FUNCTION name FILES a b ... [NAMES na nb ...])
# Writes a C++ source defining
#   std::span<const brk::EmbeddedFile> name();
# with each file's base name (or its entry in NAMES) and bytes, regenerated
# when a file changes.
set(BRK_EMBED_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/EmbedFilesScript.cmake")

function(brk_embed_files)
  cmake_parse_arguments(ARG "" "OUTPUT;FUNCTION" "FILES;NAMES" ${ARGN})
  string(REPLACE ";" "|" files "${ARG_FILES}")  # a ;-list would split the argument
  string(REPLACE ";" "|" names "${ARG_NAMES}")
  add_custom_command(
    OUTPUT "${ARG_OUTPUT}"
    COMMAND ${CMAKE_COMMAND} "-DOUTPUT=${ARG_OUTPUT}" "-DFUNCTION=${ARG_FUNCTION}" "-DFILES=${files}" "-DNAMES=${names}"
            -P "${BRK_EMBED_SCRIPT}"
    DEPENDS ${ARG_FILES} "${BRK_EMBED_SCRIPT}"
    COMMENT "Embedding ${ARG_FUNCTION}"
    VERBATIM)
endfunction()
