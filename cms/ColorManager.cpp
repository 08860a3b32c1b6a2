#include "cms/ColorManager.h"

#include "core/Exception.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/color/SpotColorFunction.h"

#include "cms/internal/Engine.h"
#include "cms/internal/PixelRows.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <string>

namespace Cms {

using Core::SmartPtr;
using Core::String;
using Drawing::Bitmap;
using Drawing::Color;
using Drawing::ColorSpace;
using Drawing::ColorSpaceType;

namespace {

const char* const kSource = "ColorManager";

[[noreturn]] void refuse(const std::string& why) {
    CORE_THROW(Core::Exception(String(why)), kSource);
}

SmartPtr<ColorSpace> sharedSpace(ColorSpaceType type) {
    switch (type) {
        case Drawing::ColorSpaceTypeRGB: return Drawing::RGBColor().getColorSpace();
        case Drawing::ColorSpaceTypeCMYK: return Drawing::CMYKColor().getColorSpace();
        case Drawing::ColorSpaceTypeGrayScale: return Drawing::GrayScaleColor().getColorSpace();
        default:
            CORE_THROW(Core::UnreacheableCodeException("No device space for this model"), kSource);
    }
}

// The double layout of a profile's device side, in the units the engine takes.
PixelLayout doubleLayout(Drawing::ColorSpaceSignature space) {
    switch (space) {
        case Drawing::ColorSpaceSignatureRGB: return PixelLayoutRGBDouble;
        case Drawing::ColorSpaceSignatureCMYK: return PixelLayoutCMYKDouble;
        case Drawing::ColorSpaceSignatureGray: return PixelLayoutGrayDouble;
        case Drawing::ColorSpaceSignatureLab: return PixelLayoutLabDouble;
        default:
            refuse("No transform serves colours in the ICC colour space " +
                   internal::signatureText(static_cast<uint32_t>(space)));
    }
}

PixelLayout byteLayout(ColorSpaceType model, bool alpha) {
    switch (model) {
        case Drawing::ColorSpaceTypeRGB: return alpha ? PixelLayoutRGBA8 : PixelLayoutRGB8;
        case Drawing::ColorSpaceTypeCMYK: return alpha ? PixelLayoutCMYKA8 : PixelLayoutCMYK8;
        case Drawing::ColorSpaceTypeGrayScale: return alpha ? PixelLayoutGrayA8 : PixelLayoutGray8;
        default: refuse("No bitmap layout serves this colour model");
    }
}

// Rounded, as the engine's own 8-bit results are; the library's formulas truncate, but these
// values come from the engine.
uint8_t unitToByte(double value) {
    if (!(value > 0.0)) {
        return 0;
    }
    if (value >= 1.0) {
        return 255;
    }
    return static_cast<uint8_t>(std::lround(value * 255.0));
}

double percentToUnit(double value) {
    const double unit = value / 100.0;
    return unit < 0.0 ? 0.0 : (unit > 1.0 ? 1.0 : unit);
}

void checkNumber(double value, const char* what, int index) {
    if (std::isnan(value)) {
        refuse(std::string("Cannot convert a colour whose ") + what + " component " +
               std::to_string(index) + " is NaN");
    }
}

std::string modelName(ColorSpaceType type) {
    switch (type) {
        case Drawing::ColorSpaceTypeNone: return "none";
        case Drawing::ColorSpaceTypeCMYK: return "CMYK";
        case Drawing::ColorSpaceTypeRGB: return "RGB";
        case Drawing::ColorSpaceTypeGrayScale: return "GrayScale";
        case Drawing::ColorSpaceTypeIndexed: return "Indexed";
        case Drawing::ColorSpaceTypeMonochrome: return "Monochrome";
        case Drawing::ColorSpaceTypeICC: return "ICC";
        case Drawing::ColorSpaceTypeSpot: return "spot";
        default: return "unknown (" + std::to_string(static_cast<int>(type)) + ")";
    }
}

[[noreturn]] void refuseLayout(ColorSpaceType type, unsigned channels, const std::string& why) {
    refuse("Cannot colour-manage a " + modelName(type) + " bitmap of " + std::to_string(channels) +
           " channels: " + why);
}

std::size_t pixelCount(const Bitmap& bitmap) {
    return static_cast<std::size_t>(bitmap.getSize().width) *
           static_cast<std::size_t>(bitmap.getSize().height);
}

void checkBytes(const Bitmap& bitmap, std::size_t bytesPerPixel) {
    const std::size_t needed = pixelCount(bitmap) * bytesPerPixel;
    if (bitmap.getBuffer().getByteCount() < needed) {
        refuse("The bitmap holds " + std::to_string(bitmap.getBuffer().getByteCount()) +
               " bytes, fewer than the " + std::to_string(needed) + " of its size and layout");
    }
}

// Each manager's identity in the threads' tables, never reused.
uint64_t newIdentity() {
    static std::atomic<uint64_t> next(1);
    return next.fetch_add(1);
}

// The last colours this thread converted, by hash, for any manager: a page sets the same few
// colours again and again, and a hit here takes no lock.
struct RecentColor {
    uint64_t manager = 0;
    int32_t source = 0;
    double values[4] = {0, 0, 0, 0};
    SmartPtr<Color> color;
};
const std::size_t kRecentColors = 256;
thread_local RecentColor recentColors[kRecentColors];

// The last transforms and ICC profiles this thread asked a manager for: a page's colours
// come from a few sources, and a hit here takes no lock and builds no key. Each entry holds
// its source (profile or space), so that the address it is found by stays its own.
struct RecentTransform {
    uint64_t manager = 0;
    uint64_t generation = 0;
    SmartPtr<Profile> source;
    PixelLayout input = PixelLayoutGray8;
    PixelLayout output = PixelLayoutGray8;
    SmartPtr<Transform> transform;
};
const std::size_t kRecentTransforms = 8;
thread_local RecentTransform recentTransforms[kRecentTransforms];
thread_local std::size_t nextRecentTransform = 0;

struct RecentSpace {
    uint64_t manager = 0;
    SmartPtr<ColorSpace> space;
    SmartPtr<Profile> profile;
};
const std::size_t kRecentSpaces = 8;
thread_local RecentSpace recentSpaces[kRecentSpaces];
thread_local std::size_t nextRecentSpace = 0;

std::size_t channelsOf(PixelLayout layout) {
    switch (layout) {
        case PixelLayoutGrayDouble: return 1;
        case PixelLayoutRGBDouble:
        case PixelLayoutLabDouble: return 3;
        default: return 4;
    }
}

}  // namespace

ColorManager::ColorManager(const SmartPtr<Profile>& outputProfile,
                           const TransformOptions& transformOptions,
                           TransformCache& transformCache)
    : output(outputProfile),
      options(transformOptions),
      cache(transformCache),
      rgbSource(Profile::sRGB()),
      graySource(Profile::gray()),
      threadCount(0),
      identity(newIdentity()) {
    if (output.isNull()) {
        CORE_THROW(Core::NullPointerException("Colour management needs an output profile"),
                   kSource);
    }
    if (!isRenderingIntent(options.intent)) {
        CORE_THROW(
            Core::UnreacheableCodeException("Unknown rendering intent " +
                                            std::to_string(static_cast<int>(options.intent))),
            kSource);
    }
    // The Lab identity is an abstract profile; other abstract profiles and links describe no
    // device to convert to.
    const bool labIdentity = output->getClass() == ProfileClassAbstract &&
                             output->getDataColorSpace() == Drawing::ColorSpaceSignatureLab;
    if (output->getClass() == ProfileClassLink ||
        (output->getClass() == ProfileClassAbstract && !labIdentity)) {
        refuse("ICC profile \"" + output->getName().toUTF8() +
               "\" is a device link or abstract profile; an output profile describes a device");
    }
    if (output->getModel() == Drawing::ColorSpaceTypeNone &&
        output->getDataColorSpace() != Drawing::ColorSpaceSignatureLab) {
        refuse("ICC profile \"" + output->getName().toUTF8() + "\" has the colour space " +
               internal::signatureText(static_cast<uint32_t>(output->getDataColorSpace())) +
               "; output profiles must be RGB, CMYK, gray or Lab");
    }
    if (output->getModel() == Drawing::ColorSpaceTypeCMYK) {
        cmykSource = output;
    }
    if (output->getModel() == Drawing::ColorSpaceTypeNone) {
        // Results are colours in the profile itself, all over one space.
        outputSpace = output->toColorSpace();
    }
}

ColorManager::~ColorManager() = default;

void ColorManager::forgetColors() {
    std::lock_guard<std::mutex> hold(rememberedLock);
    remembered.clear();
    identity = newIdentity();
}

void ColorManager::setRGBSource(const SmartPtr<Profile>& profile) {
    forgetColors();
    rgbSource = profile.isNull() ? Profile::sRGB() : profile;
}

void ColorManager::setGraySource(const SmartPtr<Profile>& profile) {
    forgetColors();
    graySource = profile.isNull() ? Profile::gray() : profile;
}

void ColorManager::setCMYKSource(const SmartPtr<Profile>& profile) {
    forgetColors();
    cmykSource = profile;
}

ColorSpaceType ColorManager::getTargetType() const {
    const ColorSpaceType model = output->getModel();
    return model == Drawing::ColorSpaceTypeNone ? Drawing::ColorSpaceTypeICC : model;
}

String ColorManager::getKey() const {
    std::string key = "icc " + output->getKey() + " " +
                      std::to_string(static_cast<int>(options.intent)) +
                      (options.blackPointCompensation ? " bpc" : " -") + " rgb " +
                      rgbSource->getKey() + " gray " + graySource->getKey() + " cmyk " +
                      (cmykSource.isNull() ? std::string("formula") : cmykSource->getKey());
    return String(key);
}

SmartPtr<Transform> ColorManager::transformFrom(const SmartPtr<Profile>& source,
                                                PixelLayout input,
                                                PixelLayout outputLayout) const {
    const uint64_t generation = cache.getGeneration();
    for (const RecentTransform& recent : recentTransforms) {
        if (recent.manager == identity && recent.generation == generation &&
            recent.source.get() == source.get() && recent.input == input &&
            recent.output == outputLayout) {
            return recent.transform;
        }
    }
    SmartPtr<Transform> transform = cache.get({source, output}, options, input, outputLayout);
    if (!source.isNull() && cache.getGeneration() == generation && cache.getCapacity() > 0) {
        // Only while the cache keeps it too: a cache of no capacity keeps nothing here either.
        RecentTransform& slot = recentTransforms[nextRecentTransform++ % kRecentTransforms];
        slot = RecentTransform{identity, generation, source, input, outputLayout, transform};
    }
    return transform;
}

SmartPtr<Profile> ColorManager::profileOf(const SmartPtr<ColorSpace>& space) const {
    const auto* icc = dynamic_cast<const Drawing::ICCColorSpace*>(space.get());
    if (icc == nullptr) {
        refuse("An ICC colour or bitmap has no ICC colour space");
    }
    for (const RecentSpace& recent : recentSpaces) {
        if (recent.manager == identity && recent.space.get() == space.get()) {
            return recent.profile;
        }
    }
    SmartPtr<Profile> profile;
    {
        std::lock_guard<std::mutex> hold(spacesLock);
        const auto found = spaces.find(space.get());
        if (found != spaces.end()) {
            profile = found->second.profile;
        }
    }
    if (profile.isNull()) {
        profile = Profile::fromColorSpace(*icc);
        std::lock_guard<std::mutex> hold(spacesLock);
        // A job meets few profiles; a long one that meets many starts over rather than grow.
        if (spaces.size() >= 64) {
            spaces.clear();
        }
        spaces[space.get()] = OpenedSpace{space, profile};
    }
    recentSpaces[nextRecentSpace++ % kRecentSpaces] = RecentSpace{identity, space, profile};
    return profile;
}

// Colours
// =======

SmartPtr<Color> ColorManager::fromOutputValues(const double* values) const {
    switch (output->getModel()) {
        case Drawing::ColorSpaceTypeRGB:
            return new Drawing::RGBColor(unitToByte(values[0]), unitToByte(values[1]),
                                         unitToByte(values[2]));
        case Drawing::ColorSpaceTypeCMYK:
            return new Drawing::CMYKColor(percentToUnit(values[0]), percentToUnit(values[1]),
                                          percentToUnit(values[2]), percentToUnit(values[3]));
        case Drawing::ColorSpaceTypeGrayScale:
            return new Drawing::GrayScaleColor(unitToByte(values[0]));
        default: return new Drawing::ICCColor(output->getComponentCount(), values, outputSpace);
    }
}

bool ColorManager::RememberedKey::operator==(const RememberedKey& other) const {
    return source == other.source && std::memcmp(values, other.values, sizeof values) == 0;
}

std::size_t ColorManager::RememberedHash::operator()(const RememberedKey& key) const noexcept {
    uint64_t hash = static_cast<uint64_t>(key.source);
    for (double v : key.values) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        hash = (hash ^ bits) * 0x9E3779B97F4A7C15ull;
        hash ^= hash >> 32;
    }
    // Mixed down to the low bits too, which pick the entry of the thread's table.
    hash ^= hash >> 29;
    hash *= 0xBF58476D1CE4E5B9ull;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

SmartPtr<Color> ColorManager::convertDevice(const SmartPtr<Profile>& source,
                                            PixelLayout input,
                                            const double* values,
                                            DeviceSource rememberedSource) const {
    RememberedKey key{rememberedSource, {0, 0, 0, 0}};
    std::copy(values, values + channelsOf(input), key.values);
    RecentColor* recent = nullptr;
    if (rememberedSource != DeviceSourceNone) {
        recent = &recentColors[RememberedHash()(key) % kRecentColors];
        if (recent->manager == identity && recent->source == rememberedSource &&
            std::memcmp(recent->values, key.values, sizeof key.values) == 0) {
            return recent->color;
        }
    }
    SmartPtr<Color> converted = convertRemembered(source, input, key);
    if (recent != nullptr) {
        recent->manager = identity;
        recent->source = rememberedSource;
        std::memcpy(recent->values, key.values, sizeof key.values);
        recent->color = converted;
    }
    return converted;
}

SmartPtr<Color> ColorManager::convertRemembered(const SmartPtr<Profile>& source,
                                                PixelLayout input,
                                                const RememberedKey& key) const {
    const DeviceSource rememberedSource = key.source;
    const double* values = key.values;
    if (rememberedSource != DeviceSourceNone) {
        std::lock_guard<std::mutex> hold(rememberedLock);
        const auto found = remembered.find(key);
        if (found != remembered.end()) {
            // Colours are not changed once shared, so one object serves every brush.
            return found->second;
        }
    }
    const PixelLayout outputLayout = doubleLayout(output->getDataColorSpace());
    SmartPtr<Color> converted;
    if (source->getKey() == output->getKey() && input == outputLayout) {
        converted = fromOutputValues(values);
    } else {
        double result[4] = {0, 0, 0, 0};
        transformFrom(source, input, outputLayout)->apply(values, result, 1);
        converted = fromOutputValues(result);
    }
    if (rememberedSource != DeviceSourceNone) {
        std::lock_guard<std::mutex> hold(rememberedLock);
        if (remembered.size() >= kRememberedColors) {
            remembered.clear();
        }
        remembered.emplace(key, converted);
    }
    return converted;
}

SmartPtr<Color> ColorManager::convertICC(const Drawing::ICCColor& color) const {
    const SmartPtr<Profile> profile = profileOf(color.getColorSpace());
    const PixelLayout input = doubleLayout(profile->getDataColorSpace());
    const int count = profile->getComponentCount();
    if (color.getColorCount() < count) {
        refuse("An ICC colour of " + std::to_string(color.getColorCount()) +
               " components cannot be read in profile \"" + profile->getName().toUTF8() +
               "\", which has " + std::to_string(count));
    }
    // Components are given as in PDF: device values in [0, 1], Lab as L* a* b*.
    const double scale = input == PixelLayoutCMYKDouble ? 100.0 : 1.0;
    double values[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        values[i] = static_cast<double>(color.getColor(static_cast<uint8_t>(i)));
        checkNumber(values[i], "ICC", i);
        values[i] *= scale;
    }
    return convertDevice(profile, input, values);
}

SmartPtr<Color> ColorManager::convertSpot(const SmartPtr<Color>& color) const {
    const auto* spot = dynamic_cast<const Drawing::SpotColor*>(color.get());
    const ColorSpaceType target = getTargetType();
    if (spot == nullptr ||
        (target != Drawing::ColorSpaceTypeRGB && target != Drawing::ColorSpaceTypeCMYK)) {
        // A spot alternate can only be RGB or CMYK; other targets keep it as it is.
        return color;
    }
    const SmartPtr<Drawing::SpotColorFunction> function = spot->getFunction();
    const auto* exponential =
        dynamic_cast<const Drawing::ExponentialSpotColorFunction*>(function.get());
    if (exponential == nullptr) {
        // Sampled functions cannot be evaluated, so there is nothing to convert.
        return color;
    }
    SmartPtr<Drawing::SpotColorFunction> converted = new Drawing::ExponentialSpotColorFunction(
        sharedSpace(target), convertColor(exponential->getStartColor()),
        convertColor(exponential->getEndColor()), exponential->getExponent());
    return new Drawing::SpotColor(spot->getColorName(), spot->getTint(), converted);
}

SmartPtr<Color> ColorManager::convertColor(const SmartPtr<Color>& color) const {
    if (color.isNull()) {
        return color;
    }
    // Device RGB first, without taking a reference to the shared space: most colours are.
    if (const auto* rgb = dynamic_cast<const Drawing::RGBColor*>(color.get())) {
        if (rgb->getColorSpaceType() == Drawing::ColorSpaceTypeRGB) {
            const double values[3] = {rgb->getR() / 255.0, rgb->getG() / 255.0,
                                      rgb->getB() / 255.0};
            return convertDevice(rgbSource, PixelLayoutRGBDouble, values, DeviceSourceRGB);
        }
    }
    const SmartPtr<ColorSpace> space = color->getColorSpace();
    if (space.isNull()) {
        CORE_THROW(Core::NullPointerException("A colour without a colour space"), kSource);
    }
    switch (space->getType()) {
        case Drawing::ColorSpaceTypeRGB: {
            const auto& rgb = static_cast<const Drawing::RGBColor&>(*color);
            const double values[3] = {rgb.getR() / 255.0, rgb.getG() / 255.0, rgb.getB() / 255.0};
            return convertDevice(rgbSource, PixelLayoutRGBDouble, values, DeviceSourceRGB);
        }
        case Drawing::ColorSpaceTypeCMYK: {
            const auto& cmyk = static_cast<const Drawing::CMYKColor&>(*color);
            double values[4] = {cmyk.getC(), cmyk.getM(), cmyk.getY(), cmyk.getK()};
            for (int i = 0; i < 4; ++i) {
                checkNumber(values[i], "CMYK", i);
                values[i] = values[i] < 0.0 ? 0.0 : (values[i] > 1.0 ? 100.0 : values[i] * 100.0);
            }
            if (cmykSource.isNull()) {
                return convertColor(color->toRGB());
            }
            return convertDevice(cmykSource, PixelLayoutCMYKDouble, values, DeviceSourceCMYK);
        }
        case Drawing::ColorSpaceTypeGrayScale: {
            const auto& gray = static_cast<const Drawing::GrayScaleColor&>(*color);
            const double value = gray.getG() / 255.0;
            return convertDevice(graySource, PixelLayoutGrayDouble, &value, DeviceSourceGray);
        }
        case Drawing::ColorSpaceTypeMonochrome:
        case Drawing::ColorSpaceTypeIndexed: {
            // The palette entry (or the monochrome value) in its own model.
            const SmartPtr<Color> rgb = color->toRGB();
            return convertColor(rgb);
        }
        case Drawing::ColorSpaceTypeICC: {
            const auto* icc = dynamic_cast<const Drawing::ICCColor*>(color.get());
            if (icc == nullptr) {
                refuse("A colour in an ICC space that is no ICCColor");
            }
            return convertICC(*icc);
        }
        case Drawing::ColorSpaceTypeSpot: return convertSpot(color);
        default:
            refuse("Cannot colour-manage a colour of the " + modelName(space->getType()) +
                   " model");
    }
}

// Bitmaps
// =======

SmartPtr<Bitmap> ColorManager::convertPixels(const Bitmap& bitmap,
                                             const SmartPtr<Profile>& source,
                                             bool sourceAlpha,
                                             bool keepAlpha,
                                             bool invert) const {
    const ColorSpaceType target = getTargetType();
    if (target == Drawing::ColorSpaceTypeICC) {
        refuse("ICC profile \"" + output->getName().toUTF8() +
               "\" has no device model the library's bitmaps can hold");
    }
    const PixelLayout input = byteLayout(source->getModel(), sourceAlpha);
    const PixelLayout outputLayout = byteLayout(target, sourceAlpha && keepAlpha);
    const std::size_t inBytes = pixelBytes(input);
    checkBytes(bitmap, inBytes);
    const int width = bitmap.getSize().width;
    const int height = bitmap.getSize().height;
    const std::size_t pixels = pixelCount(bitmap);
    const uint8_t* in = bitmap.getBuffer().getPtr(0);
    Core::ByteArray inverted;
    if (invert) {
        inverted = Core::ByteArray(in, pixels * inBytes);
        for (std::size_t i = 0; i < pixels; ++i) {
            // Gray only; the alpha byte stays.
            inverted.ptr()[i * inBytes] = static_cast<uint8_t>(255 - inverted.ptr()[i * inBytes]);
        }
        in = inverted.ptr();
    }
    const std::size_t outBytes = pixelBytes(outputLayout);
    Core::ByteArray out = Core::ByteArray::uninitialized(pixels * outBytes);
    if (source->getKey() == output->getKey() && input == outputLayout) {
        std::copy(in, in + pixels * inBytes, out.ptr());
    } else {
        const SmartPtr<Transform> transform = transformFrom(source, input, outputLayout);
        const unsigned threads = pixels >= kThreadedPixels ? threadCount : 1;
        internal::applyByRows(*transform, in, out.ptr(), static_cast<std::size_t>(width),
                              static_cast<std::size_t>(height), threads);
    }
    return new Bitmap(width, height, static_cast<int>(outBytes), sharedSpace(target),
                      std::move(out));
}

SmartPtr<Bitmap> ColorManager::convertPalette(const Bitmap& bitmap, bool keepAlpha) const {
    const ColorSpaceType target = getTargetType();
    const unsigned channels = bitmap.getChannelCount();
    if (channels != 1 && channels != 2) {
        refuseLayout(Drawing::ColorSpaceTypeIndexed, channels, "indexed bitmaps have 1 or 2");
    }
    checkBytes(bitmap, channels);
    const bool alpha = channels == 2 && keepAlpha;
    const std::size_t outBytes = pixelBytes(byteLayout(target, alpha));
    const std::size_t colorBytes = alpha ? outBytes - 1 : outBytes;
    // Each palette entry once, through the colour path.
    const Core::Vector<SmartPtr<Color>>& palette = bitmap.getPalette();
    std::vector<uint8_t> entries;
    for (const SmartPtr<Color>& entry : palette) {
        const SmartPtr<Color> converted = convertColor(entry);
        uint8_t bytes[4] = {0, 0, 0, 0};
        if (const auto* rgb = dynamic_cast<const Drawing::RGBColor*>(converted.get())) {
            bytes[0] = rgb->getR();
            bytes[1] = rgb->getG();
            bytes[2] = rgb->getB();
        } else if (const auto* cmyk = dynamic_cast<const Drawing::CMYKColor*>(converted.get())) {
            bytes[0] = unitToByte(cmyk->getC());
            bytes[1] = unitToByte(cmyk->getM());
            bytes[2] = unitToByte(cmyk->getY());
            bytes[3] = unitToByte(cmyk->getK());
        } else if (const auto* gray =
                       dynamic_cast<const Drawing::GrayScaleColor*>(converted.get())) {
            bytes[0] = gray->getG();
        } else {
            refuse("A palette entry gave no colour of the output model");
        }
        entries.insert(entries.end(), bytes, bytes + colorBytes);
    }
    const std::size_t pixels = pixelCount(bitmap);
    const uint8_t* in = bitmap.getBuffer().getPtr(0);
    Core::ByteArray out = Core::ByteArray::uninitialized(pixels * outBytes);
    uint8_t* target8 = out.ptr();
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t index = in[i * channels];
        if (index >= palette.size()) {
            CORE_THROW(Core::IndexOutOfBoundsException("Palette index " + std::to_string(index) +
                                                       " of a palette of " +
                                                       std::to_string(palette.size()) + " colours"),
                       kSource);
        }
        std::copy(&entries[index * colorBytes], &entries[index * colorBytes] + colorBytes,
                  target8 + i * outBytes);
        if (alpha) {
            target8[i * outBytes + colorBytes] = in[i * channels + 1];
        }
    }
    return new Bitmap(bitmap.getSize().width, bitmap.getSize().height, static_cast<int>(outBytes),
                      sharedSpace(target), std::move(out));
}

