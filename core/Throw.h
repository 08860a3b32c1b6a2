// Out-of-line throwers for the templates of the runtime (SmartPtr, Vector), which cannot include
// the exception classes without a header cycle.
#ifndef CORE_THROW_H
#define CORE_THROW_H

#include "core/Export.h"

#include <cstddef>

namespace Core {
namespace detail {

[[noreturn]] CORE_API void throwNullPointer(const char* source, int line);
[[noreturn]] CORE_API void throwIndexOutOfBounds(const char* source,
                                                 int line,
                                                 long long index,
                                                 std::size_t size);

}  // namespace detail
}  // namespace Core

#endif  // CORE_THROW_H
