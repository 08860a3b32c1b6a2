#include "cms/internal/Engine.h"

#include <cstdio>

namespace Cms {
namespace internal {

namespace {

thread_local std::string engineErrors;

void keepError(cmsContext, cmsUInt32Number, const char* text) {
    if (!engineErrors.empty()) {
        engineErrors += "; ";
    }
    engineErrors += text != nullptr ? text : "unknown error";
}

}  // namespace

cmsContext engineContext() {
    // Made once and kept for the life of the process; profiles and transforms outlive any scope.
    static const cmsContext context = [] {
        cmsContext made = cmsCreateContext(nullptr, nullptr);
        cmsSetLogErrorHandlerTHR(made, keepError);
        return made;
    }();
    return context;
}

std::mutex& profileLock() {
    static std::mutex lock;
    return lock;
}

std::string takeEngineErrors() {
    std::string errors;
    errors.swap(engineErrors);
    return errors;
}

std::string signatureText(uint32_t signature) {
    std::string text;
    bool printable = true;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((signature >> shift) & 0xFF);
        printable = printable && c >= 0x20 && c < 0x7F;
        text += c;
    }
    if (printable) {
        return text;
    }
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08X", static_cast<unsigned>(signature));
    return hex;
}

}  // namespace internal
}  // namespace Cms
