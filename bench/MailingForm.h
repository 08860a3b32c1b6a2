// MailingForm: the mailing of the print-job benchmarks, a mail merge of customer letters. The
// static layer holds a JPEG photo, a logo and body text; each letter adds a name, an address
// and a block of small squares, a code of the letter. The letter's words and places are given
// here once, for the render context and for the peers that draw the same letter.
#ifndef BENCH_MAILINGFORM_H
#define BENCH_MAILINGFORM_H

#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "drawing/color/Color.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Image.h"
#include "drawing/render/RenderContext.h"
#include "drawing/render/RenderContextScope.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/text/Font.h"

#include "LetterForm.h"
#include "codecs/EncodeOptions.h"
#include "codecs/ImageReader.h"
#include "codecs/JpegEncoder.h"

#include <cstdint>
#include <string>

namespace Bench {

class MailingForm {
public:
    static constexpr float kPageWidth = 595;
    static constexpr float kPageHeight = 842;
    static constexpr const char* kHeading = "Harbour Savings";
    static constexpr const char* kBodyLine =
        "Your statement for the quarter is enclosed; the rates below apply from the first of "
        "next month.";
    static constexpr int kBodyLines = 14;

    /// The letter's three address lines.
    static std::string addressLine(int index, int line) {
        switch (line) {
            case 0: return "Customer " + std::to_string(100000 + index);
            case 1: return std::to_string(1 + index % 97) + " Orchard Street";
            default: return std::to_string(4000 + index % 5000) + " Eastbrook";
        }
    }

    /// Calls `square(x, y)` for the top-left corner of each 3-point square of the letter's
    /// 25 x 25 block, about half of which are set.
    template <class Square>
    static void forEachSquare(int index, Square square) {
        uint32_t bits = 2166136261u ^ static_cast<uint32_t>(index);
        for (int row = 0; row < 25; ++row) {
            for (int column = 0; column < 25; ++column) {
                bits = bits * 16777619u + 12345u;
                if ((bits >> 16) & 1u) {
                    square(420 + column * 4.0f, 680 + row * 4.0f);
                }
            }
        }
    }

    MailingForm()
        : photo(jpegPhoto()),
          logo(new Drawing::Path()),
          headFont(new Drawing::Font("DejaVu Sans", true, false, 16)),
          bodyFont(new Drawing::Font("DejaVu Sans", 10)),
          addressFont(new Drawing::Font("DejaVu Sans", 11)) {
        logo->add(Drawing::PathCommand::moveTo(0, 20));
        logo->add(Drawing::PathCommand::lineTo(12, 0));
        logo->add(Drawing::PathCommand::lineTo(24, 20));
        logo->add(Drawing::PathCommand::closePath());
    }

    std::size_t photoBytes() const { return photoFile.size(); }
    /// The photo's JPEG file.
    const Core::ByteArray& photoJpeg() const { return photoFile; }

    void drawStatic(const Core::SmartPtr<Drawing::RenderContext>& renderContext) {
        Drawing::RenderContext& context = *renderContext;
        context.setStroke(Core::SmartPtr<Drawing::Stroke>());
        context.setFill(solid(20, 60, 140));
        context.drawEllipse(50, 40, 90, 80);
        context.setFill(solid(255, 255, 255));
        {
            Drawing::RenderContextScope scope(renderContext);
            context.addTranslateTransform(58, 48);
            context.drawPath(logo);
        }
        context.setFill(solid(20, 60, 140));
        context.setFont(headFont);
        text(context, kHeading, 100, 66);
        context.drawImage(photo, 330, 110, 215, 143, 0);
        context.setFill(solid(30, 30, 30));
        context.setFont(bodyFont);
        for (int line = 0; line < kBodyLines; ++line) {
            text(context, kBodyLine, 50, 300 + line * 14.0f);
        }
        context.setFill(Core::SmartPtr<Drawing::Brush>());
        context.setStroke(new Drawing::Stroke(
            Core::SmartPtr<Drawing::Color>(new Drawing::RGBColor(20, 60, 140)), 0.8f));
        context.drawLine(50, 780, 545, 780);
    }

    void drawDynamic(const Core::SmartPtr<Drawing::RenderContext>& renderContext, int index) {
        Drawing::RenderContext& context = *renderContext;
        context.setStroke(Core::SmartPtr<Drawing::Stroke>());
        context.setFill(solid(0, 0, 0));
        context.setFont(addressFont);
        for (int line = 0; line < 3; ++line) {
            text(context, addressLine(index, line), 56, 150 + line * 16.0f);
        }
        forEachSquare(index,
                      [&](float x, float y) { context.drawRectangle(x, y, 3, 3, 0, 0); });
    }

    void drawLayers(const Core::SmartPtr<Drawing::RenderContext>& context, int index) {
        {
            Drawing::VDPContextScope scope(context, Drawing::VDPSwitchStatic);
            drawStatic(context);
        }
        Drawing::VDPContextScope scope(context, Drawing::VDPSwitchDynamic);
        drawDynamic(context, index);
    }

private:
    static Core::SmartPtr<Drawing::Brush> solid(uint8_t r, uint8_t g, uint8_t b) {
        return new Drawing::SolidColorBrush(
            Core::SmartPtr<Drawing::Color>(new Drawing::RGBColor(r, g, b)));
    }

    static void text(Drawing::RenderContext& context, const std::string& line, float x, float y) {
        const Core::String run(line.c_str());
        context.drawText(run, run.length(), x, y, 0, false);
    }

    // The demo's landscape at 900 x 600 pixels, stored as a JPEG file of about 160 KB.
    Core::SmartPtr<Drawing::Image> jpegPhoto() {
        const Core::SmartPtr<Drawing::Image> pixels = Demo::LetterForm::makePhoto(900, 600);
        Codecs::EncodeOptions options;
        options.quality = 92;
        options.resolution = 300;
        photoFile = Codecs::JpegEncoder::encode(*pixels->getBitmap(0), options);
        return Codecs::ImageReader::read(photoFile, "mailing-photo.jpg");
    }

    Core::ByteArray photoFile;
    Core::SmartPtr<Drawing::Image> photo;
    Core::SmartPtr<Drawing::Path> logo;
    Core::SmartPtr<Drawing::Font> headFont;
    Core::SmartPtr<Drawing::Font> bodyFont;
    Core::SmartPtr<Drawing::Font> addressFont;
};

}  // namespace Bench

#endif  // BENCH_MAILINGFORM_H
