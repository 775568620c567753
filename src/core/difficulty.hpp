// Everything that differs between easy, medium and hard, a row each: the
// settings' value on the screen, the drift's cap and acceleration, the
// hammers' swing, and the word that names the difficulty's best run.
#pragma once

#include <cstdint>

#include "scene.hpp"

struct DifficultyFigures {
    const char* name;  // the settings' value, as the screen shows it
    Color color;       // ...and its colour
    std::int16_t driftSpeedCap;
    float driftAccel;
    // Degrees per step of the hammers' swing; 0: no hammers at all.
    float hammerSwingStep;
    const char* word;  // in the best run's file name
};

inline constexpr DifficultyFigures difficultyFigures[3] = {
    {"EASY", colors::green, 8, 1.0f, 0.0f, "easy"},
    {"MEDiUm", colors::yellow, 8, 0.8f, 0.25f, "medium"},
    {"HARD", colors::red, 9, 0.5f, 0.3f, "hard"},
};

// Whether a difficulty has hammers beside its gaps.
constexpr bool hasHammers(int difficulty) {
    return difficultyFigures[difficulty].hammerSwingStep > 0.0f;
}
