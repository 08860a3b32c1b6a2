/*
 * Reads the pages of a TIFF held in memory through libtiff. The constructor walks the directories
 * once and records a frame for each, with size, resolution, and palette or profile. decodeFrame
 * opens the bytes again, goes to the wanted directory and fills a bitmap. Both call describe,
 * which maps the tags to a decoded layout and chooses the path: readStrips for layouts that can be
 * taken over sample by sample, readRGBA for the rest. The two calls must give the same result for
 * a page, since the colour space comes from the first and the pixels from the second.
 */
#include "codecs/TiffImage.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"

#include "codecs/internal/CodecSupport.h"
#include "codecs/internal/TiffFile.h"

#include <cstring>
#include <vector>

namespace Codecs {

using Core::ByteArray;
using Core::SmartPtr;
using Drawing::Bitmap;
using Internal::TiffFile;

namespace {

// What one directory says, and the bitmap layout it decodes to.
struct Page {
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t bitsPerSample = 1;
    uint16_t samplesPerPixel = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t inkSet = INKSET_CMYK;
    uint16_t extraCount = 0;
    bool associatedAlpha = false;
    bool tiled = false;
    // The decoded form.
    Drawing::ColorSpaceType type = Drawing::ColorSpaceTypeRGB;
    int channels = 3;  // bytes per pixel, alpha included; 0 for one bit
    bool alpha = false;
    bool viaRGBA = false;  // read through libtiff's RGBA interface
};

// Fills the raw tags first, then the decoded form. A case that returns has accepted the page for
// readStrips; a case that breaks falls through to the RGBA interface at the end.
void describe(TIFF* tiff, Page& p) {
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &p.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &p.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &p.planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &p.inkSet);
    // Photometric has no libtiff default, so a missing tag is replaced by a guess from the sample
    // count.
    if (TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &p.photometric) == 0) {
        p.photometric = p.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISWHITE;
    }
    uint16_t* extraTypes = nullptr;
    if (TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &p.extraCount, &extraTypes) != 0 &&
        p.extraCount > 0 && extraTypes != nullptr) {
        p.associatedAlpha = extraTypes[0] == EXTRASAMPLE_ASSOCALPHA;
    }
    p.tiled = TIFFIsTiled(tiff) != 0;

    const uint16_t bits = p.bitsPerSample;
    const bool wholeBytes = bits == 8 || bits == 16;
    // Scanline reading does not work on tiles, and with separate planes one row would hold one
    // component only. With a single sample the two planar forms are the same.
    const bool strips = !p.tiled && (p.planar == PLANARCONFIG_CONTIG || p.samplesPerPixel == 1);
    // At most one extra sample is taken off. RGB with two extras has 5 samples and gives 4 here,
    // so it fails the test for 3 and goes through RGBA.
    const int colour = static_cast<int>(p.samplesPerPixel) - (p.extraCount > 0 ? 1 : 0);
    p.alpha = p.extraCount > 0;
    switch (p.photometric) {
        case PHOTOMETRIC_MINISWHITE:
        case PHOTOMETRIC_MINISBLACK:
            if (strips && colour == 1 && p.samplesPerPixel <= 2 &&
                (bits == 1 || bits == 2 || bits == 4 || wholeBytes)) {
                if (bits == 1 && !p.alpha) {
                    p.type = Drawing::ColorSpaceTypeMonochrome;
                    p.channels = 0;
                    return;
                }
                // Gray of 2 or 4 bits with alpha is left to RGBA, because readStrips scales every
                // sample of such a row and inverts only the first.
                if (bits >= 8 || !p.alpha) {
                    p.type = Drawing::ColorSpaceTypeGrayScale;
                    p.channels = p.samplesPerPixel;
                    return;
                }
            }
            break;
        case PHOTOMETRIC_RGB:
            if (strips && colour == 3 && p.samplesPerPixel <= 4 && wholeBytes) {
                p.type = Drawing::ColorSpaceTypeRGB;
                p.channels = p.samplesPerPixel;
                return;
            }
            break;
        case PHOTOMETRIC_SEPARATED:
            // Other ink sets also use the separated photometric, but their four samples need not
            // be cyan, magenta, yellow and black.
            if (strips && colour == 4 && p.inkSet == INKSET_CMYK && p.samplesPerPixel <= 5 &&
                wholeBytes) {
                p.type = Drawing::ColorSpaceTypeCMYK;
                p.channels = p.samplesPerPixel;
                return;
            }
            break;
        case PHOTOMETRIC_PALETTE:
            if (strips && p.samplesPerPixel == 1 && bits <= 8 && (8 % bits) == 0) {
                p.type = Drawing::ColorSpaceTypeIndexed;
                p.channels = 1;
                p.alpha = false;
                return;
            }
            break;
        case PHOTOMETRIC_YCBCR:
            // libjpeg converts JPEG-compressed YCbCr to RGB on the way out.
            if (strips && p.compression == COMPRESSION_JPEG && p.samplesPerPixel == 3 &&
                bits == 8) {
                // This relies on readStrips asking for the RGB colour mode; without that, the
                // samples would still be YCbCr.
                p.type = Drawing::ColorSpaceTypeRGB;
                p.channels = 3;
                p.alpha = false;
                return;
            }
            break;
        default: break;
    }
    // What is left, such as tiles, separate planes or other photometrics, comes back from libtiff
    // as 8-bit RGB, so the layout no longer depends on the file's samples.
    p.viaRGBA = true;
    p.type = Drawing::ColorSpaceTypeRGB;
    p.channels = p.alpha ? 4 : 3;
}

