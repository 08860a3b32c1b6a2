// Tests of the PDF device judged by tools nobody here wrote: qpdf checks the structure, poppler
// and Ghostscript render the pages without complaint and with the expected pixels, and the
// static layer of a variable-data job is stored once however many pages place it.
#include "devices/pdf/PdfOutputContext.h"

#include "core/Exception.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/document/BookmarkNode.h"
#include "drawing/document/Metadata.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/render/DrawingProperty.h"
#include "drawing/render/ImageFilter.h"

#include "PdfTestSupport.h"
#include "fonts/ShapedRun.h"
#include "fonts/TextShaper.h"
#ifdef DRAWING_TESTS_HAVE_CODECS
#include "codecs/ImageReader.h"
#endif

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <sstream>
#include <string>

namespace {

using Core::SmartPtr;
using Devices::PdfOutputContext;
using DeviceTests::OpenPage;

// Draws `pages` copies of the known page into `path`, in variable-data mode when `vdp`.
SmartPtr<PdfOutputContext> render(const std::string& path, int pages, bool vdp) {
    SmartPtr<PdfOutputContext> device(new PdfOutputContext(path));
    DeviceTests::drawKnownPages(SmartPtr<Drawing::IOutputContext>(device.get()), pages, vdp);
    return device;
}

TEST(PdfOutputContext, KnownPageRendersWithTheExpectedColours) {
    struct Case {
        const char* name;
        bool vdp;
    };
    const Case kCases[] = {{"direct", false}, {"static layer", true}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path =
            DeviceTests::freshFolder(std::string("pdf-known-") + (c.vdp ? "vdp" : "direct")) +
            "/known.pdf";
        render(path, 2, c.vdp);
        bool ok = false;
        const std::string report = DeviceTests::qpdfCheck(path, ok);
        EXPECT_TRUE(ok) << report;
        int status = 0;
        EXPECT_EQ(DeviceTests::ghostscriptLog(path, status), "");
        EXPECT_EQ(status, 0);
        for (int page = 1; page <= 2; ++page) {
            DeviceTests::Raster raster;
            ASSERT_TRUE(DeviceTests::renderPage(path, page, 72, raster));
            ASSERT_EQ(raster.width, 200);
            ASSERT_EQ(raster.height, 100);
            for (const DeviceTests::Probe& p : DeviceTests::knownProbes()) {
                // CMYK stays CMYK in the file; the viewer's own conversion decides its pixels.
                if (std::string(p.name) == "cmyk rectangle") {
                    continue;
                }
                SCOPED_TRACE(p.name);
                const uint8_t* pixel = raster.at(p.x, p.y);
                EXPECT_NEAR(pixel[0], p.r, 8);
                EXPECT_NEAR(pixel[1], p.g, 8);
                EXPECT_NEAR(pixel[2], p.b, 8);
            }
        }
    }
}

// A device over a fresh file with a document and a page open on it, and a render context.

SmartPtr<Drawing::SpotColorFunction> inkFunction(const char* text) {
    return Drawing::SpotColorFunction::parseColorFunctionString(text);
}

SmartPtr<Drawing::Color> spot(const char* name, float tint, const char* function) {
    return SmartPtr<Drawing::Color>(new Drawing::SpotColor(name, tint, inkFunction(function)));
}

// The first ICC profile of Ghostscript's own set, or empty when it is not installed.
Core::ByteArray systemProfile(const std::string& file) {
    int status = 0;
    std::string path = DeviceTests::runCommand(
        "ls /usr/share/ghostscript/*/iccprofiles/" + file + " 2>/dev/null | head -1", status);
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) {
        path.pop_back();
    }
    const std::string bytes = path.empty() ? std::string() : DeviceTests::readFile(path);
    return Core::ByteArray(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(PdfOutputContext, StaticLayerIsStoredOnceForEveryPage) {
    const std::string path = DeviceTests::freshFolder("pdf-static") + "/static.pdf";
    SmartPtr<PdfOutputContext> device = render(path, 30, true);
    EXPECT_EQ(device->getPageCount(), 30);
    EXPECT_EQ(device->getFragmentCount(), 1);
    EXPECT_EQ(device->getPlacementCount(), 30);
    EXPECT_EQ(device->getFormCount(), 1);
    EXPECT_EQ(device->getImageCount(), 1);
    const std::string readable = DeviceTests::readableForm(path);
    EXPECT_EQ(DeviceTests::countOf(readable, "/Subtype /Form"), 1);
    EXPECT_EQ(DeviceTests::countOf(readable, "/Type /Page\n"), 30);
    // pdfimages lists every use; all of them are one image object and its mask.
    int status = 0;
    const std::string list = DeviceTests::runCommand("pdfimages -list '" + path + "'", status);
    std::set<std::string> objects;
    std::istringstream lines(list);
    std::string line;
    int uses = 0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string page, num, type, width, height, color, comp, bpc, enc, interp, object;
        if (fields >> page >> num >> type >> width >> height >> color >> comp >> bpc >> enc >>
                interp >> object &&
            type == "image") {
            objects.insert(object);
            ++uses;
        }
    }
    EXPECT_EQ(uses, 30) << list;
    EXPECT_EQ(objects.size(), 1u) << list;
}

// Fragments are told apart by what their operators name, not only by the operators: two
// images drawn alike are two contents.
TEST(PdfOutputContext, FragmentKeysTellTheirImagesApart) {
    using namespace Drawing;
    OpenPage page("fragment-keys");
    SmartPtr<Bitmap> other(new Bitmap(2, 2, 3, new RGBColorSpace()));
    const SmartPtr<Image> images[] = {DeviceTests::makeQuadImage(), DeviceTests::makeQuadImage(),
                                      new RAWImage(other, false, false, 72, 72)};
    std::vector<SmartPtr<IOutputContext>> fragments;
    for (const SmartPtr<Image>& image : images) {
        fragments.push_back(page.device->createDocumentFragment(50, 50));
        fragments.back()->drawImage(image, 0, 0, 10, 10, 0);
    }
    EXPECT_EQ(fragments[0]->getHashKey(), fragments[1]->getHashKey());
    EXPECT_NE(fragments[0]->getHashKey(), fragments[2]->getHashKey());
    ASSERT_TRUE(page.finish()) << page.report;
}

TEST(PdfOutputContext, ColoursKeepTheirModel) {
    using namespace Drawing;
    struct Case {
        const char* name;
        SmartPtr<Color> color;
        const char* operators;
    };
    const Case kCases[] = {
        {"rgb", new RGBColor(255, 0, 0), "1 0 0 rg"},
        {"cmyk", new CMYKColor(1, 0, 0.5, 0), "1 0 0.5 0 k"},
        {"gray", new GrayScaleColor(51), "0.2 g"},
        {"spot", spot("Brand Blue", 0.5f, "cmyk(100, 50, 0, 0)"), "/CS0 cs 0.5 scn"},
    };
    OpenPage page("colours");
    float x = 0;
    for (const Case& c : kCases) {
        page.context->setFill(SmartPtr<Brush>(new SolidColorBrush(c.color)));
        page.context->drawRectangle(x, 0, 10, 10, 0, 0);
        x += 20;
    }
    // The same ink again, at another tint, shares its colour space.
    page.context->setFill(
        DeviceTests::solid(new SpotColor("Brand Blue", 1.0f, inkFunction("cmyk(100, 50, 0, 0)"))));
    page.context->drawRectangle(x, 0, 10, 10, 0, 0);
    // A palette image of two CMYK inks stays an indexed CMYK image.
    Core::Vector<SmartPtr<Color>> palette;
    palette.push_back(SmartPtr<Color>(new CMYKColor(1, 0, 0, 0)));
    palette.push_back(SmartPtr<Color>(new CMYKColor(0, 1, 0, 0)));
    SmartPtr<ColorSpace> indexed(new IndexedColorSpace(palette));
    SmartPtr<Bitmap> bitmap(new Bitmap(2, 1, 1, indexed, Core::ByteArray{0, 1}));
    page.context->drawImage(new RAWImage(bitmap, false, false, 72, 72), 0, 50, 20, 10, 0);
    // The same bytes as gray are another picture, though the image keys agree.
    SmartPtr<Bitmap> gray(
        new Bitmap(2, 1, 1, GrayScaleColor().getColorSpace(), Core::ByteArray{0, 1}));
    page.context->drawImage(new RAWImage(gray, false, false, 72, 72), 30, 50, 20, 10, 0);
    ASSERT_TRUE(page.finish()) << page.report;
    const std::string readable = DeviceTests::readableForm(page.path);
    EXPECT_EQ(DeviceTests::countOf(readable, "/Subtype /Image"), 2);
    EXPECT_NE(DeviceTests::withoutSpaces(readable).find("[/Indexed/DeviceCMYK1<ff00000000ff0000>]"),
              std::string::npos);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(readable.find(c.operators), std::string::npos);
    }
    EXPECT_EQ(DeviceTests::countOf(readable, "/Separation"), 1);
    EXPECT_NE(readable.find("/Brand#20Blue"), std::string::npos);
    EXPECT_NE(readable.find("/FunctionType 2"), std::string::npos);
    EXPECT_EQ(DeviceTests::countOf(readable, " rg\n") + DeviceTests::countOf(readable, " RG\n"), 1);
}

