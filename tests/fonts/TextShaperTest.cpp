/*
 * Checks what shaping turns a text into: glyphs with positions, the cluster of text each comes
 * from, and the face each is drawn with. Clusters are indexes into the text's UTF-16 units, which
 * is how the tests follow glyphs back to characters through ligatures, fallback faces and
 * right-to-left text. The later tests cover fitting to a width, unusual text, refused sizes, and
 * the font metrics and ink bounds scaled to the size.
 */
#include "fonts/TextShaper.h"

#include "core/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

using Core::SmartPtr;
using Core::String;
using Drawing::Font;
using Fonts::ShapedGlyph;
using Fonts::ShapedRun;
using Fonts::TextShaper;

namespace {

// A new shaper starts with its own empty cache, so no test sees runs from another.
SmartPtr<TextShaper> newShaper() {
    return SmartPtr<TextShaper>(new TextShaper());
}

// The width without kerning or ligatures: advances in font units, scaled by size over units per
// em. An A of 1401 units at size 10 adds 1401 * 10 / 2048 = 6.84. It works unit by unit with the
// first face, so it suits only text without surrogate pairs or fallback.
double nominalWidth(const ShapedRun& run) {
    const Fonts::FontFace& face = *run.getFaces()[0];
    double sum = 0;
    for (char16_t c : run.getText().units16()) {
        sum += face.getAdvance(face.getGlyph(c));
    }
    return sum * run.getFontSize() / face.getUnitsPerEm();
}

}  // namespace

TEST(TextShaper, KerningNarrowsAvatar) {
    SmartPtr<ShapedRun> run = newShaper()->shape("AVATAR", Font("DejaVu Sans", 10));
    ASSERT_EQ(run->getGlyphs().size(), 6u);
    EXPECT_LT(run->getWidth(), nominalWidth(*run) - 0.5);
    // Pen positions are the running sum of the advances.
    double pen = 0;
    for (const ShapedGlyph& g : run->getGlyphs()) {
        EXPECT_NEAR(g.x, pen, 1e-4);
        pen += g.xAdvance;
    }
    EXPECT_NEAR(run->getWidth(), pen, 1e-9);
}

TEST(TextShaper, LigatureKeepsItsTextForExtraction) {
    SmartPtr<ShapedRun> run = newShaper()->shape("office", Font("DejaVu Sans", 10));
    ASSERT_EQ(run->getGlyphs().size(), 4u);  // o, ffi, c, e
    String extracted;
    for (std::size_t i = 0; i < run->getGlyphs().size(); ++i) {
        extracted += run->getClusterText(i);
    }
    EXPECT_EQ(extracted.toUTF8(), "office");
    EXPECT_EQ(run->getClusterText(1).toUTF8(), "ffi");
    // Four glyphs have indexes 0 to 3, so 4 is the first one refused.
    EXPECT_THROW(run->getClusterText(4), Core::IndexOutOfBoundsException);
}

TEST(TextShaper, LatinAndJapaneseUseAFallbackFaceAndNoNotdef) {
    SmartPtr<ShapedRun> run = newShaper()->shape(u"Total 合計 42円", Font("DejaVu Sans", 12));
    EXPECT_FALSE(run->hasMissingGlyphs());
    ASSERT_EQ(run->getFaces().size(), 2u);
    EXPECT_EQ(run->getFaces()[0]->getFamilyName().toUTF8(), "DejaVu Sans");
    for (const ShapedGlyph& g : run->getGlyphs()) {
        // The cluster leads from the glyph back to its character: the three Japanese characters
        // must use face 1, and the letters, digits and spaces between them face 0.
        const char16_t c = run->getText()[static_cast<int>(g.cluster)];
        EXPECT_EQ(g.face, c >= 0x3000 ? 1u : 0u) << "character " << static_cast<int>(c);
    }
}

TEST(TextShaper, RightToLeftSubRunsComeOutInVisualOrder) {
    // "abc" then Hebrew "shalom": the Hebrew glyphs run from its last character to its first.
    SmartPtr<ShapedRun> run =
        newShaper()->shape(u"abc \u05E9\u05DC\u05D5\u05DD", Font("DejaVu Sans", 10));
    const std::vector<ShapedGlyph>& glyphs = run->getGlyphs();
    ASSERT_EQ(glyphs.size(), 8u);
    EXPECT_EQ(glyphs[0].cluster, 0u);
    // The Hebrew takes text positions 4 to 7 and glyph places 4 to 7, in opposite order: place 4
    // shows position 7 and place 7 shows position 4.
    EXPECT_EQ(glyphs[4].cluster, 7u);
    EXPECT_EQ(glyphs[7].cluster, 4u);
    EXPECT_FALSE(run->hasMissingGlyphs());
}

TEST(TextShaper, MarksStayWithTheirBase) {
    // e + combining acute: one cluster, the mark raised above the base.
    SmartPtr<ShapedRun> run = newShaper()->shape(u"e\u0301x", Font("DejaVu Sans", 10));
    EXPECT_FALSE(run->hasMissingGlyphs());
    EXPECT_EQ(run->getFaces().size(), 1u);
    // e is unit 0, the accent 1 and x 2. The number of glyphs is not checked, since a font may
    // draw e and its accent as one glyph or two.
    EXPECT_EQ(run->getGlyphs().back().cluster, 2u);
}

