// ImageFilter: how a render context converts what it draws (to grayscale, RGB, CMYK or not at
// all) and the resolution images are resampled to, with its short text form.
#ifndef DRAWING_IMAGEFILTER_H
#define DRAWING_IMAGEFILTER_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/render/ColorManagement.h"

#include <cstdint>

namespace Drawing {

class Image;

/// A plain value: colour conversion and target image resolution in dots per inch, where exactly
/// -1 means no resampling.
class DRAWING_API ImageFilter {
public:
    enum Type : int32_t {
        ConvertToGrayscale = 0,
        ConvertToRGB = 1,
        ConvertToCMYK = 2,
        NoConversion = 3,
    };

    /// The given conversion, without resampling.
    explicit ImageFilter(Type filterType = NoConversion) : type(filterType), resolution(-1) {}

    Type getType() const { return type; }
    /// True for `NoConversion` with a resolution of exactly -1 and no colour management.
    bool isDefault() const;
    /// Compares the conversion only (the type, and the colour management by its key); the
    /// resolution takes no part.
    bool operator==(const ImageFilter& other) const;
    bool operator!=(const ImageFilter& other) const { return !(*this == other); }

    /// "convert-to-grayscale()", "convert-to-rgb()" or "convert-to-cmyk()"; empty for
    /// `NoConversion` and any other value. The resolution is never written.
    Core::String toString() const;

    /// Reads pieces separated by ";" into `filter`, starting from the default: the three
    /// conversion texts and "resample(dpi)"; other pieces, and "resample" without a closing
    /// parenthesis, are ignored with a warning naming each, and a later piece overrides an
    /// earlier one. Returns false, with resolution -1 and the rest unread, when the text in the
    /// parentheses is no number.
    static bool parseFilter(ImageFilter& filter, const Core::String& text);
    /// The filter of `text`, read as `parseFilter` reads it but refusing the whole text for any
    /// piece that is not exactly a conversion or "resample(dpi)" with a finite dpi above 0:
    /// throws `Exception` ("ImageFilter") naming the piece. Empty pieces are allowed.
    static ImageFilter parseStrict(const Core::String& text);

    /// Everything of this filter that changes what `convertImage` makes of an image: "gray",
    /// "rgb", "cmyk" or "none", then "@" and the resolution when there is one, then " managed "
    /// and the colour management's key when there is one. A conversion
    /// that gains a setting must add it here, or converted images of different settings would
    /// share a key.
    Core::String getKey() const;
    /// The hash key of `convertImage(image)`: the image's own key, what the conversion reads
    /// besides its pixels (size, colour space, alpha, flags, resolutions) and `getKey()`; empty
    /// when the image has no key, so that the result is named by a digest of its pixels.
    /// `frame` is the frame the image has selected, which the key names for an image of
    /// several frames: they all share the image's key.
    Core::String getResultKey(Image& image, int frame = 0) const;

    /// Colour management for everything this filter converts: when set, colours and images go
    /// to its target model through it, whatever `type` says, and `type` only names the intent
    /// of the job. Null (the default) converts by the library's formulas.
    void setColorManagement(const Core::SmartPtr<ColorManagement>& management) {
        colorManagement = management;
    }
    const Core::SmartPtr<ColorManagement>& getColorManagement() const { return colorManagement; }

    /// The image as this filter wants it: `image` itself for the default filter, otherwise a
    /// new `ConvertedImage` (a `RAWImage` keyed by `getResultKey`) converted by the colour
    /// management when set, else by `type`, and, unless the resolution is -1, resampled to it.
    /// The source is never changed. A null image throws `NullPointerException`, an unknown type
    /// `UnreacheableCodeException` ("ImageFilter"), and a source resolution of 0 or below, a
    /// target size beyond 32-bit pixels or beyond the pixel budget, `Exception`, all before any
    /// pixel is allocated. `frame` names the frame the image has selected, as for
    /// `getResultKey`.
    Core::SmartPtr<Image> convertImage(Core::SmartPtr<Image> image, int frame = 0) const;

    /// The most pixels (width x height) a resampled image may have, for every filter of the
    /// process; 2^28 unless set. A budget below 1 throws `Exception` ("ImageFilter").
    static void setPixelBudget(std::int64_t pixels);
    static std::int64_t getPixelBudget();

    Type type;
    float resolution;
    Core::SmartPtr<ColorManagement> colorManagement;
};

}  // namespace Drawing

#endif  // DRAWING_IMAGEFILTER_H
