// The raster inner loops. Exactness rules every line here: each float or double result comes
// from the same operations, in the same order and precision, as in RasterReference, so the
// vector forms only run several pixels or channels side by side. The library is compiled
// without contraction, and the AVX2 forms are built for AVX2 alone (no FMA), so no product is
// ever fused into a sum.
#include "drawing/raster/kernels/RasterKernels.h"

#include "drawing/color/internal/CMYKCorners.h"
#include "drawing/color/internal/ColorBytes.h"
#include "drawing/raster/kernels/RasterReference.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#define DRAWING_KERNELS_X86 1
#include <immintrin.h>
#define DRAWING_TARGET_AVX2 __attribute__((target("avx2")))
#endif

namespace Drawing {
namespace internal {
namespace kernels {

namespace {

std::atomic<bool> avx2Enabled{true};

bool processorHasAVX2() {
#if defined(DRAWING_KERNELS_X86)
    static const bool has = __builtin_cpu_supports("avx2") != 0;
    return has;
#else
    return false;
#endif
}

}  // namespace

bool useAVX2() {
    return processorHasAVX2() && avx2Enabled.load(std::memory_order_relaxed);
}

void setAVX2Enabled(bool enabled) {
    avx2Enabled.store(enabled, std::memory_order_relaxed);
}

// B-spline resampling
// ===================

namespace {

// The four taps of one target column or row: clamped source indices and kernel weights, the
// same values the plain form computes for every pixel.
struct Taps {
    std::vector<int32_t> index;  // 4 per target position
    std::vector<float> weight;   // 4 per target position
    std::vector<int32_t> first;  // the first tap's index before clamping
};

int clampIndex(int value, int size) {
    if (value < 0) {
        return 0;
    }
    if (value >= size) {
        return size - 1;
    }
    return value;
}

// Columns weigh kernel(dx - n), rows kernel(m - dy), for n, m = -1 .. 2.
Taps splineTaps(int sourceSize, int targetSize, bool columns) {
    Taps taps;
    taps.index.resize(static_cast<std::size_t>(targetSize) * 4);
    taps.weight.resize(static_cast<std::size_t>(targetSize) * 4);
    taps.first.resize(static_cast<std::size_t>(targetSize));
    const float scale = static_cast<float>(sourceSize) / static_cast<float>(targetSize);
    for (int i = 0; i < targetSize; ++i) {
        const float f = static_cast<float>(i) * scale - 0.5f;
        const float floorF = std::floor(f);
        const int base = static_cast<int>(floorF);
        const float fraction = f - floorF;
        taps.first[static_cast<std::size_t>(i)] = base - 1;
        for (int t = 0; t < 4; ++t) {
            const int n = t - 1;
            const std::size_t at = static_cast<std::size_t>(i) * 4 + t;
            taps.index[at] = clampIndex(base + n, sourceSize);
            taps.weight[at] = columns ? reference::kernelBSpline(fraction - static_cast<float>(n))
                                      : reference::kernelBSpline(static_cast<float>(n) - fraction);
        }
    }
    return taps;
}

inline uint8_t byteOfSum(float sum) {
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(sum)) & 0xFFu);
}

// Target columns [begin, end) of one target row, any channel count: rows m outer, columns n
// inner, each weight the float product of the column and the row weight, as the plain form sums.
// `Pixels` target pixels are summed side by side, so that their additions overlap.
template <unsigned int C, int Pixels>
inline void splinePixels(const uint8_t* const rows[4],
                         const float rowWeights[4],
                         const Taps& columns,
                         uint8_t* out,
                         int x) {
    float sums[Pixels][C];
    for (int i = 0; i < Pixels; ++i) {
        for (unsigned int c = 0; c < C; ++c) {
            sums[i][c] = 0.0f;
        }
    }
    for (int m = 0; m < 4; ++m) {
        for (int n = 0; n < 4; ++n) {
            for (int i = 0; i < Pixels; ++i) {
                const std::size_t at = static_cast<std::size_t>(x + i) * 4 + n;
                const float weight = columns.weight[at] * rowWeights[m];
                const uint8_t* p = rows[m] + static_cast<std::size_t>(columns.index[at]) * C;
                for (unsigned int c = 0; c < C; ++c) {
                    sums[i][c] += weight * static_cast<float>(p[c]);
                }
            }
        }
    }
    for (int i = 0; i < Pixels; ++i) {
        for (unsigned int c = 0; c < C; ++c) {
            out[static_cast<std::size_t>(x + i) * C + c] = byteOfSum(sums[i][c]);
        }
    }
}

template <unsigned int C>
void splineRowPortable(const uint8_t* const rows[4],
                       const float rowWeights[4],
                       const Taps& columns,
                       uint8_t* out,
                       int begin,
                       int end) {
    int x = begin;
    for (; x + 4 <= end; x += 4) {
        splinePixels<C, 4>(rows, rowWeights, columns, out, x);
    }
    for (; x < end; ++x) {
        splinePixels<C, 1>(rows, rowWeights, columns, out, x);
    }
}

#if defined(DRAWING_KERNELS_X86)
// Padding of the float rows: every position's first tap lies at most one column before the
// source and its last at most two after it (see `paddedStarts`).
constexpr int kPad = 2;
constexpr int kFloatRowsMaxWidth = 1 << 20;

// One source row as floats, four a pixel (three-channel pixels get a zero fourth lane, computed
// and dropped), with the edge pixels repeated `kPad` times on each side. Clamping a tap to the
// row then reads the same value as stepping into the padding, so every position's four taps are
// four adjacent pixels, and each source row is converted once however many target rows read it.
template <unsigned int C>
DRAWING_TARGET_AVX2 void floatRow(const uint8_t* row, int width, float* out) {
    float* pixels = out + 4 * kPad;
    int x = 0;
    // Two pixels from one 8-byte read, which must stay inside the row.
    for (; static_cast<std::size_t>(x) * C + 8 <= static_cast<std::size_t>(width) * C; x += 2) {
        __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + x * C));
        if (C == 3) {
            bytes = _mm_shuffle_epi8(
                bytes, _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1));
        }
        _mm256_storeu_ps(pixels + 4 * x, _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(bytes)));
    }
    for (; x < width; ++x) {
        for (unsigned int c = 0; c < 4; ++c) {
            pixels[4 * x + c] = c < C ? static_cast<float>(row[x * C + c]) : 0.0f;
        }
    }
    for (int i = 0; i < kPad; ++i) {
        std::memcpy(out + 4 * i, pixels, 4 * sizeof(float));
        std::memcpy(pixels + 4 * (width + i), pixels + 4 * (width - 1), 4 * sizeof(float));
    }
}

// The float rows the current target row reads, kept while later target rows read them too.
// Target rows read source rows in increasing order, four at a time, so four slots suffice.
template <unsigned int C>
class FloatRows {
public:
    FloatRows(const uint8_t* source, int sourceWidth)
        : source(source),
          sourceWidth(sourceWidth),
          stride(4 * (static_cast<std::size_t>(sourceWidth) + 2 * kPad)),
          data(4 * stride) {}

    // Points `rows` at the float forms of source rows `index[0 .. 3]`.
    DRAWING_TARGET_AVX2 void select(const int32_t* index, const float* rows[4]) {
        bool kept[4] = {false, false, false, false};
        int slotOf[4] = {-1, -1, -1, -1};
        for (int m = 0; m < 4; ++m) {
            for (int slot = 0; slot < 4; ++slot) {
                if (key[slot] == index[m]) {
                    slotOf[m] = slot;
                    kept[slot] = true;
                }
            }
        }
        for (int m = 0; m < 4; ++m) {
            if (slotOf[m] >= 0) {
                continue;
            }
            int slot = 0;
            while (kept[slot]) {
                ++slot;
            }
            key[slot] = index[m];
            kept[slot] = true;
            floatRow<C>(source + static_cast<std::size_t>(index[m]) * sourceWidth * C, sourceWidth,
                        &data[static_cast<std::size_t>(slot) * stride]);
            for (int later = m; later < 4; ++later) {
                if (index[later] == index[m]) {
                    slotOf[later] = slot;
                }
            }
        }
        for (int m = 0; m < 4; ++m) {
            rows[m] = &data[static_cast<std::size_t>(slotOf[m]) * stride];
        }
    }

private:
    const uint8_t* source;
    int sourceWidth;
    std::size_t stride;
    std::vector<float> data;
    int32_t key[4] = {-1, -1, -1, -1};
};

