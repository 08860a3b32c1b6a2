// Tests of the demo's command line: defaults, both value forms, and a message for each fault.
#include "../../examples/demo/DemoOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(DemoOptions, ReadsValuesInBothForms) {
    Demo::DemoOptions options;
    std::string error;
    ASSERT_TRUE(
        Demo::parseDemoOptions({"--pages", "5", "--format=pdf", "--out", "x/y", "--filter",
                                "convert-to-cmyk();resample(150)", "--resolution=150", "--no-vdp"},
                               options, error))
        << error;
    EXPECT_EQ(options.pages, 5);
    EXPECT_EQ(options.format, "pdf");
    EXPECT_EQ(options.out, "x/y");
    EXPECT_EQ(options.filter, "convert-to-cmyk();resample(150)");
    EXPECT_EQ(options.resolution, 150);
    EXPECT_FALSE(options.vdp);

    Demo::DemoOptions defaults;
    ASSERT_TRUE(Demo::parseDemoOptions({}, defaults, error));
    EXPECT_EQ(defaults.pages, 20);
    EXPECT_EQ(defaults.format, "svg");
    EXPECT_EQ(defaults.out, "out");
    EXPECT_TRUE(defaults.vdp);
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
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.message);
        Demo::DemoOptions options;
        std::string error;
        EXPECT_FALSE(Demo::parseDemoOptions(c.arguments, options, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
