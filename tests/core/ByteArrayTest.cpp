/*
 * Checks how a byte buffer guards its bounds, copies, grows and loads itself from streams and
 * URLs. The tests share no state: each builds its own small arrays and compares whole contents, so
 * a stray write shows up as well as a wrong result. Refused calls are checked for the exception
 * type, and the refused copies also for an unchanged target. The URL tests send real files and
 * missing paths through loadFromUrl and look for the path in the error text.
 */
#include "core/ByteArray.h"

#include "core/Exception.h"
#include "core/MemoryStream.h"
#include "core/String.h"

#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

using Core::ByteArray;
using Core::String;

namespace {

// A file in the temporary folder, removed when the test ends.
class TemporaryFile {
public:
    // Binary mode keeps the content byte for byte, including embedded zeros. The unnamed stream is
    // destroyed at the end of its statement, which flushes and closes the file before the test
    // reads it. The name is fixed, so two tests running at once need different names.
    TemporaryFile(const std::string& name, const std::string& content)
        : path(std::filesystem::temp_directory_path() / ("coretest-" + name)) {
        std::ofstream(path, std::ios::binary) << content;
    }
    ~TemporaryFile() { std::filesystem::remove(path); }
    std::string text() const { return path.string(); }

private:
    std::filesystem::path path;
};

// Builds the text from pointer and size, so a zero byte inside the data does not cut it short.
std::string toString(const ByteArray& bytes) {
    return std::string(reinterpret_cast<const char*>(bytes.ptr()), bytes.size());
}

}  // namespace

TEST(ByteArray, IndexingOutsideThrows) {
    ByteArray bytes{1, 2, 3};
    const ByteArray& view = bytes;
    // Reading through the const reference and writing through the plain one covers both forms of
    // the index operator.
    EXPECT_EQ(view[2], 3);
    bytes[0] = 9;
    EXPECT_EQ(view[0], 9);
    EXPECT_THROW(bytes[3], Core::IndexOutOfBoundsException);
    EXPECT_THROW(view[3], Core::IndexOutOfBoundsException);
    // A check written as index + 1 > size would wrap to 0 here and let the largest index through.
    EXPECT_THROW(view[std::numeric_limits<std::size_t>::max()], Core::IndexOutOfBoundsException);
    EXPECT_THROW(ByteArray()[0], Core::IndexOutOfBoundsException);
}

// Offset and count apply to the four-byte target. Offset 4 with count 0 is accepted because it
// ends exactly at the end, while offset 5 is refused even though no byte would be written.
TEST(ByteArray, CopyThrowsUnlessTheBytesFit) {
    const std::size_t kMax = std::numeric_limits<std::size_t>::max();
    struct Case {
        const char* name;
        std::size_t offset;
        std::size_t count;
        bool fits;
    };
    // The two wrapping rows defeat a check on the plain sum: kMax + 2 comes out as 1 and 1 + kMax
    // as 0, both within the size of 4. The check has to compare without letting the addition
    // overflow.
    const Case kCases[] = {
        {"whole", 0, 4, true},
        {"tail", 2, 2, true},
        {"nothing at the end", 4, 0, true},
        {"one too many", 2, 3, false},
        {"offset past the end", 5, 0, false},
        {"offset wraps", kMax, 2, false},
        {"count wraps", 1, kMax, false},
    };
    const std::uint8_t source[4] = {7, 8, 9, 10};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ByteArray target{0, 0, 0, 0};
        if (c.fits) {
            EXPECT_NO_THROW(ByteArray::copy(source, target, c.offset, c.count));
            for (std::size_t i = 0; i < c.count; ++i) {
                EXPECT_EQ(target[c.offset + i], source[i]);
            }
        } else {
            EXPECT_THROW(ByteArray::copy(source, target, c.offset, c.count),
                         Core::IndexOutOfBoundsException);
            // The bounds are tested before the first byte moves, so a refused copy leaves the
            // target as it was.
            EXPECT_EQ(target, (ByteArray{0, 0, 0, 0}));
        }
    }
}

// A null source used to reach memmove and vector::insert, which read through it.
TEST(ByteArray, NullSourceThrowsUnlessNothingIsRead) {
    ByteArray target{1, 2};
    EXPECT_THROW(ByteArray::copy(nullptr, target, 0, 1), Core::NullPointerException);
    EXPECT_THROW(target.append(nullptr, 1), Core::NullPointerException);
    // With a count of 0 the source is not read, so null is accepted by both calls and the target
    // keeps its two bytes.
    EXPECT_NO_THROW(ByteArray::copy(nullptr, target, 0, 0));
    EXPECT_NO_THROW(target.append(nullptr, 0));
    EXPECT_EQ(target, (ByteArray{1, 2}));
}

