// SymbologyRules: the table of symbologies and the option checks made before Zint is called.
#include "barcodes/internal/SymbologyRules.h"

#include "core/Exception.h"

#include <cmath>
#include <zint.h>

namespace Barcodes {
namespace internal {

namespace {

const char* const kSource = "Encoder";

// Usual sizes: 10 mil for linear codes, 0.33 mm (EAN's nominal) for EAN/UPC, 0.5 mm for 2D
// codes. USPS codes print 22 bars an inch, a bar and a space each; the Royal Mail, KIX and
// Australia Post codes 0.56 mm bars at 1.12 mm pitch, within their 20 to 24 bars an inch.
constexpr float kMillimetre = 72 / 25.4f;
constexpr float kLinearModule = 0.72f;
constexpr float kEanModule = 0.33f * kMillimetre;
constexpr float k2DModule = 0.5f * kMillimetre;
constexpr float kUspsModule = 72.0f / 44;
constexpr float kFourStateModule = 0.56f * kMillimetre;
constexpr float kLinearHeight = 36;
// Nominal full bar heights, split in small whole shares that keep the tracker and the short
// bars within their standards: Intelligent Mail 0.145 in as three equal parts (a 0.048 in
// tracker); the Royal Mail codes 5.03 mm as 3:2:3 (1.26 mm tracker), Australia Post 5 mm the
// same way; POSTNET and PLANET 0.125 in with short bars of 2/5 (0.05 in).
constexpr float kImbHeight = 0.145f * 72;
constexpr float kPostnetHeight = 0.125f * 72;
constexpr float kRoyalMailHeight = 5.03f * kMillimetre;
constexpr float kAustraliaHeight = 5.0f * kMillimetre;
// Clear zones of the postal standards: 1/8 inch beside USPS codes, 2 mm around the Royal Mail
// ones, 6 mm beside Australia Post's.
constexpr float kUspsQuietX = 0.125f * 72;
constexpr float kUspsQuietY = 0.028f * 72;
constexpr float kRoyalMailQuiet = 2 * kMillimetre;
constexpr float kAustraliaQuietX = 6 * kMillimetre;

// clang-format off
//                         zint symbology      module            height             lin    ean    chk    bin    gs1    quietX            quietY           outer tracker
const SymbologyRule kRules[kSymbologyCount] = {
    /* Code128 */         {BARCODE_CODE128,    kLinearModule,    kLinearHeight,     true,  false, false, true,  false, 10,               0,               0,     0},
    /* GS1_128 */         {BARCODE_GS1_128,    kLinearModule,    kLinearHeight,     true,  false, false, false, false, 10,               0,               0,     0},
    /* Code39 */          {BARCODE_CODE39,     kLinearModule,    kLinearHeight,     true,  false, true,  false, false, 10,               0,               0,     0},
    /* I2of5 */           {BARCODE_C25INTER,   kLinearModule,    kLinearHeight,     true,  false, true,  false, false, 10,               0,               0,     0},
    /* EAN13 */           {BARCODE_EANX,       kEanModule,       0,                 true,  true,  true,  false, false, 0,                0,               0,     0},
    /* EAN8 */            {BARCODE_EANX,       kEanModule,       0,                 true,  true,  true,  false, false, 0,                0,               0,     0},
    /* UPCA */            {BARCODE_UPCA,       kEanModule,       0,                 true,  true,  true,  false, false, 0,                0,               0,     0},
    /* UPCE */            {BARCODE_UPCE,       kEanModule,       0,                 true,  true,  true,  false, false, 0,                0,               0,     0},
    /* QRCode */          {BARCODE_QRCODE,     k2DModule,        0,                 false, false, false, true,  true,  4,                4,               0,     0},
    /* DataMatrix */      {BARCODE_DATAMATRIX, k2DModule,        0,                 false, false, false, true,  true,  1,                1,               0,     0},
    /* PDF417 */          {BARCODE_PDF417,     k2DModule,        0,                 false, false, false, true,  false, 2,                2,               0,     0},
    /* Aztec */           {BARCODE_AZTEC,      k2DModule,        0,                 false, false, false, true,  true,  0,                0,               0,     0},
    /* IntelligentMail */ {BARCODE_USPS_IMAIL, kUspsModule,      kImbHeight,        false, false, false, false, false, kUspsQuietX,      kUspsQuietY,     1,     1},
    /* RoyalMail */       {BARCODE_RM4SCC,     kFourStateModule, kRoyalMailHeight,  false, false, false, false, false, kRoyalMailQuiet,  kRoyalMailQuiet, 3,     2},
    /* Mailmark */        {BARCODE_MAILMARK,   kFourStateModule, kRoyalMailHeight,  false, false, false, false, false, kRoyalMailQuiet,  kRoyalMailQuiet, 3,     2},
    /* AustraliaPost */   {BARCODE_AUSPOST,    kFourStateModule, kAustraliaHeight,  false, false, false, false, false, kAustraliaQuietX, kRoyalMailQuiet, 3,     2},
    /* KIX */             {BARCODE_KIX,        kFourStateModule, kRoyalMailHeight,  false, false, false, false, false, kRoyalMailQuiet,  kRoyalMailQuiet, 3,     2},
    /* POSTNET */         {BARCODE_POSTNET,    kUspsModule,      kPostnetHeight,    false, false, false, false, false, kUspsQuietX,      kUspsQuietY,     3,     2},
    /* PLANET */          {BARCODE_PLANET,     kUspsModule,      kPostnetHeight,    false, false, false, false, false, kUspsQuietX,      kUspsQuietY,     3,     2},
};
// clang-format on

[[noreturn]] void refuse(Symbology symbology, const std::string& reason) {
    CORE_THROW(Core::Exception(messageFor(symbology, reason)), kSource);
}

void checkRange(Symbology symbology, const char* name, float value, float low, float high) {
    if (!std::isfinite(value) || value < low || value > high) {
        refuse(symbology, std::string(name) + " must be 0 or lie within " + std::to_string(low) +
                              " and " + std::to_string(high) + " points");
    }
}

void checkApplies(Symbology symbology, bool applies, bool given, const char* name) {
    if (given && !applies) {
        refuse(symbology, std::string("the option ") + name + " does not apply");
    }
}

void checkIntRange(Symbology symbology, const char* name, int value, int low, int high) {
    if (value < low || value > high) {
        refuse(symbology, std::string(name) + " " + std::to_string(value) + " is outside " +
                              std::to_string(low) + " to " + std::to_string(high));
    }
}

void checkSymbologyOptions(Symbology symbology, const EncodeOptions& o) {
    const bool correction = o.errorCorrection >= 0;
    switch (symbology) {
        case SymbologyQRCode:
            if (correction) {
                checkIntRange(symbology, "errorCorrection", o.errorCorrection, 1, 4);
            }
            checkIntRange(symbology, "symbolSize", o.symbolSize, 0, 40);
            break;
        case SymbologyDataMatrix:
            checkApplies(symbology, false, correction, "errorCorrection");
            checkIntRange(symbology, "symbolSize", o.symbolSize, 0, 30);
            if (o.shape == DataMatrixShapeSquare && o.symbolSize > 24) {
                refuse(symbology, "symbolSize " + std::to_string(o.symbolSize) +
                                      " is rectangular, not square");
            }
            if (o.shape == DataMatrixShapeRectangular && o.symbolSize != 0 && o.symbolSize < 25) {
                refuse(symbology, "symbolSize " + std::to_string(o.symbolSize) +
                                      " is square, not rectangular");
            }
            break;
        case SymbologyPDF417:
            if (correction) {
                checkIntRange(symbology, "errorCorrection", o.errorCorrection, 0, 8);
            }
            checkIntRange(symbology, "symbolSize", o.symbolSize, 0, 30);
            break;
        case SymbologyAztec:
            if (correction) {
                checkIntRange(symbology, "errorCorrection", o.errorCorrection, 1, 4);
            }
            checkIntRange(symbology, "symbolSize", o.symbolSize, 0, 36);
            if (correction && o.symbolSize != 0) {
                refuse(symbology, "errorCorrection and symbolSize exclude each other");
            }
            break;
        default:
            checkApplies(symbology, false, correction, "errorCorrection");
            checkApplies(symbology, false, o.symbolSize != 0, "symbolSize");
            break;
    }
    checkApplies(symbology, symbology == SymbologyDataMatrix, o.shape != DataMatrixShapeAuto,
                 "shape");
    checkApplies(symbology, symbology == SymbologyQRCode, o.mask >= 0, "mask");
    if (o.mask > 7) {
        refuse(symbology, "mask " + std::to_string(o.mask) + " is outside 0 to 7");
    }
    checkIntRange(symbology, "shape", o.shape, DataMatrixShapeAuto, DataMatrixShapeRectangular);
}

}  // namespace

std::string messageFor(Symbology symbology, const std::string& reason) {
    return std::string("Barcodes::Encoder: ") + getSymbologyName(symbology) + ": " + reason;
}

const SymbologyRule& ruleOf(Symbology symbology) {
    if (symbology < 0 || symbology >= kSymbologyCount) {
        CORE_THROW(Core::Exception("Barcodes::Encoder: unknown symbology " +
                                   std::to_string(static_cast<int>(symbology))),
                   kSource);
    }
    return kRules[symbology];
}

void checkOptions(Symbology symbology, const EncodeOptions& o) {
    const SymbologyRule& rule = ruleOf(symbology);
    if (o.moduleWidth != 0) {
        checkRange(symbology, "moduleWidth", o.moduleWidth, 0.01f, 100);
    }
    if (o.height != 0) {
        checkApplies(symbology, !isTwoDimensional(symbology), true, "height");
        checkRange(symbology, "height", o.height, 1, 2000);
    }
    if (!std::isfinite(o.quietZone) || o.quietZone > 100) {
        refuse(symbology, "quietZone must be negative (standard) or 0 to 100 modules");
    }
    checkIntRange(symbology, "checkDigit", o.checkDigit, CheckDigitAuto, CheckDigitVerify);
    checkApplies(symbology, rule.checkDigit, o.checkDigit != CheckDigitAuto, "checkDigit");
    checkIntRange(symbology, "bearerBars", o.bearerBars, BearerBarsNone, BearerBarsBox);
    checkApplies(symbology, rule.linear && !rule.eanUpc, o.bearerBars != BearerBarsNone,
                 "bearerBars");
    checkIntRange(symbology, "bearerWidth", o.bearerWidth, 1, 16);
    checkApplies(symbology, rule.linear, o.showText, "showText");
    checkApplies(symbology, rule.gs1, o.gs1, "gs1");
    checkIntRange(symbology, "encoding", o.encoding, DataEncodingUTF8, DataEncodingBinary);
    checkApplies(symbology, rule.binary && !o.gs1, o.encoding == DataEncodingBinary,
                 "DataEncodingBinary");
    checkApplies(symbology, rule.eanUpc, !o.addOn.empty(), "addOn");
    if (!o.addOn.empty()) {
        const bool digits = o.addOn.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || (o.addOn.size() != 2 && o.addOn.size() != 5)) {
            refuse(symbology, "the add-on must be 2 or 5 digits");
        }
    }
    checkSymbologyOptions(symbology, o);
}

}  // namespace internal
}  // namespace Barcodes
