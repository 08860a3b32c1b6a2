// Application: the host's configuration values and the library's named resources.
#ifndef CORE_APPLICATION_H
#define CORE_APPLICATION_H

#include "core/Export.h"
#include "core/FileKind.h"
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
    /// without "=" or with an empty key throws `Exception` naming the file and line and quoting
    /// the line (at most 80 characters, control characters escaped), and then no value of the
    /// file is kept. The file is read as `FileKindSettings` (see `FileStream`).
    static void loadConfigFile(const String& path);

    /// The largest file, in bytes, that `FileStream` opens for `kind`. A limit below 0 or an
    /// unknown kind throws `Exception` ("Application").
    static void setFileSizeLimit(FileKind kind, std::int64_t bytes);
    static std::int64_t getFileSizeLimit(FileKind kind);

    /// The folder searched first by `loadNonEncryptedResource`; empty to use only the built-in
    /// copies.
    static void setResourceDirectory(const String& directory);
    /// A stream over the resource `name`: the file in the resource folder when one is there,
    /// else the built-in copy. A name with a path separator or ".." is refused, a file in the
    /// folder that cannot be opened (see `FileStream`, as `FileKindResource`) throws, and a
    /// resource found nowhere throws `Exception` (source "Application").
    static SmartPtr<InputStream> loadNonEncryptedResource(const String& name);
    /// The copy of resource `name` built into the library, whatever the resource folder holds;
    /// throws `Exception` ("Application") when there is none.
    static SmartPtr<InputStream> loadBuiltinResource(const String& name);
};

}  // namespace Core

#endif  // CORE_APPLICATION_H
