// BidiOrder: the Unicode bidi algorithm's rule L2, which turns runs of resolved levels from
// text order into drawing order. The shaper orders the stretches of a run with it, and the
// paragraph layout the runs of each line.
#ifndef FONTS_BIDIORDER_H
#define FONTS_BIDIORDER_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fonts {

/// Reorders `items` (in text order, each at the level `levelOf` gives) into drawing order:
/// from the highest level down to the lowest odd one, every stretch of items at that level or
/// above is reversed.
template <class T, class LevelOf>
void reorderByLevels(std::vector<T>& items, LevelOf levelOf) {
    uint8_t highest = 0;
    uint8_t lowestOdd = 255;
    for (const T& item : items) {
        const uint8_t level = levelOf(item);
        highest = std::max(highest, level);
        if ((level & 1) != 0) {
            lowestOdd = std::min(lowestOdd, level);
        }
    }
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (std::size_t i = 0; i < items.size();) {
            if (levelOf(items[i]) < level) {
                ++i;
                continue;
            }
            std::size_t end = i;
            while (end < items.size() && levelOf(items[end]) >= level) {
                ++end;
            }
            std::reverse(items.begin() + static_cast<std::ptrdiff_t>(i),
                         items.begin() + static_cast<std::ptrdiff_t>(end));
            i = end;
        }
    }
}

}  // namespace Fonts

#endif  // FONTS_BIDIORDER_H
