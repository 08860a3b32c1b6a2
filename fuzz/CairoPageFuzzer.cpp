// Fuzzes the Cairo device's PNG pages: the input picks a resolution from 1 to 1200 pixels per
// inch, then drives the device with a sequence of the interface's calls (DeviceDriver), each
// page rasterised and written as PNG. The pixel budget is set, so a page beyond it must be
// refused at startPage, never allocated; a page that takes seconds is a finding.
#include "core/SmartPtr.h"

#include "DeviceDriver.h"
#include "FuzzSupport.h"
#include "devices/cairo/CairoOutputContext.h"

#include <cstddef>
#include <cstdint>

// Fontconfig, under Cairo's text, keeps records of its configuration for the life of the
// process; the leak checker is told to ignore those, and only those.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    const float resolution = 1.0f + static_cast<float>(input.u16() % 1200);
    Core::SmartPtr<Devices::CairoOutputContext> device;
    if (!Fuzz::tolerateLibraryExceptions([&] {
            device = new Devices::CairoOutputContext(Devices::CairoOutputContext::OutputFormatPNG,
                                                     Fuzz::scratchFolder(), resolution);
        })) {
        return 0;
    }
    device->setPixelBudget(Fuzz::kPagePixelBudget);
    FUZZ_CHECK(device->getPixelBudget() == Fuzz::kPagePixelBudget);
    Fuzz::Driver driver(input, device);
    driver.run();
    return 0;
}
