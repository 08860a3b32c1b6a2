// SvgImages: encodes images once per hash key. Photographs are tried with two PNG filter
// choices, since each is written once per document.
#include "devices/svg/SvgImages.h"

#include "core/ByteArray.h"
#include "core/Encoder.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/Image.h"
#include "drawing/render/ColorManagement.h"

#include "codecs/DecodedImage.h"
#include "codecs/PngEncoder.h"
#include "devices/internal/DeviceSupport.h"

#include <utility>

namespace Devices {

using Core::SmartPtr;

namespace {

const std::size_t kImageCacheSize = 8;

// A data URI of the image: JPEG files as they are, everything else as compressed PNG.
std::string imageUri(Drawing::Image& image, const Drawing::ColorManagement* management) {
    auto* decoded = dynamic_cast<Codecs::DecodedImage*>(&image);
    if (decoded != nullptr && decoded->getFormat() == Drawing::ImageFormatJPEG) {
        const Core::ByteArray& jpeg = decoded->getSourceBytes();
        return "data:image/jpeg;base64," +
               Core::Encoder::encodeBase64(jpeg.ptr(), jpeg.size()).toUTF8();
    }
    Codecs::EncodeOptions options;
    // Monochrome bitmaps carry no meaning of their bits; the image says which is white.
    options.minIsWhite = image.getMinIsWhite();
    SmartPtr<Drawing::Bitmap> bitmap =
        decoded != nullptr ? decoded->getFrameBitmap() : image.getBitmap(0);
    if (management != nullptr) {
        // The embedded profile, which the frame bitmap leaves aside, is what to convert from.
        bitmap = Internal::proofBitmap(image.getBitmap(0), image.getMinIsWhite(), management);
    }
    const Drawing::ColorSpaceType type = bitmap->getColorSpaceType();
    if (type != Drawing::ColorSpaceTypeRGB && type != Drawing::ColorSpaceTypeGrayScale &&
        type != Drawing::ColorSpaceTypeIndexed && type != Drawing::ColorSpaceTypeMonochrome) {
        // CMYK and profile spaces: the image's own RGB form.
        const Drawing::Size size = image.getSize();
        Core::ByteArray rgba = image.getBGRAImage();
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
            std::swap(rgba.ptr()[i], rgba.ptr()[i + 2]);
        }
        bitmap = new Drawing::Bitmap(size.width, size.height, 4,
                                     Drawing::ColorSpace::getShared(Drawing::ColorSpaceTypeRGB),
                                     std::move(rgba));
    }
    // Photographs often come out smaller with the Sub filter throughout than with a choice per
    // row; each image is written once per document, so both are tried at the highest level.
    options.compressionLevel = 9;
    Core::ByteArray png = Codecs::PngEncoder::encode(*bitmap, options);
    options.filter = Codecs::PngFilterSub;
    Core::ByteArray sub = Codecs::PngEncoder::encode(*bitmap, options);
    if (sub.size() < png.size()) {
        png = std::move(sub);
    }
    return "data:image/png;base64," + Core::Encoder::encodeBase64(png.ptr(), png.size()).toUTF8();
}

}  // namespace

std::string SvgImages::uri(Drawing::Image& image, const Drawing::ColorManagement* management) {
    const std::string key = Internal::imageKey(image);
    for (std::size_t i = 0; !key.empty() && i < images.size(); ++i) {
        if (images[i].first == key) {
            return images[i].second;
        }
    }
    const Drawing::Size size = image.getSize();
    if (size.width <= 0 || size.height <= 0) {
        return std::string();
    }
    std::string encoded = imageUri(image, management);
    if (!key.empty()) {
        if (images.size() >= kImageCacheSize) {
            images.erase(images.begin());
        }
        images.emplace_back(key, encoded);
    }
    return encoded;
}

}  // namespace Devices
