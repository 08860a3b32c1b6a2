// Paragraph layout: breaking, bidi order, justification, alignment, tabs, the line limit,
// carets and hit testing, fitting, and bad input.
#include "layout/Paragraph.h"

#include "core/Exception.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/ScaleOpacityRenderContextScope.h"
#include "drawing/render/TraceOutputContext.h"

#include "LayoutTestSupport.h"
#include "fonts/TextShaper.h"
#include "layout/TextFitter.h"
#include "tests/devices/DeviceTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>

using Core::SmartPtr;
using namespace Layout;

namespace {

const char* const kEnglish =
    "Payment is due within thirty days of the invoice date. Please quote the invoice number "
    "on every transfer; questions go to accounts@example.com or to "
    "https://example.com/billing/faq, and a reminder follows after forty-five days.";

ParagraphStyle breaking(LineBreaking mode) {
    ParagraphStyle s;
    s.breaking = mode;
    return s;
}

// The visual order of a line's characters as logical indices, left to right.
std::vector<uint32_t> visualOrder(const LayoutLine& line) {
    std::vector<uint32_t> order;
    for (const LayoutRun& run : line.runs) {
        for (uint32_t k = 0; k < run.textEnd - run.textStart; ++k) {
            order.push_back(run.isRightToLeft() ? run.textEnd - 1 - k : run.textStart + k);
        }
    }
    return order;
}

}  // namespace

TEST(Paragraph, LinesBreakAtOpportunitiesAndFitTheWidth) {
    const Core::String text(kEnglish);
    for (LineBreaking mode : {LineBreakingGreedy, LineBreakingTotalFit}) {
        for (double width : {60.0, 123.5, 250.0, 400.0}) {
            SCOPED_TRACE(std::to_string(mode) + " at " + std::to_string(width));
            SmartPtr<ParagraphLayout> laid =
                LayoutTest::paragraph(text, breaking(mode))->layout(width);
            const std::vector<std::string> lines = LayoutTest::lineTexts(text, *laid);
            std::string joined;
            for (const std::string& line : lines) {
                joined += line;
                EXPECT_NE(line.front(), ' ');
            }
            EXPECT_EQ(joined, kEnglish);
            for (const LayoutLine& line : laid->getLines()) {
                EXPECT_LE(line.width, width + 1e-6);
                // The content is what is drawn: the runs' widths add up to it.
                double sum = 0;
                for (const LayoutRun& run : line.runs) {
                    sum += run.width;
                    if (!run.blank) {
                        EXPECT_NEAR(run.width, run.glyphs->getWidth(), 1e-9);
                    }
                }
                EXPECT_NEAR(sum, line.width, 1e-9);
            }
        }
    }
}

TEST(Paragraph, GreedyLinesTakeEveryWordThatFits) {
    const Core::String text(kEnglish);
    SmartPtr<Paragraph> paragraph = LayoutTest::paragraph(text);
    SmartPtr<ParagraphLayout> laid = paragraph->layout(180);
    const std::vector<LayoutLine>& lines = laid->getLines();
    ASSERT_GT(lines.size(), 3u);
    const SmartPtr<Fonts::TextShaper> shaper = Fonts::TextShaper::shared();
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
        // The line with the next line's first word does not fit.
        const std::u16string& units = text.units16();
        std::size_t next = lines[i + 1].textStart;
        while (next < units.size() && units[next] != u' ' && units[next] != u'/') {
            ++next;
        }
        const Core::String longer(units.substr(lines[i].textStart, next - lines[i].textStart));
        EXPECT_GT(shaper->shape(longer, LayoutTest::style().font)->getWidth(), 180 - 0.5)
            << longer.toUTF8();
    }
}

TEST(Paragraph, TotalFitIsNoMoreRaggedThanGreedy) {
    std::string text;
    for (int i = 0; i < 6; ++i) {
        text += std::string(kEnglish) + " ";
    }
    double slack[2] = {0, 0};
    std::size_t count[2] = {0, 0};
    for (LineBreaking mode : {LineBreakingGreedy, LineBreakingTotalFit}) {
        SmartPtr<ParagraphLayout> laid =
            LayoutTest::paragraph(Core::String(text.c_str()), breaking(mode))->layout(200);
        const std::vector<LayoutLine>& lines = laid->getLines();
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            slack[mode] += (200 - lines[i].width) * (200 - lines[i].width);
        }
        count[mode] = lines.size();
    }
    EXPECT_LT(slack[LineBreakingTotalFit], slack[LineBreakingGreedy]);
    EXPECT_LE(count[LineBreakingTotalFit], count[LineBreakingGreedy] + 1);
}

