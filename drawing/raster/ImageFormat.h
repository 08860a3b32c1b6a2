// ImageFormat: the encoded formats that recognition by leading bytes tells apart.
#ifndef DRAWING_IMAGEFORMAT_H
#define DRAWING_IMAGEFORMAT_H

#include <cstdint>

namespace Drawing {

/// The format of an image's bytes. The numbers are fixed: devices and stored data use them.
enum ImageFormat : int32_t {
    ImageFormatUnknown = 0,
    ImageFormatTIFF = 1,
    ImageFormatPNG = 2,
    ImageFormatPSD = 3,
    ImageFormatJPEG = 4,
    ImageFormatBMP = 5,
    ImageFormatGIF = 6,
    /// Windows metafile, placeable metafile or enhanced metafile.
    ImageFormatMetafile = 7,
    /// PostScript or EPS, text or binary header.
    ImageFormatEPS = 8,
    /// Pixels held in memory (`RAWImage`, `PremultipliedAlphaImage`); never recognised.
    ImageFormatRAW = 9,
    ImageFormatPDF = 10,
    ImageFormatGzip = 11,
};

}  // namespace Drawing

#endif  // DRAWING_IMAGEFORMAT_H
