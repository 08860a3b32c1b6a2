// StaticContentDigest: state records packed once per state, call records of a few words each,
// and the check at the end of the page that the state objects still hold what was packed.
#include "drawing/render/StaticContentDigest.h"

#include "core/Exception.h"
#include "drawing/color/ICCColorSpace.h"
#include "drawing/paint/GradientBrush.h"
#include "drawing/paint/LinearGradientBrush.h"
#include "drawing/paint/RadialGradientBrush.h"
#include "drawing/paint/ImageBrush.h"
#include "drawing/paint/PatternBrush.h"
#include "drawing/raster/Image.h"
#include "drawing/render/internal/DigestWriter.h"

#include <cstring>
#include <string>

namespace Drawing {

using Core::SmartPtr;

namespace {

using internal::DigestWriter;
using internal::VectorSink;

// Writes over bytes already in place: the transform of a state record copied from the last.
class FixedSink {
public:
    explicit FixedSink(uint8_t* target) : at(target) {}
    void write(const uint8_t* source, std::size_t count) {
        std::memcpy(at, source, count);
        at += count;
    }
    void commit() {}

private:
    uint8_t* at;
};

// Each record starts with its kind, and every part of variable length with its count, so that
// two pages have the same bytes only when they draw the same.
enum RecordKind : uint8_t {
    RecordLine = 1,
    RecordRect = 2,
    RecordEllipse = 3,
    RecordPath = 4,
    RecordText = 5,
    RecordImage = 6,
    RecordObject3D = 7,
    RecordMediaObject = 8,
    RecordDocumentFragment = 9,
    RecordState = 10,
};

constexpr uint32_t kNullPath = 0xFFFFFFFFu;

// Little-endian whatever the host's order; compilers make each one store.
inline uint8_t* put32(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
    at[2] = static_cast<uint8_t>(value >> 16);
    at[3] = static_cast<uint8_t>(value >> 24);
    return at + 4;
}
inline uint8_t* putFloat(uint8_t* at, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return put32(at, bits);
}
inline uint8_t* putUnits(uint8_t* at, const std::u16string& units) {
    at = put32(at, static_cast<uint32_t>(units.size()));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (!units.empty()) {
        std::memcpy(at, units.data(), units.size() * 2);
    }
    return at + units.size() * 2;
#else
    for (char16_t unit : units) {
        at[0] = static_cast<uint8_t>(unit & 0xFFu);
        at[1] = static_cast<uint8_t>((unit >> 8) & 0xFFu);
        at += 2;
    }
    return at;
#endif
}
inline std::size_t unitsSize(const std::u16string& units) {
    return 4 + units.size() * 2;
}

template <class W>
void putDouble(W& out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    out.putInt(static_cast<int32_t>(static_cast<uint32_t>(bits)));
    out.putInt(static_cast<int32_t>(static_cast<uint32_t>(bits >> 32)));
}

// What changes a colour's output beyond the bytes of the instruction digest, which keep CMYK in
// whole percents and only the type of the other spaces. By the space type first: that answers
// for the library's own classes without a cast.
template <class W>
void writeColorIdentity(W& out, const Color& color) {
    switch (internal::colorSpaceTypeOf(color)) {
        case ColorSpaceTypeCMYK: {
            const CMYKColor& cmyk = internal::requireColorClass<CMYKColor>(color);
            putDouble(out, cmyk.getC());
            putDouble(out, cmyk.getM());
            putDouble(out, cmyk.getY());
            putDouble(out, cmyk.getK());
            return;
        }
        case ColorSpaceTypeRGB:
        case ColorSpaceTypeGrayScale: return;
        default: break;
    }
    if (const auto* spot = dynamic_cast<const SpotColor*>(&color)) {
        out.putString(spot->getHashKey());
        out.putFloat(spot->getTint());
    } else if (const auto* icc = dynamic_cast<const ICCColor*>(&color)) {
        const SmartPtr<ColorSpace> space = icc->getColorSpace();
        const auto* profile = dynamic_cast<const ICCColorSpace*>(space.get());
        out.putString(profile == nullptr ? Core::String() : profile->getHashKey());
        out.putByte(icc->getColorCount());
        for (uint8_t i = 0; i < icc->getColorCount(); ++i) {
            out.putFloat(icc->getColor(i));
        }
        out.putByte(icc->getFallBackR());
        out.putByte(icc->getFallBackG());
        out.putByte(icc->getFallBackB());
    } else if (dynamic_cast<const IndexedColor*>(&color) != nullptr ||
               dynamic_cast<const MonochromeColor*>(&color) != nullptr) {
        // The entry or level as it is drawn.
        const SmartPtr<Color> rgb = color.toRGB();
        if (const auto* value = dynamic_cast<const RGBColor*>(rgb.get())) {
            out.putByte(value->getR());
            out.putByte(value->getG());
            out.putByte(value->getB());
        }
    }
}

// A gradient's geometry, stops, matrix, spread and units, as the values themselves: its hash
// key formats each number, which costs more than the rest of a page's identity together.
template <class W>
void writeGradientIdentity(W& out, const GradientBrush& gradient) {
    if (const auto* linear = dynamic_cast<const LinearGradientBrush*>(&gradient)) {
        for (float value : {linear->getX1(), linear->getY1(), linear->getX2(), linear->getY2()}) {
            out.putFloat(value);
        }
    } else if (const auto* radial = dynamic_cast<const RadialGradientBrush*>(&gradient)) {
        for (float value : {radial->getCenterX(), radial->getCenterY(), radial->getRadiusX(),
                            radial->getRadiusY()}) {
            out.putFloat(value);
        }
    } else {
        // A gradient of another class is known by its key alone.
        out.putString(gradient.getHashKey());
    }
    const Core::Vector<StopPoint>& stops = gradient.getStops();
    out.putInt(static_cast<int32_t>(stops.size()));
    for (const StopPoint& stop : stops) {
        out.putFloat(stop.getOffset());
        out.putFloat(stop.getOpacity());
        const SmartPtr<Color> color = stop.getColor();
        if (color.isNull()) {
            out.putInt(-1);
            continue;
        }
        // As a solid brush's colour enters: its digest bytes, then what those leave out.
        internal::writeColor(out, color);
        writeColorIdentity(out, *color);
    }
    internal::writeMatrix(out, gradient.getMatrix());
    out.putInt(static_cast<int32_t>(gradient.getSpreadMethod()));
    out.putInt(static_cast<int32_t>(gradient.getUnits()));
}

// What changes a brush's output beyond its type, opacity and solid colour.
template <class W>
void writeBrushIdentity(W& out, const Brush* brush) {
    if (brush == nullptr) {
        out.putByte(0);
        return;
    }
    out.putByte(1);
    out.putBool(brush->getOverprint());
    out.putInt(brush->getFillMode());
    const BrushType type = brush->getBrushType();
    if (type == BrushTypeSolidColor) {
        // The state's own bytes have already refused a solid brush of another class or without
        // a colour.
        const auto* solid = internal::isExactly<SolidColorBrush>(*brush)
                                ? static_cast<const SolidColorBrush*>(brush)
                                : dynamic_cast<const SolidColorBrush*>(brush);
        writeColorIdentity(out, *solid->getColor());
    } else if (const auto* gradient = dynamic_cast<const GradientBrush*>(brush)) {
        writeGradientIdentity(out, *gradient);
    } else if (const auto* pattern = dynamic_cast<const PatternBrush*>(brush)) {
        // The key stands for the cell's content, which lives in the device and cannot be read
        // back: a pattern made anew may hold another cell of the same size, so it is another
        // layer. Copies keep the key and share the layer.
        out.putString(pattern->getHashKey());
        out.putFloat(pattern->getWidth());
        out.putFloat(pattern->getHeight());
        internal::writeMatrix(out, pattern->getMatrix());
    } else if (const auto* image = dynamic_cast<const ImageBrush*>(brush)) {
        const SmartPtr<Image> picture = image->getImage();
        out.putString(picture.isNull() ? Core::String() : picture->getHashKey());
        for (const RectF& box : {image->getViewBox(), image->getViewPort()}) {
            out.putFloat(box.x);
            out.putFloat(box.y);
            out.putFloat(box.width);
            out.putFloat(box.height);
        }
        out.putInt(image->getViewBoxUnits());
        out.putInt(image->getViewPortUnits());
        out.putInt(image->getTileMode());
        internal::writeMatrix(out, image->getMatrix());
    }
}

// A state record: the bytes the instruction digest holds for the state, then what they leave
// out: which parts are present, where each clip path ends, the stroke's geometry, and the
// brushes' and colours' own identity.
void packState(const GraphicsState& state, std::vector<uint8_t>& target) {
    DigestWriter<VectorSink> out(target);
    internal::writeState(out, state);
    out.putByte(static_cast<uint8_t>((state.stroke.isNull() ? 0 : 1) |
                                     (state.fill.isNull() ? 0 : 2) |
                                     (state.font.isNull() ? 0 : 4)));
    out.putInt(static_cast<int32_t>(state.clip.size()));
    for (const SmartPtr<Path>& clipPath : state.clip) {
        out.putInt(clipPath.isNull() ? -1 : static_cast<int32_t>(clipPath->getCommandCount()));
    }
    if (const Stroke* stroke = state.stroke.get()) {
        out.putFloat(stroke->getThickness());
        out.putFloat(stroke->getDashOffset());
        out.putInt(stroke->getDashCap());
        out.putInt(stroke->getStartLineCap());
        out.putInt(stroke->getEndLineCap());
        out.putInt(stroke->getLineJoin());
        out.putFloat(stroke->getMiterLimit());
        const Core::Vector<float> dashes = stroke->getDashArray();
        out.putInt(static_cast<int32_t>(dashes.size()));
        for (float dash : dashes) {
            out.putFloat(dash);
        }
        writeBrushIdentity(out, stroke->getBrush().get());
    }
    writeBrushIdentity(out, state.fill.get());
    out.commit();
}

// Call records
// ============
// Each writes the record's kind and the call's arguments. Whatever can throw is asked before
// anything is written.

// Lines and ellipses: the four floats.
template <class I>
void writeFourFloats(StaticDigest& bytes, const I& i, RecordKind kind) {
    uint8_t* at = bytes.append(17);
    *at++ = kind;
    at = putFloat(at, i.x1);
    at = putFloat(at, i.y1);
    at = putFloat(at, i.x2);
    putFloat(at, i.y2);
}

void writeCall(StaticDigest& bytes, const LineInstruction& i) {
    writeFourFloats(bytes, i, RecordLine);
}

void writeCall(StaticDigest& bytes, const RectInstruction& i) {
    uint8_t* at = bytes.append(25);
    *at++ = RecordRect;
    at = putFloat(at, i.x);
    at = putFloat(at, i.y);
    at = putFloat(at, i.width);
    at = putFloat(at, i.height);
    at = putFloat(at, i.rx);
    putFloat(at, i.ry);
}

void writeCall(StaticDigest& bytes, const EllipseInstruction& i) {
    writeFourFloats(bytes, i, RecordEllipse);
}

void writeCall(StaticDigest& bytes, const PathInstruction& i) {
    if (i.path.isNull()) {
        uint8_t* at = bytes.append(5);
        *at++ = RecordPath;
        put32(at, kNullPath);
        return;
    }
    const Path& path = *i.path;
    const unsigned int count = path.getCommandCount();
    // Written in one pass into room for the longest commands; what is left over is given back.
    const std::size_t mark = bytes.size();
    uint8_t* at = bytes.append(5 + static_cast<std::size_t>(count) * 28);
    const uint8_t* const start = at;
    *at++ = RecordPath;
    at = put32(at, count);
    for (unsigned int c = 0; c < count; ++c) {
        const PathCommand& command = path.getCommandAt(c);
        at = put32(at, static_cast<uint32_t>(command.type));
        switch (command.type) {
            case PathCommandMoveTo:
            case PathCommandLineTo:
                at = putFloat(at, command.x);
                at = putFloat(at, command.y);
                break;
            case PathCommandCurveTo:
                at = putFloat(at, command.x);
                at = putFloat(at, command.y);
                at = putFloat(at, command.x1);
                at = putFloat(at, command.y1);
                at = putFloat(at, command.x2);
                at = putFloat(at, command.y2);
                break;
            case PathCommandClosePath:
            case PathCommandUndefined: break;
            default:
                bytes.truncate(mark);
                CORE_THROW(Core::UnreacheableCodeException("Unknown path command type"),
                           internal::kDigestSource);
        }
    }
    bytes.truncate(mark + static_cast<std::size_t>(at - start));
}

// Unlike the instruction digest, the length is kept: devices draw that many characters.
void writeCall(StaticDigest& bytes, const TextInstruction& i) {
    const std::u16string& units = i.text.units16();
    uint8_t* at = bytes.append(1 + 4 + unitsSize(units) + 13);
    *at++ = RecordText;
    at = put32(at, static_cast<uint32_t>(i.length));
    at = putUnits(at, units);
    at = putFloat(at, i.x);
    at = putFloat(at, i.y);
    at = putFloat(at, i.extent);
    *at = i.flag ? 1 : 0;
}

void writeCall(StaticDigest& bytes, const ImageInstruction& i) {
    const Core::String key = internal::requireObject(i.image, "The image is null").getHashKey();
    uint8_t* at = bytes.append(1 + unitsSize(key.units16()) + 20);
    *at++ = RecordImage;
    at = putUnits(at, key.units16());
    at = putFloat(at, i.x);
    at = putFloat(at, i.y);
    at = putFloat(at, i.width);
    at = putFloat(at, i.height);
    put32(at, static_cast<uint32_t>(i.frame));
}

template <class I>
void writePlacedObject(StaticDigest& bytes, const I& i, RecordKind kind, const char* missing) {
    const Core::String key = internal::requireObject(i.object, missing).getHashKey();
    uint8_t* at = bytes.append(1 + unitsSize(key.units16()) + 16);
    *at++ = kind;
    at = putUnits(at, key.units16());
    at = putFloat(at, i.x);
    at = putFloat(at, i.y);
    at = putFloat(at, i.width);
    putFloat(at, i.height);
}

void writeCall(StaticDigest& bytes, const Object3DInstruction& i) {
    writePlacedObject(bytes, i, RecordObject3D, "The 3D object is null");
}

void writeCall(StaticDigest& bytes, const MediaObjectInstruction& i) {
    writePlacedObject(bytes, i, RecordMediaObject, "The media object is null");
}

void writeCall(StaticDigest& bytes, const DocumentFragmentInstruction& i) {
    const Core::String key =
        internal::requireObject(i.fragment, "The fragment is null").getHashKey();
    uint8_t* at = bytes.append(1 + unitsSize(key.units16()));
    *at++ = RecordDocumentFragment;
    putUnits(at, key.units16());
}

// The state objects by their pointers: the values behind them are checked once, at the end of
// the page.
bool sameObjects(const GraphicsState& a, const GraphicsState& b) {
    if (a.stroke.get() != b.stroke.get() || a.fill.get() != b.fill.get() ||
        a.font.get() != b.font.get() || a.clip.size() != b.clip.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.clip.size(); ++i) {
        if (a.clip[i].get() != b.clip[i].get()) {
            return false;
        }
    }
    return true;
}

// The transform is held by value, so its bits say all.
bool sameTransform(const Matrix& a, const Matrix& b) {
    static_assert(sizeof(Matrix) == 6 * sizeof(float), "a matrix is its six elements");
    return std::memcmp(&a, &b, sizeof(Matrix)) == 0;
}

}  // namespace

void StaticContentDigest::reset() {
    bytes.reset();
    stateCount = 0;
}

bool StaticContentDigest::continuesState(const GraphicsState& state) const {
    if (stateCount == 0) {
        return false;
    }
    const GraphicsState& last = states[stateCount - 1].state;
    return sameTransform(last.transform, state.transform) && sameObjects(last, state);
}

void StaticContentDigest::addState(const GraphicsState& state) {
    // Under the objects of the last record only the transform changed: its bytes are those of
    // the last record with the new transform, and the objects are checked with the last record.
    const StateRecord* last = stateCount != 0 ? &states[stateCount - 1] : nullptr;
    const bool sameAsLast = last != nullptr && sameObjects(last->state, state);
    std::size_t length;
    if (sameAsLast) {
        length = last->length;
    } else {
        // Packed aside first: a state that cannot be packed leaves the page as it was.
        scratch.clear();
        packState(state, scratch);
        length = scratch.size();
    }
    if (stateCount == states.size()) {
        states.emplace_back();
        last = stateCount != 0 ? &states[stateCount - 1] : nullptr;
    }
    StateRecord& record = states[stateCount];
    assignState(record.state, state);
    uint8_t* at = bytes.append(5 + length);
    *at++ = RecordState;
    at = put32(at, static_cast<uint32_t>(length));
    if (sameAsLast) {
        std::memcpy(at, bytes.data() + last->offset, length);
        DigestWriter<FixedSink> transform(at);
        internal::writeMatrix(transform, state.transform);
        transform.commit();
    } else {
        std::memcpy(at, scratch.data(), length);
    }
    record.offset = static_cast<std::size_t>(at - bytes.data());
    record.length = length;
    record.checked = !sameAsLast;
    ++stateCount;
}

template <class T>
void StaticContentDigest::add(const T& instruction) {
    const std::size_t mark = bytes.size();
    const std::size_t statesBefore = stateCount;
    if (!continuesState(instruction.state)) {
        addState(instruction.state);
    }
    try {
        writeCall(bytes, instruction);
    } catch (...) {
        // The call is not recorded, so neither is the state it brought.
        bytes.truncate(mark);
        stateCount = statesBefore;
        throw;
    }
}

template void StaticContentDigest::add(const LineInstruction&);
template void StaticContentDigest::add(const RectInstruction&);
template void StaticContentDigest::add(const EllipseInstruction&);
template void StaticContentDigest::add(const PathInstruction&);
template void StaticContentDigest::add(const TextInstruction&);
template void StaticContentDigest::add(const ImageInstruction&);
template void StaticContentDigest::add(const Object3DInstruction&);
template void StaticContentDigest::add(const MediaObjectInstruction&);
template void StaticContentDigest::add(const DocumentFragmentInstruction&);

bool StaticContentDigest::statesHold() {
    for (std::size_t i = 0; i < stateCount; ++i) {
        const StateRecord& record = states[i];
        if (!record.checked) {
            continue;
        }
        scratch.clear();
        try {
            packState(record.state, scratch);
        } catch (const Core::Exception&) {
            // Changed so far that it no longer packs (a stroke's brush taken away): changed.
            return false;
        }
        if (scratch.size() != record.length ||
            std::memcmp(scratch.data(), bytes.data() + record.offset, record.length) != 0) {
            return false;
        }
    }
    return true;
}

bool StaticContentDigest::digest(uint8_t out[16]) {
    const bool held = statesHold();
    if (held) {
        bytes.digest(out);
    }
    reset();
    return held;
}

}  // namespace Drawing
