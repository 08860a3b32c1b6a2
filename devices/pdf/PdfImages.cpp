// PdfImages: the pixel layouts come from the image's own colour bitmap where PDF can hold its
// colour space as it is; anything else (spot, unknown spaces, depths other than 8) goes through
// the image's BGRA form as RGB with alpha.
#include "devices/pdf/PdfImages.h"

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/ConvertedImage.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/ImageFormat.h"

#include "codecs/DecodedImage.h"
#include "codecs/JpegEncoder.h"
#include "codecs/PngRowFilter.h"
#include "devices/internal/DeviceSupport.h"
#include "devices/pdf/PdfColorSpaces.h"
#include "devices/pdf/PdfDeflater.h"
#include "devices/pdf/PdfSyntax.h"
#include "devices/pdf/PdfWriter.h"

#include <vector>

namespace Devices {

using Core::SmartPtr;

namespace {

const char* const kSource = "PdfImages";
// The size check in `image` divides this by five, which caps a picture at 429,496,729 pixels: four
// colour bytes and one alpha byte for each pixel then stay within 2 GiB.
const std::size_t kMaxPixelBytes = static_cast<std::size_t>(1) << 31;

// The row filter and the pixel loops read through bare pointers with no bound of their own, so
// each buffer has to pass here first. Only a shortfall fails; surplus bytes are accepted and left
// unread. `what` is a plural noun that completes the message, such as "colour bytes".
void requireBytes(std::size_t held, std::size_t needed, const char* what) {
    if (held < needed) {
        DEVICES_FAIL(std::string("drawImage: the image's ") + what + " hold " +
                         std::to_string(held) + " bytes; its size needs " + std::to_string(needed),
                     kSource);
    }
}

void requireBytes(const Core::ByteArray& bytes, std::size_t needed, const char* what) {
    requireBytes(bytes.size(), needed, what);
}

}  // namespace

// Both ranges include their ends, so quality 1 and level 0 pass while quality 0 fails. The quality
// is checked even when `lossless` means it will not be used. `operation` opens the message, so
// that it names the caller.
void checkImageOptions(const PdfImageOptions& options, const char* operation) {
    if (options.jpegQuality < 1 || options.jpegQuality > 100) {
        DEVICES_FAIL(std::string(operation) + ": the JPEG quality " +
                         std::to_string(options.jpegQuality) + " is outside 1 to 100",
                     kSource);
    }
    if (options.flateLevel < 0 || options.flateLevel > 9) {
        DEVICES_FAIL(std::string(operation) + ": the Flate level " +
                         std::to_string(options.flateLevel) + " is outside 0 to 9",
                     kSource);
    }
}

PdfImages::PdfImages(PdfWriter& newWriter,
                     PdfColorSpaces& newColorSpaces,
                     const PdfImageOptions& newOptions)
    : writer(newWriter), colorSpaces(newColorSpaces), options(newOptions), writtenCount(0) {
    // `writeJpeg` and `writePixels` hand these values on without looking at them again, so a bad
    // one has to fail at construction.
    checkImageOptions(options, "PdfImages");
}

// True for pixels that a conversion took from a JPEG source and that are still 8-bit RGB, CMYK or
// gray. They have been through JPEG's loss once already, so another lossy pass is accepted unless
// `lossless` is set. `image` asks twice, once to pick where the pixels are read and once to pick
// the writer, and both answers must agree.
bool PdfImages::reencodesAsJpeg(Drawing::Image& image, int depth) const {
    const auto* converted = dynamic_cast<const Drawing::ConvertedImage*>(&image);
    if (options.lossless || converted == nullptr ||
        converted->getSourceFormat() != Drawing::ImageFormatJPEG || depth != 8) {
        return false;
    }
    const SmartPtr<Drawing::ColorSpace> space = image.getColorSpace();
    // An image without a colour space counts as None, which matches none of the types accepted
    // below.
    const Drawing::ColorSpaceType type =
        space.isNull() ? Drawing::ColorSpaceTypeNone : space->getType();
    return type == Drawing::ColorSpaceTypeRGB || type == Drawing::ColorSpaceTypeCMYK ||
           type == Drawing::ColorSpaceTypeGrayScale;
}

// Encodes `pixels` afresh and returns the number of the new image object. The caller must have
// checked that `pixels` holds every row; `entries` supplies the colour space, the bit depth and
// any soft mask. `colors` is 1, 3 or 4, since `reencodesAsJpeg` lets no other layout through.
int PdfImages::writeJpeg(Drawing::Image& image,
                         const std::string& entries,
                         const Core::ByteArray& pixels,
                         int colors,
                         int width,
                         int height) {
    const Drawing::Bitmap bitmap(width, height, colors, image.getColorSpace(), pixels);
    Codecs::EncodeOptions encoding;
    encoding.quality = options.jpegQuality;
    // The source was a JPEG file, whose chroma was most likely halved already.
    encoding.subsampleCmyk = true;
    const Core::ByteArray jpeg = Codecs::JpegEncoder::encode(bitmap, encoding);
    // The encoder stores CMYK inverted, under Adobe's marker; PDF readers take DCT samples as
    // they are, so the decode array turns them back.
    const std::string decode = colors == 4 ? "/Decode[1 0 1 0 1 0 1 0]" : "";
    // JPEG data gains nothing from packing, so it is off and the filter is named here. `entries`
    // never brings a Decode of its own for four colours, as `image` sets one for gray and
    // monochrome only; the dictionary therefore never holds two.
    return writer.addStream("/Type/XObject/Subtype/Image/Width " + std::to_string(width) +
                                "/Height " + std::to_string(height) + entries + decode,
                            std::string(reinterpret_cast<const char*>(jpeg.ptr()), jpeg.size()),
                            PdfWriter::PackingNone, "/DCTDecode");
}

// Writes raw samples as a Flate stream with PNG row prediction and returns the object's number. It
// serves pictures and their soft masks alike. `data` must hold `height` rows, each rounded up to
// whole bytes, with no further padding between them.
int PdfImages::writePixels(
    const std::string& entries, const uint8_t* data, int colors, int bits, int width, int height) {
    // Rows end on a byte boundary: 10 pixels of one 1-bit colour take (10 + 7) / 8 = 2 bytes, and
    // 10 RGB pixels at 8 bits take (240 + 7) / 8 = 30.
    const std::size_t rowBytes =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(colors * bits) + 7) / 8;
    // PNG filters compare a byte with the one this far to its left, the same component of the
    // previous pixel: 3 for 8-bit RGB, 4 for CMYK. Samples smaller than a byte use 1, as PNG
    // prescribes.
    const std::size_t pixelBytes = bits >= 8 ? static_cast<std::size_t>(colors * bits / 8) : 1;
    // The pixels are read where they are and the filtered rows deflated where they are: a
    // large image costs one buffer of its size beyond the pixels themselves.
    const std::vector<uint8_t> rows = Codecs::PngRowFilter::filterImage(
        data, rowBytes, static_cast<std::size_t>(height), pixelBytes);
    std::string deflated;
    PdfDeflater(options.flateLevel)
        .deflate(reinterpret_cast<const char*>(rows.data()), rows.size(), deflated);
    // The data is deflated already, so the writer must not pack it again. Predictor 15 tells
    // readers that each row begins with a byte naming its PNG filter; they work out the row length
    // from Colors, BitsPerComponent and Columns, so these must match the values used for filtering
    // or the picture comes out scrambled.
    return writer.addStream("/Type/XObject/Subtype/Image/Width " + std::to_string(width) +
                                "/Height " + std::to_string(height) + entries,
                            deflated, PdfWriter::PackingNone, "/FlateDecode",
                            "<</Predictor 15/Colors " + std::to_string(colors) +
                                "/BitsPerComponent " + std::to_string(bits) + "/Columns " +
                                std::to_string(width) + ">>");
}

