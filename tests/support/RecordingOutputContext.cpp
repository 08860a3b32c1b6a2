#include "tests/support/RecordingOutputContext.h"

#include "core/Exception.h"
#include "drawing/document/Metadata.h"
#include "drawing/paint/Brush.h"
#include "drawing/path/Path.h"
#include "drawing/raster/Image.h"

namespace {

std::string operationOf(const std::string& line) {
    return line.substr(0, line.find('('));
}

bool isStatePush(const std::string& operation) {
    return operation == "setTransform" || operation == "setFont" || operation == "setFill" ||
           operation == "setStroke" || operation == "setClip";
}

bool isQuery(const std::string& operation) {
    return operation == "getOutputType" || operation == "getHashKey" || operation == "isFragmentOf";
}

}  // namespace

RecordingOutputContext::RecordingOutputContext(int outputType)
    : Drawing::TraceOutputContext(outputType), kind(outputType) {}

std::vector<std::string> RecordingOutputContext::drawingCalls() const {
    std::vector<std::string> result;
    for (const std::string& line : lines) {
        const std::string operation = operationOf(line);
        if (!isStatePush(operation) && !isQuery(operation)) {
            result.push_back(line);
        }
    }
    return result;
}

void RecordingOutputContext::clear() {
    lines.clear();
    images.clear();
    fills.clear();
    paths.clear();
    metadata.clear();
}

void RecordingOutputContext::writeLine(const std::string& line) {
    lines.push_back(line);
    if (!failingOperation.empty() && operationOf(line) == failingOperation &&
        --failingOccurrence == 0) {
        failingOperation.clear();
        Core::throwException(Core::Exception("The recording device was told to fail here"));
    }
}

Core::SmartPtr<Drawing::TraceOutputContext> RecordingOutputContext::makeFragment(
    float, float, const std::string&) {
    Core::SmartPtr<RecordingOutputContext> fragment = new RecordingOutputContext(kind);
    madeFragments.push_back(fragment);
    return fragment;
}

void RecordingOutputContext::setFill(Core::SmartPtr<Drawing::Brush> fill) {
    fills.push_back(fill);
    TraceOutputContext::setFill(fill);
}

void RecordingOutputContext::drawPath(Core::SmartPtr<Drawing::Path> path) {
    paths.push_back(path);
    TraceOutputContext::drawPath(path);
}

void RecordingOutputContext::drawImage(
    Core::SmartPtr<Drawing::Image> image, float x, float y, float width, float height, int frame) {
    images.push_back(image);
    TraceOutputContext::drawImage(image, x, y, width, height, frame);
}

void RecordingOutputContext::addMetadata(Core::SmartPtr<Drawing::Metadata> newMetadata) {
    metadata.push_back(newMetadata);
    TraceOutputContext::addMetadata(newMetadata);
}
