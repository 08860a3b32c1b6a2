// Fuzzes the render context: the input decodes into a sequence of page, state and drawing calls,
// scopes and variable-data switches, made against the recording device. The library's own
// exceptions (a device failure on request included) are fine; crashes, sanitizer reports,
// leaks and any other exception are findings, and the context stays usable after each call.
#include "drawing/render/RenderContext.h"

#include "core/Application.h"
#include "core/ByteArray.h"
#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/color/Color.h"
#include "drawing/color/ColorSpace.h"
#include "drawing/color/SpotColorFunction.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Metadata.h"
#include "drawing/document/Object3D.h"
#include "drawing/geometry/Matrix.h"
#include "drawing/geometry/PointF.h"
#include "drawing/geometry/SizeF.h"
#include "drawing/paint/Brush.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/Path.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Bitmap.h"
#include "drawing/raster/PremultipliedAlphaImage.h"
#include "drawing/raster/RAWImage.h"
#include "drawing/render/DrawingProperty.h"
#include "drawing/render/FilterRenderContextScope.h"
#include "drawing/render/ImageFilter.h"
#include "drawing/render/RenderContextScope.h"
#include "drawing/render/ScaleOpacityRenderContextScope.h"
#include "drawing/render/VDPContextScope.h"
#include "drawing/text/Font.h"

#include "FuzzSupport.h"
#include "FuzzValues.h"
#include "tests/support/RecordingOutputContext.h"

#include <array>
#include <memory>
#include <vector>

using Core::SmartPtr;
using Core::String;
using namespace Drawing;
using namespace Fuzz::Values;

namespace {

// Bounds the work one input can cause: a run stops after 160 steps even if bytes are left.
constexpr int kMaxCalls = 160;
constexpr size_t kMaxScopes = 8;

// Decodes a filter from two bytes, the first for the type and the second for the resolution. For
// example, bytes 9 and 6 give 9 % 5 = 4, hence type 7, and 6 % 4 = 2, hence 150. A resolution of
// -1 means no resampling.
ImageFilter filter(Fuzz::Input& input) {
    static const float kResolutions[] = {-1.0f, 72.0f, 150.0f, 36.0f};
    // Type 7 stands for any value outside the enumeration, which the context must refuse.
    const uint8_t type = input.byte() % 5;
    ImageFilter result(static_cast<ImageFilter::Type>(type == 4 ? 7 : type));
    result.resolution = kResolutions[input.byte() % 4];
    return result;
}

// Owns the device, the context drawn on and a stack of open scopes, and turns input bytes into
// calls on them. The input is only borrowed, so it has to outlive the driver.
class Driver {
public:
    Driver(Fuzz::Input& in) : input(in) {
        // Set before the device and context exist, so the value is in place from their
        // construction on. The reads here fix the head of the input: a flag, a byte for the
        // device, then the two filter bytes.
        Core::Application::setConfigValue("RemoveTransparency", input.flag() ? "true" : "false");
        device = new RecordingOutputContext(static_cast<int>(input.byte() % 8));
        context = new RenderContext(device, filter(input));
    }

    // The explicit loop matters because std::vector does not promise to destroy its elements from
    // last to first. The context and the device are members, so they are released only after this
    // body, when the setting is already gone.
    ~Driver() {
        // Scopes end first, newest first, as they would on a stack.
        while (!scopes.empty()) {
            scopes.pop_back();
        }
        Core::Application::removeConfigValue("RemoveTransparency");
    }

