// The trace: one JSON object per displayed picture, made of the state at the
// moment of display and the picture's frame. Printed by the replay tool and
// by the browser's trace mode alike, so the two can be compared byte for
// byte. Field names are a contract: tests and tools read them. Add fields;
// rename none.
#pragma once

#include <string>

struct GameState;
struct Frame;

// What the back-end adds of its own.
struct PictureInfo {
    long long picture = 0;  // 0-based count of displays
    long long timeUs = 0;   // the back-end's clock at this display
    // On the real clock only, else negative and left out:
    double seconds = -1.0;  // "t": seconds since the program started, at this display
    long long lateUs = -1;  // "lateUs": how far past its deadline it came
    // The speakers: whether there is an audio output, and whether the music
    // is playing on it.
    bool audioAvailable = false;
    bool musicPlaying = false;
};

std::string traceLine(const GameState& game, const Frame& frame, const PictureInfo& info);

// A text's string as the screen holds it, read back as 8-bit text: each
// byte past ASCII stands for no character and reads back as NUL.
std::string shownString(const std::string& string);
