// The PDF device writes each content stream's state once and then only its changes. Pages drawn
// so must look exactly like pages on which every call starts from nothing (each call on a form
// of its own), and the operators that repeat the state must be gone from the stream.
#include "core/Exception.h"
#include "drawing/render/GraphicsState.h"
#include "drawing/render/ImageFilter.h"

#include "DeviceScenes.h"
#include "ForwardingOutputContext.h"
#include "PdfTestSupport.h"
#include "devices/pdf/PdfOutputContext.h"
#include "devices/pdf/PdfSyntax.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Core::SmartPtr;
using Devices::PdfOutputContext;
using DeviceTests::drawMailingLetter;
using DeviceTests::drawStateChanges;
using DeviceTests::makeQuadImage;
using DeviceTests::solid;
using DeviceTests::stroke;
using DeviceTests::text;

// Draws every call on a fresh page-sized fragment that starts from nothing and is placed alone:
// the device's output as if it kept no state between calls.
class IsolatingOutputContext : public DeviceTests::ForwardingOutputContext {
public:
    explicit IsolatingOutputContext(const SmartPtr<PdfOutputContext>& pdf)
        : ForwardingOutputContext(SmartPtr<Drawing::IOutputContext>(pdf.get())) {}

    void setStroke(SmartPtr<Drawing::Stroke> stroke) override { state.stroke = stroke; }
    void setFill(SmartPtr<Drawing::Brush> fill) override { state.fill = fill; }
    void setClip(const Core::Vector<SmartPtr<Drawing::Path>>& clip) override { state.clip = clip; }
    void setTransform(const Drawing::Matrix& transform) override { state.transform = transform; }
    void setFont(SmartPtr<Drawing::Font> font) override { state.font = font; }

protected:
    void draw(const Call& call) override {
        SmartPtr<IOutputContext> fragment =
            device->createDocumentFragment(pageSize.width, pageSize.height);
        fragment->setTransform(state.transform);
        fragment->setFont(state.font);
        fragment->setFill(state.fill);
        fragment->setStroke(state.stroke);
        fragment->setClip(state.clip);
        call(*fragment);
        device->setTransform(Drawing::Matrix());
        device->setFont(SmartPtr<Drawing::Font>());
        device->setFill(SmartPtr<Drawing::Brush>());
        device->setStroke(SmartPtr<Drawing::Stroke>());
        device->setClip(Core::Vector<SmartPtr<Drawing::Path>>());
        device->drawDocumentFragment(fragment);
    }

private:
    Drawing::GraphicsState state;
};

using DeviceTests::drawScenePage;
using DeviceTests::Scene;

