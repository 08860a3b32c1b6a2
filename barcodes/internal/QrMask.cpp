// QrMask: rows and columns as bit sets of up to three words, so that each penalty rule is a
// handful of word operations a line: the rules along one direction work on neighbouring lines
// bit for bit, and the other direction is the same work on the transposed lines.
#include "barcodes/internal/QrMask.h"

#include "core/Exception.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Barcodes {
namespace internal {

namespace {

const char* const kSource = "QrMask";
constexpr int kMaxSize = 177;
constexpr int kMaxWords = 3;
constexpr int kMasks = 8;
constexpr int kVersions = 40;

using Line = std::array<uint64_t, kMaxWords>;
using Lines = std::array<Line, kMaxSize>;

// Counted in the register: builds for any x86-64 lack the instruction, and the library
// routine the compiler calls instead costs more.
int popcount(uint64_t word) {
    word -= (word >> 1) & 0x5555555555555555u;
    word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
    word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((word * 0x0101010101010101u) >> 56);
}

void setBit(Line& line, int index, bool value) {
    const uint64_t bit = uint64_t(1) << (index & 63);
    uint64_t& word = line[static_cast<std::size_t>(index >> 6)];
    word = value ? word | bit : word & ~bit;
}

bool bitAt(const Line& line, int index) {
    return (line[static_cast<std::size_t>(index >> 6)] >> (index & 63)) & 1;
}

// The first `count` bits set.
Line firstBits(int count) {
    Line line{};
    for (int i = 0; i < count; ++i) {
        setBit(line, i, true);
    }
    return line;
}

bool maskInverts(int mask, int row, int column) {
    switch (mask) {
        case 0: return (row + column) % 2 == 0;
        case 1: return row % 2 == 0;
        case 2: return column % 3 == 0;
        case 3: return (row + column) % 3 == 0;
        case 4: return (row / 2 + column / 3) % 2 == 0;
        case 5: return (row * column) % 2 + (row * column) % 3 == 0;
        case 6: return ((row * column) % 2 + (row * column) % 3) % 2 == 0;
        case 7: return ((row + column) % 2 + (row * column) % 3) % 2 == 0;
        default: CORE_THROW(Core::UnreacheableCodeException("QrMask"), kSource);
    }
}

// Centres of the alignment patterns along either axis.
std::vector<int> alignmentCentres(int version) {
    if (version == 1) {
        return {};
    }
    const int size = 17 + 4 * version;
    const int count = version / 7 + 2;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> centres(static_cast<std::size_t>(count));
    centres[0] = 6;
    for (int i = count - 1, at = size - 7; i >= 1; --i, at -= step) {
        centres[static_cast<std::size_t>(i)] = at;
    }
    return centres;
}

// Finder patterns with their separators and the format information beside them, timing
// patterns, alignment patterns, version information: every module no mask touches.
std::vector<uint8_t> functionModules(int version) {
    const int size = 17 + 4 * version;
    std::vector<uint8_t> function(static_cast<std::size_t>(size) * size, 0);
    auto fill = [&](int top, int left, int rows, int columns) {
        for (int r = top; r < top + rows; ++r) {
            for (int c = left; c < left + columns; ++c) {
                function[static_cast<std::size_t>(r) * size + c] = 1;
            }
        }
    };
    fill(0, 0, 9, 9);
    fill(0, size - 8, 9, 8);
    fill(size - 8, 0, 8, 9);
    fill(6, 0, 1, size);
    fill(0, 6, size, 1);
    const std::vector<int> centres = alignmentCentres(version);
    const int last = centres.empty() ? 0 : centres.back();
    for (const int row : centres) {
        for (const int column : centres) {
            const bool underFinder = (row == 6 && column == 6) || (row == 6 && column == last) ||
                                     (row == last && column == 6);
            if (!underFinder) {
                fill(row - 2, column - 2, 5, 5);
            }
        }
    }
    if (version >= 7) {
        fill(0, size - 11, 6, 3);
        fill(size - 11, 0, 3, 6);
    }
    return function;
}

// For each mask, the modules it inverts, as rows and as columns.
struct QrLayout {
    int size = 0;
    int words = 0;
    std::array<std::vector<Line>, kMasks> rows;
    std::array<std::vector<Line>, kMasks> columns;
};

std::unique_ptr<QrLayout> buildLayout(int version) {
    auto layout = std::make_unique<QrLayout>();
    const int size = 17 + 4 * version;
    layout->size = size;
    layout->words = (size + 63) / 64;
    const std::vector<uint8_t> function = functionModules(version);
    for (int mask = 0; mask < kMasks; ++mask) {
        std::vector<Line>& rows = layout->rows[static_cast<std::size_t>(mask)];
        std::vector<Line>& columns = layout->columns[static_cast<std::size_t>(mask)];
        rows.assign(static_cast<std::size_t>(size), Line{});
        columns.assign(static_cast<std::size_t>(size), Line{});
        for (int r = 0; r < size; ++r) {
            for (int c = 0; c < size; ++c) {
                if (!function[static_cast<std::size_t>(r) * size + c] && maskInverts(mask, r, c)) {
                    setBit(rows[static_cast<std::size_t>(r)], c, true);
                    setBit(columns[static_cast<std::size_t>(c)], r, true);
                }
            }
        }
    }
    return layout;
}

const QrLayout& layoutOf(int version) {
    static std::array<std::unique_ptr<QrLayout>, kVersions> layouts;
    static std::array<std::once_flag, kVersions> built;
    const std::size_t index = static_cast<std::size_t>(version - 1);
    std::call_once(built[index], [&] { layouts[index] = buildLayout(version); });
    return *layouts[index];
}

// Where Zint writes the bits of the 15-bit format information, bit 0 first: the copy around
// the top left finder, then the one split between the other two.
struct ModulePosition {
    int row, column;
};

void formatPositions(int size, ModulePosition (&near)[15], ModulePosition (&far)[15]) {
    for (int i = 0; i < 6; ++i) {
        near[i] = {i, 8};
    }
    near[6] = {7, 8};
    near[7] = {8, 8};
    near[8] = {8, 7};
    for (int i = 9; i < 15; ++i) {
        near[i] = {8, 14 - i};
    }
    for (int i = 0; i < 8; ++i) {
        far[i] = {8, size - 1 - i};
    }
    for (int i = 8; i < 15; ++i) {
        far[i] = {size - 15 + i, 8};
    }
}

// The error correction level's two bits and the mask, with their BCH check bits, masked so
// that the information is never all light.
int formatBits(int levelBits, int mask) {
    const int data = (levelBits << 3) | mask;
    int remainder = data;
    for (int i = 0; i < 10; ++i) {
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537);
    }
    return ((data << 10) | remainder) ^ 0x5412;
}

// The penalty rules for lines of `Words` words, so that the word loops unroll.
template <int Words>
struct Penalty {
    // Bit i of the result is bit i + 1 of the line.
    static uint64_t shifted(const Line& line, int w) {
        return (line[w] >> 1) | (w + 1 < Words ? line[w + 1] << 63 : 0);
    }