// The padded column of each position's first tap, or an empty table when some position's taps
// reach past the padding (possible only for sources millions of pixels wide, where float
// positions lose their fraction).
std::vector<int32_t> paddedStarts(const Taps& columns, int sourceWidth, int width) {
    std::vector<int32_t> starts(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const int32_t start = columns.first[static_cast<std::size_t>(x)] + kPad;
        if (start < 0 || start + 3 >= sourceWidth + 2 * kPad) {
            return {};
        }
        starts[static_cast<std::size_t>(x)] = start;
    }
    return starts;
}

// Adds tap `N` of a pair of positions to their sums: each pixel's weight spread over its four
// lanes, times the tap's values, pixel `first` in the low lanes and `second` in the high ones.
template <int N>
DRAWING_TARGET_AVX2 inline __m256 addTap(__m256 sum,
                                         __m256 weights,
                                         const float* first,
                                         const float* second) {
    const __m256 values = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(first + 4 * N)),
                                               _mm_loadu_ps(second + 4 * N), 1);
    return _mm256_add_ps(sum, _mm256_mul_ps(_mm256_permute_ps(weights, N * 0x55), values));
}

// Three or four channels, eight target pixels a step in four vectors: lanes 0-3 of the first
// are pixel x, lanes 4-7 pixel x + 1, and so on. Each lane runs the plain form's sequence of
// products and sums for its own channel; four sums in flight hide the latency of the additions.
// The weight products column x row are made for both pixels of a pair in one multiplication.
template <unsigned int C>
DRAWING_TARGET_AVX2 void splineRowFloatAVX2(const float* const rows[4],
                                            const uint8_t* const byteRows[4],
                                            const float rowWeights[4],
                                            const Taps& columns,
                                            const int32_t* starts,
                                            uint8_t* out,
                                            int width) {
    constexpr int kPairs = 4;
    const __m256i lowBytes =
        _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 4, 8, 12,
                         -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
    int x = 0;
    for (; x + 2 * kPairs <= width; x += 2 * kPairs) {
        __m256 sum[kPairs];
        __m256 both[kPairs];
        for (int p = 0; p < kPairs; ++p) {
            sum[p] = _mm256_setzero_ps();
            both[p] = _mm256_loadu_ps(&columns.weight[static_cast<std::size_t>(x + 2 * p) * 4]);
        }
        for (int m = 0; m < 4; ++m) {
            const __m256 rowWeight = _mm256_set1_ps(rowWeights[m]);
            for (int p = 0; p < kPairs; ++p) {
                const __m256 weights = _mm256_mul_ps(both[p], rowWeight);
                const float* first = rows[m] + 4 * static_cast<std::size_t>(starts[x + 2 * p]);
                const float* second = rows[m] + 4 * static_cast<std::size_t>(starts[x + 2 * p + 1]);
                sum[p] = addTap<0>(sum[p], weights, first, second);
                sum[p] = addTap<1>(sum[p], weights, first, second);
                sum[p] = addTap<2>(sum[p], weights, first, second);
                sum[p] = addTap<3>(sum[p], weights, first, second);
            }
        }
        // Truncation toward zero, then the low byte of each 32-bit lane.
        for (int p = 0; p < kPairs; ++p) {
            const __m256i bytes = _mm256_shuffle_epi8(_mm256_cvttps_epi32(sum[p]), lowBytes);
            const uint32_t first = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 0));
            const uint32_t second = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 4));
            std::memcpy(out + static_cast<std::size_t>(x + 2 * p) * C, &first, C);
            std::memcpy(out + static_cast<std::size_t>(x + 2 * p + 1) * C, &second, C);
        }
    }
    splineRowPortable<C>(byteRows, rowWeights, columns, out, x, width);
}

// One or two channels, eight target pixels a step, one pixel per lane (two vectors for two
// channels). The taps are gathered as words from the source row; a word may reach three bytes
// past the pixel, so blocks whose words could leave the buffer take the portable form.
template <unsigned int C>
DRAWING_TARGET_AVX2 void splineRowGatherAVX2(const uint8_t* const rows[4],
                                             const float rowWeights[4],
                                             const Taps& columns,
                                             const int32_t* transposedIndex,
                                             const float* transposedWeight,
                                             const int32_t* blockLast,
                                             int width,
                                             const uint8_t* end,
                                             uint8_t* out) {
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        bool inside = true;
        for (int m = 0; m < 4; ++m) {
            if (rows[m] + static_cast<std::size_t>(blockLast[x / 8]) * C + 4 > end) {
                inside = false;
            }
        }
        if (!inside) {
            splineRowPortable<C>(rows, rowWeights, columns, out, x, x + 8);
            continue;
        }
        // No clamped tap in the block: the four taps of a pixel are 4 x C consecutive bytes,
        // read as C words per row, tap n at byte n x C. Gathers are slow on processors that
        // microcode them, so they serve only the blocks at the clamped edges.
        alignas(32) int32_t firstTap[8];
        const __m256i first =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(transposedIndex + x));
        const __m256i last =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(transposedIndex + 3 * width + x));
        const bool consecutive =
            _mm256_movemask_epi8(
                _mm256_cmpeq_epi32(_mm256_sub_epi32(last, first), _mm256_set1_epi32(3 * C))) == -1;
        _mm256_store_si256(reinterpret_cast<__m256i*>(firstTap), first);
        __m256 sum0 = _mm256_setzero_ps();
        __m256 sum1 = _mm256_setzero_ps();
        for (int m = 0; m < 4; ++m) {
            const __m256 rowWeight = _mm256_set1_ps(rowWeights[m]);
            const int* row = reinterpret_cast<const int*>(rows[m]);
            __m256i rowWords[C] = {};
            if (consecutive) {
                for (unsigned int word = 0; word < C; ++word) {
                    int32_t w[8];
                    for (int i = 0; i < 8; ++i) {
                        std::memcpy(&w[i], rows[m] + firstTap[i] + 4 * word, 4);
                    }
                    rowWords[word] =
                        _mm256_setr_epi32(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
                }
            }
            for (int n = 0; n < 4; ++n) {
                const std::size_t at =
                    static_cast<std::size_t>(n) * static_cast<std::size_t>(width) + x;
                const __m256 weight =
                    _mm256_mul_ps(_mm256_loadu_ps(transposedWeight + at), rowWeight);
                const int byteOfTap = n * static_cast<int>(C);
                const __m256i words =
                    consecutive ? _mm256_srl_epi32(rowWords[byteOfTap / 4],
                                                   _mm_cvtsi32_si128(8 * (byteOfTap % 4)))
                                : _mm256_i32gather_epi32(
                                      row,
                                      _mm256_loadu_si256(
                                          reinterpret_cast<const __m256i*>(transposedIndex + at)),
                                      1);
                const __m256 first = _mm256_cvtepi32_ps(_mm256_and_si256(words, byteMask));
                sum0 = _mm256_add_ps(sum0, _mm256_mul_ps(weight, first));
                if (C == 2) {
                    const __m256 second =
                        _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(words, 8), byteMask));
                    sum1 = _mm256_add_ps(sum1, _mm256_mul_ps(weight, second));
                }
            }
        }
        alignas(32) int32_t values[2][8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(values[0]), _mm256_cvttps_epi32(sum0));
        _mm256_store_si256(reinterpret_cast<__m256i*>(values[1]), _mm256_cvttps_epi32(sum1));
        for (int i = 0; i < 8; ++i) {
            for (unsigned int c = 0; c < C; ++c) {
                out[static_cast<std::size_t>(x + i) * C + c] =
                    static_cast<uint8_t>(static_cast<uint32_t>(values[c][i]) & 0xFFu);
            }
        }
    }
    splineRowPortable<C>(rows, rowWeights, columns, out, x, width);
}
#endif

