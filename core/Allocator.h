// Allocator: the runtime's raw memory blocks, for callers that hand buffers across the library
// boundary and must free them on the side that allocated them.
#ifndef CORE_ALLOCATOR_H
#define CORE_ALLOCATOR_H

#include "core/Export.h"

#include <cstddef>

namespace Core {

class CORE_API Allocator {
public:
    /// A block of `size` uninitialised bytes, aligned for any type; never null, also for a
    /// size of 0. Throws `Exception` (source "Allocator") when the memory cannot be had.
    static void* alloc(std::size_t size);
    /// Releases a block from `alloc`; null is ignored.
    static void free(void* memory) noexcept;
};

}  // namespace Core

#endif  // CORE_ALLOCATOR_H
