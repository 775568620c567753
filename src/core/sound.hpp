// Sound, as the rules see it: which effect starts when (the steps call
// FrameBuilder::play), the music started once at start-up, and the volumes
// the settings give. What a speaker does with them is the back-end's.
#pragma once

#include <cstdint>

struct GameState;

// A volume step 0..4 as a percentage: 0, 25, 50, 75, 100.
inline float volumeForLevel(std::int16_t level) { return 25.0f * static_cast<float>(level); }

// The settings' levels put on the effects and the music.
void applyVolumes(GameState& game);
