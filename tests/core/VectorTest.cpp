/*
 * Checks that indexing, end access, insertion and removal outside a vector throw an exception that
 * names the index and size, and that valid changes keep the order.
 */
#include "core/Vector.h"

#include "core/Exception.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <string>

using Core::Vector;

TEST(Vector, EveryAccessOutsideThrows) {
    Vector<int> v{1, 2, 3};
    const Vector<int>& view = v;
    Vector<int> empty;
    EXPECT_EQ(view[2], 3);
    EXPECT_EQ(v.back(), 3);
    EXPECT_THROW(v[3], Core::IndexOutOfBoundsException);
    EXPECT_THROW(view[3], Core::IndexOutOfBoundsException);
    // -1 becomes the largest size_t; a check that added one to the index would wrap to 0 and let
    // it through.
    EXPECT_THROW(v.at(static_cast<std::size_t>(-1)), Core::IndexOutOfBoundsException);
    EXPECT_THROW(empty.front(), Core::IndexOutOfBoundsException);
    EXPECT_THROW(empty.back(), Core::IndexOutOfBoundsException);
    EXPECT_THROW(empty.pop_back(), Core::IndexOutOfBoundsException);
    EXPECT_THROW(v.erase(3), Core::IndexOutOfBoundsException);
    // Inserting may go up to the size, so 3 would be accepted and 4 is the first refused position.
    EXPECT_THROW(v.insert(4, 0), Core::IndexOutOfBoundsException);
    // The refused calls left the contents as they were.
    EXPECT_EQ(v, (Vector<int>{1, 2, 3}));
}

TEST(Vector, InsertAtTheEndAndEraseKeepOrder) {
    Vector<std::string> v;
    v.insert(0, "b");
    v.insert(1, "c");
    v.insert(0, "a");
    v.erase(1);
    EXPECT_EQ(v, (Vector<std::string>{"a", "c"}));
}

TEST(Vector, OutOfBoundsMessageNamesIndexAndSize) {
    Vector<int> v{1, 2, 3};
    try {
        v[5];
        FAIL() << "no exception";
    } catch (const Core::IndexOutOfBoundsException& e) {
        EXPECT_EQ(e.getSourceName(), Core::String("Vector"));
        EXPECT_EQ(e.getMessage(), Core::String("Index 5 is outside [0, 3)"));
    }
}
