// ShapedRunFront: one thread's own copies of the runs its shapers handed out lately, found by
// the request itself (shaper, font, text, extent): a hit takes no lock, resolves no font and
// touches no reference count that another thread touches.
#ifndef FONTS_INTERNAL_SHAPEDRUNFRONT_H
#define FONTS_INTERNAL_SHAPEDRUNFRONT_H

#include "core/SmartPtr.h"
#include "drawing/text/Font.h"

#include "fonts/ShapedRun.h"
#include "fonts/ShapedRunCache.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace Fonts {
namespace internal {

/// Each copy holds the lease of the run the shared cache keeps and is given up once the lease
/// is over, so the front never keeps what the cache let go; within its budget it is an LRU.
class ShapedRunFront {
public:
    /// What one thread keeps at most: a few hundred of a page's runs.
    static constexpr std::size_t kBudget = 256u << 10;

    /// This thread's front.
    static ShapedRunFront& local();

    ShapedRunFront() = default;
    ShapedRunFront(const ShapedRunFront&) = delete;
    ShapedRunFront& operator=(const ShapedRunFront&) = delete;

    /// The copy kept for the request, made the most recent, and its use noted on the lease;
    /// null when there is none or its lease is over (then it is dropped).
    const Core::SmartPtr<ShapedRun>* find(uint64_t shaper,
                                          const Drawing::Font& font,
                                          const std::u16string& text,
                                          float extent);
    /// True when a run of this size would be kept.
    static bool keeps(const ShapedRun& run);
    /// Keeps `run` for the request while `lease` lasts, dropping the least recently used
    /// copies to stay in budget; does nothing for a null lease or a run `keeps` refuses.
    void insert(uint64_t shaper,
                const Drawing::Font& font,
                const std::u16string& text,
                float extent,
                const Core::SmartPtr<ShapedRun>& run,
                const Core::SmartPtr<ShapedRunCache::Lease>& lease);

    std::size_t getByteSize() const { return bytes; }
    std::size_t getRunCount() const { return entries.size(); }

private:
    struct Key {
        uint64_t shaper = 0;
        Drawing::Font font;
        std::u16string text;
        float extent = 0;
        std::size_t hash = 0;

        bool operator==(const Key& other) const;
    };
    struct Entry {
        Key key;
        Core::SmartPtr<ShapedRun> run;
        Core::SmartPtr<ShapedRunCache::Lease> lease;
        std::size_t bytes;
    };
    using List = std::list<Entry>;
    // The index points at the keys inside the list's entries, which never move.
    struct KeyRefHash {
        std::size_t operator()(const Key* key) const noexcept { return key->hash; }
    };
    struct KeyRefEqual {
        bool operator()(const Key* a, const Key* b) const { return *a == *b; }
    };

    // Fills `probe` with the request, in storage kept from lookup to lookup.
    void setProbe(uint64_t shaper,
                  const Drawing::Font& font,
                  const std::u16string& text,
                  float extent);
    void erase(List::iterator entry);

    List entries;
    std::unordered_map<const Key*, List::iterator, KeyRefHash, KeyRefEqual> index;
    std::size_t bytes = 0;
    Key probe;
};

}  // namespace internal
}  // namespace Fonts

#endif  // FONTS_INTERNAL_SHAPEDRUNFRONT_H