    void run() {
        // The check covers only the op byte. A step reads its arguments without asking again, so
        // it relies on Input to cope with reads at the end of the data.
        for (int call = 0; call < kMaxCalls && input.remaining() > 0; ++call) {
            // Each step has its own guard, so an exception abandons just that step. Bytes it had
            // already read stay consumed, and the next op is read from there.
            Fuzz::tolerateLibraryExceptions([&] { step(input.byte()); });
        }
        // Whatever state the calls left, the page and the document can still be ended.
        Fuzz::tolerateLibraryExceptions([&] { context->endPage(); });
        // Guarded apart from endPage, so a failure there does not skip this call.
        Fuzz::tolerateLibraryExceptions([&] { context->endDocument(); });
    }

private:
    // Maps an op byte to one call: op 41 gives 41 % 36 = 5, which draws shape 0. Cases 0 to 34 are
    // spelled out and 35 falls to the default. A new case needs a larger modulus, and that changes
    // what saved inputs decode to.
    void step(uint8_t op) {
        switch (op % 36) {
            case 0: context->startDocument(); break;
            case 1: context->endDocument(); break;
            case 2:
            // Braces evaluate their elements left to right, so the first coordinate read is the
            // first member. Plain function arguments have no fixed order, and the same input could
            // then decode differently from one compiler to another. Elsewhere in this switch,
            // values are read into locals or arrays first for the same reason.
            case 3: context->startPage(SizeF{coordinate(input), coordinate(input)}); break;
            case 4: context->endPage(); break;
            case 5:
            case 6:
            case 7:
            case 8: drawShape(input, *context, op % 36 - 5); break;
            case 9: {
                const String text(input.shortBytes());
                // The length is the caller's and need not match the text.
                const int length = static_cast<int>(input.byte()) - 2;
                // Three values in input order, leaving the flag as the only read inside the call
                // below.
                const auto c = coordinates<3>(input);
                context->drawText(text, length, c[0], c[1], c[2], input.flag());
                break;
            }
            case 10: {
                const SmartPtr<Image> picture = image(input);
                const auto c = coordinates<4>(input);
                // The last argument is -1, 0 or 1; a byte of 5 gives 5 % 3 - 1 = 1.
                context->drawImage(picture, c[0], c[1], c[2], c[3],
                                   static_cast<int>(input.byte() % 3) - 1);
                break;
            }
            case 11: {
                Core::Vector<PointF> points;
                // From 0 to 5 points, so empty, one-point and two-point polygons occur too.
                const uint8_t count = input.byte() % 6;
                for (uint8_t i = 0; i < count; ++i) {
                    points.push_back(PointF{coordinate(input), coordinate(input)});
                }
                context->drawPolygon(points, input.flag());
                break;
            }
            case 12: context->setTransform(matrix(input)); break;
            case 13: context->addMatrixTransform(matrix(input)); break;
            case 14: {
                const auto c = coordinates<2>(input);
                context->addScaleTransform(c[0], c[1]);
                break;
            }
            case 15: {
                // Read on its own line so that it takes the earlier bytes; the second shear is
                // then the only read in the call.
                const float shx = unit(input);
                context->addShearTransform(shx, unit(input));
                break;
            }
            case 16: context->addRotateTransform(coordinate(input)); break;
            case 17: {
                // The first value is passed as the angle, the other two as the point.
                const auto c = coordinates<3>(input);
                context->addRotateAtTransform(c[0], PointF(c[1], c[2]));
                break;
            }
            case 18: {
                const auto c = coordinates<2>(input);
                context->addTranslateTransform(c[0], c[1]);
                break;
            }
            // A null path is passed on purpose; the context has to cope with it.
            case 19: context->addClip(input.flag() ? path(input) : nullptr); break;
            case 20:
                // Covers both forms of setClip: a single path that may be null, and a list with a
                // null between two decoded paths.
                if (input.flag()) {
                    context->setClip(input.flag() ? path(input) : SmartPtr<Path>());
                } else {
                    Core::Vector<SmartPtr<Path>> paths;
                    paths.push_back(path(input));
                    paths.push_back(nullptr);
                    paths.push_back(path(input));
                    context->setClip(paths);
                }
                break;
            case 21: context->setFill(input.flag() ? brush(input) : nullptr); break;
            case 22: context->setStroke(input.flag() ? stroke(input) : nullptr); break;
            case 23:
                context->setFont(input.flag() ? new Font{String(input.shortBytes()), input.flag(),
                                                         input.flag(), coordinate(input)}
                                              : nullptr);
                break;
            case 24: context->enableVDP(static_cast<int>(input.byte() % 8)); break;
            case 25: context->disableVDP(); break;
            case 26: pushScope(); break;
            // Ends the newest scope ahead of the destructor; with none open the step does nothing.
            case 27:
                if (!scopes.empty()) {
                    scopes.pop_back();
                }
                break;
            case 28: {
                const auto c = coordinates<2>(input);
                // The fragment is created either way. When the flag is false it is dropped
                // undrawn, and the context is given its own current static segment to draw
                // instead.
                SmartPtr<IOutputContext> fragment = context->createDocumentFragment(c[0], c[1]);
                if (input.flag()) {
                    context->drawDocumentFragment(fragment);
                } else {
                    context->drawDocumentFragment(context->getCurrentStaticSegment());
                }
                break;
            }
            case 29:
                if (input.flag()) {
                    // The result is dropped; the call itself is what is being exercised.
                    context->getCurrentDynamicFragment();
                } else {
                    context->updateOutput();
                }
                break;
            case 30:
                if (input.flag()) {
                    context->setProperty(
                        DrawingProperty{String(input.shortBytes()), String(input.shortBytes())});
                } else {
                    context->addMetadata(new Metadata());
                }
                break;
            case 31: {
                // Kept in a local because the byte array below is built from its pointer and
                // length, which must come from one string that is still alive.
                const std::string model = input.shortBytes();
                const SmartPtr<Image> preview = input.flag() ? image(input) : nullptr;
                const SmartPtr<Object3D> object(new Object3D(
                    Core::ByteArray(reinterpret_cast<const uint8_t*>(model.data()), model.size()),
                    preview, String(input.shortBytes())));
                const auto c = coordinates<4>(input);
                context->draw3DObject(object, c[0], c[1], c[2], c[3]);
                break;
            }
            case 32: {
                MediaObject::ParameterList parameters;
                // From 0 to 2 parameters, so the empty list is covered.
                const uint8_t count = input.byte() % 3;
                for (uint8_t i = 0; i < count; ++i) {
                    // The name gets its own statement so that it is read before the value.
                    const String name(input.shortBytes());
                    parameters.emplace_back(name, String(input.shortBytes()));
                }
                const std::string clip = input.shortBytes();
                const SmartPtr<Image> preview = input.flag() ? image(input) : nullptr;
                const SmartPtr<MediaObject> media(new MediaObject(
                    Core::ByteArray(reinterpret_cast<const uint8_t*>(clip.data()), clip.size()),
                    preview, parameters));
                const auto c = coordinates<4>(input);
                context->drawMediaObject(media, c[0], c[1], c[2], c[3]);
                break;
            }
            case 33:
                // Asks about the device itself, null and a newly made fragment. The answers are
                // not checked, only that the calls end normally or with a library exception.
                switch (input.byte() % 3) {
                    case 0: context->isFragmentOf(device); break;
                    case 1: context->isFragmentOf(nullptr); break;
                    default: {
                        const auto c = coordinates<2>(input);
                        context->isFragmentOf(context->createDocumentFragment(c[0], c[1]));
                        break;
                    }
                }
                break;
            // Scopes already open stay tied to the context they were made with, while later steps
            // and new scopes use the copy.
            case 34:
                // A copy shares the device and the recorded content; the original is released
                // unless a scope still holds it.
                context = new RenderContext(*context);
                break;
            default: {
                // The device fails on request; its exception passes through the context.
                static const char* const kOperations[] = {"drawPath",
                                                          "drawImage",
                                                          "setFill",
                                                          "startPage",
                                                          "endPage",
                                                          "drawDocumentFragment",
                                                          "createDocumentFragment",
                                                          "drawText"};
                // The modulus has to match the number of names in the table above.
                const char* operation = kOperations[input.byte() % 8];
                // The second argument runs from 1 to 3, never 0. Since endPage is among the names,
                // a request made here can still be pending when run() ends the page.
                device->failOn(operation, 1 + input.byte() % 3);
                break;
            }
        }
    }

