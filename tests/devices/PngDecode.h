// PngDecode: reads PNG files through Cairo for the device tests, as straight-alpha RGBA.
#ifndef DRAWING_TESTS_PNGDECODE_H
#define DRAWING_TESTS_PNGDECODE_H

#include <cairo.h>
#include <cstdint>
#include <string>
#include <vector>

namespace DeviceTests {

struct DecodedPng {
    int width = 0;
    int height = 0;
    /// RGBA, straight alpha, rows top to bottom.
    std::vector<uint8_t> rgba;

    const uint8_t* at(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

/// False when Cairo cannot read the file as PNG.
inline bool decodePng(const std::string& path, DecodedPng& out) {
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_t* argb = surface;
    if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) {
        // RGB24 and the like: paint onto ARGB32 so that one reader serves all.
        argb =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                       cairo_image_surface_get_height(surface));
        cairo_t* cr = cairo_create(argb);
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    cairo_surface_flush(argb);
    out.width = cairo_image_surface_get_width(argb);
    out.height = cairo_image_surface_get_height(argb);
    const int stride = cairo_image_surface_get_stride(argb);
    const unsigned char* data = cairo_image_surface_get_data(argb);
    out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < out.width; ++x) {
            const uint32_t p = row[x];
            const uint32_t a = p >> 24;
            uint8_t* o = out.rgba.data() + (static_cast<std::size_t>(y) * out.width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = (p >> (16 - 8 * c)) & 0xFF;
                o[c] = static_cast<uint8_t>(a == 0 ? 0 : (v * 255 + a / 2) / a);
            }
            o[3] = static_cast<uint8_t>(a);
        }
    }
    cairo_surface_destroy(argb);
    return true;
}

}  // namespace DeviceTests

#endif  // DRAWING_TESTS_PNGDECODE_H