TEST(PdfContentState, PagesLookAsIfEveryCallStartedAfresh) {
    struct Case {
        const char* name;
        Drawing::SizeF size;
        Scene scene;
    };
    const Case kCases[] = {
        {"state-changes", Drawing::SizeF(240, 200), drawStateChanges},
        {"mailing", Demo::LetterForm::getPageSize(),
         [](const SmartPtr<Drawing::RenderContext>& c) { drawMailingLetter(c, 7); }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string folder = DeviceTests::freshFolder(std::string("pdf-lean-") + c.name);
        const std::string lean = folder + "/lean.pdf";
        const std::string isolated = folder + "/isolated.pdf";
        drawScenePage(SmartPtr<Drawing::IOutputContext>(new PdfOutputContext(lean)), c.size,
                      c.scene);
        drawScenePage(SmartPtr<Drawing::IOutputContext>(
                          new IsolatingOutputContext(new PdfOutputContext(isolated))),
                      c.size, c.scene);
        bool ok = false;
        const std::string report = DeviceTests::qpdfCheck(lean, ok);
        EXPECT_TRUE(ok) << report;
        int status = 0;
        EXPECT_EQ(DeviceTests::ghostscriptLog(lean, status), "");
        DeviceTests::Raster a;
        DeviceTests::Raster b;
        ASSERT_TRUE(DeviceTests::renderPage(lean, 1, 150, a));
        ASSERT_TRUE(DeviceTests::renderPage(isolated, 1, 150, b));
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i) {
            differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }
}

// Random call sequences: the state each call needs is whatever the calls before it left, in
// and out of nested scopes, clips and transforms.
void drawRandomCalls(const SmartPtr<Drawing::RenderContext>& renderContext,
                     std::mt19937& random,
                     int calls,
                     int depth) {
    using namespace Drawing;
    RenderContext& c = *renderContext;
    const auto pick = [&random](int n) { return static_cast<int>(random() % n); };
    const auto at = [&](int limit) { return static_cast<float>(pick(limit)); };
    const auto colour = [&]() -> Color* {
        switch (pick(4)) {
            case 0: return new RGBColor(pick(256), pick(256), pick(256));
            case 1: return new CMYKColor(0, at(2), 1, 0);
            case 2: return new GrayScaleColor(pick(256));
            default: return new RGBColor(0, 0, 255);
        }
    };
    for (int i = 0; i < calls; ++i) {
        switch (pick(depth < 2 ? 12 : 11)) {
            case 0: {
                SmartPtr<Brush> fill = solid(colour(), pick(2) == 0 ? 0.5f : 1.0f);
                fill->setOverprint(pick(4) == 0);
                fill->setFillMode(pick(2) == 0 ? FillModeEvenOdd : FillModeNonZero);
                c.setFill(fill);
                break;
            }
            case 1:
                c.setStroke(pick(4) == 0 ? SmartPtr<Stroke>()
                                         : stroke(colour(), 1.0f + at(4), at(3) * 2));
                break;
            case 2: c.drawRectangle(at(200), at(160), 5 + at(40), 5 + at(30), 0, 0); break;
            case 3: c.drawEllipse(at(200), at(160), 20 + at(200), 20 + at(160)); break;
            case 4: {
                // A rectangle traced from any corner, either way round, inside a square.
                SmartPtr<Path> path(new Path());
                const float x = at(150);
                const float y = at(120);
                const float corners[4][2] = {{x, y}, {x + 40, y}, {x + 40, y + 30}, {x, y + 30}};
                const int start = pick(4);
                const int step = pick(2) == 0 ? 1 : 3;
                path->add(PathCommand::moveTo(corners[start][0], corners[start][1]));
                for (int k = 1; k < 4; ++k) {
                    const int corner = (start + step * k) % 4;
                    path->add(PathCommand::lineTo(corners[corner][0], corners[corner][1]));
                }
                path->add(PathCommand::closePath());
                path->add(PathCommand::moveTo(x + 10, y + 10));
                path->add(PathCommand::lineTo(x + 10, y + 20));
                path->add(PathCommand::lineTo(x + 30, y + 20));
                path->add(PathCommand::lineTo(x + 30, y + 10));
                path->add(PathCommand::closePath());
                c.drawPath(path);
                break;
            }
            case 5: text(c, "Random", at(180), 10 + at(150), pick(2) == 0); break;
            case 6:
                c.drawImage(makeQuadImage(), at(200), at(160), 10 + at(30), 10 + at(30), 0);
                break;
            case 7: c.drawLine(at(240), at(200), at(240), at(200)); break;
            case 8: {
                SmartPtr<LinearGradientBrush> fade(new LinearGradientBrush(
                    0, 0, 1, 0, GradientUnitsObjectBoundingBox, GradientSpreadMethodPad));
                fade->addStop(0, SmartPtr<Color>(colour()), 1);
                fade->addStop(1, SmartPtr<Color>(colour()), pick(2) == 0 ? 1.0f : 0.2f);
                c.setFill(SmartPtr<Brush>(fade.get()));
                break;
            }
            case 9:
                c.setClip(PathCommand::ellipse(at(240), at(200), 30 + at(90), 30 + at(70)));
                break;
            case 10:
                c.setTransform(pick(2) == 0 ? Matrix() : Matrix(1, 0, 0, 1, at(20), at(20)));
                break;
            default: {
                RenderContextScope scope(renderContext);
                if (pick(2) == 0) {
                    c.addClip(
                        PathCommand::rectangle(at(120), at(100), 40 + at(120), 40 + at(100), 0, 0));
                }
                c.addTranslateTransform(at(30), at(30));
                c.addRotateTransform(at(30));
                drawRandomCalls(renderContext, random, 1 + pick(6), depth + 1);
                break;
            }
        }
    }
}

TEST(PdfContentState, RandomCallSequencesLookAsIfEveryCallStartedAfresh) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string folder = DeviceTests::freshFolder("pdf-lean-random");
        const std::string lean = folder + "/lean.pdf";
        const std::string isolated = folder + "/isolated.pdf";
        const Scene scene = [seed](const SmartPtr<Drawing::RenderContext>& c) {
            std::mt19937 random(seed);
            c->setFont(SmartPtr<Drawing::Font>(new Drawing::Font("DejaVu Sans", 14)));
            c->setFill(DeviceTests::solid(new Drawing::RGBColor(0, 0, 0)));
            drawRandomCalls(c, random, 40, 0);
        };
        drawScenePage(SmartPtr<Drawing::IOutputContext>(new PdfOutputContext(lean)),
                      Drawing::SizeF(240, 200), scene);
        drawScenePage(SmartPtr<Drawing::IOutputContext>(
                          new IsolatingOutputContext(new PdfOutputContext(isolated))),
                      Drawing::SizeF(240, 200), scene);
        DeviceTests::Raster a;
        DeviceTests::Raster b;
        // At 144 dpi the page is whole pixels, so the forms' boxes cut no pixel at its edge.
        ASSERT_TRUE(DeviceTests::renderPage(lean, 1, 144, a));
        ASSERT_TRUE(DeviceTests::renderPage(isolated, 1, 144, b));
        ASSERT_EQ(a.pixels.size(), b.pixels.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < a.pixels.size(); ++i) {
            differing += a.pixels[i] != b.pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }
}