TEST(PdfOutputContext, SampledTintFunctionsAndIccColoursAreEmbedded) {
    using namespace Drawing;
    const Core::ByteArray profile = systemProfile("default_cmyk.icc");
    if (profile.size() == 0) {
        GTEST_SKIP() << "no ICC profile of Ghostscript's on this machine";
    }
    Core::RefVector<SampledSpotColorFunction::Sample> samples;
    samples.push_back({Core::Vector<float>{0, 0, 0, 0}});
    samples.push_back({Core::Vector<float>{0, 1, 1, 0}});
    SmartPtr<SpotColorFunction> sampled(
        new SampledSpotColorFunction(ColorSpace::getShared(ColorSpaceTypeCMYK), 4, samples, 2));
    SmartPtr<ICCColorSpace> space = ICCColorSpace::loadFormBuffer(profile);
    const float cyan[4] = {1, 0, 0, 0};

    OpenPage page("sampled-icc");
    page.context->setFill(DeviceTests::solid(new SpotColor("Warm Red", 1.0f, sampled)));
    page.context->drawRectangle(10, 10, 40, 40, 0, 0);
    for (int i = 0; i < 2; ++i) {
        page.context->setFill(DeviceTests::solid(new ICCColor(4, cyan, space)));
        page.context->drawRectangle(60.0f + 50 * i, 10, 40, 40, 0, 0);
    }
    ASSERT_TRUE(page.finish()) << page.report;
    const std::string readable = DeviceTests::readableForm(page.path);
    EXPECT_NE(readable.find("/FunctionType 0"), std::string::npos);
    EXPECT_EQ(DeviceTests::countOf(readable, "/ICCBased"), 1);
    int status = 0;
    EXPECT_EQ(DeviceTests::ghostscriptLog(page.path, status), "");
    DeviceTests::Raster raster;
    ASSERT_TRUE(DeviceTests::renderPage(page.path, 1, 72, raster));
    const uint8_t* red = raster.at(30, 30);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 80);
    const uint8_t* iccCyan = raster.at(80, 30);
    EXPECT_LT(iccCyan[0], 80);
    EXPECT_GT(iccCyan[2], 150);
}

