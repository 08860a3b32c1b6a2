// ImageSourceData: source description and hash key of an image.
#include "drawing/raster/ImageSourceData.h"

#include "core/Application.h"
#include "core/MD5MessageDigest.h"
#include "core/MTInteger.h"

#include <cstdint>
#include <string>

namespace Drawing {

using Core::ByteArray;
using Core::String;

namespace {

// Process-wide: keys handed out while "HashMemoryImages" is off keep rising for the life of the
// process, so two such images never share a key.
Core::MTInteger& memoryImageCounter() {
    static Core::MTInteger counter(0);
    return counter;
}

String memoryImageKey(const ByteArray& bytes) {
    if (!Core::Application::getBoolConfigValue("HashMemoryImages", true)) {
        return String(std::to_string(++memoryImageCounter()));
    }
    Core::MD5MessageDigest md5;
    md5.update(bytes);
    std::uint8_t digest[16];
    md5.digest(digest);
    // Each byte in upper-case hexadecimal without leading zeros, as stored keys have it.
    static const char kHexDigits[] = "0123456789ABCDEF";
    std::string key;
    for (std::uint8_t byte : digest) {
        if (byte >= 0x10) {
            key += kHexDigits[byte >> 4];
        }
        key += kHexDigits[byte & 0x0F];
    }
    return String(key);
}

}  // namespace

ImageSourceData::ImageSourceData(const String& imageUrl)
    : url(imageUrl), sourceKind(0), hashKey(imageUrl.replaceAll("/", "\\")) {}

ImageSourceData::ImageSourceData(const ByteArray& imageBytes)
    : bytes(imageBytes), sourceKind(1), hashKey(memoryImageKey(imageBytes)) {}

ImageSourceData::ImageSourceData(const ByteArray& imageBytes, const String& derivedKey)
    : bytes(imageBytes), sourceKind(1), hashKey(derivedKey) {}

ByteArray ImageSourceData::getBytes(Core::FileKind fileKind) const {
    if (sourceKind == 1) {
        return bytes;
    }
    return ByteArray::loadFromUrl(url, fileKind);
}

}  // namespace Drawing
