// Geometry. See geometry.hpp.
#include "geometry.hpp"

#include <algorithm>
#include <cmath>

#include "trig.hpp"

// Places pictures and tests their boxes for hits: placement builds a sprite's transform,
// transformRect turns the picture's rectangle into an upright box with it, and intersects compares
// two such boxes. The box of a turned picture is larger than the picture, so a hit can be found
// where only the corners of the boxes meet. The order of the float operations is part of the
// result and must be kept.
bool intersects(const FloatRect& r1, const FloatRect& r2) {
    const float r1MinX = std::min(r1.left, r1.left + r1.width);
    const float r1MaxX = std::max(r1.left, r1.left + r1.width);
    const float r1MinY = std::min(r1.top, r1.top + r1.height);
    const float r1MaxY = std::max(r1.top, r1.top + r1.height);
    const float r2MinX = std::min(r2.left, r2.left + r2.width);
    const float r2MaxX = std::max(r2.left, r2.left + r2.width);
    const float r2MinY = std::min(r2.top, r2.top + r2.height);
    const float r2MaxY = std::max(r2.top, r2.top + r2.height);
    const float interLeft = std::max(r1MinX, r2MinX);
    const float interTop = std::max(r1MinY, r2MinY);
    const float interRight = std::min(r1MaxX, r2MaxX);
    const float interBottom = std::min(r1MaxY, r2MaxY);
    return interLeft < interRight && interTop < interBottom;
}

// All four corners are needed, since after a turn any of them can be the outermost one.
FloatRect transformRect(const Transform& t, const FloatRect& rect) {
    const Vec2 points[] = {
        t.apply(rect.left, rect.top),
        t.apply(rect.left, rect.top + rect.height),
        t.apply(rect.left + rect.width, rect.top),
        t.apply(rect.left + rect.width, rect.top + rect.height),
    };
    float left = points[0].x, top = points[0].y, right = points[0].x, bottom = points[0].y;
    // The else-ifs are the library's: a corner left of the box is never
    // also right of it, so they give the plain minimum and maximum.
    for (int i = 1; i < 4; ++i) {
        if (points[i].x < left)
            left = points[i].x;
        else if (points[i].x > right)
            right = points[i].x;
        if (points[i].y < top)
            top = points[i].y;
        else if (points[i].y > bottom)
            bottom = points[i].y;
    }
    return {left, top, right - left, bottom - top};
}

float normalizedRotation(float degrees) {
    // fmod is exact, so the float result needs no care; the addition rounds
    // as the library's does (-0.3 is kept as 359.700012).
    float rotation = static_cast<float>(std::fmod(degrees, 360.0f));
    // fmod keeps the sign of its input, so -3 stays -3 here and becomes 357, while 363 has already
    // become 3.
    if (rotation < 0) rotation += 360.0f;
    return rotation;
}

// Scales first, then turns, then moves.
Transform placement(Vec2 position, Vec2 origin, Vec2 scale, float rotation) {
    const Turn turn = turnOf(rotation);
    const float cosine = turn.cosine;
    const float sine = turn.sine;
    const float sxc = scale.x * cosine;
    const float syc = scale.y * cosine;
    const float sxs = scale.x * sine;
    const float sys = scale.y * sine;
    // The shift is chosen so that the origin lands on the position: putting origin.x and origin.y
    // through the finished transform cancels every term but position.x and position.y.
    const float tx = -origin.x * sxc - origin.y * sys + position.x;
    const float ty = origin.x * sxs - origin.y * syc + position.y;
    Transform t;
    t.a = sxc;
    t.b = sys;
    t.c = tx;
    t.d = -sxs;
    t.e = syc;
    t.f = ty;
    return t;
}