SmartPtr<Bitmap> ColorManager::convertMonochrome(const Bitmap& bitmap, bool minIsWhite) const {
    const ColorSpaceType target = getTargetType();
    const int width = bitmap.getSize().width;
    const int height = bitmap.getSize().height;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    if (bitmap.getBuffer().getByteCount() < rowBytes * static_cast<std::size_t>(height)) {
        refuseLayout(Drawing::ColorSpaceTypeMonochrome, bitmap.getChannelCount(),
                     "its bytes are fewer than its rows need");
    }
    // One bit is gray 0 or 255: both through the gray source once.
    const PixelLayout outputLayout = byteLayout(target, false);
    const std::size_t outBytes = pixelBytes(outputLayout);
    const uint8_t grays[2] = {0, 255};
    uint8_t levels[2 * 4] = {0};
    transformFrom(graySource, PixelLayoutGray8, outputLayout)->apply(grays, levels, 2);
    const uint8_t* setLevel = levels + (minIsWhite ? 0 : outBytes);
    const uint8_t* clearLevel = levels + (minIsWhite ? outBytes : 0);
    Core::ByteArray out = Core::ByteArray::uninitialized(pixelCount(bitmap) * outBytes);
    const uint8_t* in = bitmap.getBuffer().getPtr(0);
    uint8_t* target8 = out.ptr();
    for (int y = 0; y < height; ++y) {
        const uint8_t* row = in + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            const bool set = (row[x / 8] & (0x80 >> (x % 8))) != 0;
            std::copy(set ? setLevel : clearLevel, (set ? setLevel : clearLevel) + outBytes,
                      target8);
            target8 += outBytes;
        }
    }
    return new Bitmap(width, height, static_cast<int>(outBytes), sharedSpace(target),
                      std::move(out));
}

