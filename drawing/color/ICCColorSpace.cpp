/*
 * Holds ICC profile bytes with a lookup key and reads one header field from them. The two loaders
 * build a space through the private constructor without looking at the content; the signature is
 * decoded from the stored bytes at each request. A malformed profile therefore loads without
 * complaint and throws only when its signature or component count is asked for. Conversions use
 * neither the bytes nor the signature.
 */
#include "drawing/color/ICCColorSpace.h"

#include "core/Exception.h"
#include "core/MD5MessageDigest.h"
#include "core/StringFormatStream.h"
#include "drawing/color/Color.h"
#include "drawing/color/internal/ColorBytes.h"

#include <algorithm>

namespace Drawing {

using Core::ByteArray;
using Core::SmartPtr;
using Core::String;

namespace {

// The profile header is 128 bytes; its data colour space field is bytes 16 to 19.
constexpr std::size_t kHeaderSize = 128;
constexpr std::size_t kSignatureOffset = 16;

}  // namespace

// With no bytes stored, getSignature and getComponentsCount throw for such a space; getType and
// the conversions still work.
ICCColorSpace::ICCColorSpace(const String& name) : profileName(name) {}

// In the initialisers the outer name is the member and the inner one the parameter. The profile
// name stays empty for loaded spaces.
ICCColorSpace::ICCColorSpace(const ByteArray& data, const String& key)
    : data(data), hashKey(key) {}

ICCColorSpace::~ICCColorSpace() = default;

SmartPtr<ICCColorSpace> ICCColorSpace::loadFormBuffer(const ByteArray& bytes) {
    Core::MD5MessageDigest md5;
    // A buffer shorter than 128 bytes is hashed whole, since the minimum keeps the read inside it.
    // Bytes past the header do not affect the key.
    md5.update(bytes.ptr(), std::min(bytes.size(), kHeaderSize));
    uint8_t digest[16];
    md5.digest(digest);
    String key;
    // Widening to unsigned hands the formatter a number instead of a character type. Digest bytes
    // 0A F3 add "AF3", so the key has between 16 and 32 characters.
    for (uint8_t byte : digest) {
        // "{0:X}" drops leading zeros, so 0A gives "A": stored keys are written this way.
        key += (Core::StringFormatStream("{0:X}") << unsigned{byte}).getString();
    }
    return new ICCColorSpace(bytes, key);
}

// The key depends on the spelling of the path, not on the content: one file reached by two paths
// gets two keys.
SmartPtr<ICCColorSpace> ICCColorSpace::loadFromUrl(const String& path) {
    return new ICCColorSpace(ByteArray::loadFromFile(path, Core::FileKindColorProfile), path);
}

ColorSpaceSignature ICCColorSpace::getSignature() const {
    return getSignature(&data);
}

ColorSpaceSignature ICCColorSpace::getSignature(const ByteArray* bytes) {
    if (bytes == nullptr) {
        CORE_THROW(Core::NullPointerException("No profile bytes"), "ICCColorSpace");
    }
    // Only the field's own end matters, not the full 128-byte header: 19 bytes throw, 20 are
    // enough.
    if (bytes->size() < kSignatureOffset + 4) {
        CORE_THROW(Core::Exception(
                       (Core::StringFormatStream("The ICC profile holds {0} bytes, too few for the "
                                                 "data colour space of its header (20 needed)")
                        << static_cast<unsigned long long>(bytes->size()))
                           .getString()),
                   "ICCColorSpace");
    }
    const ByteArray& b = *bytes;
    // Each byte is widened before its shift, because a byte of 0x80 or more moved up by 24 would
    // not fit a signed int. The bytes 52 47 42 20 give 0x52474220, the RGB signature.
    const uint32_t value = (uint32_t{b[16]} << 24) | (uint32_t{b[17]} << 16) |
                           (uint32_t{b[18]} << 8) | uint32_t{b[19]};
    const ColorSpaceSignature signature = static_cast<ColorSpaceSignature>(value);
    // Checked here as well, so that an unsupported signature never leaves this class.
    getColorCount(signature);
    return signature;
}

// Serves both as the count table and as the test for supported signatures, so a new signature
// needs a case here before getSignature will return it.
int ICCColorSpace::getColorCount(ColorSpaceSignature signature) {
    switch (signature) {
        case ColorSpaceSignatureGray: return 1;
        case ColorSpaceSignature2CLR: return 2;
        case ColorSpaceSignatureXYZ:
        case ColorSpaceSignatureLab:
        case ColorSpaceSignatureLuv:
        case ColorSpaceSignatureYCbr:
        case ColorSpaceSignatureYxy:
        case ColorSpaceSignatureRGB:
        case ColorSpaceSignatureHSV:
        case ColorSpaceSignatureHLS:
        case ColorSpaceSignatureCMY:
        case ColorSpaceSignature3CLR: return 3;
        case ColorSpaceSignatureCMYK:
        case ColorSpaceSignature4CLR: return 4;
        case ColorSpaceSignature5CLR: return 5;
        case ColorSpaceSignature6CLR: return 6;
        case ColorSpaceSignature7CLR: return 7;
        case ColorSpaceSignature8CLR: return 8;
        case ColorSpaceSignature9CLR: return 9;
        case ColorSpaceSignature10CLR: return 10;
        case ColorSpaceSignature11CLR: return 11;
        case ColorSpaceSignature12CLR: return 12;
        case ColorSpaceSignature13CLR: return 13;
        case ColorSpaceSignature14CLR: return 14;
        case ColorSpaceSignature15CLR: return 15;
        default:
            // The enum has a fixed underlying type, so it can hold values that match no
            // enumerator, and those end here. The cast to unsigned prints the raw bit pattern even
            // when the value is negative.
            CORE_THROW(Core::UnreacheableCodeException(
                           (Core::StringFormatStream("Unsupported ICC data colour space {0:X}")
                            << static_cast<unsigned>(signature))
                               .getString()),
                       "ICCColorSpace");
    }
}

ColorSpaceType ICCColorSpace::getType() const {
    return ColorSpaceTypeICC;
}

// Decodes the header anew at each call, so callers in a loop may prefer to keep the result. A CMYK
// profile gives 4.
int ICCColorSpace::getComponentsCount() const {
    return getColorCount(getSignature());
}

SmartPtr<Color> ICCColorSpace::toGray(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("ICCColorSpace", "grayscale");
    return color;
}

SmartPtr<Color> ICCColorSpace::toRGB(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("ICCColorSpace", "rgb");
    return color;
}

SmartPtr<Color> ICCColorSpace::toCMYK(const SmartPtr<Color>& color) const {
    internal::warnUnsupportedConversion("ICCColorSpace", "cmyk");
    return color;
}

}  // namespace Drawing
