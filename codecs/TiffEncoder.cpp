/*
 * Writes one bitmap as a one-page TIFF held in memory. encode first settles the pixel model,
 * photometric, channel count and compression, refusing what does not fit before a file is started.
 * It then sets the tags, copies the rows through libtiff one by one and takes the finished bytes
 * from the TiffFile. The order of the tags matters, because libtiff interprets some of them by
 * those already set.
 */
#include "codecs/TiffEncoder.h"

#include "drawing/color/Color.h"

#include "codecs/internal/CodecSupport.h"
#include "codecs/internal/TiffFile.h"

#include <cmath>
#include <vector>

namespace Codecs {

using Core::ByteArray;
using Drawing::Bitmap;

namespace {

const char* const kSource = "TiffEncoder";

[[noreturn]] void refuse(const std::string& why) {
    Internal::fail("cannot write TIFF: " + why, Core::String(), kSource);
}

// Auto never fails, while an explicit G4 is checked against the bitmap, since that coding has only
// black and white runs. The refusing branches do not return.
uint16_t compressionOf(TiffCompression compression, bool monochrome) {
    switch (compression) {
        case TiffCompressionAuto:
            return monochrome ? COMPRESSION_CCITTFAX4 : COMPRESSION_ADOBE_DEFLATE;
        case TiffCompressionNone: return COMPRESSION_NONE;
        case TiffCompressionLZW: return COMPRESSION_LZW;
        case TiffCompressionDeflate: return COMPRESSION_ADOBE_DEFLATE;
        case TiffCompressionPackBits: return COMPRESSION_PACKBITS;
        case TiffCompressionG4:
            if (!monochrome) {
                refuse("CCITT G4 compresses one-bit images only");
            }
            return COMPRESSION_CCITTFAX4;
        default: refuse("unknown compression " + std::to_string(compression));
    }
}

}  // namespace

ByteArray TiffEncoder::encode(const Bitmap& bitmap, const EncodeOptions& options) {
    const std::size_t rowBytes = Internal::encodableRowBytes(bitmap, "TIFF", kSource);
    const int width = bitmap.getSize().width;
    const int height = bitmap.getSize().height;
    // Filled by pixelModel; if it stays empty, no profile tag is written.
    Core::ByteArray profile;
    const Drawing::ColorSpaceType type = Internal::pixelModel(bitmap, profile);
    const unsigned int channels = bitmap.getChannelCount();
    const bool monochrome = type == Drawing::ColorSpaceTypeMonochrome;
    uint16_t photometric = PHOTOMETRIC_RGB;
    // Colour components without alpha; the check after the switch compares the bitmap's channels
    // with it.
    unsigned int colour = 3;
    switch (type) {
        case Drawing::ColorSpaceTypeRGB: break;
        case Drawing::ColorSpaceTypeGrayScale:
            photometric = PHOTOMETRIC_MINISBLACK;
            colour = 1;
            break;
        case Drawing::ColorSpaceTypeCMYK:
            photometric = PHOTOMETRIC_SEPARATED;
            colour = 4;
            break;
        case Drawing::ColorSpaceTypeIndexed:
            // Two channels would otherwise pass the general check below as one colour component
            // plus alpha.
            if (channels != 1) {
                refuse("TIFF palettes carry no alpha; write PNG, or convert to RGBA first");
            }
            photometric = PHOTOMETRIC_PALETTE;
            colour = 1;
            break;
        case Drawing::ColorSpaceTypeMonochrome:
            photometric = options.minIsWhite ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
            colour = 1;
            break;
        default: refuse("the bitmap's colour space has no TIFF form");
    }
    // Room for one alpha channel and no more: RGB passes with 3 or 4 channels and is refused with
    // 5.
    if (channels != colour && channels != colour + 1) {
        refuse(std::to_string(channels) + " channels for " + std::to_string(colour) +
               " colour components");
    }
    const uint16_t compression = compressionOf(options.tiffCompression, monochrome);

    Internal::TiffFile file{Core::String("TIFF in memory")};
    if (!file.isOpen()) {
        file.fail("cannot start a TIFF file");
    }
    TIFF* tiff = file.get();
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(monochrome ? 1 : 8));
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(channels));
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression);
    TIFFSetField(tiff, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (photometric == PHOTOMETRIC_SEPARATED) {
        TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    }
    if (channels == colour + 1) {
        // Declares the alpha as unassociated, meaning that the colours are not multiplied by it,
        // so the samples can go out unchanged.
        const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    // The predictor tag belongs to the Deflate and LZW codecs, so libtiff knows it only after the
    // compression is set. It stores each sample as the difference from the pixel to its left, and
    // one-bit samples have no such form.
    if (!monochrome &&
        (compression == COMPRESSION_ADOBE_DEFLATE || compression == COMPRESSION_LZW)) {
        TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    // The comparison turns away zero, negatives and NaN, and isfinite turns away infinity. The
    // file then has no resolution tags.
    if (options.resolution > 0 && std::isfinite(options.resolution)) {
        TIFFSetField(tiff, TIFFTAG_XRESOLUTION, options.resolution);
        TIFFSetField(tiff, TIFFTAG_YRESOLUTION, options.resolution);
        TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    }
    if (!profile.empty()) {
        TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(profile.size()),
                     profile.ptr());
    }
    if (photometric == PHOTOMETRIC_PALETTE) {
        const auto& palette = bitmap.getPalette();
        if (palette.size() > 256) {
            refuse("a palette of " + std::to_string(palette.size()) + " colours");
        }
        // The colour map of an 8-bit image has 256 entries per component whatever the palette
        // holds; those past its end stay 0, which is black.
        std::vector<uint16_t> map[3] = {std::vector<uint16_t>(256), std::vector<uint16_t>(256),
                                        std::vector<uint16_t>(256)};
        for (std::size_t i = 0; i < palette.size(); ++i) {
            const Core::SmartPtr<Drawing::Color> rgb = palette[i]->toRGB();
            const auto& c = static_cast<const Drawing::RGBColor&>(*rgb);
            // 16-bit entries whose high byte is the colour, as readers take it.
            map[0][i] = static_cast<uint16_t>(c.getR() * 257);
            map[1][i] = static_cast<uint16_t>(c.getG() * 257);
            map[2][i] = static_cast<uint16_t>(c.getB() * 257);
        }
        TIFFSetField(tiff, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    // The default strip size is worked out from the row size, so width, bits and samples must be
    // set by now.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    const uint8_t* source = bitmap.getBuffer().getPtr(0);
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < height; ++y) {
        // libtiff may encode the row in place, so it gets a copy.
        std::copy(source + static_cast<std::size_t>(y) * rowBytes,
                  source + static_cast<std::size_t>(y + 1) * rowBytes, row.begin());
        // Rows go out from top to bottom without gaps, as the compressed codings need; a failed
        // row abandons the file.
        if (TIFFWriteScanline(tiff, row.data(), static_cast<uint32_t>(y), 0) < 0) {
            file.fail("cannot write TIFF row " + std::to_string(y));
        }
    }
    // Only after the last row, when the strips and the directory can be completed.
    const std::vector<uint8_t> bytes = file.finish();
    return ByteArray(bytes.data(), bytes.size());
}

}  // namespace Codecs
