// turn_table: writes src/core/turn_table.inc, the sine and cosine of every
// turn the rules can reach, as this machine's C library gives them (the
// values the game has always computed with). Run it on Debian's glibc:
//
//   build/vantrel-turn-table > src/core/turn_table.inc
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "reach.hpp"
#include "trig.hpp"

namespace {

std::uint32_t bitsOf(float f) {
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

}  // namespace

int main() {
    std::printf(
        "// Made by tools/turn_table from the C library's sinf and cosf: rotation,\n"
        "// sine and cosine of -rotation * pi / 180, as float bits. Do not edit.\n");
    for (float rotation : reachableTurns()) {
        const float angle = radiansOfTurn(rotation);
        std::printf("{0x%08xu, 0x%08xu, 0x%08xu},  // %.9g\n", bitsOf(rotation),
                    bitsOf(std::sin(angle)), bitsOf(std::cos(angle)), rotation);
    }
    return 0;
}
