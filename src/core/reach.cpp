// Reachable turns. See reach.hpp.
#include "reach.hpp"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

#include "field.hpp"
#include "flight.hpp"
#include "geometry.hpp"

std::vector<float> reachableTurns() {
    std::set<float> turns;
    // The tilt moves in steps of 3 from 0 and the steering keeps it within
    // -27 to 27; every value between can be reached by a run's presses.
    std::int16_t tilt = 0, before = -1;
    while (tilt != before) {
        turns.insert(normalizedRotation(tilt));
        turns.insert(normalizedRotation(-tilt));
        before = tilt;
        float speed = 0.0f;
        bool facingLeft = false;
        steerRight(tilt, speed, facingLeft, 9, 0.5f);
    }
    // The swing's angle is its whole state with the direction; from a fresh
    // field's (0, falling) it runs round a cycle. Once a state comes back,
    // every angle of the cycle has been seen.
    for (int difficulty = 0; difficulty < 3; ++difficulty) {
        if (!hasHammers(difficulty)) continue;
        std::set<std::pair<float, bool>> seen;
        float angle = 0.0f;
        bool rising = false;
        while (seen.insert({angle, rising}).second) {
            swingStep(angle, rising, difficultyFigures[difficulty].hammerSwingStep);
            turns.insert(normalizedRotation(angle));
        }
    }
    return std::vector<float>(turns.begin(), turns.end());
}
