# Writes OUTPUT, a C++ source that holds the bytes of every file in INPUTS under its file name.
set(_body "")
set(_table "")
set(_index 0)
foreach(_input IN LISTS INPUTS)
    get_filename_component(_name "${_input}" NAME)
    file(READ "${_input}" _hex HEX)
    string(LENGTH "${_hex}" _length)
    math(EXPR _size "${_length} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
    string(APPEND _body "const std::uint8_t kResource${_index}[] = {${_bytes} 0};\n")
    string(APPEND _table "    {\"${_name}\", kResource${_index}, ${_size}},\n")
    math(EXPR _index "${_index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from resources/; do not edit.
#include \"core/internal/BuiltinResources.h\"

#include <cstring>

namespace Core {
namespace detail {
namespace {

${_body}
struct Entry {
    const char* name;
    const std::uint8_t* bytes;
    std::size_t size;
};

const Entry kEntries[] = {
${_table}};

}  // namespace

const std::uint8_t* findBuiltinResource(const char* name, std::size_t& size) {
    for (const Entry& e : kEntries) {
        if (std::strcmp(e.name, name) == 0) {
            size = e.size;
            return e.bytes;
        }
    }
    return nullptr;
}

}  // namespace detail
}  // namespace Core
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
