// Resource: something an output device writes once and refers to many times, named by its
// identity key. Output devices and libraries built on this one derive their resources from it.
#ifndef DRAWING_RESOURCE_H
#define DRAWING_RESOURCE_H

#include "core/Object.h"
#include "core/String.h"
#include "drawing/Export.h"

#include <cstdint>

namespace Drawing {

/// The kind of a resource. The resource classes outside this library give the other values;
/// this library fixes only the kind of a resource that names none.
enum ResourceType : int32_t {
    ResourceTypeGeneric = 1,
};

/// Base of every resource. Copies are new objects; the reference count is never copied.
class DRAWING_API Resource : public Core::Object {
public:
    Resource() = default;
    Resource(const Resource&) = default;
    Resource& operator=(const Resource&) = default;
    ~Resource() override;

    /// The identity key under which the resource is registered.
    virtual Core::String getID() const = 0;
    /// `ResourceTypeGeneric` unless a resource class says otherwise.
    virtual ResourceType getResourceType() const;
};

}  // namespace Drawing

#endif  // DRAWING_RESOURCE_H
