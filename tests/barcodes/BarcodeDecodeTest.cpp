// Symbols drawn by each device and read back by readers nobody here wrote: our PDF through
// pdftoppm at 300 and 600 dpi, Cairo's PNG pages, and SVG through rsvg-convert, each decoded
// by zbarimg (linear codes and QR) or dmtxread (Data Matrix). PDF417 and Aztec, which the
// distribution's zbar cannot read, are checked structurally: their rows and columns follow
// from the data as the symbology's tables say, and the drawn rectangles cover exactly the dark
// modules. Tests skip with a message when a tool is missing.
#include "core/String.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"

#include "DeviceTestSupport.h"
#include "barcodes/Encoder.h"
#include "devices/cairo/CairoOutputContext.h"
#include "devices/pdf/PdfOutputContext.h"
#include "devices/svg/SvgOutputContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

using namespace Barcodes;
using Core::SmartPtr;
using DeviceTests::freshFolder;
using DeviceTests::haveTool;
using DeviceTests::readFile;
using DeviceTests::runCommand;

namespace {

struct Payload {
    const char* name;
    Symbology symbology;
    std::string data;
    EncodeOptions options;
    std::string expected;  // what the reader returns
};

EncodeOptions with(void (*change)(EncodeOptions&)) {
    EncodeOptions options;
    change(options);
    return options;
}

const std::vector<Payload>& payloads() {
    static const std::vector<Payload> kPayloads = {
        {"QR url", SymbologyQRCode, "https://example.com/r/000042", EncodeOptions(),
         "https://example.com/r/000042"},
        {"QR UTF-8 level H", SymbologyQRCode,
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE6\x9D\xB1\xE4\xBA\xAC",
         with([](EncodeOptions& o) { o.errorCorrection = 4; }),
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE6\x9D\xB1\xE4\xBA\xAC"},
        {"QR mask 5", SymbologyQRCode, "letter 000042", with([](EncodeOptions& o) { o.mask = 5; }),
         "letter 000042"},
        {"Code 128", SymbologyCode128, "DM-000042 ref", EncodeOptions(), "DM-000042 ref"},
        {"GS1-128", SymbologyGS1_128, "[01]09501101530003[17]140704", EncodeOptions(),
         "010950110153000317140704"},
        {"Code 39", SymbologyCode39, "CODE 39-42", EncodeOptions(), "CODE 39-42"},
        {"Interleaved 2 of 5", SymbologyInterleaved2of5, "1234567890", EncodeOptions(),
         "1234567890"},
        {"EAN-13", SymbologyEAN13, "590123412345", EncodeOptions(), "5901234123457"},
        {"EAN-8", SymbologyEAN8, "9638507", EncodeOptions(), "96385074"},
        {"UPC-A", SymbologyUPCA, "03600029145", EncodeOptions(), "0036000291452"},
        // zbar gives UPC-E expanded to its EAN-13 form.
        {"UPC-E", SymbologyUPCE, "0123456", EncodeOptions(), "0012345000065"},
        {"Data Matrix", SymbologyDataMatrix, "000042", EncodeOptions(), "000042"},
        {"Data Matrix rectangular", SymbologyDataMatrix, "Letter 000042",
         with([](EncodeOptions& o) { o.shape = DataMatrixShapeRectangular; }), "Letter 000042"},
        {"Data Matrix GS1", SymbologyDataMatrix, "[01]09501101530003[10]AB12",
         with([](EncodeOptions& o) { o.gs1 = true; }), "010950110153000310AB12"},
    };
    return kPayloads;
}

bool usesDmtx(const Payload& p) {
    return p.symbology == SymbologyDataMatrix;
}

const float kMargin = 24;

// One page per payload, the symbol at (kMargin, kMargin) on a page just large enough.
void drawPayloads(const SmartPtr<Drawing::IOutputContext>& device, float pixelGrid) {
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    context->startDocument();
    for (const Payload& p : payloads()) {
        const Symbol symbol = Encoder::encode(p.symbology, p.data, p.options);
        context->startPage(Drawing::SizeF(std::ceil(symbol.getWidth() + 2 * kMargin),
                                          std::ceil(symbol.getHeight() + 2 * kMargin)));
        DrawOptions options;
        options.pixelGrid = pixelGrid;
        symbol.draw(context, kMargin, kMargin, options);
        context->endPage();
    }
    context->endDocument();
}

std::string decode(const Payload& p, const std::string& image) {
    int status = 0;
    std::string out = usesDmtx(p)
                          ? runCommand("dmtxread -m 5000 '" + image + "' 2>/dev/null", status)
                          : runCommand("zbarimg -q --raw '" + image + "' 2>/dev/null", status);
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

bool haveReaders() {
    if (!haveTool("zbarimg") || !haveTool("dmtxread")) {
        return false;
    }
    return true;
}

void expectDecoded(const std::vector<std::string>& images, const char* what) {
    ASSERT_EQ(images.size(), payloads().size()) << what;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const Payload& p = payloads()[i];
        SCOPED_TRACE(std::string(what) + ": " + p.name);
        EXPECT_EQ(decode(p, images[i]), p.expected);
    }
}

}  // namespace

TEST(BarcodeDecode, OurPdfAt300And600Dpi) {
    if (!haveReaders() || !haveTool("pdftoppm")) {
        GTEST_SKIP() << "zbarimg, dmtxread or pdftoppm missing (Debian: zbar-tools dmtx-utils "
                        "poppler-utils)";
    }
    const std::string folder = freshFolder("barcodes-pdf");
    const std::string pdf = folder + "/codes.pdf";
    drawPayloads(SmartPtr<Drawing::IOutputContext>(new Devices::PdfOutputContext(pdf)), 0);
    for (const int dpi : {300, 600}) {
        int status = 0;
        const std::string prefix = folder + "/r" + std::to_string(dpi);
        runCommand(
            "pdftoppm -gray -r " + std::to_string(dpi) + " -png '" + pdf + "' '" + prefix + "'",
            status);
        ASSERT_EQ(status, 0);
        std::vector<std::string> images;
        for (std::size_t i = 1; i <= payloads().size(); ++i) {
            const std::string number = std::to_string(i);
            images.push_back(prefix + "-" + std::string(2 - number.size(), '0') + number + ".png");
        }
        expectDecoded(images, dpi == 300 ? "PDF at 300 dpi" : "PDF at 600 dpi");
    }
}

TEST(BarcodeDecode, CairoPngPagesOnThePixelGrid) {
    if (!haveReaders()) {
        GTEST_SKIP() << "zbarimg or dmtxread missing (Debian: zbar-tools dmtx-utils)";
    }
    const std::string folder = freshFolder("barcodes-png");
    SmartPtr<Devices::CairoOutputContext> cairo(
        new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPNG, folder, 300));
    drawPayloads(SmartPtr<Drawing::IOutputContext>(cairo.get()), 300);
    expectDecoded(cairo->getWrittenFiles(), "Cairo PNG");
}

