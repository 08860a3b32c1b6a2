// PdfImages: raster images as image XObjects, each written once per document by its hash key.
// Pixels keep their colour space (RGB, CMYK, gray, indexed, ICC, one bit) and are deflated
// after PNG row filters; alpha becomes a soft mask; JPEG sources pass through unchanged, and
// converted JPEG sources are stored as JPEG again unless lossless images are asked for.
#ifndef DEVICES_PDFIMAGES_H
#define DEVICES_PDFIMAGES_H

#include <cstdint>
#include <map>
#include <string>

namespace Core {
class ByteArray;
}

namespace Drawing {
class Image;
}

namespace Devices {

/// How the PDF device stores image pixels.
struct PdfImageOptions {
    /// The JPEG quality (1 to 100) of images converted from JPEG files (colour, resolution),
    /// which are stored as JPEG again: their source was lossy already.
    int jpegQuality = 92;
    /// True stores every converted image losslessly (Flate), JPEG sources too.
    bool lossless = false;
    /// The zlib level (0 to 9) of the pixels stored losslessly. Photographs gain a few percent
    /// from 6 to 9 at several times the time; 4 deflates them three times faster than 6 for
    /// about 7% more bytes.
    int flateLevel = 4;
};

/// Throws `Core::Exception` naming `operation` for a JPEG quality outside 1 to 100 or a Flate
/// level outside 0 to 9.
void checkImageOptions(const PdfImageOptions& options, const char* operation);

class PdfColorSpaces;
class PdfWriter;

/// Writes image XObjects. One thread at a time.
class PdfImages {
public:
    PdfImages(PdfWriter& newWriter,
              PdfColorSpaces& newColorSpaces,
              const PdfImageOptions& newOptions = PdfImageOptions());

    PdfImages(const PdfImages&) = delete;
    PdfImages& operator=(const PdfImages&) = delete;

    /// The XObject of `image`, written on first use of its hash key (every time for an image
    /// without a key). Throws `Core::Exception` for an image without pixels, one whose bytes are
    /// shorter than its size needs, and one of more than 2^31 bytes of pixels.
    int image(Drawing::Image& image);
    /// The number of image XObjects written, soft masks not counted.
    int getWrittenCount() const { return writtenCount; }

private:
    /// Whether `image` is a converted JPEG source to be stored as JPEG again.
    bool reencodesAsJpeg(Drawing::Image& image, int depth) const;
    int writeJpeg(Drawing::Image& image,
                  const std::string& entries,
                  const Core::ByteArray& pixels,
                  int colors,
                  int width,
                  int height);
    // `data` holds the rows of `width` x `height` pixels of `colors` x `bits`.
    int writePixels(const std::string& entries,
                    const uint8_t* data,
                    int colors,
                    int bits,
                    int width,
                    int height);

    PdfWriter& writer;
    PdfColorSpaces& colorSpaces;
    PdfImageOptions options;
    std::map<std::string, int> written;
    int writtenCount;
};

}  // namespace Devices

#endif  // DEVICES_PDFIMAGES_H
