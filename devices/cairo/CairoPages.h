// CairoPages: writes the Cairo device's pages: a rasterised page as a PNG file, and the bytes
// of Cairo's PDF writer into the file being written.
#ifndef DEVICES_CAIROPAGES_H
#define DEVICES_CAIROPAGES_H

#include <cairo.h>
#include <string>

namespace Codecs {
class PngEncoder;
}

namespace Devices {

/// Writes the ARGB32 image surface `page` to `path` as PNG at `resolution` pixels per inch
/// through `encoder`, the series of pages it encodes; opaque pages as RGB. Throws
/// `Core::Exception` when the file cannot be written.
void cairoWritePagePng(cairo_surface_t* page,
                       const std::string& path,
                       float resolution,
                       Codecs::PngEncoder& encoder);
/// Cairo's write callback: `closure` is the `Internal::PendingFile` being written.
cairo_status_t cairoWritePdfBytes(void* closure, const unsigned char* data, unsigned int length);

}  // namespace Devices

#endif  // DEVICES_CAIROPAGES_H
