// Recorded drawing instructions: replay onto a recording device, the exact digest bytes, which
// differences between instructions the digest sees, and the failures.
#include "drawing/render/OutputContextInstruction.h"

#include "core/ByteArray.h"
#include "core/Exception.h"
#include "core/MD5MessageDigest.h"
#include "drawing/color/Color.h"
#include "drawing/document/MediaObject.h"
#include "drawing/document/Object3D.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/SolidColorBrush.h"
#include "drawing/paint/Stroke.h"
#include "drawing/path/PathCommand.h"
#include "drawing/raster/Image.h"
#include "drawing/text/Font.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using namespace Drawing;
using Core::SmartPtr;
using Core::String;

namespace {

// Devices and inputs
// ==================

// One call a device received, with the arguments that matter to replay.
struct Call {
    // Needed by `ReplayDevice::record`, which fills an empty call field by field.
    Call() = default;
    // Lets the tables write an expected call as a braced list, such as {"drawPath", {},
    // path.get()}. It has no clip argument because the expected calls are draw calls.
    Call(const char* callName,
         std::vector<float> callNumbers,
         const void* callObject = nullptr,
         const String& callText = String())
        : name(callName), numbers(std::move(callNumbers)), object(callObject), text(callText) {}

    std::string name;
    std::vector<float> numbers;
    // Only the address, for identity checks. It does not keep the object alive, so a test must
    // hold its own reference until it has compared.
    const void* object = nullptr;
    String text;
    // Filled by `setClip` alone; for other calls it stays empty.
    Core::Vector<SmartPtr<Path>> clip;
};

// Records every call; a fragment answers `getHashKey` with its key.
class ReplayDevice : public IOutputContext {
public:
    // The key matters only when the device is used as a fragment, where the digest takes it as the
    // fragment's content.
    explicit ReplayDevice(const char* key = "") : key(key) {}

    // In the order received, which is what the replay test checks. Calls accumulate over several
    // replays until the device is dropped.
    std::vector<Call> calls;

    std::vector<std::string> names() const {
        std::vector<std::string> result;
        for (const Call& c : calls) {
            result.push_back(c.name);
        }
        return result;
    }

    int getOutputType() override { return 1; }
    void startDocument() override { record("startDocument"); }
    void endDocument() override { record("endDocument"); }
    void startPage(const SizeF&) override { record("startPage"); }
    void endPage() override { record("endPage"); }
    void setStroke(SmartPtr<Stroke> stroke) override { record("setStroke", {}, stroke.get()); }
    void setFill(SmartPtr<Brush> fill) override { record("setFill", {}, fill.get()); }
    // `record` has no clip parameter, so the call is appended first and then completed through
    // `calls.back()`. Turning the two steps around would write into the previous call, or into an
    // empty vector.
    void setClip(const Core::Vector<SmartPtr<Path>>& clip) override {
        record("setClip");
        calls.back().clip = clip;
    }
    // Stored in the order of the Matrix constructor's arguments, so Matrix(2, 0.5, 0.25, 3, 10,
    // 20) is recorded as those same six numbers. The digest uses another order, with both scales
    // first.
    void setTransform(const Matrix& m) override {
        record("setTransform", {m.getScaleX(), m.getShearY(), m.getShearX(), m.getScaleY(),
                                m.getTranslateX(), m.getTranslateY()});
    }
    void drawLine(float x1, float y1, float x2, float y2) override {
        record("drawLine", {x1, y1, x2, y2});
    }
    void drawRectangle(float x, float y, float w, float h, float rx, float ry) override {
        record("drawRectangle", {x, y, w, h, rx, ry});
    }
    void drawEllipse(float a, float b, float c, float d) override {
        record("drawEllipse", {a, b, c, d});
    }
    void drawPath(SmartPtr<Path> path) override { record("drawPath", {}, path.get()); }
    void setFont(SmartPtr<Font> font) override { record("setFont", {}, font.get()); }
    // Length and flag are turned into floats to fit the one list of numbers: length 3 at (1, 2)
    // with extent 30 and a true flag gives {3, 1, 2, 30, 1}. The text is added to the call
    // afterwards, as with the clip.
    void drawText(
        const String& text, int length, float x, float y, float extent, bool flag) override {
        record("drawText", {static_cast<float>(length), x, y, extent, flag ? 1.0f : 0.0f});
        calls.back().text = text;
    }
    // The frame goes last in the numbers, after the rectangle, and the image is kept by address.
    void drawImage(SmartPtr<Image> image, float x, float y, float w, float h, int frame) override {
        record("drawImage", {x, y, w, h, static_cast<float>(frame)}, image.get());
    }
    void draw3DObject(SmartPtr<Object3D> object, float x, float y, float w, float h) override {
        record("draw3DObject", {x, y, w, h}, object.get());
    }
    void drawMediaObject(
        SmartPtr<MediaObject> object, float x, float y, float w, float h) override {
        record("drawMediaObject", {x, y, w, h}, object.get());
    }
    // The new device is independent of this one: it has an empty key, and calls made on it do not
    // appear in `calls` here.
    SmartPtr<IOutputContext> createDocumentFragment(float, float) override {
        return new ReplayDevice();
    }
    void drawDocumentFragment(SmartPtr<IOutputContext> fragment) override {
        record("drawDocumentFragment", {}, fragment.get());
    }
    bool isFragmentOf(SmartPtr<IOutputContext>) override { return false; }
    String getHashKey() override { return key; }
    void beginMarkedContent(const String&) override { record("beginMarkedContent"); }
    void endMarkedContent() override { record("endMarkedContent"); }
    void setProperty(const DrawingProperty&) override { record("setProperty"); }
    void addMetadata(SmartPtr<Metadata>) override { record("addMetadata"); }

private:
    // The defaults serve the calls that have no numbers or no object to compare, such as `setClip`
    // and `endPage`.
    void record(const char* name, std::vector<float> numbers = {}, const void* object = nullptr) {
        Call c;
        c.name = name;
        c.numbers = std::move(numbers);
        c.object = object;
        calls.push_back(c);
    }

