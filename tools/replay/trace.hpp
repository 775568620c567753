// The replay's trace: one JSON object per displayed picture, made of the
// game's state at the moment of display.
#pragma once

#include <string>

struct Game;

struct PictureInfo {
    long long picture = 0;  // 0-based count of displays
    long long timeUs = 0;   // the game's clock at this display
    // On the real clock only (--realtime), else negative and left out:
    double seconds = -1.0;  // "t": seconds since the tool started, at this display
    long long lateUs = -1;  // "lateUs": how far past its deadline it came (our pacer)
};

// The picture's line: the game's state, what was drawn into the picture and
// the effects started since the last one (the game's picture log).
std::string traceLine(const Game& game, const PictureInfo& info);
