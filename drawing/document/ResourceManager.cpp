#include "drawing/document/ResourceManager.h"

#include "core/Exception.h"

namespace Drawing {

ResourceManager::~ResourceManager() = default;

void ResourceManager::addResource(const Core::SmartPtr<Resource>& resource) {
    if (resource.isNull()) {
        CORE_THROW(Core::NullPointerException("ResourceManager::addResource: no resource"),
                   "ResourceManager");
    }
    // The key is taken before the map is touched, so a throwing getID leaves no empty entry.
    const Core::String key = resource->getID();
    resources[key] = resource;
}

bool ResourceManager::hasResource(const Core::String& id) const {
    return resources.find(id) != resources.end();
}

}  // namespace Drawing
