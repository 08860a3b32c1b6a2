// PathServices: the process-wide slot for the host's hit-testing engine.
#ifndef DRAWING_PATHSERVICES_H
#define DRAWING_PATHSERVICES_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/geometry/PointF.h"
#include "drawing/path/PathService.h"

namespace Drawing {

class Path;

/// Static access to the installed PathService; never instantiated. The slot takes no lock:
/// install the provider before paths are tested from several threads.
class DRAWING_API PathServices {
public:
    /// Installs `provider` (an empty pointer uninstalls) and releases the previous one.
    static void setPathServicesProvider(Core::SmartPtr<PathService> provider);

    /// The installed provider's answer for `path` and `point`, passed on unchanged (an empty
    /// `path` too). Throws Exception with message 1003 (source "PathServices") when no
    /// provider is installed.
    static bool intersectPath(Core::SmartPtr<Path> path, PointF point);

    /// The installed provider, or an empty pointer.
    static Core::SmartPtr<PathService> getPathServicesProvider();

private:
    PathServices() = delete;
};

}  // namespace Drawing

#endif  // DRAWING_PATHSERVICES_H
