#include "drawing/color/SpotColorMap.h"

#include "core/Application.h"
#include "core/Encoder.h"
#include "core/Exception.h"
#include "core/InputStream.h"

namespace Drawing {

using Core::SmartPtr;
using Core::String;

SpotColorMap::SpotColorMap() : cacheCount(0) {}

SpotColorMap::~SpotColorMap() = default;

void SpotColorMap::cache() {
    ++cacheCount;
    Core::ByteArray bytes;
    try {
        SmartPtr<Core::InputStream> stream =
            Core::Application::loadNonEncryptedResource("SpotColors.txt");
        bytes = Core::ByteArray::loadFromStream(*stream);
    } catch (const Core::Exception&) {
        // The one place the library catches: without its table the library still draws, and
        // every lookup simply finds nothing. The failure was logged where it was raised.
        return;
    }
    loadFromBytes(bytes);
}

void SpotColorMap::loadFromBytes(const Core::ByteArray& utf8) {
    loadFromText(Core::Encoder::convertUTF8ToString(utf8));
}

void SpotColorMap::loadFromText(const String& text) {
    const Core::Vector<String> lines = text.split(String(u"\n"), true);
    for (const String& raw : lines) {
        // A comment starts in the first column: "#" after blanks is part of a name.
        if (raw.startsWith("#")) {
            continue;
        }
        const String line = raw.trim();
        if (line.empty()) {
            continue;
        }
        const int equals = line.find("=");
        if (equals < 0) {
            continue;
        }
        // The name keeps blanks before "=": tables written "Name =..." are found only by a
        // name with that trailing blank.
        const String name = line.subString(0, equals - 1).toUpper();
        const String functionText =
            equals + 1 < line.length() ? line.subString(equals + 1, line.length() - 1) : String();
        SmartPtr<SpotColorFunction> function =
            SpotColorFunction::parseColorFunctionString(functionText);
        if (function.isNull()) {
            continue;
        }
        functions[name] = function;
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
