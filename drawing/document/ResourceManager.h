// ResourceManager: a registry of resources by identity key, so that a writer can tell whether a
// resource is already known before writing it again.
#ifndef DRAWING_RESOURCEMANAGER_H
#define DRAWING_RESOURCEMANAGER_H

#include "core/Object.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/Export.h"
#include "drawing/document/Resource.h"

#include <map>

namespace Drawing {

/// Resources by `getID()`, one reference each. A copy holds the same resources; adding to it
/// leaves the original unchanged.
class DRAWING_API ResourceManager : public Core::Object {
public:
    ResourceManager() = default;
    ResourceManager(const ResourceManager&) = default;
    ResourceManager& operator=(const ResourceManager&) = default;
    ~ResourceManager() override;

    /// Registers `resource` under its ID, replacing (and releasing) one registered before under
    /// the same key. Throws `NullPointerException` for an empty pointer, registering nothing.
    virtual void addResource(const Core::SmartPtr<Resource>& resource);
    /// True when a resource is registered under a key equal to `id`.
    bool hasResource(const Core::String& id) const;

protected:
    /// Ordered by `String::compare`.
    std::map<Core::String, Core::SmartPtr<Resource>> resources;
};

}  // namespace Drawing

#endif  // DRAWING_RESOURCEMANAGER_H