template <unsigned int C>
void resampleBSplineAs(const uint8_t* source,
                       int sourceWidth,
                       int sourceHeight,
                       uint8_t* target,
                       int width,
                       int height) {
    const Taps columns = splineTaps(sourceWidth, width, true);
    const Taps rowTaps = splineTaps(sourceHeight, height, false);
    const std::size_t sourceRow = static_cast<std::size_t>(sourceWidth) * C;
    const std::size_t targetRow = static_cast<std::size_t>(width) * C;
    const uint8_t* end = source + sourceRow * static_cast<std::size_t>(sourceHeight);
#if defined(DRAWING_KERNELS_X86)
    const bool vector = useAVX2() && C <= 4;
    // The gathering form reads the taps column-major: byte offsets and weights of tap n for
    // every target column, and the last source column each block of eight reaches.
    std::vector<int32_t> transposedIndex;
    std::vector<float> transposedWeight;
    std::vector<int32_t> blockLast;
    // The float form reads each position's first tap in the padded float rows. Its four rows
    // take 64 bytes a source pixel, so sources wider than a million pixels, whose rows would
    // take more than 64 MiB, are left to the portable form.
    std::vector<int32_t> starts;
    if (vector && (C == 3 || C == 4) && sourceWidth <= kFloatRowsMaxWidth) {
        starts = paddedStarts(columns, sourceWidth, width);
    }
    FloatRows<C> floatRows(source, starts.empty() ? 0 : sourceWidth);
    if (vector && C <= 2) {
        transposedIndex.resize(static_cast<std::size_t>(width) * 4);
        transposedWeight.resize(static_cast<std::size_t>(width) * 4);
        blockLast.assign(static_cast<std::size_t>(width) / 8 + 1, 0);
        for (int x = 0; x < width; ++x) {
            for (int n = 0; n < 4; ++n) {
                const std::size_t from = static_cast<std::size_t>(x) * 4 + n;
                const std::size_t to = static_cast<std::size_t>(n) * width + x;
                transposedIndex[to] = columns.index[from] * static_cast<int32_t>(C);
                transposedWeight[to] = columns.weight[from];
                int32_t& last = blockLast[static_cast<std::size_t>(x) / 8];
                last = std::max(last, columns.index[from]);
            }
        }
    }
#endif
    for (int y = 0; y < height; ++y) {
        const uint8_t* rows[4];
        float rowWeights[4];
        for (int m = 0; m < 4; ++m) {
            const std::size_t at = static_cast<std::size_t>(y) * 4 + m;
            rows[m] = source + static_cast<std::size_t>(rowTaps.index[at]) * sourceRow;
            rowWeights[m] = rowTaps.weight[at];
        }
        uint8_t* out = target + static_cast<std::size_t>(y) * targetRow;
#if defined(DRAWING_KERNELS_X86)
        if (vector) {
            if constexpr (C == 3 || C == 4) {
                if (!starts.empty()) {
                    const float* values[4];
                    floatRows.select(&rowTaps.index[static_cast<std::size_t>(y) * 4], values);
                    splineRowFloatAVX2<C>(values, rows, rowWeights, columns, starts.data(), out,
                                          width);
                    continue;
                }
            } else if constexpr (C <= 2) {
                splineRowGatherAVX2<C>(rows, rowWeights, columns, transposedIndex.data(),
                                       transposedWeight.data(), blockLast.data(), width, end, out);
                continue;
            }
        }
#endif
        (void)end;
        splineRowPortable<C>(rows, rowWeights, columns, out, 0, width);
    }
}

}  // namespace

void resampleBSpline(const uint8_t* source,
                     int sourceWidth,
                     int sourceHeight,
                     unsigned int channels,
                     uint8_t* target,
                     int width,
                     int height) {
    switch (channels) {
        case 1:
            resampleBSplineAs<1>(source, sourceWidth, sourceHeight, target, width, height);
            break;
        case 2:
            resampleBSplineAs<2>(source, sourceWidth, sourceHeight, target, width, height);
            break;
        case 3:
            resampleBSplineAs<3>(source, sourceWidth, sourceHeight, target, width, height);
            break;
        case 4:
            resampleBSplineAs<4>(source, sourceWidth, sourceHeight, target, width, height);
            break;
        case 5:
            resampleBSplineAs<5>(source, sourceWidth, sourceHeight, target, width, height);
            break;
        default: break;  // callers pass only the layouts above
    }
}

bool resampleNearest(const uint8_t* source,
                     int sourceWidth,
                     int sourceHeight,
                     unsigned int channels,
                     uint8_t* target,
                     int width,
                     int height) {
    const float sx = static_cast<float>(sourceWidth) / static_cast<float>(width);
    const float sy = static_cast<float>(sourceHeight) / static_cast<float>(height);
    std::vector<std::size_t> columnOffsets(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) {
        const int column = static_cast<int>(static_cast<float>(x) * sx);
        if (column >= sourceWidth) {
            return false;
        }
        columnOffsets[static_cast<std::size_t>(x)] = static_cast<std::size_t>(column) * channels;
    }
    if (static_cast<int>(static_cast<float>(height - 1) * sy) >= sourceHeight) {
        return false;
    }
    const std::size_t sourceRow = static_cast<std::size_t>(sourceWidth) * channels;
    uint8_t* out = target;
    for (int y = 0; y < height; ++y) {
        const uint8_t* row =
            source +
            static_cast<std::size_t>(static_cast<int>(static_cast<float>(y) * sy)) * sourceRow;
        for (int x = 0; x < width; ++x) {
            std::memcpy(out, row + columnOffsets[static_cast<std::size_t>(x)], channels);
            out += channels;
        }
    }
    return true;
}

// CMYK to RGB
// ===========

