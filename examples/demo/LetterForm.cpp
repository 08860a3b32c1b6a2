// LetterForm: brushes and strokes are made afresh for each page, since the render context
// converts the ones it is given in place (colour conversion, opacity scale).
#include "LetterForm.h"
#ifdef DRAWINGM_DEMO_HAVE_BARCODES
#include "LetterCodes.h"
#endif

#include "core/String.h"
#include "core/Vector.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/RenderContextScope.h"
#include "drawing/render/VDPContextScope.h"
#ifdef DRAWINGM_DEMO_HAVE_LAYOUT
#include "layout/Paragraph.h"
#endif

#include <cmath>
#include <cstdint>
#include <string>

namespace Demo {

using Core::SmartPtr;
using namespace Drawing;

namespace {

SmartPtr<Color> rgb(uint8_t r, uint8_t g, uint8_t b) {
    return SmartPtr<Color>(new RGBColor(r, g, b));
}

SmartPtr<Brush> solid(const SmartPtr<Color>& color, float opacity = 1) {
    return SmartPtr<Brush>(new SolidColorBrush(color, opacity));
}

void text(RenderContext& context, const std::string& line, float x, float y) {
    const Core::String run(line.c_str());
    context.drawText(run, run.length(), x, y, 0, false);
}

const char* const kNames[] = {"Ada Lindqvist", "Bruno Okafor", "Chen Mei",     "Dana Kowalski",
                              "Emil Novak",    "Farah Haddad", "Goran Petrov", "Hana Sato"};
const char* const kStreets[] = {"Harbour Road",   "Linden Alley", "Mill Lane",
                                "Orchard Street", "Quarry Hill",  "Station Way"};
const char* const kTowns[] = {"4410 Eastbrook", "2281 Northfield", "7302 Westmoor",
                              "1190 Southgate", "5623 Riverton"};

}  // namespace

SmartPtr<Image> LetterForm::makePhoto(int width, int height) {
    SmartPtr<ColorSpace> space(new RGBColorSpace());
    SmartPtr<Bitmap> bitmap(new Bitmap(width, height, 3, space));
    uint32_t noise = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            // Sky from deep blue to haze, a sun, two rows of hills and a lake.
            double r = 70 + 130 * v;
            double g = 120 + 100 * v;
            double b = 200 + 40 * v;
            const double sunDistance = std::hypot(u - 0.72, (v - 0.28) * height / width);
            if (sunDistance < 0.08) {
                r = 255;
                g = 236;
                b = 170;
            } else if (sunDistance < 0.16) {
                const double glow = (0.16 - sunDistance) / 0.08;
                r += (255 - r) * glow * 0.6;
                g += (230 - g) * glow * 0.6;
                b += (170 - b) * glow * 0.6;
            }
            const double farHill = 0.55 + 0.06 * std::sin(u * 9.0) + 0.03 * std::sin(u * 23.0);
            const double nearHill = 0.68 + 0.08 * std::sin(u * 5.0 + 1.3);
            if (v > 0.8) {
                const double ripple = 0.5 + 0.5 * std::sin(v * 180.0 + u * 12.0);
                r = 40 + 30 * ripple;
                g = 90 + 40 * ripple;
                b = 140 + 50 * ripple;
            } else if (v > nearHill) {
                r = 50 + 60 * (v - nearHill);
                g = 110 + 80 * (1 - v);
                b = 45;
            } else if (v > farHill) {
                r = 90;
                g = 130 + 40 * (v - farHill) * 5;
                b = 110;
            }
            // A little grain, from a fixed generator so every run makes the same picture.
            noise = noise * 1664525u + 1013904223u;
            const double grain = static_cast<double>((noise >> 24) & 0x0F) - 7.5;
            PixelRGB pixel;
            pixel.r = static_cast<uint8_t>(std::fmin(255, std::fmax(0, r + grain)));
            pixel.g = static_cast<uint8_t>(std::fmin(255, std::fmax(0, g + grain)));
            pixel.b = static_cast<uint8_t>(std::fmin(255, std::fmax(0, b + grain)));
            bitmap->setPixel(x, y, pixel);
        }
    }
    return SmartPtr<Image>(new RAWImage(bitmap, false, false, 150, 150));
}