TEST(PdfOutputContext, OpacityAndOverprintShareOneStatePerCombination) {
    using namespace Drawing;
    OpenPage page("states");
    for (int i = 0; i < 3; ++i) {
        page.context->setFill(DeviceTests::solid(new CMYKColor(0, 0, 0, 1), 0.5f));
        page.context->drawRectangle(10.0f * i, 0, 5, 5, 0, 0);
        SmartPtr<Brush> overprint = DeviceTests::solid(new CMYKColor(0, 0, 0, 1));
        overprint->setOverprint(true);
        page.context->setFill(overprint);
        page.context->drawRectangle(10.0f * i, 50, 5, 5, 0, 0);
    }
    ASSERT_TRUE(page.finish()) << page.report;
    const std::string readable = DeviceTests::readableForm(page.path);
    EXPECT_EQ(DeviceTests::countOf(readable, "/Type /ExtGState"), 2);
    EXPECT_NE(readable.find("/ca 0.5"), std::string::npos);
    EXPECT_NE(readable.find("/OPM 1"), std::string::npos);
    EXPECT_NE(readable.find("/op true"), std::string::npos);
}

// An image is painted at full opacity and without overprint, whatever the shape before it
// left in the stream: the library fades images itself.
TEST(PdfOutputContext, ImagesAreNotFadedByTheShapeDrawnBeforeThem) {
    using namespace Drawing;
    OpenPage page("image-after-faded-shape");
    page.context->setFill(DeviceTests::solid(new RGBColor(0, 0, 255), 0.25f));
    page.context->drawRectangle(0, 0, 20, 20, 0, 0);
    SmartPtr<Bitmap> red(
        new Bitmap(1, 1, 3, RGBColor(0, 0, 0).getColorSpace(), Core::ByteArray{255, 0, 0}));
    page.context->drawImage(new RAWImage(red, false, false, 72, 72), 40, 0, 20, 20, 0);
    ASSERT_TRUE(page.finish()) << page.report;
    DeviceTests::Raster raster;
    ASSERT_TRUE(DeviceTests::renderPage(page.path, 1, 72, raster));
    const uint8_t* faded = raster.at(10, 10);
    EXPECT_GT(faded[0], 150);  // the shape is faded
    const uint8_t* image = raster.at(50, 10);
    EXPECT_GT(image[0], 245);
    EXPECT_LT(image[1], 10);
    EXPECT_LT(image[2], 10);
}

TEST(PdfOutputContext, GradientsSpreadAndFadeAsTheirStopsSay) {
    using namespace Drawing;
    struct Case {
        const char* name;
        GradientSpreadMethod spread;
        // Colour at x = 45 and x = 75 of a black-to-white gradient from x = 0 to 30.
        int at45;
        int at75;
    };
    const Case kCases[] = {
        {"pad", GradientSpreadMethodPad, 255, 255},
        {"repeat", GradientSpreadMethodRepeat, 128, 128},
        {"reflect", GradientSpreadMethodReflect, 128, 128},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        OpenPage page(std::string("gradient-") + c.name);
        SmartPtr<LinearGradientBrush> g(
            new LinearGradientBrush(0, 0, 30, 0, GradientUnitsUserSpaceOnUse, c.spread));
        g->addStop(0, SmartPtr<Color>(new GrayScaleColor(0)), 1);
        g->addStop(1, SmartPtr<Color>(new GrayScaleColor(255)), 1);
        page.context->setFill(SmartPtr<Brush>(g.get()));
        page.context->drawRectangle(0, 0, 200, 40, 0, 0);
        // A stop opacity fades the second band into the white page.
        SmartPtr<LinearGradientBrush> fade(new LinearGradientBrush(
            0, 0, 1, 0, GradientUnitsObjectBoundingBox, GradientSpreadMethodPad));
        fade->addStop(0, SmartPtr<Color>(new RGBColor(0, 0, 255)), 1);
        fade->addStop(1, SmartPtr<Color>(new RGBColor(0, 0, 255)), 0);
        page.context->setFill(SmartPtr<Brush>(fade.get()));
        page.context->drawRectangle(0, 60, 200, 40, 0, 0);
        ASSERT_TRUE(page.finish()) << page.report;
        int status = 0;
        EXPECT_EQ(DeviceTests::ghostscriptLog(page.path, status), "");
        DeviceTests::Raster raster;
        ASSERT_TRUE(DeviceTests::renderPage(page.path, 1, 72, raster));
        EXPECT_NEAR(raster.at(45, 20)[0], c.at45, 12);
        EXPECT_NEAR(raster.at(75, 20)[0], c.at75, 12);
        EXPECT_NEAR(raster.at(2, 80)[0], 0, 12);      // opaque blue at the start
        EXPECT_NEAR(raster.at(100, 80)[0], 128, 16);  // half way
        EXPECT_NEAR(raster.at(198, 80)[0], 255, 12);  // faded out
        EXPECT_NEAR(raster.at(198, 80)[2], 255, 12);
    }
}

TEST(PdfOutputContext, PatternAndImageBrushesTileTheirCells) {
    using namespace Drawing;
    OpenPage page("brushes");
    // A 20 x 20 cell with a red square in its top left quarter.
    SmartPtr<IOutputContext> cell = page.device->createDocumentFragment(20, 20);
    cell->setFill(DeviceTests::solid(new RGBColor(255, 0, 0)));
    cell->drawRectangle(0, 0, 10, 10, 0, 0);
    page.context->setFill(SmartPtr<Brush>(new PatternBrush(cell.get(), 20, 20)));
    page.context->drawRectangle(0, 0, 100, 100, 0, 0);
    // The quad image tiled in 20 x 20 view ports.
    SmartPtr<ImageBrush> images(new ImageBrush());
    images->setImage(DeviceTests::makeQuadImage());
    images->setViewPort(RectF(100, 0, 20, 20));
    images->setTileMode(TilemodeTile);
    page.context->setFill(SmartPtr<Brush>(images.get()));
    page.context->drawRectangle(100, 0, 100, 100, 0, 0);
    ASSERT_TRUE(page.finish()) << page.report;
    DeviceTests::Raster raster;
    ASSERT_TRUE(DeviceTests::renderPage(page.path, 1, 72, raster));
    struct Probe {
        int x;
        int y;
        int r;
        int g;
        int b;
    };
    const Probe kProbes[] = {
        {45, 45, 255, 0, 0},      {55, 45, 255, 255, 255}, {45, 55, 255, 255, 255},
        {145, 45, 255, 0, 0},     {155, 45, 0, 255, 0},    {145, 55, 0, 0, 255},
        {155, 55, 255, 255, 255}, {185, 95, 0, 0, 255},
    };
    for (const Probe& p : kProbes) {
        SCOPED_TRACE(std::to_string(p.x) + "," + std::to_string(p.y));
        const uint8_t* pixel = raster.at(p.x, p.y);
        EXPECT_NEAR(pixel[0], p.r, 10);
        EXPECT_NEAR(pixel[1], p.g, 10);
        EXPECT_NEAR(pixel[2], p.b, 10);
    }
}