namespace {

// The corner colours of Color::CMYKtoRGB, one table for both.
constexpr const internal::CMYKCorner (&kCorners)[16] = internal::kCMYKCorners;

// v / 255 for every byte, the share each channel enters the weights with.
struct ShareTable {
    double share[256];
    ShareTable() {
        for (int v = 0; v < 256; ++v) {
            share[v] = v / 255.0;
        }
    }
};
const ShareTable& shares() {
    static const ShareTable table;
    return table;
}

// The 16 corner weights of the plain form, ((wc x wm) x wy) x wk, each product computed once
// and shared by the corners it leads to; terms whose corner value is 0 add +0 to a non-negative
// sum and are left out.
inline void cmykPixel(const double* share,
                      uint8_t c,
                      uint8_t m,
                      uint8_t y,
                      uint8_t k,
                      uint8_t& r,
                      uint8_t& g,
                      uint8_t& b) {
    const double full[4] = {share[c], share[m], share[y], share[k]};
    const double none[4] = {1 - full[0], 1 - full[1], 1 - full[2], 1 - full[3]};
    double cm[4];
    cm[0] = none[0] * none[1];
    cm[1] = none[0] * full[1];
    cm[2] = full[0] * none[1];
    cm[3] = full[0] * full[1];
    double cmy[8];
    for (int i = 0; i < 4; ++i) {
        cmy[2 * i] = cm[i] * none[2];
        cmy[2 * i + 1] = cm[i] * full[2];
    }
    double w[16];
    for (int i = 0; i < 8; ++i) {
        w[2 * i] = cmy[i] * none[3];
        w[2 * i + 1] = cmy[i] * full[3];
    }
    double sumR = 0;
    double sumG = 0;
    double sumB = 0;
    for (int corner = 0; corner < 16; ++corner) {
        if (kCorners[corner].r != 0) {
            sumR += w[corner] * kCorners[corner].r;
        }
        if (kCorners[corner].g != 0) {
            sumG += w[corner] * kCorners[corner].g;
        }
        if (kCorners[corner].b != 0) {
            sumB += w[corner] * kCorners[corner].b;
        }
    }
    r = unitToByte(sumR);
    g = unitToByte(sumG);
    b = unitToByte(sumB);
}

#if defined(DRAWING_KERNELS_X86)
// Adds corner `Corner`'s weighted colour to the three sums; a channel whose corner value is 0
// adds +0 to a non-negative sum and is left out.
template <int Corner>
DRAWING_TARGET_AVX2 inline void addCorner(__m256d w, __m256d sums[3]) {
    if constexpr (kCorners[Corner].r != 0) {
        sums[0] = _mm256_add_pd(sums[0], _mm256_mul_pd(w, _mm256_set1_pd(kCorners[Corner].r)));
    }
    if constexpr (kCorners[Corner].g != 0) {
        sums[1] = _mm256_add_pd(sums[1], _mm256_mul_pd(w, _mm256_set1_pd(kCorners[Corner].g)));
    }
    if constexpr (kCorners[Corner].b != 0) {
        sums[2] = _mm256_add_pd(sums[2], _mm256_mul_pd(w, _mm256_set1_pd(kCorners[Corner].b)));
    }
}

// The four corners that share the (c, m) product `cm`, in the plain order: y then k, each
// weight ((wc x wm) x wy) x wk. Only the sums and the current products are live.
template <int Group>
DRAWING_TARGET_AVX2 inline void cornerGroup(__m256d cm,
                                            const __m256d none[4],
                                            const __m256d full[4],
                                            __m256d sums[3]) {
    const __m256d cmy0 = _mm256_mul_pd(cm, none[2]);
    const __m256d cmy1 = _mm256_mul_pd(cm, full[2]);
    addCorner<4 * Group>(_mm256_mul_pd(cmy0, none[3]), sums);
    addCorner<4 * Group + 1>(_mm256_mul_pd(cmy0, full[3]), sums);
    addCorner<4 * Group + 2>(_mm256_mul_pd(cmy1, none[3]), sums);
    addCorner<4 * Group + 3>(_mm256_mul_pd(cmy1, full[3]), sums);
}

// The float estimate: the same corner sums in single precision, eight pixels a step. Against
// the double sums of the plain form each weight, a product of four factors of absolute error
// at most 1.5e-7, is off by at most 1.5e-7 times the other factors' products; over the 16
// corners those products add up to 8, and the roundings of the products, the corner colours
// and the sums add less than 1.3e-6 more, so the estimate of a channel times 255 lies within
// 255 x 2.5e-6 < 7e-4 of the plain form's. Where it lies at least kEstimateMargin from every
// whole number, and so from the clamps at 0 and 255, both truncate to the same byte; the
// other pixels are computed again in double.
constexpr float kEstimateMargin = 2e-3f;

template <int Corner>
DRAWING_TARGET_AVX2 inline void addCornerEstimate(__m256 w, __m256 sums[3]) {
    if constexpr (kCorners[Corner].r != 0) {
        sums[0] = _mm256_add_ps(
            sums[0], _mm256_mul_ps(w, _mm256_set1_ps(static_cast<float>(kCorners[Corner].r))));
    }
    if constexpr (kCorners[Corner].g != 0) {
        sums[1] = _mm256_add_ps(
            sums[1], _mm256_mul_ps(w, _mm256_set1_ps(static_cast<float>(kCorners[Corner].g))));
    }
    if constexpr (kCorners[Corner].b != 0) {
        sums[2] = _mm256_add_ps(
            sums[2], _mm256_mul_ps(w, _mm256_set1_ps(static_cast<float>(kCorners[Corner].b))));
    }
}

template <int Group>
DRAWING_TARGET_AVX2 inline void cornerGroupEstimate(__m256 cm,
                                                    const __m256 none[4],
                                                    const __m256 full[4],
                                                    __m256 sums[3]) {
    const __m256 cmy0 = _mm256_mul_ps(cm, none[2]);
    const __m256 cmy1 = _mm256_mul_ps(cm, full[2]);
    addCornerEstimate<4 * Group>(_mm256_mul_ps(cmy0, none[3]), sums);
    addCornerEstimate<4 * Group + 1>(_mm256_mul_ps(cmy0, full[3]), sums);
    addCornerEstimate<4 * Group + 2>(_mm256_mul_ps(cmy1, none[3]), sums);
    addCornerEstimate<4 * Group + 3>(_mm256_mul_ps(cmy1, full[3]), sums);
}

// Eight 4-byte CMYK pixels a step into 3-byte RGB or opaque 4-byte pixels, through the float
// estimate; pixels it cannot decide take `cmykPixel`. Returns the pixels done.
DRAWING_TARGET_AVX2
std::size_t cmykToRGBEstimateAVX2(const uint8_t* source,
                                  uint8_t flip,
                                  uint8_t* target,
                                  unsigned int targetStep,
                                  bool bgr,
                                  std::size_t count) {
    const double* share = shares().share;
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 toUnit = _mm256_set1_ps(1.0f / 255.0f);
    const __m256 scale = _mm256_set1_ps(255.0f);
    const __m256 low = _mm256_set1_ps(kEstimateMargin);
    const __m256 high = _mm256_set1_ps(255.0f - kEstimateMargin);
    const __m256 fractionHigh = _mm256_set1_ps(1.0f - kEstimateMargin);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const unsigned int redAt = bgr ? 2 : 0;
    const unsigned int blueAt = bgr ? 0 : 2;
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i bytes =
            _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + i * 4)),
                             _mm256_set1_epi8(static_cast<char>(flip)));
        __m256 full[4];
        __m256 none[4];
        for (int axis = 0; axis < 4; ++axis) {
            const __m256i lane = _mm256_and_si256(_mm256_srli_epi32(bytes, 8 * axis), byteMask);
            full[axis] = _mm256_mul_ps(_mm256_cvtepi32_ps(lane), toUnit);
            none[axis] = _mm256_sub_ps(one, full[axis]);
        }
        const __m256 cm[4] = {_mm256_mul_ps(none[0], none[1]), _mm256_mul_ps(none[0], full[1]),
                              _mm256_mul_ps(full[0], none[1]), _mm256_mul_ps(full[0], full[1])};
        __m256 sums[3] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps()};
        cornerGroupEstimate<0>(cm[0], none, full, sums);
        cornerGroupEstimate<1>(cm[1], none, full, sums);
        cornerGroupEstimate<2>(cm[2], none, full, sums);
        cornerGroupEstimate<3>(cm[3], none, full, sums);
        __m256i channel[3];
        __m256 decided = _mm256_castsi256_ps(_mm256_set1_epi32(-1));
        for (int c = 0; c < 3; ++c) {
            const __m256 t = _mm256_mul_ps(sums[c], scale);
            const __m256 fraction = _mm256_sub_ps(t, _mm256_floor_ps(t));
            decided = _mm256_and_ps(decided, _mm256_cmp_ps(t, low, _CMP_GT_OQ));
            decided = _mm256_and_ps(decided, _mm256_cmp_ps(t, high, _CMP_LT_OQ));
            decided = _mm256_and_ps(decided, _mm256_cmp_ps(fraction, low, _CMP_GT_OQ));
            decided = _mm256_and_ps(decided, _mm256_cmp_ps(fraction, fractionHigh, _CMP_LT_OQ));
            channel[c] = _mm256_cvttps_epi32(t);
        }
        const __m256i words = _mm256_or_si256(
            _mm256_or_si256(channel[redAt == 0 ? 0 : 2], _mm256_slli_epi32(channel[1], 8)),
            _mm256_slli_epi32(channel[redAt == 0 ? 2 : 0], 16));
        uint8_t* out = target + i * targetStep;
        if (targetStep == 4) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                                _mm256_or_si256(words, _mm256_set1_epi32(static_cast<int>(0xFF000000u))));
        } else {
            const __m256i packed = _mm256_shuffle_epi8(
                words, _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                        1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
            alignas(32) uint8_t staged[32];
            _mm256_store_si256(reinterpret_cast<__m256i*>(staged), packed);
            std::memcpy(out, staged, 12);
            std::memcpy(out + 12, staged + 16, 12);
        }
        const int undecided = ~_mm256_movemask_ps(decided) & 0xFF;
        if (undecided != 0) {
            for (int j = 0; j < 8; ++j) {
                if ((undecided >> j) & 1) {
                    const uint8_t* p = source + (i + j) * 4;
                    uint8_t* pixel = out + j * targetStep;
                    cmykPixel(share, p[0] ^ flip, p[1] ^ flip, p[2] ^ flip, p[3] ^ flip,
                              pixel[redAt], pixel[1], pixel[blueAt]);
                }
            }
        }
    }
    return i;
}

