// The PDF device under hostile use (issue 24): streams that throw, nesting meant to exhaust the
// stack or a reader, sizes that would write unreadable numbers, and documents left unfinished.
#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/document/BookmarkNode.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/render/ImageFilter.h"

#include "PdfTestSupport.h"
#include "devices/pdf/PdfOutputContext.h"
#include "devices/pdf/PdfSyntax.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Core::SmartPtr;
using Devices::PdfOutputContext;

// issue 24: a stream with exceptions(badbit) that failed during a page let its own exception
// out, and the destructor wrote again and ended the process in std::terminate.
// Five known pages through a render context; throws what the device throws.
void drawFivePages(const SmartPtr<PdfOutputContext>& device) {
    using namespace Drawing;
    SmartPtr<RenderContext> context(
        new RenderContext(SmartPtr<IOutputContext>(device.get()), ImageFilter()));
    context->startDocument();
    for (int page = 0; page < 5; ++page) {
        context->startPage(SizeF(200, 100));
        DeviceTests::drawKnownContent(context);
        context->endPage();
    }
    context->endDocument();
}

TEST(PdfOutputContextHardening, ThrowingStreamFailsWithTheLibraryException) {
    using namespace Drawing;
    std::ostringstream whole;
    drawFivePages(new PdfOutputContext(whole));
    const std::size_t size = whole.str().size();
    for (std::size_t cut : {std::size_t(0), std::size_t(10), size / 5, size / 2, size * 4 / 5,
                            size - 10, size - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        DeviceTests::FailingBuffer buffer(cut);
        std::ostream out(&buffer);
        out.exceptions(std::ios::badbit | std::ios::failbit);
        std::string message;
        {
            SmartPtr<PdfOutputContext> device(new PdfOutputContext(out));
            try {
                drawFivePages(device);
            } catch (const Core::Exception& e) {
                message = e.what();
            }
        }  // the destructor must not write again, nor let anything out
        EXPECT_NE(message.find(": writing the output stream failed after"), std::string::npos)
            << message;
        EXPECT_LE(buffer.written, cut);
    }
}

// issue 24: a gradient whose stops start after 0, end before 1, or are one, was written with
// /C0 twice and no /C1, and readers painted nothing.
TEST(PdfOutputContextHardening, GradientsWithStopsInsideTheRangePaintTheirEndColours) {
    using namespace Drawing;
    struct Case {
        const char* name;
        std::vector<std::pair<float, int>> stops;  // offset, gray level
        int at10;
        int at100;
        int at190;
    };
    const Case kCases[] = {
        {"one stop", {{0.5f, 0}}, 0, 0, 0},
        {"band from a quarter to three quarters", {{0.25f, 0}, {0.75f, 255}}, 0, 128, 255},
        {"first stop above 0", {{0.5f, 0}, {1, 255}}, 0, 0, 230},
        {"last stop below 1", {{0, 0}, {0.5f, 255}}, 13, 255, 255},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        DeviceTests::OpenPage page(std::string("gradient-stops"));
        SmartPtr<LinearGradientBrush> g(new LinearGradientBrush(
            0, 0, 200, 0, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
        for (const auto& stop : c.stops) {
            g->addStop(stop.first, SmartPtr<Color>(new GrayScaleColor(stop.second)), 1);
        }
        page.context->setFill(SmartPtr<Brush>(g.get()));
        page.context->drawRectangle(0, 0, 200, 100, 0, 0);
        ASSERT_TRUE(page.finish()) << page.report;
        EXPECT_EQ(DeviceTests::countOf(DeviceTests::readableForm(page.path), "/C0"),
                  DeviceTests::countOf(DeviceTests::readableForm(page.path), "/C1"));
        int status = 0;
        EXPECT_EQ(DeviceTests::ghostscriptLog(page.path, status), "");
        DeviceTests::Raster raster;
        ASSERT_TRUE(DeviceTests::renderPage(page.path, 1, 72, raster));
        EXPECT_NEAR(raster.at(10, 50)[0], c.at10, 12);
        EXPECT_NEAR(raster.at(100, 50)[0], c.at100, 12);
        EXPECT_NEAR(raster.at(190, 50)[0], c.at190, 12);
    }
}

// issue 24: a NUL in a spot-colour name or a marked-content tag was written as #00, which PDF
// names may not hold.
TEST(PdfOutputContextHardening, NulInNamesIsWrittenAsAReplacementCharacter) {
    using namespace Drawing;
    DeviceTests::OpenPage page("nul-names");
    const char16_t inkName[] = {u'I', u'n', u'k', 0, u'X', 0};
    const Core::String ink(std::u16string(inkName, 5));
    page.context->setFill(DeviceTests::solid(new SpotColor(
        ink, 1.0f, SpotColorFunction::parseColorFunctionString("cmyk(0, 100, 0, 0)"))));
    page.device->beginMarkedContent(Core::String(std::u16string(inkName, 5)));
    page.context->drawRectangle(10, 10, 50, 50, 0, 0);
    page.device->endMarkedContent();
    ASSERT_TRUE(page.finish()) << page.report;
    const std::string file = DeviceTests::readableForm(page.path);
    EXPECT_EQ(file.find("#00"), std::string::npos);
    EXPECT_EQ(DeviceTests::countOf(file, "/Ink#ef#bf#bdX"), 2);  // ink and tag, as qpdf spells them
}

// issue 24: an outline destination at 3.4e38 was written as a 39-digit integer, and the
// catalog could not be read. Destinations off the page go to its nearest edge.
TEST(PdfOutputContextHardening, OutlineDestinationsStayOnTheirPage) {
    using namespace Drawing;
    const float kInf = std::numeric_limits<float>::infinity();
    const std::string path = DeviceTests::freshFolder("pdf-outline-range") + "/outline.pdf";
    SmartPtr<PdfOutputContext> device(new PdfOutputContext(path));
    SmartPtr<BookmarkNode> root(new BookmarkNode(SmartPtr<BookmarkNode>(), "Far", 0, 3.4e38f,
                                                 -3.4e38f, 0, SmartPtr<Color>(), false));
    new BookmarkNode(root, "Nowhere", 0, std::nanf(""), kInf, 0, SmartPtr<Color>(), false);
    device->addBookmark(root);
    device->startDocument();
    device->startPage(SizeF(200, 100));
    device->endPage();
    device->endDocument();
    bool ok = false;
    const std::string report = DeviceTests::qpdfCheck(path, ok);
    EXPECT_TRUE(ok) << report;
    const std::string file = DeviceTests::withoutSpaces(DeviceTests::readableForm(path));
    EXPECT_NE(file.find("/XYZ14400100null]"), std::string::npos);  // right edge, top
    EXPECT_NE(file.find("/XYZ0100null]"), std::string::npos);      // top left corner
}

// Every number of the file is formatted in one place, which refuses what no reader holds.
TEST(PdfOutputContextHardening, NumbersBeyondTheLimitAreRefusedWhereTheyAreWritten) {
    const double kRefused[] = {3.4e38, -1.0000001e7, std::nan(""),
                               std::numeric_limits<double>::infinity()};
    for (double value : kRefused) {
        SCOPED_TRACE(value);
        std::string out;
        try {
            Devices::PdfSyntax::appendNumber(out, value);
            ADD_FAILURE() << "written as " << out;
        } catch (const Core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find("beyond the limit of ±1e7"), std::string::npos);
        }
    }
    EXPECT_EQ(Devices::PdfSyntax::number(-1e7), "-10000000");
}

// Numbers are written from integers; the text is always the one std::to_chars gives, with its
// rounding of halves to even, trailing zeros dropped and no "-0".
TEST(PdfOutputContextHardening, NumbersAreWrittenAsToCharsWritesThem) {
    const auto plain = [](double value, int decimals) {
        char buffer[64];
        char* end = std::to_chars(buffer, buffer + sizeof buffer, value,
                                  std::chars_format::fixed, decimals)
                        .ptr;
        if (decimals > 0) {
            while (end[-1] == '0') {
                --end;
            }
            if (end[-1] == '.') {
                --end;
            }
        }
        const std::string text(buffer, end);
        return text == "-0" ? std::string("0") : text;
    };
    std::mt19937_64 random(20261231);
    std::vector<double> values = {0.0,     -0.0,      0.5,    1.5,       2.5,   -2.5,
                                  0.0625,  -0.0625,   0.125,  1e-300,    -1e-300, 4.9e-324,
                                  1e7,     -1e7,      9999999.9999995, 0.0005, 0.00049999999,
                                  123.4565, 8388607.5, 0.1 + 0.2};
    for (double scale : {1e-7, 1e-3, 1.0, 1e3, 1e7}) {
        for (int i = 0; i < 2000; ++i) {
            values.push_back((std::uniform_real_distribution<double>(-1, 1)(random)) * scale);
        }
    }
    // Exact halves of the last digit, where the rounding rule shows.
    for (int i = 0; i < 2000; ++i) {
        values.push_back(static_cast<double>(random() % 20000001) / 2048.0 - 5000.0);
    }
    for (double value : values) {
        for (int decimals = 0; decimals <= 7; ++decimals) {
            std::string out;
            Devices::PdfSyntax::appendNumber(out, value, decimals);
            ASSERT_EQ(out, plain(value, decimals)) << value << " with " << decimals;
        }
    }
}

// issue 24: a device destroyed before endDocument finished a valid file of the completed pages,
// and nothing told that the document was incomplete.
TEST(PdfOutputContextHardening, AbandonedDocumentsAreKeptOrRemovedAndSaySo) {
    using namespace Drawing;
    struct Case {
        const char* name;
        PdfOutputContext::AbandonedDocument policy;
        const char* logged;
    };
    const Case kCases[] = {
        {"kept", PdfOutputContext::AbandonedDocumentKeep,
         " was not ended; it is kept with the 3 pages completed"},
        {"removed", PdfOutputContext::AbandonedDocumentRemove,
         " was not ended; it is removed, with the 3 pages completed"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = DeviceTests::freshFolder(std::string("pdf-left-") + c.name);
        const std::string path = folder + "/left.pdf";
        LogCapture log;
        {
            SmartPtr<PdfOutputContext> device(new PdfOutputContext(path));
            device->setAbandonedDocument(c.policy);
            SmartPtr<RenderContext> context(
                new RenderContext(SmartPtr<IOutputContext>(device.get()), ImageFilter()));
            context->startDocument();
            for (int page = 0; page < 4; ++page) {
                context->startPage(SizeF(200, 100));
                DeviceTests::drawKnownContent(context);
                if (page < 3) {
                    context->endPage();
                }
            }
        }
        ASSERT_EQ(log.warnings().size(), 1u);
        EXPECT_EQ(log.warnings()[0],
                  "PdfOutputContext: the document for " + path + std::string(c.logged));
        if (c.policy == PdfOutputContext::AbandonedDocumentKeep) {
            bool ok = false;
            const std::string report = DeviceTests::qpdfCheck(path, ok);
            EXPECT_TRUE(ok) << report;
            int status = 0;
            EXPECT_EQ(DeviceTests::runCommand("qpdf --show-npages '" + path + "'", status), "3\n");
        } else {
            EXPECT_EQ(DeviceTests::filesIn(folder), std::vector<std::string>());
        }
    }
}

}  // namespace