// Sample `index` of a row of `bits`-bit samples, most significant first.
inline uint32_t sampleAt(const uint8_t* row, std::size_t index, int bits) {
    if (bits == 8) {
        return row[index];
    }
    if (bits == 16) {
        uint16_t value;
        std::memcpy(&value, row + index * 2, 2);  // libtiff hands out native byte order
        // Keeps the high byte: 0xABCD gives 0xAB.
        return value >> 8;
    }
    const std::size_t bit = index * static_cast<std::size_t>(bits);
    // For 4-bit samples, index 3 starts at bit 12, which is byte 1 with a shift of 8 - 4 - 4 = 0,
    // its low half. Samples of 1, 2 or 4 bits never cross a byte, so one byte is enough.
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

// The alpha lies right after the colour samples, at pixel[colour], and is itself left alone.
void unpremultiply(uint8_t* pixel, int colour) {
    const unsigned a = pixel[colour];
    for (int c = 0; c < colour; ++c) {
        // Adding a / 2 rounds to nearest: 64 at alpha 128 gives 16384 / 128 = 128. A colour above
        // its alpha would exceed the range, as 200 at alpha 100 gives 510, so it is capped at 255.
        // Alpha 0 holds no colour to recover and gives 0.
        pixel[c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (pixel[c] * 255u + a / 2) / a));
    }
}

