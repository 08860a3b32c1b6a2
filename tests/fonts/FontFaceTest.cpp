/*
 * Checks a font face opened from a path or from bytes in memory: its names, metrics, glyph lookup
 * and outlines, and its refusal of broken input. dejaVuBytes() supplies the whole font for the
 * memory cases, and the damaged ones are mostly cut from it. A refusal must arrive as a
 * Core::Exception; any other type fails the test.
 */
#include "fonts/FontFace.h"

#include "core/Exception.h"

#include "FontTestSupport.h"

#include <gtest/gtest.h>

#include <string>

using Fonts::FontFace;

namespace {

Core::ByteArray dejaVuBytes() {
    return Core::ByteArray::loadFromUrl(Core::String(FontTest::kDejaVuSans));
}

}  // namespace

TEST(FontFace, OpensAFileWithItsNamesAndMetrics) {
    Core::SmartPtr<FontFace> face = FontFace::fromFile(FontTest::kDejaVuSans, 0);
    EXPECT_EQ(face->getFamilyName().toUTF8(), "DejaVu Sans");
    EXPECT_EQ(face->getPostScriptName().toUTF8(), "DejaVuSans");
    EXPECT_EQ(face->getUnitsPerEm(), 2048);
    EXPECT_FALSE(face->isBold());
    EXPECT_EQ(face->getKey(), std::string(FontTest::kDejaVuSans) + "#0");
    const uint32_t a = face->getGlyph(U'A');
    EXPECT_NE(a, 0u);
    EXPECT_EQ(face->getAdvance(a), 1401);
    EXPECT_EQ(face->getGlyph(U'\u65E5'), 0u);  // no CJK in DejaVu
    Fonts::GlyphExtents e;
    EXPECT_TRUE(face->getExtents(a, e));
    EXPECT_EQ(e.yMin, 0);
    EXPECT_GT(e.yMax, 1400);
    EXPECT_FALSE(face->getExtents(face->getGlyph(U' '), e));
}

TEST(FontFace, BytesInMemoryAreKeyedByContent) {
    // Two separate loads with no path to tell them apart: equal keys have to come from the
    // content.
    Core::SmartPtr<FontFace> a = FontFace::fromBytes(dejaVuBytes(), 0);
    Core::SmartPtr<FontFace> b = FontFace::fromBytes(dejaVuBytes(), 0);
    EXPECT_TRUE(a->getPath().empty());
    EXPECT_EQ(a->getKey(), b->getKey());
    // Searching backwards from position 0 makes this a prefix test.
    EXPECT_EQ(a->getKey().rfind("memory:", 0), 0u);
    EXPECT_EQ(a->getGlyphCount(), FontFace::fromFile(FontTest::kDejaVuSans, 0)->getGlyphCount());
}

TEST(FontFace, RefusesWhatIsNotAUsableFace) {
    const Core::ByteArray font = dejaVuBytes();
    struct Case {
        const char* name;
        Core::ByteArray bytes;
        int index;
    };
    // An sfnt file starts with a 12-byte header followed by 16-byte table records, so 12 bytes
    // hold no record and 200 bytes end inside the twelfth: (200 - 12) / 16 = 11.75. The last two
    // rows pass the whole font, so only the index can be refused.
    const Case kCases[] = {
        {"empty", Core::ByteArray(), 0},
        {"text", Core::ByteArray({'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}), 0},
        {"header only", Core::ByteArray(font.ptr(), 12), 0},
        {"cut inside the table directory", Core::ByteArray(font.ptr(), 200), 0},
        {"face index past the file", font, 1},
        {"negative face index", font, -1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(FontFace::fromBytes(c.bytes, c.index), Core::Exception);
    }
    EXPECT_THROW(FontFace::fromFile("/no/such/font.ttf", 0), Core::Exception);
}

// Cut at any point, the face either refuses to open or answers every question within bounds.
TEST(FontFace, TruncatedFilesNeverReadPastTheirEnd) {
    const Core::ByteArray font = dejaVuBytes();
    for (std::size_t size = 1024; size < font.size(); size += font.size() / 7) {
        SCOPED_TRACE(size);
        Core::SmartPtr<FontFace> face;
        try {
            face = FontFace::fromBytes(Core::ByteArray(font.ptr(), size), 0);
        } catch (const Core::Exception&) {
            continue;
        }
        Fonts::GlyphExtents e;
        for (char32_t c : std::u32string(U"AVffi\u00E9")) {
            const uint32_t g = face->getGlyph(c);
            // The results are dropped on purpose: the calls only have to finish without reading
            // out of bounds.
            face->getAdvance(g);
            face->getExtents(g, e);
        }
    }
}