// Returns the object number of the picture, writing it unless the same one was written before.
// Three routes are tried in order: a JPEG file's own bytes, the image's colour samples in a space
// PDF can hold, and last the BGRA form. `object` stays 0 until a route has written the picture,
// and `colors` stays 0 when the samples cannot be used directly.
int PdfImages::image(Drawing::Image& image) {
    // An image's key identifies its bytes; the same bytes read in another space, size or
    // palette are another picture.
    const Drawing::Size size = image.getSize();
    const SmartPtr<Drawing::ColorSpace> space = image.getColorSpace();
    const Drawing::ColorSpaceType type =
        space.isNull() ? Drawing::ColorSpaceTypeNone : space->getType();
    // An empty key means the image cannot be recognised again: it skips the lookup and is written
    // each time. Otherwise a key "k" of a 640 x 480 image grows to "k|640x480|", then the type's
    // number and "w" or "b".
    std::string key = Internal::imageKey(image);
    if (!key.empty()) {
        key += "|" + std::to_string(size.width) + "x" + std::to_string(size.height) + "|" +
               std::to_string(static_cast<int>(type)) + (image.getMinIsWhite() ? "w" : "b");
        const auto* palette = dynamic_cast<const Drawing::IndexedColorSpace*>(space.get());
        if (palette != nullptr && palette->getPalette().size() > 0 &&
            palette->getPalette().size() <= 256) {
            // Palettes are told apart by the object number of their colour space, so that space is
            // requested before the lookup, even when the picture turns out to be written already.
            key += "|" + std::to_string(colorSpaces.indexedSpace(palette->getPalette()));
        }
        auto found = written.find(key);
        if (found != written.end()) {
            return found->second;
        }
    }
    // This has to come before the casts below, where a negative size would turn into a huge
    // unsigned one.
    if (size.width <= 0 || size.height <= 0) {
        DEVICES_FAIL("drawImage: the image has " + std::to_string(size.width) + " x " +
                         std::to_string(size.height) + " pixels",
                     kSource);
    }
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(size.height);
    // For example, 20,000 x 20,000 is 400,000,000 pixels and passes; 21,000 x 21,000 is
    // 441,000,000 and fails.
    if (width * height > kMaxPixelBytes / 5) {
        DEVICES_FAIL("drawImage: an image of " + std::to_string(size.width) + " x " +
                         std::to_string(size.height) + " pixels is too large",
                     kSource);
    }
    const std::string dimensions =
        "/Width " + std::to_string(size.width) + "/Height " + std::to_string(size.height);

    const int depth = image.getColorDepth();

    int object = 0;
    // Encoded JPEG data is already as compact as it gets; CMYK JPEGs are decoded, since their
    // inversion convention cannot be told from the colour space alone.
    if (image.getFormat() == Drawing::ImageFormatJPEG &&
        (type == Drawing::ColorSpaceTypeRGB || type == Drawing::ColorSpaceTypeGrayScale)) {
        // The stated format is not enough: the bytes themselves must be recognised as JPEG. If
        // they are empty or something else, `object` stays 0 and the picture is written from its
        // pixels below.
        const Core::ByteArray bytes = image.getBytes();
        if (bytes.size() > 0 &&
            Drawing::Image::getFormat(bytes.ptr(), static_cast<unsigned int>(bytes.size())) ==
                Drawing::ImageFormatJPEG) {
            colorSpaces.requireDeviceSpace(type == Drawing::ColorSpaceTypeRGB ? 3 : 1,
                                           "a JPEG image");
            object = writer.addStream(
                "/Type/XObject/Subtype/Image" + dimensions + "/ColorSpace " +
                    (type == Drawing::ColorSpaceTypeRGB ? "/DeviceRGB" : "/DeviceGray") +
                    "/BitsPerComponent 8",
                std::string(reinterpret_cast<const char*>(bytes.ptr()), bytes.size()),
                PdfWriter::PackingNone, "/DCTDecode");
        }
    }

    int colors = 0;
    std::string spaceText;
    std::string decode;
    int bits = 8;
    switch (type) {
        case Drawing::ColorSpaceTypeRGB:
            colors = 3;
            spaceText = "/DeviceRGB";
            break;
        case Drawing::ColorSpaceTypeCMYK:
            colors = 4;
            spaceText = "/DeviceCMYK";
            break;
        case Drawing::ColorSpaceTypeGrayScale:
        case Drawing::ColorSpaceTypeMonochrome:
            colors = 1;
            spaceText = "/DeviceGray";
            // Monochrome packs eight pixels to a byte, so a row 100 pixels wide takes 13 bytes.
            bits = type == Drawing::ColorSpaceTypeMonochrome ? 1 : 8;
            // PDF reads 0 as black; images whose 0 is white are decoded the other way.
            if (image.getMinIsWhite()) {
                decode = "/Decode[1 0]";
            }
            break;
        case Drawing::ColorSpaceTypeIndexed: {
            const auto* indexed = dynamic_cast<const Drawing::IndexedColorSpace*>(space.get());
            if (indexed != nullptr) {
                // Each pixel is one palette index, hence a single component whatever the palette's
                // colours are.
                colors = 1;
                spaceText = PdfSyntax::reference(colorSpaces.indexedSpace(indexed->getPalette()));
            }
            break;
        }
        case Drawing::ColorSpaceTypeICC: {
            const auto* icc = dynamic_cast<const Drawing::ICCColorSpace*>(space.get());
            // A result of 0 means there is no usable profile object; `colors` then stays 0 and the
            // picture goes through BGRA.
            const int iccObject = icc != nullptr ? colorSpaces.iccSpace(*icc) : 0;
            if (iccObject != 0) {
                colors = icc->getComponentsCount();
                spaceText = PdfSyntax::reference(iccObject);
            }
            break;
        }
        default: break;
    }
    // Indexed bitmaps give no colour bytes apart from their alpha; those go through BGRA.
    if (depth != bits ||
        (type == Drawing::ColorSpaceTypeIndexed && colors != 0 && image.hasAlpha())) {
        // An RGB image of depth 16, for instance, does not match the 8 bits set above, so its
        // samples are passed over in favour of BGRA. A JPEG already written is unaffected, because
        // that route also requires `object` to be 0.
        colors = 0;
    }
    const bool monochrome = type == Drawing::ColorSpaceTypeMonochrome;
    // The BGRA route builds its own mask from the fourth byte, so this covers only samples that
    // are used directly.
    const bool alpha = !monochrome && colors != 0 && image.hasAlpha();
    std::string smask;
    if (colors != 0 && (spaceText == "/DeviceRGB" || spaceText == "/DeviceCMYK")) {
        // Asking first means the description is put together only when the space is refused.
        if (!colorSpaces.allowsDeviceSpace(colors)) {
            const std::string what = "an image of " + std::to_string(size.width) + " x " +
                                     std::to_string(size.height) + " pixels";
            colorSpaces.requireDeviceSpace(colors, what.c_str());
        }
    } else if (colors == 0 && object == 0) {
        // The BGRA route writes DeviceRGB whatever the source space was, so RGB is what must be
        // permitted here.
        colorSpaces.requireDeviceSpace(3, "an image drawn through its RGB pixels");
    }
    if (colors != 0) {
        if (alpha) {
            // Alpha is read as the BGRA form carries it, 255 opaque, as the other devices
            // and the library's own conversions read it.
            const Core::ByteArray alphaBytes = image.getAlphaBitmap();
            requireBytes(alphaBytes, width * height, "alpha bytes");
            // The scan stops at the first byte below 255. A fully opaque picture gets no soft
            // mask, which would only add a stream without changing the look.
            bool opaque = true;
            for (std::size_t i = 0; i < width * height && opaque; ++i) {
                opaque = alphaBytes.ptr()[i] == 255;
            }
            if (!opaque) {
                smask = "/SMask " + PdfSyntax::reference(writePixels(
                                        "/ColorSpace/DeviceGray/BitsPerComponent 8",
                                        alphaBytes.ptr(), 1, 8, size.width, size.height));
            }
        }
        if (object == 0) {
            // The same rounding as in `writePixels`, so the byte checks below cover exactly what
            // it will read.
            const std::size_t rowBytes = (width * static_cast<std::size_t>(colors * bits) + 7) / 8;
            const std::string entries = "/ColorSpace " + spaceText + "/BitsPerComponent " +
                                        std::to_string(bits) + decode + smask;
            auto* decoded = dynamic_cast<Codecs::DecodedImage*>(&image);
            if (decoded != nullptr && !image.hasAlpha() && !reencodesAsJpeg(image, depth)) {
                // A decoded file's opaque frame holds the colour bytes as they are: filtered
                // where they are, a large image is not held twice.
                const SmartPtr<Drawing::Bitmap> frame = decoded->getFrameBitmap();
                // `frame` has to stay in scope until `writePixels` returns, since the rows are
                // read straight from its buffer.
                requireBytes(frame->getBuffer().getByteCount(), rowBytes * height, "colour bytes");
                object = writePixels(entries, frame->getBuffer().getPtr(0), colors, bits,
                                     size.width, size.height);
            } else {
                // Everything else lands here: images that are not decoded files, those with alpha,
                // and those to be encoded as JPEG again. The mask, if there is one, is already
                // named in `entries`, so both writers carry it.
                const Core::ByteArray pixels = image.getColorBitmap();
                requireBytes(pixels, rowBytes * height, "colour bytes");
                object =
                    reencodesAsJpeg(image, depth)
                        ? writeJpeg(image, entries, pixels, colors, size.width, size.height)
                        : writePixels(entries, pixels.ptr(), colors, bits, size.width, size.height);
            }
        }
    } else if (object == 0) {
        const Core::ByteArray bgra = image.getBGRAImage();
        requireBytes(bgra, width * height * 4, "BGRA bytes");
        // A PDF image keeps its alpha in a separate object, so the four-byte pixels are split in
        // two: 100 pixels, 400 bytes of BGRA, become 300 bytes of RGB and 100 of alpha.
        std::string rgb(width * height * 3, '\0');
        std::string alphaBytes(width * height, '\0');
        bool opaque = true;
        for (std::size_t i = 0; i < width * height; ++i) {
            const uint8_t* p = bgra.ptr() + i * 4;
            // The colour order is reversed on the way: the bytes 10, 20, 30, 255 give RGB 30, 20,
            // 10 and alpha 255.
            rgb[i * 3] = static_cast<char>(p[2]);
            rgb[i * 3 + 1] = static_cast<char>(p[1]);
            rgb[i * 3 + 2] = static_cast<char>(p[0]);
            alphaBytes[i] = static_cast<char>(p[3]);
            opaque = opaque && p[3] == 255;
        }
        if (!opaque) {
            // The mask is written before the picture because the picture's dictionary needs its
            // object number.
            smask = "/SMask " + PdfSyntax::reference(
                                    writePixels("/ColorSpace/DeviceGray/BitsPerComponent 8",
                                                reinterpret_cast<const uint8_t*>(alphaBytes.data()),
                                                1, 8, size.width, size.height));
        }
        object = writePixels("/ColorSpace/DeviceRGB/BitsPerComponent 8" + smask,
                             reinterpret_cast<const uint8_t*>(rgb.data()), 3, 8, size.width,
                             size.height);
    }
    // Counts pictures only: soft masks add nothing, and a repeat found by its key returned
    // earlier.
    ++writtenCount;
    if (!key.empty()) {
        // Recorded only once the picture is written, so an image that failed on the way leaves no
        // entry behind.
        written.emplace(key, object);
    }
    return object;
}

}  // namespace Devices