    // Opens one of five kinds of scope on the current context. At the limit it returns before
    // reading the kind byte, so that byte becomes the next op. A scope is fully built before it is
    // pushed, so a constructor that throws leaves the stack as it was.
    void pushScope() {
        if (scopes.size() >= kMaxScopes) {
            return;
        }
        switch (input.byte() % 5) {
            case 0: scopes.push_back(std::make_shared<RenderContextScope>(context)); break;
            case 1: {
                const float scale = unit(input);
                scopes.push_back(
                    std::make_shared<ScaleOpacityRenderContextScope>(context, scale, input.flag()));
                break;
            }
            case 2: {
                // May carry the out-of-range type 7, like the filter given to the first context.
                const ImageFilter scopeFilter = filter(input);
                scopes.push_back(
                    std::make_shared<FilterRenderContextScope>(context, scopeFilter, input.flag()));
                break;
            }
            case 3: {
                const bool enable = input.flag();
                // The switch is one of the values 0 to 2, and the last argument lies in 0 to 7, as
                // for enableVDP.
                const VDPSwitch which = static_cast<VDPSwitch>(input.byte() % 3);
                scopes.push_back(std::make_shared<VDPContextScope>(
                    context, enable, which, static_cast<int>(input.byte() % 8)));
                break;
            }
            default:
                scopes.push_back(std::make_shared<VDPContextScope>(
                    context, static_cast<VDPSwitch>(input.byte() % 3)));
                break;
        }
    }

    Fuzz::Input& input;
    // Kept beside the context because steps ask it to fail and pass it to isFragmentOf. Declared
    // before the context, so it is released after it.
    SmartPtr<RecordingOutputContext> device;
    SmartPtr<RenderContext> context;
    // Holds unrelated scope classes in one stack. A shared_ptr<void> from make_shared still runs
    // the destructor of the real type, which is what closes the scope.
    std::vector<std::shared_ptr<void>> scopes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Fuzz::silenceLog();
    Fuzz::Input input(data, size);
    // Declared after the input it refers to, so it is destroyed first.
    Driver driver(input);
    driver.run();
    return 0;
}
