// Fuzzes StringFormatStream over arbitrary formats and arguments (it never throws: missing
// arguments print nothing), and checks that numbers it prints read back to the same value.
#include "core/StringFormatStream.h"

#include "core/Format.h"
#include "core/String.h"

#include "FuzzSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

using Core::String;
using Core::StringFormatStream;

namespace {

// With the format "{0}" the text is the float's digits and nothing else, so it can go straight to
// a parser.
String printed(const String& format, float value) {
    return (StringFormatStream(format) << value).getString();
}

void checkNumbersReadBack(Fuzz::Input& input) {
    const float f = input.f32();
    float readFloat = 0;
    const String floatText = printed("{0}", f);
    FUZZ_CHECK(Core::Format::parseFloat(floatText, readFloat));
    FUZZ_CHECK(Fuzz::sameFloat(readFloat, f));
    // Minus zero compares equal to zero, so the sign is compared by itself. f != f holds only for
    // NaN, whose sign need not survive.
    FUZZ_CHECK(std::signbit(readFloat) == std::signbit(f) || f != f);

    // Read in a statement of its own, because the order in which the operands of | are evaluated
    // is not fixed and the halves could otherwise change places.
    const uint64_t high = input.u32();
    const uint64_t bits = high << 32 | input.u32();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    const std::string doubleText = (StringFormatStream("{0}") << d).getString().toUTF8();
    // NaN equals nothing, itself included, so it has no value to read back.
    if (d == d) {
        char* end = nullptr;
        const double readDouble = std::strtod(doubleText.c_str(), &end);
        // The parse must reach the terminator, so digits followed by stray text fail.
        FUZZ_CHECK(*end == '\0');
        FUZZ_CHECK(readDouble == d);
    }

    const int32_t i = input.i32();
    int readInt = 0;
    FUZZ_CHECK(Core::Format::parseInt((StringFormatStream("{0}") << i).getString(), readInt));
    FUZZ_CHECK(readInt == i);

    const long long ll = static_cast<long long>(bits);
    const std::string llText = (StringFormatStream("{0}") << ll).getString().toUTF8();
    FUZZ_CHECK(std::strtoll(llText.c_str(), nullptr, 10) == ll);
    // strtoll also takes leading spaces, a plus sign or extra zeros; equality with std::to_string
    // rules these out.
    FUZZ_CHECK(llText == std::to_string(ll));

    const unsigned long long ull = bits;
    const std::string hex = (StringFormatStream("{0:X}") << ull).getString().toUTF8();
    // No padding: 31 must print as "1F", not "01F", and zero as a single "0".
    FUZZ_CHECK(!hex.empty() && (hex == "0" || hex[0] != '0'));
    FUZZ_CHECK(hex.find_first_not_of("0123456789ABCDEF") == std::string::npos);
    FUZZ_CHECK(std::strtoull(hex.c_str(), nullptr, 16) == ull);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    // The low bit picks how the format is built: from 16-bit units, their count in the next byte,
    // or from bytes.
    const uint8_t mode = input.byte();
    const String format =
        (mode & 1) != 0 ? input.units16(input.byte()) : String(input.shortBytes());

    Fuzz::mustNotThrow("StringFormatStream", [&] {
        StringFormatStream stream(format);
        // 0 to 15 arguments, whatever the format holds, so there may be fewer or more than its
        // placeholders.
        const uint8_t count = input.byte() % 16;
        for (uint8_t n = 0; n < count; ++n) {
            switch (input.byte() % 9) {
                case 0: stream << input.i32(); break;
                case 1: stream << input.u32(); break;
                // Widened before multiplying, so the product cannot overflow: two 32-bit factors
                // reach at most 2^62.
                case 2: stream << static_cast<long long>(input.i32()) * input.i32(); break;
                case 3: stream << static_cast<unsigned long long>(input.u32()) * input.u32(); break;
                case 4: stream << input.f32(); break;
                case 5: stream << static_cast<double>(input.f32()) / 3.0; break;
                case 6: stream << String(input.shortBytes()); break;
                // The temporary string lives until the end of this statement, which keeps the
                // pointer valid while it is printed.
                case 7: stream << input.shortBytes().c_str(); break;
                default: stream << static_cast<long>(input.i32()); break;
            }
        }
        const String result = stream.getString();
        // find gives a negative index when nothing matches. Without an opening brace there is no
        // placeholder, so no argument may leave a trace.
        if (format.find("{") < 0) {
            FUZZ_CHECK(result == format);
        }
        // Taking the text twice gives the same text.
        FUZZ_CHECK(stream.getString() == result);

        // Arguments fill placeholders by number, in any order, and text passes unchanged.
        const String a(input.shortBytes());
        const String b(input.shortBytes());
        // With a = "x" and b = "y" this gives "yx". An argument that itself holds "{0}" must come
        // out as written, not be filled in again.
        FUZZ_CHECK((StringFormatStream("{1}{0}") << a << b).getString() == b + a);
        checkNumbersReadBack(input);
    });
    return 0;
}
