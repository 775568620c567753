// Plain geometry for the rules: points, rectangles and the transform of a
// sprite, with the very float operations of the 2-D library the game was
// first written on (SFML 2.5), in the same order, so every bound and every
// hit comes out to the bit as it always did.
//
// A sprite's place is the point of its origin; its turn is in degrees,
// clockwise, and kept in [0, 360) as that library keeps it.
#pragma once

#include <cstdint>

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
};
inline bool operator==(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

struct IntRect {
    int left = 0, top = 0, width = 0, height = 0;
};
inline bool operator==(const IntRect& a, const IntRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}
inline bool operator!=(const IntRect& a, const IntRect& b) { return !(a == b); }

struct FloatRect {
    float left = 0.0f, top = 0.0f, width = 0.0f, height = 0.0f;
};
inline bool operator==(const FloatRect& a, const FloatRect& b) {
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

// Whether two boxes overlap. Boxes that only touch along an edge do not;
// boxes of negative size are taken by their extent.
bool intersects(const FloatRect& a, const FloatRect& b);

// The affine part of a 3 x 3 transform: x' = a*x + b*y + c, y' = d*x + e*y + f.
struct Transform {
    float a = 1.0f, b = 0.0f, c = 0.0f;
    float d = 0.0f, e = 1.0f, f = 0.0f;
    Vec2 apply(float x, float y) const { return {a * x + b * y + c, d * x + e * y + f}; }
};

// The axis-aligned box round the four corners of `rect` once transformed.
FloatRect transformRect(const Transform& t, const FloatRect& rect);

// A turn as the library stores it: the angle brought into [0, 360).
float normalizedRotation(float degrees);

// The transform of a picture placed at `position`, turned about `origin`
// by `rotation` degrees (already normalized) and scaled.
Transform placement(Vec2 position, Vec2 origin, Vec2 scale, float rotation);
