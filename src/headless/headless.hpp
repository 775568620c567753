// The headless back-end: the game with no window, no GL, no X server and no
// audio device, in the manner of a null driver. Pictures are not drawn, but
// each is read as the desktop reads it (a picture that cannot be decoded
// there cannot be here), since a picture's size is part of the rules; the
// speakers are a null output that is always there and plays the music when
// its file decodes.
//
// It sits beside the desktop back-end in src/, not in the replay tool: the
// replay tool is one of its drivers, the tests and the benchmarks drive it
// too, and a recording played back without a window is the same thing. The
// browser build compiles it too, for the same decoding of the same files:
// its pictures' sizes and its music's check are these, so its traces agree.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene.hpp"

struct DecodedPicture {
    int width = 0, height = 0;  // 0 x 0: it could not be read
    std::vector<std::uint8_t> rgba;
};

// What loading the pictures from `dataDir` finds, as the desktop would
// find it; `each`, when given, is handed every picture's pixels as well.
AssetFacts readAssetFacts(
    const std::string& dataDir,
    const std::function<void(PictureId, const DecodedPicture&)>& each = nullptr);

// Whether the music in `dataDir` would be heard: its file opens and decodes.
bool musicWouldPlay(const std::string& dataDir);
