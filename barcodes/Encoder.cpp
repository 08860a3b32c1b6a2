// Encoder: checks the data, hands it to Zint with the options, and turns Zint's vector
// output into a Symbol: modules become points and touching runs merge into one rectangle.
#include "barcodes/Encoder.h"

#include "core/Exception.h"

#include "barcodes/internal/SymbologyRules.h"
#include "barcodes/internal/TextChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>
#include <zint.h>

namespace Barcodes {

using internal::messageFor;
using internal::ruleOf;
using internal::SymbologyRule;

namespace {

const char* const kSource = "Encoder";
// Zint's vector output draws one module as two units at scale 1.
constexpr double kUnitsPerModule = 2;
// Data Matrix sizes 25 to 30 are the rectangular ones, smallest first.
constexpr int kFirstRectangularSize = 25;
constexpr int kLastRectangularSize = 30;
// Code 39's characters in the order of their check digit values.
const char kCode39Characters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
// UTF-8 in 2D codes is announced as such, so that readers return the same bytes.
constexpr int kEciUTF8 = 26;

[[noreturn]] void refuse(Symbology symbology, const std::string& reason) {
    CORE_THROW(Core::Exception(messageFor(symbology, reason)), kSource);
}

struct ZintDeleter {
    void operator()(zint_symbol* symbol) const { ZBarcode_Delete(symbol); }
};
using ZintSymbol = std::unique_ptr<zint_symbol, ZintDeleter>;

bool allDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// EAN and UPC data with and without the check digit; the other lengths are refused here,
// since Zint would read a short EAN-13 as an EAN-8 and pad the rest.
void checkEanUpc(Symbology symbology, const std::string& data, CheckDigit mode) {
    std::size_t full = 0;
    switch (symbology) {
        case SymbologyEAN13: full = 13; break;
        case SymbologyEAN8: full = 8; break;
        case SymbologyUPCA: full = 12; break;
        default: full = 8; break;  // UPC-E
    }
    if (!allDigits(data)) {
        refuse(symbology, "the data must be digits only (the add-on is an option of its own)");
    }
    const bool withCheck = data.size() == full;
    const bool withoutCheck = data.size() + 1 == full;
    if ((mode == CheckDigitAdd && !withoutCheck) || (mode == CheckDigitVerify && !withCheck) ||
        (!withCheck && !withoutCheck)) {
        const std::string lengths = mode == CheckDigitAdd ? std::to_string(full - 1)
                                    : mode == CheckDigitVerify
                                        ? std::to_string(full)
                                        : std::to_string(full - 1) + " or " + std::to_string(full);
        refuse(symbology,
               "the data must be " + lengths + " digits, not " + std::to_string(data.size()));
    }
    if (symbology == SymbologyUPCE && data[0] != '0' && data[0] != '1') {
        refuse(symbology, "the number system (first digit) must be 0 or 1");
    }
}

// Code 39 and Interleaved 2 of 5 carry their check digit only when asked: verifying it is
// ours, adding it Zint's.
std::string checkedData(Symbology symbology, const std::string& data, CheckDigit mode) {
    if (mode != CheckDigitVerify) {
        return data;
    }
    if (data.size() < 2) {
        refuse(symbology, "the data must hold characters and a check digit");
    }
    const std::string body = data.substr(0, data.size() - 1);
    const char expected = Encoder::computeCheckDigit(symbology, body);
    if (data.back() != expected) {
        refuse(symbology, std::string("the check digit '") + data.back() +
                              "' does not match; expected '" + expected + "'");
    }
    return data;
}

void checkData(Symbology symbology, const std::string& data, const EncodeOptions& options) {
    if (data.empty()) {
        refuse(symbology, "no data given");
    }
    if (data.size() > Encoder::kMaxDataBytes) {
        refuse(symbology, "the data is " + std::to_string(data.size()) +
                              " bytes, more than any symbol holds (" +
                              std::to_string(Encoder::kMaxDataBytes) + ")");
    }
    if (options.encoding == DataEncodingUTF8) {
        const std::size_t bad = internal::findInvalidUTF8(data);
        if (bad != std::string::npos) {
            refuse(symbology, "the data is not valid UTF-8 (byte " + std::to_string(bad) +
                                  "); pass bytes with DataEncodingBinary where the symbology "
                                  "takes them");
        }
    }
}

const char* reasonOf(int code) {
    switch (code) {
        case ZINT_ERROR_TOO_LONG: return "the data is too long or of a wrong length";
        case ZINT_ERROR_INVALID_DATA: return "the data cannot be encoded";
        case ZINT_ERROR_INVALID_CHECK: return "the check digit does not match";
        case ZINT_ERROR_INVALID_OPTION: return "an option is not valid";
        case ZINT_WARN_INVALID_OPTION: return "an option cannot be honoured";
        case ZINT_WARN_NONCOMPLIANT:
        case ZINT_ERROR_NONCOMPLIANT: return "the symbol would not comply with its standard";
        case ZINT_ERROR_MEMORY: return "the encoder ran out of memory";
        default: return "the encoder failed";
    }
}

float moduleWidthOf(const SymbologyRule& rule, const EncodeOptions& options) {
    return options.moduleWidth != 0 ? options.moduleWidth : rule.moduleWidth;
}

// Sets the Zint symbol up; the data size is that of a single encoding attempt.
void configure(zint_symbol& z,
               Symbology symbology,
               const SymbologyRule& rule,
               const EncodeOptions& options,
               const std::string& data) {
    z.symbology = rule.zintSymbology;
    z.show_hrt = options.showText ? 1 : 0;
    z.input_mode = options.encoding == DataEncodingBinary ? DATA_MODE : UNICODE_MODE;
    if (options.gs1 || symbology == SymbologyGS1_128) {
        z.input_mode = GS1_MODE;
    }
    const float module = moduleWidthOf(rule, options);
    const float height = options.height != 0 ? options.height : rule.height;
    if (height != 0) {
        z.height = height / module;
    } else if (!isTwoDimensional(symbology)) {
        z.output_options |= COMPLIANT_HEIGHT;
    }
    if (options.quietZone < 0) {
        z.output_options |= BARCODE_QUIET_ZONES;
    } else {
        z.output_options |= BARCODE_NO_QUIET_ZONES;
    }
    if (options.bearerBars != BearerBarsNone) {
        z.output_options |= options.bearerBars == BearerBarsBox ? BARCODE_BOX : BARCODE_BIND;
        z.border_width = options.bearerWidth;
    }
    if (options.checkDigit == CheckDigitAdd &&
        (symbology == SymbologyCode39 || symbology == SymbologyInterleaved2of5)) {
        z.option_2 = 1;
    }
    if (options.errorCorrection >= 0) {
        z.option_1 = options.errorCorrection;
    }
    if (options.symbolSize != 0) {
        z.option_2 = options.symbolSize;
    }
    if (symbology == SymbologyDataMatrix && options.shape == DataMatrixShapeSquare) {
        z.option_3 = DM_SQUARE;
    }
    if (isTwoDimensional(symbology) && options.encoding == DataEncodingUTF8 && !options.gs1 &&
        !internal::isAscii(data)) {
        z.eci = kEciUTF8;
    }
    // Warnings become errors: an option Zint would override or a non-compliant symbol is
    // not what the caller asked for.
    z.warn_level = WARN_FAIL_ALL;
}

int encodeOnce(zint_symbol& z, const std::string& data) {
    return ZBarcode_Encode_and_Buffer_Vector(
        &z, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()), 0);
}

// A Zint rectangle in units, merged with the ones below it of the same column.
struct UnitRect {
    float x, y, width, height;
};

std::vector<UnitRect> mergedRects(const zint_vector& vector, bool rowsFirst) {
    std::vector<UnitRect> rects;
    for (const zint_vector_rect* r = vector.rectangles; r != nullptr; r = r->next) {
        if (r->colour == -1 || r->colour == 7) {  // foreground or black
            rects.push_back(UnitRect{r->x, r->y, r->width, r->height});
        }
    }
    // Runs of one column that touch vertically become one rectangle (a four-state bar, the
    // edge of a finder pattern); units are small integers, so the comparisons are exact.
    std::sort(rects.begin(), rects.end(), [](const UnitRect& a, const UnitRect& b) {
        return std::tie(a.x, a.width, a.y) < std::tie(b.x, b.width, b.y);
    });
    std::vector<UnitRect> merged;
    for (const UnitRect& r : rects) {
        if (!merged.empty()) {
            UnitRect& last = merged.back();
            if (last.x == r.x && last.width == r.width && last.y + last.height == r.y) {
                last.height += r.height;
                continue;
            }
        }
        merged.push_back(r);
    }
    // Reading order: bars from left to right, 2D codes row by row.
    if (rowsFirst) {
        std::sort(merged.begin(), merged.end(), [](const UnitRect& a, const UnitRect& b) {
            return std::tie(a.y, a.x) < std::tie(b.y, b.x);
        });
    }
    return merged;
}

Symbol symbolFrom(const zint_symbol& z,
                  Symbology symbology,
                  const SymbologyRule& rule,
                  const EncodeOptions& options) {
    const double module = moduleWidthOf(rule, options);
    const double scale = module / kUnitsPerModule;
    const double quiet = options.quietZone > 0 ? options.quietZone * module : 0;
    const double quietY = isTwoDimensional(symbology) ? quiet : 0;
    std::vector<SymbolBar> bars;
    for (const UnitRect& r : mergedRects(*z.vector, isTwoDimensional(symbology))) {
        SymbolBar bar;
        bar.x = static_cast<float>(quiet + r.x * scale);
        bar.y = static_cast<float>(quietY + r.y * scale);
        bar.width = static_cast<float>(r.width * scale);
        bar.height = static_cast<float>(r.height * scale);
        bars.push_back(bar);
    }
    std::vector<SymbolText> texts;
    for (const zint_vector_string* s = z.vector->strings; s != nullptr; s = s->next) {
        SymbolText text;
        text.text.assign(reinterpret_cast<const char*>(s->text),
                         static_cast<std::size_t>(s->length));
        text.x = static_cast<float>(quiet + s->x * scale);
        text.y = static_cast<float>(quietY + s->y * scale);
        text.size = static_cast<float>(s->fsize * scale);
        text.align = s->halign == 1   ? TextAlignLeft
                     : s->halign == 2 ? TextAlignRight
                                      : TextAlignCentre;
        texts.push_back(std::move(text));
    }
    const float width = static_cast<float>(z.vector->width * scale + 2 * quiet);
    const float height = static_cast<float>(z.vector->height * scale + 2 * quietY);
    return Symbol(symbology, static_cast<float>(module), width, height, z.rows, z.width,
                  std::move(bars), std::move(texts));
}

}  // namespace

