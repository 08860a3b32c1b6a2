#include "core/Application.h"

#include "core/ByteArray.h"
#include "core/CriticalSection.h"
#include "core/Encoder.h"
#include "core/Exception.h"
#include "core/FileStream.h"
#include "core/Log.h"
#include "core/MemoryStream.h"
#include "core/internal/BuiltinResources.h"

#include <cstdio>
#include <map>

namespace Core {

namespace {

struct Settings {
    CriticalSection lock;
    std::map<String, String> values;
    String resourceDirectory;
};

Settings& settings() {
    static Settings instance;
    return instance;
}

}  // namespace

bool Application::getBoolConfigValue(const String& key, bool defaultValue) {
    String stored;
    {
        Settings& s = settings();
        CriticalSection::Lock hold(s.lock);
        const auto found = s.values.find(key);
        if (found == s.values.end()) {
            return defaultValue;
        }
        stored = found->second;
    }
    const String value = stored.trim().toUpper();
    if (value == "TRUE" || value == "YES" || value == "ON" || value == "1") {
        return true;
    }
    if (value == "FALSE" || value == "NO" || value == "OFF" || value == "0") {
        return false;
    }
    // The warning shows the value as the host wrote it, so that it can be found in the file.
    Log::warning("Setting \"" + key + "\" is not a boolean: \"" + stored + "\"");
    return defaultValue;
}

void Application::setConfigValue(const String& key, const String& value) {
    Settings& s = settings();
    CriticalSection::Lock hold(s.lock);
    s.values[key] = value;
}

void Application::removeConfigValue(const String& key) {
    Settings& s = settings();
    CriticalSection::Lock hold(s.lock);
    s.values.erase(key);
}

void Application::loadConfigFile(const String& path) {
    FileStream stream(path);
    String text = Encoder::convertUTF8ToString(ByteArray::loadFromStream(stream));
    // Editors on Windows often start UTF-8 files with a byte order mark; it would otherwise
    // become part of the first key, which could then never be found.
    if (text.startsWith(u"\uFEFF")) {
        text = text.length() > 1 ? text.subString(1, text.length() - 1) : String();
    }
    std::map<String, String> parsed;
    const Vector<String> lines = text.split("\n", false);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const String line = lines[i].trim();
        if (line.empty() || line.startsWith("#")) {
            continue;
        }
        const int equals = line.find("=");
        const String key = equals < 0 ? String() : line.substringBefore("=").trim();
        if (key.empty()) {
            CORE_THROW(Exception(path + ":" + std::to_string(i + 1) +
                                 ": expected \"key = value\", found \"" + line + "\""),
                       "Application");
        }
        parsed[key] = equals + 1 < line.length() ? line.subString(equals + 1, line.length() - 1).trim()
                                                 : String();
    }
    Settings& s = settings();
    CriticalSection::Lock hold(s.lock);
    for (const auto& entry : parsed) {
        s.values[entry.first] = entry.second;
    }
}

void Application::setResourceDirectory(const String& directory) {
    Settings& s = settings();
    CriticalSection::Lock hold(s.lock);
    s.resourceDirectory = directory;
}

SmartPtr<InputStream> Application::loadNonEncryptedResource(const String& name) {
    if (name.empty() || name.find("/") >= 0 || name.find("\\") >= 0 || name.find("..") >= 0) {
        CORE_THROW(Exception("Refusing the resource name \"" + name + "\""), "Application");
    }
    String directory;
    {
        Settings& s = settings();
        CriticalSection::Lock hold(s.lock);
        directory = s.resourceDirectory;
    }
    if (!directory.empty()) {
        const String path = directory.endsWith("/") ? directory + name : directory + "/" + name;
        if (std::FILE* probe = std::fopen(path.toUTF8().c_str(), "rb")) {
            std::fclose(probe);
            return SmartPtr<InputStream>(new FileStream(path));
        }
    }
    std::size_t size = 0;
    if (const std::uint8_t* bytes = detail::findBuiltinResource(name.toUTF8().c_str(), size)) {
        return SmartPtr<InputStream>(new MemoryStream(ByteArray(bytes, size)));
    }
    CORE_THROW(Exception("Resource \"" + name + "\" not found"), "Application");
}

}  // namespace Core
