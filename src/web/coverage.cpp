// A glyph's coverage grown. See coverage.hpp.
#include "coverage.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

std::vector<unsigned char> grown(const std::vector<unsigned char>& in, int width, int height,
                                 float radius, int pad) {
    const int w = width + 2 * pad, h = height + 2 * pad;
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * h, 0);
    if (width <= 0 || height <= 0 || pad < 0) return out;
    // The offsets within the radius, row by row: a row dy away reaches
    // reach[|dy|] pixels either way (none at all when it is -1). Whatever
    // lies within a disc lies within those runs, so the brightest of a
    // disc is the brightest of each row's run, taken over the rows: a few
    // passes over the glyph rather than one look per offset per pixel.
    std::vector<int> reach(static_cast<std::size_t>(pad) + 1, -1);
    for (int dy = 0; dy <= pad; ++dy)
        for (int dx = pad; dx >= 0; --dx)
            if (!(static_cast<float>(dx * dx + dy * dy) > radius * radius)) {
                reach[dy] = dx;
                break;
            }
    // across[k]: each row of the glyph, placed in the grown picture's
    // columns, its every pixel the brightest within k pixels sideways.
    const std::size_t rowsSize = static_cast<std::size_t>(w) * height;
    std::vector<std::vector<unsigned char>> across(static_cast<std::size_t>(pad) + 1,
                                                   std::vector<unsigned char>(rowsSize, 0));
    for (int y = 0; y < height; ++y) {
        unsigned char* placed = &across[0][static_cast<std::size_t>(y) * w];
        std::copy_n(&in[static_cast<std::size_t>(y) * width], width, placed + pad);
        for (int k = 1; k <= pad; ++k) {
            const unsigned char* narrower = &across[k - 1][static_cast<std::size_t>(y) * w];
            unsigned char* row = &across[k][static_cast<std::size_t>(y) * w];
            for (int x = 0; x < w; ++x) {
                unsigned char best = narrower[x];
                if (x - k >= 0) best = std::max(best, placed[x - k]);
                if (x + k < w) best = std::max(best, placed[x + k]);
                row[x] = best;
            }
        }
    }
    for (int y = 0; y < h; ++y) {
        unsigned char* row = &out[static_cast<std::size_t>(y) * w];
        for (int dy = -pad; dy <= pad; ++dy) {
            const int k = reach[std::abs(dy)];
            const int sy = y - pad + dy;
            if (k < 0 || sy < 0 || sy >= height) continue;
            const unsigned char* source = &across[k][static_cast<std::size_t>(sy) * w];
            for (int x = 0; x < w; ++x) row[x] = std::max(row[x], source[x]);
        }
    }
    return out;
}
