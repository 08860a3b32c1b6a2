// A document ended without a page: every device refuses it with an exception that says so and
// leaves no file behind (a PDF without pages is one that viewers refuse to open).
#include "core/Exception.h"
#include "drawing/geometry/SizeF.h"

#include "DeviceTestSupport.h"
#include "devices/cairo/CairoOutputContext.h"
#include "devices/pdf/PdfOutputContext.h"
#include "devices/svg/SvgOutputContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using Core::SmartPtr;

TEST(EmptyDocument, EveryDeviceRefusesItAndWritesNothing) {
    using Devices::CairoOutputContext;
    struct Case {
        const char* name;
        // The PDF device writes one document in its life; the others may begin another.
        bool reusable;
        std::function<SmartPtr<Drawing::IOutputContext>(const std::string& folder)> make;
    };
    const Case kCases[] = {
        {"pdf", false,
         [](const std::string& folder) {
             return SmartPtr<Drawing::IOutputContext>(
                 new Devices::PdfOutputContext(folder + "/out.pdf"));
         }},
        {"cairo pdf", true,
         [](const std::string& folder) {
             return SmartPtr<Drawing::IOutputContext>(
                 new CairoOutputContext(CairoOutputContext::OutputFormatPDF, folder + "/out.pdf"));
         }},
        {"cairo png", true,
         [](const std::string& folder) {
             return SmartPtr<Drawing::IOutputContext>(
                 new CairoOutputContext(CairoOutputContext::OutputFormatPNG, folder + "/png"));
         }},
        {"svg", true,
         [](const std::string& folder) {
             return SmartPtr<Drawing::IOutputContext>(
                 new Devices::SvgOutputContext(folder + "/svg"));
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = DeviceTests::freshFolder(std::string("empty-") + c.name);
        SmartPtr<Drawing::IOutputContext> device = c.make(folder);
        device->startDocument();
        std::string message;
        try {
            device->endDocument();
        } catch (const Core::Exception& e) {
            message = e.what();
        }
        EXPECT_NE(message.find("endDocument: the document has no page"), std::string::npos)
            << message;
        device = SmartPtr<Drawing::IOutputContext>();
        EXPECT_TRUE(std::filesystem::is_empty(folder));

        // A document with a page ends as before; an empty one after it is refused again.
        device = c.make(folder);
        device->startDocument();
        device->startPage(Drawing::SizeF(100, 100));
        device->endPage();
        EXPECT_NO_THROW(device->endDocument());
        if (c.reusable) {
            device->startDocument();
            EXPECT_THROW(device->endDocument(), Core::Exception);
        }
    }
}

TEST(EmptyDocument, PdfDeviceDestroyedBeforeAnyPageLeavesNoFile) {
    const std::string folder = DeviceTests::freshFolder("empty-abandoned");
    {
        SmartPtr<Devices::PdfOutputContext> device(
            new Devices::PdfOutputContext(folder + "/out.pdf"));
        device->startDocument();
        device->startPage(Drawing::SizeF(100, 100));
    }
    EXPECT_FALSE(std::filesystem::exists(folder + "/out.pdf"));
}

}  // namespace
