// The corner colours of the CMYK cube that Color::CMYKtoRGB interpolates between, shared with
// the fast raster kernels so that both read one table.
#ifndef DRAWING_COLOR_INTERNAL_CMYKCORNERS_H
#define DRAWING_COLOR_INTERNAL_CMYKCORNERS_H

namespace Drawing {
namespace internal {

struct CMYKCorner {
    double r, g, b;
};

/// Indexed by C*8 + M*4 + Y*2 + K. These are the library's fixed values: stored pages and
/// devices rely on the bytes they give.
constexpr CMYKCorner kCMYKCorners[16] = {
    {1, 1, 1},                 // 0 0 0 0
    {0.1373, 0.1216, 0.1255},  // 0 0 0 1
    {1, 0.9490, 0},            // 0 0 1 0
    {0.1098, 0.1020, 0},       // 0 0 1 1
    {0.9255, 0, 0.5490},       // 0 1 0 0
    {0.1412, 0, 0},            // 0 1 0 1
    {0.9294, 0.1098, 0.1412},  // 0 1 1 0
    {0.1333, 0, 0},            // 0 1 1 1
    {0, 0.6784, 0.9373},       // 1 0 0 0
    {0, 0.0588, 0.1412},       // 1 0 0 1
    {0, 0.6510, 0.3137},       // 1 0 1 0
    {0, 0.0745, 0},            // 1 0 1 1
    {0.1804, 0.1922, 0.5725},  // 1 1 0 0
    {0, 0, 0.0078},            // 1 1 0 1
    {0.2118, 0.2119, 0.2235},  // 1 1 1 0
    {0, 0, 0},                 // 1 1 1 1
};

}  // namespace internal
}  // namespace Drawing

#endif  // DRAWING_COLOR_INTERNAL_CMYKCORNERS_H