LetterForm::LetterForm()
    : photo(makePhoto(360, 240)),
      logoMark(new Path()),
      titleFont(new Font("DejaVu Sans", true, false, 20)),
      bodyFont(new Font("DejaVu Sans", 10.5f)),
      smallFont(new Font("DejaVu Sans", false, true, 8)),
      addressFont(new Font("DejaVu Sans", 11)) {
    // A folded-paper mark: two triangles inside the logo's disc.
    logoMark->add(PathCommand::moveTo(-14, 8));
    logoMark->add(PathCommand::lineTo(0, -12));
    logoMark->add(PathCommand::lineTo(14, 8));
    logoMark->add(PathCommand::closePath());
    logoMark->add(PathCommand::moveTo(-8, 8));
    logoMark->add(PathCommand::curveTo(-4, 0, 4, 0, 8, 8));
    logoMark->add(PathCommand::closePath());
#ifdef DRAWINGM_DEMO_HAVE_LAYOUT
    Layout::ParagraphStyle style;
    style.alignment = Layout::TextAlignmentJustify;
    style.language = "en-US";
    style.hyphenate = true;
    style.lineHeightExact = 16;
    style.spaceAfter = 16;
    const char* const kParagraphs[] = {
        "Thank you for reading with us this year. The spring edition brings twelve new stories "
        "from the coast, a guide to the harbour walks and, as every season, the photographs "
        "our readers sent in. This letter is printed for you alone: the form around it is "
        "shared by every copy and is described to the printer only once.",
        "Keep the number at the top of this page: it is your reference for the raffle.",
        "With warm regards,\nthe Northwind editors"};
    for (const char* text : kParagraphs) {
        Core::SmartPtr<Layout::Paragraph> paragraph(new Layout::Paragraph(style));
        // Drawing hands the context a copy of the fill, which it may convert in place.
        paragraph->append(text, Layout::TextStyle(*bodyFont, solid(rgb(30, 30, 30))));
        body.push_back(paragraph->layout(495));
    }
#endif
}

