// The headless back-end: the game with no window, no GL, no X server and no
// audio device, in the manner of a null driver. Pictures are not drawn, but
// each is read as the desktop reads it (a picture that cannot be decoded
// there cannot be here), since a picture's size is part of the rules; the
// speakers are a null output that is always there and plays the music when
// its file decodes.
//
// It sits beside the desktop back-end in src/, not in the replay tool: the
// replay tool is one of its drivers, the tests and the benchmarks drive it
// too, and a recording played back without a window is the same thing.
#pragma once

#include <string>

#include "scene.hpp"

// What loading the assets from `dataDir` finds, as the desktop would find it.
AssetFacts readAssetFacts(const std::string& dataDir);

// Whether the music in `dataDir` would be heard: its file opens and decodes.
bool musicWouldPlay(const std::string& dataDir);
