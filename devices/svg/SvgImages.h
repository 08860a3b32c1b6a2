// SvgImages: the images of an SVG output as data URIs, JPEG files embedded as they are and
// everything else as compressed PNG, kept by hash key for the device and its fragments.
#ifndef DEVICES_SVGIMAGES_H
#define DEVICES_SVGIMAGES_H

#include <string>
#include <utility>
#include <vector>

namespace Drawing {
class ColorManagement;
class Image;
}  // namespace Drawing

namespace Devices {

/// The encoded images of one output. One thread at a time.
class SvgImages {
public:
    /// The data URI of `image`, its colours converted through `management` when it is not
    /// null; empty for an image without pixels. The last few images with a hash key are kept,
    /// so that an image drawn on every page is encoded once.
    std::string uri(Drawing::Image& image, const Drawing::ColorManagement* management);

private:
    // Encoded images by hash key, most recent last.
    std::vector<std::pair<std::string, std::string>> images;
};

}  // namespace Devices

#endif  // DEVICES_SVGIMAGES_H