// The decoded content stream of the document's first page.
std::string firstPageContent(const std::string& path) {
    const std::string readable = DeviceTests::readableForm(path);
    const std::size_t page = readable.find("%% Contents for page 1");
    const std::size_t start = readable.find("stream\n", page);
    const std::size_t end = readable.find("endstream", start);
    if (page == std::string::npos || start == std::string::npos || end == std::string::npos) {
        ADD_FAILURE() << "no page content in " << path;
        return std::string();
    }
    return readable.substr(start + 7, end - start - 7);
}

TEST(PdfContentState, RepeatedStateIsWrittenOnce) {
    using namespace Drawing;
    struct Count {
        const char* operators;
        int expected;
    };
    struct Case {
        const char* name;
        Scene scene;
        std::vector<Count> counts;
    };
    const auto red = [] { return DeviceTests::solid(new RGBColor(255, 0, 0)); };
    const Case kCases[] = {
        {"squares of one colour",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             for (int i = 0; i < 50; ++i) {
                 c->drawRectangle(3.0f * i, 10, 3, 3, 0, 0);
             }
         },
         {{" rg\n", 1}, {"q\n", 0}, {" re\nf\n", 50}}},
        {"a run under one translation",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->addTranslateTransform(10, 10);
             for (int i = 0; i < 5; ++i) {
                 c->drawRectangle(10.0f * i, 0, 5, 5, 0, 0);
             }
         },
         {{" cm\n", 2}, {"q\n", 1}, {"Q\n", 1}}},
        {"a run under one clip",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->setClip(PathCommand::rectangle(0, 0, 50, 50, 0, 0));
             for (int i = 0; i < 5; ++i) {
                 c->drawRectangle(10.0f * i, 0, 5, 5, 0, 0);
             }
         },
         {{"W n\n", 1}, {"q\n", 1}}},
        // The added path gets a group inside the first clip's; the scope's end closes it.
        {"a clip added inside another",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->setClip(PathCommand::rectangle(0, 0, 50, 50, 0, 0));
             c->drawRectangle(0, 0, 5, 5, 0, 0);
             {
                 RenderContextScope scope(c);
                 c->addClip(PathCommand::ellipse(20, 20, 10, 10));
                 c->drawRectangle(10, 10, 30, 30, 0, 0);
             }
             c->drawRectangle(40, 0, 5, 5, 0, 0);
         },
         {{"W n\n", 2}, {"q\n", 2}, {"Q\n", 2}}},
        // What a group set is undone by its Q, so it is set again after it.
        {"a colour set inside a group",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->addTranslateTransform(10, 10);
             c->drawRectangle(0, 0, 5, 5, 0, 0);
             c->setTransform(Matrix());
             c->drawRectangle(0, 0, 5, 5, 0, 0);
         },
         {{" rg\n", 2}, {"Q\n", 1}}},
        {"runs of one font",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->setFont(SmartPtr<Font>(new Font("DejaVu Sans", 10)));
             for (int i = 0; i < 3; ++i) {
                 text(*c, "Line", 10, 20.0f + 12 * i, false);
             }
         },
         // One text object; the lines after the first move there from the line before.
         {{" Tf\n", 1}, {" Tr\n", 1}, {"BT\n", 1}, {"ET\n", 1}, {" Tm ", 1}, {"0 12 Td ", 0},
          {"0 -12 Td ", 2}, {" Tj\n", 3}, {" rg\n", 1}}},
        // Paths, images and groups may not stand in a text object: it closes before them, and
        // text after them opens another, placed by its own matrix.
        {"text between shapes and groups",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(red());
             c->setFont(SmartPtr<Font>(new Font("DejaVu Sans", 10)));
             text(*c, "One", 10, 20, false);
             c->setFill(DeviceTests::solid(new RGBColor(0, 0, 255)));
             text(*c, "Two", 10, 32, false);
             c->drawRectangle(0, 0, 5, 5, 0, 0);
             text(*c, "Three", 10, 44, false);
             c->drawImage(makeQuadImage(), 50, 50, 10, 10, 0);
             text(*c, "Four", 10, 56, false);
             RenderContextScope scope(c);
             c->addTranslateTransform(5, 5);
             text(*c, "Five", 10, 68, false);
         },
         {{"BT\n", 4}, {"ET\n", 4}, {" Tm ", 4}, {" Td ", 1}, {" rg\n", 2},
          {"ET\n5 0 0 5 re\nf\n", 0}, {"ET\n0 0 5 5 re\nf\n", 1}, {"ET\nq", 2}}},
        {"opacity back to one",
         [&](const SmartPtr<RenderContext>& c) {
             c->setFill(DeviceTests::solid(new RGBColor(255, 0, 0), 0.5f));
             c->drawRectangle(0, 0, 5, 5, 0, 0);
             c->setFill(red());
             c->drawRectangle(10, 0, 5, 5, 0, 0);
             c->drawRectangle(20, 0, 5, 5, 0, 0);
         },
         {{" gs\n", 2}, {" rg\n", 1}}},
        {"lines of one stroke",
         [&](const SmartPtr<RenderContext>& c) {
             c->setStroke(stroke(new RGBColor(0, 0, 0), 2, 3));
             for (int i = 0; i < 5; ++i) {
                 c->drawLine(0, 10.0f * i, 100, 10.0f * i);
             }
         },
         {{" RG\n", 1}, {" w ", 1}, {" d\n", 1}, {"S\n", 5}}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string path = DeviceTests::freshFolder("pdf-once") + "/page.pdf";
        drawScenePage(SmartPtr<Drawing::IOutputContext>(new PdfOutputContext(path)),
                      Drawing::SizeF(200, 100), c.scene);
        const std::string content = firstPageContent(path);
        for (const Count& count : c.counts) {
            EXPECT_EQ(DeviceTests::countOf(content, count.operators), count.expected)
                << count.operators << " in\n"
                << content;
        }
    }
}

