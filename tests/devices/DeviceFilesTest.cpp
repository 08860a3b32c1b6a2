// The files the devices write: a file under its final name is always complete, and a failing
// write names the file and the system's reason (issue 19: a full disk must stop the job with
// the path and the reason; issue 24: SVG and PNG pages and both PDFs stayed truncated under
// their final names, and the messages gave no reason).
#include "core/Exception.h"

#include "DeviceTestSupport.h"
#include "devices/svg/SvgOutputContext.h"
#ifdef DRAWING_TESTS_HAVE_CAIRO
#include "devices/cairo/CairoOutputContext.h"
#endif
#ifdef DRAWING_TESTS_HAVE_PDF
#include "devices/pdf/PdfOutputContext.h"
#endif

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using Core::SmartPtr;
using Drawing::IOutputContext;

struct FileDevice {
    const char* name;
    // The device over `folder`, and the file its first page goes to.
    std::function<SmartPtr<IOutputContext>(const std::string& folder)> make;
    const char* file;
};

std::vector<FileDevice> fileDevices() {
    std::vector<FileDevice> all = {
        {"SVG pages",
         [](const std::string& folder) -> SmartPtr<IOutputContext> {
             return new Devices::SvgOutputContext(folder);
         },
         "page-0001.svg"},
    };
#ifdef DRAWING_TESTS_HAVE_CAIRO
    all.push_back({"Cairo PNG pages",
                   [](const std::string& folder) -> SmartPtr<IOutputContext> {
                       return new Devices::CairoOutputContext(
                           Devices::CairoOutputContext::OutputFormatPNG, folder);
                   },
                   "page-0001.png"});
    all.push_back({"Cairo PDF",
                   [](const std::string& folder) -> SmartPtr<IOutputContext> {
                       return new Devices::CairoOutputContext(
                           Devices::CairoOutputContext::OutputFormatPDF, folder + "/out.pdf");
                   },
                   "out.pdf"});
#endif
#ifdef DRAWING_TESTS_HAVE_PDF
    all.push_back({"PDF",
                   [](const std::string& folder) -> SmartPtr<IOutputContext> {
                       return new Devices::PdfOutputContext(folder + "/out.pdf");
                   },
                   "out.pdf"});
#endif
    return all;
}

TEST(DeviceFiles, FullDiskLeavesNoFileAndNamesTheFileAndTheReason) {
    for (const FileDevice& device : fileDevices()) {
        SCOPED_TRACE(device.name);
        const std::string folder = DeviceTests::freshFolder("files-full");
        std::string message;
        {
            const DeviceTests::FileSizeLimit full(300);
            try {
                DeviceTests::drawKnownPages(device.make(folder), 3, false);
            } catch (const Core::Exception& e) {
                message = e.what();
            }
        }
        EXPECT_NE(message.find("writing " + folder + "/" + device.file + " failed after "),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(" bytes: File too large"), std::string::npos) << message;
        // Nothing truncated stays behind, under the final name or a temporary one.
        EXPECT_EQ(DeviceTests::filesIn(folder), std::vector<std::string>()) << device.name;
    }
}

TEST(DeviceFiles, FilesAppearOnlyWhenCompleteAndUnwritableFoldersSayWhy) {
    for (const FileDevice& device : fileDevices()) {
        SCOPED_TRACE(device.name);
        const std::string folder = DeviceTests::freshFolder("files-complete");
        DeviceTests::drawKnownPages(device.make(folder), 1, false);
        EXPECT_EQ(DeviceTests::filesIn(folder), std::vector<std::string>{device.file});

        // A file where the folder should be.
        std::ofstream(folder + "/blocked") << "x";
        try {
            DeviceTests::drawKnownPages(device.make(folder + "/blocked"), 1, false);
            ADD_FAILURE() << "wrote into a file";
        } catch (const Core::Exception& e) {
            EXPECT_NE(std::string(e.what()).find(folder + "/blocked/" + device.file + ": "),
                      std::string::npos)
                << e.what();
            EXPECT_NE(std::string(e.what()).find("Not a directory"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
