// PdfImages: raster images as image XObjects, each written once per document by its hash key.
// Pixels keep their colour space (RGB, CMYK, gray, indexed, ICC, one bit) and are deflated
// after PNG row filters; alpha becomes a soft mask; JPEG sources pass through unchanged.
#ifndef DEVICES_PDFIMAGES_H
#define DEVICES_PDFIMAGES_H

#include <cstdint>
#include <map>
#include <string>

namespace Drawing {
class Image;
}

namespace Devices {

class PdfColorSpaces;
class PdfWriter;

/// Writes image XObjects. One thread at a time.
class PdfImages {
public:
    PdfImages(PdfWriter& newWriter, PdfColorSpaces& newColorSpaces);

    PdfImages(const PdfImages&) = delete;
    PdfImages& operator=(const PdfImages&) = delete;

    /// The XObject of `image`, written on first use of its hash key (every time for an image
    /// without a key). Throws `Core::Exception` for an image without pixels, one whose bytes are
    /// shorter than its size needs, and one of more than 2^31 bytes of pixels.
    int image(Drawing::Image& image);
    /// The number of image XObjects written, soft masks not counted.
    int getWrittenCount() const { return writtenCount; }

private:
    int writePixels(const std::string& entries,
                    const std::string& data,
                    int colors,
                    int bits,
                    int width,
                    int height);

    PdfWriter& writer;
    PdfColorSpaces& colorSpaces;
    std::map<std::string, int> written;
    int writtenCount;
};

}  // namespace Devices

#endif  // DEVICES_PDFIMAGES_H