TEST(PdfOutputContext, TextIsEmbeddedSubsetAndExtractsAsDrawn) {
    using namespace Drawing;
    OpenPage page("text", SizeF(400, 120));
    page.context->setFill(DeviceTests::solid(new CMYKColor(0, 0, 0, 1)));
    page.context->setFont(SmartPtr<Font>(new Font("DejaVu Sans", 14)));
    const Core::String lines[] = {Core::String("AVATAR office"),
                                  Core::String("Latin \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E")};
    float y = 30;
    for (const Core::String& line : lines) {
        page.context->drawText(line, line.length(), 10, y, 0, false);
        y += 30;
    }
    page.context->setFont(SmartPtr<Font>(new Font("DejaVu Sans", true, false, 14)));
    page.context->drawText(Core::String("Bold"), 4, 10, 100, 0, false);
    ASSERT_TRUE(page.finish()) << page.report;
    int status = 0;
    const std::string fonts = DeviceTests::runCommand("pdffonts '" + page.path + "'", status);
    std::istringstream rows(fonts);
    std::string row;
    int listed = 0;
    while (std::getline(rows, row)) {
        if (row.find("Identity-H") != std::string::npos) {
            ++listed;
            SCOPED_TRACE(row);
            EXPECT_NE(row.find("CID TrueType"), std::string::npos);
            EXPECT_NE(row.find("yes yes yes"), std::string::npos);  // embedded, subset, unicode
            EXPECT_EQ(row[6], '+');
        }
    }
    EXPECT_GE(listed, 3) << fonts;  // regular, bold and the Japanese fallback
    const std::string text =
        DeviceTests::runCommand("pdftotext -layout '" + page.path + "' -", status);
    EXPECT_NE(text.find("AVATAR office"), std::string::npos) << text;
    EXPECT_NE(text.find("Latin \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"), std::string::npos) << text;
    EXPECT_NE(text.find("Bold"), std::string::npos) << text;
    EXPECT_EQ(DeviceTests::ghostscriptLog(page.path, status), "");
    // The kerned word ends where the shaper says it does: the widths and adjustments written
    // put every glyph where it was shaped.
    const SmartPtr<Fonts::ShapedRun> avatar =
        Fonts::TextShaper::shared()->shape(Core::String("AVATAR"), Font("DejaVu Sans", 14));
    const std::string boxes =
        DeviceTests::runCommand("pdftotext -bbox '" + page.path + "' -", status);
    const std::size_t word = boxes.find(">AVATAR<");
    ASSERT_NE(word, std::string::npos) << boxes;
    const std::size_t start = boxes.rfind("<word", word);
    const double xMin = std::atof(boxes.c_str() + boxes.find("xMin=\"", start) + 6);
    const double xMax = std::atof(boxes.c_str() + boxes.find("xMax=\"", start) + 6);
    EXPECT_NEAR(xMin, 10, 0.01);
    EXPECT_NEAR(xMax - xMin, avatar->getWidth(), 0.01);
}

