// Sound: the background music and the three effects, their triggers and
// their volumes. SFML streams the music on a thread of its own; the game only
// starts sounds and sets volumes, all from the main thread.
#pragma once

#include <cstdint>

#include "game.hpp"

const char* effectName(Effect effect);

// Start-up's audio: open, start and loop the music, load the effects.
void startAudio(Game& game);
// Start one effect from its beginning (and write it down in the picture log).
void playEffect(Game& game, Effect effect);
// Give `sfxLevel` to the three effects and `musicLevel` to the music.
void applyVolumes(Game& game);
