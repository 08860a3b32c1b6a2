// Releases Cairo's process-wide caches (font faces and the fontconfig patterns behind them)
// when the device tests end, so that the leak checker sees only what the tests themselves hold.
// Fontconfig still keeps a few records of its own configuration until the process ends; the
// leak checker is told to ignore those, and only those.
#include <gtest/gtest.h>

#include <cairo.h>

namespace {

class CairoEnvironment : public testing::Environment {
public:
    void TearDown() override { cairo_debug_reset_static_data(); }
};

const testing::Environment* const kCairoEnvironment =
    testing::AddGlobalTestEnvironment(new CairoEnvironment());

}  // namespace

// Read by LeakSanitizer when the tests run under it; an ordinary function otherwise.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
