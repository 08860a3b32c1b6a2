/*
 * Turns raw image rows into PNG-filtered rows, each led by its filter type byte. filterImage walks
 * the image and hands each row with the raw row above it to filterRow, which applies one given
 * filter or, for the adaptive choice, runs filterWith for the candidates and compares them by
 * filterCost. Differences are taken modulo 256, so a reader can undo them by adding. The rows
 * above and to the left are read unfiltered, so the output must not overwrite the input.
 */
#include "codecs/PngRowFilter.h"

#include "core/Exception.h"

#include <cstdlib>
#include <cstring>

namespace Codecs {

namespace {

const char* const kSource = "PngRowFilter";

// Picks whichever of left (a), up (b) and upper left (c) is nearest to a + b - c. For 10, 20 and
// 12 the estimate is 18, at distances 8, 2 and 6, so 20 wins. Ties go to a, then b; a PNG reader
// uses the same order, and another one would corrupt the row.
uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<uint8_t>(a);
    }
    return static_cast<uint8_t>(pb <= pc ? b : c);
}

void filterWith(PngFilter filter,
                const uint8_t* row,
                const uint8_t* up,
                std::size_t count,
                std::size_t bpp,
                uint8_t* out) {
    // The type byte is the distance from PngFilterNone, so the enumerators must keep PNG's order,
    // with None as 0.
    out[0] = static_cast<uint8_t>(filter - PngFilterNone);
    uint8_t* d = out + 1;
    switch (filter) {
        case PngFilterNone: std::memcpy(d, row, count); break;
        case PngFilterSub:
            for (std::size_t i = 0; i < count; ++i) {
                // The first bpp bytes have no pixel to their left, which counts as 0.
                d[i] = static_cast<uint8_t>(row[i] - (i >= bpp ? row[i - bpp] : 0));
            }
            break;
        case PngFilterUp:
            for (std::size_t i = 0; i < count; ++i) {
                d[i] = static_cast<uint8_t>(row[i] - up[i]);
            }
            break;
        case PngFilterAverage:
            for (std::size_t i = 0; i < count; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                // The sum is formed in int to keep its ninth bit: 200 and 100 average to 150,
                // where an 8-bit sum would wrap.
                d[i] = static_cast<uint8_t>(row[i] - ((left + up[i]) >> 1));
            }
            break;
        case PngFilterPaeth:
            for (std::size_t i = 0; i < count; ++i) {
                const int left = i >= bpp ? row[i - bpp] : 0;
                const int upLeft = i >= bpp ? up[i - bpp] : 0;
                d[i] = static_cast<uint8_t>(row[i] - paeth(left, up[i], upLeft));
            }
            break;
        default:
            CORE_THROW(Core::UnreacheableCodeException("PngRowFilter: no such row filter"),
                       kSource);
    }
}

// The usual heuristic: bytes read as signed, the smaller their absolute sum the better.
uint64_t filterCost(const uint8_t* filtered, std::size_t count) {
    uint64_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // A byte of 255 counts as 1 and 128 as 128; widening to int first lets abs take -128.
        sum += static_cast<uint64_t>(std::abs(static_cast<int>(static_cast<int8_t>(filtered[i]))));
    }
    return sum;
}

}  // namespace

void PngRowFilter::filterRow(PngFilter filter,
                             const uint8_t* row,
                             const uint8_t* up,
                             std::size_t count,
                             std::size_t bpp,
                             uint8_t* out,
                             uint8_t* trial) {
    if (filter != PngFilterAdaptive) {
        filterWith(filter, row, up, count, bpp, out);
        return;
    }
    uint64_t best = UINT64_MAX;
    // None goes first and beats the initial maximum, so out is filled in any case. A cost of 0
    // cannot be improved, which ends the loop early.
    for (int f = PngFilterNone; f <= PngFilterPaeth && best > 0; ++f) {
        filterWith(static_cast<PngFilter>(f), row, up, count, bpp, trial);
        const uint64_t cost = filterCost(trial + 1, count);
        if (cost < best) {
            best = cost;
            std::memcpy(out, trial, count + 1);
        }
    }
}

std::vector<uint8_t> PngRowFilter::filterImage(const uint8_t* data,
                                               std::size_t rowBytes,
                                               std::size_t rows,
                                               std::size_t bpp) {
    const std::size_t stride = rowBytes + 1;
    std::vector<uint8_t> out(stride * rows);
    const std::vector<uint8_t> zeros(rowBytes);
    std::vector<uint8_t> trial(stride);
    for (std::size_t y = 0; y < rows; ++y) {
        const uint8_t* row = data + y * rowBytes;
        // Points to the raw row in data, not to its filtered form in out.
        const uint8_t* up = y > 0 ? row - rowBytes : zeros.data();
        filterRow(PngFilterAdaptive, row, up, rowBytes, bpp, out.data() + y * stride, trial.data());
    }
    return out;
}

}  // namespace Codecs