// out must have the size that checkedFrameBytes gives for this page: packed rows for one bit,
// otherwise width times channels bytes per row.
void readStrips(const TiffFile& file, const Page& p, uint8_t* out) {
    TIFF* tiff = file.get();
    if (p.photometric == PHOTOMETRIC_YCBCR) {
        // Comes before the scanline size is asked for, since the mode changes it: RGB rows have
        // three full samples per pixel, subsampled YCbCr rows fewer bytes.
        TIFFSetField(tiff, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    std::vector<uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tiff)));
    const int width = static_cast<int>(p.width);
    const std::size_t monoRow = Internal::monochromeRowBytes(width);
    const bool flipGray = p.photometric == PHOTOMETRIC_MINISWHITE;
    const int bits = p.photometric == PHOTOMETRIC_YCBCR ? 8 : p.bitsPerSample;
    // The largest value of a sample once sampleAt has read it: 3 for 2 bits, 15 for 4, and 255 for
    // both 8 and 16.
    const uint32_t maxValue = (1u << (bits >= 8 ? 8 : bits)) - 1;
    for (uint32_t y = 0; y < p.height; ++y) {
        // An empty row means that libtiff could not give a scanline size, and there is no buffer
        // to read into.
        if (row.empty() || TIFFReadScanline(tiff, row.data(), y, 0) < 0) {
            file.fail("cannot read TIFF row " + std::to_string(y));
        }
        if (p.channels == 0) {
            // One bit: a set bit is dark, as MinIsWhite stores it.
            uint8_t* target = out + static_cast<std::size_t>(y) * monoRow;
            std::memcpy(target, row.data(), monoRow);
            if (!flipGray) {
                for (std::size_t i = 0; i < monoRow; ++i) {
                    target[i] = static_cast<uint8_t>(~target[i]);
                }
            }
            if ((width & 7) != 0) {
                // The unused low bits of the last byte are cleared after the inversion, which may
                // have set them. For width 10 the mask is 0xC0, which keeps 2 bits.
                target[monoRow - 1] &= static_cast<uint8_t>(0xFF00u >> (width & 7));
            }
            continue;
        }
        const std::size_t channels = static_cast<std::size_t>(p.channels);
        uint8_t* target = out + static_cast<std::size_t>(y) * width * channels;
        for (int x = 0; x < width; ++x) {
            uint8_t* pixel = target + static_cast<std::size_t>(x) * channels;
            for (std::size_t c = 0; c < channels; ++c) {
                uint32_t v = sampleAt(row.data(), static_cast<std::size_t>(x) * channels + c, bits);
                // Spreads gray over the full range: a 2-bit 2 becomes 2 * 255 / 3 = 170. Palette
                // indices also have few bits but must keep their values, hence the test of the
                // type.
                if (p.type == Drawing::ColorSpaceTypeGrayScale && bits < 8) {
                    v = v * 255 / maxValue;
                }
                // Only the gray sample is turned round; in a pixel with two channels the second is
                // alpha, which has no dark or light end.
                if (flipGray && c == 0) {
                    v = 255 - v;
                }
                pixel[c] = static_cast<uint8_t>(v);
            }
            if (p.alpha && p.associatedAlpha) {
                unpremultiply(pixel, p.channels - 1);
            }
        }
    }
}

void readRGBA(const TiffFile& file, const Page& p, uint8_t* out) {
    char why[1024] = {};
    // Asks first whether libtiff can convert the page at all, which also yields a reason for the
    // message.
    if (TIFFRGBAImageOK(file.get(), why) == 0) {
        file.fail(std::string("unsupported TIFF page: ") + why);
    }
    const std::size_t pixels = static_cast<std::size_t>(p.width) * p.height;
    // A second buffer of 4 bytes per pixel, because libtiff packs the four components into one
    // 32-bit value; the macros below take them apart.
    std::vector<uint32_t> rgba(pixels);
    // The top-left orientation puts the first row at the top, where the plain call would start at
    // the bottom. The final 0 tells libtiff not to stop at the first decoding error.
    if (TIFFReadRGBAImageOriented(file.get(), p.width, p.height, rgba.data(), ORIENTATION_TOPLEFT,
                                  0) == 0) {
        file.fail("cannot read TIFF page");
    }
    const std::size_t channels = static_cast<std::size_t>(p.channels);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint32_t v = rgba[i];
        uint8_t* pixel = out + i * channels;
        pixel[0] = static_cast<uint8_t>(TIFFGetR(v));
        pixel[1] = static_cast<uint8_t>(TIFFGetG(v));
        pixel[2] = static_cast<uint8_t>(TIFFGetB(v));
        // With three channels the alpha byte is dropped.
        if (channels == 4) {
            // libtiff's RGBA interface gives associated alpha.
            pixel[3] = static_cast<uint8_t>(TIFFGetA(v));
            unpremultiply(pixel, 3);
        }
    }
}

void openPage(const TiffFile& file, int frame) {
    if (!file.isOpen()) {
        file.fail("not a TIFF file libtiff can open");
    }
    // Directories count from 0, in the order in which the constructor added frames; the message
    // counts pages from 1.
    if (TIFFSetDirectory(file.get(), static_cast<tdir_t>(frame)) == 0) {
        file.fail("cannot read TIFF page " + std::to_string(frame + 1));
    }
}

}  // namespace

