// Tests of the Cairo device: PNG pages have the expected colours at chosen points, PDF files
// have one page per page drawn, and a static layer is built once however many pages use it.
#include "devices/cairo/CairoOutputContext.h"

#include "core/Exception.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/VDPContextScope.h"

#include "DeviceTestSupport.h"
#include "PngDecode.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

namespace {

using Core::SmartPtr;
using Devices::CairoOutputContext;

void expectProbes(const DeviceTests::DecodedPng& png, int scale, int tolerance) {
    for (const DeviceTests::Probe& p : DeviceTests::knownProbes()) {
        SCOPED_TRACE(p.name);
        const uint8_t* pixel = png.at(p.x * scale, p.y * scale);
        EXPECT_NEAR(pixel[0], p.r, tolerance);
        EXPECT_NEAR(pixel[1], p.g, tolerance);
        EXPECT_NEAR(pixel[2], p.b, tolerance);
        EXPECT_EQ(pixel[3], 255);
    }
}

// Draws `pages` copies of the known page, in variable-data mode when `vdp`.
SmartPtr<CairoOutputContext> render(CairoOutputContext::OutputFormat format,
                                    const std::string& target,
                                    float resolution,
                                    int pages,
                                    bool vdp) {
    SmartPtr<CairoOutputContext> device(new CairoOutputContext(format, target, resolution));
    DeviceTests::drawKnownPages(SmartPtr<Drawing::IOutputContext>(device.get()), pages, vdp);
    return device;
}

TEST(CairoOutputContext, PngPagesHaveTheExpectedColours) {
    struct Case {
        const char* name;
        bool vdp;
        int scale;
    };
    // Drawn directly and through a static fragment, at 72 and 144 pixels per inch.
    const Case kCases[] = {{"direct", false, 1}, {"fragment", true, 1}, {"fragment 144", true, 2}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = DeviceTests::freshFolder(std::string("cairo-png-") + c.name);
        SmartPtr<CairoOutputContext> device =
            render(CairoOutputContext::OutputFormatPNG, folder, 72.0f * c.scale, 2, c.vdp);
        ASSERT_EQ(device->getWrittenFiles().size(), 2u);
        EXPECT_EQ(device->getFragmentCount(), c.vdp ? 1 : 0);
        for (const std::string& path : device->getWrittenFiles()) {
            DeviceTests::DecodedPng png;
            ASSERT_TRUE(DeviceTests::decodePng(path, png)) << path;
            ASSERT_EQ(png.width, 200 * c.scale);
            ASSERT_EQ(png.height, 100 * c.scale);
            expectProbes(png, c.scale, 6);
        }
    }
}

TEST(CairoOutputContext, PdfHasOnePagePerPage) {
    const std::string folder = DeviceTests::freshFolder("cairo-pdf");
    const std::string path = folder + "/pages.pdf";
    SmartPtr<CairoOutputContext> device =
        render(CairoOutputContext::OutputFormatPDF, path, 72, 7, true);
    EXPECT_EQ(device->getPageCount(), 7);
    EXPECT_EQ(device->getFragmentCount(), 1);
    EXPECT_EQ(device->getPlacementCount(), 7);
    const std::string bytes = DeviceTests::readFile(path);
    ASSERT_GT(bytes.size(), 100u);
    EXPECT_EQ(bytes.compare(0, 5, "%PDF-"), 0);
    if (!DeviceTests::haveTool("pdfinfo")) {
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed; page count not checked";
    }
    int status = 0;
    const std::string info = DeviceTests::runCommand("pdfinfo '" + path + "'", status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(info.find("Pages:           7"), std::string::npos) << info;
    EXPECT_NE(info.find("200 x 100 pts"), std::string::npos) << info;
}

TEST(CairoOutputContext, StaticLayerIsStoredOnceInThePdf) {
    // A static layer of 300 rectangles and a dynamic rectangle per page: with the layer reused,
    // pages after the first must add far less than when every page is drawn in full.
    auto renderPdf = [](const std::string& path, int pages, bool vdp) {
        SmartPtr<CairoOutputContext> device(
            new CairoOutputContext(CairoOutputContext::OutputFormatPDF, path));
        SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
            SmartPtr<Drawing::IOutputContext>(device.get()), Drawing::ImageFilter()));
        if (vdp) {
            context->enableVDP(0);
        }
        for (int page = 0; page < pages; ++page) {
            context->startPage(DeviceTests::knownPageSize());
            {
                Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
                for (int i = 0; i < 300; ++i) {
                    context->setFill(
                        DeviceTests::solid(new Drawing::RGBColor(static_cast<uint8_t>(i), 40, 90)));
                    context->drawRectangle(static_cast<float>(i % 20) * 10,
                                           static_cast<float>(i / 20) * 6, 9, 5, 0, 0);
                }
            }
            {
                Drawing::VDPContextScope scope(context, Drawing::VDPSwitchDynamic);
                context->drawRectangle(static_cast<float>(page % 190), 95, 5, 5, 0, 0);
            }
            context->endPage();
        }
        context->endDocument();
        EXPECT_EQ(device->getFragmentCount(), vdp ? 1 : 0);
        return static_cast<double>(DeviceTests::readFile(path).size());
    };
    const std::string folder = DeviceTests::freshFolder("cairo-pdf-size");
    const double one = renderPdf(folder + "/one.pdf", 1, true);
    const double reused = renderPdf(folder + "/reused.pdf", 101, true);
    const double full = renderPdf(folder + "/full.pdf", 101, false);
    const double reusedPage = (reused - one) / 100;
    const double fullPage = (full - one) / 100;
    EXPECT_LT(reusedPage * 2, fullPage)
        << "a page adds " << reusedPage << " bytes with the layer reused, " << fullPage
        << " drawn in full";
}

