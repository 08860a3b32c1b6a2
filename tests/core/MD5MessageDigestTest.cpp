/*
 * Checks the MD5 digest against known vectors, against lengths near the 64-byte block edge, and
 * against itself when one message arrives in pieces. The helpers feed a std::string in as a single
 * update and turn the 16 result bytes into lower-case hex, so the cases compare readable text. The
 * later tests keep one digest object over many messages, which relies on digest() also starting
 * the next message.
 */
#include "core/MD5MessageDigest.h"

#include "core/ByteArray.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using Core::ByteArray;
using Core::MD5MessageDigest;

namespace {

// Two digits per byte keep leading zeros: 0x0c must give "0c", or the text would be shorter than
// the 32 characters of the expected values.
std::string toHex(const ByteArray& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

const std::uint8_t* bytesOf(const std::string& s) {
    return reinterpret_cast<const std::uint8_t*>(s.data());
}

std::string md5(const std::string& message) {
    MD5MessageDigest digest;
    digest.update(bytesOf(message), message.size());
    return toHex(digest.digest());
}

}  // namespace

TEST(MD5MessageDigest, MatchesTheReferenceVectors) {
    struct Case {
        const char* message;
        const char* digest;
    };
    const Case kCases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"1234567890123456789012345678901234567890123456789012345678901234567890123456789"
         "0",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(md5(c.message), c.digest);
    }
}

// MD5 padding adds one marker byte and an 8-byte length. 55 + 1 + 8 = 64 just fits one block,
// while 56 needs a second; 119 and 120 are the same edge one block later.
TEST(MD5MessageDigest, PadsCorrectlyAroundBlockBoundaries) {
    struct Case {
        std::size_t length;  // of a message of "a"s
        const char* digest;
    };
    const Case kCases[] = {
        {55, "ef1772b6dff9a122358552954ad0df65"},   {56, "3b0c8ac703f828b04c6c197006d17218"},
        {57, "652b906d60af96844ebd21b674f35e93"},   {63, "b06521f39153d618550606be297466d5"},
        {64, "014842d480b571495a4a0363793f7367"},   {65, "c743a45e0d2e6a95cb859adae0248435"},
        {119, "8a7bd0732ed6a28ce75f6dabc90e1613"},  {120, "5f61c0ccad4cac44c75ff505e1f1e537"},
        {1000, "cabe45dcc9ae5b66ba86600cca6b8ba8"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.length);
        EXPECT_EQ(md5(std::string(c.length, 'a')), c.digest);
    }
}

TEST(MD5MessageDigest, SplitUpdatesGiveTheSameDigest) {
    std::string message;
    for (int i = 0; i < 200; ++i) {
        // 37 is odd, so the 200 bytes (11, 48, 85, ...) are all different and a lost or swapped
        // byte changes the digest.
        message += static_cast<char>((i * 37 + 11) & 0xFF);
    }
    const std::string whole = md5(message);
    MD5MessageDigest digest;
    // Splits 0 and 200 make one of the two updates empty; 64 and 128 cut exactly between blocks.
    for (std::size_t split = 0; split <= message.size(); ++split) {
        SCOPED_TRACE(split);
        digest.update(bytesOf(message), split);
        digest.update(bytesOf(message) + split, message.size() - split);
        EXPECT_EQ(toHex(digest.digest()), whole);
    }
    for (std::size_t i = 0; i < message.size(); ++i) {
        digest.update(bytesOf(message) + i, 1);
        digest.update(ByteArray());  // an empty update changes nothing, mid-block or not
    }
    EXPECT_EQ(toHex(digest.digest()), whole);
}

TEST(MD5MessageDigest, DigestStartsANewMessage) {
    MD5MessageDigest digest;
    digest.update(ByteArray{'a', 'b', 'c'});
    std::uint8_t raw[16];
    digest.digest(raw);
    EXPECT_EQ(toHex(ByteArray(raw, 16)), "900150983cd24fb0d6963f7d28e17f72");
    // Nothing was added since the last digest, so this is the digest of the empty message.
    EXPECT_EQ(toHex(digest.digest()), "d41d8cd98f00b204e9800998ecf8427e");

    digest.update(ByteArray{'x', 'y'});
    digest.reset();
    digest.update(ByteArray{'a'});
    const ByteArray result = digest.digest();
    EXPECT_EQ(result.size(), 16u);
    EXPECT_EQ(toHex(result), "0cc175b9c0f1b6a831c399e269772661");
}
