#include "drawing/Version.h"

// The numbers come from the build (the project's version), so that they cannot drift apart.
#ifndef DRAWING_VERSION_MAJOR
#error "DRAWING_VERSION_MAJOR, _MINOR, _PATCH and DRAWING_VERSION_STRING are set by the build"
#endif

namespace Drawing {

Version version() {
    return Version{DRAWING_VERSION_MAJOR, DRAWING_VERSION_MINOR, DRAWING_VERSION_PATCH};
}

const char* versionString() {
    return DRAWING_VERSION_STRING;
}

}  // namespace Drawing
