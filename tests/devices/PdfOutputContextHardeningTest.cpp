// The PDF device under hostile use (issue 24): streams that throw, nesting meant to exhaust the
// stack or a reader, sizes that would write unreadable numbers, and documents left unfinished.
#include "devices/pdf/PdfOutputContext.h"

#include "core/Exception.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/render/ImageFilter.h"

#include "PdfTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using Core::SmartPtr;
using Devices::PdfOutputContext;

// issue 24: a stream with exceptions(badbit) that failed during a page let its own exception
// out, and the destructor wrote again and ended the process in std::terminate.
// Five known pages through a render context; throws what the device throws.
void drawFivePages(const SmartPtr<PdfOutputContext>& device) {
    using namespace Drawing;
    SmartPtr<RenderContext> context(
        new RenderContext(SmartPtr<IOutputContext>(device.get()), ImageFilter()));
    context->startDocument();
    for (int page = 0; page < 5; ++page) {
        context->startPage(SizeF(200, 100));
        DeviceTests::drawKnownContent(context);
        context->endPage();
    }
    context->endDocument();
}

TEST(PdfOutputContextHardening, ThrowingStreamFailsWithTheLibraryException) {
    using namespace Drawing;
    std::ostringstream whole;
    drawFivePages(new PdfOutputContext(whole));
    const std::size_t size = whole.str().size();
    for (std::size_t cut : {std::size_t(0), std::size_t(10), size / 5, size / 2, size * 4 / 5,
                            size - 10, size - 1}) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        DeviceTests::FailingBuffer buffer(cut);
        std::ostream out(&buffer);
        out.exceptions(std::ios::badbit | std::ios::failbit);
        std::string message;
        {
            SmartPtr<PdfOutputContext> device(new PdfOutputContext(out));
            try {
                drawFivePages(device);
            } catch (const Core::Exception& e) {
                message = e.what();
            }
        }  // the destructor must not write again, nor let anything out
        EXPECT_NE(message.find(": writing the output stream failed after"), std::string::npos)
            << message;
        EXPECT_LE(buffer.written, cut);
    }
}

}  // namespace
