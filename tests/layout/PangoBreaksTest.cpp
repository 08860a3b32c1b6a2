// Line breaks equal Pango's for the same text, font file, size and width: Pango laid out by
// its FreeType backend at 72 dpi without hinting or rounded glyph positions, so its widths
// are HarfBuzz's advances as ours are, and wrapping at words (falling back to characters).
#include "LayoutTestSupport.h"
#include "fonts/FontResolver.h"
#include "layout/Hyphenator.h"

#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>
#include <iostream>
#include <pango/pangofc-fontmap.h>
#include <pango/pangoft2.h>
#include <string>
#include <vector>

using Core::SmartPtr;
using namespace Layout;

namespace {

void noHinting(FcPattern* pattern, gpointer) {
    FcPatternDel(pattern, FC_HINTING);
    FcPatternAddBool(pattern, FC_HINTING, FcFalse);
}

// UTF-8 byte offsets to UTF-16 offsets.
uint32_t utf16Offset(const std::string& utf8, std::size_t bytes) {
    uint32_t units = 0;
    for (std::size_t i = 0; i < bytes && i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

std::vector<uint32_t> pangoLineStarts(const std::string& utf8,
                                      const char* family,
                                      double size,
                                      double width,
                                      const char* language,
                                      bool rightToLeft,
                                      std::size_t* overflow) {
    PangoFontMap* map = pango_ft2_font_map_new();
    pango_ft2_font_map_set_resolution(PANGO_FT2_FONT_MAP(map), 72, 72);
    pango_fc_font_map_set_default_substitute(PANGO_FC_FONT_MAP(map), noHinting, nullptr, nullptr);
    PangoContext* context = pango_font_map_create_context(map);
    pango_context_set_round_glyph_positions(context, FALSE);
    pango_context_set_language(context, pango_language_from_string(language));
    if (rightToLeft) {
        pango_context_set_base_dir(context, PANGO_DIRECTION_RTL);
    }
    PangoLayout* layout = pango_layout_new(context);
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, family);
    pango_font_description_set_absolute_size(description, size * PANGO_SCALE);
    pango_layout_set_font_description(layout, description);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD);
    pango_layout_set_auto_dir(layout, !rightToLeft);
    pango_layout_set_text(layout, utf8.c_str(), -1);
    std::vector<uint32_t> starts;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l != nullptr; l = l->next) {
        PangoLayoutLine* line = static_cast<PangoLayoutLine*>(l->data);
        starts.push_back(utf16Offset(utf8, static_cast<std::size_t>(line->start_index)));
        PangoRectangle logical;
        pango_layout_line_get_extents(line, nullptr, &logical);
        if (logical.width > width * PANGO_SCALE + 1 && l->next != nullptr && overflow != nullptr &&
            *overflow == 0) {
            // A word wider than the line overflows it in Pango; we break it between characters.
            *overflow = starts.size();
        }
    }
    pango_font_description_free(description);
    g_object_unref(layout);
    g_object_unref(context);
    g_object_unref(map);
    return starts;
}

// The text with a soft hyphen at each of the dictionary's points, for Pango, which has no
// hyphenation dictionary of its own.
std::u16string withSoftHyphens(const std::u16string& text, const Hyphenator& hyphenator) {
    std::u16string out;
    std::u16string word;
    const auto flush = [&] {
        const std::vector<uint32_t> points = hyphenator.hyphenate(word);
        std::size_t next = 0;
        for (uint32_t i = 0; i < word.size(); ++i) {
            if (next < points.size() && points[next] == i) {
                out += u'\u00AD';
                ++next;
            }
            out += word[i];
        }
        word.clear();
    };
    for (char16_t c : text) {
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c >= 0xC0;
        if (letter) {
            word += c;
        } else {
            flush();
            out += c;
        }
    }
    flush();
    return out;
}

struct Case {
    const char* name;
    const char16_t* text;
    const char* family;
    double size;
    const char* language;
    TextDirection direction;
    std::vector<double> widths;
    bool hyphenate = false;
};

