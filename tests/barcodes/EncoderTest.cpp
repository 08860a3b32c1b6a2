// Encoder: bad data and options are refused with the symbology and the reason; symbols have
// disjoint rectangles on the module grid with their quiet zones; check digits.
#include "barcodes/Encoder.h"

#include "core/Exception.h"
#include "core/String.h"

#include "BarcodeTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace Barcodes;

namespace {

struct BadCase {
    const char* name;
    Symbology symbology;
    std::string data;
    std::function<void(EncodeOptions&)> change;
    const char* reason;  // a part of the message
};

const std::vector<BadCase>& badCases() {
    const auto none = [](EncodeOptions&) {};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    static const std::vector<BadCase> kCases = {
        {"empty", SymbologyQRCode, "", none, "no data"},
        {"10 KB", SymbologyQRCode, std::string(10240, 'a'), none, "more than any symbol"},
        {"too long for the largest QR", SymbologyQRCode, std::string(7000, 'a'), none, "too long"},
        {"too long for the largest Data Matrix", SymbologyDataMatrix, std::string(3200, '7'), none,
         "too long"},
        {"too long for version 1", SymbologyQRCode, std::string(40, 'x'),
         [](EncodeOptions& o) { o.symbolSize = 1; }, "Error"},
        {"NUL in Code 39", SymbologyCode39, std::string("AB\0C", 4), none, "not in Code 39"},
        {"small letter in Code 39", SymbologyCode39, "abc", none, "not in Code 39"},
        {"NUL in Intelligent Mail", SymbologyIntelligentMail, std::string("0123\0", 5), none,
         "cannot be encoded"},
        {"invalid UTF-8", SymbologyQRCode, "ab\xC3", none, "not valid UTF-8"},
        {"overlong UTF-8", SymbologyDataMatrix, "\xC0\xAF", none, "not valid UTF-8"},
        {"UTF-8 surrogate", SymbologyAztec, "\xED\xA0\x80", none, "not valid UTF-8"},
        {"negative module", SymbologyCode128, "A", [](EncodeOptions& o) { o.moduleWidth = -1; },
         "moduleWidth"},
        {"NaN module", SymbologyCode128, "A", [=](EncodeOptions& o) { o.moduleWidth = nan; },
         "moduleWidth"},
        {"NaN height", SymbologyCode128, "A", [=](EncodeOptions& o) { o.height = nan; }, "height"},
        {"height of a 2D code", SymbologyQRCode, "A", [](EncodeOptions& o) { o.height = 20; },
         "does not apply"},
        {"quiet zone 1e30", SymbologyCode128, "A", [](EncodeOptions& o) { o.quietZone = 1e30f; },
         "quietZone"},
        {"NaN quiet zone", SymbologyQRCode, "A", [=](EncodeOptions& o) { o.quietZone = nan; },
         "quietZone"},
        {"EC level on Code 128", SymbologyCode128, "A",
         [](EncodeOptions& o) { o.errorCorrection = 2; }, "does not apply"},
        {"QR EC level 5", SymbologyQRCode, "A", [](EncodeOptions& o) { o.errorCorrection = 5; },
         "outside 1 to 4"},
        {"QR mask 8", SymbologyQRCode, "A", [](EncodeOptions& o) { o.mask = 8; }, "outside 0 to 7"},
        {"mask of a Data Matrix", SymbologyDataMatrix, "A", [](EncodeOptions& o) { o.mask = 1; },
         "does not apply"},
        {"shape of a QR", SymbologyQRCode, "A",
         [](EncodeOptions& o) { o.shape = DataMatrixShapeSquare; }, "does not apply"},
        {"unknown shape", SymbologyDataMatrix, "A",
         [](EncodeOptions& o) { o.shape = static_cast<DataMatrixShape>(7); }, "shape"},
        {"unknown check digit mode", SymbologyEAN13, "590123412345",
         [](EncodeOptions& o) { o.checkDigit = static_cast<CheckDigit>(-3); }, "checkDigit"},
        {"binary Code 39", SymbologyCode39, "A",
         [](EncodeOptions& o) { o.encoding = DataEncodingBinary; }, "does not apply"},
        {"add-on of Code 128", SymbologyCode128, "A", [](EncodeOptions& o) { o.addOn = "12"; },
         "does not apply"},
        {"add-on of 3 digits", SymbologyEAN13, "590123412345",
         [](EncodeOptions& o) { o.addOn = "123"; }, "2 or 5 digits"},
        {"bearer bars on QR", SymbologyQRCode, "A",
         [](EncodeOptions& o) { o.bearerBars = BearerBarsBox; }, "does not apply"},
        {"EAN-13 check digit", SymbologyEAN13, "5901234123458", none, "expecting '7'"},
        {"EAN-13 short", SymbologyEAN13, "59012341234", none, "12 or 13 digits"},
        {"EAN-13 add asked, check given", SymbologyEAN13, "5901234123457",
         [](EncodeOptions& o) { o.checkDigit = CheckDigitAdd; }, "12 digits"},
        {"EAN-13 letters", SymbologyEAN13, "59012341234X", none, "digits only"},
        {"UPC-E number system 2", SymbologyUPCE, "2123456", none, "number system"},
        {"Code 39 check digit", SymbologyCode39, "CODE39X",
         [](EncodeOptions& o) { o.checkDigit = CheckDigitVerify; }, "does not match"},
        {"I2of5 check digit", SymbologyInterleaved2of5, "12345671",
         [](EncodeOptions& o) { o.checkDigit = CheckDigitVerify; }, "expected '0'"},
        {"GS1 without identifiers", SymbologyGS1_128, "0123", none, "Error"},
        {"GS1 bad check digit", SymbologyDataMatrix, "[01]09501101530004",
         [](EncodeOptions& o) { o.gs1 = true; }, "Error"},
        {"Intelligent Mail length", SymbologyIntelligentMail, "0123456709498765432", none, "Error"},
        {"Royal Mail punctuation", SymbologyRoyalMail4State, "LU17-8XE", none, "Error"},
        {"POSTNET letters", SymbologyPOSTNET, "1234A", none, "Error"},
        {"Latin-1 impossible in Code 128", SymbologyCode128, "\xE2\x82\xAC", none, "Error"},
    };
    return kCases;
}

}  // namespace

