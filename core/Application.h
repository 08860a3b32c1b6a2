// Application: the host's configuration values and the library's named resources.
#ifndef CORE_APPLICATION_H
#define CORE_APPLICATION_H

#include "core/Export.h"
#include "core/InputStream.h"
#include "core/SmartPtr.h"
#include "core/String.h"

namespace Core {

/// Settings are held in process; the host fills them with `setConfigValue` or a settings file.
/// Resources come from a folder the host may set, else from the copies built into the library.
class CORE_API Application {
public:
    /// The boolean setting `key`: "true", "yes", "on" or "1" (any case) is true, "false", "no",
    /// "off" or "0" is false. An absent key gives `defaultValue`; any other value logs a
    /// warning and gives `defaultValue`.
    static bool getBoolConfigValue(const String& key, bool defaultValue);
    static void setConfigValue(const String& key, const String& value);
    static void removeConfigValue(const String& key);
    /// Reads "key = value" lines; blank lines and lines starting with "#" are skipped. A line
    /// without "=" or with an empty key throws `Exception` naming the file and line, and then
    /// no value of the file is kept.
    static void loadConfigFile(const String& path);

    /// The folder searched first by `loadNonEncryptedResource`; empty to use only the built-in
    /// copies.
    static void setResourceDirectory(const String& directory);
    /// A stream over the resource `name`. A name with a path separator or ".." is refused, and
    /// a resource found nowhere throws `Exception` (source "Application").
    static SmartPtr<InputStream> loadNonEncryptedResource(const String& name);
};

}  // namespace Core

#endif  // CORE_APPLICATION_H
