// Fuzzes number parsing: parseInt and parseFloat over arbitrary text either accept a whole
// number or leave the value untouched, and what they accept prints and reads back the same.
#include "core/Format.h"

#include "core/String.h"
#include "core/StringFormatStream.h"

#include "FuzzSupport.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

using Core::Format;
using Core::String;

namespace {

// Plain ASCII decimal, an optional sign and 1 to 18 digits: parseInt must agree with strtoll.
bool plainDecimal(const std::string& text) {
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    const size_t digits = text.size() - i;
    return digits >= 1 && digits <= 18 &&
           text.find_first_not_of("0123456789", i) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    const uint8_t mode = input.byte();
    const std::string bytes = (mode & 1) != 0 ? std::string() : input.rest();
    const String text = (mode & 1) != 0 ? input.units16(input.remaining() / 2) : String(bytes);

    Fuzz::mustNotThrow("Format", [&] {
        const int kUntouched = 0x5A5A5A5A;
        int integer = kUntouched;
        const bool isInt = Format::parseInt(text, integer);
        if (!isInt) {
            FUZZ_CHECK(integer == kUntouched);
        } else {
            int again = 0;
            FUZZ_CHECK(
                Format::parseInt((Core::StringFormatStream("{0}") << integer).getString(), again));
            FUZZ_CHECK(again == integer);
        }
        if ((mode & 1) == 0 && plainDecimal(bytes)) {
            const long long value = std::strtoll(bytes.c_str(), nullptr, 10);
            const bool fits = value >= INT_MIN && value <= INT_MAX;
            FUZZ_CHECK(isInt == fits);
            FUZZ_CHECK(!fits || integer == static_cast<int>(value));
        }

        const float kUntouchedFloat = -12345.5f;
        float real = kUntouchedFloat;
        const bool isFloat = Format::parseFloat(text, real);
        if (!isFloat) {
            FUZZ_CHECK(std::memcmp(&real, &kUntouchedFloat, sizeof real) == 0);
        } else {
            float again = 0;
            FUZZ_CHECK(
                Format::parseFloat((Core::StringFormatStream("{0}") << real).getString(), again));
            FUZZ_CHECK(Fuzz::sameFloat(again, real));
        }
        // Every integer is also a number.
        FUZZ_CHECK(!isInt || isFloat);
        // Surrounding white space is allowed.
        int padded = 0;
        FUZZ_CHECK(Format::parseInt(String(" ") + text + String(" "), padded) == isInt);
        FUZZ_CHECK(!isInt || padded == integer);
    });
    return 0;
}