TEST(Encoder, RefusesBadInputNamingSymbologyAndReason) {
    for (const BadCase& c : badCases()) {
        SCOPED_TRACE(c.name);
        EncodeOptions options;
        c.change(options);
        const auto started = std::chrono::steady_clock::now();
        try {
            Encoder::encode(c.symbology, c.data, options);
            ADD_FAILURE() << "no exception";
        } catch (const Core::Exception& e) {
            const std::string message = e.getMessage().toUTF8();
            EXPECT_NE(message.find(getSymbologyName(c.symbology)), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
        // Generous: a refusal is a check and at most one encoding attempt.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    }
}

TEST(Encoder, RefusesUnknownSymbologyAndUnpairedSurrogates) {
    EXPECT_THROW(Encoder::encode(static_cast<Symbology>(99), "1"), Core::Exception);
    EXPECT_THROW(Encoder::encode(static_cast<Symbology>(-1), "1"), Core::Exception);
    const char16_t lone[] = {u'A', 0xD800, u'B'};
    EXPECT_THROW(Encoder::encode(SymbologyQRCode, Core::String(lone, 3)), Core::Exception);
    const char16_t reversed[] = {0xDC00, 0xD800};
    EXPECT_THROW(Encoder::encode(SymbologyQRCode, Core::String(reversed, 2)), Core::Exception);
    const char16_t pair[] = {u'A', 0xD83D, 0xDE00};  // U+1F600
    EXPECT_FALSE(Encoder::encode(SymbologyQRCode, Core::String(pair, 3)).isEmpty());
}

namespace {

struct GoodCase {
    const char* name;
    Symbology symbology;
    std::string data;
    std::function<void(EncodeOptions&)> change;
};

std::vector<GoodCase> goodCases() {
    const auto none = [](EncodeOptions&) {};
    return {
        {"Code 128", SymbologyCode128, "DM-000042", none},
        {"Code 128 bearer bars", SymbologyCode128, "DM-000042",
         [](EncodeOptions& o) { o.bearerBars = BearerBarsTopBottom; }},
        {"I2of5 box", SymbologyInterleaved2of5, "1234567890",
         [](EncodeOptions& o) { o.bearerBars = BearerBarsBox; }},
        {"GS1-128", SymbologyGS1_128, "[01]09501101530003[17]140704", none},
        {"Code 39", SymbologyCode39, "CODE 39", none},
        {"EAN-13 add-on", SymbologyEAN13, "590123412345", [](EncodeOptions& o) { o.addOn = "12"; }},
        {"EAN-13 text", SymbologyEAN13, "5901234123457",
         [](EncodeOptions& o) { o.showText = true; }},
        {"UPC-E", SymbologyUPCE, "0123456", [](EncodeOptions& o) { o.addOn = "12345"; }},
        {"QR", SymbologyQRCode, "https://example.com/r/000042",
         [](EncodeOptions& o) { o.errorCorrection = 4; }},
        {"Data Matrix rectangular", SymbologyDataMatrix, "000042",
         [](EncodeOptions& o) { o.shape = DataMatrixShapeRectangular; }},
        {"PDF417", SymbologyPDF417, "PDF417 sample", none},
        {"Aztec", SymbologyAztec, "Aztec sample", none},
        {"Intelligent Mail", SymbologyIntelligentMail, "01234567094987654321-01234567891", none},
        {"Mailmark", SymbologyMailmark, "11210012341234567AB19XY1A", none},
        {"POSTNET", SymbologyPOSTNET, "12345", none},
    };
}

// Touching edges may differ by a float's rounding; overlaps are whole modules.
bool overlap(const SymbolBar& a, const SymbolBar& b) {
    const float e = 1e-4f;
    return a.x + e < b.x + b.width && b.x + e < a.x + a.width && a.y + e < b.y + b.height &&
           b.y + e < a.y + a.height;
}

// True when `value` is a whole number of `module` within 0.001 pt.
bool onGrid(float value, float module) {
    const double steps = value / module;
    return std::fabs(steps - std::round(steps)) * module < 0.001;
}

}  // namespace

TEST(Encoder, BarsAreDisjointOnTheModuleGridWithinTheSymbol) {
    for (const GoodCase& c : goodCases()) {
        SCOPED_TRACE(c.name);
        EncodeOptions options;
        options.moduleWidth = 0.9f;
        c.change(options);
        const Symbol symbol = Encoder::encode(c.symbology, c.data, options);
        const std::vector<SymbolBar>& bars = symbol.getBars();
        ASSERT_FALSE(bars.empty());
        EXPECT_FLOAT_EQ(symbol.getModuleWidth(), 0.9f);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const SymbolBar& a = bars[i];
            EXPECT_GT(a.width, 0);
            EXPECT_GT(a.height, 0);
            EXPECT_GE(a.x, 0);
            EXPECT_GE(a.y, 0);
            EXPECT_LE(a.x + a.width, symbol.getWidth() + 1e-3f);
            EXPECT_LE(a.y + a.height, symbol.getHeight() + 1e-3f);
            // Postal quiet zones are set in millimetres, so the grid starts at the first bar.
            EXPECT_TRUE(onGrid(a.x - bars[0].x, 0.9f)) << a.x;
            EXPECT_TRUE(onGrid(a.width, 0.9f)) << a.width;
            for (std::size_t k = i + 1; k < bars.size(); ++k) {
                ASSERT_FALSE(overlap(a, bars[k])) << "bars " << i << " and " << k;
            }
        }
    }
}

TEST(Encoder, QuietZonesAreStandardOrAsAsked) {
    struct Case {
        const char* name;
        Symbology symbology;
        const char* data;
        float left;  // standard zones in modules
        float right;
    };
    const Case kCases[] = {
        {"Code 128", SymbologyCode128, "ABC", 10, 10},
        {"EAN-13", SymbologyEAN13, "590123412345", 11, 7},
        {"QR", SymbologyQRCode, "ABC", 4, 4},
        {"Data Matrix", SymbologyDataMatrix, "ABC", 1, 1},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EncodeOptions options;
        options.moduleWidth = 1;
        const Symbol standard = Encoder::encode(c.symbology, c.data, options);
        float left = 1e30f;
        float right = 0;
        for (const SymbolBar& bar : standard.getBars()) {
            left = std::min(left, bar.x);
            right = std::max(right, bar.x + bar.width);
        }
        EXPECT_GE(left, c.left - 1e-4f);
        EXPECT_GE(standard.getWidth() - right, c.right - 1e-4f);
        options.quietZone = 3;
        const Symbol asked = Encoder::encode(c.symbology, c.data, options);
        left = 1e30f;
        for (const SymbolBar& bar : asked.getBars()) {
            left = std::min(left, bar.x);
        }
        EXPECT_FLOAT_EQ(left, 3);
    }
}

TEST(Encoder, DataMatrixShapes) {
    EncodeOptions options;
    options.shape = DataMatrixShapeRectangular;
    const Symbol rectangular = Encoder::encode(SymbologyDataMatrix, "Letter 000042", options);
    EXPECT_LT(rectangular.getRows(), rectangular.getColumns());
    options.shape = DataMatrixShapeSquare;
    const Symbol square = Encoder::encode(SymbologyDataMatrix, "Letter 000042", options);
    EXPECT_EQ(square.getRows(), square.getColumns());
    options.shape = DataMatrixShapeRectangular;
    EXPECT_THROW(Encoder::encode(SymbologyDataMatrix, std::string(200, 'x'), options),
                 Core::Exception);  // beyond the largest rectangle, 16x48
}

TEST(Encoder, CheckDigitsMatchTheEncodersAndThePublishedExamples) {
    EXPECT_EQ(Encoder::computeCheckDigit(SymbologyEAN13, "590123412345"), '7');
    EXPECT_EQ(Encoder::computeCheckDigit(SymbologyUPCA, "03600029145"), '2');
    EXPECT_EQ(Encoder::computeCheckDigit(SymbologyEAN8, "9638507"), '4');
    EXPECT_THROW(Encoder::computeCheckDigit(SymbologyQRCode, "1"), Core::Exception);
    EXPECT_THROW(Encoder::computeCheckDigit(SymbologyCode39, "a"), Core::Exception);
    // Zint adds the check character when asked; its text shows it, ours must agree.
    for (const char* data : {"CODE39", "A-1 $/+%", "000042"}) {
        SCOPED_TRACE(data);
        EncodeOptions options;
        options.checkDigit = CheckDigitAdd;
        options.showText = true;
        const Symbol added = Encoder::encode(SymbologyCode39, data, options);
        ASSERT_EQ(added.getTexts().size(), 1u);
        const std::string expected =
            std::string("*") + data + Encoder::computeCheckDigit(SymbologyCode39, data) + "*";
        EXPECT_EQ(added.getTexts()[0].text, expected);
        options.checkDigit = CheckDigitVerify;
        options.showText = false;
        const std::string full = expected.substr(1, expected.size() - 2);
        EXPECT_EQ(Encoder::encode(SymbologyCode39, full, options).getBars().size(),
                  added.getBars().size());
    }
    EncodeOptions verify;
    verify.checkDigit = CheckDigitVerify;
    EXPECT_FALSE(Encoder::encode(SymbologyInterleaved2of5, "12345670", verify).isEmpty());
}

// Bar sequences of the published examples, read back from the symbols' rectangles.
TEST(Encoder, FourStateCodesMatchPublishedBarSequences) {
    struct Case {
        const char* name;
        Symbology symbology;
        const char* data;
        const char* bars;
    };
    const Case kCases[] = {
        // The USPS specification's example with an 11-digit routing code.
        {"Intelligent Mail", SymbologyIntelligentMail, "01234567094987654321-01234567891",
         "AADTFFDFTDADTAADAATFDTDDAAADDTDTTDAFADADDDTFFFDDTTTADFAAADFTDAADA"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BarcodeTests::barStates(Encoder::encode(c.symbology, c.data)), c.bars);
    }
}

namespace {

// The Royal Mail and KIX character table: a character's index gives its top (ascender) and
// bottom (descender) values 1 to 6, each a pattern of four bars of which two are long.
const char kFourStateCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const char* const kHalfPatterns[] = {"0011", "0101", "0110", "1001", "1010", "1100"};

std::string fourStateCharacter(int top, int bottom) {
    std::string bars;
    for (int k = 0; k < 4; ++k) {
        const bool ascends = kHalfPatterns[top - 1][k] == '1';
        const bool descends = kHalfPatterns[bottom - 1][k] == '1';
        bars += ascends && descends ? 'F' : ascends ? 'A' : descends ? 'D' : 'T';
    }
    return bars;
}

std::string royalMailBars(const std::string& data, bool framed) {
    std::string bars = framed ? "A" : "";
    int topSum = 0;
    int bottomSum = 0;
    for (const char c : data) {
        const int index = static_cast<int>(std::string(kFourStateCharacters).find(c));
        topSum += index / 6 + 1;
        bottomSum += index % 6 + 1;
        bars += fourStateCharacter(index / 6 + 1, index % 6 + 1);
    }
    if (framed) {
        const int top = topSum % 6 == 0 ? 6 : topSum % 6;
        const int bottom = bottomSum % 6 == 0 ? 6 : bottomSum % 6;
        bars += fourStateCharacter(top, bottom) + "F";
    }
    return bars;
}

// POSTNET digits: weights 7 4 2 1 0, two long bars each; PLANET is the inverse.
std::string postnetBars(const std::string& digits, bool planet) {
    static const char* const kDigits[] = {"11000", "00011", "00101", "00110", "01001",
                                          "01010", "01100", "10001", "10010", "10100"};
    int sum = 0;
    std::string bars = "F";
    std::string all = digits;
    for (const char c : digits) {
        sum += c - '0';
    }
    all += static_cast<char>('0' + (10 - sum % 10) % 10);
    for (const char c : all) {
        for (const char* b = kDigits[c - '0']; *b != '\0'; ++b) {
            bars += ((*b == '1') != planet) ? 'F' : 'T';
        }
    }
    return bars + "F";
}

}  // namespace

TEST(Encoder, PostalCodesFollowTheirPublishedCharacterTables) {
    for (const char* postcode : {"LU178XE2B", "SN34RD1A", "W1A1AA"}) {
        SCOPED_TRACE(postcode);
        EXPECT_EQ(BarcodeTests::barStates(Encoder::encode(SymbologyRoyalMail4State, postcode)),
                  royalMailBars(postcode, true));
    }
    EXPECT_EQ(BarcodeTests::barStates(Encoder::encode(SymbologyKIX, "2500GG30250")),
              royalMailBars("2500GG30250", false));
    // Short bars reach the bottom only, so they read as descenders here.
    std::string postnet = BarcodeTests::barStates(Encoder::encode(SymbologyPOSTNET, "555551237"));
    std::replace(postnet.begin(), postnet.end(), 'D', 'T');
    EXPECT_EQ(postnet, postnetBars("555551237", false));
    std::string planet = BarcodeTests::barStates(Encoder::encode(SymbologyPLANET, "40123456789"));
    std::replace(planet.begin(), planet.end(), 'D', 'T');
    EXPECT_EQ(planet, postnetBars("40123456789", true));

    // Australia Post's example: FCC 11 and DPID 39987520 in the N table, framed by the start
    // and stop bars; the Reed-Solomon parity that follows is the encoder's.
    const std::string australia =
        BarcodeTests::barStates(Encoder::encode(SymbologyAustraliaPost, "39987520"));
    ASSERT_EQ(australia.size(), 37u);
    EXPECT_EQ(australia.substr(0, 22),
              "AT"
              "FAFA"
              "AFTFTFDDDAADFDFF");
    EXPECT_EQ(australia.substr(35), "AT");
    // Mailmark: barcode C of 22 characters has 66 bars, L of 26 has 78.
    EXPECT_EQ(
        BarcodeTests::barStates(Encoder::encode(SymbologyMailmark, "1100000000000XY11")).size(),
        66u);
    EXPECT_EQ(
        BarcodeTests::barStates(Encoder::encode(SymbologyMailmark, "11210012341234567AB19XY1A"))
            .size(),
        78u);
}

namespace {

// The symbol's modules read back from its rectangles: dark where a module's centre is
// covered. `rows` rows share the bars' height evenly.
std::vector<std::string> moduleGrid(const Symbol& symbol) {
    float left = 1e30f, top = 1e30f, bottom = 0;
    for (const SymbolBar& bar : symbol.getBars()) {
        left = std::min(left, bar.x);
        top = std::min(top, bar.y);
        bottom = std::max(bottom, bar.y + bar.height);
    }
    const float module = symbol.getModuleWidth();
    const float rowHeight = (bottom - top) / symbol.getRows();
    std::vector<std::string> grid(symbol.getRows(), std::string(symbol.getColumns(), '0'));
    for (int r = 0; r < symbol.getRows(); ++r) {
        for (int c = 0; c < symbol.getColumns(); ++c) {
            const float x = left + (c + 0.5f) * module;
            const float y = top + (r + 0.5f) * rowHeight;
            for (const SymbolBar& bar : symbol.getBars()) {
                if (x > bar.x && x < bar.x + bar.width && y > bar.y && y < bar.y + bar.height) {
                    grid[r][c] = '1';
                }
            }
        }
    }
    return grid;
}

}  // namespace

// zbar cannot read these two, so their structure is checked against the symbologies' fixed
// patterns: every PDF417 row opens with the start pattern 81111113 and closes with the stop
// pattern 711311121; an Aztec symbol is square with the bullseye of alternating rings at its
// centre.
TEST(Encoder, PDF417AndAztecCarryTheirFixedPatterns) {
    for (const char* data : {"PDF417", "Letter 000042 for Ada Lindqvist, Harbour Road 8"}) {
        SCOPED_TRACE(data);
        const std::vector<std::string> rows = moduleGrid(Encoder::encode(SymbologyPDF417, data));
        ASSERT_GE(rows.size(), 3u);
        for (const std::string& row : rows) {
            EXPECT_EQ(row.substr(0, 17), "11111111010101000");
            EXPECT_EQ(row.substr(row.size() - 18), "111111101000101001");
        }
    }
    for (const char* data : {"Aztec", "Letter 000042 for Ada Lindqvist, Harbour Road 8"}) {
        SCOPED_TRACE(data);
        const Symbol symbol = Encoder::encode(SymbologyAztec, data);
        ASSERT_EQ(symbol.getRows(), symbol.getColumns());
        ASSERT_EQ(symbol.getRows() % 2, 1);
        const std::vector<std::string> grid = moduleGrid(symbol);
        const int centre = symbol.getRows() / 2;
        for (int dr = -4; dr <= 4; ++dr) {
            for (int dc = -4; dc <= 4; ++dc) {
                const int ring = std::max(std::abs(dr), std::abs(dc));
                EXPECT_EQ(grid[centre + dr][centre + dc], ring % 2 == 0 ? '1' : '0')
                    << dr << "," << dc;
            }
        }
    }
}
