/*
 * Checks that the blocks handed out are distinct, aligned and writable, also at size zero, and
 * that a request which cannot be met ends in an exception instead of a null pointer.
 */
#include "core/Allocator.h"

#include "core/Exception.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>

using Core::Allocator;

TEST(Allocator, BlocksAreUsableAlignedAndNeverNull) {
    const std::size_t kSizes[] = {0, 1, 7, 4096};
    for (std::size_t size : kSizes) {
        SCOPED_TRACE(size);
        void* block = Allocator::alloc(size);
        ASSERT_NE(block, nullptr);
        // The strictest alignment of the standard scalar types, so a block can hold an object of
        // any of them.
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::max_align_t), 0u);
        // Writes to each byte that was asked for, so a block that is too small can show up under a
        // memory checker.
        std::memset(block, 0xAB, size);
        Allocator::free(block);
    }
    // Two empty blocks are still two blocks.
    void* a = Allocator::alloc(0);
    void* b = Allocator::alloc(0);
    EXPECT_NE(a, b);
    Allocator::free(a);
    Allocator::free(b);
    // Freeing null must do nothing.
    Allocator::free(nullptr);
}

// Not run under the address sanitizer, whose allocator reports the failed request itself
// instead of answering null.
#if defined(__SANITIZE_ADDRESS__)
#define CORE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CORE_TEST_ASAN 1
#endif
#endif
#if !defined(CORE_TEST_ASAN)
TEST(Allocator, ImpossibleSizeThrowsNamingTheAllocator) {
    try {
        // No address space can hold this size. Being 16 below the maximum, it would not wrap round
        // to a small number if up to 16 bytes were added to it.
        Allocator::alloc(std::numeric_limits<std::size_t>::max() - 16);
        ADD_FAILURE() << "no exception";
    } catch (const Core::Exception& e) {
        EXPECT_EQ(e.getSourceName(), Core::String("Allocator"));
    }
}
#endif
