// Every turn the rules can give a sprite whose box they take: the craft's
// tilts in a run, level, and every angle of the hammers' swing on medium
// and hard from a fresh field's start. What the turn table must hold.
#pragma once

#include <vector>

// Normalized rotations in degrees, sorted, each once.
std::vector<float> reachableTurns();
