#include "cms/RenderingIntent.h"

#include "core/Format.h"

namespace Cms {

namespace {

struct IntentName {
    RenderingIntent intent;
    const char* name;
};

const IntentName kNames[] = {
    {RenderingIntentPerceptual, "perceptual"},
    {RenderingIntentRelativeColorimetric, "relative"},
    {RenderingIntentSaturation, "saturation"},
    {RenderingIntentAbsoluteColorimetric, "absolute"},
    {RenderingIntentPreserveKOnlyPerceptual, "k-only-perceptual"},
    {RenderingIntentPreserveKOnlyRelativeColorimetric, "k-only-relative"},
    {RenderingIntentPreserveKOnlySaturation, "k-only-saturation"},
    {RenderingIntentPreserveKPlanePerceptual, "k-plane-perceptual"},
    {RenderingIntentPreserveKPlaneRelativeColorimetric, "k-plane-relative"},
    {RenderingIntentPreserveKPlaneSaturation, "k-plane-saturation"},
};

}  // namespace

bool isRenderingIntent(int32_t value) {
    for (const IntentName& entry : kNames) {
        if (entry.intent == value) {
            return true;
        }
    }
    return false;
}

bool preservesBlack(RenderingIntent intent) {
    return intent >= RenderingIntentPreserveKOnlyPerceptual &&
           intent <= RenderingIntentPreserveKPlaneSaturation;
}

RenderingIntent baseIntent(RenderingIntent intent) {
    if (!preservesBlack(intent)) {
        return intent;
    }
    return static_cast<RenderingIntent>((intent - RenderingIntentPreserveKOnlyPerceptual) % 3);
}

Core::String intentName(RenderingIntent intent) {
    for (const IntentName& entry : kNames) {
        if (entry.intent == intent) {
            return entry.name;
        }
    }
    return Core::String("intent ") + Core::String(std::to_string(static_cast<int>(intent)));
}

bool parseIntent(const Core::String& text, RenderingIntent& intent) {
    for (const IntentName& entry : kNames) {
        if (text.compare(entry.name) == 0) {
            intent = entry.intent;
            return true;
        }
    }
    int number = 0;
    if (Core::Format::parseInt(text, number) && isRenderingIntent(number)) {
        intent = static_cast<RenderingIntent>(number);
        return true;
    }
    return false;
}

}  // namespace Cms