TEST(PdfOutputContext, DocumentCarriesMetadataOutlineMarksAndIntent) {
    using namespace Drawing;
    const std::string path = DeviceTests::freshFolder("pdf-metadata") + "/meta.pdf";
    SmartPtr<PdfOutputContext> device(new PdfOutputContext(path));
    SmartPtr<BookmarkNode> chapter(new BookmarkNode(SmartPtr<BookmarkNode>(),
                                                    "Chapter \xC3\xA9t\xC3\xA9", 0, 10, 20, 2,
                                                    SmartPtr<Color>(), true));
    SmartPtr<BookmarkNode> section(new BookmarkNode(
        chapter, "Section", 1, 0, 0, 0, SmartPtr<Color>(new RGBColor(255, 0, 0)), false));
    (void)section;
    device->addBookmark(chapter);
    const Core::ByteArray profile = systemProfile("default_cmyk.icc");
    if (profile.size() > 0) {
        device->setOutputIntent(profile, "Coated test press");
    }
    SmartPtr<RenderContext> context(
        new RenderContext(SmartPtr<IOutputContext>(device.get()), ImageFilter()));
    context->setProperty(DrawingProperty("Title", "Spring <letters> & more"));
    context->setProperty(DrawingProperty("Author", "Northwind"));
    context->addMetadata(SmartPtr<Metadata>(new MetaUsageRightsWatermark("Internal use")));
    // Before the first page: the link goes on it, flipped into its height of 100.
    context->addMetadata(SmartPtr<Metadata>(new MetaDTNavigationObject(
        DTRenderingParams(RectF(10, 10, 50, 20), "https://example.com/spring", 0))));
    context->startDocument();
    for (int i = 0; i < 2; ++i) {
        context->startPage(SizeF(200, 100));
        device->beginMarkedContent("Artifact");
        context->setFill(DeviceTests::solid(new GrayScaleColor(0)));
        context->drawRectangle(10, 10, 20, 20, 0, 0);
        device->endMarkedContent();
        context->endPage();
    }
    context->endDocument();
    bool ok = false;
    const std::string report = DeviceTests::qpdfCheck(path, ok);
    EXPECT_TRUE(ok) << report;
    int status = 0;
    const std::string info = DeviceTests::runCommand("pdfinfo '" + path + "'", status);
    EXPECT_NE(info.find("Spring <letters> & more"), std::string::npos) << info;
    EXPECT_NE(info.find("Northwind"), std::string::npos) << info;
    const std::string readable = DeviceTests::readableForm(path);
    EXPECT_NE(
        readable.find(
            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">Spring &lt;letters&gt; &amp; more"),
        std::string::npos);
    EXPECT_NE(readable.find("Internal use</rdf:li>"), std::string::npos);
    EXPECT_EQ(DeviceTests::countOf(readable, "/Artifact <<>> BDC"), 2);
    const std::string compact = DeviceTests::withoutSpaces(readable);
    EXPECT_EQ(DeviceTests::countOf(compact, "/Subtype/Link"), 1);
    EXPECT_NE(compact.find("/Rect[10706090]"), std::string::npos);
    EXPECT_NE(compact.find("/URI(https://example.com/spring)"), std::string::npos);
    EXPECT_EQ(DeviceTests::countOf(readable, "EMC"), 2);
    const std::string outline =
        DeviceTests::runCommand("qpdf --json --json-key=outlines '" + path + "'", status);
    EXPECT_NE(outline.find("\"title\": \"Chapter \xC3\xA9t\xC3\xA9\""), std::string::npos)
        << outline;
    EXPECT_NE(outline.find("\"title\": \"Section\""), std::string::npos) << outline;
    // The collapsed chapter hides its one section: the outline shows one entry.
    EXPECT_NE(readable.find("/Count -1"), std::string::npos);
    EXPECT_NE(readable.find("/Type /Outlines"), std::string::npos);
    if (profile.size() > 0) {
        EXPECT_NE(readable.find("/OutputConditionIdentifier (Coated test press)"),
                  std::string::npos);
        EXPECT_EQ(DeviceTests::ghostscriptLog(path, status), "");
    }
}

TEST(PdfOutputContext, BadInputThrowsNamingTheProblem) {
    using namespace Drawing;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(PdfOutputContext&)> call;
        const char* message;
    };
    auto pathOf = [](float x, float y) {
        SmartPtr<Path> path(new Path());
        path->add(PathCommand::moveTo(0, 0));
        path->add(PathCommand::lineTo(x, y));
        return path;
    };
    const Case kCases[] = {
        {"drawing outside a page",
         [](PdfOutputContext& d) {
             d.endPage();
             d.drawRectangle(0, 0, 1, 1, 0, 0);
         },
         "drawing outside a page"},
        {"endPage twice",
         [](PdfOutputContext& d) {
             d.endPage();
             d.endPage();
         },
         "endPage without startPage"},
        {"page size",
         [](PdfOutputContext& d) {
             d.endPage();
             d.startPage(SizeF(20000, 10));
         },
         "from 3 to 14400 units a side"},
        {"NaN coordinate", [&](PdfOutputContext& d) { d.drawPath(pathOf(nan, 1)); },
         "PdfOutputContext::drawPath: point (nan, 1)"},
        {"1e38 coordinate", [&](PdfOutputContext& d) { d.drawPath(pathOf(1, 1e38f)); },
         "outside the range"},
        {"1e38 coordinate behind a flat transform",
         [&](PdfOutputContext& d) {
             d.setTransform(Drawing::Matrix(0, 0, 0, 0, 0, 0));
             d.drawPath(pathOf(1, 1e38f));
         },
         "not a usable coordinate"},
        {"empty clip",
         [](PdfOutputContext& d) {
             Core::Vector<SmartPtr<Path>> clip;
             clip.push_back(SmartPtr<Path>(new Path()));
             d.setClip(clip);
         },
         "clip path 1 of 1 is empty"},
        {"spot colour without tint function",
         [](PdfOutputContext& d) {
             d.setFill(
                 DeviceTests::solid(new SpotColor("Ink", 1.0f, SmartPtr<SpotColorFunction>())));
             d.drawRectangle(0, 0, 1, 1, 0, 0);
         },
         "spot colour 'Ink' has no tint function"},
        {"ICC profile of 20 bytes",
         [](PdfOutputContext& d) {
             Core::ByteArray bytes(20);
             bytes[16] = 'G';
             bytes[17] = 'R';
             bytes[18] = 'A';
             bytes[19] = 'Y';
             const float gray[1] = {0.5f};
             d.setFill(
                 DeviceTests::solid(new ICCColor(1, gray, ICCColorSpace::loadFormBuffer(bytes))));
             d.drawRectangle(0, 0, 1, 1, 0, 0);
         },
         "holds 20 bytes, fewer than its 128-byte header"},
        {"image of zero size",
         [](PdfOutputContext& d) {
             SmartPtr<Bitmap> empty(new Bitmap(0, 0, 3, new RGBColorSpace()));
             d.drawImage(new RAWImage(empty, false, false, 72, 72), 0, 0, 10, 10, 0);
         },
         "the image has 0 x 0 pixels"},
        {"unbalanced marked content", [](PdfOutputContext& d) { d.endMarkedContent(); },
         "endMarkedContent without beginMarkedContent"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = DeviceTests::freshFolder("pdf-bad") + "/bad.pdf";
        SmartPtr<PdfOutputContext> device(new PdfOutputContext(path));
        device->startDocument();
        // One completed page, which the file keeps; the call goes to the second.
        device->startPage(SizeF(100, 100));
        device->endPage();
        device->startPage(SizeF(100, 100));
        std::string message;
        try {
            c.call(*device);
        } catch (const Core::Exception& e) {
            message = e.what();
        }
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        // What was written before stays a sound file once the device is gone.
        device = SmartPtr<PdfOutputContext>();
        bool ok = false;
        const std::string report = DeviceTests::qpdfCheck(path, ok);
        EXPECT_TRUE(ok) << report;
    }
}