// Four pixels a step, one per double lane, the same products and sums as `cmykPixel`.
DRAWING_TARGET_AVX2
void cmykToRGBAVX2(const uint8_t* source,
                   unsigned int sourceStep,
                   bool inverted,
                   uint8_t* target,
                   unsigned int targetStep,
                   bool bgr,
                   bool opaque,
                   std::size_t count) {
    const double* share = shares().share;
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d scale = _mm256_set1_pd(255.0);
    const uint8_t flip = inverted ? 255 : 0;
    const unsigned int redAt = bgr ? 2 : 0;
    const unsigned int blueAt = bgr ? 0 : 2;
    std::size_t i = 0;
    if (sourceStep == 4 && (targetStep == 3 || (targetStep == 4 && opaque))) {
        i = cmykToRGBEstimateAVX2(source, flip, target, targetStep, bgr, count);
    }
    for (; i + 4 <= count; i += 4) {
        const uint8_t* p = source + i * sourceStep;
        __m256d full[4];
        if (sourceStep == 4) {
            // v / 255 divided out, as the plain form does, instead of 16 table reads.
            const __m128i bytes =
                _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                              _mm_set1_epi8(static_cast<char>(flip)));
            for (int axis = 0; axis < 4; ++axis) {
                const __m128i lanes = _mm_shuffle_epi8(
                    bytes,
                    _mm_setr_epi8(static_cast<char>(axis), -1, -1, -1, static_cast<char>(axis + 4),
                                  -1, -1, -1, static_cast<char>(axis + 8), -1, -1, -1,
                                  static_cast<char>(axis + 12), -1, -1, -1));
                full[axis] = _mm256_div_pd(_mm256_cvtepi32_pd(lanes), scale);
            }
        } else {
            for (int axis = 0; axis < 4; ++axis) {
                full[axis] = _mm256_setr_pd(
                    share[p[axis] ^ flip], share[p[sourceStep + axis] ^ flip],
                    share[p[2 * sourceStep + axis] ^ flip], share[p[3 * sourceStep + axis] ^ flip]);
            }
        }
        __m256d none[4];
        for (int axis = 0; axis < 4; ++axis) {
            none[axis] = _mm256_sub_pd(one, full[axis]);
        }
        // Corner by corner in the plain order, one (c, m) pair of corners at a time, so that
        // only the sums and the current products are live.
        const __m256d cm[4] = {_mm256_mul_pd(none[0], none[1]), _mm256_mul_pd(none[0], full[1]),
                               _mm256_mul_pd(full[0], none[1]), _mm256_mul_pd(full[0], full[1])};
        __m256d sums[3] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd()};
        cornerGroup<0>(cm[0], none, full, sums);
        cornerGroup<1>(cm[1], none, full, sums);
        cornerGroup<2>(cm[2], none, full, sums);
        cornerGroup<3>(cm[3], none, full, sums);
        __m128i bytes[3];
        for (int channel = 0; channel < 3; ++channel) {
            // unitToByte: below 0 becomes 0, above 1 becomes 1, then times 255, truncated.
            const __m256d v = _mm256_min_pd(_mm256_max_pd(sums[channel], zero), one);
            bytes[channel] = _mm256_cvttpd_epi32(_mm256_mul_pd(v, scale));
        }
        // The channel bytes moved into their places in one word a pixel.
        const __m128i words =
            _mm_or_si128(_mm_or_si128(bytes[redAt == 0 ? 0 : 2], _mm_slli_epi32(bytes[1], 8)),
                         _mm_slli_epi32(bytes[redAt == 0 ? 2 : 0], 16));
        if (opaque && targetStep == 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i * 4),
                             _mm_or_si128(words, _mm_set1_epi32(static_cast<int>(0xFF000000u))));
            continue;
        }
        if (targetStep == 3) {
            const __m128i packed = _mm_shuffle_epi8(
                words, _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1));
            if ((i + 4) * 3 + 4 <= count * 3) {
                // The four bytes past these pixels belong to the next ones, written later.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i * 3), packed);
            } else {
                alignas(16) uint8_t last[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(last), packed);
                std::memcpy(target + i * 3, last, 12);
            }
            continue;
        }
        alignas(16) int32_t values[3][4];
        for (int channel = 0; channel < 3; ++channel) {
            _mm_store_si128(reinterpret_cast<__m128i*>(values[channel]), bytes[channel]);
        }
        for (int j = 0; j < 4; ++j) {
            uint8_t* out = target + (i + j) * targetStep;
            out[redAt] = static_cast<uint8_t>(values[0][j]);
            out[1] = static_cast<uint8_t>(values[1][j]);
            out[blueAt] = static_cast<uint8_t>(values[2][j]);
            if (opaque) {
                out[3] = 255;
            }
        }
    }
    for (; i < count; ++i) {
        const uint8_t* p = source + i * sourceStep;
        uint8_t rgb[3];
        cmykPixel(share, p[0] ^ flip, p[1] ^ flip, p[2] ^ flip, p[3] ^ flip, rgb[0], rgb[1],
                  rgb[2]);
        uint8_t* out = target + i * targetStep;
        out[redAt] = rgb[0];
        out[1] = rgb[1];
        out[blueAt] = rgb[2];
        if (opaque) {
            out[3] = 255;
        }
    }
}
#endif

}  // namespace

void cmykToRGB(const uint8_t* source,
               unsigned int sourceStep,
               bool inverted,
               uint8_t* target,
               unsigned int targetStep,
               bool bgr,
               bool opaque,
               std::size_t count) {
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2()) {
        cmykToRGBAVX2(source, sourceStep, inverted, target, targetStep, bgr, opaque, count);
        return;
    }
#endif
    const double* share = shares().share;
    // 255 - v equals v ^ 255 for a byte.
    const uint8_t flip = inverted ? 255 : 0;
    const unsigned int redAt = bgr ? 2 : 0;
    const unsigned int blueAt = bgr ? 0 : 2;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = source + i * sourceStep;
        uint8_t rgb[3];
        cmykPixel(share, p[0] ^ flip, p[1] ^ flip, p[2] ^ flip, p[3] ^ flip, rgb[0], rgb[1],
                  rgb[2]);
        uint8_t* out = target + i * targetStep;
        out[redAt] = rgb[0];
        out[1] = rgb[1];
        out[blueAt] = rgb[2];
        if (opaque) {
            out[3] = 255;
        }
    }
}

// RGB to CMYK
// ===========

namespace {

// The ink of a byte is 1 - v / 255 and the black is the least ink, which is the ink of the
// largest byte; so each ink byte depends only on its own byte and the largest one. The table
// holds every such byte: row `largest`, column `v`, the truncated (ink(v) - ink(largest)) x 255
// of the plain form, and the black of each row.
struct InkTable {
    uint8_t ink[256][256];
    uint8_t black[256];
    InkTable() {
        double inks[256];
        for (int v = 0; v < 256; ++v) {
            double x = 1 - v / 255.0;
            if (x < 0) {
                x = 0;
            } else if (x > 1) {
                x = 1;
            }
            inks[v] = x;
        }
        for (int largest = 0; largest < 256; ++largest) {
            const double k = inks[largest];
            black[largest] = byteOf(k * 255.0);
            for (int v = 0; v < 256; ++v) {
                double c = inks[v];
                c -= k;
                ink[largest][v] = byteOf(c * 255.0);
            }
        }
    }
};
const InkTable& inkTable() {
    static const InkTable table;
    return table;
}

}  // namespace

namespace {

// The strides known at compile time for the common layouts, and the four bytes of each pixel
// written in one store.
template <unsigned int SourceStep, unsigned int TargetStep>
void rgbToCMYKRows(const uint8_t* source,
                   unsigned int sourceStep,
                   uint8_t* target,
                   unsigned int targetStep,
                   std::size_t count) {
    const InkTable& table = inkTable();
    const unsigned int from = SourceStep != 0 ? SourceStep : sourceStep;
    const unsigned int to = TargetStep != 0 ? TargetStep : targetStep;
    for (std::size_t i = 0; i < count; ++i) {
        const uint8_t* p = source + i * from;
        const uint8_t r = p[0];
        const uint8_t g = p[1];
        const uint8_t b = p[2];
        const uint8_t largest = std::max(r, std::max(g, b));
        const uint8_t* row = table.ink[largest];
        const uint8_t cmyk[4] = {row[r], row[g], row[b], table.black[largest]};
        std::memcpy(target + i * to, cmyk, 4);
    }
}

}  // namespace

#if defined(DRAWING_KERNELS_X86)
// 1 - v / 255 of four bytes, one in the low byte of each 32-bit lane, in double lanes.
DRAWING_TARGET_AVX2 inline __m256d inkOfFour(__m128i v) {
    return _mm256_sub_pd(_mm256_set1_pd(1.0),
                         _mm256_div_pd(_mm256_cvtepi32_pd(v), _mm256_set1_pd(255.0)));
}

