// TextAnalysis: FriBidi for the levels, libunibreak for UAX #14 opportunities, libthai for the
// words of Thai (which has no spaces and which libunibreak does not split), and the Hyphen
// library for hyphenation points inside words.
#include "layout/internal/TextAnalysis.h"

#include <algorithm>
#include <fribidi.h>
#include <hb.h>
#include <linebreak.h>
#include <mutex>
#include <thai/thbrk.h>
#include <thai/thwbrk.h>

namespace Layout {
namespace Internal {

namespace {

// Code points with the offset of their first unit; unpaired surrogates read as U+FFFD.
void decode(const std::u16string& units,
            std::vector<char32_t>& codepoints,
            std::vector<uint32_t>& offsets) {
    codepoints.clear();
    offsets.clear();
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t c = units[i];
        offsets.push_back(static_cast<uint32_t>(i));
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;
        }
        codepoints.push_back(c);
    }
}

void assignLevels(TextAnalysis& a,
                  const std::vector<char32_t>& codepoints,
                  const std::vector<uint32_t>& offsets,
                  TextDirection direction) {
    const std::size_t n = codepoints.size();
    if (direction != TextDirectionRightToLeft &&
        std::all_of(codepoints.begin(), codepoints.end(), [](char32_t c) { return c < 0x590; })) {
        // Nothing before U+0590 is right to left or a bidi control: every level is 0.
        a.levels.assign(a.text.size(), 0);
        a.paragraphLevel = 0;
        return;
    }
    std::vector<FriBidiChar> chars(codepoints.begin(), codepoints.end());
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiLevel> levels(n);
    const FriBidiStrIndex length = static_cast<FriBidiStrIndex>(n);
    fribidi_get_bidi_types(chars.data(), length, types.data());
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    FriBidiParType base = direction == TextDirectionRightToLeft   ? FRIBIDI_PAR_RTL
                          : direction == TextDirectionLeftToRight ? FRIBIDI_PAR_LTR
                                                                  : FRIBIDI_PAR_ON;
    a.levels.assign(a.text.size(), 0);
    const FriBidiLevel result =
        n == 0 ? 1
               : fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &base,
                                                     levels.data());
    a.paragraphLevel = base == FRIBIDI_PAR_RTL ? 1 : 0;
    if (result == 0) {
        // FriBidi failed (it only does on memory): the whole paragraph at its level.
        std::fill(a.levels.begin(), a.levels.end(), a.paragraphLevel);
        return;
    }
    if (n == 0 && direction == TextDirectionRightToLeft) {
        a.paragraphLevel = 1;
    }
    for (std::size_t i = 0; i < n; ++i) {
        const uint32_t end = i + 1 < n ? offsets[i + 1] : static_cast<uint32_t>(a.text.size());
        std::fill(a.levels.begin() + offsets[i], a.levels.begin() + end,
                  static_cast<uint8_t>(levels[i]));
    }
}

// Small kana and the prolonged sound mark (UAX #14 class CJ) never start a line: the strict
// kinsoku of Japanese typesetting, which libunibreak's table leaves to the caller.
bool isConditionalJapaneseStarter(char32_t c) {
    switch (c) {
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x308E:
        case 0x3095:
        case 0x3096:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case 0x30EE:
        case 0x30F5:
        case 0x30F6:
        case 0x30FC: return true;
        default: return (c >= 0x31F0 && c <= 0x31FF) || (c >= 0xFF67 && c <= 0xFF70);
    }
}

bool isThai(char32_t c) {
    return c >= 0x0E01 && c <= 0x0E5B;
}

