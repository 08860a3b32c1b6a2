#include "core/String.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

using Core::String;

TEST(String, SplitDropsEmptyPiecesOnlyWithFlag) {
    EXPECT_EQ(String("a;;b;").split(";", true).size(), 2u);
    EXPECT_EQ(String("a;;b;").split(";", false).size(), 4u);
    EXPECT_EQ(String("").split(";", true).size(), 0u);
    EXPECT_EQ(String("abc").split(";", true)[0], String("abc"));
}
