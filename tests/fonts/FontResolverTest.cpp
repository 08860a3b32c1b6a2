#include "fonts/FontResolver.h"

#include "FontTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using Core::SmartPtr;
using Drawing::Font;
using Fonts::FontFace;
using Fonts::FontResolver;

namespace {

std::string fileOf(const SmartPtr<FontFace>& face) {
    const std::string& path = face->getPath();
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

TEST(FontResolver, ResolvesFamilyWeightAndStyleToAFace) {
    SmartPtr<FontResolver> resolver(new FontResolver());
    struct Case {
        const char* family;
        bool bold;
        bool italic;
        const char* file;
    };
    const Case kCases[] = {
        {"DejaVu Sans", false, false, "DejaVuSans.ttf"},
        {"dejavu sans", false, false, "DejaVuSans.ttf"},
        {"DejaVu Sans", true, false, "DejaVuSans-Bold.ttf"},
        {"DejaVu Sans", false, true, "DejaVuSans-Oblique.ttf"},
        {"DejaVu Serif", true, true, "DejaVuSerif-BoldItalic.ttf"},
        {"'DejaVu Serif'", false, false, "DejaVuSerif.ttf"},
        // A list takes its first installed family, without a warning.
        {"No Such Family, \"DejaVu Sans Mono\", DejaVu Serif", false, false, "DejaVuSansMono.ttf"},
        {"WenQuanYi Micro Hei", false, false, "wqy-microhei.ttc"},
    };
    FontTest::Warnings warnings;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(fileOf(resolver->resolve(Font(c.family, c.bold, c.italic, 10))), c.file);
    }
    EXPECT_TRUE(warnings.get().empty());
}

TEST(FontResolver, SameRequestSameFaceObject) {
    SmartPtr<FontResolver> resolver(new FontResolver());
    const SmartPtr<FontFace> first = resolver->resolve(Font("DejaVu Sans", 9));
    EXPECT_EQ(resolver->resolve(Font("DejaVu Sans", 30)).get(), first.get());
    EXPECT_EQ(resolver->openFace(first->getPath(), 0).get(), first.get());
}

TEST(FontResolver, MissingFamilyFallsBackWithOneWarningPerFamily) {
    SmartPtr<FontResolver> resolver(new FontResolver());
    FontTest::Warnings warnings;
    const SmartPtr<FontFace> face = resolver->resolve(Font("Nonexistent Grotesk", 10));
    EXPECT_FALSE(face.isNull());
    resolver->resolve(Font("Nonexistent Grotesk", 12));
    resolver->resolve(Font("Nonexistent Grotesk", true, false, 12));
    const std::vector<std::string> lines = warnings.get();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Nonexistent Grotesk"), std::string::npos);
    EXPECT_NE(lines[0].find(face->getFamilyName().toUTF8()), std::string::npos);
    // An empty family is the generic sans-serif, said without a warning.
    EXPECT_FALSE(resolver->resolve(Font("", 10)).isNull());
    EXPECT_EQ(warnings.get().size(), 1u);
}

TEST(FontResolver, FallbackFindsAFaceForCharactersTheFontLacks) {
    SmartPtr<FontResolver> resolver(new FontResolver());
    const Font font("DejaVu Sans", 10);
    const SmartPtr<FontFace> japanese = resolver->resolveFallback(font, U'\u65E5');
    ASSERT_FALSE(japanese.isNull());
    EXPECT_NE(japanese->getGlyph(U'\u65E5'), 0u);
    // Later characters the same face has come from it, so a run uses few faces.
    EXPECT_EQ(resolver->resolveFallback(font, U'\u672C').get(), japanese.get());
    // A private-use character no face has.
    EXPECT_TRUE(resolver->resolveFallback(font, U'\U0010FFFD').isNull());
}

TEST(FontResolver, FallbackCacheKeepsItsLimitAndTheSameAnswers) {
    SmartPtr<FontResolver> resolver(new FontResolver());
    EXPECT_EQ(resolver->getFallbackCacheLimit(), FontResolver::kDefaultFallbackLimit);
    resolver->setFallbackCacheLimit(2);
    const Font font("DejaVu Sans", 10);
    // Japanese, a character no face has, and Hangul, which may come from another face.
    const char32_t kCharacters[] = {U'\u65E5', U'\u672C', U'\U0010FFFD', U'\uAC00', U'\u8A9E'};
    std::vector<const FontFace*> first;
    for (char32_t c : kCharacters) {
        first.push_back(resolver->resolveFallback(font, c).get());
        EXPECT_LE(resolver->getFallbackCacheSize(), 2u);
    }
    EXPECT_EQ(first[2], nullptr);
    // Dropped answers come back as they were, bold asks apart, and with no cache at all too.
    for (std::size_t limit : {std::size_t(2), std::size_t(0)}) {
        resolver->setFallbackCacheLimit(limit);
        EXPECT_EQ(resolver->getFallbackCacheSize(), std::min<std::size_t>(limit, 2));
        for (std::size_t i = 0; i < first.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(resolver->resolveFallback(font, kCharacters[i]).get(), first[i]);
        }
        EXPECT_EQ(resolver->getFallbackCacheSize(), limit);
    }
}

// issue 24: the resolver kept every family name it was asked for, and logged each: 100,000
// names took 37 MB and 100,000 warnings.
TEST(FontResolver, FamilyAnswersAndWarningsStayBounded) {
    SmartPtr<FontResolver> resolver(new FontResolver());
    resolver->setFamilyCacheLimit(16);
    const SmartPtr<FontFace> known = resolver->resolve(Font("DejaVu Sans", 10));
    FontTest::Warnings warnings;
    for (int i = 0; i < 150; ++i) {
        resolver->resolve(Font("Nonexistent " + std::to_string(i), 10));
        EXPECT_LE(resolver->getFamilyCacheSize(), 16u);
    }
    EXPECT_EQ(warnings.get().size(), FontResolver::kMaxSubstitutionWarnings + 1);
    EXPECT_NE(warnings.get().back().find("further substitutions are not logged"),
              std::string::npos);
    // Answers dropped from the cache come back as they were.
    EXPECT_EQ(resolver->resolve(Font("DejaVu Sans", 10)).get(), known.get());
}

TEST(FontResolver, IsInstalledKnowsFamiliesAndGenericNames) {
    SmartPtr<FontResolver> resolver(new FontResolver());
    EXPECT_TRUE(resolver->isInstalled("DejaVu Sans"));
    EXPECT_TRUE(resolver->isInstalled("monospace"));
    EXPECT_FALSE(resolver->isInstalled("Nonexistent Grotesk"));
}

TEST(FontResolverConcurrency, ThreadsGetTheSameFaces) {
    SmartPtr<FontResolver> resolver(new FontResolver());
    const char* const kFamilies[] = {"DejaVu Sans", "DejaVu Serif", "Nonexistent", "monospace"};
    std::vector<std::vector<const FontFace*>> seen(8);
    std::vector<std::thread> threads;
    FontTest::Warnings warnings;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                const Font font(kFamilies[i % 4], (i / 4) % 2 == 0, false, 10);
                seen[t].push_back(resolver->resolve(font).get());
                resolver->resolveFallback(font, static_cast<char32_t>(0x65E5 + i));
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 1; t < 8; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
    }
    EXPECT_EQ(warnings.get().size(), 1u);
}

TEST(FontResolverConcurrency, BoundedFallbackCacheGivesEveryThreadTheSameFaces) {
    SmartPtr<FontResolver> resolver(new FontResolver());
    resolver->setFallbackCacheLimit(16);
    std::vector<std::vector<const FontFace*>> seen(6);
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Threads walk the characters from different places, so answers are dropped
                // and found again while others read them.
                const int c = (i + t * 50) % 300;
                const Font font("DejaVu Sans", c % 3 == 0, false, 10);
                seen[t].push_back(
                    resolver->resolveFallback(font, static_cast<char32_t>(0x4E00 + c)).get());
                if (i % 100 == 0) {
                    resolver->setFallbackCacheLimit(static_cast<std::size_t>(8 + t));
                }
            }
            std::rotate(seen[t].begin(), seen[t].begin() + (300 - t * 50) % 300, seen[t].end());
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 1; t < 6; ++t) {
        EXPECT_EQ(seen[t], seen[0]);
    }
    EXPECT_LE(resolver->getFallbackCacheSize(), 16u);
}
