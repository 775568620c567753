// The one frame loop, for every driver: the game on the desktop, the replay
// tool with or without a window, a recording played back. They differ only
// in where the samples come from and what happens to the pictures, which is
// the back-end's part:
//
//   sample   gathers what the next step reads: the keys, the clock, the
//            window's close request where the step takes events, the score
//            file where it reads it, the assets' facts after the loading;
//   present  draws the step's picture and shows it, starts its sounds,
//            stores a new best, loads the assets when asked, and waits out
//            the picture's hold (the pause after a death).
#pragma once

#include "shell.hpp"

class Backend {
public:
    virtual ~Backend() = default;
    virtual Sample sample(const GameState& game) = 0;
    virtual void present(const GameState& game, const Frame& frame) = 0;
};

// Runs the game until the window has closed.
inline void runGame(GameState& game, Backend& backend) {
    Frame frame;
    while (running(game)) {
        const Sample sample = backend.sample(game);
        step(game, sample, frame);
        backend.present(game, frame);
    }
}
