// ColorManager: the module's colour management for render contexts and filters: everything to
// one output profile, device RGB taken as sRGB (settable), device gray as the built-in gray,
// device CMYK as the output profile (or one set), ICC colours and bitmaps from their own
// profile.
#ifndef CMS_COLORMANAGER_H
#define CMS_COLORMANAGER_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/render/ColorManagement.h"

#include "cms/Profile.h"
#include "cms/Transform.h"
#include "cms/TransformCache.h"

#include <map>
#include <mutex>
#include <unordered_map>

namespace Cms {

/// Converts to `output` with the given intent and black point compensation. Settings are made
/// before the manager is shared (set on a filter); after that it is used read-only and may be
/// used from several threads.
class ColorManager : public Drawing::ColorManagement {
public:
    /// Throws `Exception` when `output` is a device link, abstract or of a colour space
    /// without a library model or Lab, and `NullPointerException` for a null profile.
    ColorManager(const Core::SmartPtr<Profile>& output,
                 const TransformOptions& options,
                 TransformCache& cache = TransformCache::shared());
    ~ColorManager() override;

    /// What device RGB colours and bitmaps are taken to be; sRGB unless set. Null restores it.
    void setRGBSource(const Core::SmartPtr<Profile>& profile);
    /// What device gray is taken to be; the built-in gray unless set. Null restores it.
    void setGraySource(const Core::SmartPtr<Profile>& profile);
    /// What device CMYK is taken to be; the output profile when it is CMYK, else none, and then
    /// CMYK goes through the library's CMYK to RGB formula and on as device RGB.
    void setCMYKSource(const Core::SmartPtr<Profile>& profile);
    /// Threads for bitmaps of at least `kThreadedPixels` pixels; 0 (the default) uses every
    /// core. The result is the same bytes whatever the count.
    void setThreadCount(unsigned count) { threadCount = count; }
    static constexpr std::size_t kThreadedPixels = std::size_t{1} << 18;

    const Core::SmartPtr<Profile>& getOutputProfile() const { return output; }
    const TransformOptions& getOptions() const { return options; }

    Drawing::ColorSpaceType getTargetType() const override;
    Core::String getKey() const override;
    Core::SmartPtr<Drawing::Color> convertColor(
        const Core::SmartPtr<Drawing::Color>& color) const override;
    Core::SmartPtr<Drawing::Bitmap> convertBitmap(const Core::SmartPtr<Drawing::Bitmap>& bitmap,
                                                  bool keepAlpha,
                                                  bool minIsWhite) const override;

    /// The transform from `source` in `input` to the output profile in `output` layout, from
    /// the cache.
    Core::SmartPtr<Transform> transformFrom(const Core::SmartPtr<Profile>& source,
                                            PixelLayout input,
                                            PixelLayout outputLayout) const;
    /// The profile of an ICC colour space, opened once per space object.
    Core::SmartPtr<Profile> profileOf(const Core::SmartPtr<Drawing::ColorSpace>& space) const;

private:
    void forgetColors();
    // Which device source a remembered colour came from.
    enum DeviceSource : int32_t {
        DeviceSourceNone = 0,
        DeviceSourceRGB = 1,
        DeviceSourceGray = 2,
        DeviceSourceCMYK = 3,
    };
    // A device colour to convert, by where it came from.
    struct RememberedKey {
        DeviceSource source;
        double values[4];
        bool operator==(const RememberedKey& other) const;
    };
    struct RememberedHash {
        std::size_t operator()(const RememberedKey& key) const noexcept;
    };
    Core::SmartPtr<Drawing::Color> convertRemembered(const Core::SmartPtr<Profile>& source,
                                                     PixelLayout input,
                                                     const RememberedKey& key) const;
    Core::SmartPtr<Drawing::Color> convertDevice(const Core::SmartPtr<Profile>& source,
                                                 PixelLayout input,
                                                 const double* values,
                                                 DeviceSource remembered = DeviceSourceNone) const;
    Core::SmartPtr<Drawing::Color> convertICC(const Drawing::ICCColor& color) const;
    Core::SmartPtr<Drawing::Color> convertSpot(const Core::SmartPtr<Drawing::Color>& color) const;
    Core::SmartPtr<Drawing::Color> fromOutputValues(const double* values) const;
    Core::SmartPtr<Drawing::Bitmap> convertPixels(const Drawing::Bitmap& bitmap,
                                                  const Core::SmartPtr<Profile>& source,
                                                  bool sourceAlpha,
                                                  bool keepAlpha,
                                                  bool invert) const;
    Core::SmartPtr<Drawing::Bitmap> convertPalette(const Drawing::Bitmap& bitmap,
                                                   bool keepAlpha) const;
    Core::SmartPtr<Drawing::Bitmap> convertMonochrome(const Drawing::Bitmap& bitmap,
                                                      bool minIsWhite) const;
    Core::SmartPtr<Drawing::Bitmap> convertUnprofiledCMYK(
        const Core::SmartPtr<Drawing::Bitmap>& bitmap, bool keepAlpha) const;

    Core::SmartPtr<Profile> output;
    TransformOptions options;
    TransformCache& cache;
    Core::SmartPtr<Profile> rgbSource;
    Core::SmartPtr<Profile> graySource;
    Core::SmartPtr<Profile> cmykSource;
    // The space of the results when the output has no device model (Lab); null otherwise.
    Core::SmartPtr<Drawing::ColorSpace> outputSpace;
    unsigned threadCount;

    struct OpenedSpace {
        Core::SmartPtr<Drawing::ColorSpace> space;
        Core::SmartPtr<Profile> profile;
    };
    // Device colours converted so far: a job sets the same few colours on every page.
    static constexpr std::size_t kRememberedColors = 4096;
    mutable std::mutex rememberedLock;
    mutable std::unordered_map<RememberedKey, Core::SmartPtr<Drawing::Color>, RememberedHash>
        remembered;
    // Told apart in each thread's own small table of recent colours, which needs no lock;
    // changed whenever the remembered colours are forgotten.
    uint64_t identity;

    mutable std::mutex spacesLock;
    // Keyed by the space object, which the entry keeps alive so that the address stays its own.
    mutable std::map<const Drawing::ColorSpace*, OpenedSpace> spaces;
};

}  // namespace Cms

#endif  // CMS_COLORMANAGER_H
