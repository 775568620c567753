// A glyph's coverage grown round its edges: as FreeType's emboldening grows
// the outline SFML draws a bold text with, and as its stroker draws a
// text's outline round the glyph. Plain C++, so that it is tested natively.
#pragma once

#include <vector>

// `in` (width x height, a byte a pixel) grown by `radius` pixels all round,
// in a picture `pad` pixels larger on every side: each pixel the brightest
// of `in` within the radius of it (the offsets dx, dy with dx² + dy² at
// most radius², no further than `pad` either way).
std::vector<unsigned char> grown(const std::vector<unsigned char>& in, int width, int height,
                                 float radius, int pad);
