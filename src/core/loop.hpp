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

#include "recording.hpp"
#include "shell.hpp"

class Backend {
public:
    virtual ~Backend() = default;
    virtual Sample sample(const GameState& game) = 0;
    virtual void present(const GameState& game, const Frame& frame) = 0;
    // Whether to go on; a back-end that plays a recording stops at its end.
    virtual bool goOn(const GameState& game) { return running(game); }
};

// Whoever keeps the session (a recording of it, the best run): told of every
// step with what it read, after the back-end has shown it.
class StepWatcher {
public:
    virtual ~StepWatcher() = default;
    virtual void beforeStep(const GameState&) {}
    virtual void afterStep(const StepReads& reads, const Sample& sample, const GameState& after,
                           const Frame& frame) = 0;
};

// Runs the game until the window has closed (or the back-end stops it).
inline void runGame(GameState& game, Backend& backend,
                    std::initializer_list<StepWatcher*> watchers = {}) {
    Frame frame;
    while (backend.goOn(game)) {
        const Sample sample = backend.sample(game);
        const StepReads reads = stepReads(game);
        for (StepWatcher* watcher : watchers) watcher->beforeStep(game);
        step(game, sample, frame);
        backend.present(game, frame);
        for (StepWatcher* watcher : watchers) watcher->afterStep(reads, sample, game, frame);
    }
}
