// PathService: the interface of an outside hit-testing engine, installed by the host through
// PathServices.
#ifndef DRAWING_PATHSERVICE_H
#define DRAWING_PATHSERVICE_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "drawing/Export.h"
#include "drawing/geometry/PointF.h"

namespace Drawing {

class Path;

/// A hit-testing engine. The rule (outline or fill, tolerance) belongs to the implementation.
class DRAWING_API PathService : public Core::Object {
public:
    PathService() = default;
    /// A copy is a new object: the count is not copied.
    PathService(const PathService& other) : Core::Object(other) {}
    PathService& operator=(const PathService& other) {
        Core::Object::operator=(other);
        return *this;
    }

    // Slot order is part of the interface that devices implement; do not reorder.
    ~PathService() override;
    /// True when `point` hits `path`; `path` may be empty, as the caller passed it.
    virtual bool intersectPath(Core::SmartPtr<Path> path, PointF point) = 0;
};

}  // namespace Drawing

#endif  // DRAWING_PATHSERVICE_H
