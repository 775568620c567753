// The browser's pacing: the rules advance one step per sixtieth of a second
// of real time, whatever the display's refresh rate, and a display shows at
// most one step's picture per refresh.
//
// The page asks at every animation frame whether a step is due. Steps are
// due on a fixed grid of 1/60 s from the first; a refresh a little early for
// its step takes it (a 60 Hz display's refreshes wander about the grid), one
// too early waits for the next refresh, and one that comes a whole step or
// more late (a hidden tab, a stalled machine) starts the grid afresh from
// now instead of running the missed steps in a burst.
#pragma once

#include <cstdint>

class StepClock {
public:
    explicit StepClock(double stepMs = 1000.0 / 60.0) : stepMs_(stepMs) {}

    // At an animation frame at `nowMs`: whether to run a step now. A step
    // that is run moves the grid on by one step.
    bool due(double nowMs) {
        if (!started_) {
            started_ = true;
            nextMs_ = nowMs;
        }
        if (nowMs < nextMs_ - earlyMs()) return false;
        if (nowMs - nextMs_ >= stepMs_) nextMs_ = nowMs;
        nextMs_ += stepMs_;
        return true;
    }

    // The step just run holds its picture `ms` longer (the pause after a death).
    void hold(double ms) { nextMs_ += ms; }

    double stepMs() const { return stepMs_; }

private:
    // A quarter of a step: more than any refresh's wander about a 60 Hz
    // grid, less than half the interval of a 120 Hz display, so a fast
    // display never takes two steps in a row.
    double earlyMs() const { return stepMs_ / 4.0; }

    double stepMs_;
    double nextMs_ = 0.0;
    bool started_ = false;
};
