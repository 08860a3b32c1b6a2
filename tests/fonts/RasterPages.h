// The first page of a drawing as pixels at 600 dpi, from Cairo's PNG device and from the SVG
// device rendered by rsvg-convert, for the tests that check where text is inked.
#ifndef TESTS_FONTS_RASTERPAGES_H
#define TESTS_FONTS_RASTERPAGES_H

#include "core/SmartPtr.h"
#include "drawing/render/IOutputContext.h"

#include "devices/cairo/CairoOutputContext.h"
#include "devices/svg/SvgOutputContext.h"
#include "tests/devices/DeviceTestSupport.h"

#include <functional>
#include <string>
#include <vector>

namespace FontTest {

/// The PNG files of the first page `draw` makes on each device, in `folder`: Cairo's, then the
/// SVG's when rsvg-convert is installed. Empty when a render fails.
inline std::vector<std::string> rasterPages600(
    const std::string& folder,
    const std::function<void(const Core::SmartPtr<Drawing::IOutputContext>&)>& draw) {
    Core::SmartPtr<Devices::CairoOutputContext> png(new Devices::CairoOutputContext(
        Devices::CairoOutputContext::OutputFormatPNG, folder + "/png", 600));
    draw(Core::SmartPtr<Drawing::IOutputContext>(png.get()));
    std::vector<std::string> pages = {png->getWrittenFiles().at(0)};
    if (DeviceTests::haveTool("rsvg-convert")) {
        Core::SmartPtr<Devices::SvgOutputContext> svg(
            new Devices::SvgOutputContext(folder + "/svg"));
        draw(Core::SmartPtr<Drawing::IOutputContext>(svg.get()));
        int status = 0;
        DeviceTests::runCommand("rsvg-convert -d 600 -p 600 -b white -o '" + folder +
                                    "/svg.png' '" + svg->getWrittenFiles().at(0) + "'",
                                status);
        if (status != 0) {
            return {};
        }
        pages.push_back(folder + "/svg.png");
    }
    return pages;
}

}  // namespace FontTest

#endif  // TESTS_FONTS_RASTERPAGES_H