TEST(PdfOutputContext, FailingStreamStopsAndCompletedPagesSurvive) {
    using namespace Drawing;
    // A disk that fills up during the third page: the page that does not fit throws, and
    // nothing written after it is reported as done.
    DeviceTests::FailingBuffer buffer(2000);
    std::ostream out(&buffer);
    SmartPtr<PdfOutputContext> device(new PdfOutputContext(out));
    SmartPtr<RenderContext> context(
        new RenderContext(SmartPtr<IOutputContext>(device.get()), ImageFilter()));
    context->startDocument();
    std::string message;
    int pages = 0;
    try {
        for (; pages < 50; ++pages) {
            context->startPage(SizeF(200, 100));
            DeviceTests::drawKnownContent(context);
            context->endPage();
        }
    } catch (const Core::Exception& e) {
        message = e.what();
    }
    EXPECT_LT(pages, 50);
    EXPECT_NE(message.find("writing the output stream failed"), std::string::npos) << message;
    EXPECT_THROW(context->endDocument(), Core::Exception);

    // The same document abandoned on its fourth page, on a working disk.
    const std::string path = DeviceTests::freshFolder("pdf-abandoned") + "/abandoned.pdf";
    {
        SmartPtr<PdfOutputContext> file(new PdfOutputContext(path));
        SmartPtr<RenderContext> pageContext(
            new RenderContext(SmartPtr<IOutputContext>(file.get()), ImageFilter()));
        pageContext->startDocument();
        for (int page = 0; page < 4; ++page) {
            pageContext->startPage(SizeF(200, 100));
            DeviceTests::drawKnownContent(pageContext);
            if (page < 3) {
                pageContext->endPage();
            }
        }
    }
    bool ok = false;
    const std::string report = DeviceTests::qpdfCheck(path, ok);
    EXPECT_TRUE(ok) << report;
    int status = 0;
    EXPECT_EQ(DeviceTests::runCommand("qpdf --show-npages '" + path + "'", status), "3\n");
}

TEST(PdfOutputContext, PagesStreamOutAsTheyEnd) {
    using namespace Drawing;
    std::ostringstream out;
    SmartPtr<PdfOutputContext> device(new PdfOutputContext(out));
    device->startDocument();
    std::size_t previous = out.str().size();
    int streams = 0;
    for (int page = 0; page < 3; ++page) {
        device->startPage(SizeF(100, 100));
        device->setFill(DeviceTests::solid(new RGBColor(0, 0, 0)));
        device->drawRectangle(0, 0, 10, 10, 0, 0);
        EXPECT_EQ(out.str().size(), previous);  // nothing until the page ends
        device->endPage();
        EXPECT_GT(out.str().size(), previous);
        // The page's content stream is out; its small dictionary waits in an object stream.
        EXPECT_GT(DeviceTests::countOf(out.str(), "endstream"), streams);
        streams = DeviceTests::countOf(out.str(), "endstream");
        previous = out.str().size();
    }
    device->endDocument();
    EXPECT_NE(out.str().find("%%EOF"), std::string::npos);
    EXPECT_THROW(device->drawLine(0, 0, 1, 1), Core::Exception);
}

