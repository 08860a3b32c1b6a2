// Links against the installed library and uses it as the README shows: a page drawn through a
// render context that converts to CMYK, traced by the library's own debugging device.
#include "drawing/DrawingM.h"

#include <iostream>
#include <sstream>

using namespace Drawing;

int main() {
    ImageFilter filter;
    ImageFilter::parseFilter(filter, "convert-to-cmyk()");

    std::ostringstream trace;
    Core::SmartPtr<RenderContext> page = new RenderContext(new TraceOutputContext(trace), filter);
    page->startDocument();
    page->startPage(SizeF(595, 842));
    page->setFill(new SolidColorBrush(new RGBColor(200, 30, 30)));  // becomes CMYK
    page->drawRectangle(50, 50, 200, 100, 10, 10);                   // rounded: reaches the device as a path
    page->endPage();
    page->endDocument();

    std::cout << trace.str();
    return trace.str().find("drawPath") != std::string::npos ? 0 : 1;
}
