#include "core/Application.h"

#include "core/ByteArray.h"
#include "core/CriticalSection.h"
#include "core/Encoder.h"
#include "core/Exception.h"
#include "core/FileStream.h"
#include "core/Log.h"
#include "core/MemoryStream.h"
#include "core/internal/BuiltinResources.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

namespace Core {

namespace {

const int kFileKindCount = 5;

struct Settings {
    CriticalSection lock;
    std::map<String, String> values;
    String resourceDirectory;
    // By FileKind: data, settings, resource, ICC profile, image.
    std::int64_t fileSizeLimits[kFileKindCount] = {std::int64_t{1} << 30, std::int64_t{1} << 20,
                                                   std::int64_t{16} << 20, std::int64_t{64} << 20,
                                                   std::int64_t{256} << 20};
};

Settings& settings() {
    static Settings instance;
    return instance;
}

int kindIndex(FileKind kind) {
    if (kind < 0 || kind >= kFileKindCount) {
        CORE_THROW(Exception("Application: unknown file kind " + std::to_string(kind)),
                   "Application");
    }
    return static_cast<int>(kind);
}

const std::size_t kQuotedLineLength = 80;

// A line of a settings file as an error message shows it: at most 80 characters, control
// characters written as escapes, so that a binary file named by mistake gives a readable line.
String quotedLine(const String& line) {
    String quoted("\"");
    const std::size_t shown = std::min(static_cast<std::size_t>(line.length()), kQuotedLineLength);
    for (std::size_t i = 0; i < shown; ++i) {
        const char16_t c = line[static_cast<int>(i)];
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
            quoted += String(escape);
        } else {
            quoted += String(&c, 1);
        }
    }
    quoted += String(static_cast<std::size_t>(line.length()) > shown ? "\"..." : "\"");
    return quoted;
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
    String text = Encoder::convertUTF8ToString(ByteArray::loadFromFile(path, FileKindSettings));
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
            CORE_THROW(
                Exception("Application::loadConfigFile: " + path + ":" + std::to_string(i + 1) +
                          ": expected \"key = value\", found " + quotedLine(line)),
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

void Application::setFileSizeLimit(FileKind kind, std::int64_t bytes) {
    const int index = kindIndex(kind);
    if (bytes < 0) {
        CORE_THROW(Exception("Application::setFileSizeLimit: a limit of " + std::to_string(bytes) +
                             " bytes is negative"),
                   "Application");
    }
    Settings& s = settings();
    CriticalSection::Lock hold(s.lock);
    s.fileSizeLimits[index] = bytes;
}

std::int64_t Application::getFileSizeLimit(FileKind kind) {
    const int index = kindIndex(kind);
    Settings& s = settings();
    CriticalSection::Lock hold(s.lock);
    return s.fileSizeLimits[index];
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
        // Anything of that name in the folder is meant to be used: a file that cannot be is
        // an error for the caller to see, not a reason to fall back in silence.
        std::error_code error;
        if (std::filesystem::symlink_status(path.toUTF8(), error).type() !=
            std::filesystem::file_type::not_found) {
            return SmartPtr<InputStream>(new FileStream(path, FileKindResource));
        }
    }
    return loadBuiltinResource(name);
}

SmartPtr<InputStream> Application::loadBuiltinResource(const String& name) {
    std::size_t size = 0;
    if (const std::uint8_t* bytes = detail::findBuiltinResource(name.toUTF8().c_str(), size)) {
        return SmartPtr<InputStream>(new MemoryStream(ByteArray(bytes, size)));
    }
    CORE_THROW(Exception("Resource \"" + name + "\" not found"), "Application");
}

}  // namespace Core
