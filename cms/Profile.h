// Profile: an ICC profile opened by the colour engine, checked on the way in, from bytes, a
// file, an ICCColorSpace or one of the built-in profiles (sRGB, gray, Lab D50).
#ifndef CMS_PROFILE_H
#define CMS_PROFILE_H

#include "core/ByteArray.h"
#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/color/ICCColorSpace.h"

#include <cstdint>
#include <string>

namespace Cms {

/// The device class of a profile header, as its four-character signature.
enum ProfileClass : uint32_t {
    ProfileClassInput = 0x73636E72,       // "scnr"
    ProfileClassDisplay = 0x6D6E7472,     // "mntr"
    ProfileClassOutput = 0x70727472,      // "prtr"
    ProfileClassLink = 0x6C696E6B,        // "link"
    ProfileClassAbstract = 0x61627374,    // "abst"
    ProfileClassColorSpace = 0x73706163,  // "spac"
    ProfileClassNamedColor = 0x6E6D636C,  // "nmcl"
};

/// An open profile; immutable and shareable between threads.
class Profile : public Core::Object {
public:
    /// Opens `bytes`. `name` (a file name, or a word such as "embedded profile") is quoted in
    /// every error. Throws `Exception` for empty bytes, fewer than the 128 header bytes, a header
    /// without the "acsp" signature, a declared size beyond the bytes, or a profile the engine
    /// cannot read; `UnreacheableCodeException` for a device class this module cannot use.
    static Core::SmartPtr<Profile> fromBytes(const Core::ByteArray& bytes,
                                             const Core::String& name);
    /// The whole file at `path`, read within the ICC profile size limit; the path names every
    /// error, the file system's own (missing file, a folder) included.
    static Core::SmartPtr<Profile> fromFile(const Core::String& path);
    /// The bytes of `space`, named by its profile name or key. A space without bytes throws.
    static Core::SmartPtr<Profile> fromColorSpace(const Drawing::ICCColorSpace& space);
    /// IEC 61966-2.1 sRGB; made once for the process.
    static Core::SmartPtr<Profile> sRGB();
    /// Gray on the D50 white point with the sRGB tone curve, so that device gray and the gray
    /// of sRGB agree; made once.
    static Core::SmartPtr<Profile> gray();
    /// CIE L*a*b* on D50 (version 4 encoding); made once.
    static Core::SmartPtr<Profile> labD50();
    /// An RGB profile of the given white point and red, green and blue primaries (CIE xy, as
    /// x, y pairs) and one gamma for the three tone curves, as PNG's cHRM and gAMA chunks
    /// describe a file. Throws `Exception` naming `name` for values no profile can be made of.
    static Core::SmartPtr<Profile> fromChromaticities(const double white[2],
                                                      const double primaries[6],
                                                      double gamma,
                                                      const Core::String& name);
    /// A gray profile of the white point and gamma, for gray PNG files with gAMA.
    static Core::SmartPtr<Profile> grayFromGamma(const double white[2],
                                                 double gamma,
                                                 const Core::String& name);

    ~Profile() override;
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    ProfileClass getClass() const { return profileClass; }
    /// The header's data colour space: the colours the profile's device side holds.
    Drawing::ColorSpaceSignature getDataColorSpace() const { return dataColorSpace; }
    /// The header's connection space: XYZ or Lab, or for a device link its output colour space.
    Drawing::ColorSpaceSignature getPCS() const { return pcs; }
    /// The description tag, in English where the profile has one; may be empty.
    const Core::String& getDescription() const { return description; }
    /// The name given when opened (path, or "sRGB" for the built-ins).
    const Core::String& getName() const { return name; }
    /// Identity of the profile's bytes, the same for equal bytes wherever they came from.
    const std::string& getKey() const { return key; }
    /// The profile bytes (serialised by the engine for the built-ins).
    const Core::ByteArray& getBytes() const { return bytes; }
    /// An `ICCColorSpace` over these bytes, for colours and bitmaps in this profile.
    Core::SmartPtr<Drawing::ICCColorSpace> toColorSpace() const;
    /// The library's model of the device side: RGB, CMYK or GrayScale; None for other spaces.
    Drawing::ColorSpaceType getModel() const;
    /// Components of the device side, by the data colour space.
    int getComponentCount() const;
    /// True when the profile can be used in `direction` with `intent` (the engine's own test):
    /// 0 input, 1 output, 2 proof.
    bool supportsIntent(int intent, int direction) const;

    /// The engine's handle; hold `internal::profileLock()` while it is used.
    void* getHandle() const { return handle; }

private:
    Profile(void* handle,
            const Core::ByteArray& bytes,
            const Core::String& name,
            const std::string& key);
    static Core::SmartPtr<Profile> fromHandle(void* handle, const Core::String& name);

    void* handle;
    Core::ByteArray bytes;
    Core::String name;
    std::string key;
    ProfileClass profileClass;
    Drawing::ColorSpaceSignature dataColorSpace;
    Drawing::ColorSpaceSignature pcs;
    Core::String description;
};

}  // namespace Cms

#endif  // CMS_PROFILE_H
