// FileKind: what a file is read for, which sets how large it may be (see
// Application::setFileSizeLimit).
#ifndef CORE_FILEKIND_H
#define CORE_FILEKIND_H

#include <cstdint>

namespace Core {

enum FileKind : int32_t {
    /// Any other file a caller names, such as media. Default limit 1 GiB.
    FileKindData = 0,
    /// A settings file of "key = value" lines. Default limit 1 MiB.
    FileKindSettings = 1,
    /// A named resource in the resource folder, such as the spot-colour table. Default 16 MiB.
    FileKindResource = 2,
    /// An ICC profile. Default limit 64 MiB.
    FileKindColorProfile = 3,
    /// An image file. Default limit 256 MiB.
    FileKindImage = 4,
};

}  // namespace Core

#endif  // CORE_FILEKIND_H
