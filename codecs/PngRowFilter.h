// PngRowFilter: the PNG row filters (None, Sub, Up, Average, Paeth) and the adaptive choice
// between them, for the PNG encoder and for writers of other formats that use the same
// predictors (PDF's Flate streams with /Predictor 15).
#ifndef CODECS_PNGROWFILTER_H
#define CODECS_PNGROWFILTER_H

#include "codecs/EncodeOptions.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Codecs {

class PngRowFilter {
public:
    /// Writes the filter type byte and the `count` filtered bytes of `row` to `out` (count + 1
    /// bytes). `up` is the row above, all zero for the first row; `bpp` is the number of bytes
    /// per pixel, at least 1. `PngFilterAdaptive` tries each filter and keeps the one with the
    /// smallest sum of the bytes read as signed differences (the first on a tie), using `trial`
    /// (count + 1 bytes) as scratch; the other filters never touch `trial`.
    static void filterRow(PngFilter filter,
                          const uint8_t* row,
                          const uint8_t* up,
                          std::size_t count,
                          std::size_t bpp,
                          uint8_t* out,
                          uint8_t* trial);

    /// `rows` rows of `rowBytes` bytes each, adaptively filtered: (rowBytes + 1) x rows bytes.
    static std::vector<uint8_t> filterImage(const uint8_t* data,
                                            std::size_t rowBytes,
                                            std::size_t rows,
                                            std::size_t bpp);
};

}  // namespace Codecs

#endif  // CODECS_PNGROWFILTER_H