    // Runs of five or more alike (3 for five, one more for each further module) and
    // finder-like 1011101 patterns with four light modules before or after (40 each), along
    // the lines' order: bit i of neighbouring lines are neighbours.
    static int lines(const Lines& lines, int count, const Line& valid) {
        int penalty = 0;
        // Four light lines each side stand for the light beyond the symbol's edge.
        Line padded[kMaxSize + 8];
        for (int y = 0; y < 4; ++y) {
            padded[y] = Line{};
            padded[count + 4 + y] = Line{};
        }
        Line same[kMaxSize];
        for (int y = 0; y < count; ++y) {
            padded[y + 4] = lines[y];
            if (y + 1 < count) {
                for (int w = 0; w < Words; ++w) {
                    same[y][w] = ~(lines[y][w] ^ lines[y + 1][w]) & valid[w];
                }
            }
        }
        // A run of n >= 5 holds n - 4 windows of five alike, and its first window starts a
        // run: n - 4 + 2 = n - 2.
        for (int y = 0; y + 5 <= count; ++y) {
            for (int w = 0; w < Words; ++w) {
                const uint64_t five = same[y][w] & same[y + 1][w] & same[y + 2][w] & same[y + 3][w];
                const uint64_t first = y == 0 ? five : five & ~same[y - 1][w];
                penalty += popcount(five) + 2 * popcount(first);
            }
        }
        const Line* at = padded + 4;
        for (int y = 0; y + 7 <= count; ++y) {
            for (int w = 0; w < Words; ++w) {
                const uint64_t pattern = at[y][w] & ~at[y + 1][w] & at[y + 2][w] & at[y + 3][w] &
                                         at[y + 4][w] & ~at[y + 5][w] & at[y + 6][w];
                if (pattern == 0) {
                    continue;
                }
                const uint64_t before =
                    ~(at[y - 1][w] | at[y - 2][w] | at[y - 3][w] | at[y - 4][w]);
                const uint64_t after =
                    ~(at[y + 7][w] | at[y + 8][w] | at[y + 9][w] | at[y + 10][w]);
                penalty += 40 * popcount(pattern & (before | after));
            }
        }
        return penalty;
    }