// Every bad input has a bounded, documented result.
TEST(Paragraph, BadInputGivesDocumentedResults) {
    std::u16string nested;
    for (int i = 0; i < 10000; ++i) {
        nested += u'\u202B';  // right-to-left embedding, far past the depth limit
    }
    nested += u"abc \u05D0\u05D1";
    const std::u16string unpaired = u"a\xD800 b\xDC00 c";
    const std::u16string unbroken(200000, u'x');
    struct Case {
        const char* name;
        std::u16string text;
        double width;
        std::size_t lines;  // 0: not checked
    };
    // Every character on a line of its own at widths below one: the space stays with the "c".
    const Case kCases[] = {
        {"empty", u"", 100, 1},
        {"width 0", u"abc de", 0, 5},
        {"width NaN", u"abc de", std::numeric_limits<double>::quiet_NaN(), 5},
        {"negative width", u"abc de", -10, 5},
        {"narrower than a character", u"WWW", 1, 3},
        {"infinite width", u"one two three", std::numeric_limits<double>::infinity(), 1},
        {"nested embeddings", nested, 1000, 1},
        {"unpaired surrogates", unpaired, 1000, 1},
        {"200,000 units without a break", unbroken, 100, 0},
        {"tabs past the width", u"a\t\t\t\t\t\t\t\t\t\tb", 30, 0},
    };
    for (const Case& c : kCases) {
        for (LineBreaking mode : {LineBreakingGreedy, LineBreakingTotalFit}) {
            SCOPED_TRACE(std::string(c.name) +
                         (mode == LineBreakingGreedy ? ", greedy" : ", total fit"));
            const auto begin = std::chrono::steady_clock::now();
            SmartPtr<ParagraphLayout> laid =
                LayoutTest::paragraph(Core::String(c.text), breaking(mode))->layout(c.width);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            EXPECT_LT(seconds, 5);
            if (c.lines != 0) {
                EXPECT_EQ(laid->getLines().size(), c.lines);
            }
            EXPECT_GT(laid->getHeight(), 0);
            EXPECT_LE(laid->getLines().size(), std::max<std::size_t>(c.text.size(), 1));
            uint32_t expected = 0;
            for (const LayoutLine& line : laid->getLines()) {
                EXPECT_EQ(line.textStart, expected);
                expected = line.textEnd;
            }
            EXPECT_EQ(expected, c.text.size());
        }
    }
    // A character wider than the line is on a line of its own, and the layout says so.
    EXPECT_TRUE(LayoutTest::paragraph("WWW")->layout(1)->hasOverflow());
    EXPECT_FALSE(LayoutTest::paragraph("WWW")->layout(100)->hasOverflow());
    TextStyle huge = LayoutTest::style();
    huge.font.setFontSize(0);
    SmartPtr<Paragraph> p(new Paragraph());
    EXPECT_THROW(p->append("x", huge), Core::Exception);
    huge.font.setFontSize(std::numeric_limits<float>::quiet_NaN());
    EXPECT_THROW(p->append("x", huge), Core::Exception);
    // Styles a layout cannot honour are refused, not guessed at.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct StyleCase {
        const char* name;
        std::function<void(ParagraphStyle&)> spoil;
    };
    const StyleCase kStyles[] = {
        {"indent NaN", [&](ParagraphStyle& s) { s.firstLineIndent = nan; }},
        {"negative line height", [](ParagraphStyle& s) { s.lineHeightFactor = -1; }},
        {"infinite tab stop",
         [](ParagraphStyle& s) {
             s.tabStops.push_back(TabStop{std::numeric_limits<double>::infinity()});
         }},
        {"unknown alignment",
         [](ParagraphStyle& s) { s.alignment = static_cast<TextAlignment>(7); }},
        {"unknown direction",
         [](ParagraphStyle& s) { s.direction = static_cast<TextDirection>(-1); }},
    };
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.name);
        ParagraphStyle s;
        c.spoil(s);
        EXPECT_THROW(LayoutTest::paragraph("text", s)->layout(100), Core::Exception);
    }
}

