// PdfColorSpaces: tint transforms follow the library's tint functions: an exponential function
// becomes a type 2 function between its two colours, a sampled one a type 0 function over its
// samples (component fractions in [0, 1], tints spread evenly from 0 to 1).
#include "devices/pdf/PdfColorSpaces.h"

#include "core/ByteArray.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/color/SpotColorFunction.h"

#include "devices/internal/DeviceSupport.h"
#include "devices/pdf/PdfConformance.h"
#include "devices/pdf/PdfResources.h"
#include "devices/pdf/PdfSyntax.h"
#include "devices/pdf/PdfWriter.h"

#include <cmath>
#include <cstring>
#include <typeinfo>

namespace Devices {

using Core::SmartPtr;

namespace {

const char* const kSource = "PdfColorSpaces";
const std::size_t kIccHeaderSize = 128;

double unit(double value) {
    return std::isfinite(value) ? Internal::clampUnit(value) : 0;
}

// The components of a process colour of an RGB- or CMYK-type space, as fractions.
std::vector<double> processComponents(const SmartPtr<Drawing::Color>& color,
                                      const std::string& inkName) {
    if (auto* rgb = dynamic_cast<const Drawing::RGBColor*>(color.get())) {
        return {rgb->getR() / 255.0, rgb->getG() / 255.0, rgb->getB() / 255.0};
    }
    if (auto* cmyk = dynamic_cast<const Drawing::CMYKColor*>(color.get())) {
        return {unit(cmyk->getC()), unit(cmyk->getM()), unit(cmyk->getY()), unit(cmyk->getK())};
    }
    DEVICES_FAIL("spot colour '" + inkName +
                     "': the tint function's colours are neither RGB nor CMYK colours",
                 kSource);
}

std::string spaceName(const Drawing::ColorSpace* space, const std::string& inkName) {
    if (space == nullptr) {
        DEVICES_FAIL("spot colour '" + inkName + "': the tint function has no colour space",
                     kSource);
    }
    switch (space->getType()) {
        case Drawing::ColorSpaceTypeRGB: return "/DeviceRGB";
        case Drawing::ColorSpaceTypeCMYK: return "/DeviceCMYK";
        case Drawing::ColorSpaceTypeGrayScale: return "/DeviceGray";
        default:
            DEVICES_FAIL("spot colour '" + inkName +
                             "': the tint function's colour space is not RGB, CMYK or gray",
                         kSource);
    }
}

}  // namespace

PdfColorSpaces::PdfColorSpaces(PdfWriter& newWriter) : writer(newWriter) {}

std::string PdfColorSpaces::deviceSpace(int components) {
    switch (components) {
        case 1: return "/DeviceGray";
        case 3: return "/DeviceRGB";
        case 4: return "/DeviceCMYK";
        default: CORE_THROW(Core::UnreacheableCodeException(), kSource);
    }
}

bool PdfColorSpaces::allowsDeviceSpace(int components) const {
    return conformance == nullptr || conformance->allowsDeviceColor(components);
}

void PdfColorSpaces::requireDeviceSpace(int components, const char* what) const {
    if (!allowsDeviceSpace(components)) {
        conformance->checkDeviceColor(components, what);
    }
}

PdfColor PdfColorSpaces::resolve(const SmartPtr<Drawing::Color>& color) {
    PdfColor out;
    if (color.isNull()) {
        DEVICES_FAIL("a paint without a colour cannot be written", kSource);
    }
    const Drawing::Color* value = color.get();
    if (auto* rgb = dynamic_cast<const Drawing::RGBColor*>(value)) {
        out.space = "/DeviceRGB";
        out.values = {rgb->getR() / 255.0, rgb->getG() / 255.0, rgb->getB() / 255.0};
        if (!allowsDeviceSpace(3)) {
            const std::string what = "the colour rgb(" + std::to_string(rgb->getR()) + ", " +
                                     std::to_string(rgb->getG()) + ", " +
                                     std::to_string(rgb->getB()) + ")";
            requireDeviceSpace(3, what.c_str());
        }
    } else if (auto* cmyk = dynamic_cast<const Drawing::CMYKColor*>(value)) {
        out.space = "/DeviceCMYK";
        out.values = {unit(cmyk->getC()), unit(cmyk->getM()), unit(cmyk->getY()),
                      unit(cmyk->getK())};
        requireDeviceSpace(4, "a CMYK colour");
    } else if (auto* gray = dynamic_cast<const Drawing::GrayScaleColor*>(value)) {
        out.space = "/DeviceGray";
        out.values = {gray->getG() / 255.0};
    } else if (auto* spot = dynamic_cast<const Drawing::SpotColor*>(value)) {
        out.spaceObject = separationSpace(*spot);
        const float tint = spot->getTint();
        // As the tint functions do: NaN counts as full ink.
        out.values = {std::isnan(tint) ? 1.0 : Internal::clampUnit(tint)};
    } else if (auto* icc = dynamic_cast<const Drawing::ICCColor*>(value)) {
        SmartPtr<Drawing::ICCColorSpace> space =
            Core::dynamicPointerCast<Drawing::ICCColorSpace>(icc->getColorSpace());
        if (space.isNull()) {
            DEVICES_FAIL("an ICC colour without an ICC colour space cannot be written", kSource);
        }
        const int object = iccSpace(*space);
        if (object == 0) {
            return resolve(icc->toRGB());
        }
        const int components = profiles[space->getHashKey().toUTF8()].second;
        if (icc->getColorCount() != components) {
            DEVICES_FAIL("an ICC colour of " + std::to_string(icc->getColorCount()) +
                             " components in a profile of " + std::to_string(components) +
                             " cannot be written",
                         kSource);
        }
        out.spaceObject = object;
        for (uint8_t i = 0; i < icc->getColorCount(); ++i) {
            const float component = icc->getColor(i);
            out.values.push_back(std::isfinite(component) ? component : 0);
        }
    } else {
        Internal::Rgb rgb;
        if (!Internal::toRgb(color, rgb)) {
            DEVICES_FAIL("a colour of this kind cannot be written", kSource);
        }
        requireDeviceSpace(3, "a colour written through its RGB value");
        out.space = "/DeviceRGB";
        out.values = {rgb.r / 255.0, rgb.g / 255.0, rgb.b / 255.0};
    }
    return out;
}

PdfPaint PdfColorSpaces::paint(const PdfColor& color, bool stroking, PdfResources& resources) {
    PdfPaint out;
    for (double v : color.values) {
        PdfSyntax::appendNumberSpace(out.color, v, 4);
    }
    if (color.spaceObject == 0) {
        if (color.space == "/DeviceRGB") {
            out.color += stroking ? "RG" : "rg";
        } else if (color.space == "/DeviceCMYK") {
            out.color += stroking ? "K" : "k";
        } else {
            out.color += stroking ? "G" : "g";
        }
        return out;
    }
    out.space = resources.name(PdfResources::CategoryColorSpace, color.spaceObject) +
                (stroking ? " CS" : " cs");
    out.color += stroking ? "SCN" : "scn";
    return out;
}

int PdfColorSpaces::deviceValues(const Drawing::Color* color, double values[4]) {
    // Only the library's own device colours, whose operators follow from their values alone
    // (a subclass may answer differently).
    values[0] = values[1] = values[2] = values[3] = 0;
    const std::type_info* kind = color == nullptr ? nullptr : &typeid(*color);
    if (kind == &typeid(Drawing::RGBColor)) {
        const auto& rgb = static_cast<const Drawing::RGBColor&>(*color);
        values[0] = rgb.getR();
        values[1] = rgb.getG();
        values[2] = rgb.getB();
        return 3;
    }
    if (kind == &typeid(Drawing::CMYKColor)) {
        const auto& cmyk = static_cast<const Drawing::CMYKColor&>(*color);
        values[0] = cmyk.getC();
        values[1] = cmyk.getM();
        values[2] = cmyk.getY();
        values[3] = cmyk.getK();
        return 4;
    }
    if (kind == &typeid(Drawing::GrayScaleColor)) {
        values[0] = static_cast<const Drawing::GrayScaleColor&>(*color).getG();
        return 1;
    }
    return 0;
}

PdfPaint PdfColorSpaces::colorPaint(const SmartPtr<Drawing::Color>& color,
                                    bool stroking,
                                    PdfResources& resources) {
    // Only while the standard allows their space, so that refusals are made as before.
    double values[4] = {};
    const int components = deviceValues(color.get(), values);
    if (components == 0 || !allowsDeviceSpace(components)) {
        return paint(resolve(color), stroking, resources);
    }
    RememberedPaint& last = remembered[stroking ? 1 : 0];
    if (last.components != components || std::memcmp(last.values, values, sizeof values) != 0) {
        last.paint = paint(resolve(color), stroking, resources);
        last.components = components;
        std::memcpy(last.values, values, sizeof values);
    }
    return last.paint;
}

std::string PdfColorSpaces::tintFunction(const Drawing::SpotColor& spot, std::string& alternate) {
    const std::string inkName = spot.getColorName().toUTF8();
    const SmartPtr<Drawing::SpotColorFunction> function = spot.getFunction();
    if (function.isNull()) {
        DEVICES_FAIL("spot colour '" + inkName + "' has no tint function", kSource);
    }
    const SmartPtr<Drawing::ColorSpace> space = function->getColorSpace();
    alternate = spaceName(space.get(), inkName);
    if (auto* exponential =
            dynamic_cast<const Drawing::ExponentialSpotColorFunction*>(function.get())) {
        if (exponential->getStartColor().isNull() || exponential->getEndColor().isNull()) {
            DEVICES_FAIL("spot colour '" + inkName + "': the tint function lacks a colour",
                         kSource);
        }
        if (exponential->getExponent() < 0) {
            DEVICES_FAIL("spot colour '" + inkName + "': the tint exponent " +
                             std::to_string(exponential->getExponent()) + " is negative",
                         kSource);
        }
        const std::vector<double> c0 = processComponents(exponential->getStartColor(), inkName);
        const std::vector<double> c1 = processComponents(exponential->getEndColor(), inkName);
        if (c0.size() != c1.size() || (alternate == "/DeviceGray") ||
            (alternate == "/DeviceRGB") != (c0.size() == 3)) {
            DEVICES_FAIL("spot colour '" + inkName +
                             "': the tint function's colours do not match its colour space",
                         kSource);
        }
        return PdfSyntax::exponentialFunction(c0, c1, exponential->getExponent());
    }
    auto* sampled = dynamic_cast<const Drawing::SampledSpotColorFunction*>(function.get());
    if (sampled == nullptr) {
        DEVICES_FAIL("spot colour '" + inkName + "': the tint function is of an unknown kind",
                     kSource);
    }
    const int components = space->getComponentsCount();
    const Core::RefVector<Drawing::SampledSpotColorFunction::Sample> samples =
        sampled->getSamples();
    if (sampled->getComponentsPerSample() != components || samples.size() == 0) {
        DEVICES_FAIL("spot colour '" + inkName + "': the sampled tint function has " +
                         std::to_string(sampled->getComponentsPerSample()) +
                         " components per sample and " + std::to_string(samples.size()) +
                         " samples; its colour space needs " + std::to_string(components) +
                         " and at least one",
                     kSource);
    }
    std::string data;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const Core::Vector<float>& values = samples[i].values;
        if (values.size() != static_cast<std::size_t>(components)) {
            DEVICES_FAIL("spot colour '" + inkName + "': sample " + std::to_string(i) + " holds " +
                             std::to_string(values.size()) + " values, not " +
                             std::to_string(components),
                         kSource);
        }
        for (std::size_t c = 0; c < values.size(); ++c) {
            const auto level = static_cast<unsigned>(std::lround(unit(values[c]) * 65535));
            data += static_cast<char>(level >> 8);
            data += static_cast<char>(level & 0xFF);
        }
    }
    std::string range = "[";
    for (int c = 0; c < components; ++c) {
        range += c > 0 ? " 0 1" : "0 1";
    }
    range += "]";
    const int stream = writer.addStream("/FunctionType 0/Domain[0 1]/Range" + range + "/Size[" +
                                            std::to_string(samples.size()) + "]/BitsPerSample 16",
                                        data, PdfWriter::PackingData);
    return PdfSyntax::reference(stream);
}

