// CairoImages: image surfaces of the Cairo device, made once per hash key: pixels converted
// for colour management, premultiplied as Cairo wants them, JPEG files kept for the PDF.
#include "devices/cairo/CairoImages.h"

#include "core/ByteArray.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/ColorManagement.h"

#include "codecs/DecodedImage.h"
#include "devices/internal/DeviceSupport.h"

#include <cstdlib>
#include <cstring>

namespace Devices {

using Core::SmartPtr;

namespace {

const char* const kSource = "CairoImages";
const std::size_t kImageCacheSize = 16;

}  // namespace

CairoImages::~CairoImages() {
    for (auto& entry : images) {
        cairo_surface_destroy(entry.second);
    }
}

cairo_surface_t* CairoImages::surface(Drawing::Image& image,
                                      const Drawing::ColorManagement* management,
                                      bool raster) {
    const std::string key = Internal::imageKey(image);
    for (std::size_t i = 0; !key.empty() && i < images.size(); ++i) {
        if (images[i].first == key) {
            return cairo_surface_reference(images[i].second);
        }
    }
    const Drawing::Size size = image.getSize();
    if (size.width <= 0 || size.height <= 0 || size.width > 32767 || size.height > 32767) {
        return nullptr;
    }
    // Decoded files hand out premultiplied pixels as they are; other images straight alpha.
    auto* decoded = dynamic_cast<Codecs::DecodedImage*>(&image);
    Core::ByteArray bgra;
    const SmartPtr<Drawing::Bitmap> proof =
        management == nullptr
            ? SmartPtr<Drawing::Bitmap>()
            : Internal::proofBitmap(image.getBitmap(0), image.getMinIsWhite(), management);
    if (!proof.isNull() && proof->getColorSpaceType() == Drawing::ColorSpaceTypeRGB) {
        bgra = Drawing::RAWImage(proof, false, true, 72, 72).getBGRAImage();
    } else {
        bgra = decoded != nullptr ? decoded->getBGRAImage(true) : image.getBGRAImage();
    }
    const std::size_t needed =
        static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4;
    if (bgra.size() < needed) {
        DEVICES_FAIL("image pixels hold " + std::to_string(bgra.size()) + " bytes, " +
                         std::to_string(size.width) + " x " + std::to_string(size.height) +
                         " needs " + std::to_string(needed),
                     kSource);
    }
    cairo_surface_t* pixels =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.width, size.height);
    if (cairo_surface_status(pixels) != CAIRO_STATUS_SUCCESS) {
        const cairo_status_t status = cairo_surface_status(pixels);
        cairo_surface_destroy(pixels);
        DEVICES_FAIL(std::string("image surface: ") + cairo_status_to_string(status), kSource);
    }
    cairo_surface_flush(pixels);
    unsigned char* data = cairo_image_surface_get_data(pixels);
    const int stride = cairo_image_surface_get_stride(pixels);
    const uint8_t* source = bgra.ptr();
    const bool premultiplied = decoded != nullptr;
    for (int y = 0; y < size.height; ++y) {
        // ARGB32 is a native-endian 32-bit word with premultiplied colour.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        const uint8_t* p = source + static_cast<std::size_t>(y) * size.width * 4;
        for (int x = 0; x < size.width; ++x, p += 4) {
            const uint32_t a = p[3];
            const uint32_t r = premultiplied ? p[2] : (p[2] * a + 127) / 255;
            const uint32_t g = premultiplied ? p[1] : (p[1] * a + 127) / 255;
            const uint32_t b = premultiplied ? p[0] : (p[0] * a + 127) / 255;
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(pixels);
    if (decoded != nullptr && !raster && decoded->getFormat() == Drawing::ImageFormatJPEG &&
        decoded->getFrameInfo().space->getType() != Drawing::ColorSpaceTypeCMYK) {
        // The PDF stores the JPEG file itself instead of recompressing the pixels; set once
        // the pixels are final, as Cairo drops mime data of a surface marked dirty.
        const Core::ByteArray& jpeg = decoded->getSourceBytes();
        auto* copy = static_cast<unsigned char*>(std::malloc(jpeg.size()));
        if (copy != nullptr) {
            std::memcpy(copy, jpeg.ptr(), jpeg.size());
            if (cairo_surface_set_mime_data(pixels, CAIRO_MIME_TYPE_JPEG, copy, jpeg.size(),
                                            std::free, copy) != CAIRO_STATUS_SUCCESS) {
                std::free(copy);
            }
        }
    }
    if (!key.empty()) {
        if (images.size() >= kImageCacheSize) {
            cairo_surface_destroy(images.front().second);
            images.erase(images.begin());
        }
        images.emplace_back(key, cairo_surface_reference(pixels));
    }
    return pixels;
}

}  // namespace Devices