void LetterForm::drawStatic(const SmartPtr<RenderContext>& renderContext) {
    RenderContext& context = *renderContext;
    const SizeF page = getPageSize();

    // Gradient band along the top.
    {
        SmartPtr<LinearGradientBrush> band(new LinearGradientBrush(
            0, 0, page.width, 0, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
        band->addStop(0, rgb(18, 52, 120), 1);
        band->addStop(0.6f, rgb(20, 140, 160), 1);
        band->addStop(1, rgb(120, 200, 170), 1);
        context.setStroke(SmartPtr<Stroke>());
        context.setFill(SmartPtr<Brush>(band.get()));
        context.drawRectangle(0, 0, page.width, 18, 0, 0);
    }

    // Logo: a disc with a radial gradient and the mark in white, then the sender's name.
    {
        RenderContextScope scope(renderContext);
        context.addTranslateTransform(72, 70);
        SmartPtr<RadialGradientBrush> disc(new RadialGradientBrush(
            -8, -8, 34, 34, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad));
        disc->addStop(0, rgb(90, 170, 240), 1);
        disc->addStop(1, rgb(16, 50, 120), 1);
        context.setFill(SmartPtr<Brush>(disc.get()));
        context.setStroke(SmartPtr<Stroke>());
        context.drawEllipse(-26, -26, 26, 26);
        context.setFill(solid(rgb(255, 255, 255)));
        context.drawPath(logoMark);
    }
    context.setFill(solid(rgb(16, 50, 120)));
    context.setFont(titleFont);
    text(context, "Northwind Letters", 110, 68);
    context.setFont(smallFont);
    context.setFill(solid(SmartPtr<Color>(new GrayScaleColor(90))));
    text(context, "Harbour Road 1 \xC2\xB7 4410 Eastbrook \xC2\xB7 letters@northwind.example", 110,
         84);

    // Rules: a solid one under the head, a dashed one above the footer.
    context.setFill(SmartPtr<Brush>());
    context.setStroke(SmartPtr<Stroke>(new Stroke(rgb(16, 50, 120), 1.2f)));
    context.drawLine(50, 110, page.width - 50, 110);
    {
        SmartPtr<Stroke> dashed(new Stroke(SmartPtr<Color>(new GrayScaleColor(140)), 0.75f));
        Core::Vector<float> dashes;
        dashes.push_back(4);
        dashes.push_back(3);
        dashed->setDashArray(dashes);
        context.setStroke(dashed);
        context.drawLine(50, 780, page.width - 50, 780);
    }

    // The photo, in a rounded frame that clips it.
    {
        RenderContextScope scope(renderContext);
        context.setClip(PathCommand::rectangle(325, 140, 220, 146.67f, 12, 12));
        context.drawImage(photo, 325, 140, 220, 146.67f, 0);
    }
    context.setFill(SmartPtr<Brush>());
    context.setStroke(SmartPtr<Stroke>(new Stroke(rgb(255, 255, 255), 0.8f, 2)));
    context.drawRectangle(325, 140, 220, 146.67f, 12, 12);

    // Letter text; the heading in a CMYK ink, shown by each device through its conversion.
    context.setStroke(SmartPtr<Stroke>());
    context.setFill(solid(SmartPtr<Color>(new CMYKColor(0.0, 0.85, 0.9, 0.05))));
    context.setFont(titleFont);
    text(context, "Your spring edition", 50, 330);
#ifdef DRAWINGM_DEMO_HAVE_LAYOUT
    // The body's first baseline at 360, as the hand-set lines had it.
    double top = 360 - body[0]->getLines()[0].baseline;
    for (const SmartPtr<Layout::ParagraphLayout>& paragraph : body) {
        paragraph->draw(renderContext, 50, top);
        top += paragraph->getHeight();
    }
#else
    context.setFill(solid(rgb(30, 30, 30)));
    context.setFont(bodyFont);
    const char* const kLines[] = {
        "Thank you for reading with us this year. The spring edition brings twelve new",
        "stories from the coast, a guide to the harbour walks and, as every season, the",
        "photographs our readers sent in. This letter is printed for you alone: the form",
        "around it is shared by every copy and is described to the printer only once.",
        "",
        "Keep the number at the top of this page: it is your reference for the raffle.",
        "",
        "With warm regards,",
        "the Northwind editors"};
    float y = 360;
    for (const char* line : kLines) {
        if (*line != '\0') {
            text(context, line, 50, y);
        }
        y += 16;
    }
#endif

    // A light panel behind the address block, and the footer.
    context.setFill(solid(rgb(20, 140, 160), 0.12f));
    context.drawRectangle(44, 150, 250, 90, 6, 6);
    context.setFont(smallFont);
    context.setFill(solid(SmartPtr<Color>(new GrayScaleColor(110))));
    text(context, "Northwind Letters \xC2\xB7 printed on recycled paper", 50, 796);
}

std::string LetterForm::getRecipientId(int index) {
    std::string number = std::to_string(index + 1);
    while (number.size() < 6) {
        number.insert(number.begin(), '0');
    }
    return number;
}

std::string LetterForm::getPostcode(int index) {
    const std::string town = kTowns[(static_cast<std::size_t>(index) / 3) % 5];
    return town.substr(0, town.find(' '));
}

void LetterForm::drawDynamic(const SmartPtr<RenderContext>& renderContext, int index) {
    RenderContext& context = *renderContext;
    const std::size_t i = static_cast<std::size_t>(index);
    const std::string name = kNames[i % 8];
    const std::string street =
        std::string(kStreets[(i / 8) % 6]) + " " + std::to_string(1 + (i * 7) % 97);
    const std::string town = kTowns[(i / 3) % 5];

    context.setStroke(SmartPtr<Stroke>());
    context.setFill(solid(rgb(0, 0, 0)));
    context.setFont(addressFont);
    text(context, name, 56, 176);
    text(context, street, 56, 194);
    text(context, town, 56, 212);

    const std::string number = getRecipientId(index);
    context.setFill(solid(rgb(16, 50, 120)));
    context.setFont(bodyFont);
    text(context, "No. " + number, 470, 68);
    context.setFill(SmartPtr<Brush>());
    context.setStroke(SmartPtr<Stroke>(new Stroke(rgb(16, 50, 120), 0.8f)));
    context.drawRectangle(462, 54, 84, 20, 0, 0);
#ifdef DRAWINGM_DEMO_HAVE_BARCODES
    drawLetterCodes(renderContext, number);
#endif
}

void LetterForm::drawLayers(const SmartPtr<RenderContext>& renderContext, int index) {
    {
        VDPContextScope scope(renderContext, VDPSwitchStatic);
        drawStatic(renderContext);
    }
    VDPContextScope scope(renderContext, VDPSwitchDynamic);
    drawDynamic(renderContext, index);
}

}  // namespace Demo
