// RecordingOutputContext: a test device that keeps every call it receives as a line of text (the
// trace format of TraceOutputContext), so tests compare whole call sequences. Its fragments are
// recording devices too, each with its own lines.
#ifndef TESTS_SUPPORT_RECORDINGOUTPUTCONTEXT_H
#define TESTS_SUPPORT_RECORDINGOUTPUTCONTEXT_H

#include "core/SmartPtr.h"
#include "core/Vector.h"
#include "drawing/document/Metadata.h"
#include "drawing/paint/Brush.h"
#include "drawing/path/Path.h"
#include "drawing/raster/Image.h"
#include "drawing/render/TraceOutputContext.h"

#include <string>
#include <vector>

class RecordingOutputContext : public Drawing::TraceOutputContext {
public:
    /// `outputType` is the answer of `getOutputType`.
    explicit RecordingOutputContext(int outputType = 0);

    /// Every line so far, in order.
    const std::vector<std::string>& calls() const { return lines; }
    /// The lines without the state pushes and without queries (getOutputType, getHashKey,
    /// isFragmentOf): the drawing and lifecycle calls alone.
    std::vector<std::string> drawingCalls() const;
    /// Forgets the lines and the kept objects.
    void clear();

    /// The `occurrence`-th next call whose operation is `operation` (for example "drawImage")
    /// is recorded and then throws `Core::Exception`; once only.
    void failOn(const std::string& operation, int occurrence = 1) {
        failingOperation = operation;
        failingOccurrence = occurrence;
    }

    /// The fragments made by `createDocumentFragment`, in order.
    const std::vector<Core::SmartPtr<RecordingOutputContext>>& fragments() const {
        return madeFragments;
    }

    // The objects received, for identity checks.
    std::vector<Core::SmartPtr<Drawing::Image>> images;
    std::vector<Core::SmartPtr<Drawing::Brush>> fills;
    std::vector<Core::SmartPtr<Drawing::Path>> paths;
    std::vector<Core::SmartPtr<Drawing::Metadata>> metadata;

    void setFill(Core::SmartPtr<Drawing::Brush> fill) override;
    void drawPath(Core::SmartPtr<Drawing::Path> path) override;
    void drawImage(Core::SmartPtr<Drawing::Image> image,
                   float x,
                   float y,
                   float width,
                   float height,
                   int frame) override;
    void addMetadata(Core::SmartPtr<Drawing::Metadata> newMetadata) override;

protected:
    void writeLine(const std::string& line) override;
    Core::SmartPtr<Drawing::TraceOutputContext> makeFragment(float width,
                                                             float height,
                                                             const std::string& name) override;

private:
    int kind;
    std::vector<std::string> lines;
    std::string failingOperation;
    int failingOccurrence = 0;
    std::vector<Core::SmartPtr<RecordingOutputContext>> madeFragments;
};

#endif  // TESTS_SUPPORT_RECORDINGOUTPUTCONTEXT_H
