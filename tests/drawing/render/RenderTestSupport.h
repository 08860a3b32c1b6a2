// Helpers of the render context tests: small images that log their frame selection, brushes that
// count their conversions, a setting held for one test, and the state push as trace lines.
#ifndef TESTS_DRAWING_RENDER_RENDERTESTSUPPORT_H
#define TESTS_DRAWING_RENDER_RENDERTESTSUPPORT_H

#include "core/Application.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/RenderContext.h"

#include "tests/support/RecordingOutputContext.h"

#include <string>
#include <vector>

namespace RenderTest {

using Core::SmartPtr;

inline SmartPtr<Drawing::ColorSpace> rgbSpace() {
    return Drawing::RGBColor().getColorSpace();
}
inline SmartPtr<Drawing::ColorSpace> graySpace() {
    return Drawing::GrayScaleColor().getColorSpace();
}
inline SmartPtr<Drawing::ColorSpace> cmykSpace() {
    return Drawing::CMYKColor().getColorSpace();
}

/// A zeroed bitmap image of the given pixel size, layout and resolution.
inline SmartPtr<Drawing::RAWImage> rawImage(int width,
                                            int height,
                                            int channels = 3,
                                            SmartPtr<Drawing::ColorSpace> space = rgbSpace(),
                                            float dpi = 72.0f) {
    return new Drawing::RAWImage(new Drawing::Bitmap(width, height, channels, space), false, false,
                                 dpi, dpi);
}

/// A raw RGB image that logs every frame selection, as images of decoders with several frames
/// do their work in `setCurrentFrame`.
class FrameImage : public Drawing::RAWImage {
public:
    FrameImage(int width, int height)
        : Drawing::RAWImage(
              new Drawing::Bitmap(width, height, 3, rgbSpace()), false, false, 72, 72) {}

    std::vector<std::string> events;
    int currentFrame = -1;

protected:
    void setCurrentFrame(int frame) override {
        events.push_back("setCurrentFrame(" + std::to_string(frame) + ")");
        currentFrame = frame;
    }
    void resetCurrentFrame() override {
        events.push_back("resetCurrentFrame()");
        currentFrame = -1;
    }
};

/// A solid brush that counts its conversions instead of converting.
class SpyBrush : public Drawing::SolidColorBrush {
public:
    explicit SpyBrush(const SmartPtr<Drawing::Color>& color, float opacity = 1.0f)
        : Drawing::SolidColorBrush(color, opacity) {}

    std::vector<std::string> conversions;

    void convertToGrayscale() override { conversions.push_back("grayscale"); }
    void convertToRGB() override { conversions.push_back("rgb"); }
    void convertToCMYK() override { conversions.push_back("cmyk"); }
};

/// A colour of the spot colour space.
inline SmartPtr<Drawing::Color> spotColor() {
    SmartPtr<Drawing::SpotColorFunction> function(new Drawing::ExponentialSpotColorFunction(
        new Drawing::RGBColorSpace(), new Drawing::RGBColor(255, 255, 255),
        new Drawing::RGBColor(0, 128, 0), 1));
    return new Drawing::SpotColor("Green Ink", 0.5f, function);
}

/// Sets a configuration value for the lifetime of the object, then removes it.
class ScopedSetting {
public:
    ScopedSetting(const char* settingKey, const char* value) : key(settingKey) {
        Core::Application::setConfigValue(key, value);
    }
    ~ScopedSetting() { Core::Application::removeConfigValue(key); }
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

private:
    Core::String key;
};

/// The five lines of a push of the default state.
inline std::vector<std::string> defaultPush() {
    return {"setTransform(1, 0, 0, 1, 0, 0)", "setFont(null)", "setFill(null)", "setStroke(null)",
            "setClip([])"};
}

/// `a` followed by `b`.
inline std::vector<std::string> concat(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// A render context over a new recording device whose construction calls are forgotten.
struct Rig {
    explicit Rig(Drawing::ImageFilter filter = Drawing::ImageFilter(), int outputType = 0)
        : device(new RecordingOutputContext(outputType)),
          context(new Drawing::RenderContext(device, filter)) {
        device->clear();
    }

    SmartPtr<RecordingOutputContext> device;
    SmartPtr<Drawing::RenderContext> context;
};

}  // namespace RenderTest

#endif  // TESTS_DRAWING_RENDER_RENDERTESTSUPPORT_H
