// RenderContext graphics state: transforms and their "small" rules, clips in page space, fills
// and strokes scaled and converted as they are set, and the unknown filter type.
#include "core/Exception.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/PathCommand.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/ScaleOpacityRenderContextScope.h"

#include "tests/drawing/render/RenderTestSupport.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::ImageFilter;
using Drawing::Matrix;
using Drawing::PointF;
using Drawing::RenderContext;
using RenderTest::Rig;
using RenderTest::SpyBrush;

using Lines = std::vector<std::string>;

void expectSameMatrix(const Matrix& actual, const Matrix& expected) {
    EXPECT_EQ(actual.getScaleX(), expected.getScaleX());
    EXPECT_EQ(actual.getShearY(), expected.getShearY());
    EXPECT_EQ(actual.getShearX(), expected.getShearX());
    EXPECT_EQ(actual.getScaleY(), expected.getScaleY());
    EXPECT_EQ(actual.getTranslateX(), expected.getTranslateX());
    EXPECT_EQ(actual.getTranslateY(), expected.getTranslateY());
}

TEST(RenderContext, TransformOperationsIgnoreSmallArgumentsByTheirOwnRule) {
    // Every case starts from a non-trivial transform, so that the prepend order shows.
    const Matrix start(2, 0, 0, 3, 7, 11);
    struct Case {
        const char* name;
        std::function<void(RenderContext&)> apply;
        bool changes;
        std::function<void(Matrix&)> expected;
    };
    const Case kCases[] = {
        {"scale with one factor 0", [](RenderContext& c) { c.addScaleTransform(2, 0); }, false,
         nullptr},
        {"scale with one small factor", [](RenderContext& c) { c.addScaleTransform(0.000009f, 4); },
         false, nullptr},
        {"scale", [](RenderContext& c) { c.addScaleTransform(2, 0.5f); }, true,
         [](Matrix& m) { m.scale(2, 0.5f); }},
        {"translate by (0, 5)", [](RenderContext& c) { c.addTranslateTransform(0, 5); }, true,
         [](Matrix& m) { m.translate(0, 5); }},
        {"translate by two small values",
         [](RenderContext& c) { c.addTranslateTransform(0.000009f, -0.000009f); }, false, nullptr},
        {"shear by (0.5, 0)", [](RenderContext& c) { c.addShearTransform(0.5f, 0); }, true,
         [](Matrix& m) { m.shear(0.5f, 0); }},
        {"shear by zeros", [](RenderContext& c) { c.addShearTransform(0, 0); }, false, nullptr},
        {"rotate by a small angle", [](RenderContext& c) { c.addRotateTransform(0.000009f); },
         false, nullptr},
        {"rotate", [](RenderContext& c) { c.addRotateTransform(90); }, true,
         [](Matrix& m) { m.rotate(90); }},
        {"rotate about a point by a small angle",
         [](RenderContext& c) { c.addRotateAtTransform(-0.000009f, PointF(4, 4)); }, false,
         nullptr},
        {"rotate about a point", [](RenderContext& c) { c.addRotateAtTransform(30, PointF(4, 4)); },
         true, [](Matrix& m) { m.rotateAt(30, PointF(4, 4)); }},
        {"matrix", [](RenderContext& c) { c.addMatrixTransform(Matrix(1, 0, 0, 1, 0, 0)); }, true,
         [](Matrix& m) { m.multiply(Matrix()); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.context->setTransform(start);
        c.apply(*rig.context);
        Matrix expected = start;
        if (c.changes) {
            c.expected(expected);
        }
        expectSameMatrix(rig.context->getTransform(), expected);
    }
}

TEST(RenderContext, AddedOperationsActOnCoordinatesBeforeTheCurrentTransform) {
    Rig rig;
    rig.context->addTranslateTransform(10, 0);
    rig.context->addScaleTransform(2, 2);
    rig.context->drawLine(0, 0, 1, 0);
    // (1, 0) is scaled first, then moved: (12, 0).
    EXPECT_EQ(rig.device->calls()[0], "setTransform(2, 0, 0, 2, 10, 0)");
}

TEST(RenderContext, AddingTheCurrentTransformSquaresIt) {
    Rig rig;
    rig.context->addScaleTransform(2, 2);
    rig.context->addMatrixTransform(rig.context->getTransform());
    expectSameMatrix(rig.context->getTransform(), Matrix(4, 0, 0, 4, 0, 0));
}

TEST(RenderContext, SetTransformKeepsTheCurrentMatrixWhenTheNewOneIsWithinTolerance) {
    Rig rig;
    const Matrix current(1.5f, 0.25f, 0, 1, 100, 200);
    rig.context->setTransform(current);
    rig.context->setTransform(Matrix(1.5000005f, 0.2500005f, 0, 1.0000005f, 100, 200));
    expectSameMatrix(rig.context->getTransform(), current);
    rig.context->setTransform(Matrix(1.5f, 0.25f, 0, 1, 100.5f, 200));
    EXPECT_EQ(rig.context->getTransform().getTranslateX(), 100.5f);
}

TEST(RenderContext, ClipsAreStoredInPageSpaceAndDoNotFollowLaterTransforms) {
    Rig rig;
    SmartPtr<Drawing::Path> path = Drawing::PathCommand::rectangle(0, 0, 5, 5, 0, 0);
    rig.context->addTranslateTransform(10, 0);
    rig.context->addClip(path);
    rig.context->addScaleTransform(3, 3);
    rig.context->addClip(path);
    rig.context->drawLine(0, 0, 1, 1);
    EXPECT_EQ(rig.device->calls()[4],
              "setClip([M 10 0 L 15 0 L 15 5 L 10 5 L 10 0 Z; "
              "M 10 0 L 25 0 L 25 15 L 10 15 L 10 0 Z])");
    // The caller's path is never changed, and the stored one is a clone.
    EXPECT_TRUE(*path == *Drawing::PathCommand::rectangle(0, 0, 5, 5, 0, 0));
    EXPECT_NE(rig.context->getState().clip[0].get(), path.get());
}

TEST(RenderContext, SetClipReplacesTheListSkippingNullPaths) {
    Rig rig;
    SmartPtr<Drawing::Path> a = Drawing::PathCommand::rectangle(0, 0, 1, 1, 0, 0);
    SmartPtr<Drawing::Path> b = Drawing::PathCommand::rectangle(2, 2, 1, 1, 0, 0);
    rig.context->addClip(a);
    rig.context->setClip(Core::Vector<SmartPtr<Drawing::Path>>{nullptr, b, nullptr, a});
    ASSERT_EQ(rig.context->getState().clip.size(), 2u);
    EXPECT_TRUE(*rig.context->getState().clip[0] == *b);
    EXPECT_TRUE(*rig.context->getState().clip[1] == *a);

    rig.context->setClip(b);
    ASSERT_EQ(rig.context->getState().clip.size(), 1u);
    EXPECT_TRUE(*rig.context->getState().clip[0] == *b);

    rig.context->setClip(SmartPtr<Drawing::Path>());
    EXPECT_TRUE(rig.context->getState().clip.empty());
    EXPECT_THROW(rig.context->addClip(nullptr), Core::NullPointerException);
    EXPECT_TRUE(rig.context->getState().clip.empty());
}

TEST(RenderContext, OpacityScaleMultipliesIntoTheBrushEachTimeItIsSet) {
    Rig rig;
    SmartPtr<Drawing::Brush> brush =
        new Drawing::SolidColorBrush(new Drawing::RGBColor(1, 2, 3), 0.8f);
    SmartPtr<Drawing::Stroke> stroke = new Drawing::Stroke(new Drawing::RGBColor(), 0.6f, 1.0f);
    {
        Drawing::ScaleOpacityRenderContextScope scope(rig.context, 0.5f, true);
        rig.context->setFill(brush);
        EXPECT_FLOAT_EQ(brush->getOpacity(), 0.4f);
        rig.context->setFill(brush);
        EXPECT_FLOAT_EQ(brush->getOpacity(), 0.2f);
        rig.context->setStroke(stroke);
        EXPECT_FLOAT_EQ(stroke->getOpacity(), 0.3f);
        // The stroke's brush keeps its own opacity; only the stroke's is scaled.
        EXPECT_EQ(stroke->getBrush()->getOpacity(), 1.0f);
    }
    // Within the tolerance of 1 nothing is scaled.
    Drawing::ScaleOpacityRenderContextScope nearOne(rig.context, 0.999995f, true);
    rig.context->setFill(brush);
    EXPECT_FLOAT_EQ(brush->getOpacity(), 0.2f);
    EXPECT_EQ(rig.context->getState().fill.get(), brush.get());
}

TEST(RenderContext, FillsAndStrokesAreConvertedByTheFilterType) {
    struct Case {
        const char* name;
        ImageFilter::Type type;
        Lines conversions;
    };
    const Case kCases[] = {
        {"grayscale", ImageFilter::ConvertToGrayscale, {"grayscale"}},
        {"rgb", ImageFilter::ConvertToRGB, {"rgb"}},
        {"cmyk", ImageFilter::ConvertToCMYK, {"cmyk"}},
        {"none", ImageFilter::NoConversion, {}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Rig rig{ImageFilter(c.type)};
        SmartPtr<SpyBrush> fill = new SpyBrush(new Drawing::RGBColor(10, 20, 30));
        SmartPtr<SpyBrush> strokeBrush = new SpyBrush(new Drawing::RGBColor(10, 20, 30));
        rig.context->setFill(fill);
        rig.context->setStroke(new Drawing::Stroke(SmartPtr<Drawing::Brush>(strokeBrush), 1.0f));
        EXPECT_EQ(fill->conversions, c.conversions);
        EXPECT_EQ(strokeBrush->conversions, c.conversions);
    }
}

TEST(RenderContext, SolidSpotColourFillsAndStrokesAreNotConverted) {
    Rig rig{ImageFilter(ImageFilter::ConvertToGrayscale)};
    SmartPtr<SpyBrush> fill = new SpyBrush(RenderTest::spotColor());
    SmartPtr<SpyBrush> strokeBrush = new SpyBrush(RenderTest::spotColor());
    rig.context->setFill(fill);
    rig.context->setStroke(new Drawing::Stroke(SmartPtr<Drawing::Brush>(strokeBrush), 1.0f));
    EXPECT_TRUE(fill->conversions.empty());
    EXPECT_TRUE(strokeBrush->conversions.empty());
    // A solid brush without a colour is converted as usual.
    SmartPtr<SpyBrush> empty = new SpyBrush(nullptr);
    rig.context->setFill(empty);
    EXPECT_EQ(empty->conversions, (Lines{"grayscale"}));
    rig.context->setStroke(new Drawing::Stroke(SmartPtr<Drawing::Brush>(empty), 1.0f));
    EXPECT_EQ(empty->conversions, (Lines{"grayscale", "grayscale"}));
}

// Issue 23: a rule in a spot ink threw "SpotColorSpace has no colour conversions" from
// setStroke under every colour filter, while a fill in the same ink kept it.
TEST(RenderContext, ASpotInkStrokeKeepsItsInkUnderEveryColourFilter) {
    for (ImageFilter::Type type :
         {ImageFilter::ConvertToGrayscale, ImageFilter::ConvertToRGB, ImageFilter::ConvertToCMYK}) {
        SCOPED_TRACE(ImageFilter(type).toString().toUTF8());
        Rig rig{ImageFilter(type)};
        SmartPtr<Drawing::Stroke> rule = new Drawing::Stroke(RenderTest::spotColor(), 0.5f);
        ASSERT_NO_THROW(rig.context->setStroke(rule));
        rig.context->drawLine(0, 0, 100, 0);
        auto* brush = dynamic_cast<Drawing::SolidColorBrush*>(rule->getBrush().get());
        ASSERT_NE(brush, nullptr);
        EXPECT_EQ(brush->getColor()->getColorSpace()->getType(), Drawing::ColorSpaceTypeSpot);
        EXPECT_EQ(rig.device->drawingCalls(), (Lines{"drawLine(0, 0, 100, 0)"}));
    }
}

TEST(RenderContext, SetFillConvertsTheBrushColourInPlace) {
    Rig rig{ImageFilter(ImageFilter::ConvertToCMYK)};
    SmartPtr<Drawing::SolidColorBrush> brush =
        new Drawing::SolidColorBrush(new Drawing::RGBColor(0, 0, 255));
    rig.context->setFill(brush);
    SmartPtr<Drawing::CMYKColor> cmyk =
        Core::dynamicPointerCast<Drawing::CMYKColor>(brush->getColor());
    ASSERT_FALSE(cmyk.isNull());
    EXPECT_DOUBLE_EQ(cmyk->getC(), 1);
    EXPECT_DOUBLE_EQ(cmyk->getM(), 1);
    EXPECT_DOUBLE_EQ(cmyk->getY(), 0);
    EXPECT_DOUBLE_EQ(cmyk->getK(), 0);
}

TEST(RenderContext, UnknownFilterTypeThrowsWithoutLocationOrLogAndKeepsThePreviousValue) {
    ImageFilter unknown;
    unknown.type = static_cast<ImageFilter::Type>(7);
    Rig rig{unknown};
    // Set before the filter matters: null values are never converted.
    rig.context->setFill(nullptr);
    SmartPtr<Drawing::Brush> brush =
        new Drawing::SolidColorBrush(new Drawing::RGBColor(1, 2, 3), 0.8f);
    SmartPtr<Drawing::Stroke> stroke = new Drawing::Stroke();
    Drawing::ScaleOpacityRenderContextScope scope(rig.context, 0.5f, true);
    LogCapture log;
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(which == 0 ? "fill" : "stroke");
        try {
            if (which == 0) {
                rig.context->setFill(brush);
            } else {
                rig.context->setStroke(stroke);
            }
            ADD_FAILURE() << "no exception";
        } catch (const Core::UnreacheableCodeException& e) {
            EXPECT_TRUE(e.getSourceName().empty());
            EXPECT_EQ(e.getLine(), 0);
        }
    }
    EXPECT_TRUE(log.at(Core::Log::LevelError).empty());
    EXPECT_TRUE(rig.context->getState().fill.isNull());
    EXPECT_TRUE(rig.context->getState().stroke.isNull());
    // The scaling came first and stays.
    EXPECT_FLOAT_EQ(brush->getOpacity(), 0.4f);
    EXPECT_FLOAT_EQ(stroke->getOpacity(), 0.5f);
}

TEST(RenderContext, StateValuesAreSharedNotCopied) {
    Rig rig;
    SmartPtr<Drawing::Brush> brush = new Drawing::SolidColorBrush(new Drawing::RGBColor(1, 2, 3));
    SmartPtr<Drawing::Font> font = new Drawing::Font("Mono", 8);
    rig.context->setFill(brush);
    rig.context->setFont(font);
    rig.context->drawLine(0, 0, 1, 1);
    EXPECT_EQ(rig.context->getFont().get(), font.get());
    ASSERT_EQ(rig.device->fills.size(), 1u);
    EXPECT_EQ(rig.device->fills[0].get(), brush.get());
}

}  // namespace
