# Compiles a gettext catalog (.po) with msgfmt, which checks it (placeholders included), and
# embeds the compiled catalog (.mo) into a generated C++ source: `target` gets the source,
# and `function` (declared in `header`) gives the bytes.
#   sakubun_embed_catalog(target PO file.po HEADER header.h FUNCTION ns::name [ENDIANNESS big])
find_program(SAKUBUN_MSGFMT msgfmt REQUIRED)

function(sakubun_embed_catalog target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PO;HEADER;FUNCTION;ENDIANNESS" "")
  if(NOT arg_ENDIANNESS)
    set(arg_ENDIANNESS little)
  endif()
  get_filename_component(name "${arg_PO}" NAME_WE)
  set(mo "${CMAKE_CURRENT_BINARY_DIR}/${name}-${arg_ENDIANNESS}.mo")
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${name}-${arg_ENDIANNESS}_catalog.cc")
  add_custom_command(
    OUTPUT "${mo}"
    COMMAND "${SAKUBUN_MSGFMT}" --check --endianness=${arg_ENDIANNESS} -o "${mo}" "${arg_PO}"
    DEPENDS "${arg_PO}"
    COMMENT "Compiling ${name}.po"
    VERBATIM)
  add_custom_command(
    OUTPUT "${source}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${mo} -DOUTPUT=${source} -DHEADER=${arg_HEADER}
            -DFUNCTION=${arg_FUNCTION} -P "${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake"
    DEPENDS "${mo}" "${PROJECT_SOURCE_DIR}/cmake/embed_bytes.cmake"
    COMMENT "Embedding ${name}-${arg_ENDIANNESS}.mo"
    VERBATIM)
  target_sources(${target} PRIVATE "${source}")
endfunction()
