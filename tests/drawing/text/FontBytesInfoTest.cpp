/*
 * Checks the font record as a plain value: its empty state, the identifier built from its fields,
 * and what copying shares. The identifier is computed from the name, two metrics and the index.
 * Copies hold the same glyph objects through counted pointers, so the last test follows one
 * glyph's reference count as records come and go.
 */
#include "drawing/text/FontBytesInfo.h"

#include "core/SmartPtr.h"
#include "tests/support/CorePrinters.h"

#include <gtest/gtest.h>

using Core::SmartPtr;
using Core::String;
using Drawing::FontBytesInfo;

TEST(FontBytesInfo, NewRecordIsEmpty) {
    const FontBytesInfo info;
    EXPECT_EQ(info.glyphCount, 0);
    EXPECT_EQ(info.fontIndex, 0);
    EXPECT_TRUE(info.fontBytes.empty());
    EXPECT_TRUE(info.postScriptName.empty());
    for (int32_t m : info.metrics) {
        EXPECT_EQ(m, 0);
    }
    for (int32_t w : info.widths) {
        EXPECT_EQ(w, 0);
    }
    EXPECT_TRUE(info.glyphMap.empty());
    EXPECT_TRUE(info.glyphNames[255].empty());
    EXPECT_TRUE(info.encodingName.empty());
    // The empty name adds nothing, and the two metrics and the index add one zero each.
    EXPECT_EQ(info.getID().toUTF8(), "000");
}

// The parts are joined without separators: "Helvetica-Bold", 718, -207 and 2 give
// "Helvetica-Bold718-2072".
TEST(FontBytesInfo, IdIsNameFirstTwoMetricsAndIndex) {
    struct Case {
        const char* name;
        const char* postScriptName;
        int32_t metric0;
        int32_t metric1;
        int32_t fontIndex;
        const char* id;
    };
    const Case kCases[] = {
        {"plain", "Helvetica-Bold", 718, -207, 2, "Helvetica-Bold718-2072"},
        {"no name", "", 1, 2, 3, "123"},
        {"negative index", "F", 0, 0, -1, "F00-1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        FontBytesInfo info;
        info.postScriptName = c.postScriptName;
        // The 99s, like the glyph count of 77 below, must not turn up in the identifier.
        info.metrics = {c.metric0, c.metric1, 99, 99, 99, 99, 99, 99};
        info.fontIndex = c.fontIndex;
        info.glyphCount = 77;
        EXPECT_EQ(info.getID().toUTF8(), c.id);
    }
}

TEST(FontBytesInfo, CopySharesGlyphObjectsAndNotTheCount) {
    SmartPtr<FontBytesInfo> source(new FontBytesInfo());
    // The map holds plain Core::Object pointers, so another record can serve as the glyph.
    SmartPtr<Core::Object> glyph(new FontBytesInfo());
    source->glyphMap[String("a")] = glyph;
    source->fontBytes = Core::ByteArray{1, 2, 3};
    source->widths[255] = 500;
    source->glyphNames[65] = "A";
    source->firstChar = 32;
    source->lastChar = 126;

    SmartPtr<FontBytesInfo> copy(new FontBytesInfo(*source));
    // The reference count belongs to the object, not its value: the new record counts just the
    // pointer that holds it.
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(copy->glyphMap[String("a")].get(), glyph.get());
    // One reference is the local pointer, one the source's map and one the copy's map. The
    // assigned record below adds a fourth.
    EXPECT_EQ(glyph->getRefCount(), 3);
    EXPECT_EQ(copy->fontBytes, source->fontBytes);
    EXPECT_EQ(copy->widths[255], 500);
    EXPECT_EQ(copy->glyphNames[65].toUTF8(), "A");
    EXPECT_EQ(copy->lastChar, 126);

    SmartPtr<FontBytesInfo> assigned(new FontBytesInfo());
    *assigned = *source;
    EXPECT_EQ(assigned->getRefCount(), 1);
    EXPECT_EQ(glyph->getRefCount(), 4);
    assigned = nullptr;
    copy = nullptr;
    // Destroying both copies releases their map entries, leaving the local pointer and the source.
    EXPECT_EQ(glyph->getRefCount(), 2);
}
