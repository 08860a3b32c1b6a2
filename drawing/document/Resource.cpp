#include "drawing/document/Resource.h"

namespace Drawing {

Resource::~Resource() = default;

ResourceType Resource::getResourceType() const {
    return ResourceTypeGeneric;
}

}  // namespace Drawing