TEST(TextShaper, ExtentScalesTheRunToFit) {
    SmartPtr<TextShaper> shaper = newShaper();
    const Font font("DejaVu Sans", 10);
    SmartPtr<ShapedRun> natural = shaper->shape("amount", font);
    SmartPtr<ShapedRun> fitted = shaper->shape("amount", font, 100);
    EXPECT_NEAR(fitted->getWidth(), 100, 1e-4);
    // Fitting is one factor for the whole run: a natural width of 40 would give 2.5, and each
    // glyph position is multiplied by it.
    EXPECT_NEAR(fitted->getHorizontalScale(), 100 / natural->getWidth(), 1e-9);
    EXPECT_NEAR(fitted->getGlyphs()[3].x, natural->getGlyphs()[3].x * fitted->getHorizontalScale(),
                1e-4);
    // Zero, negative and non-finite extents leave the run as it is.
    for (float extent : {0.0f, -5.0f, std::numeric_limits<float>::infinity(),
                         std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(extent);
        // Comparing pointers shows that these requests get the very run shaped without an extent,
        // which needs the same shaper and its cache.
        EXPECT_EQ(shaper->shape("amount", font, extent).get(), natural.get());
    }
    // A run without width cannot be stretched.
    EXPECT_EQ(shaper->shape("", font, 50)->getHorizontalScale(), 1);
}

TEST(TextShaper, OddTextShapesWithoutFailing) {
    SmartPtr<TextShaper> shaper = newShaper();
    const Font font("DejaVu Sans", 10);
    EXPECT_TRUE(shaper->shape("", font)->getGlyphs().empty());
    EXPECT_EQ(shaper->shape("", font)->getWidth(), 0);
    struct Case {
        const char* name;
        std::u16string text;
        std::size_t glyphs;
    };
    // Each unpaired surrogate counts as a character of its own, so low before high gives two
    // glyphs. The last text is a valid pair, two units but one character, and gives one glyph even
    // though no font has it. Tab, carriage return and line feed each keep a glyph.
    const Case kCases[] = {
        {"lone high surrogate", std::u16string(1, char16_t(0xD83D)) + u"a", 2},
        {"lone low surrogate", u"a" + std::u16string(1, char16_t(0xDE00)), 2},
        {"reversed pair", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, 2},
        {"controls", u"a\tb\r\n", 5},
        {"character in no font", u"\U0010FFFD", 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        SmartPtr<ShapedRun> run = shaper->shape(String(c.text), font);
        EXPECT_EQ(run->getGlyphs().size(), c.glyphs);
        EXPECT_TRUE(std::isfinite(run->getWidth()));
    }
}

TEST(TextShaper, RefusesSizesItCannotShapeAt) {
    SmartPtr<TextShaper> shaper = newShaper();
    for (float size : {0.0f, 1e-6f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(size);
        EXPECT_THROW(shaper->shape("a", Font("DejaVu Sans", size)), Core::Exception);
        EXPECT_THROW(shaper->getMetrics(Font("DejaVu Sans", size)), Core::Exception);
    }
    // A negative size is its absolute value, as on the devices.
    EXPECT_EQ(shaper->shape("a", Font("DejaVu Sans", -10))->getWidth(),
              shaper->shape("a", Font("DejaVu Sans", 10))->getWidth());
}

TEST(TextShaper, MetricsAreTheFacesTablesAtTheSize) {
    // DejaVu Sans: 2048 units per em, hhea ascender 1901 and descender -483, line gap 0, post
    // underline top at -40, 90 thick. Its OS/2 table is too old to give cap height and
    // x-height, so they come from the tops of H (1491) and x (1120).
    const Fonts::FontMetrics m = newShaper()->getMetrics(Font("DejaVu Sans", 20.48f));
    // 20.48 / 2048 makes one font unit 0.01, so the ascent is 19.01 and the descent, given as a
    // positive number, 4.83.
    const double k = 20.48f / 2048.0;
    EXPECT_NEAR(m.ascent, 1901 * k, 1e-6);
    EXPECT_NEAR(m.descent, 483 * k, 1e-6);
    EXPECT_NEAR(m.lineGap, 0, 1e-6);
    EXPECT_NEAR(m.capHeight, 1491 * k, 1e-6);
    EXPECT_NEAR(m.xHeight, 1120 * k, 1e-6);
    EXPECT_NEAR(m.underlineThickness, 90 * k, 1e-6);
    // The position is the middle of the line, measured downwards: 40 to its top plus half of 90
    // gives 85 units, or 0.85.
    EXPECT_NEAR(m.underlinePosition, (40 + 45) * k, 1e-6);
    EXPECT_NEAR(m.getLineHeight(), (1901 + 483) * k, 1e-6);
}

TEST(TextShaper, InkBoundsCoverTheOutlines) {
    SmartPtr<TextShaper> shaper = newShaper();
    const Font font("DejaVu Sans", 10);
    const Drawing::RectF box = shaper->shape("Hxg", font)->getInkBounds();
    const Fonts::FontMetrics m = shaper->getMetrics(font);
    // y grows downwards from the baseline, so the top of the box is negative: 1491 * 10 / 2048
    // puts it near -7.28.
    EXPECT_NEAR(box.y, -m.capHeight, 0.05);  // H reaches the cap height
    EXPECT_GT(box.y + box.height, 1.5);      // g descends
    EXPECT_GT(box.x, 0);                     // H's left side bearing
    EXPECT_LT(box.x + box.width, shaper->shape("Hxg", font)->getWidth());
    // Spaces move the pen but leave no ink, so the box is empty although the run has a width.
    const Drawing::RectF none = shaper->shape("  ", font)->getInkBounds();
    EXPECT_EQ(none.width, 0);
    EXPECT_EQ(none.height, 0);
}