    // 2 x 2 blocks alike (3 each) and the share of dark modules (10 for each 5 % from half).
    static int area(const Lines& rows, int size) {
        const Line inner = firstBits(size - 1);
        int penalty = 0;
        int dark = 0;
        for (int y = 0; y < size; ++y) {
            for (int w = 0; w < Words; ++w) {
                dark += popcount(rows[y][w]);
            }
            if (y + 1 == size) {
                continue;
            }
            // Bit x: module x alike in this row and the next.
            Line pair{};
            for (int w = 0; w < Words; ++w) {
                pair[w] = ~(rows[y][w] ^ rows[y + 1][w]);
            }
            for (int w = 0; w < Words; ++w) {
                const uint64_t across = ~(rows[y][w] ^ shifted(rows[y], w));
                penalty += 3 * popcount(pair[w] & shifted(pair, w) & across & inner[w]);
            }
        }
        // The same arithmetic as Zint's, so that a share on a boundary falls the same way.
        const double percentage = (100.0 * dark) / (static_cast<double>(size) * size);
        return penalty + 10 * static_cast<int>(std::fabs(percentage - 50.0) / 5.0);
    }

    static int of(const Lines& rows, const Lines& columns, int size) {
        const Line valid = firstBits(size);
        return lines(rows, size, valid) + lines(columns, size, valid) + area(rows, size);
    }
};

int penaltyOf(const Lines& rows, const Lines& columns, int size) {
    switch ((size + 63) / 64) {
        case 1: return Penalty<1>::of(rows, columns, size);
        case 2: return Penalty<2>::of(rows, columns, size);
        default: return Penalty<3>::of(rows, columns, size);
    }
}

void readLines(const ModuleGrid& grid, Lines& rows, Lines& columns) {
    const int size = grid.rows;
    for (int y = 0; y < size; ++y) {
        rows[y] = Line{};
        columns[y] = Line{};
    }
    for (int y = 0; y < size; ++y) {
        const uint8_t* row = &grid.dark[static_cast<std::size_t>(y) * size];
        const uint64_t rowBit = uint64_t(1) << (y & 63);
        for (int x = 0; x < size; ++x) {
            const uint64_t dark = row[x] != 0 ? 1 : 0;
            rows[y][x >> 6] |= dark << (x & 63);
            columns[x][y >> 6] |= dark * rowBit;
        }
    }
}

void checkGrid(const ModuleGrid& grid) {
    const int size = grid.rows;
    if (size != grid.columns || size < 21 || size > kMaxSize || (size - 17) % 4 != 0 ||
        grid.dark.size() != static_cast<std::size_t>(size) * size) {
        CORE_THROW(Core::Exception("QR Code: " + std::to_string(grid.rows) + " x " +
                                   std::to_string(grid.columns) +
                                   " modules is not the size of a QR Code symbol"),
                   kSource);
    }
}

}  // namespace