// libunibreak leaves Thai words unsplit; libthai's dictionary finds their boundaries.
void addThaiBreaks(TextAnalysis& a,
                   const std::vector<char32_t>& codepoints,
                   const std::vector<uint32_t>& offsets) {
    static std::mutex mutex;
    static ThBrk* breaker = nullptr;
    for (std::size_t i = 0; i < codepoints.size();) {
        if (!isThai(codepoints[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < codepoints.size() && isThai(codepoints[end])) {
            ++end;
        }
        std::vector<thwchar_t> word(codepoints.begin() + static_cast<std::ptrdiff_t>(i),
                                    codepoints.begin() + static_cast<std::ptrdiff_t>(end));
        word.push_back(0);
        std::vector<int> positions(end - i + 1);
        int count = 0;
        {
            // One breaker for the process: libthai's is not safe to share between threads.
            std::lock_guard<std::mutex> lock(mutex);
            if (breaker == nullptr) {
                breaker = th_brk_new(nullptr);
            }
            if (breaker != nullptr) {
                count =
                    th_brk_wc_find_breaks(breaker, word.data(), positions.data(), positions.size());
            }
        }
        for (int k = 0; k < count; ++k) {
            const std::size_t at = i + static_cast<std::size_t>(positions[k]);
            if (at > i && at < end && a.breaks[offsets[at]] == BreakNone) {
                a.breaks[offsets[at]] = BreakAllowed;
            }
        }
        i = end;
    }
}

bool isLetter(char32_t c) {
    const hb_unicode_general_category_t g =
        hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return g == HB_UNICODE_GENERAL_CATEGORY_LOWERCASE_LETTER ||
           g == HB_UNICODE_GENERAL_CATEGORY_UPPERCASE_LETTER ||
           g == HB_UNICODE_GENERAL_CATEGORY_TITLECASE_LETTER ||
           g == HB_UNICODE_GENERAL_CATEGORY_OTHER_LETTER ||
           g == HB_UNICODE_GENERAL_CATEGORY_MODIFIER_LETTER;
}

bool isMark(char32_t c) {
    const hb_unicode_general_category_t g =
        hb_unicode_general_category(hb_unicode_funcs_get_default(), c);
    return g == HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK ||
           g == HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK ||
           g == HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK;
}

// Dictionary points inside each word: letters between two opportunities. Words that already
// hold a soft hyphen keep only the writer's.
void addHyphenation(TextAnalysis& a,
                    const std::vector<char32_t>& codepoints,
                    const std::vector<uint32_t>& offsets,
                    const Hyphenator& hyphenator) {
    for (std::size_t i = 0; i < codepoints.size();) {
        if (!isLetter(codepoints[i])) {
            ++i;
            continue;
        }
        std::size_t end = i;
        bool soft = false;
        while (end < codepoints.size() &&
               (isLetter(codepoints[end]) || isMark(codepoints[end]) || codepoints[end] == 0xAD)) {
            soft = soft || codepoints[end] == 0xAD;
            ++end;
        }
        const uint32_t from = offsets[i];
        const uint32_t to =
            end < offsets.size() ? offsets[end] : static_cast<uint32_t>(a.text.size());
        if (!soft) {
            for (uint32_t point : hyphenator.hyphenate(a.text.substr(from, to - from))) {
                if (a.breaks[from + point] == BreakNone && a.characterStart[from + point]) {
                    a.breaks[from + point] = BreakHyphen;
                }
            }
        }
        i = end;
    }
}

}  // namespace

bool isCollapsibleSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200A) || c == 0x205F || c == 0x3000;
}

bool TextAnalysis::isWhitespace(std::size_t i) const {
    return isCollapsibleSpace(text[i]);
}

void TextAnalysis::analyse(const std::u16string& units,
                           TextDirection direction,
                           const std::string& language,
                           const Hyphenator* hyphenator) {
    text = units;
    const std::size_t n = text.size();
    std::vector<char32_t> codepoints;
    std::vector<uint32_t> offsets;
    decode(text, codepoints, offsets);
    assignLevels(*this, codepoints, offsets, direction);

    characterStart.assign(n + 1, 0);
    characterStart[n] = 1;
    for (std::size_t k = 0; k < codepoints.size(); ++k) {
        const char32_t c = codepoints[k];
        // Marks begin at U+0300; below that only a joiner before can join.
        const bool joined =
            k > 0 && (codepoints[k - 1] == 0x200D ||
                      (c >= 0x300 && (isMark(c) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F))));
        characterStart[offsets[k]] = joined ? 0 : 1;
    }

    breaks.assign(n + 1, BreakNone);
    if (n > 0) {
        static std::once_flag once;
        std::call_once(once, [] { init_linebreak(); });
        // Code points, unpaired surrogates already U+FFFD. libunibreak takes U+FFFF for the
        // end of the text and asserts when it comes early, so that one reads as U+FFFD too.
        const std::size_t count = codepoints.size();
        std::vector<utf32_t> chars(codepoints.begin(), codepoints.end());
        std::replace(chars.begin(), chars.end(), static_cast<utf32_t>(0xFFFF),
                     static_cast<utf32_t>(0xFFFD));
        std::vector<char> brks(count);
        const std::string lang = language.substr(0, language.find_first_of("-_"));
        set_linebreaks_utf32(chars.data(), count, lang.empty() ? nullptr : lang.c_str(),
                             brks.data());
        for (std::size_t k = 0; k + 1 < count; ++k) {
            // brks[k] is the break after code point k, so before the next one's first unit.
            const uint8_t kind = brks[k] == LINEBREAK_MUSTBREAK    ? BreakMandatory
                                 : brks[k] == LINEBREAK_ALLOWBREAK ? BreakAllowed
                                                                   : BreakNone;
            breaks[offsets[k + 1]] = kind == BreakAllowed && codepoints[k] == 0xAD
                                         ? static_cast<uint8_t>(BreakHyphen)
                                         : kind;
        }
    }
    for (std::size_t k = 0; k < codepoints.size(); ++k) {
        if (isConditionalJapaneseStarter(codepoints[k]) && breaks[offsets[k]] == BreakAllowed) {
            breaks[offsets[k]] = BreakNone;
        }
    }
    addThaiBreaks(*this, codepoints, offsets);
    if (hyphenator != nullptr) {
        addHyphenation(*this, codepoints, offsets, *hyphenator);
    }
}

}  // namespace Internal
}  // namespace Layout
