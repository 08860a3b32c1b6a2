// Helpers shared by the brush and stroke tests: typed views of colours and a spot colour whose
// conversion fails.
#ifndef TESTS_DRAWING_PAINT_PAINTTESTSUPPORT_H
#define TESTS_DRAWING_PAINT_PAINTTESTSUPPORT_H

#include "core/SmartPtr.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/paint/Brush.h"

#include <gtest/gtest.h>

namespace PaintTest {

/// A spot ink over a valid function; every colour-space conversion of it throws.
inline Core::SmartPtr<Drawing::Color> spotInk() {
    Core::SmartPtr<Drawing::SpotColorFunction> function(new Drawing::ExponentialSpotColorFunction(
        new Drawing::RGBColorSpace(), new Drawing::RGBColor(255, 255, 255),
        new Drawing::RGBColor(255, 0, 0), 1));
    return new Drawing::SpotColor("Ink", 1.0f, function);
}

inline void expectRGB(const Core::SmartPtr<Drawing::Color>& color, int r, int g, int b) {
    Core::SmartPtr<Drawing::RGBColor> rgb = Core::dynamicPointerCast<Drawing::RGBColor>(color);
    ASSERT_FALSE(rgb.isNull());
    EXPECT_EQ(rgb->getR(), r);
    EXPECT_EQ(rgb->getG(), g);
    EXPECT_EQ(rgb->getB(), b);
}

inline void expectCMYK(
    const Core::SmartPtr<Drawing::Color>& color, double c, double m, double y, double k) {
    Core::SmartPtr<Drawing::CMYKColor> cmyk = Core::dynamicPointerCast<Drawing::CMYKColor>(color);
    ASSERT_FALSE(cmyk.isNull());
    EXPECT_DOUBLE_EQ(cmyk->getC(), c);
    EXPECT_DOUBLE_EQ(cmyk->getM(), m);
    EXPECT_DOUBLE_EQ(cmyk->getY(), y);
    EXPECT_DOUBLE_EQ(cmyk->getK(), k);
}

inline void expectGray(const Core::SmartPtr<Drawing::Color>& color, int gray) {
    Core::SmartPtr<Drawing::GrayScaleColor> g =
        Core::dynamicPointerCast<Drawing::GrayScaleColor>(color);
    ASSERT_FALSE(g.isNull());
    EXPECT_EQ(g->getG(), gray);
}

/// A brush that reports whatever kind it is told, to reach the kinds whose classes do not
/// exist here (image, pattern) and values outside the enumeration.
class KindBrush : public Drawing::Brush {
public:
    explicit KindBrush(Drawing::BrushType newType) : type(newType) {}
    Drawing::BrushType getBrushType() const override { return type; }
    Core::SmartPtr<Drawing::Brush> clone() const override { return new KindBrush(*this); }
    Core::SmartPtr<Drawing::Brush> getAlphaBrush() const override { return clone(); }
    void convertToGrayscale() override {}
    void convertToRGB() override {}
    void convertToCMYK() override {}

private:
    Drawing::BrushType type;
};

}  // namespace PaintTest

#endif  // TESTS_DRAWING_PAINT_PAINTTESTSUPPORT_H
