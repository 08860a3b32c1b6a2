// TraceOutputContext: an output device that draws nothing and writes one readable line per call
// it receives, for debugging what a layout engine and a render context send to a device.
#ifndef DRAWING_TRACEOUTPUTCONTEXT_H
#define DRAWING_TRACEOUTPUTCONTEXT_H

#include "core/SmartPtr.h"
#include "core/String.h"
#include "core/Vector.h"
#include "drawing/Export.h"
#include "drawing/render/IOutputContext.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace Drawing {

class Color;

/// Writes every call as a line such as `drawRectangle(0, 0, 100, 40, 0, 0)` or
/// `setFill(solid(opacity 0.5, rgb(255, 255, 255)))`. Fragments it creates are named
/// "fragment1", "fragment2", ... in creation order and write to the same stream, each line
/// after their name and ": ". Numbers print as the shortest text that reads back the same.
class DRAWING_API TraceOutputContext : public IOutputContext {
public:
    /// Writes to `out`, which must outlive this device and its fragments. `outputType` is the
    /// answer of `getOutputType`.
    explicit TraceOutputContext(std::ostream& out, int outputType = 0);
    ~TraceOutputContext() override;

    int getOutputType() override;
    void startDocument() override;
    void endDocument() override;
    void startPage(const SizeF& size) override;
    void endPage() override;
    void setStroke(Core::SmartPtr<Stroke> stroke) override;
    void setFill(Core::SmartPtr<Brush> fill) override;
    void setClip(const Core::Vector<Core::SmartPtr<Path>>& clip) override;
    void setTransform(const Matrix& transform) override;
    void drawLine(float x1, float y1, float x2, float y2) override;
    void drawRectangle(float x, float y, float width, float height, float rx, float ry) override;
    void drawEllipse(float x1, float y1, float x2, float y2) override;
    void drawPath(Core::SmartPtr<Path> path) override;
    void setFont(Core::SmartPtr<Font> font) override;
    void drawText(
        const Core::String& text, int length, float x, float y, float extent, bool flag) override;
    void drawImage(Core::SmartPtr<Image> image,
                   float x,
                   float y,
                   float width,
                   float height,
                   int frame) override;
    void draw3DObject(
        Core::SmartPtr<Object3D> object, float x, float y, float width, float height) override;
    void drawMediaObject(
        Core::SmartPtr<MediaObject> object, float x, float y, float width, float height) override;
    /// A new trace device of the same kind, named after its creation order.
    Core::SmartPtr<IOutputContext> createDocumentFragment(float width, float height) override;
    void drawDocumentFragment(Core::SmartPtr<IOutputContext> fragment) override;
    /// True when `device` created this fragment.
    bool isFragmentOf(Core::SmartPtr<IOutputContext> device) override;
    /// The key set with `setHashKey`; by default the name ("" for a device, "fragment1", ...).
    Core::String getHashKey() override;
    void beginMarkedContent(const Core::String& tag) override;
    void endMarkedContent() override;
    void setProperty(const DrawingProperty& property) override;
    void addMetadata(Core::SmartPtr<Metadata> metadata) override;

    /// "" for a device made by the public constructor, "fragment<n>" for fragments.
    const std::string& getName() const { return name; }
    /// Replaces the answer of `getHashKey`, to stand for fragments with the same content.
    void setHashKey(const Core::String& key) { hashKey = key; }

    // The text of the values in the lines, for anything else that wants to print them alike.

    /// Shortest round-trip text: "1", "0.5", "-2.25".
    static std::string formatNumber(float value);
    /// The six elements in storage order, separated by ", ".
    static std::string formatMatrix(const Matrix& matrix);
    /// "rgb(r, g, b)", "cmyk(c, m, y, k)", "gray(g)", "spot(name, tint)", "icc(c0, ...)",
    /// "indexed", "monochrome" or "null".
    static std::string formatColor(const Core::SmartPtr<Color>& color);
    /// "solid(opacity o, colour)", "linear(opacity o, [offset colour, ...])", "radial(...)",
    /// "image(opacity o)", "pattern(opacity o, key k)" or "null".
    static std::string formatBrush(const Core::SmartPtr<Brush>& brush);
    /// "stroke(width w, opacity o, brush)" or "null".
    static std::string formatStroke(const Core::SmartPtr<Stroke>& stroke);
    /// "family, size" with ", bold" and ", italic" as they apply, or "null".
    static std::string formatFont(const Core::SmartPtr<Font>& font);
    /// The commands as "M x y", "L x y", "C x1 y1 x2 y2 x y", "Z" separated by spaces; "null".
    static std::string formatPath(const Core::SmartPtr<Path>& path);
    /// "[path; path; ...]"; "[]" for no clipping.
    static std::string formatClip(const Core::Vector<Core::SmartPtr<Path>>& clip);
    /// "image(width x height)" from the pixel size, or "null".
    static std::string formatImage(const Core::SmartPtr<Image>& image);
    /// The text in double quotes, in UTF-8.
    static std::string formatText(const Core::String& text);

protected:
    /// A device that writes nowhere; a subclass overrides `writeLine` to keep the lines.
    explicit TraceOutputContext(int outputType);
    /// Receives each line without its name; here written to the stream with the name in front.
    virtual void writeLine(const std::string& line);
    /// The object `createDocumentFragment` returns, named `fragmentName`; a subclass returns
    /// its own kind. The default writes to this device's stream.
    virtual Core::SmartPtr<TraceOutputContext> makeFragment(float width,
                                                            float height,
                                                            const std::string& fragmentName);
    /// The name of a device, as `drawDocumentFragment` prints it.
    static std::string nameOf(const Core::SmartPtr<IOutputContext>& device);

private:
    std::ostream* out;
    int outputType;
    std::string name;
    Core::String hashKey;
    /// The device that created this fragment, not held (a fragment outliving it is fine).
    const IOutputContext* creator;
    /// Shared by a device and all fragments made from it, so that names are unique.
    std::shared_ptr<int> fragmentCounter;
};

}  // namespace Drawing

#endif  // DRAWING_TRACEOUTPUTCONTEXT_H
