// ICCColorSpace: the bytes of an ICC profile, carried without colour management; the header's
// data colour space tells how many components a colour has.
#ifndef DRAWING_ICCCOLORSPACE_H
#define DRAWING_ICCCOLORSPACE_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/color/ColorSpace.h"

#include <cstdint>

namespace Drawing {

/// Data colour space signatures of the ICC profile header: four ASCII characters read as a
/// big-endian 32-bit integer.
enum ColorSpaceSignature : int32_t {
    ColorSpaceSignatureXYZ = 0x58595A20,   // "XYZ "
    ColorSpaceSignatureLab = 0x4C616220,   // "Lab "
    ColorSpaceSignatureLuv = 0x4C757620,   // "Luv "
    ColorSpaceSignatureYCbr = 0x59436272,  // "YCbr"
    ColorSpaceSignatureYxy = 0x59787920,   // "Yxy "
    ColorSpaceSignatureRGB = 0x52474220,   // "RGB "
    ColorSpaceSignatureGray = 0x47524159,  // "GRAY"
    ColorSpaceSignatureHSV = 0x48535620,   // "HSV "
    ColorSpaceSignatureHLS = 0x484C5320,   // "HLS "
    ColorSpaceSignatureCMYK = 0x434D594B,  // "CMYK"
    ColorSpaceSignatureCMY = 0x434D5920,   // "CMY "
    ColorSpaceSignature2CLR = 0x32434C52,
    ColorSpaceSignature3CLR = 0x33434C52,
    ColorSpaceSignature4CLR = 0x34434C52,
    ColorSpaceSignature5CLR = 0x35434C52,
    ColorSpaceSignature6CLR = 0x36434C52,
    ColorSpaceSignature7CLR = 0x37434C52,
    ColorSpaceSignature8CLR = 0x38434C52,
    ColorSpaceSignature9CLR = 0x39434C52,
    ColorSpaceSignature10CLR = 0x41434C52,  // "ACLR"
    ColorSpaceSignature11CLR = 0x42434C52,  // "BCLR"
    ColorSpaceSignature12CLR = 0x43434C52,  // "CCLR"
    ColorSpaceSignature13CLR = 0x44434C52,  // "DCLR"
    ColorSpaceSignature14CLR = 0x45434C52,  // "ECLR"
    ColorSpaceSignature15CLR = 0x46434C52,  // "FCLR"
};

/// A colour space defined by an ICC profile. Its conversions log message 1005 and return the
/// colour unchanged.
class DRAWING_API ICCColorSpace : public ColorSpace {
public:
    /// A space known by name only: no profile bytes and an empty key.
    explicit ICCColorSpace(const Core::String& name);
    ICCColorSpace(const ICCColorSpace& other) = default;
    ICCColorSpace& operator=(const ICCColorSpace& other) = default;
    ~ICCColorSpace() override;

    /// A space over a copy of `bytes`, keyed on the MD5 digest of the first 128 bytes (each
    /// digest byte as "{0:X}"). The bytes are not validated.
    static Core::SmartPtr<ICCColorSpace> loadFormBuffer(const Core::ByteArray& bytes);
    /// A space over the whole file at `path`, keyed on the path itself. Passes on whatever
    /// `ByteArray::loadFromFile` throws (read as `FileKindColorProfile`).
    static Core::SmartPtr<ICCColorSpace> loadFromUrl(const Core::String& path);

    Core::ByteArray getData() const { return data; }
    const Core::String& getHashKey() const { return hashKey; }
    Core::String getProfileName() const { return profileName; }
    /// The header's data colour space (bytes 16 to 19). Throws `Exception` ("ICCColorSpace")
    /// when the profile holds fewer than 20 bytes and `UnreacheableCodeException` for a
    /// signature outside the supported table.
    ColorSpaceSignature getSignature() const;

    /// `ColorSpaceTypeICC`.
    ColorSpaceType getType() const override;
    /// The component count of `getSignature()`; throws as it does.
    int getComponentsCount() const override;
    /// Logs message 1005 ("ICCColorSpace", "grayscale"); returns the colour.
    Core::SmartPtr<Color> toGray(const Core::SmartPtr<Color>& color) const override;
    /// Logs message 1005 ("ICCColorSpace", "rgb"); returns the colour.
    Core::SmartPtr<Color> toRGB(const Core::SmartPtr<Color>& color) const override;
    /// Logs message 1005 ("ICCColorSpace", "cmyk"); returns the colour.
    Core::SmartPtr<Color> toCMYK(const Core::SmartPtr<Color>& color) const override;

private:
    ICCColorSpace(const Core::ByteArray& data, const Core::String& key);

    static ColorSpaceSignature getSignature(const Core::ByteArray* bytes);
    static int getColorCount(ColorSpaceSignature signature);

    Core::ByteArray data;
    Core::String hashKey;
    Core::String profileName;
};

}  // namespace Drawing

#endif  // DRAWING_ICCCOLORSPACE_H
