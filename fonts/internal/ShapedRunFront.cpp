// ShapedRunFront: a list in recency order and an index into it, used by one thread only, so
// neither needs a lock; the leases are the only state it shares.
#include "fonts/internal/ShapedRunFront.h"

#include "fonts/internal/HashSupport.h"

#include <functional>
#include <iterator>

namespace Fonts {
namespace internal {

namespace {

// The text a thread's probe keeps room for between lookups.
const std::size_t kKeptProbeUnits = 4096;

}  // namespace

bool ShapedRunFront::Key::operator==(const Key& other) const {
    // Extents compare by their bits, as the shared cache's keys do.
    return hash == other.hash && shaper == other.shaper && bitsOf(extent) == bitsOf(other.extent) &&
           text == other.text && font == other.font;
}

ShapedRunFront& ShapedRunFront::local() {
    static thread_local ShapedRunFront front;
    return front;
}

void ShapedRunFront::setProbe(uint64_t shaper,
                              const Drawing::Font& font,
                              const std::u16string& text,
                              float extent) {
    probe.shaper = shaper;
    probe.font = font;
    probe.text = text;
    probe.extent = extent;
    // The font's key holds its family, weight and style; equal fonts have equal keys.
    std::size_t h = std::hash<std::u16string>()(text);
    h = mixHash(h, std::hash<std::u16string>()(font.getHashKey().units16()));
    h = mixHash(h, bitsOf(font.getFontSize()));
    h = mixHash(h, bitsOf(extent));
    probe.hash = mixHash(h, static_cast<std::size_t>(shaper));
}

const Core::SmartPtr<ShapedRun>* ShapedRunFront::find(uint64_t shaper,
                                                      const Drawing::Font& font,
                                                      const std::u16string& text,
                                                      float extent) {
    setProbe(shaper, font, text, extent);
    if (probe.text.capacity() > kKeptProbeUnits) {
        // One very long run does not pin its memory to the thread; it is not kept anyway.
        std::u16string().swap(probe.text);
        return nullptr;
    }
    const auto found = index.find(&probe);
    if (found == index.end()) {
        return nullptr;
    }
    const List::iterator entry = found->second;
    if (entry->lease->isOver()) {
        erase(entry);
        return nullptr;
    }
    entry->lease->markUsed();
    entries.splice(entries.begin(), entries, entry);
    return &entry->run;
}

bool ShapedRunFront::keeps(const ShapedRun& run) {
    return run.getByteSize() <= kBudget / 16 && run.getText().units16().size() <= kKeptProbeUnits;
}

void ShapedRunFront::insert(uint64_t shaper,
                            const Drawing::Font& font,
                            const std::u16string& text,
                            float extent,
                            const Core::SmartPtr<ShapedRun>& run,
                            const Core::SmartPtr<ShapedRunCache::Lease>& lease) {
    if (lease.isNull() || run.isNull() || !keeps(*run) || text.size() > kKeptProbeUnits) {
        return;
    }
    setProbe(shaper, font, text, extent);
    const auto found = index.find(&probe);
    if (found != index.end()) {
        erase(found->second);
    }
    entries.push_front(Entry{probe, run, lease, 0});
    Entry& entry = entries.front();
    // The key's text and the font's family and key, besides the run and the entry.
    entry.bytes = run->getByteSize() + sizeof(Entry) +
                  (entry.key.text.capacity() + 2 * font.getHashKey().length()) * sizeof(char16_t);
    const std::size_t size = entry.bytes;
    index.emplace(&entries.front().key, entries.begin());
    bytes += size;
    while (bytes > kBudget) {
        erase(std::prev(entries.end()));
    }
}

void ShapedRunFront::erase(List::iterator entry) {
    bytes -= entry->bytes;
    index.erase(&entry->key);
    entries.erase(entry);
}

}  // namespace internal
}  // namespace Fonts