// The device remembers the operators of the last device colour by its values: a colour object
// changed in place, colours that alternate and a stroke of the fill's colour are written anew.
TEST(PdfContentState, ColoursAreWrittenByTheirValues) {
    using namespace Drawing;
    const std::string path = DeviceTests::freshFolder("pdf-colours") + "/page.pdf";
    drawScenePage(
        SmartPtr<Drawing::IOutputContext>(new PdfOutputContext(path)), Drawing::SizeF(200, 100),
        [](const SmartPtr<RenderContext>& c) {
            const SmartPtr<SolidColorBrush> fill =
                new SolidColorBrush(SmartPtr<Color>(new RGBColor(255, 0, 0)));
            c->setFill(fill);
            c->drawRectangle(0, 0, 5, 5, 0, 0);
            static_cast<RGBColor&>(*fill->getColor()) = RGBColor(0, 0, 255);
            c->drawRectangle(10, 0, 5, 5, 0, 0);
            c->setFill(DeviceTests::solid(new CMYKColor(0, 1, 0, 0)));
            c->drawRectangle(20, 0, 5, 5, 0, 0);
            c->setFill(DeviceTests::solid(new RGBColor(0, 0, 255)));
            c->drawRectangle(30, 0, 5, 5, 0, 0);
            c->setFill(SmartPtr<Brush>());
            c->setStroke(stroke(new RGBColor(0, 0, 255), 1, 0));
            c->drawLine(0, 20, 100, 20);
        });
    const std::string content = firstPageContent(path);
    EXPECT_EQ(DeviceTests::countOf(content, "1 0 0 rg\n"), 1) << content;
    EXPECT_EQ(DeviceTests::countOf(content, "0 0 1 rg\n"), 2) << content;
    EXPECT_EQ(DeviceTests::countOf(content, "0 1 0 0 k\n"), 1) << content;
    EXPECT_EQ(DeviceTests::countOf(content, "0 0 1 RG\n"), 1) << content;
}

