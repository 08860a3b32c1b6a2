// Scenes the device tests draw through every device: state that changes in and out of groups,
// and the mailing's letter with its block of small squares.
#ifndef DRAWING_TESTS_DEVICESCENES_H
#define DRAWING_TESTS_DEVICESCENES_H

#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContextScope.h"

#include "DeviceTestSupport.h"
#include "LetterForm.h"

#include <functional>

namespace DeviceTests {

inline void text(Drawing::RenderContext& context, const char* line, float x, float y, bool flag) {
    const Core::String run(line);
    context.drawText(run, run.length(), x, y, 0, flag);
}

inline SmartPtr<Drawing::Stroke> stroke(Drawing::Color* color, float width, float dash) {
    SmartPtr<Drawing::Stroke> s(new Drawing::Stroke(SmartPtr<Drawing::Color>(color), width));
    if (dash > 0) {
        Core::Vector<float> dashes;
        dashes.push_back(dash);
        dashes.push_back(2);
        s->setDashArray(dashes);
    }
    return s;
}

// State that changes, returns and changes inside groups: opacity and overprint dictionaries,
// colours of each kind, dashes, clips and transforms opened and closed, a gradient whose mask
// must end with its shape, a pattern, an image, and a form placed while the page has another
// colour, opacity and dash current than the form starts with.
inline void drawStateChanges(const SmartPtr<Drawing::RenderContext>& renderContext) {
    using namespace Drawing;
    RenderContext& c = *renderContext;
    c.setFont(SmartPtr<Font>(new Font("DejaVu Sans", 11)));
    c.setFill(solid(new RGBColor(200, 0, 0)));
    c.drawRectangle(10, 10, 30, 20, 0, 0);
    c.drawRectangle(50, 10, 30, 20, 0, 0);
    c.setFill(solid(new RGBColor(0, 0, 255), 0.5f));
    c.drawRectangle(20, 20, 30, 20, 0, 0);
    c.setFill(solid(new CMYKColor(0, 1, 0, 0)));
    c.drawRectangle(40, 25, 30, 20, 0, 0);
    SmartPtr<Brush> overprint = solid(new CMYKColor(1, 0, 0, 0));
    overprint->setOverprint(true);
    c.setFill(overprint);
    c.drawRectangle(60, 30, 30, 20, 0, 0);
    c.setFill(solid(new GrayScaleColor(90)));
    c.setStroke(stroke(new RGBColor(0, 120, 0), 3, 4));
    text(c, "Outlined", 100, 25, true);
    c.drawEllipse(180, 10, 230, 40);
    c.setStroke(stroke(new RGBColor(0, 120, 0), 3, 0));
    c.drawLine(10, 60, 230, 60);
    c.setStroke(SmartPtr<Stroke>());
    text(c, "Filled", 100, 45, false);
    {
        RenderContextScope scope(renderContext);
        c.addTranslateTransform(30, 80);
        c.addRotateTransform(15);
        c.setFill(solid(new RGBColor(0, 150, 150)));
        c.drawRectangle(0, 0, 40, 15, 0, 0);
        text(c, "Turned", 0, 30, false);
        c.setClip(PathCommand::ellipse(20, 20, 30, 12));
        c.drawRectangle(0, 10, 60, 20, 0, 0);
        c.addScaleTransform(0.5f, 0.5f);
        c.drawRectangle(0, 60, 40, 15, 0, 0);
    }
    c.drawRectangle(120, 80, 30, 20, 0, 0);
    SmartPtr<LinearGradientBrush> fade(new LinearGradientBrush(
        0, 0, 1, 0, GradientUnitsObjectBoundingBox, GradientSpreadMethodPad));
    fade->addStop(0, SmartPtr<Color>(new RGBColor(0, 0, 255)), 1);
    fade->addStop(1, SmartPtr<Color>(new RGBColor(0, 0, 255)), 0.1f);
    c.setFill(SmartPtr<Brush>(fade.get()));
    c.setStroke(stroke(new RGBColor(0, 0, 0), 1, 0));
    c.drawRectangle(160, 80, 70, 20, 0, 0);
    c.setFill(solid(new RGBColor(0, 0, 255)));
    c.drawRectangle(160, 105, 70, 20, 0, 0);
    c.setStroke(SmartPtr<Stroke>());
    SmartPtr<IOutputContext> cell = c.createDocumentFragment(10, 10);
    cell->setFill(solid(new RGBColor(255, 0, 0)));
    cell->drawRectangle(0, 0, 5, 5, 0, 0);
    c.setFill(SmartPtr<Brush>(new PatternBrush(cell.get(), 10, 10)));
    c.drawEllipse(10, 130, 60, 180);
    c.drawImage(makeQuadImage(), 40, 130, 40, 40, 0);
    SmartPtr<IOutputContext> form = c.createDocumentFragment(240, 200);
    form->setFill(solid(new RGBColor(0, 0, 0)));
    form->drawRectangle(120, 130, 20, 20, 0, 0);
    form->setFill(SmartPtr<Brush>());
    form->setStroke(stroke(new RGBColor(0, 0, 0), 2, 0));
    form->drawLine(120, 160, 230, 160);
    c.setFill(solid(new RGBColor(255, 0, 0), 0.4f));
    c.setStroke(stroke(new RGBColor(255, 0, 255), 3, 2));
    c.drawRectangle(130, 125, 30, 20, 0, 0);
    c.drawDocumentFragment(form);
    c.addTranslateTransform(0, 30);
    c.drawDocumentFragment(form);
}

// The demo's letter with the mailing's 25 x 25 block of 3-point squares below the text.
inline void drawMailingLetter(const SmartPtr<Drawing::RenderContext>& context, int index) {
    Demo::LetterForm form;
    form.drawStatic(context);
    form.drawDynamic(context, index);
    context->setStroke(SmartPtr<Drawing::Stroke>());
    context->setFill(solid(new Drawing::RGBColor(0, 0, 0)));
    uint32_t bits = 2166136261u + static_cast<uint32_t>(index);
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 25; ++x) {
            bits = bits * 1664525u + 1013904223u;
            if ((bits >> 16) & 1) {
                context->drawRectangle(50.0f + 3 * x, 600.0f + 3 * y, 3, 3, 0, 0);
            }
        }
    }
}

using Scene = std::function<void(const SmartPtr<Drawing::RenderContext>&)>;

/// One document of one page of `size`, drawn by `scene` through a render context on `device`.
inline void drawScenePage(const SmartPtr<Drawing::IOutputContext>& device,
                          Drawing::SizeF size,
                          const Scene& scene) {
    SmartPtr<Drawing::RenderContext> context(
        new Drawing::RenderContext(device, Drawing::ImageFilter()));
    context->startDocument();
    context->startPage(size);
    scene(context);
    context->endPage();
    context->endDocument();
}

}  // namespace DeviceTests

#endif  // DRAWING_TESTS_DEVICESCENES_H
