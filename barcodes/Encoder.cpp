// Encoder: checks the data, hands it to Zint with the options, and turns Zint's vector
// output into a Symbol: modules become points and touching runs merge into one rectangle.
#include "barcodes/Encoder.h"

#include "core/Exception.h"

#include "barcodes/internal/ModuleGrid.h"
#include "barcodes/internal/QrMask.h"
#include "barcodes/internal/SymbolBody.h"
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
// PDF417 rows are three modules high, the symbology's least and Zint's default.
constexpr double kPdf417RowModules = 3;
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

bool usesVectorLayout(const SymbologyRule& rule, const EncodeOptions& options) {
    return rule.eanUpc || options.showText || options.bearerBars != BearerBarsNone;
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
    // Heights matter to Zint's own layout only; grid symbols are measured here.
    const float module = moduleWidthOf(rule, options);
    const float height = options.height != 0 ? options.height : rule.height;
    if (height != 0 && usesVectorLayout(rule, options)) {
        z.height = height / module;
    } else if (height == 0 && !isTwoDimensional(symbology)) {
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
    if (symbology == SymbologyQRCode) {
        // Zint's place for a chosen mask. Without one, the symbol is encoded once and the best
        // of the eight masks is chosen afterwards (QrMask), far faster than Zint's trials.
        const int mask = options.mask >= 0 ? options.mask : internal::kQrEncodingMask;
        z.option_3 = (mask + 1) << 8;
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

int encodeOnce(zint_symbol& z, const std::string& data, bool vector) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const int length = static_cast<int>(data.size());
    return vector ? ZBarcode_Encode_and_Buffer_Vector(&z, bytes, length, 0)
                  : ZBarcode_Encode(&z, bytes, length);
}

// Zint's vector output, for the codes whose layout is more than a grid: EAN/UPC guard bars
// and add-ons, human-readable text, bearer bars. Its rectangles are runs of one row; those of
// one column that touch vertically become one rectangle. Units are small integers and halves,
// so the comparisons are exact.
std::vector<internal::ModuleRect> vectorRectangles(const zint_vector& vector) {
    std::vector<internal::ModuleRect> rects;
    for (const zint_vector_rect* r = vector.rectangles; r != nullptr; r = r->next) {
        if (r->colour == -1 || r->colour == 7) {  // foreground or black
            rects.push_back(internal::ModuleRect{static_cast<float>(r->x / kUnitsPerModule),
                                                 static_cast<float>(r->y / kUnitsPerModule),
                                                 static_cast<float>(r->width / kUnitsPerModule),
                                                 static_cast<float>(r->height / kUnitsPerModule)});
        }
    }
    std::sort(rects.begin(), rects.end(),
              [](const internal::ModuleRect& a, const internal::ModuleRect& b) {
                  return std::tie(a.x, a.width, a.y) < std::tie(b.x, b.width, b.y);
              });
    std::vector<internal::ModuleRect> merged;
    for (const internal::ModuleRect& r : rects) {
        if (!merged.empty()) {
            internal::ModuleRect& last = merged.back();
            if (last.x == r.x && last.width == r.width && last.y + last.height == r.y) {
                last.height += r.height;
                continue;
            }
        }
        merged.push_back(r);
    }
    return merged;
}

// Bars in points from grid rectangles placed at the origin, `module` and `unitY` points a
// column and a row unit.
std::vector<SymbolBar> barsOf(const std::vector<internal::ModuleRect>& rects,
                              double originX,
                              double originY,
                              double module,
                              double unitY) {
    std::vector<SymbolBar> bars;
    bars.reserve(rects.size());
    for (const internal::ModuleRect& r : rects) {
        SymbolBar bar;
        bar.x = static_cast<float>(originX + r.x * module);
        bar.y = static_cast<float>(originY + r.y * unitY);
        bar.width = static_cast<float>(r.width * module);
        bar.height = static_cast<float>(r.height * unitY);
        bars.push_back(bar);
    }
    return bars;
}

Symbol::Body vectorBody(const zint_symbol& z,
                        Symbology symbology,
                        const SymbologyRule& rule,
                        const EncodeOptions& options) {
    const double module = moduleWidthOf(rule, options);
    const double scale = module / kUnitsPerModule;
    const double quiet = options.quietZone > 0 ? options.quietZone * module : 0;
    Symbol::Body body;
    const std::vector<internal::ModuleRect> rects = vectorRectangles(*z.vector);
    body.bars = barsOf(rects, quiet, 0, module, module);
    body.unitY = static_cast<float>(module);
    body.cells = rects;
    body.originX = static_cast<float>(quiet);
    for (const zint_vector_string* s = z.vector->strings; s != nullptr; s = s->next) {
        SymbolText text;
        text.text.assign(reinterpret_cast<const char*>(s->text),
                         static_cast<std::size_t>(s->length));
        text.x = static_cast<float>(quiet + s->x * scale);
        text.y = static_cast<float>(s->y * scale);
        text.size = static_cast<float>(s->fsize * scale);
        text.align = s->halign == 1   ? TextAlignLeft
                     : s->halign == 2 ? TextAlignRight
                                      : TextAlignCentre;
        body.texts.push_back(std::move(text));
    }
    body.width = static_cast<float>(z.vector->width * scale + 2 * quiet);
    body.height = static_cast<float>(z.vector->height * scale);
    (void)symbology;
    return body;
}

// The row tops of a grid symbol in whole row units, so that every vertex lies on integers, and
// the points a unit spans vertically.
std::vector<float> rowTopsOf(const zint_symbol& z,
                             Symbology symbology,
                             const SymbologyRule& rule,
                             const EncodeOptions& options,
                             double module,
                             double& unitY) {
    std::vector<float> weights(static_cast<std::size_t>(z.rows), 1);
    unitY = module;
    const double height = options.height != 0 ? options.height : rule.height;
    if (symbology == SymbologyPDF417) {
        std::fill(weights.begin(), weights.end(), kPdf417RowModules);
    } else if (!isTwoDimensional(symbology) && z.rows == 1) {
        unitY = height;
    } else if (isPostal(symbology) && z.rows == 3) {
        // Ascender, tracker, descender.
        weights = {rule.outerRows, rule.trackerRows, rule.outerRows};
        unitY = height / (2 * rule.outerRows + rule.trackerRows);
    } else if (isPostal(symbology) && z.rows == 2) {
        // The part of a full bar above the short ones, and the short bars.
        weights = {rule.outerRows, rule.trackerRows};
        unitY = height / (rule.outerRows + rule.trackerRows);
    }
    std::vector<float> tops(static_cast<std::size_t>(z.rows) + 1, 0);
    for (int r = 0; r < z.rows; ++r) {
        tops[r + 1] = tops[r] + weights[r];
    }
    return tops;
}

Symbol::Body gridBody(const zint_symbol& z,
                      Symbology symbology,
                      const SymbologyRule& rule,
                      const EncodeOptions& options) {
    const double module = moduleWidthOf(rule, options);
    internal::ModuleGrid grid;
    grid.rows = z.rows;
    grid.columns = z.width;
    double unitY = module;
    grid.rowTops = rowTopsOf(z, symbology, rule, options, module, unitY);
    grid.dark.resize(static_cast<std::size_t>(z.rows) * z.width);
    for (int r = 0; r < z.rows; ++r) {
        const unsigned char* row = z.encoded_data[r];
        for (int c = 0; c < z.width; ++c) {
            grid.dark[static_cast<std::size_t>(r) * z.width + c] = (row[c >> 3] >> (c & 7)) & 1;
        }
    }
    if (symbology == SymbologyQRCode && options.mask < 0) {
        internal::chooseQrMask(grid);
    }
    // Quiet zones: in modules as asked, else the symbology's own (postal ones in points).
    double quietX = 0;
    double quietY = 0;
    if (options.quietZone >= 0) {
        quietX = options.quietZone * module;
        quietY = rule.linear ? 0 : quietX;
    } else if (isPostal(symbology)) {
        quietX = rule.quietX;
        quietY = rule.quietY;
    } else {
        quietX = rule.quietX * module;
        quietY = rule.quietY * module;
    }
    Symbol::Body body;
    body.originX = static_cast<float>(quietX);
    body.originY = static_cast<float>(quietY);
    std::vector<internal::ModuleRect> rects = internal::gridRectangles(grid);
    if (!isTwoDimensional(symbology)) {
        // Bars read from left to right.
        std::sort(rects.begin(), rects.end(),
                  [](const internal::ModuleRect& a, const internal::ModuleRect& b) {
                      return std::tie(a.x, a.y) < std::tie(b.x, b.y);
                  });
    }
    body.bars = barsOf(rects, quietX, quietY, module, unitY);
    body.unitY = static_cast<float>(unitY);
    body.width = static_cast<float>(2 * quietX + z.width * module);
    body.height = static_cast<float>(2 * quietY + grid.rowTops.back() * unitY);
    body.cells = std::move(rects);
    return body;
}

Symbol::Body bodyFrom(const zint_symbol& z,
                      Symbology symbology,
                      const SymbologyRule& rule,
                      const EncodeOptions& options) {
    Symbol::Body body = usesVectorLayout(rule, options) ? vectorBody(z, symbology, rule, options)
                                                        : gridBody(z, symbology, rule, options);
    body.symbology = symbology;
    body.moduleWidth = moduleWidthOf(rule, options);
    body.rows = z.rows;
    body.columns = z.width;
    return body;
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
        result = encodeOnce(*z, input, usesVectorLayout(rule, options));
        if (result == 0 || result == ZINT_WARN_USES_ECI) {
            return Symbol(
                std::make_shared<const Symbol::Body>(bodyFrom(*z, symbology, rule, options)));
        }
        error = z->errtxt;
        if (result != ZINT_ERROR_TOO_LONG) {
            break;
        }
    }
    refuse(symbology, std::string(reasonOf(result)) + " (" + error + ")");
}

}  // namespace Barcodes