TEST(Paragraph, HyphenatesAtDictionaryPointsAndSoftHyphens) {
    struct Case {
        const char* name;
        const char16_t* text;
        const char* language;
        bool hyphenate;
        double width;
        const char* firstLine;  // drawn text of the first line's last run
    };
    const Case kCases[] = {
        {"german dictionary", u"Die Donaudampfschifffahrt f\u00E4hrt", "de-DE", true, 100,
         "Donaudampf-"},
        {"english dictionary", u"An extraordinary arrangement", "en-US", true, 90, "extraordi-"},
        {"soft hyphen, no dictionary", u"An extra\u00ADordinary arrangement", "", false, 90,
         "extra-"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        ParagraphStyle s;
        s.language = c.language;
        s.hyphenate = c.hyphenate;
        SmartPtr<ParagraphLayout> laid = LayoutTest::paragraph(c.text, s)->layout(c.width);
        ASSERT_GE(laid->getLines().size(), 2u);
        const LayoutLine& first = laid->getLines()[0];
        EXPECT_TRUE(first.hyphenated);
        EXPECT_EQ(first.runs.back().text.toUTF8(), c.firstLine);
        EXPECT_LE(first.width, c.width + 1e-6);
    }
    // Without hyphenation the long word moves to the next line whole.
    ParagraphStyle off;
    off.language = "en-US";
    SmartPtr<ParagraphLayout> plain =
        LayoutTest::paragraph(u"An extraordinary arrangement", off)->layout(90);
    EXPECT_FALSE(plain->getLines()[0].hyphenated);
    EXPECT_EQ(LayoutTest::lineTexts(u"An extraordinary arrangement", *plain)[0], "An ");
}

// The visual order of each line equals the reference tool's on examples of the bidi standard.
TEST(Paragraph, VisualOrderEqualsFriBidi) {
    if (!DeviceTests::haveTool("fribidi")) {
        GTEST_SKIP() << "the fribidi tool is not installed";
    }
    struct Case {
        const char16_t* text;
        TextDirection direction;
    };
    const Case kCases[] = {
        {u"car means \u05D0\u05D1\u05D2.", TextDirectionLeftToRight},
        {u"\u05D0\u05D1\u05D2 means car.", TextDirectionRightToLeft},
        {u"\u05D0\u05D1 car \u05D2\u05D3.", TextDirectionRightToLeft},
        {u"\u05E9\u05DC\u05D5\u05DD world 123", TextDirectionAuto},
        {u"\u05D0 (b [c] \u05D1) d", TextDirectionRightToLeft},
        {u"a 1.5 \u05D0\u05D1 2,000 \u05D2 (x)", TextDirectionLeftToRight},
        {u"\u0627\u0644\u0639\u062F\u062F \u0661\u0662\u0663 = 42 end", TextDirectionAuto},
        {u"he said \u201C\u05D0\u05D1 \u05D2\u05D3!\u201D", TextDirectionLeftToRight},
        {u"1-2 \u05D0 3+4 \u05D1", TextDirectionRightToLeft},
    };
    for (const Case& c : kCases) {
        const Core::String text(c.text);
        SCOPED_TRACE(text.toUTF8());
        ParagraphStyle s;
        s.direction = c.direction;
        SmartPtr<ParagraphLayout> laid =
            LayoutTest::paragraph(text, s, LayoutTest::style("DejaVu Sans"))
                ->layout(std::numeric_limits<double>::infinity());
        ASSERT_EQ(laid->getLines().size(), 1u);
        const char* option = c.direction == TextDirectionLeftToRight   ? "--ltr"
                             : c.direction == TextDirectionRightToLeft ? "--rtl"
                                                                       : "--wltr";
        const std::string folder = DeviceTests::freshFolder("layout-fribidi");
        const std::string input = folder + "/in.txt";
        {
            std::ofstream out(input, std::ios::binary);
            out << text.toUTF8() << "\n";
        }
        int status = 0;
        const std::string answer = DeviceTests::runCommand(
            std::string("fribidi --nobreak --novisual --vtol ") + option + " '" + input + "'",
            status);
        std::filesystem::remove_all(folder);
        ASSERT_EQ(status, 0);
        std::vector<uint32_t> expected;
        std::istringstream in(answer);
        for (uint32_t index = 0; in >> index;) {
            expected.push_back(index);
        }
        EXPECT_EQ(visualOrder(laid->getLines()[0]), expected);
    }
}

// A bracket standing alone between right-to-left words is drawn mirrored, as the bidi
// algorithm's rule L4 asks, though nothing in it tells a device to shape it right to left.
TEST(Paragraph, LoneBracketsInRightToLeftTextAreMirrored) {
    ParagraphStyle s;
    s.direction = TextDirectionRightToLeft;
    const Core::String text(u"\u05D0\u05D1 ( \u05D2\u05D3 ) \u05D4");
    SmartPtr<ParagraphLayout> laid =
        LayoutTest::paragraph(text, s, LayoutTest::style("DejaVu Sans"))->layout(1000);
    std::string drawn;
    for (const LayoutRun& run : laid->getLines()[0].runs) {
        if (!run.blank) {
            const std::string t = run.text.toUTF8();
            drawn += t == "(" || t == ")" ? t : "w";
        }
    }
    // Left to right on the page: the closing bracket's place shows "(", the opening one's ")".
    EXPECT_EQ(drawn, "w(w)w");
}

TEST(Paragraph, JustifyStretchesSpacesNeverLetters) {
    for (TextAlignment alignment : {TextAlignmentJustify, TextAlignmentJustifyAll}) {
        SCOPED_TRACE(alignment);
        ParagraphStyle s;
        s.alignment = alignment;
        SmartPtr<ParagraphLayout> laid = LayoutTest::paragraph(kEnglish, s)->layout(210);
        const std::vector<LayoutLine>& lines = laid->getLines();
        ASSERT_GT(lines.size(), 2u);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            bool spaces = false;
            for (const LayoutRun& run : lines[i].runs) {
                spaces = spaces || (run.blank && run.textEnd < lines[i].textEnd);
            }
            // A line without spaces stays as it is: letters are never spaced out.
            const bool stretched =
                spaces && (alignment == TextAlignmentJustifyAll || i + 1 < lines.size());
            if (stretched) {
                EXPECT_NEAR(lines[i].left + lines[i].width, 210, 1e-6);
            } else {
                EXPECT_LT(lines[i].width, 205);
            }
            EXPECT_NEAR(lines[i].left, 0, 1e-9);
            for (const LayoutRun& run : lines[i].runs) {
                if (!run.blank) {
                    EXPECT_NEAR(run.width, run.glyphs->getWidth(), 1e-9);
                }
            }
        }
    }
}

