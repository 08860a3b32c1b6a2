// Fuzzes ICC profile bytes: loadFormBuffer takes any bytes, keys them on the header's digest,
// and the data colour space and component count agree with the header field or are refused
// with the library's exceptions.
#include "drawing/color/ICCColorSpace.h"

#include "core/ByteArray.h"
#include "core/MD5MessageDigest.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpaceType.h"

#include "FuzzSupport.h"

#include <cstdio>

using Core::SmartPtr;
using Drawing::ICCColorSpace;

namespace {

// Components of each supported data colour space; 0 for the others.
int expectedComponents(uint32_t signature) {
    switch (signature) {
        case 0x58595A20:
        case 0x4C616220:
        case 0x4C757620:
        case 0x59436272:
        case 0x59787920:
        case 0x52474220:
        case 0x48535620:
        case 0x484C5320:
        case 0x434D5920: return 3;
        case 0x47524159: return 1;
        case 0x434D594B: return 4;
        default: break;
    }
    // "2CLR" to "9CLR", then "ACLR" to "FCLR" for 10 to 15.
    if ((signature & 0x00FFFFFF) == 0x00434C52) {
        const uint32_t lead = signature >> 24;
        if (lead >= '2' && lead <= '9') {
            return static_cast<int>(lead - '0');
        }
        if (lead >= 'A' && lead <= 'F') {
            return static_cast<int>(lead - 'A' + 10);
        }
    }
    return 0;
}

// The digest of the first 128 bytes, each byte in upper-case hexadecimal without leading zeros.
Core::String expectedKey(const uint8_t* data, size_t size) {
    Core::MD5MessageDigest md5;
    md5.update(data, size < 128 ? size : 128);
    uint8_t digest[16];
    md5.digest(digest);
    std::string key;
    for (uint8_t byte : digest) {
        char text[4];
        std::snprintf(text, sizeof text, "%X", byte);
        key += text;
    }
    return Core::String(key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    const Core::ByteArray bytes(data, size);
    SmartPtr<ICCColorSpace> space;
    Fuzz::mustNotThrow("loadFormBuffer", [&] { space = ICCColorSpace::loadFormBuffer(bytes); });
    FUZZ_CHECK(!space.isNull());
    FUZZ_CHECK(space->getData() == bytes);
    FUZZ_CHECK(space->getType() == Drawing::ColorSpaceTypeICC);
    FUZZ_CHECK(space->getProfileName().empty());
    const Core::String& key = space->getHashKey();
    FUZZ_CHECK(key.length() >= 16 && key.length() <= 32);
    FUZZ_CHECK(key == expectedKey(data, size));

    int expected = 0;
    uint32_t signature = 0;
    if (size >= 20) {
        signature = static_cast<uint32_t>(data[16]) << 24 | static_cast<uint32_t>(data[17]) << 16 |
                    static_cast<uint32_t>(data[18]) << 8 | data[19];
        expected = expectedComponents(signature);
    }
    bool signatureRead = false;
    const bool signatureOk = Fuzz::tolerateLibraryExceptions([&] {
        FUZZ_CHECK(static_cast<uint32_t>(space->getSignature()) == signature);
        signatureRead = true;
    });
    FUZZ_CHECK(signatureOk == signatureRead);
    FUZZ_CHECK(signatureOk == (expected != 0));
    int components = 0;
    const bool countOk =
        Fuzz::tolerateLibraryExceptions([&] { components = space->getComponentsCount(); });
    FUZZ_CHECK(countOk == (expected != 0));
    FUZZ_CHECK(components == expected);

    // A copy of the space keys the same, and a colour over it converts to itself with a warning.
    const ICCColorSpace copy(*space);
    FUZZ_CHECK(copy.getHashKey() == key);
    float values[8] = {};
    for (size_t i = 0; i < 8 && 20 + i < size; ++i) {
        values[i] = static_cast<float>(data[20 + i]) / 255.0f;
    }
    const int count = expected > 8 ? 8 : expected;
    const SmartPtr<Drawing::Color> color(new Drawing::ICCColor(count, values, space));
    FUZZ_CHECK(space->toRGB(color).get() == color.get());
    FUZZ_CHECK(space->toCMYK(color).get() == color.get());
    FUZZ_CHECK(space->toGray(color).get() == color.get());
    FUZZ_CHECK(!color->toRGB().isNull());

    // Bytes after the header do not change the key.
    if (size > 128) {
        Core::ByteArray header(data, 128);
        FUZZ_CHECK(ICCColorSpace::loadFormBuffer(header)->getHashKey() == key);
    }
    return 0;
}
