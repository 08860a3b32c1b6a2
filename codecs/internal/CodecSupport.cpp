/*
 * Checks frame sizes, colour profiles and bitmaps on behalf of the codecs and turns a refused size
 * or bitmap into an exception. For a decoder, checkedFrameBytes bounds a frame by the pixel budget
 * and fittingProfile matches a profile to the channel count. For an encoder, encodableRowBytes
 * gives the row length once the buffer is known to hold all rows, and pixelModel runs
 * fittingProfile over the candidate channel counts to find the device model behind an ICC bitmap.
 * A profile that does not fit raises no error here: the caller gets null or ColorSpaceTypeNone and
 * has to handle it.
 */
#include "codecs/internal/CodecSupport.h"

#include "core/Exception.h"

#include "codecs/ImageReader.h"

#include <limits>

namespace Codecs {
namespace Internal {

void fail(const std::string& what, const Core::String& name, const char* source) {
    std::string message = what;
    if (name.length() > 0) {
        message += " (" + name.toUTF8() + ")";
    }
    CORE_THROW(Core::Exception(Core::String(message)), source);
}

std::string grouped(std::uint64_t count) {
    std::string digits = std::to_string(count);
    // Works from the right so that each insertion leaves the positions still to visit unchanged:
    // 1234567 becomes 1234,567 and then 1,234,567. Three digits or fewer stay as they are.
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

std::size_t checkedFrameBytes(std::int64_t width,
                              std::int64_t height,
                              int channels,
                              const char* format,
                              const Core::String& name) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    // Must come before the casts to unsigned below, where a negative side would turn into a huge
    // one. The 64-bit parameters let an unsigned 32-bit header value such as 4294967295 arrive
    // unchanged and be refused here.
    if (width <= 0 || height <= 0 || width > std::numeric_limits<int32_t>::max() ||
        height > std::numeric_limits<int32_t>::max()) {
        fail(std::string(format) + " image of " + size + " pixels has no valid size", name, format);
    }
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    const std::uint64_t budget = ImageReader::getPixelBudget();
    if (pixels > budget) {
        fail(std::string(format) + " image of " + size + " pixels exceeds the pixel budget of " +
                 grouped(budget),
             name, format);
    }
    // Both factors fit in 31 bits, so the products below cannot wrap in 64 bits.
    const std::uint64_t bytes = channels == 0 ? static_cast<std::uint64_t>(height) *
                                                    ((static_cast<std::uint64_t>(width) + 7) / 8)
                                              : pixels * static_cast<std::uint64_t>(channels);
    if (bytes > std::numeric_limits<std::size_t>::max() / 2) {
        fail(std::string(format) + " image of " + size + " pixels is too large to address", name,
             format);
    }
    return static_cast<std::size_t>(bytes);
}

Core::SmartPtr<Drawing::ICCColorSpace> fittingProfile(const std::uint8_t* bytes,
                                                      std::size_t count,
                                                      int channels) {
    const std::size_t kHeaderBytes = 128;
    // The length check guards the read at offset 16, where an ICC header keeps its data colour
    // space signature.
    if (bytes == nullptr || count < kHeaderBytes) {
        return Core::SmartPtr<Drawing::ICCColorSpace>();
    }
    const std::uint32_t signature = bigEndian32(bytes + 16);
    // A channel count other than 1, 3 or 4 matches no signature, so it gives null.
    const bool fits = (channels == 1 && signature == Drawing::ColorSpaceSignatureGray) ||
                      (channels == 3 && signature == Drawing::ColorSpaceSignatureRGB) ||
                      (channels == 4 && signature == Drawing::ColorSpaceSignatureCMYK);
    if (!fits) {
        return Core::SmartPtr<Drawing::ICCColorSpace>();
    }
    return Drawing::ICCColorSpace::loadFormBuffer(Core::ByteArray(bytes, count));
}

Drawing::ColorSpaceType pixelModel(const Drawing::Bitmap& bitmap, Core::ByteArray& profile) {
    const Drawing::ColorSpaceType type = bitmap.getColorSpaceType();
    if (type != Drawing::ColorSpaceTypeICC) {
        return type;
    }
    // If the cast fails, the empty array is shorter than a profile header, so no model matches and
    // the result is ColorSpaceTypeNone.
    const auto* icc = dynamic_cast<const Drawing::ICCColorSpace*>(bitmap.getColorSpace().get());
    const Core::ByteArray data = icc != nullptr ? icc->getData() : Core::ByteArray();
    const int kModels[3] = {1, 3, 4};
    const Drawing::ColorSpaceType kTypes[3] = {
        Drawing::ColorSpaceTypeGrayScale, Drawing::ColorSpaceTypeRGB, Drawing::ColorSpaceTypeCMYK};
    // A signature fits one channel count at most, so the order of the candidates does not matter.
    // The caller's profile is assigned only on a match.
    for (int i = 0; i < 3; ++i) {
        if (!fittingProfile(data.ptr(), data.size(), kModels[i]).isNull()) {
            profile = data;
            return kTypes[i];
        }
    }
    return Drawing::ColorSpaceTypeNone;
}

std::size_t encodableRowBytes(const Drawing::Bitmap& bitmap,
                              const char* format,
                              const char* source) {
    const std::string refusal = std::string("cannot write ") + format + ": ";
    if (bitmap.getColorSpace().isNull()) {
        fail(refusal + "the bitmap has no colour space", Core::String(), source);
    }
    const int width = bitmap.getSize().width;
    const int height = bitmap.getSize().height;
    if (width <= 0 || height <= 0) {
        fail(refusal + "a bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels has no pixels",
             Core::String(), source);
    }
    // A row 10 pixels wide takes 2 bytes in Monochrome and 30 with three channels.
    const std::size_t rowBytes = bitmap.getColorSpaceType() == Drawing::ColorSpaceTypeMonochrome
                                     ? monochromeRowBytes(width)
                                     : static_cast<std::size_t>(width) * bitmap.getChannelCount();
    const std::size_t needed = rowBytes * static_cast<std::size_t>(height);
    // A longer buffer is accepted. A shorter one is refused, since an encoder stepping through it
    // by rowBytes would read past its end.
    if (bitmap.getBuffer().getByteCount() < needed) {
        fail(refusal + "the bitmap holds " + std::to_string(bitmap.getBuffer().getByteCount()) +
                 " bytes, its size needs " + std::to_string(needed),
             Core::String(), source);
    }
    return rowBytes;
}

}  // namespace Internal
}  // namespace Codecs