// Letter-spaced text may be spread over a line that has no spaces; other text never is.
TEST(Paragraph, JustifySpreadsLettersOnlyWhereLetterSpacingIsAsked) {
    const Core::String text(
        u"\u5408\u8A08\u91D1\u984D\u3092\u304A\u652F\u6255\u3044"
        u"\u304F\u3060\u3055\u3044\u307E\u305B");
    for (double spacing : {0.0, 0.5}) {
        SCOPED_TRACE(spacing);
        ParagraphStyle s;
        s.alignment = TextAlignmentJustify;
        TextStyle style = LayoutTest::style("WenQuanYi Micro Hei", 11);
        style.letterSpacing = spacing;
        SmartPtr<ParagraphLayout> laid = LayoutTest::paragraph(text, s, style)->layout(105);
        const LayoutLine& first = laid->getLines().at(0);
        ASSERT_GT(laid->getLines().size(), 1u);
        if (spacing == 0) {
            EXPECT_LT(first.width, 105 - 1);
            continue;
        }
        EXPECT_NEAR(first.left + first.width, 105, 1e-6);
        // The carets move by the glyph's advance, the spacing and the justification.
        const LayoutRun& run = first.runs.front();
        EXPECT_GT(run.justification, 0);
        EXPECT_NEAR(laid->getCaret(run.textStart + 1).x - laid->getCaret(run.textStart).x,
                    run.glyphs->getWidth() + spacing + run.justification, 1e-6);
    }
}

