// Fuzzes the spot-colour table loader: arbitrary bytes are served as the resource
// "SpotColors.txt" from a resource folder, a fresh table reads them, and the result must match
// the table's line rules applied independently here (the same bytes loaded directly, when they
// give no entry and the resource falls back).
#include "drawing/color/SpotColorMap.h"

#include "core/Application.h"
#include "core/ByteArray.h"
#include "core/Encoder.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/color/SpotColorMapper.h"

#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

using Core::SmartPtr;
using Core::String;
using Drawing::SpotColorFunction;
using Drawing::SpotColorMap;

namespace {

void writeResource(const std::string& bytes) {
    const std::string path = Fuzz::scratchFolder() + "/SpotColors.txt";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    FUZZ_CHECK(std::fclose(file) == 0);
}

// The table's rules, restated: lines at line feeds (empty ones dropped), "#" in the first
// column a comment, then trimmed, split at the first "=", the name upper-cased and untrimmed,
// lines without "=" or without a parsable function skipped, a later name replacing an earlier.
std::map<String, String> expectedKeys(const String& text) {
    std::map<String, String> expected;
    const std::u16string& units = text.units16();
    size_t start = 0;
    while (start <= units.size()) {
        size_t end = units.find(u'\n', start);
        if (end == std::u16string::npos) {
            end = units.size();
        }
        const String raw(units.substr(start, end - start));
        start = end + 1;
        if (raw.empty() || raw.units16()[0] == u'#') {
            continue;
        }
        const std::u16string line = raw.trim().units16();
        const size_t equals = line.find(u'=');
        if (line.empty() || equals == std::u16string::npos) {
            continue;
        }
        const SmartPtr<SpotColorFunction> function =
            SpotColorFunction::parseColorFunctionString(String(line.substr(equals + 1)));
        if (!function.isNull()) {
            expected[String(line.substr(0, equals)).toUpper()] = function->getHashKey();
        }
    }
    return expected;
}

void checkTable(const SpotColorMap& map, const std::map<String, String>& expected) {
    const SpotColorMap::Functions& functions = map.getFunctions();
    FUZZ_CHECK(functions.size() == expected.size());
    auto want = expected.begin();
    for (const auto& entry : functions) {
        FUZZ_CHECK(entry.first == want->first);
        FUZZ_CHECK(!entry.second.isNull());
        FUZZ_CHECK(entry.second->getHashKey() == want->second);
        // Lookups give the stored object itself.
        FUZZ_CHECK(map.getFunction(entry.first).get() == entry.second.get());
        ++want;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    // The process-wide table is built once, from the built-in copy, before the folder is set.
    static const bool builtinRead = [] {
        FUZZ_CHECK(!Drawing::SpotColorMapper::getMap().isNull());
        Core::Application::setResourceDirectory(String(Fuzz::scratchFolder()));
        return true;
    }();
    (void)builtinRead;

    // What a table without any entry gives way to: the built-in one, checked once against the
    // process-wide table, which was read from the built-in copy.
    static const SpotColorMap::Functions builtin = [] {
        writeResource(std::string());
        SmartPtr<SpotColorMap> empty(new SpotColorMap());
        empty->cache();
        std::map<String, String> keys;
        for (const auto& entry : Drawing::SpotColorMapper::getMap()->getFunctions()) {
            keys[entry.first] = entry.second->getHashKey();
        }
        checkTable(*empty, keys);
        return empty->getFunctions();
    }();

    const std::string bytes(reinterpret_cast<const char*>(data), size);
    writeResource(bytes);
    const std::map<String, String> expected =
        expectedKeys(Core::Encoder::convertUTF8ToString(bytes));

    SmartPtr<SpotColorMap> fromResource(new SpotColorMap());
    Fuzz::mustNotThrow("SpotColorMap::cache", [&] { fromResource->cache(); });
    FUZZ_CHECK(fromResource->getCacheCount() == 1);
    if (expected.empty()) {
        FUZZ_CHECK(fromResource->getFunctions() == builtin);
    } else {
        checkTable(*fromResource, expected);
    }

    // A table with entries came from loadFromBytes over these very bytes, so loading them
    // directly again would only repeat that parse; without entries the resource gave way to the
    // built-in table, and the direct load shows that the bytes themselves give nothing.
    if (expected.empty()) {
        SmartPtr<SpotColorMap> direct(new SpotColorMap());
        Fuzz::mustNotThrow("SpotColorMap::loadFromBytes",
                           [&] { direct->loadFromBytes(Core::ByteArray(data, size)); });
        FUZZ_CHECK(direct->getFunctions().empty());
    }

    // The first line of the input, looked up as an ink name in the process-wide table: any
    // text is a valid name, found or not.
    const std::string firstLine = bytes.substr(0, bytes.find('\n'));
    Fuzz::mustNotThrow("SpotColorMapper::getFunction", [&] {
        const SmartPtr<SpotColorFunction> found =
            Drawing::SpotColorMapper::getFunction(String(firstLine));
        if (!found.isNull()) {
            FUZZ_CHECK(!found->getHashKey().empty());
        }
    });
    return 0;
}
