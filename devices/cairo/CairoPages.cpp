// CairoPages: how the Cairo device's pages reach their files: PNG pages through our encoder,
// PDF bytes through the pending file.
#include "devices/cairo/CairoPages.h"

#include "core/ByteArray.h"
#include "drawing/raster/Bitmap.h"

#include "codecs/PngEncoder.h"
#include "devices/internal/PendingFile.h"

#include <cstdint>
#include <utility>

namespace Devices {

namespace {

const char* const kSource = "CairoPages";

}  // namespace

// Writes a page surface as PNG through our encoder. Pages are mostly flat colour: the Up filter
// and a low level compress them about as well as adaptive filtering at zlib's default, at a
// fraction of the time, and the bands a page shares with the page before (the static form of a
// variable-data job) are not compressed again. Opaque pages (all of them, painted white first)
// are written as RGB.
void cairoWritePagePng(cairo_surface_t* page,
                       const std::string& path,
                       float resolution,
                       Codecs::PngEncoder& encoder) {
    const int width = cairo_image_surface_get_width(page);
    const int height = cairo_image_surface_get_height(page);
    const int stride = cairo_image_surface_get_stride(page);
    const unsigned char* data = cairo_image_surface_get_data(page);
    bool opaque = true;
    for (int y = 0; y < height && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            if ((row[x] >> 24) != 255) {
                opaque = false;
                break;
            }
        }
    }
    const std::size_t channels = opaque ? 3 : 4;
    Core::ByteArray pixels(static_cast<std::size_t>(width) * height * channels);
    uint8_t* out = pixels.ptr();
    for (int y = 0; y < height; ++y) {
        // ARGB32 is a native-endian 32-bit word with premultiplied colour.
        const auto* row =
            reinterpret_cast<const uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < width; ++x, out += channels) {
            const uint32_t word = row[x];
            const uint32_t a = word >> 24;
            uint32_t r = (word >> 16) & 0xFF;
            uint32_t g = (word >> 8) & 0xFF;
            uint32_t b = word & 0xFF;
            if (!opaque) {
                r = a == 0 ? 0 : (r * 255 + a / 2) / a;
                g = a == 0 ? 0 : (g * 255 + a / 2) / a;
                b = a == 0 ? 0 : (b * 255 + a / 2) / a;
                out[3] = static_cast<uint8_t>(a);
            }
            out[0] = static_cast<uint8_t>(r);
            out[1] = static_cast<uint8_t>(g);
            out[2] = static_cast<uint8_t>(b);
        }
    }
    const Drawing::Bitmap bitmap(width, height, static_cast<int>(channels),
                                 Drawing::ColorSpace::getShared(Drawing::ColorSpaceTypeRGB),
                                 std::move(pixels));
    Codecs::EncodeOptions options;
    options.resolution = resolution;
    options.filter = Codecs::PngFilterUp;
    options.compressionLevel = 1;
    const Core::ByteArray png = encoder.encodeNext(bitmap, options);
    Internal::PendingFile file(path, "CairoOutputContext::endPage", kSource);
    file.write(reinterpret_cast<const char*>(png.ptr()), png.size());
    file.commit("CairoOutputContext::endPage");
}

// Cairo's PDF output goes through the pending file, so that its failures name the file and
// the system's reason, and a PDF that did not complete never has its name.
cairo_status_t cairoWritePdfBytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<Internal::PendingFile*>(closure);
    return file->write(reinterpret_cast<const char*>(data), length) ? CAIRO_STATUS_SUCCESS
                                                                    : CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace Devices