SmartPtr<Bitmap> ColorManager::convertUnprofiledCMYK(const SmartPtr<Bitmap>& bitmap,
                                                     bool keepAlpha) const {
    // Without a CMYK profile, CMYK is device RGB by the library's own formula.
    const Bitmap& source = *bitmap;
    const unsigned channels = source.getChannelCount();
    checkBytes(source, channels);
    const bool alpha = channels == 5;
    const std::size_t pixels = pixelCount(source);
    const unsigned rgbChannels = alpha ? 4 : 3;
    Core::ByteArray rgb = Core::ByteArray::uninitialized(pixels * rgbChannels);
    const uint8_t* in = source.getBuffer().getPtr(0);
    for (std::size_t i = 0; i < pixels; ++i) {
        const uint8_t* p = in + i * channels;
        uint8_t* q = rgb.ptr() + i * rgbChannels;
        Color::CMYKtoRGB(p[0], p[1], p[2], p[3], q[0], q[1], q[2]);
        if (alpha) {
            q[3] = p[4];
        }
    }
    const Bitmap intermediate(source.getSize().width, source.getSize().height,
                              static_cast<int>(rgbChannels),
                              sharedSpace(Drawing::ColorSpaceTypeRGB), std::move(rgb));
    return convertPixels(intermediate, rgbSource, alpha, keepAlpha, false);
}

