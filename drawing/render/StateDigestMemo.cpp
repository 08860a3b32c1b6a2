// StateDigestMemo: the values behind a graphics state's digest bytes, compared one by one.
#include "drawing/render/StateDigestMemo.h"

#include "drawing/color/Color.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/text/Font.h"

#include <cstring>
#include <typeinfo>

namespace Drawing {

namespace {

// Exactly of class T: a subclass may answer the digest's questions differently.
template <class T, class U>
bool isExactly(const U& object) {
    return &typeid(object) == &typeid(T);
}

// Bit for bit, so that a changed sign of zero or a NaN is a change too.
bool sameBits(float a, float b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void readTransform(const Matrix& m, float out[6]) {
    out[0] = m.getScaleX();
    out[1] = m.getScaleY();
    out[2] = m.getShearX();
    out[3] = m.getShearY();
    out[4] = m.getTranslateX();
    out[5] = m.getTranslateY();
}

}  // namespace

bool StateDigestMemo::readBrush(const Core::SmartPtr<Brush>& brush, BrushValues& values) {
    values.brush = brush;
    values.color = nullptr;
    if (brush.isNull()) {
        return true;
    }
    if (!isExactly<SolidColorBrush>(*brush)) {
        return false;
    }
    const Core::SmartPtr<Color>& color = static_cast<const SolidColorBrush&>(*brush).getColor();
    if (color.isNull()) {
        return false;
    }
    values.color = color;
    values.opacity = brush->getOpacity();
    if (isExactly<RGBColor>(*color)) {
        const RGBColor& rgb = static_cast<const RGBColor&>(*color);
        values.colorClass = ColorRGB;
        values.space = rgb.getColorSpaceType();
        values.channels[0] = rgb.getR();
        values.channels[1] = rgb.getG();
        values.channels[2] = rgb.getB();
        return true;
    }
    if (isExactly<CMYKColor>(*color)) {
        const CMYKColor& cmyk = static_cast<const CMYKColor&>(*color);
        values.colorClass = ColorCMYK;
        values.channels[0] = cmyk.getC();
        values.channels[1] = cmyk.getM();
        values.channels[2] = cmyk.getY();
        values.channels[3] = cmyk.getK();
        return true;
    }
    if (isExactly<GrayScaleColor>(*color)) {
        values.colorClass = ColorGray;
        values.channels[0] = static_cast<const GrayScaleColor&>(*color).getG();
        return true;
    }
    return false;
}

// The memo holds `values.brush` and its colour, so an equal address is the same object and
// keeps the class it was remembered with; only the values read from it may have changed.
bool StateDigestMemo::sameBrush(const Brush* brush, const BrushValues& values) {
    if (brush != values.brush.get()) {
        return false;
    }
    if (brush == nullptr) {
        return true;
    }
    const Color* color = static_cast<const SolidColorBrush*>(brush)->getColor().get();
    if (color != values.color.get() || !sameBits(brush->getOpacity(), values.opacity)) {
        return false;
    }
    switch (values.colorClass) {
        case ColorRGB: {
            const RGBColor& rgb = static_cast<const RGBColor&>(*color);
            return rgb.getR() == values.channels[0] && rgb.getG() == values.channels[1] &&
                   rgb.getB() == values.channels[2] && rgb.getColorSpaceType() == values.space;
        }
        case ColorCMYK: {
            const CMYKColor& cmyk = static_cast<const CMYKColor&>(*color);
            return sameBits(cmyk.getC(), values.channels[0]) &&
                   sameBits(cmyk.getM(), values.channels[1]) &&
                   sameBits(cmyk.getY(), values.channels[2]) &&
                   sameBits(cmyk.getK(), values.channels[3]);
        }
        case ColorGray:
            return static_cast<const GrayScaleColor&>(*color).getG() == values.channels[0];
    }
    return false;
}

const std::vector<std::uint8_t>* StateDigestMemo::find(const GraphicsState& state) const {
    if (!valid || !state.clip.empty()) {
        return nullptr;
    }
    float current[6];
    readTransform(state.transform, current);
    if (std::memcmp(current, transform, sizeof current) != 0) {
        return nullptr;
    }
    const Stroke* currentStroke = state.stroke.get();
    if (currentStroke != stroke.get()) {
        return nullptr;
    }
    if (currentStroke != nullptr &&
        (!sameBits(currentStroke->getOpacity(), strokeOpacity) ||
         !sameBrush(currentStroke->getBrush().get(), strokeBrush))) {
        return nullptr;
    }
    if (!sameBrush(state.fill.get(), fill)) {
        return nullptr;
    }
    const Font* currentFont = state.font.get();
    if (currentFont != font.get()) {
        return nullptr;
    }
    if (currentFont != nullptr) {
        const std::u16string& key = currentFont->getHashKey().units16();
        if (!sameBits(currentFont->getFontSize(), fontSize) || key.size() != fontKey.size() ||
            std::memcmp(key.data(), fontKey.data(), key.size() * sizeof(char16_t)) != 0) {
            return nullptr;
        }
    }
    return &bytes;
}

std::vector<std::uint8_t>& StateDigestMemo::startPacking() {
    valid = false;
    bytes.clear();
    return bytes;
}

void StateDigestMemo::remember(const GraphicsState& state) {
    if (!state.clip.empty()) {
        return;
    }
    readTransform(state.transform, transform);
    stroke = state.stroke;
    if (!stroke.isNull()) {
        strokeOpacity = stroke->getOpacity();
        // A stroke without a brush never gets here: packing its bytes throws.
        if (!readBrush(stroke->getBrush(), strokeBrush)) {
            return;
        }
    } else {
        strokeBrush = BrushValues();
    }
    if (!readBrush(state.fill, fill)) {
        return;
    }
    font = state.font;
    if (!font.isNull()) {
        fontSize = font->getFontSize();
        fontKey = font->getHashKey().units16();
    }
    valid = true;
}

}  // namespace Drawing
