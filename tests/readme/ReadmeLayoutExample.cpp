// The README's paragraph example, held exactly as the README shows it (ReadmeTest checks it),
// in a function that gives it the fonts and the fill the text around it has made.
#include "ReadmeExamples.h"
#include "layout/Paragraph.h"

// The examples keep the README's layout.
// clang-format off
namespace ReadmeExamples {

void justifiedParagraph(const Core::SmartPtr<Drawing::RenderContext>& page,
                        const Drawing::Font& body,
                        const Drawing::Font& bold,
                        const Core::SmartPtr<Drawing::Brush>& black) {
    // README begin
    Layout::ParagraphStyle style;
    style.alignment = Layout::TextAlignmentJustify;
    style.language = "de-DE";
    style.hyphenate = true;
    Core::SmartPtr<Layout::Paragraph> paragraph = new Layout::Paragraph(style);
    paragraph->append("Die Rechnung ist innerhalb von ", Layout::TextStyle(body, black));
    paragraph->append("dreißig Tagen", Layout::TextStyle(bold, black));
    paragraph->append(" zu begleichen; bei Fragen hilft die Buchhaltung gern weiter.",
                      Layout::TextStyle(body, black));
    Core::SmartPtr<Layout::ParagraphLayout> lines = paragraph->layout(300);
    lines->draw(page, 50, 100);
    const double next = 100 + lines->getHeight();  // where the next paragraph starts
    // README end
    (void)next;
}

}  // namespace ReadmeExamples
// clang-format on