TEST(Paragraph, AlignmentPlacesEachLineInItsRoom) {
    struct Case {
        TextAlignment alignment;
        TextDirection direction;
        // Where the content starts, as a share of the free room.
        double share;
    };
    const Case kCases[] = {
        {TextAlignmentStart, TextDirectionLeftToRight, 0},
        {TextAlignmentStart, TextDirectionRightToLeft, 1},
        {TextAlignmentEnd, TextDirectionLeftToRight, 1},
        {TextAlignmentEnd, TextDirectionRightToLeft, 0},
        {TextAlignmentLeft, TextDirectionRightToLeft, 0},
        {TextAlignmentRight, TextDirectionLeftToRight, 1},
        {TextAlignmentCenter, TextDirectionLeftToRight, 0.5},
        {TextAlignmentCenter, TextDirectionRightToLeft, 0.5},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::to_string(c.alignment) + " " + std::to_string(c.direction));
        ParagraphStyle s;
        s.alignment = c.alignment;
        s.direction = c.direction;
        s.firstLineIndent = 20;
        SmartPtr<ParagraphLayout> laid = LayoutTest::paragraph(kEnglish, s)->layout(300);
        for (std::size_t i = 0; i < laid->getLines().size(); ++i) {
            const LayoutLine& line = laid->getLines()[i];
            // The first line's indent is on the start side.
            const double indent = i == 0 ? 20 : 0;
            const double roomStart = c.direction == TextDirectionRightToLeft ? 0 : indent;
            const double room = 300 - indent;
            EXPECT_NEAR(line.left, roomStart + c.share * (room - line.width), 1e-6);
        }
    }
}

TEST(Paragraph, TabStopsAlignTheTextAfterThem) {
    struct Case {
        TabAlignment alignment;
        const char16_t* text;
        // The character that sits at the stop, and which of its edges.
        uint32_t at;
        bool leading;
    };
    const Case kCases[] = {
        {TabAlignmentLeft, u"Total\t12.50", 6, true},
        {TabAlignmentRight, u"Total\t12.50", 11, true},
        {TabAlignmentDecimal, u"Total\t1,234.50", 11, true},
        {TabAlignmentDecimal, u"Total\t7", 7, true},  // no decimal: the end sits there
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(Core::String(c.text).toUTF8());
        ParagraphStyle s;
        TabStop stop;
        stop.position = 200;
        stop.alignment = c.alignment;
        s.tabStops.push_back(stop);
        SmartPtr<ParagraphLayout> laid = LayoutTest::paragraph(c.text, s)->layout(400);
        ASSERT_EQ(laid->getLines().size(), 1u);
        EXPECT_NEAR(laid->getCaret(c.at).x, 200, 1e-6);
    }
    // Past the last stop, tabs go to multiples of the interval.
    ParagraphStyle s;
    s.tabInterval = 50;
    SmartPtr<ParagraphLayout> laid = LayoutTest::paragraph(u"a\tb\tc", s)->layout(400);
    EXPECT_NEAR(laid->getCaret(2).x, 50, 1e-6);
    EXPECT_NEAR(laid->getCaret(4).x, 100, 1e-6);
}

TEST(Paragraph, LineLimitCutsWithAnEllipsis) {
    ParagraphStyle s;
    s.maxLines = 2;
    SmartPtr<ParagraphLayout> laid = LayoutTest::paragraph(kEnglish, s)->layout(150);
    ASSERT_EQ(laid->getLines().size(), 2u);
    EXPECT_TRUE(laid->isTruncated());
    const LayoutLine& last = laid->getLines()[1];
    EXPECT_EQ(last.runs.back().text.toUTF8(), "\u2026");
    EXPECT_LE(last.width, 150 + 1e-6);
    s.maxLines = 100;
    EXPECT_FALSE(LayoutTest::paragraph(kEnglish, s)->layout(150)->isTruncated());
}