// A number as the content stream writes it (at most 4 decimals), in ten-thousandths.
int64_t tenThousandths(const std::string& text) {
    const bool negative = !text.empty() && text[0] == '-';
    int64_t units = 0;
    int decimals = -1;
    for (std::size_t i = negative ? 1 : 0; i < text.size(); ++i) {
        if (text[i] == '.') {
            decimals = 0;
        } else {
            units = units * 10 + (text[i] - '0');
            decimals += decimals >= 0 ? 1 : 0;
        }
    }
    for (int i = std::max(decimals, 0); i < 4; ++i) {
        units *= 10;
    }
    return negative ? -units : units;
}

// Lines of text after one in the same text object move there with Td by the difference of the
// origins as written: summed up, every line starts exactly where its own Tm would put it, also
// around a stretched line (placed by Tm, as the line after it is) and after a shape (a new text
// object).
TEST(PdfContentState, TextLinesStartWhereTheirOwnMatrixPutsThem) {
    using namespace Drawing;
    const std::string path = DeviceTests::freshFolder("pdf-text-lines") + "/page.pdf";
    std::mt19937 random(29);
    std::vector<std::pair<float, float>> starts;
    for (int i = 0; i < 60; ++i) {
        starts.emplace_back(std::uniform_real_distribution<float>(-20, 500)(random),
                            std::uniform_real_distribution<float>(10, 800)(random));
    }
    SmartPtr<PdfOutputContext> device(new PdfOutputContext(path));
    device->startDocument();
    device->startPage(SizeF(595, 842));
    device->setFill(DeviceTests::solid(new RGBColor(0, 0, 0)));
    device->setFont(SmartPtr<Font>(new Font("DejaVu Sans", 9)));
    for (std::size_t i = 0; i < starts.size(); ++i) {
        device->drawText("A", -1, starts[i].first, starts[i].second, i == 20 ? 40 : 0, false);
        if (i == 40) {
            device->drawRectangle(0, 0, 5, 5, 0, 0);
        }
    }
    device->endPage();
    device->endDocument();
    std::istringstream operators(firstPageContent(path));
    std::vector<std::string> operands;
    std::vector<std::pair<int64_t, int64_t>> lines;
    std::string token;
    int64_t x = 0;
    int64_t y = 0;
    while (operators >> token) {
        if (token == "Tm" && operands.size() >= 6) {
            x = tenThousandths(operands[operands.size() - 2]);
            y = tenThousandths(operands.back());
            lines.emplace_back(x, y);
        } else if (token == "Td" && operands.size() >= 2) {
            // The text space's y axis points up the page.
            x += tenThousandths(operands[operands.size() - 2]);
            y -= tenThousandths(operands.back());
            lines.emplace_back(x, y);
        }
        const bool number = token.find_first_not_of("-.0123456789") == std::string::npos;
        if (number) {
            operands.push_back(token);
        } else {
            operands.clear();
        }
    }
    ASSERT_EQ(lines.size(), starts.size());
    for (std::size_t i = 0; i < starts.size(); ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(lines[i].first, tenThousandths(Devices::PdfSyntax::number(starts[i].first, 4)));
        EXPECT_EQ(lines[i].second, tenThousandths(Devices::PdfSyntax::number(starts[i].second, 4)));
    }
    const std::string content = firstPageContent(path);
    EXPECT_EQ(DeviceTests::countOf(content, "BT\n"), 2) << content;
    // The first line, the stretched one, the line after it and the first after the shape.
    EXPECT_EQ(DeviceTests::countOf(content, " Tm "), 4) << content;
}

