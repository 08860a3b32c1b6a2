// VDPContextScope: switches a render context between static and dynamic variable-data content,
// or in and out of variable-data mode, at once and for its lifetime.
#ifndef DRAWING_VDPCONTEXTSCOPE_H
#define DRAWING_VDPCONTEXTSCOPE_H

#include "core/SmartPtr.h"
#include "drawing/Export.h"

#include <cstdint>

namespace Drawing {

class RenderContext;

/// Which kind of variable-data content follows.
enum VDPSwitch : int32_t {
    VDPSwitchStatic = 0,
    VDPSwitchDynamic = 1,
};

/// The context must live on the heap, made with `new` and held in a `SmartPtr`: the scope
/// holds a reference, and one taken on the address of a context on the stack deletes that
/// context when the scope ends ("free(): invalid pointer").
/// Held on the stack. Saves the context's variable-data mode and flags when it is made and puts
/// them back when it ends; the pending switches of `enableVDP` and `disableVDP` are not touched.
/// Over a null context it does nothing at all. Copies restore the same values again.
class DRAWING_API VDPContextScope {
public:
    /// With `enable`, the mode becomes 2 (dynamic content) for `VDPSwitchDynamic` and 1 (static
    /// content) for any other value, and the flags become `flags`; without it, the mode becomes
    /// 0 and content goes straight to the device. The flags are kept when not enabling.
    VDPContextScope(Core::SmartPtr<RenderContext> renderContext,
                    bool enable,
                    VDPSwitch vdpSwitch,
                    int flags);
    /// Only while variable-data mode is on: the mode becomes 1 for `VDPSwitchStatic` and 2 for
    /// `VDPSwitchDynamic`; another value, or the mode off, changes nothing.
    VDPContextScope(Core::SmartPtr<RenderContext> renderContext, VDPSwitch vdpSwitch);
    VDPContextScope(const VDPContextScope& other) = default;
    VDPContextScope& operator=(const VDPContextScope& other) = default;
    /// Puts the saved mode and flags back.
    virtual ~VDPContextScope();

private:
    Core::SmartPtr<RenderContext> context;
    int savedMode;
    int savedFlags;
};

}  // namespace Drawing

#endif  // DRAWING_VDPCONTEXTSCOPE_H
