// The SVG device writes a run of shapes with the same paint, transform and clips as one group
// that carries them. librsvg must draw such pages exactly as pages whose every shape carries
// its own attributes.
#include "drawing/render/ImageFilter.h"

#include "DeviceScenes.h"
#include "ForwardingOutputContext.h"
#include "PdfTestSupport.h"
#include "PngDecode.h"
#include "XmlCheck.h"
#include "devices/svg/SvgOutputContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Devices::SvgOutputContext;

// Ends the device's run after every call with an empty marked section, so that every shape is
// written with its own attributes.
class BreakingOutputContext : public DeviceTests::ForwardingOutputContext {
public:
    using ForwardingOutputContext::ForwardingOutputContext;

protected:
    void draw(const Call& call) override {
        call(*device);
        device->beginMarkedContent("break");
        device->endMarkedContent();
    }
};

using DeviceTests::Scene;

// The page's SVG text and, when `png` is not empty, librsvg's picture of it at 150 dpi.
std::string renderSvgPage(const SmartPtr<SvgOutputContext>& svg,
                          bool breaking,
                          Drawing::SizeF size,
                          const Scene& scene,
                          const std::string& png) {
    SmartPtr<Drawing::IOutputContext> device(svg.get());
    if (breaking) {
        device = new BreakingOutputContext(device);
    }
    DeviceTests::drawScenePage(device, size, scene);
    if (!png.empty()) {
        int status = 0;
        const std::string log =
            DeviceTests::runCommand("rsvg-convert -b white -d 150 -p 150 -o '" + png + "' '" +
                                        svg->getWrittenFiles().back() + "' 2>&1",
                                    status);
        EXPECT_EQ(status, 0) << log;
    }
    return DeviceTests::readFile(svg->getWrittenFiles().back());
}

TEST(SvgSharedAttributes, PagesLookAsWhenEveryShapeCarriesItsOwn) {
    if (!DeviceTests::haveTool("rsvg-convert")) {
        GTEST_SKIP() << "rsvg-convert (librsvg2-bin) is not installed";
    }
    struct Case {
        const char* name;
        Drawing::SizeF size;
        Scene scene;
    };
    const Case kCases[] = {
        {"state-changes", Drawing::SizeF(240, 200), DeviceTests::drawStateChanges},
        {"mailing", Demo::LetterForm::getPageSize(),
         [](const SmartPtr<Drawing::RenderContext>& c) { DeviceTests::drawMailingLetter(c, 3); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = DeviceTests::freshFolder(std::string("svg-runs-") + c.name);
        const std::string grouped = renderSvgPage(new SvgOutputContext(folder + "/grouped"), false,
                                                  c.size, c.scene, folder + "/grouped.png");
        const std::string single = renderSvgPage(new SvgOutputContext(folder + "/single"), true,
                                                 c.size, c.scene, folder + "/single.png");
        std::vector<DeviceTests::XmlElement> elements;
        std::string error;
        EXPECT_TRUE(DeviceTests::parseXml(grouped, elements, error)) << error;
        EXPECT_LT(grouped.size(), single.size());
        DeviceTests::DecodedPng a;
        DeviceTests::DecodedPng b;
        ASSERT_TRUE(DeviceTests::decodePng(folder + "/grouped.png", a));
        ASSERT_TRUE(DeviceTests::decodePng(folder + "/single.png", b));
        ASSERT_EQ(a.rgba.size(), b.rgba.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.rgba.size(); ++i) {
            differing += a.rgba[i] != b.rgba[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }
}

TEST(SvgSharedAttributes, ARunOfShapesSharesOneGroup) {
    using namespace Drawing;
    const std::string folder = DeviceTests::freshFolder("svg-run-group");
    const std::string page = renderSvgPage(
        new SvgOutputContext(folder), false, SizeF(200, 100),
        [](const SmartPtr<RenderContext>& c) {
            c->setFill(DeviceTests::solid(new RGBColor(255, 0, 0)));
            for (int i = 0; i < 30; ++i) {
                c->drawRectangle(3.0f * i, 10, 3, 3, 0, 0);
            }
            c->setFill(DeviceTests::solid(new RGBColor(0, 0, 255)));
            c->drawRectangle(0, 20, 3, 3, 0, 0);
            c->setFill(DeviceTests::solid(new RGBColor(255, 0, 0)));
            for (int i = 0; i < 30; ++i) {
                c->drawRectangle(3.0f * i, 30, 3, 3, 0, 0);
            }
        },
        std::string());
    EXPECT_EQ(DeviceTests::countOf(page, "<rect "), 61);
    EXPECT_EQ(DeviceTests::countOf(page, "<g fill=\"#ff0000\""), 2);
    EXPECT_EQ(DeviceTests::countOf(page, "fill=\"#ff0000\""), 2);
    // A shape alone keeps its attributes on itself.
    EXPECT_EQ(DeviceTests::countOf(
                  page, "<rect x=\"0\" y=\"20\" width=\"3\" height=\"3\" fill=\"#0000ff\""),
              1);
}

}  // namespace
