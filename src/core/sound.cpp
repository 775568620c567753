// Sound. See sound.hpp.
#include "sound.hpp"

#include "game.hpp"

// Stores both levels as percentages, which step copies into the frame.
void applyVolumes(GameState& game) {
    game.sfxVolume = volumeForLevel(game.sfxLevel);
    game.musicVolume = volumeForLevel(game.musicLevel);
}
