#include "core/Allocator.h"

#include "core/Exception.h"
#include "core/StringFormatStream.h"

#include <cstdlib>

namespace Core {

void* Allocator::alloc(std::size_t size) {
    // malloc(0) may answer null, which callers would take for a failure.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        CORE_THROW(Exception((StringFormatStream("Cannot allocate {0} bytes")
                              << static_cast<unsigned long long>(size))
                                 .getString()),
                   "Allocator");
    }
    return memory;
}

void Allocator::free(void* memory) noexcept {
    std::free(memory);
}

}  // namespace Core