int qrPenalty(const ModuleGrid& grid) {
    checkGrid(grid);
    Lines rows;
    Lines columns;
    readLines(grid, rows, columns);
    return penaltyOf(rows, columns, grid.rows);
}

int chooseQrMask(ModuleGrid& grid) {
    checkGrid(grid);
    const int size = grid.rows;
    const QrLayout& layout = layoutOf((size - 17) / 4);
    const int words = layout.words;
    Lines plainRows;
    Lines plainColumns;
    readLines(grid, plainRows, plainColumns);

    ModulePosition near[15];
    ModulePosition far[15];
    formatPositions(size, near, far);
    int format = 0;
    for (int i = 0; i < 15; ++i) {
        format |= static_cast<int>(bitAt(plainRows[near[i].row], near[i].column)) << i;
    }
    const int information = (format ^ 0x5412) >> 10;
    if ((information & 7) != kQrEncodingMask) {
        CORE_THROW(Core::Exception("QR Code: the encoder did not apply the data mask asked of it "
                                   "(format information " +
                                   std::to_string(format) + ")"),
                   kSource);
    }
    const int levelBits = information >> 3;

    // The symbol without a mask; the format information is rewritten below for each mask.
    const std::vector<Line>& encodedRows = layout.rows[kQrEncodingMask];
    const std::vector<Line>& encodedColumns = layout.columns[kQrEncodingMask];
    for (int y = 0; y < size; ++y) {
        for (int w = 0; w < words; ++w) {
            plainRows[y][w] ^= encodedRows[static_cast<std::size_t>(y)][w];
            plainColumns[y][w] ^= encodedColumns[static_cast<std::size_t>(y)][w];
        }
    }

    // Zeroed, so that the words past the symbol's width are defined when lines are copied.
    Lines rows{};
    Lines columns{};
    Lines bestRows{};
    int best = -1;
    int bestPenalty = 0;
    for (int mask = 0; mask < kMasks; ++mask) {
        const std::vector<Line>& maskRows = layout.rows[static_cast<std::size_t>(mask)];
        const std::vector<Line>& maskColumns = layout.columns[static_cast<std::size_t>(mask)];
        for (int y = 0; y < size; ++y) {
            for (int w = 0; w < words; ++w) {
                rows[y][w] = plainRows[y][w] ^ maskRows[static_cast<std::size_t>(y)][w];
                columns[y][w] = plainColumns[y][w] ^ maskColumns[static_cast<std::size_t>(y)][w];
            }
        }
        const int bits = formatBits(levelBits, mask);
        for (int i = 0; i < 15; ++i) {
            const bool dark = (bits >> i) & 1;
            for (const ModulePosition& p : {near[i], far[i]}) {
                setBit(rows[p.row], p.column, dark);
                setBit(columns[p.column], p.row, dark);
            }
        }
        const int penalty = penaltyOf(rows, columns, size);
        if (best < 0 || penalty < bestPenalty) {
            best = mask;
            bestPenalty = penalty;
            std::copy(rows.begin(), rows.begin() + size, bestRows.begin());
        }
    }
    for (int y = 0; y < size; ++y) {
        uint8_t* row = &grid.dark[static_cast<std::size_t>(y) * size];
        for (int x = 0; x < size; ++x) {
            row[x] = bitAt(bestRows[y], x) ? 1 : 0;
        }
    }
    return best;
}

}  // namespace internal
}  // namespace Barcodes
