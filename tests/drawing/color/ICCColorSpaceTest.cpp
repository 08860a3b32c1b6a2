// ICC colour: header signatures, profile keys, files, and ICC colours with their fallback.
#include "drawing/color/ICCColorSpace.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "tests/drawing/color/ThrownSource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using Core::ByteArray;
using Core::SmartPtr;
using namespace Drawing;

namespace {

// Fills the buffer with a fixed pattern and then writes the signature at bytes 16 to 19. The size
// must be at least 20 and the signature must have four characters, so short names are padded with
// a space.
ByteArray profileWith(const char* signature, std::size_t size = 128) {
    ByteArray bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The pattern wraps at 256, so byte 37 holds 259 - 256 = 3. Varied bytes make a read from
        // the wrong offset show up.
        bytes[i] = static_cast<uint8_t>(i * 7);
    }
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[16 + i] = static_cast<uint8_t>(signature[i]);
    }
    return bytes;
}

}  // namespace

TEST(ICCColorSpace, ComponentCountFromTheHeaderSignature) {
    struct Case {
        const char* signature;
        int components;
        ColorSpaceSignature value;
    };
    // In the nCLR names the first character is a hexadecimal digit giving the count, so A means 10
    // and F means 15.
    const Case kCases[] = {
        {"RGB ", 3, ColorSpaceSignatureRGB},   {"CMYK", 4, ColorSpaceSignatureCMYK},
        {"GRAY", 1, ColorSpaceSignatureGray},  {"Lab ", 3, ColorSpaceSignatureLab},
        {"2CLR", 2, ColorSpaceSignature2CLR},  {"6CLR", 6, ColorSpaceSignature6CLR},
        {"9CLR", 9, ColorSpaceSignature9CLR},  {"ACLR", 10, ColorSpaceSignature10CLR},
        {"FCLR", 15, ColorSpaceSignature15CLR}, {"CMY ", 3, ColorSpaceSignatureCMY},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.signature);
        SmartPtr<ICCColorSpace> space = ICCColorSpace::loadFormBuffer(profileWith(c.signature));
        EXPECT_EQ(space->getComponentsCount(), c.components);
        EXPECT_EQ(space->getSignature(), c.value);
    }
    // The four characters are packed with the first in the highest byte: R is 0x52, G 0x47, B 0x42
    // and the space 0x20.
    EXPECT_EQ(static_cast<uint32_t>(ColorSpaceSignatureRGB), 0x52474220u);
}

TEST(ICCColorSpace, UnsupportedOrMissingSignatureThrows) {
    // Loading accepts a header with an unknown signature. The error comes only when the signature
    // or the component count is asked for.
    SmartPtr<ICCColorSpace> unknown = ICCColorSpace::loadFormBuffer(profileWith("ABCD"));
    EXPECT_THROW(unknown->getSignature(), Core::UnreacheableCodeException);
    EXPECT_THROW(unknown->getComponentsCount(), Core::UnreacheableCodeException);
    EXPECT_EQ(ColorTesting::thrownSource<Core::UnreacheableCodeException>(
                  [&] { unknown->getSignature(); }),
              "ICCColorSpace");

    // Too few bytes to hold the field: a clear error rather than a read past the data.
    const SmartPtr<ICCColorSpace> tooShort[] = {
        new ICCColorSpace("by name"), ICCColorSpace::loadFormBuffer(ByteArray(19)),
        ICCColorSpace::loadFormBuffer(ByteArray())};
    for (const SmartPtr<ICCColorSpace>& space : tooShort) {
        SCOPED_TRACE(space->getData().size());
        try {
            space->getComponentsCount();
            ADD_FAILURE() << "no exception";
        } catch (const Core::UnreacheableCodeException&) {
            // Handlers are tried in order, so this one stands before the general one and separates
            // a wrong signature from missing data.
            ADD_FAILURE() << "an unsupported signature was reported instead of missing bytes";
        } catch (const Core::Exception& e) {
            EXPECT_EQ(e.getSourceName().toUTF8(), "ICCColorSpace");
            // The message has to state the 20 bytes needed, which is offset 16 plus the 4 bytes of
            // the field.
            EXPECT_NE(std::string(e.what()).find("20"), std::string::npos) << e.what();
        }
        EXPECT_THROW(space->getSignature(), Core::Exception);
    }
}