    String key;
};

// An image known by its address; its key is the address with "/" written as "\".
class AddressedImage : public Image {
public:
    // The overrides below give fixed answers without reading any file, so the address need not
    // exist.
    explicit AddressedImage(const char* url) : Image(ImageFormatPNG, ImageSourceData(url)) {}

    int getFrameCount() override { return 1; }
    Core::ByteArray getBGRAImage() override { return Core::ByteArray(); }
    Core::ByteArray getColorBitmap() override { return Core::ByteArray(); }
    Core::ByteArray getAlphaBitmap() override { return Core::ByteArray(); }
    Size getSize() override { return Size(); }
    float getHorizontalResolution() override { return 72; }
    float getVerticalResolution() override { return 72; }
    int getColorDepth() override { return 8; }
    SmartPtr<ColorSpace> getColorSpace() override { return nullptr; }
    bool getMinIsWhite() override { return false; }
    bool hasAlpha() override { return false; }
    bool getAlphaMinIsTransparent() override { return false; }
};

// This opacity belongs to the brush. A stroke has one of its own, and the digest writes both.
SmartPtr<Brush> solid(const SmartPtr<Color>& color, float opacity = 1) {
    return new SolidColorBrush(color, opacity);
}

SmartPtr<Brush> rgbFill(uint8_t r, uint8_t g, uint8_t b) {
    return solid(new RGBColor(r, g, b));
}

// Varies only the end point, the single stop's colour and the opacity, so two gradients can be
// made to differ in just what the digest skips, or just in what it writes.
SmartPtr<Brush> linearGradient(float x2, const SmartPtr<Color>& stop, float opacity) {
    SmartPtr<LinearGradientBrush> brush =
        new LinearGradientBrush(0, 0, x2, 0, GradientUnitsUserSpaceOnUse, GradientSpreadMethodPad);
    brush->addStop(0, stop, 1);
    brush->setOpacity(opacity);
    return brush;
}

// The first four matrix arguments are the identity, so only the translation can set two of these
// states apart.
GraphicsState translated(float tx, float ty) {
    GraphicsState state;
    state.transform = Matrix(1, 0, 0, 1, tx, ty);
    return state;
}

GraphicsState withFont(float size) {
    GraphicsState state;
    state.font = new Font("Arial", size);
    return state;
}

// Every field of the state set, each to a value the digest must place exactly.
GraphicsState fullState() {
    GraphicsState state;
    state.transform = Matrix(2, 0.5f, 0.25f, 3, 10, 20);
    // The brush opacity 0.75 and the stroke opacity 0.5 differ on purpose: with equal values, a
    // digest that swapped them would go unnoticed.
    SmartPtr<Stroke> stroke = new Stroke(solid(new RGBColor(1, 2, 3), 0.75f), 2);
    stroke->setOpacity(0.5f);
    state.stroke = stroke;
    // Chosen to show that inks are cut to whole percents, not rounded: 0.123 gives 12 and 0.999
    // gives 99, where rounding would give 100.
    state.fill = solid(new CMYKColor(0.123, 0.5, 0.999, 1.0));
    SmartPtr<Path> clip = new Path();
    clip->add(PathCommand::moveTo(1, 2));
    clip->add(PathCommand::lineTo(3, 4));
    // Six different coordinates make the order visible. The end point (9, 10) is digested before
    // the control points (5, 6) and (7, 8).
    clip->add(PathCommand::curveTo(5, 6, 7, 8, 9, 10));
    clip->add(PathCommand::closePath());
    state.clip.push_back(clip);
    SmartPtr<Path> undefinedOnly = new Path();
    // A default command is of the undefined type. It adds its type number 1 to the digest and no
    // coordinates.
    undefinedOnly->add(PathCommand());
    state.clip.push_back(undefinedOnly);
    state.font = new Font("Arial", 10);
    return state;
}

// Digests
// =======

std::string hex(const Core::ByteArray& bytes) {
    std::string out;
    // Two hex digits and the terminating zero that snprintf writes.
    char buffer[3];
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(buffer, sizeof buffer, "%02x", static_cast<unsigned>(bytes[i]));
        out += buffer;
    }
    return out;
}

