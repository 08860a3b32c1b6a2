// PdfResources: names are a category prefix and a counter, unique within the stream.
#include "devices/pdf/PdfResources.h"

#include "core/Exception.h"

namespace Devices {

namespace {

// Gives each object used by a content stream a short local name, filed by category in one map per
// category from object number to name. name() fills the maps on demand and dictionary() then
// writes them out. The two arrays here are indexed by the category value, so both must keep the
// enum's order.
const char* const kKeys[] = {"/ColorSpace", "/ExtGState", "/Pattern",
                             "/Shading",    "/XObject",   "/Font"};
const char* const kPrefixes[] = {"/CS", "/GS", "/P", "/Sh", "/X", "/F"};

}  // namespace

const std::string& PdfResources::name(Category category, int object) {
    if (category < 0 || category >= kCategoryCount) {
        CORE_THROW(Core::UnreacheableCodeException(), "PdfResources");
    }
    std::map<int, std::string>& categoryNames = names[category];
    auto found = categoryNames.find(object);
    if (found != categoryNames.end()) {
        return found->second;
    }
    // The counter is the map's size before the insertion, so the second XObject becomes "/X1". It
    // stays unique because entries leave only through clear(), which restarts at 0.
    std::string text = kPrefixes[category] + std::to_string(categoryNames.size());
    return categoryNames.emplace(object, std::move(text)).first->second;
}

std::string PdfResources::dictionary() const {
    std::string out = "<<";
    for (int category = 0; category < kCategoryCount; ++category) {
        if (names[category].empty()) {
            continue;
        }
        out += kKeys[category];
        out += "<<";
        // Entries come in object-number order, not naming order.
        for (const auto& entry : names[category]) {
            out += entry.second + " " + std::to_string(entry.first) + " 0 R";
        }
        out += ">>";
    }
    out += ">>";
    return out;
}

bool PdfResources::empty() const {
    for (const auto& category : names) {
        if (!category.empty()) {
            return false;
        }
    }
    return true;
}

void PdfResources::clear() {
    for (auto& category : names) {
        category.clear();
    }
}

}  // namespace Devices