// Random call sequences in any order with ordinary and extreme values: whatever the device
// accepts and whatever it refuses, what it leaves in the file must be a sound PDF.
TEST(PdfOutputContext, RandomCallSequencesLeaveSoundFiles) {
    using namespace Drawing;
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const float kValues[] = {
        0,     1, -1, 10, 50, 99.5f, 200, -30, 1e6f, 1e38f, std::numeric_limits<float>::quiet_NaN(),
        0.001f};
    auto value = [&]() { return kValues[next(12) < 9 ? next(9) : next(12)]; };
    auto brush = [&]() -> SmartPtr<Brush> {
        switch (next(7)) {
            case 0: return DeviceTests::solid(new RGBColor(200, 10, 10), 0.5f);
            case 1: return DeviceTests::solid(new CMYKColor(0, 1, 0, 0));
            case 2:
                return DeviceTests::solid(
                    new SpotColor("Ink", 0.4f, inkFunction("rgb(0, 128, 255)")));
            case 3: {
                SmartPtr<RadialGradientBrush> g(new RadialGradientBrush(
                    value(), value(), value(), value(), GradientUnitsObjectBoundingBox,
                    static_cast<GradientSpreadMethod>(next(3))));
                g->addStop(0, SmartPtr<Color>(new GrayScaleColor(0)), 1);
                g->addStop(0.5f, SmartPtr<Color>(new RGBColor(0, 255, 0)), 0.5f);
                return SmartPtr<Brush>(g.get());
            }
            case 4: {
                SmartPtr<ImageBrush> b(new ImageBrush());
                b->setImage(DeviceTests::makeQuadImage());
                b->setTileMode(static_cast<Tilemode>(next(5)));
                b->setViewPort(RectF(value(), value(), value(), value()));
                return SmartPtr<Brush>(b.get());
            }
            case 5: return SmartPtr<Brush>(new SolidColorBrush());
            default: return SmartPtr<Brush>();
        }
    };
    int pages = 0;
    const std::string folder = DeviceTests::freshFolder("pdf-sequences");
    std::string written;
    for (int sequence = 0; sequence < 40; ++sequence) {
        SCOPED_TRACE(sequence);
        const std::string path = folder + "/s" + std::to_string(sequence) + ".pdf";
        {
            SmartPtr<PdfOutputContext> device(new PdfOutputContext(path));
            std::vector<SmartPtr<IOutputContext>> fragments;
            SmartPtr<IOutputContext> target(device.get());
            auto call = [](const std::function<void()>& f) {
                try {
                    f();
                } catch (const Core::Exception&) {
                    // A refusal; the file must stay sound all the same.
                }
            };
            call([&] { device->startDocument(); });
            for (int i = 0; i < 60; ++i) {
                const uint32_t op = next(19);
                call([&] {
                    switch (op) {
                        case 0:
                        case 17: device->startPage(SizeF(value() + 100, 100)); break;
                        case 1: device->endPage(); break;
                        case 2: target->setFill(brush()); break;
                        case 3: {
                            SmartPtr<Stroke> s(
                                new Stroke(SmartPtr<Color>(new RGBColor(0, 0, 0)), value()));
                            Core::Vector<float> dashes;
                            dashes.push_back(value());
                            dashes.push_back(2);
                            s->setDashArray(dashes);
                            target->setStroke(next(3) == 0 ? SmartPtr<Stroke>() : s);
                            break;
                        }
                        case 4: {
                            Core::Vector<SmartPtr<Path>> clip;
                            if (next(2) == 0) {
                                clip.push_back(
                                    PathCommand::rectangle(value(), value(), 80, 80, 0, 0));
                            }
                            target->setClip(clip);
                            break;
                        }
                        case 5:
                            target->setTransform(Matrix(1, 0, value() / 100, 1, value(), value()));
                            break;
                        case 6:
                            target->drawRectangle(value(), value(), value(), value(), value(), 0);
                            break;
                        case 7: target->drawEllipse(value(), value(), value(), value()); break;
                        case 8: target->drawLine(value(), value(), value(), value()); break;
                        case 9:
                            target->setFont(
                                SmartPtr<Font>(new Font("DejaVu Sans", std::fabs(value()) + 1)));
                            target->drawText("Sequence \xE2\x82\xAC", -1, value(), value(), value(),
                                             false);
                            break;
                        case 10:
                            target->drawImage(DeviceTests::makeQuadImage(), value(), value(),
                                              value(), value(), 0);
                            break;
                        case 11:
                            if (fragments.size() < 3) {
                                fragments.push_back(
                                    device->createDocumentFragment(value(), value()));
                            }
                            break;
                        case 12:
                            target = fragments.empty() || next(2) == 0
                                         ? SmartPtr<IOutputContext>(device.get())
                                         : fragments[next(static_cast<uint32_t>(fragments.size()))];
                            break;
                        case 13:
                            if (!fragments.empty()) {
                                target->drawDocumentFragment(
                                    fragments[next(static_cast<uint32_t>(fragments.size()))]);
                            }
                            break;
                        case 14:
                            if (!fragments.empty()) {
                                target->setFill(SmartPtr<Brush>(new PatternBrush(
                                    fragments[next(static_cast<uint32_t>(fragments.size()))].get(),
                                    value(), 20)));
                            }
                            break;
                        case 15: target->beginMarkedContent("Span"); break;
                        case 16: target->endMarkedContent(); break;
                        default: device->endDocument(); break;
                    }
                });
            }
            // A fragment filled with a pattern of itself holds itself; the fills let go.
            for (const SmartPtr<IOutputContext>& fragment : fragments) {
                fragment->setFill(SmartPtr<Brush>());
            }
        }
        if (DeviceTests::readFile(path).empty()) {
            continue;
        }
        bool ok = false;
        const std::string report = DeviceTests::qpdfCheck(path, ok);
        EXPECT_TRUE(ok) << report;
        int status = 0;
        const int count =
            std::atoi(DeviceTests::runCommand("qpdf --show-npages '" + path + "'", status).c_str());
        if (count > 0) {
            written += " '" + path + "'";
        }
        pages += count;
    }
    // The sequences reach drawing on pages, not only refusals.
    EXPECT_GT(pages, 20);
    // Ghostscript reads all that have pages in one run, without a complaint.
    int status = 0;
    const std::string log = DeviceTests::runCommand(
        "gs -q -dNOPAUSE -dBATCH -sDEVICE=nullpage" + written + " 2>&1", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(log, "");
}

#ifdef DRAWING_TESTS_HAVE_CODECS
// Image files as the codecs read them: a JPEG goes into the file as it is, and a one-bit image
// keeps its bit and its polarity (dark bits print black).
TEST(PdfOutputContext, JpegPassesThroughAndOneBitImagesKeepPolarity) {
    using namespace Drawing;
    if (!DeviceTests::haveTool("convert")) {
        GTEST_SKIP() << "needs ImageMagick to make the image files";
    }
    const std::string folder = DeviceTests::freshFolder("pdf-codecs");
    int status = 0;
    DeviceTests::runCommand("convert -size 32x16 gradient:red-blue '" + folder +
                                "/photo.jpg' && convert -size 16x16 xc:white -fill black "
                                "-draw 'rectangle 0,0 7,15' -monochrome '" +
                                folder + "/mono.png'",
                            status);
    ASSERT_EQ(status, 0);
    OpenPage page("codecs-page");
    const SmartPtr<Image> photo = Codecs::ImageReader::open((folder + "/photo.jpg").c_str());
    const SmartPtr<Image> mono = Codecs::ImageReader::open((folder + "/mono.png").c_str());
    for (int i = 0; i < 2; ++i) {
        page.context->drawImage(photo, 10.0f + 60 * i, 10, 40, 20, 0);
    }
    page.context->drawImage(mono, 130, 10, 60, 60, 0);
    ASSERT_TRUE(page.finish()) << page.report;
    const std::string list = DeviceTests::runCommand("pdfimages -list '" + page.path + "'", status);
    EXPECT_EQ(DeviceTests::countOf(list, " jpeg "), 2) << list;
    EXPECT_EQ(DeviceTests::countOf(list, "gray    1   1"), 1) << list;
    // The embedded stream is the file itself.
    const std::string jpeg = DeviceTests::readFile(folder + "/photo.jpg");
    EXPECT_NE(DeviceTests::readFile(page.path).find(jpeg), std::string::npos);
    DeviceTests::Raster raster;
    ASSERT_TRUE(DeviceTests::renderPage(page.path, 1, 72, raster));
    EXPECT_LT(raster.at(140, 40)[0], 40);   // the dark half
    EXPECT_GT(raster.at(180, 40)[0], 215);  // the light half
    EXPECT_GT(raster.at(30, 11)[0], 200);   // the red top of the photo
    EXPECT_GT(raster.at(30, 28)[2], 200);   // its blue bottom
}
#endif

// Closed axis-aligned rectangles of a path are written as "re", in their own corner order:
// a counter-clockwise one inside a clockwise one stays a hole under the non-zero rule. Other
// subpaths keep their lines.
TEST(PdfOutputContext, RectangleSubpathsAreWrittenAsRe) {
    using namespace Drawing;
    DeviceTests::OpenPage page("rectangle-subpaths");
    SmartPtr<Path> path(new Path());
    const float outer[][2] = {{10, 10}, {90, 10}, {90, 90}, {10, 90}};
    const float inner[][2] = {{70, 30}, {30, 30}, {30, 70}, {70, 70}};  // the other way round
    const float diamond[][2] = {{150, 10}, {190, 50}, {150, 90}, {110, 50}};
    for (const auto* shape : {outer, inner, diamond}) {
        path->add(PathCommand::moveTo(shape[0][0], shape[0][1]));
        for (int k = 1; k < 4; ++k) {
            path->add(PathCommand::lineTo(shape[k][0], shape[k][1]));
        }
        path->add(PathCommand::closePath());
    }
    SmartPtr<SolidColorBrush> ink(new SolidColorBrush(SmartPtr<Color>(new RGBColor(0, 0, 0))));
    ink->setFillMode(FillModeNonZero);
    page.context->setFill(SmartPtr<Brush>(ink.get()));
    page.context->drawPath(path);
    ASSERT_TRUE(page.finish()) << page.report;
    const std::string readable = DeviceTests::readableForm(page.path);
    EXPECT_EQ(DeviceTests::countOf(readable, " re\n"), 2);
    EXPECT_NE(readable.find("70 30 -40 40 re"), std::string::npos);
    DeviceTests::Raster raster;
    ASSERT_TRUE(DeviceTests::renderPage(page.path, 1, 72, raster));
    EXPECT_LT(raster.at(20, 20)[0], 60);   // the outer rectangle
    EXPECT_GT(raster.at(50, 50)[0], 200);  // the hole
    EXPECT_LT(raster.at(150, 50)[0], 60);  // the diamond
}

// A rectangle traced from any corner, either way round, keeps its dash phase and winding when
// written as "re": the page renders as the same paths with a point added halfway along each
// first side, which keeps them out of "re".
TEST(PdfOutputContext, RectanglesAsReKeepTheirDashPhaseAndWinding) {
    using namespace Drawing;
    const auto drawPage = [](const std::string& name, bool split, DeviceTests::Raster& raster,
                             std::string& readable) {
        DeviceTests::OpenPage page(name, SizeF(380, 220));
        const float corners[4][2] = {{0, 0}, {60, 0}, {60, 40}, {0, 40}};
        for (int start = 0; start < 4; ++start) {
            for (int way = 0; way < 2; ++way) {
                const float x = 20.0f + 90 * start;
                const float y = 20.0f + 130 * way;
                SmartPtr<Path> path(new Path());
                const float* from = corners[start];
                path->add(PathCommand::moveTo(x + from[0], y + from[1]));
                for (int k = 1; k < 4; ++k) {
                    const float* corner = corners[(start + (way == 0 ? k : 4 - k)) % 4];
                    if (k == 1 && split) {
                        path->add(PathCommand::lineTo(x + (from[0] + corner[0]) / 2,
                                                      y + (from[1] + corner[1]) / 2));
                    }
                    path->add(PathCommand::lineTo(x + corner[0], y + corner[1]));
                }
                path->add(PathCommand::closePath());
                // A hole traced one way, under each fill rule.
                path->add(PathCommand::moveTo(x + 15, y + 10));
                path->add(PathCommand::lineTo(x + 45, y + 10));
                path->add(PathCommand::lineTo(x + 45, y + 30));
                path->add(PathCommand::lineTo(x + 15, y + 30));
                path->add(PathCommand::closePath());
                SmartPtr<Brush> fill = DeviceTests::solid(new RGBColor(0, 0, 200));
                fill->setFillMode(start % 2 == 0 ? FillModeNonZero : FillModeEvenOdd);
                page.context->setFill(fill);
                SmartPtr<Stroke> outline(new Stroke(SmartPtr<Color>(new RGBColor(200, 0, 0)), 5));
                Core::Vector<float> dashes;
                dashes.push_back(17);
                dashes.push_back(5);
                outline->setDashArray(dashes);
                outline->setDashOffset(3);
                page.context->setStroke(outline);
                page.context->drawPath(path);
            }
        }
        ASSERT_TRUE(page.finish()) << page.report;
        readable = DeviceTests::readableForm(page.path);
        ASSERT_TRUE(DeviceTests::renderPage(page.path, 1, 100, raster));
    };
    DeviceTests::Raster asRe;
    DeviceTests::Raster asLines;
    std::string reText;
    std::string linesText;
    drawPage("rectangle-corners-re", false, asRe, reText);
    drawPage("rectangle-corners-lines", true, asLines, linesText);
    // The holes and the four outlines traced along x first are "re" on the first page; the
    // outlines traced along y first stay lines.
    EXPECT_EQ(DeviceTests::countOf(reText, " re\n"), 12);
    EXPECT_EQ(DeviceTests::countOf(linesText, " re\n"), 8);
    ASSERT_EQ(asRe.pixels.size(), asLines.pixels.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < asRe.pixels.size(); ++i) {
        differing += asRe.pixels[i] != asLines.pixels[i] ? 1 : 0;
    }
    EXPECT_EQ(differing, 0u);
}

}  // namespace
