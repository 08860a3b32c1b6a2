// Transform: a colour transform of the engine between profiles (or through a device link), for
// one input and one output pixel layout; shareable, and safe to run from many threads at once.
#ifndef CMS_TRANSFORM_H
#define CMS_TRANSFORM_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"

#include "cms/Profile.h"
#include "cms/RenderingIntent.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Cms {

/// How the pixels handed to a transform are laid out. 8-bit layouts interleave their channels
/// in the library's bitmap order; an alpha byte comes last and is copied untouched. Double
/// layouts hold one value a channel: RGB and gray in [0, 1], CMYK in percent [0, 100] and Lab
/// as L* [0, 100], a*, b* [-128, 127], as the engine takes them.
enum PixelLayout : int32_t {
    PixelLayoutGray8 = 0,
    PixelLayoutGrayA8 = 1,
    PixelLayoutRGB8 = 2,
    PixelLayoutRGBA8 = 3,
    PixelLayoutCMYK8 = 4,
    PixelLayoutCMYKA8 = 5,
    PixelLayoutGray16 = 6,
    PixelLayoutRGB16 = 7,
    PixelLayoutCMYK16 = 8,
    PixelLayoutLab16 = 9,
    PixelLayoutGrayDouble = 10,
    PixelLayoutRGBDouble = 11,
    PixelLayoutCMYKDouble = 12,
    PixelLayoutLabDouble = 13,
};

/// Bytes of one pixel in `layout`; throws `UnreacheableCodeException` for another value.
std::size_t pixelBytes(PixelLayout layout);
/// "RGB8", "CMYKA8", "LabDouble", ...
const char* layoutName(PixelLayout layout);

/// What a transform is built with besides its profiles and layouts.
struct TransformOptions {
    RenderingIntent intent = RenderingIntentPerceptual;
    bool blackPointCompensation = false;
};

class Transform : public Core::Object {
public:
    /// A transform through `profiles` in order: two or more device profiles, or a device link
    /// alone (links may also sit inside a longer chain). Throws `Exception` naming the profiles
    /// and layouts when a layout does not fit its end of the chain (an RGB layout for a CMYK
    /// profile), when a profile has a colour space no layout serves, or when the engine refuses
    /// the chain; `UnreacheableCodeException` for an unknown intent or layout. An intent a
    /// profile lacks falls back as the engine does and logs one warning saying so.
    static Core::SmartPtr<Transform> create(const std::vector<Core::SmartPtr<Profile>>& profiles,
                                            const TransformOptions& options,
                                            PixelLayout input,
                                            PixelLayout output);
    ~Transform() override;
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    /// Converts `count` pixels from `in` to `out`, which must not overlap; each holds
    /// `pixelBytes` of its layout a pixel. Safe from several threads at once.
    void apply(const void* in, void* out, std::size_t count) const;

    PixelLayout getInputLayout() const { return input; }
    PixelLayout getOutputLayout() const { return output; }
    /// The profiles, intent, black point compensation and layouts as one string: equal keys
    /// mean equal transforms.
    const std::string& getKey() const { return key; }
    /// The engine's handle, for code that calls the engine itself (benchmarks).
    void* getHandle() const { return handle; }

    /// The key `create` gives for these arguments, without building anything.
    static std::string makeKey(const std::vector<Core::SmartPtr<Profile>>& profiles,
                               const TransformOptions& options,
                               PixelLayout input,
                               PixelLayout output);

private:
    Transform(void* handle, PixelLayout input, PixelLayout output, const std::string& key);

    void* handle;
    PixelLayout input;
    PixelLayout output;
    std::string key;
};

}  // namespace Cms

#endif  // CMS_TRANSFORM_H