int PdfColorSpaces::separationSpace(const Drawing::SpotColor& spot) {
    if (spot.getFunction().isNull()) {
        DEVICES_FAIL("spot colour '" + spot.getColorName().toUTF8() + "' has no tint function",
                     kSource);
    }
    // Inks are told apart by name and by look, as the library compares spot colours.
    const std::string key = spot.getHashKey().toUTF8();
    auto found = separations.find(key);
    if (found != separations.end()) {
        return found->second;
    }
    std::string alternate;
    const std::string function = tintFunction(spot, alternate);
    const std::string inkName = spot.getColorName().toUTF8();
    requireDeviceSpace(alternate == "/DeviceRGB" ? 3 : (alternate == "/DeviceCMYK" ? 4 : 1),
                       ("the alternate space of spot ink '" + inkName + "'").c_str());
    const int object =
        writer.addObject("[/Separation " + PdfSyntax::name(inkName.empty() ? "Unnamed" : inkName) +
                         " " + alternate + " " + function + "]");
    separations.emplace(key, object);
    return object;
}

int PdfColorSpaces::iccSpace(const Drawing::ICCColorSpace& space) {
    const std::string key = space.getHashKey().toUTF8();
    auto found = profiles.find(key);
    if (!key.empty() && found != profiles.end()) {
        return found->second.first;
    }
    const Core::ByteArray data = space.getData();
    if (data.size() < kIccHeaderSize) {
        DEVICES_FAIL("the ICC profile holds " + std::to_string(data.size()) +
                         " bytes, fewer than its 128-byte header",
                     kSource);
    }
    const uint8_t* p = data.ptr();
    const uint32_t declared = (static_cast<uint32_t>(p[0]) << 24) |
                              (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | p[3];
    if (p[36] != 'a' || p[37] != 'c' || p[38] != 's' || p[39] != 'p' || declared > data.size() ||
        declared < kIccHeaderSize) {
        DEVICES_FAIL("the ICC profile's header is not valid (signature 'acsp', a size of " +
                         std::to_string(declared) + " for " + std::to_string(data.size()) +
                         " bytes)",
                     kSource);
    }
    const int components = space.getComponentsCount();
    int object = 0;
    if (components == 1 || components == 3 || components == 4) {
        const std::string bytes(reinterpret_cast<const char*>(p), declared);
        const int stream = writer.addStream(
            "/N " + std::to_string(components) + "/Alternate " + deviceSpace(components), bytes,
            PdfWriter::PackingData);
        object = writer.addObject("[/ICCBased " + PdfSyntax::reference(stream) + "]");
    }
    profiles[key] = std::make_pair(object, components);
    return object;
}

int PdfColorSpaces::indexedSpace(const Core::Vector<SmartPtr<Drawing::Color>>& palette) {
    if (palette.size() == 0 || palette.size() > 256) {
        DEVICES_FAIL("an indexed image needs a palette of 1 to 256 colours, not " +
                         std::to_string(palette.size()),
                     kSource);
    }
    bool allCmyk = true;
    bool allGray = true;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        allCmyk = allCmyk && dynamic_cast<const Drawing::CMYKColor*>(palette[i].get()) != nullptr;
        allGray =
            allGray && dynamic_cast<const Drawing::GrayScaleColor*>(palette[i].get()) != nullptr;
    }
    std::string lookup;
    for (std::size_t i = 0; i < palette.size(); ++i) {
        if (allCmyk) {
            const auto& c = static_cast<const Drawing::CMYKColor&>(*palette[i]);
            for (double v : {c.getC(), c.getM(), c.getY(), c.getK()}) {
                lookup += static_cast<char>(std::lround(unit(v) * 255));
            }
        } else if (allGray) {
            lookup +=
                static_cast<char>(static_cast<const Drawing::GrayScaleColor&>(*palette[i]).getG());
        } else {
            Internal::Rgb rgb;
            Internal::toRgb(palette[i], rgb);
            lookup += static_cast<char>(rgb.r);
            lookup += static_cast<char>(rgb.g);
            lookup += static_cast<char>(rgb.b);
        }
    }
    const std::string base = allCmyk ? "/DeviceCMYK" : (allGray ? "/DeviceGray" : "/DeviceRGB");
    requireDeviceSpace(allCmyk ? 4 : (allGray ? 1 : 3), "an indexed palette");
    const std::string key = base + lookup;
    auto found = palettes.find(key);
    if (found != palettes.end()) {
        return found->second;
    }
    const int object = writer.addObject(
        "[/Indexed " + base + " " + std::to_string(palette.size() - 1) + " <" +
        PdfSyntax::hex(reinterpret_cast<const uint8_t*>(lookup.data()), lookup.size()) + ">]");
    palettes.emplace(key, object);
    return object;
}

}  // namespace Devices