// Four pixels a step, the plain formula in double lanes: each ink 1 - v / 255 with its
// division, the black the least ink (the ink of the largest byte, as inks fall as bytes rise),
// the differences times 255 truncated. Four divisions of four lanes cost less than the table's
// sixteen scalar reads and the byte assembly. Returns the pixels done; every 16-byte read ends
// at or before the blue byte of the last pixel.
template <unsigned int Step>
DRAWING_TARGET_AVX2 std::size_t rgbToCMYKAVX2(const uint8_t* source,
                                              uint8_t* target,
                                              std::size_t count) {
    const __m256d scale = _mm256_set1_pd(255.0);
    constexpr char S = static_cast<char>(Step);
    const __m128i red =
        _mm_setr_epi8(0, -1, -1, -1, S, -1, -1, -1, 2 * S, -1, -1, -1, 3 * S, -1, -1, -1);
    const __m128i green = _mm_setr_epi8(1, -1, -1, -1, S + 1, -1, -1, -1, 2 * S + 1, -1, -1, -1,
                                        3 * S + 1, -1, -1, -1);
    const __m128i blue = _mm_setr_epi8(2, -1, -1, -1, S + 2, -1, -1, -1, 2 * S + 2, -1, -1, -1,
                                       3 * S + 2, -1, -1, -1);
    // After the packs: c0-c3, m0-m3, y0-y3, k0-k3; pixel by pixel instead.
    const __m128i interleave = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    std::size_t i = 0;
    for (; count >= 4 && i * Step + 16 <= (count - 1) * Step + 3; i += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i * Step));
        const __m128i r = _mm_shuffle_epi8(bytes, red);
        const __m128i g = _mm_shuffle_epi8(bytes, green);
        const __m128i b = _mm_shuffle_epi8(bytes, blue);
        const __m128i largest = _mm_max_epu8(r, _mm_max_epu8(g, b));
        const __m256d k = inkOfFour(largest);
        const __m128i c = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(inkOfFour(r), k), scale));
        const __m128i m = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(inkOfFour(g), k), scale));
        const __m128i y = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(inkOfFour(b), k), scale));
        const __m128i black = _mm256_cvttpd_epi32(_mm256_mul_pd(k, scale));
        const __m128i cmyk = _mm_packus_epi16(_mm_packus_epi32(c, m), _mm_packus_epi32(y, black));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i * 4),
                         _mm_shuffle_epi8(cmyk, interleave));
    }
    return i;
}
#endif

void rgbToCMYK(const uint8_t* source,
               unsigned int sourceStep,
               uint8_t* target,
               unsigned int targetStep,
               std::size_t count) {
    std::size_t done = 0;
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2() && targetStep == 4 && (sourceStep == 3 || sourceStep == 4)) {
        done = sourceStep == 3 ? rgbToCMYKAVX2<3>(source, target, count)
                               : rgbToCMYKAVX2<4>(source, target, count);
    }
#endif
    source += done * sourceStep;
    target += done * targetStep;
    count -= done;
    if (sourceStep == 3 && targetStep == 4) {
        rgbToCMYKRows<3, 4>(source, sourceStep, target, targetStep, count);
    } else if (sourceStep == 4 && targetStep == 4) {
        rgbToCMYKRows<4, 4>(source, sourceStep, target, targetStep, count);
    } else {
        rgbToCMYKRows<0, 0>(source, sourceStep, target, targetStep, count);
    }
}

// Gray
// ====

namespace {

// The luminance sum ((0.587 g + 0.299 r) + 0.114 b) in double, as the plain form computes it.
inline double luminanceSum(uint8_t r, uint8_t g, uint8_t b) {
    return (0.587 * g + 0.299 * r) + 0.114 * b;
}

// The gray byte from the exact sum 587 g + 299 r + 114 b: the plain form's double result lies
// within 1e-13 of a thousandth of it, so unless that sum is a multiple of 1000 the byte is its
// whole thousands; multiples of 1000 take the plain formula.
inline uint8_t grayOfThousandths(uint8_t r, uint8_t g, uint8_t b) {
    const uint32_t sum = 587u * g + 299u * r + 114u * b;
    if (sum % 1000u == 0) {
        return grayOf(r, g, b);
    }
    return static_cast<uint8_t>(sum / 1000u);
}

// Division by 255 rounds monotonically, so sum / 255 < 0.5 exactly when the sum is below the
// least double whose quotient reaches one half; that bound is found once, by stepping from
// 127.5 through the neighbouring doubles.
double halfLuminanceBound() {
    static const double bound = [] {
        double t = 127.5;
        while (t / 255.0 < 0.5) {
            t = std::nextafter(t, 1000.0);
        }
        while (std::nextafter(t, 0.0) / 255.0 >= 0.5) {
            t = std::nextafter(t, 0.0);
        }
        return t;
    }();
    return bound;
}

#if defined(DRAWING_KERNELS_X86)
// Red, green and blue of four pixels as doubles: the bytes at `offset`, `offset` + 1 and
// `offset` + 2 of each `step`-byte pixel, from 16 bytes read at `p`.
template <unsigned int Step, unsigned int Offset, unsigned int Channel>
DRAWING_TARGET_AVX2 inline __m256d channelOfFour(__m128i bytes) {
    constexpr char first = static_cast<char>(Offset + Channel);
    const __m128i spread = _mm_setr_epi8(first, -1, -1, -1, static_cast<char>(first + Step), -1, -1,
                                         -1, static_cast<char>(first + 2 * Step), -1, -1, -1,
                                         static_cast<char>(first + 3 * Step), -1, -1, -1);
    return _mm256_cvtepi32_pd(_mm_shuffle_epi8(bytes, spread));
}

template <unsigned int Step, unsigned int Offset>
DRAWING_TARGET_AVX2 inline __m256d sumsOfFour(const uint8_t* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m256d r = channelOfFour<Step, Offset, 0>(bytes);
    const __m256d g = channelOfFour<Step, Offset, 1>(bytes);
    const __m256d b = channelOfFour<Step, Offset, 2>(bytes);
    return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.587), g),
                                       _mm256_mul_pd(_mm256_set1_pd(0.299), r)),
                         _mm256_mul_pd(_mm256_set1_pd(0.114), b));
}

// The exact sum 587 g + 299 r + 114 b of eight pixels, whose thousandth the double luminance
// sum differs from by less than 1e-13. Blue, alone in its lane, is taken as the pair (b, 0) of
// a 16-bit multiply-add: compilers spell a 32-bit multiply by 114 as five shifts and adds.
template <unsigned int Step, unsigned int Offset>
DRAWING_TARGET_AVX2 inline __m256i thousandthsOfEight(const uint8_t* p) {
    constexpr char R = static_cast<char>(Offset);
    constexpr char G = static_cast<char>(Offset + 1);
    constexpr char B = static_cast<char>(Offset + 2);
    constexpr char S = static_cast<char>(Step);
    const __m256i redGreen =
        _mm256_setr_epi8(R, -1, G, -1, R + S, -1, G + S, -1, R + 2 * S, -1, G + 2 * S, -1,
                         R + 3 * S, -1, G + 3 * S, -1, R, -1, G, -1, R + S, -1, G + S, -1,
                         R + 2 * S, -1, G + 2 * S, -1, R + 3 * S, -1, G + 3 * S, -1);
    const __m256i blue = _mm256_setr_epi8(B, -1, -1, -1, B + S, -1, -1, -1, B + 2 * S, -1, -1, -1,
                                          B + 3 * S, -1, -1, -1, B, -1, -1, -1, B + S, -1, -1, -1,
                                          B + 2 * S, -1, -1, -1, B + 3 * S, -1, -1, -1);
    const __m256i redGreenWeights = _mm256_setr_epi16(299, 587, 299, 587, 299, 587, 299, 587, 299,
                                                      587, 299, 587, 299, 587, 299, 587);
    const __m256i bytes = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(p + 4 * Step),
                                              reinterpret_cast<const __m128i*>(p));
    return _mm256_add_epi32(
        _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, redGreen), redGreenWeights),
        _mm256_madd_epi16(_mm256_shuffle_epi8(bytes, blue), _mm256_set1_epi32(114)));
}

// Gray values of eight pixels, one per 32-bit lane. The plain form's sum / 255 x 255 lies
// within 1e-13 of the exact sum, a thousandth of a whole number; unless that number is a
// multiple of 1000 the exact sum is at least 0.001 from a whole number, so the gray byte is its
// whole part, which the float product below gives within 3e-5. Groups with a sum that close to
// a whole number take the plain double operations, four lanes at a time.
template <unsigned int Step>
DRAWING_TARGET_AVX2 inline __m256i grayOfEight(const uint8_t* p) {
    const __m256 value =
        _mm256_mul_ps(_mm256_cvtepi32_ps(thousandthsOfEight<Step, 0>(p)), _mm256_set1_ps(0.001f));
    const __m256i whole = _mm256_cvttps_epi32(value);
    const __m256 fraction = _mm256_sub_ps(value, _mm256_cvtepi32_ps(whole));
    const __m256 close = _mm256_or_ps(_mm256_cmp_ps(fraction, _mm256_set1_ps(0.0005f), _CMP_LT_OQ),
                                      _mm256_cmp_ps(fraction, _mm256_set1_ps(0.9995f), _CMP_GT_OQ));
    if (_mm256_movemask_ps(close) == 0) {
        return whole;
    }
    const __m256d scale = _mm256_set1_pd(255.0);
    const __m128i low =
        _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_div_pd(sumsOfFour<Step, 0>(p), scale), scale));
    const __m128i high = _mm256_cvttpd_epi32(
        _mm256_mul_pd(_mm256_div_pd(sumsOfFour<Step, 0>(p + 4 * Step), scale), scale));
    return _mm256_setr_m128i(low, high);
}

