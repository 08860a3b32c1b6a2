// Links against the installed library and uses it through the umbrella header.
#include "drawing/DrawingM.h"

#include "core/StringFormatStream.h"

#include <cstdio>

int main() {
    Core::StringFormatStream text("DrawingM consumer: {0} {1:X}");
    text << 0.5f << 255;
    const std::string line = text.getString().toUTF8();
    std::puts(line.c_str());
    return line == "DrawingM consumer: 0.5 FF" ? 0 : 1;
}
