// Tests of the SVG device: pages drawn through a render context parse as XML and hold the
// expected elements; a static layer becomes one symbol per file, placed on every page.
#include "devices/svg/SvgOutputContext.h"

#include "core/Exception.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/text/Font.h"

#include "DeviceTestSupport.h"
#include "XmlCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Devices::SvgOutputContext;
using DeviceTests::XmlElement;

std::vector<XmlElement> parsePage(const std::string& text) {
    std::vector<XmlElement> elements;
    std::string error;
    EXPECT_TRUE(DeviceTests::parseXml(text, elements, error)) << error;
    return elements;
}

// Renders `pages` pages in variable-data mode: the known content as the static layer and a
// text line with the page number as the dynamic one.
SmartPtr<SvgOutputContext> renderVariablePages(int pages, const std::string& folder) {
    SmartPtr<SvgOutputContext> device(new SvgOutputContext(folder));
    SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
        SmartPtr<Drawing::IOutputContext>(device.get()), Drawing::ImageFilter()));
    context->enableVDP(0);
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        context->startPage(DeviceTests::knownPageSize());
        {
            Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
            DeviceTests::drawKnownContent(context);
        }
        {
            Drawing::VDPContextScope scope(context, Drawing::VDPSwitchDynamic);
            context->setFont(SmartPtr<Drawing::Font>(new Drawing::Font("DejaVu Sans", 8)));
            context->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
            const Core::String line(("Page " + std::to_string(page + 1)).c_str());
            context->drawText(line, line.length(), 150, 45, 0, false);
        }
        context->endPage();
    }
    context->endDocument();
    return device;
}

TEST(SvgOutputContext, KnownPageHoldsTheExpectedElements) {
    SmartPtr<SvgOutputContext> device(new SvgOutputContext(""));
    SmartPtr<Drawing::RenderContext> context(new Drawing::RenderContext(
        SmartPtr<Drawing::IOutputContext>(device.get()), Drawing::ImageFilter()));
    context->startDocument();
    context->startPage(DeviceTests::knownPageSize());
    DeviceTests::drawKnownContent(context);
    context->endPage();
    context->endDocument();

    ASSERT_EQ(device->getPageTexts().size(), 1u);
    const std::vector<XmlElement> elements = parsePage(device->getPageTexts()[0]);
    ASSERT_FALSE(elements.empty());
    EXPECT_EQ(elements[0].name, "svg");
    EXPECT_EQ(elements[0].attributes.at("viewBox"), "0 0 200 100");
    EXPECT_EQ(elements[0].attributes.at("width"), "200pt");

    struct Expected {
        const char* name;
        int count;
    };
    const Expected kExpected[] = {{"rect", 5},  {"linearGradient", 1}, {"stop", 2},
                                  {"image", 1}, {"clipPath", 1},       {"ellipse", 1},
                                  {"line", 1},  {"symbol", 0},         {"use", 0}};
    for (const Expected& e : kExpected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(DeviceTests::countElements(elements, e.name), e.count);
    }

    // Fills in page order: RGB as given, CMYK and gray through the library's conversions,
    // the half-transparent blue with its opacity, then the gradient.
    Drawing::CMYKColor cyan(1, 0, 0, 0);
    SmartPtr<Drawing::Color> cyanRgb = cyan.toRGB();
    const auto& c = static_cast<const Drawing::RGBColor&>(*cyanRgb);
    char cyanHex[8];
    std::snprintf(cyanHex, sizeof cyanHex, "#%02x%02x%02x", c.getR(), c.getG(), c.getB());
    std::vector<std::string> fills;
    std::vector<std::string> opacities;
    for (const XmlElement& e : elements) {
        if (e.name == "rect") {
            fills.push_back(e.attributes.at("fill"));
            opacities.push_back(e.attributes.at("fill-opacity"));
        }
    }
    ASSERT_EQ(fills.size(), 5u);
    EXPECT_EQ(fills[0], "#ff0000");
    EXPECT_EQ(fills[1], cyanHex);
    EXPECT_EQ(fills[2], "#808080");
    EXPECT_EQ(fills[3], "#0000ff");
    EXPECT_EQ(opacities[3], "0.5");
    EXPECT_EQ(fills[4].rfind("url(#g", 0), 0u) << fills[4];

    // The ellipse sits inside the group that clips it; the image is embedded PNG data.
    for (const XmlElement& e : elements) {
        if (e.name == "ellipse") {
            ASSERT_GE(e.parent, 0);
            EXPECT_EQ(elements[static_cast<std::size_t>(e.parent)].name, "g");
            EXPECT_EQ(elements[static_cast<std::size_t>(e.parent)]
                          .attributes.at("clip-path")
                          .rfind("url(#c", 0),
                      0u);
        }
        if (e.name == "image") {
            EXPECT_EQ(e.attributes.at("xlink:href").rfind("data:image/png;base64,iVBORw0KGgo", 0),
                      0u);
        }
    }
}