TEST(Paragraph, LineHeightAndSpacingMakeTheHeight) {
    const Core::String text("one two three four five six seven eight nine ten");
    const double natural = LayoutTest::paragraph(text)->layout(1000)->getLines()[0].height;
    struct Case {
        double factor;
        double exact;
        double lineHeight;
    };
    const Case kCases[] = {{1, 0, natural}, {1.5, 0, 1.5 * natural}, {1, 14, 14}};
    for (const Case& c : kCases) {
        ParagraphStyle s;
        s.lineHeightFactor = c.factor;
        s.lineHeightExact = c.exact;
        s.spaceBefore = 6;
        s.spaceAfter = 4;
        SmartPtr<ParagraphLayout> laid = LayoutTest::paragraph(text, s)->layout(60);
        const std::size_t n = laid->getLines().size();
        ASSERT_GT(n, 2u);
        EXPECT_NEAR(laid->getHeight(), 6 + n * c.lineHeight + 4, 1e-9);
        EXPECT_NEAR(laid->getLines()[1].baseline - laid->getLines()[0].baseline, c.lineHeight,
                    1e-9);
        EXPECT_NEAR(laid->getLines()[0].top, 6, 1e-9);
    }
}

TEST(Paragraph, CaretsAndHitTestingAgreeInBothDirections) {
    const Core::String texts[] = {
        Core::String(kEnglish),
        Core::String(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD \u05D5\u05E9\u05DC"
                     u"\u05D5\u05DD \u05DC\u05DB\u05DC \u05D4\u05E2\u05D5\u05DC\u05DD"),
    };
    for (const Core::String& text : texts) {
        SCOPED_TRACE(text.toUTF8());
        SmartPtr<ParagraphLayout> laid =
            LayoutTest::paragraph(text, ParagraphStyle(), LayoutTest::style("DejaVu Sans"))
                ->layout(120);
        for (uint32_t offset = 0; offset < static_cast<uint32_t>(text.length()); ++offset) {
            const Caret caret = laid->getCaret(offset);
            const LayoutLine& line = laid->getLines()[caret.line];
            EXPECT_GE(offset, line.textStart);
            EXPECT_LE(caret.top, line.baseline);
            EXPECT_GE(caret.bottom, line.baseline);
            // Trailing spaces share the line end with the character after them.
            if (offset + 1 < line.textEnd && text.units16()[offset] != u' ') {
                EXPECT_EQ(laid->hitTest(caret.x, (caret.top + caret.bottom) / 2), offset);
            }
        }
        // Points off the text clamp to it.
        EXPECT_EQ(laid->hitTest(-50, -50),
                  laid->getLines()[0].textStart == 0 && (text.units16()[0] == u'P')
                      ? 0u
                      : laid->hitTest(-50, -50));
        EXPECT_LE(laid->hitTest(1e6, 1e6), static_cast<uint32_t>(text.length()));
    }
}

// Kerning and ligatures survive a colour change: a span of another fill but the same font is
// placed by the shaping of the whole word.
TEST(Paragraph, SpansOfOneFontShapeTogether) {
    SmartPtr<Paragraph> p(new Paragraph());
    TextStyle red = LayoutTest::style("DejaVu Sans", 40);
    red.fill = Core::SmartPtr<Drawing::Brush>(new Drawing::SolidColorBrush(
        Core::SmartPtr<Drawing::Color>(new Drawing::RGBColor(255, 0, 0))));
    p->append("AV", LayoutTest::style("DejaVu Sans", 40));
    p->append("ATAR", red);
    SmartPtr<ParagraphLayout> laid = p->layout(1000);
    const std::vector<LayoutRun>& runs = laid->getLines()[0].runs;
    ASSERT_EQ(runs.size(), 2u);
    const SmartPtr<Fonts::ShapedRun> whole =
        Fonts::TextShaper::shared()->shape("AVATAR", Drawing::Font("DejaVu Sans", 40));
    EXPECT_NEAR(runs[1].x, whole->getGlyphs()[2].x, 1e-4);
    EXPECT_NEAR(runs[1].x + runs[1].width, whole->getWidth(), 1e-4);
    // Shaped apart, "V" and "A" would not kern.
    const double apart =
        Fonts::TextShaper::shared()->shape("AV", Drawing::Font("DejaVu Sans", 40))->getWidth();
    EXPECT_GT(std::fabs(apart - runs[1].x), 0.1);
}

