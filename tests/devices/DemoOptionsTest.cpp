// Tests of the demo's command line: defaults, both value forms, and a message for each fault.
#include "../../examples/demo/DemoOptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

TEST(DemoOptions, ReadsValuesInBothForms) {
    Demo::DemoOptions options;
    std::string error;
    ASSERT_TRUE(
        Demo::parseDemoOptions({"--pages", "5", "--format=pdf", "--out", "x/y", "--filter",
                                "convert-to-cmyk();resample(150)", "--resolution=150", "--no-vdp",
                                "--profile", "press.icc", "--intent=perceptual"},
                               options, error))
        << error;
    EXPECT_EQ(options.pages, 5);
    EXPECT_EQ(options.format, "pdf");
    EXPECT_EQ(options.out, "x/y");
    EXPECT_EQ(options.filter, "convert-to-cmyk();resample(150)");
    EXPECT_EQ(options.resolution, 150);
    EXPECT_FALSE(options.vdp);
    EXPECT_EQ(options.profile, "press.icc");
    EXPECT_EQ(options.intent, "perceptual");

    Demo::DemoOptions defaults;
    ASSERT_TRUE(Demo::parseDemoOptions({}, defaults, error));
    EXPECT_EQ(defaults.pages, 20);
    EXPECT_EQ(defaults.format, "svg");
    EXPECT_EQ(defaults.out, "out");
    EXPECT_TRUE(defaults.vdp);
}

TEST(DemoOptions, StandardOptionsImplyPdf) {
    Demo::DemoOptions options;
    std::string error;
    ASSERT_TRUE(Demo::parseDemoOptions({"--conformance", "pdf/a-3B", "--profile", "srgb.icc",
                                        "--bleed=8.5", "--attach", "invoice.xml"},
                                       options, error))
        << error;
    EXPECT_EQ(options.conformance, "PDF/A-3b");
    EXPECT_EQ(options.format, "pdf");
    EXPECT_EQ(options.profile, "srgb.icc");
    EXPECT_EQ(options.bleed, 8.5f);
    EXPECT_EQ(options.attach, "invoice.xml");
}

TEST(DemoOptions, ReportsEachFault) {
    struct Case {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Case kCases[] = {
        {{"--colour", "red"}, "unknown option '--colour'"},
        {{"--pages"}, "--pages needs a value"},
        {{"--pages", "0"}, "--pages needs a whole number"},
        {{"--pages", "12x"}, "--pages needs a whole number"},
        {{"--pages=-3"}, "--pages needs a whole number"},
        {{"--pages", "99999999999999999999"}, "--pages needs a whole number"},
        {{"--format", "tiff"}, "--format is svg, pdf or png"},
        {{"--out="}, "--out needs a folder"},
        {{"--resolution", "0"}, "--resolution needs a whole number"},
        {{"--no-vdp=yes"}, "--no-vdp takes no value"},
        {{"--conformance", "PDF/X-3"}, "--conformance is PDF/X-4, PDF/VT-1, PDF/A-2b or PDF/A-3b"},
        {{"--conformance=PDF/A-2b", "--format", "svg"}, "it does not go with --format svg"},
        {{"--attach", "invoice.xml"}, "add --conformance PDF/A-3b"},
        {{"--conformance", "PDF/A-2b", "--attach", "a.xml"}, "add --conformance PDF/A-3b"},
        {{"--bleed", "nan"}, "--bleed needs a number of points from 0 to 144"},
        {{"--bleed", "145"}, "--bleed needs a number of points from 0 to 144"},
        {{"--bleed", "3"}, "--bleed needs --format pdf"},
        {{"--profile="}, "--profile needs an ICC profile file"},
        {{"--attach="}, "--attach needs a file"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.message);
        Demo::DemoOptions options;
        std::string error;
        EXPECT_FALSE(Demo::parseDemoOptions(c.arguments, options, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// issue 19: "resample(150))" was taken as 150 dpi, and resample(6013) wrote 740 MB for a page.
TEST(DemoOptions, FilterPiecesMustBeExactAndResolutionsPrintable) {
    struct Case {
        const char* text;
        bool accepted;
        float resolution;
    };
    const Case kCases[] = {
        {"convert-to-cmyk();resample(150)", true, 150},
        {"resample(2400)", true, 2400},
        {"", true, -1},
        {"resample(150))", false, 0},
        {"resample(150)x", false, 0},
        {"resample(2401)", false, 0},
        {"resample(6013)", false, 0},
        {"resample(0)", false, 0},
        {"resample()", false, 0},
        {"resample(nan)", false, 0},
        {"convert-to-cmyk", false, 0},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        Drawing::ImageFilter filter;
        std::string error;
        EXPECT_EQ(Demo::parseDemoFilter(c.text, filter, error), c.accepted) << error;
        if (c.accepted) {
            EXPECT_EQ(filter.resolution, c.resolution);
        } else {
            EXPECT_EQ(error.rfind("--filter: ", 0), 0u) << error;
        }
    }
}

// issue 19: --pages 1000000 would have written 450 GB of SVG without a word.
TEST(DemoOptions, FreeSpaceMustHoldThePagesAskedFor) {
    EXPECT_EQ(Demo::checkFreeSpace("out", 20, 470000, 100000000), "");
    EXPECT_EQ(Demo::checkFreeSpace("out", 999999, 468000, 40000000000),
              "999999 more pages of about 468.0 KB need 468.0 GB in 'out', which has 40.0 GB "
              "free (ask for fewer pages or another --out)");
    // A product beyond 64 bits is simply too much.
    EXPECT_NE(Demo::checkFreeSpace("out", 1000000, UINTMAX_MAX / 2, UINTMAX_MAX - 1), "");
}

}  // namespace