// Sixteen pixels a step, packed to bytes and written in one store when the gray bytes are
// adjacent; the byte stores of other steps were most of this kernel's time.
template <unsigned int Step>
DRAWING_TARGET_AVX2 std::size_t grayOfRGBAVX2(const uint8_t* source,
                                              uint8_t* target,
                                              unsigned int targetStep,
                                              std::size_t count) {
    std::size_t i = 0;
    // The last half-group reads 16 bytes for its 4 pixels.
    for (; (i + 16) * Step + 4 <= count * Step; i += 16) {
        const uint8_t* p = source + i * Step;
        const __m256i words = _mm256_permute4x64_epi64(
            _mm256_packus_epi32(grayOfEight<Step>(p), grayOfEight<Step>(p + 8 * Step)), 0xD8);
        const __m128i bytes =
            _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        if (targetStep == 1) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + i), bytes);
        } else {
            alignas(16) uint8_t gray[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(gray), bytes);
            for (int j = 0; j < 16; ++j) {
                target[(i + j) * targetStep] = gray[j];
            }
        }
    }
    return i;
}
#endif

}  // namespace

void grayOfRGB(const uint8_t* source,
               unsigned int sourceStep,
               uint8_t* target,
               unsigned int targetStep,
               std::size_t count) {
    std::size_t i = 0;
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2() && sourceStep == 3) {
        i = grayOfRGBAVX2<3>(source, target, targetStep, count);
    } else if (useAVX2() && sourceStep == 4) {
        i = grayOfRGBAVX2<4>(source, target, targetStep, count);
    }
#endif
    for (; i < count; ++i) {
        const uint8_t* p = source + i * sourceStep;
        target[i * targetStep] = grayOfThousandths(p[0], p[1], p[2]);
    }
}

// Channel copies
// ==============

void copyChannels(const uint8_t* source,
                  unsigned int sourceStep,
                  unsigned int sourceOffset,
                  uint8_t* target,
                  unsigned int targetStep,
                  unsigned int targetOffset,
                  unsigned int channels,
                  std::size_t count) {
    const uint8_t* p = source + sourceOffset;
    uint8_t* out = target + targetOffset;
    for (std::size_t i = 0; i < count; ++i) {
        for (unsigned int c = 0; c < channels; ++c) {
            out[c] = p[c];
        }
        p += sourceStep;
        out += targetStep;
    }
}

void fillChannel(uint8_t* target,
                 unsigned int targetStep,
                 unsigned int offset,
                 uint8_t value,
                 std::size_t count) {
    uint8_t* out = target + offset;
    for (std::size_t i = 0; i < count; ++i) {
        *out = value;
        out += targetStep;
    }
}

#if defined(DRAWING_KERNELS_X86)
namespace {

// Byte shuffles, 32 target bytes a step; the scalar loops after them finish each row.
DRAWING_TARGET_AVX2 std::size_t rgbToBGRAAVX2(const uint8_t* source,
                                              uint8_t* target,
                                              std::size_t count) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1, 2,
                                           1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::size_t i = 0;
    // Each half reads 16 bytes for its 12, so the last pixels are left to the scalar loop.
    for (; i + 10 <= count; i += 8) {
        const __m256i pixels =
            _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(source + 3 * i + 12),
                                reinterpret_cast<const __m128i*>(source + 3 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * i),
                            _mm256_or_si256(_mm256_shuffle_epi8(pixels, order), opaque));
    }
    return i;
}

DRAWING_TARGET_AVX2 std::size_t rgbaToBGRAAVX2(const uint8_t* source,
                                               uint8_t* target,
                                               std::size_t count) {
    const __m256i order = _mm256_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15, 2,
                                           1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + 4 * i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * i),
                            _mm256_shuffle_epi8(pixels, order));
    }
    return i;
}

// Bytes 1, 2, 3 of 4-byte pixels; each half writes 16 bytes for its 12, so the last pixels are
// left to the scalar loop.
DRAWING_TARGET_AVX2 std::size_t lastThreeOfFourAVX2(const uint8_t* source,
                                                    uint8_t* target,
                                                    std::size_t count) {
    const __m128i order = _mm_setr_epi8(1, 2, 3, 5, 6, 7, 9, 10, 11, 13, 14, 15, -1, -1, -1, -1);
    std::size_t i = 0;
    for (; i + 10 <= count; i += 8) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i));
        const __m128i second =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 4 * i + 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * i),
                         _mm_shuffle_epi8(first, order));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + 3 * i + 12),
                         _mm_shuffle_epi8(second, order));
    }
    return i;
}

DRAWING_TARGET_AVX2 std::size_t grayToRGBAVX2(const uint8_t* source,
                                              uint8_t* target,
                                              std::size_t count) {
    const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    const __m128i third =
        _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
    std::size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const __m128i gray = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        uint8_t* out = target + 3 * i;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(gray, first));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_shuffle_epi8(gray, second));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 32), _mm_shuffle_epi8(gray, third));
    }
    return i;
}

// g, g, g, 255 from one-byte gray pixels, or g, g, g, a from gray-alpha pairs. A 256-bit
// shuffle indexes each 16-byte lane on its own, so each lane gets its own copy of the source
// bytes, moved to the pixels it writes.
DRAWING_TARGET_AVX2 std::size_t grayToBGRAAVX2(const uint8_t* source,
                                               bool withAlpha,
                                               uint8_t* target,
                                               std::size_t count) {
    std::size_t i = 0;
    if (withAlpha) {
        const __m256i order = _mm256_setr_epi8(0, 0, 0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7, 0, 0,
                                               0, 1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6, 6, 7);
        // Each half reads 16 bytes for its 8.
        for (; i + 12 <= count; i += 8) {
            const __m256i pairs =
                _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(source + 2 * i + 8),
                                    reinterpret_cast<const __m128i*>(source + 2 * i));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * i),
                                _mm256_shuffle_epi8(pairs, order));
        }
        return i;
    }
    const __m256i order = _mm256_setr_epi8(0, 0, 0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1, 0, 0,
                                           0, -1, 1, 1, 1, -1, 2, 2, 2, -1, 3, 3, 3, -1);
    const __m256i opaque = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; i + 16 <= count; i += 16) {
        const __m128i gray = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + i));
        const __m256i first = _mm256_setr_m128i(gray, _mm_srli_si128(gray, 4));
        const __m256i second = _mm256_setr_m128i(_mm_srli_si128(gray, 8), _mm_srli_si128(gray, 12));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * i),
                            _mm256_or_si256(_mm256_shuffle_epi8(first, order), opaque));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 4 * i + 32),
                            _mm256_or_si256(_mm256_shuffle_epi8(second, order), opaque));
    }
    return i;
}

}  // namespace
#endif

void rgbToBGRA(const uint8_t* source, uint8_t* target, std::size_t count) {
    std::size_t i = 0;
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2()) {
        i = rgbToBGRAAVX2(source, target, count);
    }
#endif
    for (; i < count; ++i) {
        target[4 * i] = source[3 * i + 2];
        target[4 * i + 1] = source[3 * i + 1];
        target[4 * i + 2] = source[3 * i];
        target[4 * i + 3] = 255;
    }
}

void rgbaToBGRA(const uint8_t* source, uint8_t* target, std::size_t count) {
    std::size_t i = 0;
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2()) {
        i = rgbaToBGRAAVX2(source, target, count);
    }
#endif
    for (; i < count; ++i) {
        target[4 * i] = source[4 * i + 2];
        target[4 * i + 1] = source[4 * i + 1];
        target[4 * i + 2] = source[4 * i];
        target[4 * i + 3] = source[4 * i + 3];
    }
}

void lastThreeOfFour(const uint8_t* source, uint8_t* target, std::size_t count) {
    std::size_t i = 0;
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2()) {
        i = lastThreeOfFourAVX2(source, target, count);
    }
#endif
    for (; i < count; ++i) {
        target[3 * i] = source[4 * i + 1];
        target[3 * i + 1] = source[4 * i + 2];
        target[3 * i + 2] = source[4 * i + 3];
    }
}

void grayToBGRA(const uint8_t* source,
                unsigned int sourceStep,
                bool withAlpha,
                uint8_t* target,
                std::size_t count) {
    std::size_t i = 0;
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2() && sourceStep == (withAlpha ? 2u : 1u)) {
        i = grayToBGRAAVX2(source, withAlpha, target, count);
    }
