// The unrolled digest against the plain textbook form, on random messages cut into random
// updates: every length around the block and padding boundaries, every split.
#include "core/MD5MessageDigest.h"

#include "tests/support/ReferenceMD5.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

TEST(MD5MessageDigest, MatchesThePlainFormOnRandomMessagesAndSplits) {
    std::mt19937 random(1321);
    Core::MD5MessageDigest digest;
    ReferenceMD5 plain;
    for (int round = 0; round < 3000; ++round) {
        // Mostly short messages around the 56- and 64-byte edges, some of many blocks.
        const std::size_t length = round < 300 ? static_cast<std::size_t>(round)
                                               : static_cast<std::size_t>(random() % 1500);
        std::vector<uint8_t> message(length);
        for (uint8_t& byte : message) {
            byte = static_cast<uint8_t>(random());
        }
        std::size_t done = 0;
        while (done < length) {
            const std::size_t part = std::min<std::size_t>(length - done, random() % 150);
            digest.update(message.data() + done, part);
            plain.update(message.data() + done, part);
            done += part;
        }
        uint8_t expected[16];
        uint8_t actual[16];
        plain.digest(expected);
        digest.digest(actual);
        ASSERT_EQ(std::string(actual, actual + 16), std::string(expected, expected + 16))
            << "message of " << length << " bytes, round " << round;
    }
}
