// The ranges of the state: what every value of a GameState can be, checked
// whole before a state that came from outside (a recording's start) is
// stepped, and the bounds of what one sample from a recording can hold.
//
// The rules trust their state: a difficulty indexes tables, the generator's
// places index its words, a float is cast to int, the score and the clocks
// are added to. A state the rules made keeps all of that in range; a state
// from a stranger's file must be shown to. The bounds below are those the
// rules reach, widened where that costs nothing, and each is chosen so that
// no arithmetic of the rules can overflow, and no index leave its table,
// for as many steps as the largest recording holds. The argument, value by
// value, is in docs/recording.md ("What a recording may hold").
#pragma once

#include <cstdint>
#include <string>

#include "game.hpp"

namespace ranges {

// The largest recording read, in bytes. A step is at least three bytes (its
// mark, its flags and its check), four on a real clock: 64 MiB is over 70
// hours of play in one session (a best run of ten minutes is 150 KB). So no
// recording has more than 2^24.5 steps, which bounds how far any count of
// the rules can go from where the start state left it.
constexpr std::size_t mostRecordingBytes = std::size_t{64} << 20;

// The longest string of the state: a score line as the game's reader keeps
// it (scoreLineKeep); every text the rules make is shorter.
constexpr std::size_t longestString = 128;
// Texts are made at 30 (the library's default) to 128 pixels.
constexpr unsigned largestTextSize = 128;
// Places and origins, in pixels: the view is 1920 x 1080; rows start at
// -1800 and the fall moves them up by at most 30 a step.
constexpr float farthestPlace = 1 << 20;
// The boxes of sprites placed within farthestPlace.
constexpr float farthestBox = 1 << 28;
// Scales are 1, 2 and 3.
constexpr float largestScale = 16;
// A picture's size, and the rectangles shown of one.
constexpr int largestPicture = 1 << 16;
// The field's hand-placed offsets (-600 and 1050) and where hammers hang.
constexpr std::int32_t farthestOffset = 1 << 20;
constexpr std::int32_t farthestHammer = 1 << 22;
// Any speed or acceleration of the craft, in pixels a frame.
constexpr float fastestDrift = 128;
constexpr float largestSwing = 64;
// Clock readings, in microseconds (35 years): the difference of any two
// fits with room to spare.
constexpr std::int64_t latestClock = std::int64_t{1} << 50;
// A run's score: points come at most three a step, and mostSteps of them
// still leave it below 2^31.
constexpr std::int32_t highestScore = 1 << 30;

// "" when `game` is within every range; else one line naming the first field
// that is not, its value and its range ("difficulty is -2, not 0 to 2").
std::string outOfRange(const GameState& game);

// Whether a sample's parts are within what a back-end can give.
constexpr std::uint16_t everyKey = 0x1ff;
inline bool clockInRange(std::int64_t us) { return us >= -latestClock && us <= latestClock; }
inline bool pictureInRange(const PictureSize& p) {
    return p.width >= 0 && p.width <= largestPicture && p.height >= 0 && p.height <= largestPicture;
}

}  // namespace ranges