// A run whose last glyphs lie beyond the range throws after its first operators were made:
// none of them may reach the stream, whose groups stay balanced for the calls that follow.
TEST(PdfContentState, RefusedTextLeavesTheStreamAsItWas) {
    using namespace Drawing;
    const std::string path = DeviceTests::freshFolder("pdf-refused-text") + "/page.pdf";
    SmartPtr<PdfOutputContext> device(new PdfOutputContext(path));
    device->startDocument();
    device->startPage(SizeF(200, 100));
    device->setFill(DeviceTests::solid(new RGBColor(255, 0, 0)));
    device->setTransform(Matrix(0.0001f, 0, 0, 0.0001f, 10, 10));
    device->setFont(SmartPtr<Font>(new Font("DejaVu Sans", 90000)));
    const std::string wide(300, 'W');
    EXPECT_THROW(device->drawText(wide.c_str(), -1, 0, 0, 0, false), Core::Exception);
    device->setTransform(Matrix(1, 0, 0, 1, 50, 50));
    device->setFont(SmartPtr<Font>(new Font("DejaVu Sans", 10)));
    device->drawText("drawn", -1, 0, 20, 0, false);
    device->endPage();
    device->endDocument();
    const std::string content = firstPageContent(path);
    EXPECT_EQ(DeviceTests::countOf(content, "q\n"), DeviceTests::countOf(content, "Q\n"))
        << content;
    EXPECT_EQ(DeviceTests::countOf(content, "BT\n"), 1) << content;
    DeviceTests::Raster raster;
    EXPECT_TRUE(DeviceTests::renderPage(path, 1, 72, raster));
}

// Every stream of the document as qpdf decodes it, but the metadata, which holds the time.
std::vector<std::string> decodedStreams(const std::string& path) {
    const std::string readable = DeviceTests::readableForm(path);
    std::vector<std::string> streams;
    std::size_t at = readable.find("\nstream\n");
    while (at != std::string::npos) {
        const std::size_t end = readable.find("endstream", at);
        if (end == std::string::npos) {
            break;
        }
        std::string body = readable.substr(at + 8, end - at - 8);
        if (body.find("xmpmeta") == std::string::npos) {
            streams.push_back(std::move(body));
        }
        at = readable.find("\nstream\n", end);
    }
    return streams;
}

