#include "cms/Transform.h"

#include "core/Exception.h"
#include "core/Log.h"

#include "cms/internal/Engine.h"

#include <lcms2.h>
#include <mutex>
#include <set>

namespace Cms {

using Core::SmartPtr;
using Core::String;

namespace {

const char* const kSource = "Transform";

// CMYK with one extra (alpha) byte; the engine names no such type.
const cmsUInt32Number kTypeCMYKA8 =
    COLORSPACE_SH(PT_CMYK) | EXTRA_SH(1) | CHANNELS_SH(4) | BYTES_SH(1);

struct LayoutInfo {
    PixelLayout layout;
    const char* name;
    cmsUInt32Number format;
    cmsColorSpaceSignature space;
    std::size_t bytes;
};

const LayoutInfo kLayouts[] = {
    {PixelLayoutGray8, "Gray8", TYPE_GRAY_8, cmsSigGrayData, 1},
    {PixelLayoutGrayA8, "GrayA8", TYPE_GRAYA_8, cmsSigGrayData, 2},
    {PixelLayoutRGB8, "RGB8", TYPE_RGB_8, cmsSigRgbData, 3},
    {PixelLayoutRGBA8, "RGBA8", TYPE_RGBA_8, cmsSigRgbData, 4},
    {PixelLayoutCMYK8, "CMYK8", TYPE_CMYK_8, cmsSigCmykData, 4},
    {PixelLayoutCMYKA8, "CMYKA8", kTypeCMYKA8, cmsSigCmykData, 5},
    {PixelLayoutGray16, "Gray16", TYPE_GRAY_16, cmsSigGrayData, 2},
    {PixelLayoutRGB16, "RGB16", TYPE_RGB_16, cmsSigRgbData, 6},
    {PixelLayoutCMYK16, "CMYK16", TYPE_CMYK_16, cmsSigCmykData, 8},
    {PixelLayoutLab16, "Lab16", TYPE_Lab_16, cmsSigLabData, 6},
    {PixelLayoutGrayDouble, "GrayDouble", TYPE_GRAY_DBL, cmsSigGrayData, 8},
    {PixelLayoutRGBDouble, "RGBDouble", TYPE_RGB_DBL, cmsSigRgbData, 24},
    {PixelLayoutCMYKDouble, "CMYKDouble", TYPE_CMYK_DBL, cmsSigCmykData, 32},
    {PixelLayoutLabDouble, "LabDouble", TYPE_Lab_DBL, cmsSigLabData, 24},
};

const LayoutInfo& layoutInfo(PixelLayout layout) {
    for (const LayoutInfo& info : kLayouts) {
        if (info.layout == layout) {
            return info;
        }
    }
    CORE_THROW(Core::UnreacheableCodeException("Unknown pixel layout " +
                                               std::to_string(static_cast<int>(layout))),
               kSource);
}

bool hasAlpha(PixelLayout layout) {
    return layout == PixelLayoutGrayA8 || layout == PixelLayoutRGBA8 || layout == PixelLayoutCMYKA8;
}

bool servedSpace(cmsColorSpaceSignature space) {
    return space == cmsSigGrayData || space == cmsSigRgbData || space == cmsSigCmykData ||
           space == cmsSigLabData;
}

std::string quoted(const Profile& profile) {
    return "\"" + profile.getName().toUTF8() + "\"";
}

[[noreturn]] void refuse(const std::string& why) {
    CORE_THROW(Core::Exception(String(why)), kSource);
}

// The colour space at the device end of a profile: a link's output is its PCS field.
cmsColorSpaceSignature outputSpace(const Profile& profile) {
    const bool link =
        profile.getClass() == ProfileClassLink || profile.getClass() == ProfileClassAbstract;
    return static_cast<cmsColorSpaceSignature>(link ? profile.getPCS()
                                                    : profile.getDataColorSpace());
}

void checkEnd(const Profile& profile,
              cmsColorSpaceSignature space,
              PixelLayout layout,
              const char* end) {
    if (!servedSpace(space)) {
        refuse("ICC profile " + quoted(profile) + " has the colour space " +
               internal::signatureText(space) + " at its " + end +
               "; transforms serve gray, RGB, CMYK and Lab");
    }
    const LayoutInfo& info = layoutInfo(layout);
    if (info.space != space) {
        refuse(std::string("The ") + end + " pixel layout " + info.name +
               " does not fit ICC profile " + quoted(profile) + ", whose colour space there is " +
               internal::signatureText(space));
    }
}

// Logs each distinct message once for the process: a job that meets one profile a thousand
// times says so once.
void warnOnce(const std::string& message) {
    static std::mutex lock;
    static std::set<std::string> said;
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!said.insert(message).second) {
            return;
        }
    }
    Core::Log::warning(String(message));
}

