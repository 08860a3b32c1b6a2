#include "cms/internal/PixelRows.h"

#include <thread>
#include <vector>

namespace Cms {
namespace internal {

void applyByRows(const Transform& transform,
                 const uint8_t* in,
                 uint8_t* out,
                 std::size_t width,
                 std::size_t height,
                 unsigned threads) {
    if (threads == 0) {
        threads = std::thread::hardware_concurrency();
    }
    if (threads < 1) {
        threads = 1;
    }
    if (threads > height) {
        threads = static_cast<unsigned>(height > 0 ? height : 1);
    }
    const std::size_t inRow = width * pixelBytes(transform.getInputLayout());
    const std::size_t outRow = width * pixelBytes(transform.getOutputLayout());
    auto band = [&](std::size_t first, std::size_t end) {
        transform.apply(in + first * inRow, out + first * outRow, (end - first) * width);
    };
    std::vector<std::thread> workers;
    workers.reserve(threads - 1);
    for (unsigned i = 1; i < threads; ++i) {
        workers.emplace_back(band, height * i / threads, height * (i + 1) / threads);
    }
    band(0, height / threads);
    for (std::thread& worker : workers) {
        worker.join();
    }
}

}  // namespace internal
}  // namespace Cms
