// CairoImages: the image surfaces of one Cairo output (the page device and its fragments),
// kept by hash key so that the PDF writer stores an image's pixels once however often it is
// drawn.
#ifndef DEVICES_CAIROIMAGES_H
#define DEVICES_CAIROIMAGES_H

#include <cairo.h>
#include <string>
#include <utility>
#include <vector>

namespace Drawing {
class ColorManagement;
class Image;
}  // namespace Drawing

namespace Devices {

/// Image surfaces by hash key, the most recent few kept. One thread at a time.
class CairoImages {
public:
    CairoImages() = default;
    ~CairoImages();
    CairoImages(const CairoImages&) = delete;
    CairoImages& operator=(const CairoImages&) = delete;

    /// A new reference to the surface of `image`, its colours converted through `management`
    /// when it is not null; null for an image without pixels or beyond Cairo's 32767 pixels a
    /// side. A JPEG file that is not CMYK keeps its bytes for a PDF (not `raster`) to store.
    /// Throws `Core::Exception` when the pixel bytes are shorter than the size needs or Cairo
    /// cannot make the surface.
    cairo_surface_t* surface(Drawing::Image& image,
                             const Drawing::ColorManagement* management,
                             bool raster);

private:
    // Most recent last.
    std::vector<std::pair<std::string, cairo_surface_t*>> images;
};

}  // namespace Devices

#endif  // DEVICES_CAIROIMAGES_H
