// StaticDigest: whatever pages came before, the digest is the MD5 of exactly the page's bytes.
#include "drawing/render/StaticDigest.h"

#include "core/MD5MessageDigest.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Drawing::StaticDigest;
using Digest = std::array<uint8_t, 16>;

Digest md5Of(const std::string& bytes) {
    Core::MD5MessageDigest md5;
    md5.update(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    Digest out;
    md5.digest(out.data());
    return out;
}

// One page given in the pieces listed.
Digest page(StaticDigest& digest, const std::vector<std::string>& pieces) {
    digest.reset();
    for (const std::string& piece : pieces) {
        digest.update(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
    }
    Digest out;
    digest.digest(out.data());
    return out;
}

TEST(StaticDigest, EveryPageGetsTheDigestOfItsOwnBytes) {
    // Each row follows the pages before it on one digest: repeats, prefixes, extensions and
    // changes at the start, in the middle and at the end.
    const std::vector<std::vector<std::string>> kPages = {
        {"abc", "defgh"},
        {"abcdefgh"},
        {"abc", "defgh"},
        {"abc"},
        {"abcdefghij"},
        {"abcdefgh", "ij"},
        {"xbcdefghij"},
        {"xbcdefghiz"},
        {},
        {"x"},
        {""},
        {"xbcdefghiz", "more"},
        {std::string(300, 'q')},
        {std::string(300, 'q')},
        {std::string(299, 'q'), "r"},
    };
    StaticDigest digest;
    for (std::size_t i = 0; i < kPages.size(); ++i) {
        SCOPED_TRACE(i);
        std::string whole;
        for (const std::string& piece : kPages[i]) {
            whole += piece;
        }
        EXPECT_EQ(page(digest, kPages[i]), md5Of(whole));
    }
}

// Like MD5MessageDigest, `digest` ends the message: the next one starts empty even without
// `reset`, and still compares against the page just digested.
TEST(StaticDigest, DigestStartsANewMessage) {
    StaticDigest digest;
    EXPECT_EQ(page(digest, {"abc"}), md5Of("abc"));
    for (const char* next : {"abc", "abd", ""}) {
        SCOPED_TRACE(next);
        digest.update(reinterpret_cast<const uint8_t*>(next), std::string(next).size());
        Digest out;
        digest.digest(out.data());
        EXPECT_EQ(out, md5Of(next));
        EXPECT_EQ(digest.size(), 0u);
    }
}

TEST(StaticDigest, TruncateDropsTheBytesAfterTheMark) {
    StaticDigest digest;
    EXPECT_EQ(page(digest, {"abcdef"}), md5Of("abcdef"));
    // The same page again, with a piece that is taken back: once while the bytes still repeat
    // the last page, once after they differ from it.
    for (const std::string& dropped : {std::string("def"), std::string("xyz")}) {
        SCOPED_TRACE(dropped);
        digest.reset();
        digest.update(reinterpret_cast<const uint8_t*>("abc"), 3);
        const std::size_t mark = digest.size();
        digest.update(reinterpret_cast<const uint8_t*>(dropped.data()), dropped.size());
        digest.truncate(mark);
        digest.update(reinterpret_cast<const uint8_t*>("dEf"), 3);
        Digest out;
        digest.digest(out.data());
        EXPECT_EQ(out, md5Of("abcdEf"));
    }
}

}  // namespace
