// FuzzSupport: what every fuzz target shares: a reader that turns the input bytes into values,
// a property check that aborts (libFuzzer and the replay runner both report an abort), quiet
// logging, and the split between expected library exceptions and findings.
#ifndef FUZZ_FUZZSUPPORT_H
#define FUZZ_FUZZSUPPORT_H

#include "core/Exception.h"
#include "core/Log.h"
#include "core/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>

/// A broken property: prints where and what, then aborts so that the fuzzer keeps the input.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

namespace Fuzz {

/// Reads values off the front of the input; past the end every read gives zero or empty.
class Input {
public:
    Input(const uint8_t* bytes, size_t count) : data(bytes), left(count) {}

    size_t remaining() const { return left; }
    const uint8_t* current() const { return data; }

    uint8_t byte() {
        if (left == 0) {
            return 0;
        }
        --left;
        return *data++;
    }
    // Each read is its own statement: the order in which the operands of one expression are
    // evaluated is unspecified, and every compiler must decode an input the same way, or a
    // finding would not replay in another build.
    uint16_t u16() {
        const uint16_t low = byte();
        const uint16_t high = byte();
        return static_cast<uint16_t>(low | (high << 8));
    }
    uint32_t u32() {
        const uint32_t low = u16();
        const uint32_t high = u16();
        return low | (high << 16);
    }
    int32_t i32() {
        const uint32_t bits = u32();
        int32_t value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    float f32() {
        const uint32_t bits = u32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    /// A value in [0, bound), bound at least 1.
    uint32_t below(uint32_t bound) { return bound <= 1 ? 0 : u32() % bound; }
    bool flag() { return (byte() & 1) != 0; }

    /// Up to `count` bytes as a std::string.
    std::string bytes(size_t count) {
        const size_t n = count < left ? count : left;
        std::string result(reinterpret_cast<const char*>(data), n);
        data += n;
        left -= n;
        return result;
    }
    /// A length byte, then that many bytes.
    std::string shortBytes() { return bytes(byte()); }
    /// Everything that is left.
    std::string rest() { return bytes(left); }

    /// A string made of raw UTF-16 code units (two bytes each), so unpaired surrogates occur.
    Core::String units16(size_t count) {
        std::u16string units;
        while (count-- > 0 && left >= 2) {
            units.push_back(static_cast<char16_t>(u16()));
        }
        return Core::String(std::move(units));
    }

private:
    const uint8_t* data;
    size_t left;
};

/// Drops every log line: the library logs each exception it throws, and printing them would
/// slow the fuzzer down. The lines are still formatted, so that code runs too.
inline void silenceLog() {
    static const bool done = [] {
        Core::Log::setSink([](Core::Log::Level, const Core::String& line) {
            volatile size_t length = static_cast<size_t>(line.length());
            (void)length;
        });
        return true;
    }();
    (void)done;
}

/// Runs `body`, tolerating the library's own exceptions: they are how it reports bad input.
/// Anything else escapes and is a finding.
template <class Body>
bool tolerateLibraryExceptions(Body&& body) {
    try {
        body();
        return true;
    } catch (const Core::Exception&) {
        return false;
    }
}

/// Runs `body`, which must not throw at all: an operation documented never to throw.
template <class Body>
void mustNotThrow(const char* what, Body&& body) {
    try {
        body();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s threw: %s\n", what, e.what());
        std::abort();
    }
}

/// A folder of this process's own, so that parallel fuzzing jobs never share a file; made on
/// first use and removed with everything in it at exit. The name is kept in static storage that
/// the exit handler can still read.
inline const std::string& scratchFolder() {
    // In memory where the system offers it: targets that rewrite a file for every input spent
    // much of their time in the disk file system's truncate and close.
    static char inMemory[] = "/dev/shm/drawing-fuzz-XXXXXX";
    static char onDisk[] = "/tmp/drawing-fuzz-XXXXXX";
    static const char* name = nullptr;
    static const std::string folder = [] {
        name = mkdtemp(inMemory);
        if (name == nullptr) {
            name = mkdtemp(onDisk);
        }
        FUZZ_CHECK(name != nullptr);
        std::atexit([] { std::filesystem::remove_all(name); });
        return std::string(name);
    }();
    return folder;
}

/// True when both floats hold the same value, all NaNs being equal.
inline bool sameFloat(float a, float b) {
    return (a != a && b != b) || a == b;
}

}  // namespace Fuzz

#endif  // FUZZ_FUZZSUPPORT_H
