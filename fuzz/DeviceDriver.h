// DeviceDriver: decodes fuzz input into a sequence of the output device interface's calls, in
// any order and with any values, extreme floats included, on a device and its fragments. The
// library's exceptions are how a device refuses a call; anything else is a finding.
#ifndef FUZZ_DEVICEDRIVER_H
#define FUZZ_DEVICEDRIVER_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/render/IOutputContext.h"
#include "drawing/text/Font.h"

#include "FuzzSupport.h"
#include "FuzzValues.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fuzz {

using Core::SmartPtr;
using Core::String;
using namespace Drawing;
using namespace Fuzz::Values;

/// The pixel budget of raster pages under fuzzing: a megapixel, so that no input spends the
/// time of thousands on one page.
constexpr std::int64_t kPagePixelBudget = std::int64_t(1) << 20;
/// Calls at most this many operations per input.
constexpr int kMaxDeviceCalls = 120;
constexpr std::size_t kMaxDeviceFragments = 4;

class Driver {
public:
    Driver(Fuzz::Input& in, const Core::SmartPtr<Drawing::IOutputContext>& device)
        : input(in), root(device), target(device) {}

    void run() {
        for (int call = 0; call < kMaxDeviceCalls && input.remaining() > 0; ++call) {
            Fuzz::tolerateLibraryExceptions([&] { step(input.byte()); });
        }
        Fuzz::tolerateLibraryExceptions([&] { root->endPage(); });
        Fuzz::tolerateLibraryExceptions([&] { root->endDocument(); });
    }

private:
    void step(uint8_t op) {
        switch (op % 25) {
            case 0: target->startDocument(); break;
            case 1: target->endDocument(); break;
            case 2:
            case 3: {
                const auto c = coordinates<2>(input);
                target->startPage(SizeF(c[0], c[1]));
                break;
            }
            case 4: target->endPage(); break;
            case 5: target->setStroke(input.flag() ? stroke(input) : nullptr); break;
            case 6: target->setFill(input.flag() ? brush(input) : nullptr); break;
            case 7: {
                Core::Vector<SmartPtr<Path>> clip;
                const uint8_t count = input.byte() % 3;
                for (uint8_t i = 0; i < count; ++i) {
                    clip.push_back(input.flag() ? path(input) : nullptr);
                }
                target->setClip(clip);
                break;
            }
            case 8: target->setTransform(matrix(input)); break;
            case 9:
            case 10:
            case 11:
            case 12: drawShape(input, *target, op % 25 - 9); break;
            case 13: {
                const bool bold = input.flag();
                const bool italic = input.flag();
                const float size = coordinate(input);
                target->setFont(input.flag() ? new Font("DejaVu Sans", bold, italic, size)
                                             : nullptr);
                break;
            }
            case 14: {
                const String text(input.shortBytes());
                const int length = static_cast<int>(input.byte()) - 2;
                const auto c = coordinates<3>(input);
                target->drawText(text, length, c[0], c[1], c[2], input.flag());
                break;
            }
            case 15: {
                const SmartPtr<Image> picture = input.flag() ? image(input) : nullptr;
                const auto c = coordinates<4>(input);
                target->drawImage(picture, c[0], c[1], c[2], c[3], 0);
                break;
            }
            case 16:
                if (fragments.size() < kMaxDeviceFragments) {
                    const auto c = coordinates<2>(input);
                    fragments.push_back(root->createDocumentFragment(c[0], c[1]));
                }
                break;
            case 17:
                // Later calls draw into a fragment, or back onto the page.
                target = fragments.empty() || input.flag()
                             ? root
                             : fragments[input.byte() % fragments.size()];
                break;
            case 18:
                if (!fragments.empty()) {
                    target->drawDocumentFragment(fragments[input.byte() % fragments.size()]);
                } else {
                    target->drawDocumentFragment(nullptr);
                }
                break;
            case 19: target->beginMarkedContent(String(input.shortBytes())); break;
            case 20: target->endMarkedContent(); break;
            case 21: target->getHashKey(); break;
            case 22:
                if (!fragments.empty()) {
                    target->isFragmentOf(fragments[input.byte() % fragments.size()]);
                }
                break;
            case 23:
                // A pattern brush whose cell is a fragment (perhaps the one drawn into, or one
                // placing it), as the fill or the stroke's paint.
                if (!fragments.empty()) {
                    SmartPtr<IOutputContext> cell = fragments[input.byte() % fragments.size()];
                    const auto c = coordinates<2>(input);
                    SmartPtr<PatternBrush> pattern(new PatternBrush(cell.get(), c[0], c[1]));
                    pattern->setMatrix(matrix(input));
                    if (input.flag()) {
                        target->setFill(pattern);
                    } else {
                        const float width = coordinate(input);
                        target->setStroke(new Stroke(SmartPtr<Brush>(pattern), width));
                    }
                }
                break;
            default: target->getOutputType(); break;
        }
    }

    Fuzz::Input& input;
    SmartPtr<IOutputContext> root;
    SmartPtr<IOutputContext> target;
    std::vector<SmartPtr<IOutputContext>> fragments;
};

}  // namespace Fuzz

#endif  // FUZZ_DEVICEDRIVER_H