// Starts from a fresh digest, so the result covers the bytes of this one instruction and nothing
// before it.
std::string digestOf(OutputContextInstruction& instruction) {
    Core::MD5MessageDigest digest;
    instruction.updateDigest(digest);
    return hex(digest.digest());
}

// The expected bytes, written out by hand from the byte rules: little-endian 4-byte floats and
// ints, one-byte bools and bytes, UTF-16 code units low byte first.
class Bytes {
public:
    // The other writers end up here, and each returns the object, so that a whole expected message
    // can be chained in one expression.
    Bytes& u8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& i32(int32_t v) {
        // Shifting is done on the unsigned value, which is well defined for negative input too: -2
        // becomes 0xFFFFFFFE and is written as FE FF FF FF.
        const uint32_t u = static_cast<uint32_t>(v);
        return u8(u & 0xFF).u8((u >> 8) & 0xFF).u8((u >> 16) & 0xFF).u8(u >> 24);
    }
    Bytes& f32(float v) {
        uint32_t u;
        // Copies the bit pattern instead of converting the number: 1.0f is 0x3F800000 and is
        // written as 00 00 80 3F.
        std::memcpy(&u, &v, 4);
        return i32(static_cast<int32_t>(u));
    }
    Bytes& utf16(const char16_t* text) {
        // Ends at the first zero unit and writes neither a terminator nor a length. The euro sign
        // U+20AC becomes AC 20.
        for (; *text != 0; ++text) {
            u8(*text & 0xFF).u8(*text >> 8);
        }
        return *this;
    }
    Bytes& floats(std::initializer_list<float> values) {
        for (float v : values) {
            f32(v);
        }
        return *this;
    }
    // The digest's order is scale x, scale y, shear x, shear y, then the translation, so the
    // identity starts with two ones. The recorded form of the same matrix is {1, 0, 0, 1, 0, 0}.
    Bytes& identity() { return floats({1, 1, 0, 0, 0, 0}); }
    // The state digest of `fullState()`.
    Bytes& fullState() {
        // The order of these parts is fixed: transform, stroke, fill, clip, font. A part that is
        // not set adds no bytes at all, not even a marker, which is why a default state is just
        // `identity()`.
        floats({2, 3, 0.25f, 0.5f, 10, 20}).f32(0.5f);    // transform, stroke opacity
        u8(0).f32(0.75f).u8(2).u8(1).u8(2).u8(3);         // stroke brush: solid, RGB 1 2 3
        u8(0).f32(1).u8(1).u8(12).u8(50).u8(99).u8(100);  // fill: solid, CMYK in whole percents
        i32(2).floats({1, 2}).i32(4).floats({3, 4});      // clip: move, line
        i32(5).floats({9, 10, 5, 6, 7, 8}).i32(3);        // curve (end point first), close
        i32(1);                                           // second clip: one undefined command
        // The family name enters the key in upper case with two leading dashes, and the size
        // follows as a separate float.
        return utf16(u"--ARIAL").f32(10);                 // font key and size
    }

    std::string md5() const {
        Core::MD5MessageDigest digest;
        // `data()` of an empty vector may be a null pointer, so `update` is not called for it.
        if (!data.empty()) {
            digest.update(data.data(), data.size());
        }
        return hex(digest.digest());
    }

private:
    std::vector<uint8_t> data;
};

// Replay
// ======

