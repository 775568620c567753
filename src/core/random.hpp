// The game's own generator of gap rolls: a plain value, part of the state,
// so the gaps are the same on every platform, a run can start from a saved
// generator, and a recording can say where the sequence stood.
//
// It yields exactly the sequence the game always had from the C library's
// `rand` on the desktop (never seeded, which is seeded with 1): an additive
// feedback generator over 31 words, x[i] = x[i-31] + x[i-3], each output the
// word shifted right by one, after 310 outputs thrown away at the seeding.
#pragma once

#include <cstdint>

struct GapRandom {
    std::uint32_t words[31];
    std::uint8_t front;  // the word the next output is added into
    std::uint8_t rear;   // the word added to it

    // The sequence of `rand` after `srand(seed)`; seed 1 is the unseeded one.
    static GapRandom seeded(std::uint32_t seed = 1);
    // The next value, 0 to 2147483647.
    std::int32_t next();
};

inline bool operator==(const GapRandom& a, const GapRandom& b) {
    if (a.front != b.front || a.rear != b.rear) return false;
    for (int i = 0; i < 31; ++i)
        if (a.words[i] != b.words[i]) return false;
    return true;
}
