// The provider slot lives in a function-local static: it is built on first use (thread-safe)
// rather than by a global constructor, and released when the library is unloaded.
#include "drawing/path/PathServices.h"

#include "core/Exception.h"
#include "drawing/path/Path.h"

#include <utility>

namespace Drawing {

namespace {

Core::SmartPtr<PathService>& providerSlot() {
    static Core::SmartPtr<PathService> provider;
    return provider;
}

}  // namespace

void PathServices::setPathServicesProvider(Core::SmartPtr<PathService> provider) {
    providerSlot() = std::move(provider);
}

bool PathServices::intersectPath(Core::SmartPtr<Path> path, PointF point) {
    // Hold our own reference, so that a provider that uninstalls itself while it answers
    // stays alive until it returns.
    const Core::SmartPtr<PathService> provider = providerSlot();
    if (provider.isNull()) {
        CORE_THROW(Core::Exception(1003), "PathServices");
    }
    return provider->intersectPath(std::move(path), point);
}

Core::SmartPtr<PathService> PathServices::getPathServicesProvider() {
    return providerSlot();
}

}  // namespace Drawing