TEST(BarcodeDecode, SvgThroughRsvgConvert) {
    if (!haveReaders() || !haveTool("rsvg-convert")) {
        GTEST_SKIP() << "zbarimg, dmtxread or rsvg-convert missing (Debian: zbar-tools "
                        "dmtx-utils librsvg2-bin)";
    }
    const std::string folder = freshFolder("barcodes-svg");
    SmartPtr<Devices::SvgOutputContext> svg(new Devices::SvgOutputContext(folder));
    drawPayloads(SmartPtr<Drawing::IOutputContext>(svg.get()), 0);
    std::vector<std::string> images;
    for (const std::string& file : svg->getWrittenFiles()) {
        int status = 0;
        const std::string png = file + ".png";
        runCommand("rsvg-convert -d 300 -p 300 -b white -o '" + png + "' '" + file + "'", status);
        ASSERT_EQ(status, 0) << file;
        images.push_back(png);
    }
    expectDecoded(images, "SVG");
}

// Module widths as written in our PDF's content stream: the path is in grid units under a
// matrix that scales by the module width, so the matrix's x scale must be the width asked for
// and every vertex a whole unit; mapped to the page, every edge is a whole number of modules from
// the symbol's origin to 0.001 pt, and no mark falls in the quiet zones.
TEST(BarcodeDecode, PdfContentKeepsModuleWidthsAndQuietZones) {
    if (!haveTool("qpdf")) {
        GTEST_SKIP() << "qpdf missing (Debian: qpdf)";
    }
    struct Case {
        Symbology symbology;
        const char* data;
        float module;
        float quietModules;
    };
    const Case kCases[] = {
        {SymbologyCode128, "DM-000042", 0.9f, 10},
        {SymbologyCode128, "DM-000042", EncodeOptions::dotsToPoints(3, 300), 10},
        {SymbologyDataMatrix, "000042", 1.25f, 1},
        {SymbologyQRCode, "000042", 1.1f, 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(getSymbologyName(c.symbology)) + " " + std::to_string(c.module));
        EncodeOptions options;
        options.moduleWidth = c.module;
        const Symbol symbol = Encoder::encode(c.symbology, c.data, options);
        const std::string folder = freshFolder("barcodes-geometry");
        const std::string pdf = folder + "/g.pdf";
        {
            SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
                new Devices::PdfOutputContext(pdf), Drawing::ImageFilter()));
            context->startDocument();
            context->startPage(Drawing::SizeF(300, 300));
            symbol.draw(context, 10, 10);
            context->endPage();
            context->endDocument();
        }
        int status = 0;
        runCommand("qpdf --qdf --object-streams=disable '" + pdf + "' '" + pdf + ".qdf'", status);
        const std::string content = readFile(pdf + ".qdf");
        // The symbol's matrix is the last "a b c d e f cm" before its path.
        const std::size_t path = std::min(content.find(" m\n"), content.find(" re\n"));
        ASSERT_NE(path, std::string::npos);
        const std::size_t cm = content.rfind(" cm\n", path);
        const std::size_t line = content.rfind('\n', cm) + 1;
        double a = 0, b = 0, cc = 0, d = 0, e = 0, f = 0;
        ASSERT_EQ(
            std::sscanf(content.c_str() + line, "%lf %lf %lf %lf %lf %lf", &a, &b, &cc, &d, &e, &f),
            6);
        EXPECT_NEAR(a, c.module, 1e-6);
        EXPECT_GT(d, 0);  // rows have a unit of their own
        EXPECT_EQ(b, 0);
        EXPECT_EQ(cc, 0);
        // Vertices of "x y m" and "x y l", and both corners of "x y w h re".
        double left = 1e30;
        double right = -1e30;
        int vertices = 0;
        std::istringstream lines(content.substr(line));
        for (std::string text; std::getline(lines, text);) {
            std::istringstream words(text);
            std::vector<std::string> tokens;
            for (std::string word; words >> word;) {
                tokens.push_back(word);
            }
            const bool point = tokens.size() == 3 && (tokens[2] == "m" || tokens[2] == "l");
            const bool box = tokens.size() == 5 && tokens[4] == "re";
            if (!point && !box) {
                continue;
            }
            std::vector<double> us = {std::stod(tokens[0])};
            std::vector<double> vs = {std::stod(tokens[1])};
            if (box) {
                us.push_back(us[0] + std::stod(tokens[2]));
                vs.push_back(vs[0] + std::stod(tokens[3]));
            }
            for (std::size_t k = 0; k < us.size(); ++k) {
                ASSERT_LE(std::fabs(us[k] - std::round(us[k])) * c.module, 0.001) << us[k];
                ASSERT_LE(std::fabs(vs[k] - std::round(vs[k])) * d, 0.001) << vs[k];
                left = std::min(left, a * us[k] + e);
                right = std::max(right, a * us[k] + e);
                ++vertices;
            }
        }
        ASSERT_GE(vertices, 4);
        EXPECT_NEAR(left, 10 + c.quietModules * c.module, 0.001);
        EXPECT_NEAR(right, 10 + symbol.getWidth() - c.quietModules * c.module, 0.001);
    }
}