// A digest byte below 0x10 gives one character instead of two, so the key length varies: 29
// characters for the small buffer and 31 for the large one. Padding the bytes would change
// existing keys.
TEST(ICCColorSpace, BufferKeyIsTheDigestOfTheHeader) {
    // Digest bytes written "{0:X}", without leading zeros.
    EXPECT_EQ(ICCColorSpace::loadFormBuffer(ByteArray())->getHashKey().toUTF8(),
              "D41D8CD98F0B24E980998ECF8427E");

    // The shortest buffer that still holds a full signature. It is shorter than a header, so the
    // digest covers just the bytes present.
    ByteArray twenty(20);
    for (std::size_t i = 0; i < 16; ++i) {
        twenty[i] = static_cast<uint8_t>(i);
    }
    twenty[16] = 'R';
    twenty[17] = 'G';
    twenty[18] = 'B';
    twenty[19] = ' ';
    SmartPtr<ICCColorSpace> small = ICCColorSpace::loadFormBuffer(twenty);
    EXPECT_EQ(small->getHashKey().toUTF8(), "EDF153B27EB24130ED0DBF0E14D2F");
    EXPECT_EQ(small->getData(), twenty);
    EXPECT_TRUE(small->getProfileName().empty());
    EXPECT_EQ(small->getComponentsCount(), 3);

    ByteArray big(200);
    for (std::size_t i = 0; i < big.size(); ++i) {
        big[i] = static_cast<uint8_t>(i * 7);
    }
    SmartPtr<ICCColorSpace> first = ICCColorSpace::loadFormBuffer(big);
    EXPECT_EQ(first->getHashKey().toUTF8(), "FE942895E9AAE953F3E246E5FD0739D");
    EXPECT_EQ(first->getData().size(), 200u);

    ByteArray laterChange = big;
    // Byte 150 lies after the 128-byte header, so the key stays the same. Two profiles that differ
    // only there share a key although their data differ.
    laterChange[150] ^= 0xFF;
    EXPECT_EQ(ICCColorSpace::loadFormBuffer(laterChange)->getHashKey(), first->getHashKey());
    ByteArray headerChange = big;
    // Byte 127 is the last one of the header and still counts towards the key.
    headerChange[127] ^= 0xFF;
    EXPECT_NE(ICCColorSpace::loadFormBuffer(headerChange)->getHashKey(), first->getHashKey());
}

