// The game shell: start-up in its fixed order, the frame loop's phases and
// the draw order of every picture, as one step per displayed picture.
//
// A back-end runs the game as
//
//     GameState game;                 // start-up's state
//     Frame frame;
//     while (running(game)) {
//         Sample sample = ...;        // keys, clock, and what the step reads
//         step(game, sample, frame);
//         ... draw `frame`, play its sounds, show it, hold it frame.holdUs ...
//     }
//
// Every frame of the loop is one step, except the frame in which a run ends:
// its death sequence shows each pass of the fall, the final picture (held
// for the pause) and the menu drawn over it, one step each.
#pragma once

#include "game.hpp"

// One displayed picture: the state advanced by one step of the rules on
// `sample`, and the picture and sounds written into `frame`.
void step(GameState& game, const Sample& sample, Frame& frame);

// Whether there is a next step: false once the window has closed and the
// frame that closed it is over.
inline bool running(const GameState& game) { return game.stage != Stage::ended; }

// Whether the next step begins a frame of the loop, the only place the
// window's events (its close request, Escape) are taken: none are taken
// during the death sequence and its pause.
inline bool readsEvents(const GameState& game) { return game.stage == Stage::frame; }

// Whether the next step reads the score file (a frame of the main menu or
// the settings screen, or the menu after a death), so the back-end reads it
// into the step's sample.
bool readsScoreFile(const GameState& game);

// A frame lasts one sixtieth of a second: every speed of the game is per
// frame, and a virtual clock advances by this much per picture.
constexpr std::int64_t frameTimeUs = 16667;
constexpr unsigned int framesPerSecond = 60;
// After a death the final picture stays this long before the menu returns.
constexpr std::int64_t deathPauseUs = 1000000;
