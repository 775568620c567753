// The replay's trace: one JSON object per displayed picture, made of the
// game's state at the moment of display.
#pragma once

#include <string>
#include <vector>

struct Game;

struct PictureInfo {
    long long picture;                    // 0-based count of displays
    long long timeUs;                     // the game's clock at this display
    std::vector<const char*> sounds;      // effects started since the last picture
    std::vector<const char*> draws;       // what was drawn into this picture, in order
    // On the real clock only (--realtime), else negative and left out:
    double seconds = -1.0;                // "t": seconds since the tool started, at this display
    long long lateUs = -1;                // "lateUs": how far past its deadline it came (our pacer)
};

// "startup", "menu", "settings", "run" or "death".
const char* phaseName(const Game& game);

std::string traceLine(const Game& game, const PictureInfo& info);
