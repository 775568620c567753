// Sine and cosine of a sprite's turn, the same to the bit on every platform.
//
// A turned hammer's box is built from the sine and cosine of its angle, and
// C libraries differ in the last bit of sinf and cosf (this machine's glibc
// and a correctly rounded result already differ for about one float in
// seven hundred): a browser's library could turn a graze into a hit. So
// every turn the rules can reach (the craft's tilts, every angle of both
// swings) is looked up in a table made from this machine's library, which
// is what the game always computed; any other turn is evaluated here in
// double precision with plain arithmetic, which every IEEE machine does
// alike. tools/turn_table remakes the table; the tests hold it against the
// library over the whole reachable set.
#pragma once

#include <cstddef>

struct Turn {
    float sine;
    float cosine;
};

// The sine and cosine of -rotation * pi / 180 (a sprite's turn, clockwise in
// degrees, normalized to [0, 360)), the angle computed as the 2-D library
// computed it.
Turn turnOf(float rotation);

// How many turns the table holds.
std::size_t turnTableEntries();

// The evaluation used for turns outside the table.
float sinOfRadians(float radians);
float cosOfRadians(float radians);

// The angle in radians that a turn of `rotation` degrees stands for.
inline float radiansOfTurn(float rotation) { return -rotation * 3.141592654f / 180.0f; }
