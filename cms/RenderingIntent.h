// RenderingIntent: how colours outside the destination's gamut are brought into it, with the
// numbers the colour engine uses for them.
#ifndef CMS_RENDERINGINTENT_H
#define CMS_RENDERINGINTENT_H

#include "core/String.h"

#include <cstdint>

namespace Cms {

/// The four intents of the ICC format, and the CMYK to CMYK intents that keep black ink: K only
/// keeps pure black text and lines in the K plate, K plane keeps the whole black plate.
enum RenderingIntent : int32_t {
    RenderingIntentPerceptual = 0,
    RenderingIntentRelativeColorimetric = 1,
    RenderingIntentSaturation = 2,
    RenderingIntentAbsoluteColorimetric = 3,
    RenderingIntentPreserveKOnlyPerceptual = 10,
    RenderingIntentPreserveKOnlyRelativeColorimetric = 11,
    RenderingIntentPreserveKOnlySaturation = 12,
    RenderingIntentPreserveKPlanePerceptual = 13,
    RenderingIntentPreserveKPlaneRelativeColorimetric = 14,
    RenderingIntentPreserveKPlaneSaturation = 15,
};

/// True for the ten values above.
bool isRenderingIntent(int32_t value);
/// True for the black-preserving intents (10 to 15).
bool preservesBlack(RenderingIntent intent);
/// The ICC intent a black-preserving one builds on (10 and 13 give perceptual, and so on); the
/// four ICC intents give themselves.
RenderingIntent baseIntent(RenderingIntent intent);
/// "perceptual", "relative", "saturation", "absolute", "k-only-perceptual", ...
Core::String intentName(RenderingIntent intent);
/// Reads a name of `intentName` or the number; false, leaving `intent` alone, for other text.
bool parseIntent(const Core::String& text, RenderingIntent& intent);

}  // namespace Cms

#endif  // CMS_RENDERINGINTENT_H
