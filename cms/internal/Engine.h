// The colour engine's process-wide context: its errors are kept per thread so that the module's
// exceptions can quote them, and profile handles are only touched under one lock, because the
// engine caches what it reads from a profile and that is not safe from two threads at once.
#ifndef CMS_INTERNAL_ENGINE_H
#define CMS_INTERNAL_ENGINE_H

#include <lcms2.h>
#include <mutex>
#include <string>

namespace Cms {
namespace internal {

/// The context every profile and transform of the module is made in.
cmsContext engineContext();
/// The lock held while a profile handle is read or a transform is built from it.
std::mutex& profileLock();
/// The engine's messages on this thread since the last call, joined by "; ", and forgets them.
std::string takeEngineErrors();
/// "RGB ", "CMYK" and so on; non-printable bytes as hexadecimal.
std::string signatureText(uint32_t signature);

}  // namespace internal
}  // namespace Cms

#endif  // CMS_INTERNAL_ENGINE_H
