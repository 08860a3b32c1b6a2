/*
 * Shapes text, feeds the run to a subsetter, and opens the subset's bytes again as a font to
 * compare it with the full face. A subsetter belongs to one face and gathers glyph ids with their
 * text; subset() then writes a font and a map from old ids to new ones, either renumbered or with
 * the ids kept.
 */
#include "fonts/FontSubsetter.h"

#include "fonts/TextShaper.h"

#include <gtest/gtest.h>

using Core::SmartPtr;
using Fonts::FontFace;
using Fonts::FontSubset;
using Fonts::FontSubsetter;
using Fonts::ShapedRun;

TEST(FontSubsetter, SubsetHoldsTheUsedGlyphsAndTheirText) {
    SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
    SmartPtr<ShapedRun> run = shaper->shape("office 42", Drawing::Font("DejaVu Sans", 10));
    const SmartPtr<FontFace>& face = run->getFaces()[0];
    FontSubsetter subsetter(face);
    subsetter.addRun(*run);
    // The glyphs are o, ffi, c, e, space, 4, 2, so index 1 is the ligature, whose one id must
    // carry three letters.
    const uint32_t ffi = run->getGlyphs()[1].glyphId;
    EXPECT_EQ(subsetter.getGlyphTexts().at(ffi).toUTF8(), "ffi");
    EXPECT_EQ(subsetter.getGlyphTexts().size(), 7u);  // o ffi c e space 4 2

    const FontSubset renumbered = subsetter.subset(false);
    SmartPtr<FontFace> small = FontFace::fromBytes(renumbered.data, 0);
    EXPECT_LT(renumbered.data.size(), face->getData().size() / 20);
    EXPECT_LT(small->getGlyphCount(), 20);
    // Glyph 0 is the missing-glyph shape and has to stay first in any renumbering.
    EXPECT_EQ(renumbered.glyphMap.at(0), 0u);
    // Each glyph keeps its outline's advance under its new id, and its character maps to it.
    for (const auto& entry : renumbered.glyphMap) {
        EXPECT_EQ(small->getAdvance(entry.second), face->getAdvance(entry.first));
    }
    EXPECT_EQ(small->getGlyph(U'o'), renumbered.glyphMap.at(face->getGlyph(U'o')));

    const FontSubset retained = subsetter.subset(true);
    SmartPtr<FontFace> same = FontFace::fromBytes(retained.data, 0);
    // Keeping ids means the font must still reach up to the ligature's id, so it needs at least
    // ffi + 1 glyph slots, however few are used.
    EXPECT_GE(same->getGlyphCount(), static_cast<int>(ffi) + 1);
    EXPECT_EQ(retained.glyphMap.at(ffi), ffi);
    EXPECT_EQ(same->getAdvance(ffi), face->getAdvance(ffi));
}

TEST(FontSubsetter, FallbackGlyphsBelongToTheirOwnFace) {
    SmartPtr<Fonts::TextShaper> shaper(new Fonts::TextShaper());
    SmartPtr<ShapedRun> run = shaper->shape(u"A日本", Drawing::Font("DejaVu Sans", 10));
    ASSERT_EQ(run->getFaces().size(), 2u);
    FontSubsetter latin(run->getFaces()[0]);
    FontSubsetter cjk(run->getFaces()[1]);
    // Both subsetters get the whole run, and each takes only the glyphs of its own face: A for the
    // first, the two Japanese characters for the second.
    latin.addRun(*run);
    cjk.addRun(*run);
    EXPECT_EQ(latin.getGlyphTexts().size(), 1u);
    ASSERT_EQ(cjk.getGlyphTexts().size(), 2u);
    const FontSubset subset = cjk.subset(false);
    SmartPtr<FontFace> small = FontFace::fromBytes(subset.data, 0);
    EXPECT_NE(small->getGlyph(U'日'), 0u);
    EXPECT_LT(subset.data.size(), 20000u);
    // Glyph ids the face does not have are ignored.
    cjk.addGlyph(1u << 30, "x");
    EXPECT_EQ(cjk.getGlyphTexts().size(), 2u);
}
