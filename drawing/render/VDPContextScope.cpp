#include "drawing/render/VDPContextScope.h"

#include "drawing/render/RenderContext.h"

namespace Drawing {

VDPContextScope::VDPContextScope(Core::SmartPtr<RenderContext> renderContext,
                                 bool enable,
                                 VDPSwitch vdpSwitch,
                                 int flags)
    : context(renderContext), savedMode(0), savedFlags(0) {
    if (context.isNull()) {
        return;
    }
    RenderContext& target = *context;
    savedMode = target.vdpMode;
    savedFlags = target.vdpFlags;
    if (enable) {
        // Any value but the dynamic switch records static content.
        target.vdpMode = vdpSwitch == VDPSwitchDynamic ? 2 : 1;
        target.vdpFlags = flags;
    } else {
        target.vdpMode = 0;
    }
}

VDPContextScope::VDPContextScope(Core::SmartPtr<RenderContext> renderContext, VDPSwitch vdpSwitch)
    : context(renderContext), savedMode(0), savedFlags(0) {
    if (context.isNull()) {
        return;
    }
    RenderContext& target = *context;
    savedMode = target.vdpMode;
    savedFlags = target.vdpFlags;
    if (!target.isVDPEnabled()) {
        return;
    }
    // Not a switch: an unknown value is left alone here rather than rejected.
    if (vdpSwitch == VDPSwitchStatic) {
        target.vdpMode = 1;
    } else if (vdpSwitch == VDPSwitchDynamic) {
        target.vdpMode = 2;
    }
}

VDPContextScope::~VDPContextScope() {
    if (context.isNull()) {
        return;
    }
    RenderContext* target = context.get();
    target->vdpMode = savedMode;
    target->vdpFlags = savedFlags;
}

}  // namespace Drawing
