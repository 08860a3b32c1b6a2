// Shared pieces of the device text tests: the lines they draw, pages drawn through a render
// context with the static layer reused or not, and the word boxes pdftotext reads back.
#ifndef TESTS_FONTS_DEVICETEXTSUPPORT_H
#define TESTS_FONTS_DEVICETEXTSUPPORT_H

#include "core/SmartPtr.h"
#include "drawing/render/IOutputContext.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/text/Font.h"

#include "FontTestSupport.h"
#include "tests/devices/DeviceTestSupport.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace FontTest {

struct Line {
    const char* text;
    Drawing::Font font;
    float x;
    float y;
    /// Fitted to this width when positive.
    float extent = 0;
};

/// Kerning, a ligature, digits, a fallback face and a run fitted to a width, at positions with
/// fractions.
inline std::vector<Line> deviceLines() {
    return {
        {"page 300", Drawing::Font("DejaVu Sans", true, false, 9), 50, 20},
        {"Total amount 1,234.56", Drawing::Font("DejaVu Serif", 11), 30.25f, 40},
        {"AVATAR office", Drawing::Font("DejaVu Sans", 14), 20, 64.5f},
        {"Mixed 合計 text", Drawing::Font("DejaVu Sans", 10), 40.125f, 84},
        {"fitted wide", Drawing::Font("DejaVu Serif", 8), 60.5f, 96, 101.75f},
    };
}

/// A folder of this process only: test programs of several builds may run at once.
inline std::string processFolder(const std::string& name) {
    return DeviceTests::freshFolder(name + "-" + std::to_string(getpid()));
}

/// Draws every line once per page, as static content when `vdp` is set, so later pages place
/// the layer recorded on the first.
inline void drawLinePages(const Core::SmartPtr<Drawing::IOutputContext>& device,
                          bool vdp,
                          int pages) {
    Core::SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    if (vdp) {
        context->enableVDP(0);
    }
    context->startDocument();
    for (int page = 0; page < pages; ++page) {
        context->startPage(Drawing::SizeF(300, 100));
        {
            Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
            context->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
            for (const Line& line : deviceLines()) {
                context->setFont(Core::SmartPtr<Drawing::Font>(new Drawing::Font(line.font)));
                context->drawText(line.text, -1, line.x, line.y, line.extent, false);
            }
        }
        context->endPage();
    }
    context->endDocument();
}

/// The words of a line as pdftotext found them: the span of their boxes and their texts.
struct LineBox {
    double first = 1e9;
    double last = -1e9;
    std::string text;
};

/// The words of `bboxHtml` (the output of `pdftotext -bbox`) whose box bottom lies within a
/// font size below `baseline`, joined by spaces.
inline LineBox wordsOnBaseline(const std::string& bboxHtml, double baseline, double fontSize) {
    LineBox box;
    std::size_t from = 0;
    std::string word;
    while (nextBetween(bboxHtml, "<word ", "</word>", from, word)) {
        const std::string tag = " " + word.substr(0, word.find('>'));
        const double bottom = std::stod(attributeValues(tag, "yMax").at(0));
        if (bottom > baseline && bottom < baseline + fontSize) {
            box.first = std::min(box.first, std::stod(attributeValues(tag, "xMin").at(0)));
            box.last = std::max(box.last, std::stod(attributeValues(tag, "xMax").at(0)));
            box.text += (box.text.empty() ? "" : " ") + word.substr(word.find('>') + 1);
        }
    }
    return box;
}

/// Draws two pages of the lines on the device `makeDevice` makes for a file path and reads the
/// second page's line boxes, one per line; with `vdp` that page only places the static layer
/// recorded on the first. False when pdftotext fails.
inline bool drawnLineBoxes(
    const std::string& name,
    bool vdp,
    const std::function<Core::SmartPtr<Drawing::IOutputContext>(const std::string&)>& makeDevice,
    std::vector<LineBox>& boxes) {
    const std::string folder = processFolder(name + (vdp ? "-vdp" : ""));
    const std::string path = folder + "/text.pdf";
    drawLinePages(makeDevice(path), vdp, 2);
    int status = 0;
    const std::string html =
        DeviceTests::runCommand("pdftotext -f 2 -l 2 -bbox '" + path + "' -", status);
    std::filesystem::remove_all(folder);
    boxes.clear();
    for (const Line& line : deviceLines()) {
        boxes.push_back(wordsOnBaseline(html, line.y, line.font.getFontSize()));
    }
    return status == 0;
}

}  // namespace FontTest

#endif  // TESTS_FONTS_DEVICETEXTSUPPORT_H