char Encoder::computeCheckDigit(Symbology symbology, const std::string& digits) {
    const char* const kCode39 = kCode39Characters;
    if (symbology == SymbologyCode39) {
        int sum = 0;
        for (const char c : digits) {
            const char* at = c == '\0' ? nullptr : std::strchr(kCode39, c);
            if (at == nullptr) {
                refuse(symbology, std::string("no check digit for the character '") + c + "'");
            }
            sum += static_cast<int>(at - kCode39);
        }
        return kCode39[sum % 43];
    }
    const bool mod10 = symbology == SymbologyInterleaved2of5 || symbology == SymbologyEAN13 ||
                       symbology == SymbologyEAN8 || symbology == SymbologyUPCA ||
                       symbology == SymbologyUPCE;
    if (!mod10) {
        refuse(symbology, "the symbology has no check digit of its own");
    }
    if (!allDigits(digits)) {
        refuse(symbology, "check digits are computed over digits only");
    }
    int sum = 0;
    int weight = 3;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = 4 - weight;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

Symbol Encoder::encode(Symbology symbology, const char* data, const EncodeOptions& options) {
    if (data == nullptr) {
        CORE_THROW(Core::NullPointerException("Barcodes::Encoder: no data given"), kSource);
    }
    return encode(symbology, std::string(data), options);
}

Symbol Encoder::encode(Symbology symbology,
                       const Core::String& data,
                       const EncodeOptions& options) {
    const std::size_t bad =
        internal::findUnpairedSurrogate(data.data(), static_cast<std::size_t>(data.length()));
    if (bad != std::string::npos) {
        refuse(symbology, "the text has an unpaired surrogate at " + std::to_string(bad));
    }
    return encode(symbology, data.toUTF8(), options);
}

Symbol Encoder::encode(Symbology symbology, const std::string& data, const EncodeOptions& options) {
    const SymbologyRule& rule = ruleOf(symbology);
    internal::checkOptions(symbology, options);
    checkData(symbology, data, options);
    std::string input = data;
    if (rule.eanUpc) {
        checkEanUpc(symbology, data, options.checkDigit);
        if (!options.addOn.empty()) {
            input += "+" + options.addOn;
        }
    } else if (rule.checkDigit) {
        input = checkedData(symbology, data, options.checkDigit);
    }
    if (symbology == SymbologyCode39) {
        // Zint would read small letters as capitals; a reader would then return other data.
        for (const char c : data) {
            if (c == '\0' || std::strchr(kCode39Characters, c) == nullptr) {
                refuse(symbology, std::string("the character '") + c +
                                      "' is not in Code 39 (digits, capitals, space, -.$/+%)");
            }
        }
    }

    const bool rectangular = symbology == SymbologyDataMatrix &&
                             options.shape == DataMatrixShapeRectangular && options.symbolSize == 0;
    const int firstSize = rectangular ? kFirstRectangularSize : 0;
    const int lastSize = rectangular ? kLastRectangularSize : 0;
    int result = 0;
    std::string error;
    for (int size = firstSize; size <= lastSize; ++size) {
        ZintSymbol z(ZBarcode_Create());
        if (!z) {
            refuse(symbology, "the encoder ran out of memory");
        }
        configure(*z, symbology, rule, options, data);
        if (rectangular) {
            z->option_2 = size;
        }
        result = encodeOnce(*z, input);
        if (result == 0 || result == ZINT_WARN_USES_ECI) {
            return symbolFrom(*z, symbology, rule, options);
        }
        error = z->errtxt;
        if (result != ZINT_ERROR_TOO_LONG) {
            break;
        }
    }
    refuse(symbology, std::string(reasonOf(result)) + " (" + error + ")");
}

}  // namespace Barcodes