// The random calls of the repeated-fill test on `device`: mostly rectangles, and between them
// new brushes, brushes changed in place, transforms, clips, strokes, text and ellipses.
// `fullPaint`: every shape drawn without a stroke gets one whose brush has no colour, which
// paints nothing but which only the full paint can tell.
void drawRepeatedFills(Drawing::IOutputContext& device, std::mt19937& random, bool fullPaint) {
    using namespace Drawing;
    const auto pick = [&random](unsigned n) { return static_cast<unsigned>(random() % n); };
    const auto any = [&random]() {
        return std::uniform_real_distribution<float>(-50, 250)(random);
    };
    const SmartPtr<Stroke> inert(new Stroke(SmartPtr<Brush>(new SolidColorBrush()), 1));
    SmartPtr<RGBColor> color(new RGBColor(200, 0, 0));
    SmartPtr<SolidColorBrush> fill(new SolidColorBrush(SmartPtr<Color>(color.get())));
    SmartPtr<Stroke> outline;
    device.setFill(SmartPtr<Brush>(fill.get()));
    device.setFont(SmartPtr<Font>(new Font("DejaVu Sans", 9)));
    for (int call = 0; call < 600; ++call) {
        device.setStroke(outline.isNull() && fullPaint ? inert : outline);
        const unsigned what = pick(100);
        if (what < 70) {
            // Whole and halved coordinates as blocks of squares have them, and arbitrary ones;
            // some sizes negative.
            const float x = pick(3) == 0 ? any() : static_cast<float>(pick(400)) / 2;
            const float y = pick(3) == 0 ? any() : static_cast<float>(pick(400)) / 2;
            const float w = pick(4) == 0 ? any() / 10 : 3;
            const float h = pick(4) == 0 ? any() / 10 : 3;
            device.drawRectangle(x, y, w, h, 0, 0);
        } else if (what < 76) {
            color = new RGBColor(static_cast<uint8_t>(pick(3) * 100), 0, 0);
            const SmartPtr<Color> kColors[] = {SmartPtr<Color>(color.get()),
                                               new CMYKColor(0, 0.5, pick(2), 0),
                                               new GrayScaleColor(static_cast<uint8_t>(pick(2)))};
            fill = new SolidColorBrush(kColors[pick(3)]);
            fill->setOpacity(pick(4) == 0 ? 0.5f : 1);
            device.setFill(SmartPtr<Brush>(fill.get()));
        } else if (what < 82) {
            // Changed in place, as a caller may change what it shared.
            switch (pick(3)) {
                case 0: fill->setOpacity(pick(2) == 0 ? 0.5f : 1); break;
                case 1: fill->setOverprint(pick(2) == 0); break;
                default: *color = RGBColor(0, static_cast<uint8_t>(pick(2) * 200), 0);
            }
        } else if (what < 87) {
            const Matrix kTransforms[] = {Matrix(), Matrix(1, 0, 0, 1, 10, 0),
                                          Matrix(0.5f, 0, 0, 0.5f, 3.25f, 7),
                                          Matrix(0.8f, 0.6f, -0.6f, 0.8f, 40, 0)};
            device.setTransform(kTransforms[pick(4)]);
        } else if (what < 90) {
            Core::Vector<SmartPtr<Path>> clip;
            if (pick(2) == 0) {
                clip.push_back(RenderContext::roundedRectanglePath(static_cast<float>(pick(50)), 10,
                                                                   150, 150, 0, 0));
            }
            device.setClip(clip);
        } else if (what < 93) {
            outline = pick(2) == 0 ? stroke(new RGBColor(0, 120, 0), 0.5f, 0) : SmartPtr<Stroke>();
        } else if (what < 97) {
            device.drawText(Core::String("Item 42"), -1, any(), any(), 0, false);
        } else {
            const float x = any();
            const float y = any();
            device.drawEllipse(x, y, x + 6, y + 4);
        }
    }
}

// A rectangle filled in the colour, opacity, transform and clip that the stream already has
// is written in one step, which must write what the full paint writes: the same random calls,
// on a page and on a fragment placed on it, go to a device that may take that step and to one
// whose every shape takes the full paint.
TEST(PdfContentState, RepeatedFillsWriteWhatTheFullPaintWrites) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string folder = DeviceTests::freshFolder("pdf-repeated-fills");
        std::vector<std::string> paths;
        for (const bool fullPaint : {false, true}) {
            paths.push_back(folder + (fullPaint ? "/full.pdf" : "/fast.pdf"));
            std::mt19937 random(seed);
            SmartPtr<PdfOutputContext> device(new PdfOutputContext(paths.back()));
            device->startDocument();
            device->startPage(Drawing::SizeF(240, 200));
            const SmartPtr<Drawing::IOutputContext> fragment =
                device->createDocumentFragment(240, 200);
            drawRepeatedFills(*fragment, random, fullPaint);
            drawRepeatedFills(*device, random, fullPaint);
            device->setTransform(Drawing::Matrix());
            device->setClip(Core::Vector<SmartPtr<Drawing::Path>>());
            device->drawDocumentFragment(fragment);
            device->endPage();
            device->endDocument();
        }
        const std::vector<std::string> fast = decodedStreams(paths[0]);
        const std::vector<std::string> full = decodedStreams(paths[1]);
        ASSERT_EQ(fast.size(), full.size());
        for (std::size_t i = 0; i < fast.size(); ++i) {
            EXPECT_EQ(fast[i], full[i]) << "stream " << i;
        }
        // The blocks the step is for are there.
        EXPECT_GT(DeviceTests::countOf(fast[0] + fast[1], " 3 3 re\nf\n"), 100);
    }
}

}  // namespace