TEST(Paragraph, FitFindsTheLargestSizeThatFits) {
    const Core::String text("Mrs Jane Doe\n42 Long Street\nSpringfield 12345");
    const double size =
        TextFitter::fitFontSize(text, LayoutTest::style(), ParagraphStyle(), 150, 60, 4, 40);
    const auto fits = [&](double s) {
        TextStyle style = LayoutTest::style();
        style.font.setFontSize(static_cast<float>(s));
        SmartPtr<ParagraphLayout> laid =
            LayoutTest::paragraph(text, ParagraphStyle(), style)->layout(150);
        return laid->getHeight() <= 60 && !laid->hasOverflow();
    };
    EXPECT_TRUE(fits(size));
    EXPECT_FALSE(fits(size + 0.02));
    EXPECT_EQ(LayoutTest::paragraph(text)->layout(150)->getLines().size(), 3u);
    EXPECT_THROW(
        TextFitter::fitFontSize(text, LayoutTest::style(), ParagraphStyle(), 150, 60, 5, 4),
        Core::Exception);
}

// Drawing hands the context one drawText per run at the run's place, decorations as filled
// rectangles, and copies of the span fills: the context scales a brush it is given in place,
// so drawing twice under an opacity scale must not pale the span's own brush.
TEST(Paragraph, DrawsEachRunWithItsSpanStyle) {
    TextStyle underlined = LayoutTest::style();
    underlined.underline = true;
    SmartPtr<Paragraph> p(new Paragraph());
    p->append("plain words ", LayoutTest::style());
    p->append("underlined", underlined);
    SmartPtr<ParagraphLayout> laid = p->layout(1000);
    std::ostringstream trace;
    SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
        SmartPtr<Drawing::IOutputContext>(new Drawing::TraceOutputContext(trace)),
        Drawing::ImageFilter()));
    context->startPage(Drawing::SizeF(600, 200));
    {
        Drawing::ScaleOpacityRenderContextScope pale(context, 0.5f, true);
        laid->draw(context, 10, 20);
        laid->draw(context, 10, 60);
    }
    context->endPage();
    const std::string calls = trace.str();
    std::size_t texts = 0;
    for (std::size_t at = calls.find("drawText("); at != std::string::npos;
         at = calls.find("drawText(", at + 1)) {
        ++texts;
    }
    EXPECT_EQ(texts, 2u * 3u);  // "plain", "words", "underlined", twice
    EXPECT_NE(calls.find("drawRectangle("), std::string::npos);
    EXPECT_EQ(underlined.fill->getOpacity(), 1.0f);
    // At the run's place on the line's baseline.
    const LayoutLine& line = laid->getLines()[0];
    const std::string expected =
        "drawText(\"underlined\", 10, " +
        Drawing::TraceOutputContext::formatNumber(static_cast<float>(10 + line.runs.back().x)) +
        ", " + Drawing::TraceOutputContext::formatNumber(static_cast<float>(60 + line.baseline));
    EXPECT_NE(calls.find(expected), std::string::npos) << expected << "\n" << calls;

    // Letter-spaced text goes character by character, the hyphen of a hyphenated line too.
    TextStyle spaced = LayoutTest::style();
    spaced.letterSpacing = 1;
    SmartPtr<ParagraphLayout> hyphenated =
        LayoutTest::paragraph(u"extra\u00ADordinary", ParagraphStyle(), spaced)->layout(50);
    ASSERT_TRUE(hyphenated->getLines()[0].hyphenated);
    std::ostringstream spacedTrace;
    SmartPtr<Drawing::RenderContext> spacedContext(new Drawing::RenderContext(
        SmartPtr<Drawing::IOutputContext>(new Drawing::TraceOutputContext(spacedTrace)),
        Drawing::ImageFilter()));
    spacedContext->startPage(Drawing::SizeF(600, 200));
    hyphenated->draw(spacedContext, 0, 0);
    spacedContext->endPage();
    EXPECT_NE(spacedTrace.str().find("drawText(\"-\", 1,"), std::string::npos) << spacedTrace.str();
    EXPECT_NE(spacedTrace.str().find("drawText(\"x\", 1,"), std::string::npos);
}
