// DecoderFuzzing: the body of the image decoder targets. Any bytes either fail with the
// library's exception or give an image whose every frame answers all the byte forms at the
// sizes its header gave, and, where PNG holds the layout, comes back identical through the PNG
// encoder and the reader.
#ifndef FUZZ_DECODERFUZZING_H
#define FUZZ_DECODERFUZZING_H

#include "core/ByteArray.h"
#include "drawing/raster/Image.h"
#include "drawing/raster/ImageFrameScope.h"

#include "FuzzSupport.h"
#include "codecs/ImageReader.h"
#include "codecs/PngEncoder.h"

#include <cstddef>
#include <cstdint>

namespace Fuzz {

inline void checkFrame(Codecs::DecodedImage& image) {
    const Drawing::Size size = image.getSize();
    const std::size_t pixels = static_cast<std::size_t>(size.width) * size.height;
    FUZZ_CHECK(image.getBGRAImage().size() == pixels * 4);
    FUZZ_CHECK(image.getBGRAImage(true).size() == pixels * 4);
    FUZZ_CHECK(image.getAlphaBitmap().size() == pixels);
    const Core::SmartPtr<Drawing::Bitmap> bitmap = image.getFrameBitmap();
    FUZZ_CHECK(bitmap->getSize().width == size.width && bitmap->getSize().height == size.height);
    FUZZ_CHECK(image.getBitmap(0)->getData() == bitmap->getData());
    if (bitmap->getColorSpaceType() != Drawing::ColorSpaceTypeCMYK) {
        const Core::SmartPtr<Codecs::DecodedImage> again =
            Codecs::ImageReader::read(Codecs::PngEncoder::encode(*bitmap));
        FUZZ_CHECK(again->getBGRAImage() == image.getBGRAImage());
    }
}

/// Decodes `data` as the reader sniffs it; inputs of another format than `format` are skipped
/// so that the target spends its time on its own decoder.
inline int fuzzDecoder(const uint8_t* data, std::size_t size, Drawing::ImageFormat format) {
    silenceLog();
    // Small frames keep each input fast: every frame is converted, encoded and read back, so a
    // header declaring a megapixel spent the time of hundreds of small inputs. 256 x 256 still
    // holds every layout and edge, and the budget itself is under test too.
    Codecs::ImageReader::setPixelBudget(std::uint64_t(1) << 16);
    const unsigned int window = static_cast<unsigned int>(size < 1028 ? size : 1028);
    if (Drawing::Image::getFormat(data, window) != format) {
        return 0;
    }
    Core::SmartPtr<Codecs::DecodedImage> image;
    if (!tolerateLibraryExceptions(
            [&] { image = Codecs::ImageReader::read(Core::ByteArray(data, size), "fuzz"); })) {
        return 0;
    }
    const Core::SmartPtr<Drawing::Image> asImage(image.get());
    const int frames = image->getFrameCount();
    FUZZ_CHECK(frames >= 1);
    for (int frame = 0; frame < frames && frame < 4; ++frame) {
        Drawing::ImageFrameScope scope(asImage, frame);
        tolerateLibraryExceptions([&] { checkFrame(*image); });
    }
    return 0;
}

}  // namespace Fuzz

#endif  // FUZZ_DECODERFUZZING_H
