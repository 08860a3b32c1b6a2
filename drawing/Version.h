// Version: the library's version as the running program sees it, which may differ from the
// headers it was compiled against when a newer shared library is installed.
#ifndef DRAWING_VERSION_H
#define DRAWING_VERSION_H

#include "drawing/Export.h"

namespace Drawing {

/// A release number; the package, the pkg-config files and the sonames carry the same one.
struct Version {
    int major;
    int minor;
    int patch;
};

/// The version of the library linked at run time.
DRAWING_API Version version();
/// The same as "major.minor.patch", for logs and `--version` output.
DRAWING_API const char* versionString();

}  // namespace Drawing

#endif  // DRAWING_VERSION_H