SmartPtr<Bitmap> ColorManager::convertBitmap(const SmartPtr<Bitmap>& bitmap,
                                             bool keepAlpha,
                                             bool minIsWhite) const {
    if (bitmap.isNull()) {
        CORE_THROW(Core::NullPointerException("No bitmap to colour-manage"), kSource);
    }
    const Bitmap& source = *bitmap;
    const ColorSpaceType type = source.getColorSpaceType();
    const unsigned channels = source.getChannelCount();
    switch (type) {
        case Drawing::ColorSpaceTypeRGB:
            if (channels != 3 && channels != 4) {
                refuseLayout(type, channels, "RGB bitmaps have 3, or 4 with alpha");
            }
            return convertPixels(source, rgbSource, channels == 4, keepAlpha, false);
        case Drawing::ColorSpaceTypeGrayScale:
            if (channels != 1 && channels != 2) {
                refuseLayout(type, channels, "gray bitmaps have 1, or 2 with alpha");
            }
            return convertPixels(source, graySource, channels == 2, keepAlpha, minIsWhite);
        case Drawing::ColorSpaceTypeCMYK:
            if (channels != 4 && channels != 5) {
                refuseLayout(type, channels, "CMYK bitmaps have 4, or 5 with alpha");
            }
            if (cmykSource.isNull()) {
                return convertUnprofiledCMYK(bitmap, keepAlpha);
            }
            return convertPixels(source, cmykSource, channels == 5, keepAlpha, false);
        case Drawing::ColorSpaceTypeICC: {
            const SmartPtr<Profile> profile = profileOf(source.getColorSpace());
            if (profile->getModel() == Drawing::ColorSpaceTypeNone) {
                refuseLayout(type, channels,
                             "its profile \"" + profile->getName().toUTF8() +
                                 "\" has the colour space " +
                                 internal::signatureText(
                                     static_cast<uint32_t>(profile->getDataColorSpace())) +
                                 ", which no bitmap layout holds");
            }
            const unsigned components = static_cast<unsigned>(profile->getComponentCount());
            if (channels != components && channels != components + 1) {
                refuseLayout(type, channels,
                             "its profile \"" + profile->getName().toUTF8() + "\" has " +
                                 std::to_string(components) + " components");
            }
            return convertPixels(source, profile, channels == components + 1, keepAlpha, false);
        }
        case Drawing::ColorSpaceTypeIndexed: return convertPalette(source, keepAlpha);
        case Drawing::ColorSpaceTypeMonochrome: return convertMonochrome(source, minIsWhite);
        default: refuseLayout(type, channels, "no transform serves its colour model");
    }
}

}  // namespace Cms