const Case kCases[] = {
    {"english",
     u"Payment is due within thirty days of the invoice date. Please quote the invoice number "
     u"on every transfer; questions go to accounts@example.com or to "
     u"https://example.com/billing/faq, and a reminder follows after forty-five days. The "
     u"well-known e-mail address stays in the signature of every letter we send.",
     "DejaVu Serif",
     11,
     "en-US",
     TextDirectionLeftToRight,
     {120, 187.5, 260, 400}},
    {"german hyphenated",
     u"Die Donaudampfschifffahrtsgesellschaft bittet alle Fahrg\u00E4ste, die "
     u"Rechtsschutzversicherungsbedingungen sowie die Gesch\u00E4ftsbedingungen vor der "
     u"Abfahrt aufmerksam durchzulesen und die Fahrkarten bereitzuhalten.",
     "DejaVu Serif",
     11,
     "de-DE",
     TextDirectionLeftToRight,
     {110, 150, 230},
     true},
    {"french no-break spaces",
     u"Le montant de 1\u202F234,56\u00A0\u20AC est d\u00FB avant le 31\u00A0d\u00E9cembre"
     u"\u00A0; merci de r\u00E9gler \u00AB\u00A0sans d\u00E9lai\u00A0\u00BB\u00A0! "
     u"Questions\u00A0? \u00C9crivez-nous\u00A0: nous r\u00E9pondons vite.",
     "DejaVu Serif",
     11,
     "fr-FR",
     TextDirectionLeftToRight,
     {90, 140, 210}},
    {"japanese",
     u"\u304A\u652F\u6255\u3044\u306F\u8ACB\u6C42\u66F8\u306E\u65E5\u4ED8\u304B\u3089\u4E09"
     u"\u5341\u65E5\u4EE5\u5185\u306B\u304A\u9858\u3044\u3057\u307E\u3059\u3002\u300C\u8ACB"
     u"\u6C42\u756A\u53F7\u300D\u3092\u5FC5\u305A\u3054\u8A18\u5165\u304F\u3060\u3055\u3044"
     u"\u3002\u30C1\u30A7\u30C3\u30AF\u30FB\u30EA\u30B9\u30C8\u3082\u3054\u89A7\u304F\u3060"
     u"\u3055\u3044\u3002",
     "WenQuanYi Micro Hei",
     11,
     "ja",
     TextDirectionLeftToRight,
     {70, 100, 133}},
    {"thai",
     u"\u0E01\u0E23\u0E38\u0E13\u0E32\u0E0A\u0E33\u0E23\u0E30\u0E40\u0E07\u0E34\u0E19\u0E20"
     u"\u0E32\u0E22\u0E43\u0E19\u0E2A\u0E32\u0E21\u0E2A\u0E34\u0E1A\u0E27\u0E31\u0E19\u0E19"
     u"\u0E31\u0E1A\u0E08\u0E32\u0E01\u0E27\u0E31\u0E19\u0E17\u0E35\u0E48\u0E43\u0E19\u0E43"
     u"\u0E1A\u0E41\u0E08\u0E49\u0E07\u0E2B\u0E19\u0E35\u0E49 \u0E02\u0E2D\u0E1A\u0E04\u0E38"
     u"\u0E13\u0E17\u0E35\u0E48\u0E43\u0E0A\u0E49\u0E1A\u0E23\u0E34\u0E01\u0E32\u0E23",
     "Garuda",
     11,
     "th",
     TextDirectionLeftToRight,
     {80, 120, 170}},
    {"mixed hebrew and latin",
     u"\u05DC\u05E7\u05D5\u05D7 \u05D9\u05E7\u05E8: \u05D4\u05D7\u05E9\u05D1\u05D5\u05E0"
     u"\u05D9\u05EA \u05DE\u05E1\u05E4\u05E8 INV-2024-0042 \u05E2\u05DC \u05E1\u05DA "
     u"1,234.56 EUR \u05E0\u05E9\u05DC\u05D7\u05D4 \u05D0\u05DC Dana Cohen \u05D1\u05D7"
     u"\u05D9\u05E4\u05D4, \u05D5\u05D9\u05E9 \u05DC\u05E9\u05DC\u05DD \u05E2\u05D3 31.12 "
     u"\u05D3\u05E8\u05DA www.example.com \u05D1\u05D1\u05E7\u05E9\u05D4.",
     "DejaVu Sans",
     11,
     "he",
     TextDirectionAuto,
     {100, 150, 220}},
};

// The first line where the two differ, as text, for the failure message.
std::string firstDifference(const std::u16string& text,
                            const std::vector<uint32_t>& ours,
                            const std::vector<uint32_t>& theirs) {
    std::size_t i = 0;
    while (i < ours.size() && i < theirs.size() && ours[i] == theirs[i]) {
        ++i;
    }
    const auto line = [&](const std::vector<uint32_t>& starts) {
        if (i == 0 || i > starts.size()) {
            return std::string("(none)");
        }
        const uint32_t end = i < starts.size() ? starts[i] : static_cast<uint32_t>(text.size());
        return Core::String(text.substr(starts[i - 1], end - starts[i - 1])).toUTF8();
    };
    return "ours [" + line(ours) + "], Pango's [" + line(theirs) + "]";
}

}  // namespace

TEST(PangoBreaks, GreedyLinesStartWherePangosDo) {
    std::size_t overflowing = 0;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        if (!Fonts::FontResolver::shared()->isInstalled(c.family)) {
            // scripts/install-deps installs every face the cases use.
            std::cout << "PangoBreaks: " << c.name << " skipped: " << c.family
                      << " is not installed\n";
            continue;
        }
        std::u16string text(c.text);
        ParagraphStyle style;
        style.language = c.language;
        style.direction = c.direction;
        std::u16string pangoText = text;
        if (c.hyphenate) {
            SmartPtr<Hyphenator> hyphenator = Hyphenator::forLanguage(c.language);
            ASSERT_FALSE(hyphenator.isNull());
            // The soft hyphens go into both texts: our dictionary points and Pango's are then
            // the same, and the offsets compare one to one.
            text = withSoftHyphens(text, *hyphenator);
            pangoText = text;
        }
        SmartPtr<Paragraph> paragraph = LayoutTest::paragraph(
            Core::String(text), style, LayoutTest::style(c.family, static_cast<float>(c.size)));
        const std::string utf8 = Core::String(pangoText).toUTF8();
        for (double width : c.widths) {
            SCOPED_TRACE(width);
            std::vector<uint32_t> ours = LayoutTest::lineStarts(*paragraph->layout(width));
            std::size_t overflow = 0;
            std::vector<uint32_t> theirs =
                pangoLineStarts(utf8, c.family, c.size, width, c.language,
                                c.direction == TextDirectionRightToLeft, &overflow);
            if (overflow != 0) {
                // The lines agree up to the one Pango lets a word overflow.
                theirs.resize(overflow);
                ours.resize(std::min(ours.size(), overflow));
                ++overflowing;
            }
            EXPECT_EQ(ours, theirs) << firstDifference(text, ours, theirs);
        }
    }
    // The e-mail address at 120 and the web address at 100 are wider than their lines.
    EXPECT_EQ(overflowing, 2u);
}