TEST(CairoOutputContext, RefusesWhatItCannotDraw) {
    EXPECT_THROW(CairoOutputContext(CairoOutputContext::OutputFormatPNG, "x", 0), Core::Exception);
    const std::string folder = DeviceTests::freshFolder("cairo-refuse");
    SmartPtr<CairoOutputContext> device(
        new CairoOutputContext(CairoOutputContext::OutputFormatPNG, folder));
    EXPECT_THROW(device->drawRectangle(0, 0, 1, 1, 0, 0), Core::Exception);  // no page
    EXPECT_THROW(device->startPage(Drawing::SizeF(0, 10)), Core::Exception);
    device->startPage(Drawing::SizeF(10, 10));
    SmartPtr<CairoOutputContext> other(
        new CairoOutputContext(CairoOutputContext::OutputFormatPNG, folder));
    SmartPtr<Drawing::IOutputContext> outer = device->createDocumentFragment(5, 5);
    SmartPtr<Drawing::IOutputContext> inner = device->createDocumentFragment(5, 5);
    outer->drawDocumentFragment(inner);
    EXPECT_THROW(inner->drawDocumentFragment(outer), Core::Exception);
    EXPECT_THROW(device->drawDocumentFragment(other->createDocumentFragment(5, 5)),
                 Core::Exception);
    // Values Cairo would reject draw nothing and leave the device usable.
    device->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
    device->setTransform(Drawing::Matrix(0, 0, 0, 0, 0, 0));
    device->drawRectangle(0, 0, 10, 10, 0, 0);
    device->setTransform(Drawing::Matrix());
    SmartPtr<Drawing::Stroke> stroke(
        new Drawing::Stroke(SmartPtr<Drawing::Color>(new Drawing::RGBColor(0, 0, 0)), 1));
    Core::Vector<float> dashes;
    dashes.push_back(-1);
    stroke->setDashArray(dashes);
    device->setStroke(stroke);
    device->drawLine(0, 0, 10, 10);
    device->setFont(SmartPtr<Drawing::Font>(new Drawing::Font("DejaVu Sans", 5)));
    const char16_t broken[] = {0xD800, u'a', 0};
    device->drawText(Core::String(broken), -1, 1, 8, 0, false);
    EXPECT_NO_THROW(device->endPage());
}

}  // namespace

namespace {

// issue 24: a page of 24,000 x 24,000 units at 96 dpi took 10 GB before anything refused it.
TEST(CairoOutputContext, PngPagesBeyondThePixelBudgetAreRefusedBeforeAllocating) {
    const std::string folder = DeviceTests::freshFolder("cairo-budget");
    SmartPtr<CairoOutputContext> device(
        new CairoOutputContext(CairoOutputContext::OutputFormatPNG, folder, 96));
    EXPECT_EQ(device->getPixelBudget(), std::int64_t(1) << 28);
    try {
        device->startPage(Drawing::SizeF(24000, 24000));
        FAIL() << "a page of a billion pixels was accepted";
    } catch (const Core::Exception& e) {
        EXPECT_NE(std::string(e.what()).find("startPage: a page of 32000 x 32000 pixels is beyond "
                                             "the pixel budget of 268435456"),
                  std::string::npos)
            << e.what();
    }
    device->setPixelBudget(100 * 100);
    EXPECT_THROW(device->startPage(Drawing::SizeF(76, 76)), Core::Exception);  // 102 x 102
    device->startPage(Drawing::SizeF(75, 75));
    EXPECT_NO_THROW(device->endPage());
    EXPECT_THROW(device->setPixelBudget(0), Core::Exception);
}

}  // namespace