#endif
    for (; i < count; ++i) {
        const uint8_t g = source[i * sourceStep];
        target[4 * i] = g;
        target[4 * i + 1] = g;
        target[4 * i + 2] = g;
        target[4 * i + 3] = withAlpha ? source[i * sourceStep + 1] : 255;
    }
}

void grayToRGB(const uint8_t* source, uint8_t* target, std::size_t count) {
    std::size_t i = 0;
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2()) {
        i = grayToRGBAVX2(source, target, count);
    }
#endif
    for (; i < count; ++i) {
        target[3 * i] = source[i];
        target[3 * i + 1] = source[i];
        target[3 * i + 2] = source[i];
    }
}

void grayToGrayAlpha(const uint8_t* source, uint8_t* target, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        target[2 * i] = source[i];
        target[2 * i + 1] = 255;
    }
}

// Dithering
// =========

namespace {

inline void setBit(uint8_t* row, int x) {
    row[x >> 3] = static_cast<uint8_t>(row[x >> 3] | (0x80u >> (x & 7)));
}

#if defined(DRAWING_KERNELS_X86)
// 32 gray bytes against the threshold a step; the compare mask, its bytes reversed within each
// group of eight, gives four bytes of bits most significant first.
DRAWING_TARGET_AVX2 int thresholdGrayAVX2(const uint8_t* source, uint8_t* row, int width) {
    const __m256i darkest = _mm256_set1_epi8(126);
    const __m256i reverse = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                             7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    int x = 0;
    for (; x + 32 <= width; x += 32) {
        const __m256i gray = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x));
        const __m256i dark = _mm256_cmpeq_epi8(_mm256_min_epu8(gray, darkest), gray);
        const uint32_t bits =
            static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_shuffle_epi8(dark, reverse)));
        std::memcpy(row + x / 8, &bits, 4);
    }
    return x;
}

// Eight pixels a step, in whole numbers: the weights are thousandths, so the exact sum
// 587 g + 299 r + 114 b is below 127500 exactly when the double sum is below the bound, since
// the double sum differs from the exact one by less than 1e-13 and a whole-number sum other
// than 127500 lies at least 0.001 from 127.5. Groups holding a sum of exactly 127500 take the
// double form.
template <unsigned int Step, unsigned int Offset>
DRAWING_TARGET_AVX2 int thresholdRGBAVX2(
    const uint8_t* source, bool light, uint8_t* row, int width, std::size_t available) {
    static const struct Reversed {
        uint8_t bits[256];
        Reversed() {
            for (int v = 0; v < 256; ++v) {
                int r = 0;
                for (int b = 0; b < 8; ++b) {
                    r |= ((v >> b) & 1) << (7 - b);
                }
                bits[v] = static_cast<uint8_t>(r);
            }
        }
    } reversed;
    const __m256i half = _mm256_set1_epi32(127500);
    const int flip = light ? 0xFF : 0;
    const double bound = halfLuminanceBound();
    int x = 0;
    for (; x + 8 <= width && static_cast<std::size_t>(x + 8) * Step + 4 <= available; x += 8) {
        const uint8_t* p = source + static_cast<std::size_t>(x) * Step;
        const __m256i sum = thousandthsOfEight<Step, Offset>(p);
        int dark = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(half, sum)));
        if (_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(half, sum))) != 0) {
            dark = 0;
            for (int j = 0; j < 8; ++j) {
                const uint8_t* q = p + j * Step + Offset;
                if (luminanceSum(q[0], q[1], q[2]) < bound) {
                    dark |= 1 << j;
                }
            }
        }
        row[x / 8] = reversed.bits[dark ^ flip];
    }
    return x;
}
#endif

}  // namespace

void thresholdGrayRow(const uint8_t* source, unsigned int sourceStep, uint8_t* row, int width) {
    int x = 0;
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2() && sourceStep == 1) {
        x = thresholdGrayAVX2(source, row, width);
    }
#endif
    for (; x < width; ++x) {
        if (source[static_cast<std::size_t>(x) * sourceStep] < 127) {
            setBit(row, x);
        }
    }
}

void thresholdRGBRow(const uint8_t* source,
                     unsigned int sourceStep,
                     unsigned int offset,
                     bool light,
                     uint8_t* row,
                     int width) {
    int x = 0;
    const std::size_t available = static_cast<std::size_t>(width) * sourceStep;
#if defined(DRAWING_KERNELS_X86)
    if (useAVX2() && sourceStep == 3 && offset == 0) {
        x = thresholdRGBAVX2<3, 0>(source, light, row, width, available);
    } else if (useAVX2() && sourceStep == 4 && offset == 1) {
        x = thresholdRGBAVX2<4, 1>(source, light, row, width, available + 4);
    }
#endif
    // As in the vector form: the exact sum decides unless it is exactly 127500.
    const double bound = halfLuminanceBound();
    for (; x < width; ++x) {
        const uint8_t* p = source + static_cast<std::size_t>(x) * sourceStep + offset;
        const uint32_t sum = 587u * p[1] + 299u * p[0] + 114u * p[2];
        const bool dark = sum == 127500u ? luminanceSum(p[0], p[1], p[2]) < bound : sum < 127500u;
        if (dark != light) {
            setBit(row, x);
        }
    }
}

// The error of a pixel is a whole number and every weight a whole number of sixteenths, so each
// float step old + e x w of the plain form is exact, and sixteen times it is the integer
// 16 x old + e x (16 w). Its truncation toward zero, clamped to 0 .. 255, is 0 for a sum at or
// below 0 and the sum shifted right by four otherwise.
namespace {

inline int spreadError(int pixel, int error, int sixteenths) {
    const int sum = 16 * pixel + error * sixteenths;
    return std::min(std::max(sum, 0) >> 4, 255);
}

// One row of the diffusion, run in direction D (1 or -1). The pixel ahead and the three pixels
// below that the current one feeds stay in registers: each below pixel takes its 1/16, 5/16
// and 3/16 in that order, as in the plain form, and is stored once it has all three. The first
// and last pixels, which feed fewer neighbours, are peeled off the loop.
template <int D, bool Below>
void diffuseRow(uint8_t* row, uint8_t* below, uint8_t* bits, int width) {
    int x = D > 0 ? 0 : width - 1;
    int value = row[x];
    int behind = 0;  // below[x - D]
    int under = Below ? below[x] : 0;
    unsigned int byte = 0;
    // Dark pixels set their bit; the bits of one target byte gather in `byte`.
    auto decide = [&](int at) {
        const bool dark = value < 127;
        byte |= static_cast<unsigned int>(dark) << (7 - (at & 7));
        const int error = dark ? value : value - 255;
        const bool byteEnds = D > 0 ? (at & 7) == 7 : (at & 7) == 0;
        if (byteEnds) {
            bits[at >> 3] = static_cast<uint8_t>(bits[at >> 3] | byte);
            byte = 0;
        }
        return error;
    };
    for (int i = 0; i < width - 1; ++i, x += D) {
        const int error = decide(x);
        value = spreadError(row[x + D], error, 7);
        if (Below) {
            if (i != 0) {
                below[x - D] = static_cast<uint8_t>(spreadError(behind, error, 3));
            }
            behind = spreadError(under, error, 5);
            under = spreadError(below[x + D], error, 1);
        }
    }
    const int error = decide(x);
    if (byte != 0) {
        bits[x >> 3] = static_cast<uint8_t>(bits[x >> 3] | byte);
    }
    if (Below) {
        if (width > 1) {
            below[x - D] = static_cast<uint8_t>(spreadError(behind, error, 3));
        }
        below[x] = static_cast<uint8_t>(spreadError(under, error, 5));
    }
}

}  // namespace

void floydSteinberg(uint8_t* gray, int width, int height, uint8_t* target, std::size_t rowBytes) {
    if (width <= 0) {
        return;
    }
    for (int y = 0; y < height; ++y) {
        uint8_t* row = gray + static_cast<std::size_t>(y) * width;
        uint8_t* bits = target + static_cast<std::size_t>(y) * rowBytes;
        const bool last = y == height - 1;
        // Even rows run left to right, odd rows right to left.
        if (y % 2 == 0) {
            if (last) {
                diffuseRow<1, false>(row, nullptr, bits, width);
            } else {
                diffuseRow<1, true>(row, row + width, bits, width);
            }
        } else if (last) {
            diffuseRow<-1, false>(row, nullptr, bits, width);
        } else {
            diffuseRow<-1, true>(row, row + width, bits, width);
        }
    }
}

}  // namespace kernels
}  // namespace internal
}  // namespace Drawing
