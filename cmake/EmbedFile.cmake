# brassfinch_embed_file(INPUT OUTPUT SYMBOL): writes the header OUTPUT that
# holds the bytes of INPUT as `inline constexpr unsigned char SYMBOL[]` in
# namespace brassfinch, so that a program carries the file in itself. Made
# when configuring, again whenever INPUT changes; rewritten only when its
# text changes.
function(brassfinch_embed_file input output symbol)
  file(READ "${input}" hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){12})" "\\1\n    " bytes "${bytes}")
  file(RELATIVE_PATH source "${PROJECT_SOURCE_DIR}" "${input}")
  get_filename_component(header "${output}" NAME_WE)
  string(TOUPPER "BRASSFINCH_GENERATED_${header}_H_" guard)
  file(WRITE "${output}.new"
       "// Made by the build from ${source}.\n"
       "#ifndef ${guard}\n#define ${guard}\n\n"
       "namespace brassfinch {\n\n"
       "inline constexpr unsigned char ${symbol}[] = {\n    ${bytes}\n};\n\n"
       "}  // namespace brassfinch\n\n#endif  // ${guard}\n")
  configure_file("${output}.new" "${output}" COPYONLY)
  file(REMOVE "${output}.new")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${input}")
endfunction()