void warnMissingIntents(const std::vector<SmartPtr<Profile>>& profiles, RenderingIntent intent) {
    const RenderingIntent base = baseIntent(intent);
    for (std::size_t i = 0; i < profiles.size(); ++i) {
        const Profile& profile = *profiles[i];
        // Links hold one intent by design; abstract profiles (the Lab identity) serve every one.
        if (profile.getClass() == ProfileClassLink || profile.getClass() == ProfileClassAbstract) {
            continue;
        }
        const bool first = i == 0;
        const bool last = i + 1 == profiles.size();
        const bool supported =
            (!first || profile.supportsIntent(base, LCMS_USED_AS_INPUT)) &&
            (!last || profile.supportsIntent(base, LCMS_USED_AS_OUTPUT)) &&
            ((first || last) || (profile.supportsIntent(base, LCMS_USED_AS_INPUT) &&
                                 profile.supportsIntent(base, LCMS_USED_AS_OUTPUT)));
        if (!supported) {
            warnOnce("ICC profile " + quoted(profile) + " has no tables for the " +
                     intentName(base).toUTF8() +
                     " intent; the colour engine uses its perceptual tables instead");
        }
    }
    if (preservesBlack(intent)) {
        const bool cmykToCmyk =
            profiles.front()->getDataColorSpace() == Drawing::ColorSpaceSignatureCMYK &&
            outputSpace(*profiles.back()) == cmsSigCmykData;
        if (!cmykToCmyk) {
            warnOnce("The " + intentName(intent).toUTF8() +
                     " intent keeps black only from CMYK to CMYK; from " +
                     quoted(*profiles.front()) + " to " + quoted(*profiles.back()) + " the " +
                     intentName(base).toUTF8() + " intent is used");
        }
    }
}

}  // namespace

std::size_t pixelBytes(PixelLayout layout) {
    return layoutInfo(layout).bytes;
}

const char* layoutName(PixelLayout layout) {
    return layoutInfo(layout).name;
}

Transform::Transform(void* newHandle,
                     PixelLayout newInput,
                     PixelLayout newOutput,
                     const std::string& newKey)
    : handle(newHandle), input(newInput), output(newOutput), key(newKey) {}

Transform::~Transform() {
    cmsDeleteTransform(static_cast<cmsHTRANSFORM>(handle));
}

std::string Transform::makeKey(const std::vector<SmartPtr<Profile>>& profiles,
                               const TransformOptions& options,
                               PixelLayout input,
                               PixelLayout output) {
    std::string key;
    for (const SmartPtr<Profile>& profile : profiles) {
        key += profile->getKey();
        key += '|';
    }
    key += std::to_string(static_cast<int>(options.intent));
    key += options.blackPointCompensation ? "|bpc|" : "|-|";
    key += std::to_string(static_cast<int>(input));
    key += '>';
    key += std::to_string(static_cast<int>(output));
    return key;
}

SmartPtr<Transform> Transform::create(const std::vector<SmartPtr<Profile>>& profiles,
                                      const TransformOptions& options,
                                      PixelLayout input,
                                      PixelLayout output) {
    if (!isRenderingIntent(options.intent)) {
        CORE_THROW(
            Core::UnreacheableCodeException("Unknown rendering intent " +
                                            std::to_string(static_cast<int>(options.intent))),
            kSource);
    }
    if (profiles.empty()) {
        refuse("A transform needs at least one profile");
    }
    for (const SmartPtr<Profile>& profile : profiles) {
        if (profile.isNull()) {
            CORE_THROW(Core::NullPointerException("A transform was given no profile"), kSource);
        }
    }
    if (profiles.size() == 1 && profiles.front()->getClass() != ProfileClassLink) {
        refuse("A transform through the single profile " + quoted(*profiles.front()) +
               " needs a device link; give a source and a destination profile");
    }
    const LayoutInfo& in = layoutInfo(input);
    const LayoutInfo& out = layoutInfo(output);
    checkEnd(*profiles.front(),
             static_cast<cmsColorSpaceSignature>(profiles.front()->getDataColorSpace()), input,
             "input");
    checkEnd(*profiles.back(), outputSpace(*profiles.back()), output, "output");
    warnMissingIntents(profiles, options.intent);

    cmsUInt32Number flags = 0;
    if (options.blackPointCompensation) {
        flags |= cmsFLAGS_BLACKPOINTCOMPENSATION;
    }
    if (hasAlpha(input) && hasAlpha(output)) {
        flags |= cmsFLAGS_COPY_ALPHA;
    }
    std::vector<cmsHPROFILE> handles;
    for (const SmartPtr<Profile>& profile : profiles) {
        handles.push_back(static_cast<cmsHPROFILE>(profile->getHandle()));
    }
    cmsHTRANSFORM made = nullptr;
    std::string errors;
    {
        std::lock_guard<std::mutex> hold(internal::profileLock());
        internal::takeEngineErrors();
        made = cmsCreateMultiprofileTransformTHR(
            internal::engineContext(), handles.data(), static_cast<cmsUInt32Number>(handles.size()),
            in.format, out.format, static_cast<cmsUInt32Number>(options.intent), flags);
        errors = internal::takeEngineErrors();
    }
    if (made == nullptr) {
        std::string names;
        for (const SmartPtr<Profile>& profile : profiles) {
            names += (names.empty() ? "" : " to ") + quoted(*profile);
        }
        refuse("The colour engine cannot build a transform from " + names + " (" + in.name +
               " to " + out.name + ", " + intentName(options.intent).toUTF8() + ")" +
               (errors.empty() ? std::string() : ": " + errors));
    }
    return new Transform(made, input, output, makeKey(profiles, options, input, output));
}

void Transform::apply(const void* in, void* out, std::size_t count) const {
    // The engine counts pixels in 32 bits; larger runs go in pieces.
    const std::size_t kMaxRun = std::size_t{1} << 30;
    const auto* source = static_cast<const uint8_t*>(in);
    auto* target = static_cast<uint8_t*>(out);
    const std::size_t inBytes = pixelBytes(input);
    const std::size_t outBytes = pixelBytes(output);
    while (count > 0) {
        const std::size_t run = count < kMaxRun ? count : kMaxRun;
        cmsDoTransform(static_cast<cmsHTRANSFORM>(handle), source, target,
                       static_cast<cmsUInt32Number>(run));
        source += run * inBytes;
        target += run * outBytes;
        count -= run;
    }
}

}  // namespace Cms