TEST(OutputContextInstruction, ExecutePushesRecordedStateThenDrawCall) {
    GraphicsState state = fullState();
    // Shares the font, brushes, stroke and paths with `state` and keeps them alive, so their
    // addresses can still be compared after `state` is cleared.
    const GraphicsState recorded = state;
    SmartPtr<Path> path = new Path();
    SmartPtr<Image> image = new AddressedImage("img/a.png");
    SmartPtr<Object3D> model = new Object3D(String("models/x.u3d"), nullptr, "day");
    SmartPtr<MediaObject> clipObject =
        new MediaObject(String("clips/m.mp4"), nullptr, MediaObject::ParameterList());
    SmartPtr<IOutputContext> fragment = new ReplayDevice("frag");

    struct Case {
        const char* name;
        SmartPtr<OutputContextInstruction> instruction;
        // The call expected last, after the five that set the state.
        Call draw;
    };
    // The instructions are built here, while `state` is still full. The clearing below must stay
    // after this table, or it would prove nothing.
    const Case kCases[] = {
        {"line", new LineInstruction(state, 1, 2, 3, 4), {"drawLine", {1, 2, 3, 4}}},
        {"rounded rectangle keeps its radii",
         new RectInstruction(state, 0, 0, 100, 40, 5, 5),
         {"drawRectangle", {0, 0, 100, 40, 5, 5}}},
        {"ellipse", new EllipseInstruction(state, 5, 6, 7, 8), {"drawEllipse", {5, 6, 7, 8}}},
        {"path", new PathInstruction(state, path), {"drawPath", {}, path.get()}},
        {"text",
         new TextInstruction(state, "abc", 3, 1, 2, 30, true),
         {"drawText", {3, 1, 2, 30, 1}, nullptr, "abc"}},
        {"image",
         new ImageInstruction(state, image, 1, 2, 3, 4, 2),
         {"drawImage", {1, 2, 3, 4, 2}, image.get()}},
        {"3D object is the one drawn",
         new Object3DInstruction(state, model, 1, 2, 3, 4),
         {"draw3DObject", {1, 2, 3, 4}, model.get()}},
        {"media object",
         new MediaObjectInstruction(state, clipObject, 1, 2, 3, 4),
         {"drawMediaObject", {1, 2, 3, 4}, clipObject.get()}},
        {"fragment",
         new DocumentFragmentInstruction(state, fragment),
         {"drawDocumentFragment", {}, fragment.get()}},
    };

    // The instructions hold copies: changing the caller's state afterwards changes nothing.
    state.transform = Matrix();
    state.fill = nullptr;
    state.stroke = nullptr;
    state.font = nullptr;
    state.clip.clear();

    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new device for each case, so the call counts start from zero.
        SmartPtr<ReplayDevice> device = new ReplayDevice();
        c.instruction->execute(device);
        // An assertion that stops the test, because the lines below index the calls from 0 to 5
        // and would read past the end of a shorter list. The order matters as well: the draw call
        // must come after the state it depends on.
        ASSERT_EQ(device->names(), (std::vector<std::string>{"setTransform", "setFont", "setFill",
                                                             "setStroke", "setClip", c.draw.name}));
        const std::vector<Call>& calls = device->calls;
        EXPECT_EQ(calls[0].numbers, (std::vector<float>{2, 0.5f, 0.25f, 3, 10, 20}));
        EXPECT_EQ(calls[1].object, recorded.font.get());
        EXPECT_EQ(calls[2].object, recorded.fill.get());
        EXPECT_EQ(calls[3].object, recorded.stroke.get());
        ASSERT_EQ(calls[4].clip.size(), 2u);
        // Comparing addresses shows that the list of clips is copied while the paths in it are
        // shared.
        EXPECT_EQ(calls[4].clip[0].get(), recorded.clip[0].get());
        EXPECT_EQ(calls[4].clip[1].get(), recorded.clip[1].get());
        EXPECT_EQ(calls[5].numbers, c.draw.numbers);
        // Null on both sides for calls without an object, such as `drawLine`, so one comparison
        // serves the whole table.
        EXPECT_EQ(calls[5].object, c.draw.object);
        EXPECT_EQ(calls[5].text, c.draw.text);

        // Replay can be repeated and gives the same calls again.
        c.instruction->execute(device);
        // Six calls from each of the two replays.
        EXPECT_EQ(device->calls.size(), 12u);
    }
}

// Fields that are not set are still sent, as null or as an empty clip. A replay that left them out
// would let the settings of an earlier instruction remain on the device.
TEST(OutputContextInstruction, ExecuteWithDefaultStatePushesNulls) {
    SmartPtr<ReplayDevice> device = new ReplayDevice();
    LineInstruction(GraphicsState(), 0, 0, 1, 1).execute(device);
    // Guards the indexing below, as in the test before.
    ASSERT_EQ(device->calls.size(), 6u);
    EXPECT_EQ(device->calls[0].numbers, (std::vector<float>{1, 0, 0, 1, 0, 0}));
    EXPECT_EQ(device->calls[1].object, nullptr);
    EXPECT_EQ(device->calls[2].object, nullptr);
    EXPECT_EQ(device->calls[3].object, nullptr);
    EXPECT_TRUE(device->calls[4].clip.empty());
}