TEST(ByteArray, CopiesAreIndependentAndGrownBytesAreZero) {
    ByteArray a{1, 2, 3};
    ByteArray b = a;
    b[0] = 5;
    EXPECT_EQ(a[0], 1);
    // Shrinking to one byte drops 2 and 3. Growing back to three must give zeros, not the old
    // bytes that may still lie in the spare capacity.
    a.resize(1);
    a.resize(3, false);
    EXPECT_EQ(a, (ByteArray{1, 0, 0}));
    a.append(b);
    a.append(nullptr, 0);
    a.append(std::uint8_t{4});
    EXPECT_EQ(a, (ByteArray{1, 0, 0, 5, 2, 3, 4}));
}

// Only `uninitialized` leaves bytes unwritten: a sized buffer made where a dirty one was freed
// is still all zero.
TEST(ByteArray, SizedBuffersAreZeroEvenOverReusedMemory) {
    // Filling and freeing a block of the same size three times makes it likely that the allocator
    // hands dirty memory to the buffer below. A constructor that skipped the clearing would then
    // show 0xAB bytes.
    for (int i = 0; i < 3; ++i) {
        ByteArray dirty = ByteArray::uninitialized(256);
        ASSERT_EQ(dirty.size(), 256u);
        std::memset(dirty.ptr(), 0xAB, dirty.size());
    }
    const ByteArray sized(256);
    EXPECT_EQ(std::count(sized.ptr(), sized.ptr() + sized.size(), 0), 256);
    EXPECT_TRUE(ByteArray::uninitialized(0).empty());
}

TEST(ByteArray, LoadFromStreamReadsFromTheCurrentPosition) {
    Core::MemoryStream stream(ByteArray{1, 2, 3, 4});
    // Loading starts at position 1 and leaves the stream at its end, which is why the second load
    // comes back empty. Seeking to 5 is one past the end position of 4 and throws, as does a
    // negative position.
    stream.seek(1);
    EXPECT_EQ(ByteArray::loadFromStream(stream), (ByteArray{2, 3, 4}));
    EXPECT_TRUE(ByteArray::loadFromStream(stream).empty());
    EXPECT_THROW(stream.seek(5), Core::Exception);
    EXPECT_THROW(stream.seek(-1), Core::Exception);
}

TEST(ByteArray, LoadFromUrlReadsPathsAndFileUrls) {
    // The explicit length of 4 matters: built from the literal alone, the string would stop at the
    // zero byte and hold only "ab".
    const TemporaryFile file("bytearray.bin", std::string("ab\0c", 4));
    const String kUrls[] = {
        String(file.text()),
        "file:" + String(file.text()),
        "file://" + String(file.text()),
        "file://localhost" + String(file.text()),
    };
    for (const String& url : kUrls) {
        SCOPED_TRACE(url.toUTF8());
        EXPECT_EQ(toString(ByteArray::loadFromUrl(url)), std::string("ab\0c", 4));
    }
}

TEST(ByteArray, LoadFromUrlRefusesOtherSchemesAndMissingFiles) {
    const char* const kUrls[] = {
        "http://example.com/a.icc",    "https://example.com/a.icc", "ftp://example.com/a.icc",
        "file:/no/such/coretest/file", "/no/such/coretest/file",    "",
    };
    for (const char* url : kUrls) {
        SCOPED_TRACE(url);
        try {
            ByteArray::loadFromUrl(url);
            ADD_FAILURE() << "no exception";
        } catch (const Core::Exception& e) {
            // The error names the path, not the URL, so the five characters of "file:" are skipped
            // before searching. For the empty URL the search matches any text, and that row proves
            // only that an exception is thrown.
            const std::string expected = String(url).startsWith("file:") ? url + 5 : url;
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

TEST(ByteArray, LoadFromUrlOpensDrivePathsWithoutTheLeadingSlash) {
    try {
        ByteArray::loadFromUrl("file:///C:/no/such/coretest.icc");
        FAIL() << "no exception";
    } catch (const Core::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("\"C:/no/such/coretest.icc\""), std::string::npos)
            << e.what();
    }
}
