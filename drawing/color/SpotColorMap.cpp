#include "drawing/color/SpotColorMap.h"

#include "core/Application.h"
#include "core/Encoder.h"
#include "core/Exception.h"
#include "core/InputStream.h"
#include "core/Log.h"

#include <cstddef>
#include <exception>
#include <string>

namespace Drawing {

using Core::SmartPtr;
using Core::String;

SpotColorMap::SpotColorMap() : cacheCount(0) {}

SpotColorMap::~SpotColorMap() = default;

namespace {

const char* const kResourceName = "SpotColors.txt";

}  // namespace

void SpotColorMap::cache() {
    ++cacheCount;
    try {
        SmartPtr<Core::InputStream> stream =
            Core::Application::loadNonEncryptedResource(kResourceName);
        loadFromBytes(Core::ByteArray::loadFromStream(*stream));
    } catch (const std::exception& e) {
        // The one place the library catches: a table in the resource folder that cannot be
        // read is replaced by the built-in one, and the warning says why.
        Core::Log::warning(String("SpotColorMap::cache: ") + kResourceName + " cannot be used (" +
                           e.what() + "); using the built-in table");
        loadBuiltinTable();
        return;
    }
    if (functions.empty()) {
        Core::Log::warning(String("SpotColorMap::cache: ") + kResourceName +
                           " holds no spot colour; using the built-in table");
        loadBuiltinTable();
    }
}

void SpotColorMap::loadBuiltinTable() {
    // Read once per process: the built-in text never changes and its functions are immutable,
    // so every map that falls back shares them.
    static const Functions builtin = [] {
        SmartPtr<SpotColorMap> map(new SpotColorMap());
        try {
            SmartPtr<Core::InputStream> stream =
                Core::Application::loadBuiltinResource(kResourceName);
            map->loadFromBytes(Core::ByteArray::loadFromStream(*stream));
        } catch (const std::exception& e) {
            // Without any table the library still draws; every lookup finds nothing.
            Core::Log::warning(String("SpotColorMap::cache: no built-in ") + kResourceName +
                               " (" + e.what() + "); spot colours have no table");
        }
        return map->functions;
    }();
    for (const auto& entry : builtin) {
        functions[entry.first] = entry.second;
    }
}

void SpotColorMap::loadFromBytes(const Core::ByteArray& utf8) {
    loadFromText(Core::Encoder::convertUTF8ToString(utf8));
}

void SpotColorMap::loadFromText(const String& text) {
    // Lines are cut straight from the text, one at a time: splitting first kept a copy of every
    // line, and the name and function are taken from the trimmed line without further copies.
    const std::u16string& units = text.units16();
    std::size_t start = 0;
    while (start < units.size()) {
        const std::size_t feed = units.find(u'\n', start);
        const std::size_t end = feed == std::u16string::npos ? units.size() : feed;
        const std::size_t first = start;
        start = end + 1;
        // A comment starts in the first column: "#" after blanks is part of a name.
        if (end == first || units[first] == u'#') {
            continue;
        }
        const String line = String(units.substr(first, end - first)).trim();
        const std::size_t equals = line.units16().find(u'=');
        if (equals == std::u16string::npos) {
            continue;
        }
        SmartPtr<SpotColorFunction> function =
            SpotColorFunction::parseColorFunctionString(String(line.units16().substr(equals + 1)));
        if (function.isNull()) {
            continue;
        }
        // The name keeps blanks before "=": tables written "Name =..." are found only by a
        // name with that trailing blank.
        functions[String(line.units16().substr(0, equals)).toUpper()] = function;
    }
}

SmartPtr<SpotColorFunction> SpotColorMap::getFunction(const String& upperName) const {
    const auto found = functions.find(upperName);
    if (found == functions.end()) {
        return nullptr;
    }
    return found->second;
}

}  // namespace Drawing
