# Turns a binary file into a C++ source that holds its bytes and gives them through one
# function, declared in HEADER. Run as a script:
#   cmake -DINPUT=file.mo -DOUTPUT=file.cc -DHEADER=header.h -DFUNCTION=ns::name -P embed_bytes.cmake
foreach(variable INPUT OUTPUT HEADER FUNCTION)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "embed_bytes.cmake needs -D${variable}=...")
  endif()
endforeach()

file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
if(hex_length EQUAL 0)
  message(FATAL_ERROR "${INPUT} is empty")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
# Sixteen bytes a line (CMake's expressions have no counted repetition).
string(REPEAT "0x..," 16 line)
string(REGEX REPLACE "(${line})" "\\1\n    " bytes "${bytes}")
get_filename_component(input_name "${INPUT}" NAME)
get_filename_component(header_name "${HEADER}" NAME)

file(WRITE "${OUTPUT}.new" "// Made by the build from ${input_name} (cmake/embed_bytes.cmake); not to be edited.
#include \"${header_name}\"

namespace {

// Four-byte aligned like the words of a catalog, though it is read byte by byte.
alignas(4) constexpr unsigned char embedded[] = {
    ${bytes}
};

}  // namespace

std::span<const unsigned char> ${FUNCTION}() noexcept { return embedded; }
")
# Unchanged bytes leave the source as it was, so nothing is compiled again.
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
