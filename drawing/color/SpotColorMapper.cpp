#include "drawing/color/SpotColorMapper.h"

#include "core/CacheSingleton.h"

namespace Drawing {

using Core::SmartPtr;
using Core::String;

namespace {

// The process-wide table: made empty on first use (a thread-safe local static) and filled
// once by the singleton, then only read, so lookups need no lock.
Core::CacheSingleton<SpotColorMap>& spotColorCache() {
    static Core::CacheSingleton<SpotColorMap> instance(SmartPtr<SpotColorMap>(new SpotColorMap()));
    return instance;
}

}  // namespace

SmartPtr<SpotColorFunction> SpotColorMapper::getFunction(const String& name) {
    const String key = name.toUpper();
    return spotColorCache().get()->getFunction(key);
}

SmartPtr<const SpotColorMap> SpotColorMapper::getMap() {
    return SmartPtr<const SpotColorMap>(spotColorCache().get().get());
}

}  // namespace Drawing
