// EncodeOptions: the settings of the bitmap encoders (PNG, JPEG, TIFF), one record for all so
// that ImageWriter can pass them on whatever format a file name picks.
#ifndef CODECS_ENCODEOPTIONS_H
#define CODECS_ENCODEOPTIONS_H

#include <cstdint>

namespace Codecs {

/// How PNG rows are filtered before compression.
enum PngFilter : int32_t {
    /// Per row, the filter with the smallest sum of absolute differences: the smallest files.
    PngFilterAdaptive = 0,
    PngFilterNone = 1,
    PngFilterSub = 2,
    PngFilterUp = 3,
    PngFilterAverage = 4,
    PngFilterPaeth = 5,
};

/// How TIFF strips are compressed.
enum TiffCompression : int32_t {
    /// CCITT G4 for Monochrome bitmaps, Deflate for the others.
    TiffCompressionAuto = 0,
    TiffCompressionNone = 1,
    TiffCompressionLZW = 2,
    TiffCompressionDeflate = 3,
    TiffCompressionPackBits = 4,
    /// Monochrome bitmaps only.
    TiffCompressionG4 = 5,
};

/// Settings of the encoders; each reads the fields of its format.
struct EncodeOptions {
    /// Dots per inch written to the file (pHYs, JFIF density, resolution tags); 0 writes none.
    float resolution = 0;
    /// Monochrome bitmaps: true when a clear bit is white and a set bit dark, the form the
    /// library's dithering makes and its decoders return; false for the reverse.
    bool minIsWhite = true;
    /// PNG: deflate level, 0 (stored) to 9 (slowest, smallest); 6 is zlib's default.
    int compressionLevel = 6;
    PngFilter filter = PngFilterAdaptive;
    /// JPEG: quality 1 to 100.
    int quality = 90;
    /// JPEG: CMYK stored as YCCK (Adobe's transform 2) with the two chroma planes at half the
    /// resolution each way, as colour photographs are stored in RGB JPEG files: about two
    /// thirds of the bytes. Hard colour edges blur slightly; off, every plane is kept whole.
    bool subsampleCmyk = false;
    TiffCompression tiffCompression = TiffCompressionAuto;
};

}  // namespace Codecs

#endif  // CODECS_ENCODEOPTIONS_H
