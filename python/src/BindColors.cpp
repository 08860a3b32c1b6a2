// Colours, colour spaces (the shared device spaces, ICC profiles, palettes) and spot inks with
// their tint functions.
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/ColorSpaceType.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/color/SpotColorMap.h"
#include "drawing/color/SpotColorMapper.h"

#include "Bindings.h"

#include <array>
#include <cstring>
#include <vector>

namespace DrawingPython {

using namespace Drawing;
using Core::SmartPtr;

namespace {

// The library keeps profile bytes as they come; a device that embeds them would write a broken
// colour space, so the header is checked here: 128 bytes at least, "acsp" at byte 36.
SmartPtr<ICCColorSpace> checkedProfile(SmartPtr<ICCColorSpace> space, const std::string& what) {
    const Core::ByteArray data = space->getData();
    if (data.size() < 128 || std::memcmp(data.ptr() + 36, "acsp", 4) != 0) {
        throw py::value_error(what + " is not an ICC profile (no profile header)");
    }
    return space;
}

uint8_t byteArgument(int value, const char* what) {
    return static_cast<uint8_t>(checkedRange(value, 0, 255, what));
}

void bindColorSpaces(py::module_& m) {
    py::enum_<ColorSpaceType>(m, "ColorSpaceType", "The kind of a colour space.")
        .value("NONE", ColorSpaceTypeNone)
        .value("CMYK", ColorSpaceTypeCMYK)
        .value("RGB", ColorSpaceTypeRGB)
        .value("GRAY", ColorSpaceTypeGrayScale)
        .value("INDEXED", ColorSpaceTypeIndexed)
        .value("MONOCHROME", ColorSpaceTypeMonochrome)
        .value("ICC", ColorSpaceTypeICC)
        .value("SPOT", ColorSpaceTypeSpot);

    py::class_<ColorSpace, SmartPtr<ColorSpace>>(
        m, "ColorSpace",
        "A colour space. The device spaces are shared: ColorSpace.shared(ColorSpaceType.CMYK).")
        .def_property_readonly("type", &ColorSpace::getType)
        .def_property_readonly("components", &ColorSpace::getComponentsCount)
        .def_static(
            "shared",
            [](ColorSpaceType type) {
                SmartPtr<ColorSpace> space = ColorSpace::getShared(type);
                if (space.isNull()) {
                    throw py::value_error(
                        "no shared colour space of that type: ICC and indexed "
                        "spaces are made from a profile or a palette");
                }
                return space;
            },
            py::arg("type"), "The process-wide space of a device type (RGB, CMYK, GRAY, ...).")
        .def("to_rgb", &ColorSpace::toRGB, py::arg("color"))
        .def("to_cmyk", &ColorSpace::toCMYK, py::arg("color"))
        .def("to_gray", &ColorSpace::toGray, py::arg("color"));

    py::class_<CIERGBColorSpace, ColorSpace, SmartPtr<CIERGBColorSpace>>(
        m, "CIERGBColorSpace",
        "Calibrated RGB: a white point, a black point, a gamma per channel and a 3 x 3 matrix "
        "(row by row). Its colours convert as device RGB; the values tell such spaces apart.")
        .def(py::init([](const std::array<float, 3>& white_point,
                         const std::array<float, 3>& black_point, const std::array<float, 3>& gamma,
                         const std::array<float, 9>& matrix) {
                 requireFinite({white_point[0], white_point[1], white_point[2], black_point[0],
                                black_point[1], black_point[2], gamma[0], gamma[1], gamma[2]},
                               "CIERGBColorSpace");
                 for (float value : matrix) {
                     requireFinite({value}, "CIERGBColorSpace");
                 }
                 if (!(white_point[1] > 0) || !(gamma[0] > 0 && gamma[1] > 0 && gamma[2] > 0)) {
                     throw py::value_error(
                         "a CIE RGB space has a white point with Y above 0 and gammas above 0");
                 }
                 return SmartPtr<CIERGBColorSpace>(new CIERGBColorSpace(
                     white_point[0], white_point[1], white_point[2], black_point[0], black_point[1],
                     black_point[2], gamma[0], gamma[1], gamma[2], matrix.data()));
             }),
             py::arg("white_point") = std::array<float, 3>{0.9505f, 1.0f, 1.089f},
             py::arg("black_point") = std::array<float, 3>{0.0f, 0.0f, 0.0f},
             py::arg("gamma") = std::array<float, 3>{2.2f, 2.2f, 2.2f},
             py::arg("matrix") = std::array<float, 9>{0.4124f, 0.2126f, 0.0193f, 0.3576f, 0.7152f,
                                                      0.1192f, 0.1805f, 0.0722f, 0.9505f},
             "sRGB's primaries under D65 unless given.")
        .def_property_readonly("hash_key", &CIERGBColorSpace::getHashKey);

    py::class_<ICCColorSpace, ColorSpace, SmartPtr<ICCColorSpace>>(
        m, "ICCColorSpace", "A colour space over an ICC profile, for devices that embed it.")
        .def_static(
            "from_file",
            [](const Core::String& path) {
                return checkedProfile(ICCColorSpace::loadFromUrl(path), path.toUTF8());
            },
            py::arg("path"),
            "Reads a profile file; an unreadable file raises drawingm.Error, one that is no "
            "profile ValueError.")
        .def_static(
            "from_bytes",
            [](const Core::ByteArray& data) {
                return checkedProfile(ICCColorSpace::loadFormBuffer(data), "the bytes");
            },
            py::arg("data"), "A profile held in memory (bytes).")
        .def_property_readonly("data", &ICCColorSpace::getData)
        .def_property_readonly("name", &ICCColorSpace::getProfileName)
        .def_property_readonly("hash_key", &ICCColorSpace::getHashKey);

    py::class_<IndexedColorSpace, ColorSpace, SmartPtr<IndexedColorSpace>>(
        m, "IndexedColorSpace", "A palette of colours, indexed by IndexedColor.")
        .def(py::init([](const std::vector<SmartPtr<Color>>& palette) {
                 Core::Vector<SmartPtr<Color>> entries;
                 for (const SmartPtr<Color>& color : palette) {
                     if (color.isNull()) {
                         throw py::type_error("a palette entry is None");
                     }
                     entries.push_back(color);
                 }
                 return SmartPtr<IndexedColorSpace>(new IndexedColorSpace(entries));
             }),
             py::arg("palette"))
        .def_property_readonly("palette", &IndexedColorSpace::getPalette);
}

void bindColorValues(py::module_& m) {
    py::class_<Color, SmartPtr<Color>>(m, "Color", "Base of every colour value.")
        .def_property_readonly("color_space", &Color::getColorSpace)
        .def_property_readonly("luminance", &Color::getLuminance)
        .def("to_rgb", &Color::toRGB, "The colour as an RGBColor.")
        .def("clone", &Color::clone)
        .def("__eq__", [](const SmartPtr<Color>& a, const SmartPtr<Color>& b) {
            return Color::compare(a, b);
        });

    py::class_<RGBColor, Color, SmartPtr<RGBColor>>(m, "RGBColor", "Red, green, blue, 0 to 255.")
        .def(py::init([](int r, int g, int b) {
                 return SmartPtr<RGBColor>(new RGBColor(byteArgument(r, "r"), byteArgument(g, "g"),
                                                        byteArgument(b, "b")));
             }),
             py::arg("r") = 0, py::arg("g") = 0, py::arg("b") = 0)
        .def_property_readonly("r", &RGBColor::getR)
        .def_property_readonly("g", &RGBColor::getG)
        .def_property_readonly("b", &RGBColor::getB)
        .def("__repr__", [](const RGBColor& c) {
            return "RGBColor(" + std::to_string(c.getR()) + ", " + std::to_string(c.getG()) + ", " +
                   std::to_string(c.getB()) + ")";
        });

    py::class_<CMYKColor, Color, SmartPtr<CMYKColor>>(
        m, "CMYKColor", "Cyan, magenta, yellow, black ink, each 0 to 1.")
        .def(py::init<double, double, double, double>(), py::arg("c") = 0.0, py::arg("m") = 0.0,
             py::arg("y") = 0.0, py::arg("k") = 0.0)
        .def_property_readonly("c", &CMYKColor::getC)
        .def_property_readonly("m", &CMYKColor::getM)
        .def_property_readonly("y", &CMYKColor::getY)
        .def_property_readonly("k", &CMYKColor::getK)
        .def("__repr__", [](const CMYKColor& c) {
            return "CMYKColor(" + std::to_string(c.getC()) + ", " + std::to_string(c.getM()) +
                   ", " + std::to_string(c.getY()) + ", " + std::to_string(c.getK()) + ")";
        });

    py::class_<GrayScaleColor, Color, SmartPtr<GrayScaleColor>>(m, "GrayColor",
                                                                "A gray level, 0 to 255.")
        .def(py::init([](int gray) {
                 return SmartPtr<GrayScaleColor>(new GrayScaleColor(byteArgument(gray, "gray")));
             }),
             py::arg("gray") = 0)
        .def_property_readonly("gray", &GrayScaleColor::getG);

    py::class_<MonochromeColor, Color, SmartPtr<MonochromeColor>>(m, "MonochromeColor",
                                                                  "0 (black) or 1 (white).")
        .def(
            py::init([](int value) {
                return SmartPtr<MonochromeColor>(new MonochromeColor(byteArgument(value, "value")));
            }),
            py::arg("value") = 0);

    py::class_<IndexedColor, Color, SmartPtr<IndexedColor>>(m, "IndexedColor",
                                                            "An entry of an IndexedColorSpace.")
        .def(py::init([](const SmartPtr<IndexedColorSpace>& space, int index) {
                 if (space.isNull()) {
                     throw py::type_error("an indexed colour needs its IndexedColorSpace");
                 }
                 checkedRange(index, 0, static_cast<int>(space->getPalette().size()) - 1, "index");
                 return SmartPtr<IndexedColor>(new IndexedColor(space, index));
             }),
             py::arg("space"), py::arg("index"));

    py::class_<ICCColor, Color, SmartPtr<ICCColor>>(
        m, "ICCColor",
        "Components in an ICC profile's space, with an RGB fallback for devices without it.")
        .def(py::init([](const std::vector<float>& values, const SmartPtr<ColorSpace>& space,
                         const SmartPtr<RGBColor>& fallback) {
                 if (space.isNull()) {
                     throw py::type_error("an ICC colour needs its colour space");
                 }
                 if (values.size() > 8) {
                     throw py::value_error("an ICC colour has at most 8 components");
                 }
                 SmartPtr<ICCColor> color(
                     new ICCColor(static_cast<int>(values.size()), values.data(), space));
                 if (!fallback.isNull()) {
                     color->setFallBack(fallback->getR(), fallback->getG(), fallback->getB());
                 }
                 return color;
             }),
             py::arg("values"), py::arg("space"), py::arg("fallback") = nullptr)
        .def_property_readonly("values", [](const ICCColor& c) {
            std::vector<float> values;
            for (uint8_t i = 0; i < c.getColorCount(); ++i) {
                values.push_back(c.getColor(i));
            }
            return values;
        });
}

void bindSpotColors(py::module_& m) {
    py::class_<SpotColorFunction, SmartPtr<SpotColorFunction>>(
        m, "SpotColorFunction",
        "How a spot ink looks on devices without it: the process colour at each tint.")
        .def_static(
            "parse",
            [](const Core::String& text) {
                SmartPtr<SpotColorFunction> function =
                    SpotColorFunction::parseColorFunctionString(text);
                if (function.isNull()) {
                    throw py::value_error(
                        "not a tint function: \"" + text.toUTF8() +
                        "\" (expected rgb(r, g, b) or cmyk(c, m, y, k) in percent)");
                }
                return function;
            },
            py::arg("text"),
            "From a text such as \"cmyk(0, 72, 100, 0)\" (percent) or \"rgb(255, 0, 0)\".")
        .def_static("from_table", &SpotColorMapper::getFunction, py::arg("name"),
                    "The built-in spot-colour table's function for an ink name, or None.")
        .def_property_readonly("hash_key", &SpotColorFunction::getHashKey)
        .def_property_readonly("color_space", &SpotColorFunction::getColorSpace)
        .def("to_rgb", &SpotColorFunction::toRGB, py::arg("tint"));

    py::class_<ExponentialSpotColorFunction, SpotColorFunction,
               SmartPtr<ExponentialSpotColorFunction>>(
        m, "ExponentialSpotColorFunction",
        "From start (tint 0) to end (tint 1) along tint**exponent; both RGB or both CMYK.")
        .def(py::init([](const SmartPtr<Color>& start, const SmartPtr<Color>& end, int exponent) {
                 if (start.isNull() || end.isNull()) {
                     throw py::type_error("a tint function needs a start and an end colour");
                 }
                 const bool cmyk = dynamic_cast<const CMYKColor*>(start.get()) != nullptr &&
                                   dynamic_cast<const CMYKColor*>(end.get()) != nullptr;
                 const bool rgb = dynamic_cast<const RGBColor*>(start.get()) != nullptr &&
                                  dynamic_cast<const RGBColor*>(end.get()) != nullptr;
                 if (!cmyk && !rgb) {
                     throw py::type_error(
                         "the start and end colours are both RGBColor or both "
                         "CMYKColor");
                 }
                 return SmartPtr<ExponentialSpotColorFunction>(new ExponentialSpotColorFunction(
                     ColorSpace::getShared(cmyk ? ColorSpaceTypeCMYK : ColorSpaceTypeRGB), start,
                     end, exponent));
             }),
             py::arg("start"), py::arg("end"), py::arg("exponent") = 1);

    py::class_<SpotColorMap, SmartPtr<SpotColorMap>>(
        m, "SpotColorTable",
        "Ink names and their tint functions, for SpotColor(name, table=...). Lines of the text "
        "are name=function (\"Corporate Red=cmyk(0, 90, 80, 0)\"); names match in upper "
        "case; a later line for a name wins.")
        .def(py::init([](const Core::String& text, bool builtin) {
                 SmartPtr<SpotColorMap> table(new SpotColorMap());
                 if (builtin) {
                     table->cache();  // the process's table, from SpotColors.txt
                 }
                 table->loadFromText(text);
                 return table;
             }),
             py::arg("text") = Core::String(), py::kw_only(), py::arg("builtin") = false,
             "From table text; builtin=True starts from a copy of the process's table (the "
             "resource SpotColors.txt), which the text then adds to or overrides.")
        .def(
            "set",
            [](SpotColorMap& table, const Core::String& name, const Core::String& function) {
                const std::string utf8 = name.toUTF8();
                if (utf8.empty() || utf8.find_first_of("=\r\n") != std::string::npos ||
                    utf8[0] == '#') {
                    const std::string why =
                        "an ink name is not empty, does not start with # and holds no = or line "
                        "break: \"" +
                        utf8 + "\"";
                    throw py::value_error(why);
                }
                if (SpotColorFunction::parseColorFunctionString(function).isNull()) {
                    throw py::value_error("not a tint function: \"" + function.toUTF8() +
                                          "\" (expected rgb(r, g, b) or cmyk(c, m, y, k))");
                }
                table.loadFromText(name + Core::String("=") + function);
            },
            py::arg("name"), py::arg("function"),
            "Adds an ink or replaces its function (a text such as \"cmyk(0, 90, 80, 0)\").")
        .def(
            "__getitem__",
            [](const SpotColorMap& table, const Core::String& name) {
                SmartPtr<SpotColorFunction> function = table.getFunction(name.toUpper());
                if (function.isNull()) {
                    throw py::key_error(name.toUTF8());
                }
                return function;
            },
            py::arg("name"))
        .def("__contains__",
             [](const SpotColorMap& table, const Core::String& name) {
                 return !table.getFunction(name.toUpper()).isNull();
             })
        .def("__len__", [](const SpotColorMap& table) { return table.getFunctions().size(); })
        .def_property_readonly(
            "names",
            [](const SpotColorMap& table) {
                std::vector<Core::String> names;
                for (const auto& entry : table.getFunctions()) {
                    names.push_back(entry.first);
                }
                return names;
            },
            "The ink names, in upper case and sorted.");

    py::class_<SpotColor, Color, SmartPtr<SpotColor>>(
        m, "SpotColor",
        "A named ink at a tint in [0, 1]. Without a function the built-in table's is used.")
        .def(py::init([](const Core::String& name, float tint, SmartPtr<SpotColorFunction> fn,
                         const SmartPtr<SpotColorMap>& table) {
                 if (!(tint >= 0 && tint <= 1)) {
                     throw py::value_error("a tint is within 0 to 1");
                 }
                 if (fn.isNull() && !table.isNull()) {
                     fn = table->getFunction(name.toUpper());
                     if (fn.isNull()) {
                         throw py::value_error("the spot colour \"" + name.toUTF8() +
                                               "\" is not in the table given");
                     }
                 }
                 if (fn.isNull()) {
                     fn = SpotColorMapper::getFunction(name);
                 }
                 if (fn.isNull()) {
                     throw py::value_error("the spot colour \"" + name.toUTF8() +
                                           "\" is not in the table: give its function");
                 }
                 return SmartPtr<SpotColor>(new SpotColor(name, tint, fn));
             }),
             py::arg("name"), py::arg("tint") = 1.0f, py::arg("function") = nullptr,
             py::arg("table") = nullptr,
             "The function is looked up by name in `table` when given, else in the process's "
             "table.")
        .def_property_readonly("name", &SpotColor::getColorName)
        .def_property_readonly("tint", &SpotColor::getTint)
        .def_property_readonly("function", &SpotColor::getFunction)
        .def_property_readonly("hash_key", &SpotColor::getHashKey);
}

}  // namespace

void bindColors(py::module_& m) {
    bindColorSpaces(m);
    bindColorValues(m);
    bindSpotColors(m);
}

}  // namespace DrawingPython