// Digest bytes
// ============

TEST(OutputContextInstruction, DigestIsMD5OfDocumentedBytes) {
    SmartPtr<Path> path = new Path();
    path->add(PathCommand::moveTo(0.5f, -1));
    path->add(PathCommand::curveTo(1, 2, 3, 4, 5, 6));
    path->add(PathCommand::lineTo(7, 8));
    path->add(PathCommand::closePath());
    GraphicsState grayFill;
    // With no stroke set, the fill follows the transform directly: kind 0 for solid, opacity 0.25,
    // model 3 for gray, then the level 128.
    grayFill.fill = solid(new GrayScaleColor(128), 0.25f);
    GraphicsState otherModels;  // model byte only
    // A monochrome colour adds its model number 5 and no value, unlike gray, RGB and CMYK.
    otherModels.fill = solid(new MonochromeColor(1));
    // The gradient adds its kind 3 and the opacity 0.5, without end points or stops. The 1 written
    // before them is the stroke's own opacity.
    otherModels.stroke = new Stroke(linearGradient(5, new RGBColor(9, 9, 9), 0.5f), 1);

    struct Case {
        const char* name;
        SmartPtr<OutputContextInstruction> instruction;
        // Written independently of the digest code, so a mismatch points to a changed order, width
        // or rounding. Addresses appear here with backslashes because keys are digested, not the
        // addresses as given.
        Bytes expected;
    };
    const Case kCases[] = {
        {"line, default state", new LineInstruction(GraphicsState(), 1, 2, 3, 4),
         Bytes().identity().floats({1, 2, 3, 4})},
        {"rectangle, full state", new RectInstruction(fullState(), 1, 2, 3, 4, 5, 6),
         Bytes().fullState().floats({1, 2, 3, 4, 5, 6})},
        {"ellipse, gray fill", new EllipseInstruction(grayFill, -1, -2, 3.5f, 4),
         Bytes().identity().u8(0).f32(0.25f).u8(3).u8(128).floats({-1, -2, 3.5f, 4})},
        {"monochrome fill, gradient stroke", new LineInstruction(otherModels, 0, 0, 0, 0),
         Bytes().identity().f32(1).u8(3).f32(0.5f).u8(0).f32(1).u8(5).floats({0, 0, 0, 0})},
        {"path", new PathInstruction(GraphicsState(), path),
         Bytes()
             .identity()
             .i32(2)
             .floats({0.5f, -1})
             .i32(5)
             .floats({5, 6, 1, 2, 3, 4})
             .i32(4)
             .floats({7, 8})
             .i32(3)},
        {"null path", new PathInstruction(GraphicsState(), nullptr), Bytes().identity()},
        {"text", new TextInstruction(withFont(12), u"A\u20AC", 2, 1, 2, 3, true),
         Bytes().identity().utf16(u"--ARIAL").f32(12).utf16(u"A\u20AC").floats({1, 2, 3}).u8(1)},
        {"empty text", new TextInstruction(GraphicsState(), "", 0, 1, 2, 3, false),
         Bytes().identity().floats({1, 2, 3}).u8(0)},
        {"image",
         new ImageInstruction(GraphicsState(), new AddressedImage("img/a.png"), 1, 2, 3, 4, -2),
         Bytes().identity().utf16(u"img\\a.png").floats({1, 2, 3, 4}).i32(-2)},
        {"3D object",
         new Object3DInstruction(GraphicsState(),
                                 new Object3D(String("models/x.u3d"), nullptr, "day"), 1, 2, 3, 4),
         Bytes().identity().utf16(u"models\\x.u3d").floats({1, 2, 3, 4})},
        {"media object",
         new MediaObjectInstruction(
             GraphicsState(),
             new MediaObject(String("clips/m.mp4"), nullptr, MediaObject::ParameterList()), 1, 2, 3,
             4),
         Bytes().identity().utf16(u"clips\\m.mp4").floats({1, 2, 3, 4})},
        {"fragment", new DocumentFragmentInstruction(GraphicsState(), new ReplayDevice("frag-7")),
         Bytes().identity().utf16(u"frag-7")},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Only the MD5 values are compared, so a failure names the case but not the byte that
        // differs.
        EXPECT_EQ(digestOf(*c.instruction), c.expected.md5());
    }
}

