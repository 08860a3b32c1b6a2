// LetterForm: the sample variable-data document of the demo. The static form (logo, rules,
// gradient band, photo, letter text) is the same on every page; the address block and the
// sequence number change from page to page.
#ifndef DRAWINGM_DEMO_LETTERFORM_H
#define DRAWINGM_DEMO_LETTERFORM_H

#include "core/SmartPtr.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/raster/Image.h"
#include "drawing/render/RenderContext.h"
#include "drawing/text/Font.h"

#ifdef DRAWINGM_DEMO_HAVE_LAYOUT
#include "layout/ParagraphLayout.h"

#include <vector>
#endif

#include <string>

namespace Demo {

/// The letter's shared objects, made once; pages are drawn from them.
class LetterForm {
public:
    LetterForm();

    /// A4 in points.
    static Drawing::SizeF getPageSize() { return Drawing::SizeF(595, 842); }
    /// The photo-like image of the form: an RGB `RAWImage` generated in memory.
    static Core::SmartPtr<Drawing::Image> makePhoto(int width, int height);

    /// The static layer: identical on every page.
    void drawStatic(const Core::SmartPtr<Drawing::RenderContext>& context);
    /// The dynamic layer of page `index` (from 0): address block and sequence number.
    void drawDynamic(const Core::SmartPtr<Drawing::RenderContext>& context, int index);
    /// The recipient of page `index`: an id and the postcode, for mailings sorted by it.
    static std::string getRecipientId(int index);
    static std::string getPostcode(int index);
    /// The whole content of page `index`: the static layer in a static scope, then the dynamic
    /// layer in a dynamic one; the caller starts and ends the page.
    void drawLayers(const Core::SmartPtr<Drawing::RenderContext>& context, int index);

private:
    Core::SmartPtr<Drawing::Image> photo;
    Core::SmartPtr<Drawing::Path> logoMark;
    Core::SmartPtr<Drawing::Font> titleFont;
    Core::SmartPtr<Drawing::Font> bodyFont;
    Core::SmartPtr<Drawing::Font> smallFont;
    Core::SmartPtr<Drawing::Font> addressFont;
#ifdef DRAWINGM_DEMO_HAVE_LAYOUT
    // The letter body, laid out once: justified and hyphenated paragraphs.
    std::vector<Core::SmartPtr<Layout::ParagraphLayout>> body;
#endif
};

}  // namespace Demo

#endif  // DRAWINGM_DEMO_LETTERFORM_H