namespace {

// issue 24: Cairo wrote a NaN gradient coordinate as "-nan" and a dash of 3.4e38 as a 39-digit
// integer, and reported success. Whatever the device hands Cairo is checked first: each of
// these is refused, or gives a file qpdf reads without a warning.
TEST(CairoOutputContext, HostilePaintValuesNeverReachThePdf) {
    using namespace Drawing;
    if (!DeviceTests::haveTool("qpdf")) {
        GTEST_SKIP() << "qpdf is not installed";
    }
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const auto gradient = [](float x1, float y1, float x2, float y2) {
        SmartPtr<LinearGradientBrush> g(new LinearGradientBrush(
            x1, y1, x2, y2, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
        g->addStop(0, SmartPtr<Color>(new RGBColor(255, 0, 0)), 1);
        g->addStop(1, SmartPtr<Color>(new RGBColor(0, 0, 255)), 1);
        return g;
    };
    const auto stroke = [](const std::function<void(Stroke&)>& change) {
        SmartPtr<Stroke> s(new Stroke(SmartPtr<Color>(new RGBColor(0, 0, 0)), 2));
        change(*s);
        return s;
    };
    const auto dashes = [](float a, float b) {
        Core::Vector<float> lengths;
        lengths.push_back(a);
        lengths.push_back(b);
        return lengths;
    };
    struct Case {
        const char* name;
        std::function<void(IOutputContext&)> paint;
        bool refused;
    };
    const Case kCases[] = {
        {"NaN gradient coordinate",
         [&](IOutputContext& d) { d.setFill(gradient(0, kNaN, 100, 0).get()); }, true},
        {"huge gradient coordinate",
         [&](IOutputContext& d) { d.setFill(gradient(0, 0, 3.4e38f, 0).get()); }, true},
        {"huge gradient matrix",
         [&](IOutputContext& d) {
             SmartPtr<LinearGradientBrush> g = gradient(0, 0, 100, 0);
             g->SetMatrix(Matrix(1e30f, 0, 0, 1, 0, 0));
             d.setFill(g.get());
         },
         true},
        {"NaN radius",
         [&](IOutputContext& d) {
             SmartPtr<RadialGradientBrush> g(new RadialGradientBrush(
                 50, 50, kNaN, 10, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
             g->addStop(0, SmartPtr<Color>(new RGBColor(0, 0, 0)), 1);
             d.setFill(g.get());
         },
         true},
        {"NaN stop offset and opacity",
         [&](IOutputContext& d) {
             SmartPtr<LinearGradientBrush> g = gradient(0, 0, 100, 0);
             g->addStop(kNaN, SmartPtr<Color>(new RGBColor(0, 255, 0)), kNaN);
             d.setFill(g.get());
         },
         false},
        {"NaN fill opacity",
         [&](IOutputContext& d) { d.setFill(DeviceTests::solid(new RGBColor(0, 0, 0), kNaN)); },
         false},
        {"huge dash",
         [&](IOutputContext& d) {
             d.setStroke(stroke([&](Stroke& s) { s.setDashArray(dashes(3.4e38f, 2)); }));
         },
         false},
        {"huge dash offset",
         [&](IOutputContext& d) {
             d.setStroke(stroke([&](Stroke& s) {
                 s.setDashArray(dashes(3, 2));
                 s.setDashOffset(3.4e38f);
             }));
         },
         false},
        {"huge miter limit",
         [&](IOutputContext& d) {
             d.setStroke(stroke([&](Stroke& s) { s.setMiterLimit(3.4e38f); }));
         },
         false},
        // The image's surface was taken before the refusal and never released.
        {"huge image brush matrix",
         [&](IOutputContext& d) {
             SmartPtr<ImageBrush> brush(new ImageBrush());
             brush->setImage(DeviceTests::makeQuadImage());
             brush->setViewPort(RectF(0, 0, 20, 20));
             brush->setMatrix(Matrix(1e30f, 0, 0, 1, 0, 0));
             d.setFill(brush.get());
         },
         true},
        {"huge pattern matrix",
         [&](IOutputContext& d) {
             SmartPtr<IOutputContext> cell = d.createDocumentFragment(5, 5);
             cell->drawRectangle(0, 0, 2, 2, 0, 0);
             SmartPtr<PatternBrush> brush(new PatternBrush(cell.get(), 5, 5));
             brush->setMatrix(Matrix(1, 0, 0, 1, 1e30f, 0));
             d.setFill(brush.get());
         },
         true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = DeviceTests::freshFolder("cairo-hostile") + "/out.pdf";
        {
            SmartPtr<CairoOutputContext> device(
                new CairoOutputContext(CairoOutputContext::OutputFormatPDF, path));
            device->startDocument();
            device->startPage(Drawing::SizeF(100, 100));
            c.paint(*device);
            bool refused = false;
            try {
                device->drawRectangle(10, 10, 80, 80, 0, 0);
            } catch (const Core::Exception& e) {
                refused = true;
                EXPECT_NE(std::string(e.what()).find("CairoOutputContext::painting with"),
                          std::string::npos)
                    << e.what();
            }
            EXPECT_EQ(refused, c.refused);
            device->endPage();
            device->endDocument();
        }
        int status = 0;
        const std::string report =
            DeviceTests::runCommand("qpdf --check '" + path + "' 2>&1", status);
        EXPECT_EQ(status, 0) << report;
        EXPECT_EQ(report.find("WARNING"), std::string::npos) << report;
    }
}

}  // namespace
