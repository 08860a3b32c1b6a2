// The resources compiled into the library, as a fallback when the host sets no resource folder.
#ifndef CORE_INTERNAL_BUILTINRESOURCES_H
#define CORE_INTERNAL_BUILTINRESOURCES_H

#include <cstddef>
#include <cstdint>

namespace Core {
namespace detail {

/// The bytes of the built-in resource `name`, or null when there is none. Generated at build
/// time from the files of resources/.
const std::uint8_t* findBuiltinResource(const char* name, std::size_t& size);

}  // namespace detail
}  // namespace Core

#endif  // CORE_INTERNAL_BUILTINRESOURCES_H