TiffImage::TiffImage(const ByteArray& bytes,
                     const Drawing::ImageSourceData& source,
                     const Core::String& name,
                     bool useProfile)
    : DecodedImage(Drawing::ImageFormatTIFF, source, bytes, name, useProfile) {
    TiffFile file(getSourceBytes().ptr(), getSourceBytes().size(), name);
    if (!file.isOpen()) {
        file.fail("not a TIFF file libtiff can open");
    }
    TIFF* tiff = file.get();
    // Opening the file has already read the first directory, so it is described before moving on.
    do {
        Page p;
        describe(tiff, p);
        // Rejects a bad size before the casts to int32_t; the byte count itself is not needed yet.
        Internal::checkedFrameBytes(p.width, p.height, p.channels, "TIFF", name);
        FrameInfo info;
        info.size = Drawing::Size(static_cast<int32_t>(p.width), static_cast<int32_t>(p.height));
        info.alpha = p.alpha;
        info.sourceDepth = p.bitsPerSample;
        float x = 0;
        float y = 0;
        uint16_t unit = RESUNIT_INCH;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
        if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &x) != 0 &&
            TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &y) != 0 && x > 0 && y > 0 &&
            (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
            // Pixels per centimetre become pixels per inch: 100 gives 254. A page without an
            // absolute unit keeps the FrameInfo defaults.
            const float perInch = unit == RESUNIT_CENTIMETER ? 2.54f : 1.0f;
            info.horizontalResolution = x * perInch;
            info.verticalResolution = y * perInch;
        }
        if (p.type == Drawing::ColorSpaceTypeIndexed) {
            uint16_t* red = nullptr;
            uint16_t* green = nullptr;
            uint16_t* blue = nullptr;
            // The three arrays belong to libtiff and hold good for the current directory only, so
            // the colours are copied out at once.
            if (TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) == 0) {
                file.fail("TIFF palette page without a colour map");
            }
            // The map holds 2^bits entries of 16 bits; their high bytes are the colours.
            Core::Vector<SmartPtr<Drawing::Color>> palette;
            // describe accepts palette pages of at most 8 bits, so this makes 256 entries at most,
            // one for every index a pixel can hold.
            for (uint32_t i = 0; i < (1u << p.bitsPerSample); ++i) {
                palette.push_back(new Drawing::RGBColor(static_cast<uint8_t>(red[i] >> 8),
                                                        static_cast<uint8_t>(green[i] >> 8),
                                                        static_cast<uint8_t>(blue[i] >> 8)));
            }
            info.space = new Drawing::IndexedColorSpace(palette);
        } else {
            info.space = Drawing::ColorSpace::getShared(p.type);
            uint32_t iccLength = 0;
            void* icc = nullptr;
            // A profile describes colour channels only, so alpha is taken off: CMYK with alpha has
            // 5 channels and gives 4.
            const int colour = p.channels == 0 ? 1 : p.channels - (p.alpha ? 1 : 0);
            if (p.type != Drawing::ColorSpaceTypeMonochrome &&
                TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &iccLength, &icc) != 0) {
                info.profile =
                    Internal::fittingProfile(static_cast<const uint8_t*>(icc), iccLength, colour);
            }
        }
        // Frames are added in directory order, which lets decodeFrame use its frame number as the
        // directory number.
        addFrame(info);
    } while (TIFFReadDirectory(tiff) != 0);
}

SmartPtr<Bitmap> TiffImage::decodeFrame(int frame) {
    const FrameInfo& info = getFrameInfo();
    // A new handle for each call, since the constructor's was closed when it returned; no libtiff
    // state is kept between decodes.
    TiffFile file(getSourceBytes().ptr(), getSourceBytes().size(), getName());
    openPage(file, frame);
    Page p;
    describe(file.get(), p);
    // The buffer is sized from this reading and the bitmap from the recorded frame, so a
    // difference would give a bitmap whose bytes do not fit it.
    if (p.width != static_cast<uint32_t>(info.size.width) ||
        p.height != static_cast<uint32_t>(info.size.height)) {
        file.fail("TIFF page changed size between reads");
    }
    ByteArray pixels(Internal::checkedFrameBytes(p.width, p.height, p.channels, "TIFF", getName()));
    if (p.viaRGBA) {
        readRGBA(file, p, pixels.ptr());
    } else {
        readStrips(file, p, pixels.ptr());
    }
    // The space, with any palette, is the one recorded by the constructor; the 0 for one-bit rows
    // becomes one channel.
    return new Bitmap(info.size.width, info.size.height, p.channels == 0 ? 1 : p.channels,
                      info.space, std::move(pixels));
}

}  // namespace Codecs