TEST(SvgOutputContext, StaticLayerIsOneSymbolPerFile) {
    const std::string folder = DeviceTests::freshFolder("svg-vdp");
    SmartPtr<SvgOutputContext> device = renderVariablePages(3, folder);
    EXPECT_EQ(device->getFragmentCount(), 1);
    EXPECT_EQ(device->getPlacementCount(), 3);
    ASSERT_EQ(device->getWrittenFiles().size(), 3u);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page + 1);
        const std::string text = DeviceTests::readFile(device->getWrittenFiles()[page]);
        const std::vector<XmlElement> elements = parsePage(text);
        EXPECT_EQ(DeviceTests::countElements(elements, "symbol"), 1);
        EXPECT_EQ(DeviceTests::countElements(elements, "use"), 1);
        std::string symbolId;
        std::string useTarget;
        std::string dynamicText;
        for (const XmlElement& e : elements) {
            if (e.name == "symbol") {
                symbolId = e.attributes.at("id");
            } else if (e.name == "use") {
                useTarget = e.attributes.at("xlink:href");
            } else if (e.name == "text") {
                dynamicText = e.text;
                // The page's own text is drawn outside the symbol.
                EXPECT_EQ(elements[static_cast<std::size_t>(e.parent)].name, "svg");
            }
        }
        EXPECT_EQ("#" + symbolId, useTarget);
        EXPECT_EQ(dynamicText, "Page " + std::to_string(page + 1));
    }
    if (DeviceTests::haveTool("xmllint")) {
        int status = 0;
        DeviceTests::runCommand("xmllint --noout '" + device->getWrittenFiles()[0] + "' 2>&1",
                                status);
        EXPECT_EQ(status, 0);
    }
}

TEST(SvgOutputContext, AnyTextGivesWellFormedXml) {
    SmartPtr<SvgOutputContext> device(new SvgOutputContext(""));
    device->startPage(Drawing::SizeF(100, 100));
    device->setFont(SmartPtr<Drawing::Font>(new Drawing::Font("Fancy \"<&>\" Face", 10)));
    device->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
    // Markup characters, a control character, an unpaired surrogate and a pair.
    const char16_t units[] = {u'<',   u'a',   u'&', u'>',   u'"',   u'\'',
                              0x0001, 0xD800, u'x', 0xD83D, 0xDE00, 0};
    const Core::String text(units);
    device->drawText(text, -1, 10, 50, 0, false);
    device->beginMarkedContent("tag <one>");
    device->drawText(text, 3, 10, 70, 80, false);
    device->endPage();  // closes the marked group left open
    const std::vector<XmlElement> elements = parsePage(device->getPageTexts()[0]);
    ASSERT_EQ(DeviceTests::countElements(elements, "text"), 2);
    // Text is written in the family the font resolved to, its characters in the element or
    // in its position spans.
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const XmlElement& e = elements[i];
        if (e.name == "text") {
            texts.push_back(e.text);
            EXPECT_EQ(e.attributes.at("font-family"), "'DejaVu Sans'");
        } else if (e.name == "tspan" && elements[static_cast<std::size_t>(e.parent)].name == "text") {
            texts.back() += e.text;
        }
    }
    EXPECT_EQ(texts[0], "<a&>\"'\xEF\xBF\xBD\xEF\xBF\xBDx\xF0\x9F\x98\x80");
    EXPECT_EQ(texts[1], "<a&");
}

TEST(SvgOutputContext, RefusesFragmentsItCannotPlace) {
    SmartPtr<SvgOutputContext> device(new SvgOutputContext(""));
    SmartPtr<SvgOutputContext> other(new SvgOutputContext(""));
    device->startPage(Drawing::SizeF(100, 100));
    SmartPtr<Drawing::IOutputContext> outer = device->createDocumentFragment(50, 50);
    SmartPtr<Drawing::IOutputContext> inner = device->createDocumentFragment(20, 20);
    SmartPtr<Drawing::IOutputContext> foreign = other->createDocumentFragment(50, 50);
    EXPECT_TRUE(outer->isFragmentOf(SmartPtr<Drawing::IOutputContext>(device.get())));
    EXPECT_FALSE(foreign->isFragmentOf(SmartPtr<Drawing::IOutputContext>(device.get())));

    outer->drawDocumentFragment(inner);
    EXPECT_THROW(inner->drawDocumentFragment(outer), Core::Exception);  // a cycle
    EXPECT_THROW(outer->drawDocumentFragment(outer), Core::Exception);  // itself
    EXPECT_THROW(device->drawDocumentFragment(foreign), Core::Exception);
    EXPECT_THROW(device->drawDocumentFragment(SmartPtr<Drawing::IOutputContext>()),
                 Core::Exception);
    EXPECT_THROW(outer->startPage(Drawing::SizeF(10, 10)), Core::Exception);

    // A nested fragment's symbol is written before the one that uses it, once.
    device->drawDocumentFragment(outer);
    device->drawDocumentFragment(inner);
    device->endPage();
    const std::vector<XmlElement> elements = parsePage(device->getPageTexts()[0]);
    std::vector<std::string> symbols;
    for (const XmlElement& e : elements) {
        if (e.name == "symbol") {
            symbols.push_back(e.attributes.at("id"));
        }
    }
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(DeviceTests::countElements(elements, "use"), 3);
}

TEST(SvgOutputContext, UnwritableFolderThrows) {
    const std::string folder = DeviceTests::freshFolder("svg-unwritable");
    // A file where the folder should be.
    std::ofstream(folder + "/blocked") << "x";
    SmartPtr<SvgOutputContext> device(new SvgOutputContext(folder + "/blocked"));
    device->startPage(Drawing::SizeF(10, 10));
    EXPECT_THROW(device->endPage(), Core::Exception);
}

}  // namespace