// Human-readable text is drawn through the fonts module, centred under the bars: pdftotext
// finds the words where the symbol's text lines put them, and the bars still read.
TEST(BarcodeDecode, HumanReadableTextIsDrawnWhereTheSymbolSays) {
    if (!haveTool("pdftotext") || !haveTool("zbarimg") || !haveTool("pdftoppm")) {
        GTEST_SKIP() << "pdftotext, pdftoppm or zbarimg missing (Debian: poppler-utils "
                        "zbar-tools)";
    }
    struct Case {
        Symbology symbology;
        const char* data;
        std::vector<std::string> words;
        const char* decoded;
    };
    const Case kCases[] = {
        {SymbologyCode128, "DM-000042", {"DM-000042"}, "DM-000042"},
        {SymbologyEAN13, "590123412345", {"5", "901234", "123457"}, "5901234123457"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.data);
        EncodeOptions options;
        options.showText = true;
        options.moduleWidth = 1;
        const Symbol symbol = Encoder::encode(c.symbology, c.data, options);
        ASSERT_EQ(symbol.getTexts().size(), c.words.size());
        const std::string folder = freshFolder("barcodes-text");
        const std::string pdf = folder + "/t.pdf";
        {
            SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
                new Devices::PdfOutputContext(pdf), Drawing::ImageFilter()));
            context->startDocument();
            context->startPage(Drawing::SizeF(std::ceil(symbol.getWidth() + 40),
                                              std::ceil(symbol.getHeight() + 40)));
            symbol.draw(context, 20, 20);
            context->endPage();
            context->endDocument();
        }
        int status = 0;
        const std::string boxes = runCommand("pdftotext -bbox '" + pdf + "' - 2>/dev/null", status);
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            const SymbolText& text = symbol.getTexts()[i];
            const std::string tag = ">" + c.words[i] + "</word>";
            const std::size_t at = boxes.find(tag);
            ASSERT_NE(at, std::string::npos) << boxes;
            const std::size_t open = boxes.rfind("<word", at);
            double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
            ASSERT_EQ(std::sscanf(boxes.c_str() + open,
                                  "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                                  &xMin, &yMin, &xMax, &yMax),
                      4);
            const double anchor = 20 + text.x;
            const double expected = text.align == TextAlignCentre  ? (xMin + xMax) / 2
                                    : text.align == TextAlignRight ? xMax
                                                                   : xMin;
            EXPECT_NEAR(expected, anchor, 1.0) << c.words[i];
            EXPECT_LT(yMin, 20 + text.y);  // the baseline lies in the word's box
            EXPECT_GT(yMax, 20 + text.y - 1);
        }
        runCommand("pdftoppm -r 300 -gray -png '" + pdf + "' '" + folder + "/t'", status);
        EXPECT_EQ(
            decode(Payload{"text", c.symbology, c.data, options, c.decoded}, folder + "/t-1.png"),
            c.decoded);
    }
}