// Stored page keys depend on these values; they were computed outside this library.
TEST(OutputContextInstruction, DigestsArePinned) {
    struct Case {
        const char* name;
        SmartPtr<OutputContextInstruction> instruction;
        // Fixed text instead of a value from `Bytes`, which would miss a mistake made in both the
        // helper and the digest code, and would follow if both were changed together.
        const char* md5;
    };
    const Case kCases[] = {
        {"line, default state", new LineInstruction(GraphicsState(), 1, 2, 3, 4),
         "dbed6a2d58d304c98aa637ba85cdabaa"},
        {"rectangle, full state", new RectInstruction(fullState(), 1, 2, 3, 4, 5, 6),
         "aa6b8ea88ba0de279b821a1a7a7f110c"},
        {"text", new TextInstruction(withFont(12), u"A\u20AC", 2, 1, 2, 3, true),
         "de855ebfb6f531951ce8d720c4074ea1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(digestOf(*c.instruction), c.md5);
    }
}

// Covers both directions: differences that must change the digest, and differences it does not
// see, which are part of its fixed behaviour too.
TEST(OutputContextInstruction, DigestSeesContentDifferences) {
    SmartPtr<Color> red = new RGBColor(255, 0, 0);
    GraphicsState stroked = translated(0, 0);
    stroked.stroke = new Stroke(red, 1);
    GraphicsState strokedMoved = stroked;
    // Moves by half a unit only, so a digest that cut the translation to whole numbers would fail.
    strokedMoved.transform = Matrix(1, 0, 0, 1, 0, 0.5f);
    GraphicsState thin = stroked;
    thin.stroke = new Stroke(red, 1);
    GraphicsState thick = stroked;
    thick.stroke = new Stroke(red, 7);
    // Width and miter limit both differ from `thin`, and neither of them is digested.
    thick.stroke->setMiterLimit(2);
    GraphicsState gradientA;
    gradientA.fill = linearGradient(10, new RGBColor(0, 0, 0), 0.5f);
    GraphicsState gradientB;
    // End point, stop colour and colour model all differ from `gradientA`. Only the equal opacity
    // is digested, so the two give the same value.
    gradientB.fill = linearGradient(99, new CMYKColor(1, 0, 0, 0), 0.5f);
    GraphicsState gradientC;
    gradientC.fill = linearGradient(10, new RGBColor(0, 0, 0), 0.25f);
    GraphicsState fillA;
    fillA.fill = rgbFill(10, 20, 30);
    GraphicsState fillB;
    fillB.fill = rgbFill(10, 20, 31);
    GraphicsState inkA;
    inkA.fill = solid(new CMYKColor(0.121, 0, 0, 0));
    GraphicsState inkB;
    // 12.1 and 12.9 percent are both cut to 12. With rounding the second would be 13 and the
    // digests would differ.
    inkB.fill = solid(new CMYKColor(0.129, 0, 0, 0));

    struct Case {
        const char* name;
        SmartPtr<OutputContextInstruction> a;
        SmartPtr<OutputContextInstruction> b;
        // True marks instructions that share a digest although they draw differently. A cache
        // keyed by the digest alone cannot tell such a pair apart.
        bool same;
    };
    // The kind of instruction is not written, so a line and an ellipse with the same four floats
    // agree. The length argument of a text is left out as well, while its flag and the frame of an
    // image count.
    const Case kCases[] = {
        {"translation, no stroke", new LineInstruction(translated(5, 0), 0, 0, 1, 1),
         new LineInstruction(translated(6, 0), 0, 0, 1, 1), false},
        {"translation, with stroke", new LineInstruction(stroked, 0, 0, 1, 1),
         new LineInstruction(strokedMoved, 0, 0, 1, 1), false},
        {"solid fill colour", new RectInstruction(fillA, 0, 0, 1, 1, 0, 0),
         new RectInstruction(fillB, 0, 0, 1, 1, 0, 0), false},
        {"linear gradients, same opacity", new RectInstruction(gradientA, 0, 0, 1, 1, 0, 0),
         new RectInstruction(gradientB, 0, 0, 1, 1, 0, 0), true},
        {"linear gradients, other opacity", new RectInstruction(gradientA, 0, 0, 1, 1, 0, 0),
         new RectInstruction(gradientC, 0, 0, 1, 1, 0, 0), false},
        {"text length only", new TextInstruction(withFont(10), "Name", 4, 1, 2, 3, false),
         new TextInstruction(withFont(10), "Name", 2, 1, 2, 3, false), true},
        {"font size 10 and 12", new TextInstruction(withFont(10), "Name", 4, 1, 2, 3, false),
         new TextInstruction(withFont(12), "Name", 4, 1, 2, 3, false), false},
        {"font size under a line", new LineInstruction(withFont(10), 0, 0, 1, 1),
         new LineInstruction(withFont(12), 0, 0, 1, 1), false},
        {"text flag", new TextInstruction(GraphicsState(), "Name", 4, 1, 2, 3, false),
         new TextInstruction(GraphicsState(), "Name", 4, 1, 2, 3, true), false},
        {"stroke width and miter", new LineInstruction(thin, 0, 0, 1, 1),
         new LineInstruction(thick, 0, 0, 1, 1), true},
        {"ink within one percent", new RectInstruction(inkA, 0, 0, 1, 1, 0, 0),
         new RectInstruction(inkB, 0, 0, 1, 1, 0, 0), true},
        {"line and ellipse of the same floats", new LineInstruction(GraphicsState(), 1, 2, 3, 4),
         new EllipseInstruction(GraphicsState(), 1, 2, 3, 4), true},
        {"image frame",
         new ImageInstruction(GraphicsState(), new AddressedImage("a"), 0, 0, 1, 1, 0),
         new ImageInstruction(GraphicsState(), new AddressedImage("a"), 0, 0, 1, 1, 1), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Compares the two outcomes as one bool, so the same line serves the equal and the
        // different pairs.
        EXPECT_EQ(digestOf(*c.a) == digestOf(*c.b), c.same);
    }
}

TEST(OutputContextInstruction, DigestContinuesTheRunningMessage) {
    // Instructions digested one after another give the digest of their bytes in sequence.
    LineInstruction line(GraphicsState(), 1, 2, 3, 4);
    TextInstruction text(GraphicsState(), "x", 1, 5, 6, 7, true);
    // One digest takes both instructions. `updateDigest` must only add bytes and not finish the
    // message, or the second call would start from the wrong state.
    Core::MD5MessageDigest digest;
    line.updateDigest(digest);
    text.updateDigest(digest);
    // Nothing separates the two instructions, and the second writes its whole state again,
    // including the identity transform.
    const Bytes expected =
        Bytes().identity().floats({1, 2, 3, 4}).identity().utf16(u"x").floats({5, 6, 7}).u8(1);
    EXPECT_EQ(hex(digest.digest()), expected.md5());
}

// Guards the places where gathered bytes are passed on: a block lost, repeated or reordered there
// changes the digest, while the short messages of the other tests would not show it.
TEST(OutputContextInstruction, LongPathAndTextDigestWhole) {
    // More bytes than one gathering buffer holds.
    SmartPtr<Path> path = new Path();
    Bytes pathBytes;
    pathBytes.identity();
    for (int i = 0; i < 100; ++i) {
        // Each curve has its own first control point and end point, so swapped or repeated blocks
        // cannot cancel out. `i / 3` also gives floats whose low bytes are not zero.
        path->add(PathCommand::curveTo(i, 1, 2, 3, 4, static_cast<float>(i) / 3));
        // Four bytes of type and 24 of coordinates for each curve, so 100 curves and the transform
        // make 2824 bytes.
        pathBytes.i32(5).floats({4, static_cast<float>(i) / 3, static_cast<float>(i), 1, 2, 3});
    }
    PathInstruction pathInstruction(GraphicsState(), path);
    EXPECT_EQ(digestOf(pathInstruction), pathBytes.md5());

    // The unit U+0141 is written as 41 01, two different bytes, so a byte dropped or swapped
    // shows. The text takes 2002 bytes.
    std::u16string longText(1001, u'\u0141');
    // The length argument is 1, yet the expected bytes hold the 1001 units: the digest covers the
    // string itself, not the part to be drawn.
    TextInstruction textInstruction(GraphicsState(), String(longText), 1, 0, 0, 0, false);
    EXPECT_EQ(digestOf(textInstruction),
              Bytes().identity().utf16(longText.c_str()).floats({0, 0, 0}).u8(0).md5());
}

// Failures
// ========

TEST(OutputContextInstruction, ExecuteOnNullDeviceThrows) {
    const GraphicsState state;
    // One of each kind with valid content, so the null device is the only cause left for the
    // exception.
    const SmartPtr<OutputContextInstruction> kInstructions[] = {
        new LineInstruction(state, 0, 0, 1, 1),
        new RectInstruction(state, 0, 0, 1, 1, 0, 0),
        new EllipseInstruction(state, 0, 0, 1, 1),
        new PathInstruction(state, new Path()),
        new TextInstruction(state, "a", 1, 0, 0, 0, false),
        new ImageInstruction(state, new AddressedImage("a"), 0, 0, 1, 1, 0),
        new Object3DInstruction(state, new Object3D(String("m"), nullptr, ""), 0, 0, 1, 1),
        new MediaObjectInstruction(
            state, new MediaObject(String("m"), nullptr, MediaObject::ParameterList()), 0, 0, 1, 1),
        new DocumentFragmentInstruction(state, new ReplayDevice()),
    };
    for (const SmartPtr<OutputContextInstruction>& instruction : kInstructions) {
        EXPECT_THROW(instruction->execute(nullptr), Core::NullPointerException);
    }
}

TEST(OutputContextInstruction, FailedDigestLeavesDigestUnchanged) {
    GraphicsState strokeWithoutBrush;
    strokeWithoutBrush.stroke = new Stroke(rgbFill(1, 2, 3), 1);
    // The brush is removed after construction, which leaves a stroke that is set but has nothing
    // to describe its paint.
    strokeWithoutBrush.stroke->setBrush(nullptr);
    GraphicsState strokeWithoutColour;
    strokeWithoutColour.stroke = new Stroke();  // a solid brush without a colour
    GraphicsState fillWithoutColour;
    fillWithoutColour.fill = new SolidColorBrush();
    SmartPtr<Path> badPath = new Path();
    // A valid command comes first, so bytes have already been produced when the unknown one is
    // met. None of them may reach the digest.
    badPath->add(PathCommand::moveTo(1, 1));
    PathCommand unknown = PathCommand::lineTo(2, 2);
    // Changed after construction, since the factory functions set a valid type themselves.
    unknown.type = static_cast<PathCommandType>(9);
    badPath->add(unknown);
    GraphicsState badClip;
    // The fill precedes the clip in the digest, so this case fails only after a complete fill has
    // been handled.
    badClip.fill = rgbFill(1, 2, 3);
    badClip.clip.push_back(badPath);

    struct Case {
        const char* name;
        SmartPtr<OutputContextInstruction> instruction;
        // Chooses the expected exception: an unknown command type raises
        // UnreacheableCodeException, the missing objects raise NullPointerException.
        bool unknownCommand;
    };
    const Case kCases[] = {
        {"null image", new ImageInstruction(GraphicsState(), nullptr, 0, 0, 1, 1, 0), false},
        {"null 3D object", new Object3DInstruction(GraphicsState(), nullptr, 0, 0, 1, 1), false},
        {"null media object", new MediaObjectInstruction(GraphicsState(), nullptr, 0, 0, 1, 1),
         false},
        {"null fragment", new DocumentFragmentInstruction(GraphicsState(), nullptr), false},
        {"stroke without brush", new LineInstruction(strokeWithoutBrush, 0, 0, 1, 1), false},
        {"stroke brush without colour", new LineInstruction(strokeWithoutColour, 0, 0, 1, 1),
         false},
        {"fill without colour", new RectInstruction(fillWithoutColour, 0, 0, 1, 1, 0, 0), false},
        {"unknown command in a clip", new LineInstruction(badClip, 0, 0, 1, 1), true},
        {"unknown command in the path", new PathInstruction(GraphicsState(), badPath), true},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Core::MD5MessageDigest digest;
        // Puts the digest into a state that is neither empty nor finished, so bytes added by a
        // failing instruction would change the result.
        digest.update(reinterpret_cast<const uint8_t*>("abc"), 3);
        if (c.unknownCommand) {
            // Caught by hand because EXPECT_THROW checks only the class, and the source name is
            // wanted too.
            try {
                c.instruction->updateDigest(digest);
                ADD_FAILURE() << "no exception";
            } catch (const Core::UnreacheableCodeException& e) {
                EXPECT_EQ(e.getSourceName(), String("OutputContextInstruction"));
            }
        } else {
            EXPECT_THROW(c.instruction->updateDigest(digest), Core::NullPointerException);
        }
        // What came before is still the whole message.
        EXPECT_EQ(hex(digest.digest()), "900150983cd24fb0d6963f7d28e17f72");
    }
}

TEST(OutputContextInstruction, ColourOfAnotherClassThanItsSpaceIsRefused) {
    // An RGB colour given a CMYK space must not be read as a CMYK colour.
    SmartPtr<RGBColor> colour = new RGBColor(1, 2, 3);
    // Now the colour object and its space disagree: the space names CMYK, while the object holds
    // three RGB bytes.
    colour->setColorSpace(CMYKColor().getColorSpace());
    GraphicsState state;
    state.fill = solid(colour);
    LineInstruction line(state, 0, 0, 1, 1);
    Core::MD5MessageDigest digest;
    // The model is chosen from the space, so the class of the colour has to be checked before its
    // components are read. A mismatch is reported like an unknown command, not like a missing
    // object.
    EXPECT_THROW(line.updateDigest(digest), Core::UnreacheableCodeException);
}

}  // namespace
