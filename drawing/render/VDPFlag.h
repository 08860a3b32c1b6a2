// VDPFlag: the bits of the flags given to RenderContext::enableVDP and VDPContextScope.
#ifndef DRAWING_VDPFLAG_H
#define DRAWING_VDPFLAG_H

#include <cstdint>

namespace Drawing {

/// Bits of the variable-data flags; any other bit is ignored. With neither bit, dynamic content
/// is recorded and replayed onto the device after the static layer.
enum VDPFlag : int32_t {
    VDPFlagNone = 0,
    /// The dynamic layer goes onto the device before the static one: drawn straight onto the
    /// device during the page, or, with `VDPFlagDynamicFragment`, its fragment placed first.
    VDPFlagDynamicFirst = 2,
    /// Dynamic content is drawn into a fragment made at the start of each page and placed at
    /// its end.
    VDPFlagDynamicFragment = 4,
};

}  // namespace Drawing

#endif  // DRAWING_VDPFLAG_H
