#include "cms/Profile.h"

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/MD5MessageDigest.h"

#include "cms/internal/Engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <lcms2.h>
#include <vector>

namespace Cms {

using Core::ByteArray;
using Core::SmartPtr;
using Core::String;

namespace {

const char* const kSource = "Profile";
const std::size_t kHeaderSize = 128;

[[noreturn]] void refuse(const String& name, const std::string& why) {
    CORE_THROW(Core::Exception(String("ICC profile \"") + name + String("\": ") + String(why)),
               kSource);
}

uint32_t bigEndian32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// What the engine would only report as "corrupted": checked first so that the error says why.
void checkHeader(const ByteArray& bytes, const String& name) {
    if (bytes.empty()) {
        refuse(name, "the profile is empty");
    }
    if (bytes.size() < kHeaderSize) {
        refuse(name, "truncated: " + std::to_string(bytes.size()) +
                         " bytes, fewer than the 128 bytes of a profile header");
    }
    if (bigEndian32(bytes.ptr() + 36) != 0x61637370) {  // "acsp"
        refuse(name, "not an ICC profile (no \"acsp\" signature at byte 36)");
    }
    const uint32_t declared = bigEndian32(bytes.ptr());
    if (declared > bytes.size()) {
        refuse(name, "truncated: the header declares " + std::to_string(declared) +
                         " bytes, the profile holds " + std::to_string(bytes.size()));
    }
}

std::string hexDigest(const ByteArray& bytes) {
    Core::MD5MessageDigest md5;
    md5.update(bytes);
    uint8_t digest[16];
    md5.digest(digest);
    std::string text;
    char hex[3];
    for (uint8_t byte : digest) {
        std::snprintf(hex, sizeof hex, "%02x", byte);
        text += hex;
    }
    return text;
}

ByteArray savedBytes(cmsHPROFILE handle) {
    cmsUInt32Number size = 0;
    if (!cmsSaveProfileToMem(handle, nullptr, &size) || size == 0) {
        return ByteArray();
    }
    ByteArray bytes(size);
    cmsSaveProfileToMem(handle, bytes.ptr(), &size);
    // The engine dates what it makes; a made profile is the same bytes on every run so that
    // documents embedding it are too.
    std::fill(bytes.ptr() + 24, bytes.ptr() + 36, uint8_t{0});
    return bytes;
}

String readDescription(cmsHPROFILE handle) {
    const cmsUInt32Number needed =
        cmsGetProfileInfoASCII(handle, cmsInfoDescription, "en", "US", nullptr, 0);
    if (needed == 0) {
        return String();
    }
    std::vector<char> text(needed + 1, '\0');
    cmsGetProfileInfoASCII(handle, cmsInfoDescription, "en", "US", text.data(), needed);
    return String(std::string(text.data()));
}

}  // namespace

Profile::Profile(void* newHandle,
                 const ByteArray& newBytes,
                 const String& newName,
                 const std::string& newKey)
    : handle(newHandle), bytes(newBytes), name(newName), key(newKey) {
    cmsHPROFILE h = static_cast<cmsHPROFILE>(handle);
    profileClass = static_cast<ProfileClass>(cmsGetDeviceClass(h));
    dataColorSpace = static_cast<Drawing::ColorSpaceSignature>(cmsGetColorSpace(h));
    pcs = static_cast<Drawing::ColorSpaceSignature>(cmsGetPCS(h));
    description = readDescription(h);
}

Profile::~Profile() {
    cmsCloseProfile(static_cast<cmsHPROFILE>(handle));
}

SmartPtr<Profile> Profile::fromBytes(const ByteArray& bytes, const String& name) {
    checkHeader(bytes, name);
    std::lock_guard<std::mutex> hold(internal::profileLock());
    internal::takeEngineErrors();
    cmsHPROFILE handle = cmsOpenProfileFromMemTHR(internal::engineContext(), bytes.ptr(),
                                                  static_cast<cmsUInt32Number>(bytes.size()));
    if (handle == nullptr) {
        const std::string errors = internal::takeEngineErrors();
        refuse(name, "the colour engine cannot read it" +
                         (errors.empty() ? std::string() : " (" + errors + ")"));
    }
    SmartPtr<Profile> profile;
    try {
        profile = new Profile(handle, bytes, name, hexDigest(bytes));
    } catch (...) {
        cmsCloseProfile(handle);
        throw;
    }
    if (profile->profileClass == ProfileClassNamedColor) {
        CORE_THROW(Core::UnreacheableCodeException(
                       String("ICC profile \"") + name +
                       "\": named colour profiles hold no transform of device colours"),
                   kSource);
    }
    return profile;
}

SmartPtr<Profile> Profile::fromFile(const String& path) {
    // The loader names the path and the reason (missing, a folder, too large).
    return fromBytes(ByteArray::loadFromFile(path, Core::FileKindColorProfile), path);
}

SmartPtr<Profile> Profile::fromColorSpace(const Drawing::ICCColorSpace& space) {
    String spaceName = space.getProfileName();
    if (spaceName.empty()) {
        spaceName = space.getHashKey().empty() ? String("embedded profile")
                                               : String("embedded profile ") + space.getHashKey();
    }
    return fromBytes(space.getData(), spaceName);
}

SmartPtr<Profile> Profile::fromHandle(void* handle, const String& name) {
    if (handle == nullptr) {
        refuse(name, "the colour engine could not make the built-in profile");
    }
    cmsHPROFILE h = static_cast<cmsHPROFILE>(handle);
    const ByteArray bytes = savedBytes(h);
    return new Profile(handle, bytes, name, hexDigest(bytes));
}

namespace {

cmsHPROFILE makeSRGB() {
    return cmsCreate_sRGBProfileTHR(internal::engineContext());
}

cmsHPROFILE makeGray() {
    // The sRGB tone curve: linear below 0.04045, then ((x + 0.055) / 1.055)^2.4.
    const cmsFloat64Number parameters[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(internal::engineContext(), 4, parameters);
    if (curve == nullptr) {
        return nullptr;
    }
    cmsHPROFILE profile = cmsCreateGrayProfileTHR(internal::engineContext(), cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    if (profile != nullptr) {
        cmsMLU* text = cmsMLUalloc(internal::engineContext(), 1);
        cmsMLUsetASCII(text, "en", "US", "Gray D50, sRGB tone curve");
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    return profile;
}

cmsHPROFILE makeLab() {
    return cmsCreateLab4ProfileTHR(internal::engineContext(), cmsD50_xyY());
}

}  // namespace

SmartPtr<Profile> Profile::sRGB() {
    // Made once for the process, on first use.
    static const SmartPtr<Profile> profile = [] {
        std::lock_guard<std::mutex> hold(internal::profileLock());
        return fromHandle(makeSRGB(), "sRGB");
    }();
    return profile;
}

SmartPtr<Profile> Profile::gray() {
    static const SmartPtr<Profile> profile = [] {
        std::lock_guard<std::mutex> hold(internal::profileLock());
        return fromHandle(makeGray(), "gray");
    }();
    return profile;
}

SmartPtr<Profile> Profile::labD50() {
    static const SmartPtr<Profile> profile = [] {
        std::lock_guard<std::mutex> hold(internal::profileLock());
        return fromHandle(makeLab(), "Lab D50");
    }();
    return profile;
}

SmartPtr<Profile> Profile::fromChromaticities(const double white[2],
                                              const double primaries[6],
                                              double gamma,
                                              const String& name) {
    bool usable = gamma > 0 && std::isfinite(gamma) && white[1] > 0 && std::isfinite(white[0]);
    for (int i = 0; i < 6; ++i) {
        usable = usable && std::isfinite(primaries[i]) && (i % 2 == 0 || primaries[i] > 0);
    }
    if (!usable) {
        refuse(name, "no profile can be made of its white point, primaries and gamma");
    }
    const cmsCIExyY whitePoint = {white[0], white[1], 1.0};
    const cmsCIExyYTRIPLE colorants = {{primaries[0], primaries[1], 1.0},
                                       {primaries[2], primaries[3], 1.0},
                                       {primaries[4], primaries[5], 1.0}};
    std::lock_guard<std::mutex> hold(internal::profileLock());
    internal::takeEngineErrors();
    cmsToneCurve* curve = cmsBuildGamma(internal::engineContext(), gamma);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE made = curve == nullptr ? nullptr
                                        : cmsCreateRGBProfileTHR(internal::engineContext(),
                                                                 &whitePoint, &colorants, curves);
    if (curve != nullptr) {
        cmsFreeToneCurve(curve);
    }
    if (made == nullptr) {
        refuse(name, "the colour engine cannot make a profile of its chromaticities (" +
                         internal::takeEngineErrors() + ")");
    }
    return fromHandle(made, name);
}

SmartPtr<Profile> Profile::grayFromGamma(const double white[2], double gamma, const String& name) {
    if (!(gamma > 0) || !std::isfinite(gamma) || !(white[1] > 0) || !std::isfinite(white[0])) {
        refuse(name, "no profile can be made of its white point and gamma");
    }
    const cmsCIExyY whitePoint = {white[0], white[1], 1.0};
    std::lock_guard<std::mutex> hold(internal::profileLock());
    cmsToneCurve* curve = cmsBuildGamma(internal::engineContext(), gamma);
    cmsHPROFILE made = curve == nullptr
                           ? nullptr
                           : cmsCreateGrayProfileTHR(internal::engineContext(), &whitePoint, curve);
    if (curve != nullptr) {
        cmsFreeToneCurve(curve);
    }
    if (made == nullptr) {
        refuse(name, "the colour engine cannot make a gray profile of its gamma");
    }
    return fromHandle(made, name);
}

SmartPtr<Drawing::ICCColorSpace> Profile::toColorSpace() const {
    return Drawing::ICCColorSpace::loadFormBuffer(bytes);
}

Drawing::ColorSpaceType Profile::getModel() const {
    switch (dataColorSpace) {
        case Drawing::ColorSpaceSignatureRGB: return Drawing::ColorSpaceTypeRGB;
        case Drawing::ColorSpaceSignatureCMYK: return Drawing::ColorSpaceTypeCMYK;
        case Drawing::ColorSpaceSignatureGray: return Drawing::ColorSpaceTypeGrayScale;
        default: return Drawing::ColorSpaceTypeNone;
    }
}

int Profile::getComponentCount() const {
    return static_cast<int>(cmsChannelsOf(static_cast<cmsColorSpaceSignature>(dataColorSpace)));
}

bool Profile::supportsIntent(int intent, int direction) const {
    std::lock_guard<std::mutex> hold(internal::profileLock());
    return cmsIsIntentSupported(static_cast<cmsHPROFILE>(handle),
                                static_cast<cmsUInt32Number>(intent),
                                static_cast<cmsUInt32Number>(direction)) != 0;
}

}  // namespace Cms