TEST(ICCColorSpace, LoadFromUrlKeysOnThePath) {
    // mkstemp replaces the X characters in place, so this has to be a writable array and not a
    // pointer to a literal.
    char path[] = "/tmp/drawing_icc_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const ByteArray bytes = profileWith("CMYK", 300);
    ASSERT_EQ(write(fd, bytes.ptr(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    close(fd);

    SmartPtr<ICCColorSpace> space = ICCColorSpace::loadFromUrl(path);
    SmartPtr<ICCColorSpace> again = ICCColorSpace::loadFromUrl(path);
    // The key is the path and not a digest, so the same profile loaded from a buffer gets a
    // different key.
    EXPECT_EQ(space->getHashKey().toUTF8(), path);
    EXPECT_EQ(again->getHashKey(), space->getHashKey());
    EXPECT_EQ(space->getData(), bytes);
    EXPECT_TRUE(space->getProfileName().empty());
    EXPECT_EQ(space->getComponentsCount(), 4);
    std::remove(path);

    EXPECT_THROW(ICCColorSpace::loadFromUrl("/nonexistent/drawing/profile.icc"), Core::Exception);
}

TEST(ICCColorSpace, NamedSpaceAndCopies) {
    ICCColorSpace named("Coated stock");
    EXPECT_EQ(named.getProfileName().toUTF8(), "Coated stock");
    EXPECT_TRUE(named.getData().empty());
    // A space made from a name has neither data nor key, so an empty key does not identify a
    // profile.
    EXPECT_TRUE(named.getHashKey().empty());

    SmartPtr<ICCColorSpace> loaded = ICCColorSpace::loadFormBuffer(profileWith("RGB "));
    ICCColorSpace copy(*loaded);
    EXPECT_EQ(copy.getHashKey(), loaded->getHashKey());
    EXPECT_EQ(copy.getData(), loaded->getData());
    // The copy is a local object that no smart pointer holds. Its count starts at 0 instead of
    // taking over the count of the loaded space.
    EXPECT_EQ(copy.getRefCount(), 0);
}

TEST(ICCColor, ComponentsAndFallback) {
    SmartPtr<ColorSpace> space = ICCColorSpace::loadFormBuffer(profileWith("RGB "));
    const float values[] = {0.1f, 0.2f, 0.3f};
    SmartPtr<ICCColor> color(new ICCColor(3, values, space));
    EXPECT_EQ(color->getColorCount(), 3);
    EXPECT_EQ(color->getColor(1), 0.2f);
    EXPECT_EQ(color->getColorSpace(), space);

    // ASSERT_FALSE returns from the enclosing function without a value, so the lambda must return
    // void. Beyond the channels it checks that the result uses the shared RGB space and not the
    // ICC one.
    auto expectRGB = [](const SmartPtr<Color>& c, int r, int g, int b) {
        SmartPtr<RGBColor> rgb = Core::dynamicPointerCast<RGBColor>(c);
        ASSERT_FALSE(rgb.isNull());
        EXPECT_EQ(rgb->getR(), r);
        EXPECT_EQ(rgb->getG(), g);
        EXPECT_EQ(rgb->getB(), b);
        EXPECT_EQ(rgb->getColorSpace(), RGBColor().getColorSpace());
    };
    // The components 0.1, 0.2 and 0.3 play no part in the conversion: the result is the fallback,
    // which is black until it is set.
    expectRGB(color->toRGB(), 0, 0, 0);
    EXPECT_EQ(color->getLuminance(), 0.0f);
    color->setFallBack(10, 20, 30);
    expectRGB(color->toRGB(), 10, 20, 30);
    EXPECT_EQ(color->getFallBackG(), 20);

    SmartPtr<ICCColor> copy = Core::dynamicPointerCast<ICCColor>(color->clone());
    ASSERT_FALSE(copy.isNull());
    EXPECT_NE(copy.get(), color.get());
    EXPECT_EQ(copy->getColorCount(), 3);
    EXPECT_EQ(copy->getColor(2), 0.3f);
    EXPECT_EQ(copy->getColorSpace(), space);
    // The fallback is copied with the components, otherwise the clone would convert to black.
    expectRGB(copy->toRGB(), 10, 20, 30);

    const double doubles[] = {0.1, 0.7};
    // Doubles are narrowed to float when stored. The count of 2 is accepted although the space
    // reports 3 components, so the constructor does not compare the two.
    ICCColor rounded(2, doubles, space);
    EXPECT_EQ(rounded.getColor(0), 0.1f);
    EXPECT_EQ(rounded.getColor(1), 0.7f);
}

TEST(ICCColor, CountsAndIndicesOutsideTheEightSlotsThrow) {
    const float nine[9] = {};
    EXPECT_THROW(ICCColor(9, nine, nullptr), Core::IndexOutOfBoundsException);
    EXPECT_THROW(ICCColor(-1, nine, nullptr), Core::IndexOutOfBoundsException);
    // The cast selects the float constructor, since a bare nullptr would fit the double one
    // equally well. Null values are refused when the count is above 0.
    EXPECT_THROW(ICCColor(2, static_cast<const float*>(nullptr), nullptr),
                 Core::NullPointerException);
    // Eight components fill all the slots, so 7 is the last valid index and 8 is refused.
    ICCColor eight(8, nine, nullptr);
    EXPECT_EQ(eight.getColor(7), 0.0f);
    EXPECT_THROW(eight.getColor(8), Core::IndexOutOfBoundsException);
    // With a count of 0 there is nothing to read, so null values are accepted.
    ICCColor none(0, static_cast<const double*>(nullptr), nullptr);
    EXPECT_EQ(none.getColorCount(), 0);
}
