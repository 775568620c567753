// The player's flight: steering by presses, the drift speed and the tilt,
// the craft's animation, the shaft's walls and the tumble after a death.
//
// The steps that change one value are pure functions of it; the steps at
// their places in the frame take the whole state, as they also flip the
// craft's picture, start effects and blink "PLAY!".
#pragma once

#include <cstdint>

struct GameState;
struct Keys;
class FrameBuilder;

// Where the craft waits between runs, and the height it flies at.
constexpr float craftWaitingX = 950.0f;
constexpr float craftWaitingY = 565.0f;
constexpr float craftRunY = 800.0f;

// The two steering steps. The speed test comes before the step, so the
// speed may pass the cap by less than one step (medium: 7.6 -> 8.4).
void steerRight(std::int16_t& tilt, float& driftSpeed, bool& facingLeft, std::int16_t cap,
                float accel);
void steerLeft(std::int16_t& tilt, float& driftSpeed, std::int16_t cap, float accel);

// One step of the death tumble's tilt: +7 while 179 or less.
std::int16_t tumbleTilt(std::int16_t tilt);

// The band between the shaft's walls; the edges themselves are inside.
constexpr float leftWallX = 300.0f;
constexpr float rightWallX = 1635.0f;
inline bool insideShaft(float x) { return x >= leftWallX && x <= rightWallX; }

// The craft's frames alternate, and "PLAY!" blinks, once more than this
// has passed since the last change: the one animation not counted in frames.
constexpr std::int64_t animationTickUs = 100000;

// The flight's steps at their places in the frame (the shell calls them).
void startRun(GameState& game);  // a fresh press on the main menu
void flyRunFrame(GameState& game, const Keys& keys, FrameBuilder& out);  // press, steering, move
void animateCraft(GameState& game, std::int64_t nowUs);  // rotation and the 0.1 s tick
bool tumbleStep(GameState& game, FrameBuilder& out);     // one pass of the death fall
// The craft back where it waits, level, for the next run.
void parkCraft(GameState& game);
// Start-up and every flip: the craft is to show its picture for `facing`
// (non-zero: facing left). A picture that could not be read leaves the
// craft showing what it showed.
void showCraftPicture(GameState& game, int facing);
