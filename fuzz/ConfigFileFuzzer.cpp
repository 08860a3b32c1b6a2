// Fuzzes the host's settings file: arbitrary bytes are loaded with loadConfigFile, and the
// settings read back must follow the "key = value" rules restated here; a refused file keeps
// nothing. Keys are removed again after each input, so the settings never grow.
#include "core/Application.h"
#include "core/Encoder.h"
#include "core/String.h"

#include "FuzzSupport.h"

#include <cstdio>
#include <map>
#include <string>

using Core::Application;
using Core::String;

namespace {

const String& scratchFile() {
    static const String path(Fuzz::scratchFolder() + "/settings.txt");
    return path;
}

// Lines at line feeds, trimmed; blank lines and "#" lines skipped; the key is the trimmed text
// before the first "=", the value the trimmed text after it; a line without a key refuses the
// whole file. A byte order mark at the start is not part of the first key.
bool expectedSettings(String text, std::map<String, String>& settings) {
    if (text.startsWith(u"\uFEFF")) {
        text = String(text.units16().substr(1));
    }
    const std::u16string& units = text.units16();
    size_t start = 0;
    while (start <= units.size()) {
        size_t end = units.find(u'\n', start);
        if (end == std::u16string::npos) {
            end = units.size();
        }
        const String line = String(units.substr(start, end - start)).trim();
        start = end + 1;
        if (line.empty() || line.startsWith("#")) {
            continue;
        }
        const size_t equals = line.units16().find(u'=');
        const String key = equals == std::u16string::npos
                               ? String()
                               : String(line.units16().substr(0, equals)).trim();
        if (key.empty()) {
            settings.clear();
            return false;
        }
        settings[key] = String(line.units16().substr(equals + 1)).trim();
    }
    return true;
}

// What getBoolConfigValue makes of a stored value: 1 true, 0 false, -1 not a boolean.
int booleanOf(const String& value) {
    const String word = value.trim().toUpper();
    if (word == "TRUE" || word == "YES" || word == "ON" || word == "1") {
        return 1;
    }
    if (word == "FALSE" || word == "NO" || word == "OFF" || word == "0") {
        return 0;
    }
    return -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    std::FILE* file = std::fopen(scratchFile().toUTF8().c_str(), "wb");
    FUZZ_CHECK(file != nullptr);
    FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
    FUZZ_CHECK(std::fclose(file) == 0);

    std::map<String, String> expected;
    const bool valid = expectedSettings(Core::Encoder::convertUTF8ToString(data, size), expected);
    const bool loaded =
        Fuzz::tolerateLibraryExceptions([] { Application::loadConfigFile(scratchFile()); });
    FUZZ_CHECK(loaded == valid);

    for (const auto& entry : expected) {
        const int meaning = booleanOf(entry.second);
        const bool readTrue = Application::getBoolConfigValue(entry.first, true);
        const bool readFalse = Application::getBoolConfigValue(entry.first, false);
        if (meaning < 0) {
            // Not a boolean: the default comes back.
            FUZZ_CHECK(readTrue && !readFalse);
        } else {
            FUZZ_CHECK(readTrue == (meaning == 1) && readFalse == (meaning == 1));
        }
        Application::removeConfigValue(entry.first);
        FUZZ_CHECK(Application::getBoolConfigValue(entry.first, true));
        FUZZ_CHECK(!Application::getBoolConfigValue(entry.first, false));
    }
    return 0;
}
