// Frame pacer: holds the frame loop to an exact rate. Every speed of the
// game is in pixels per frame, so this is what keeps the game's speed.
//
// Deadlines lie on a grid of absolute times on the monotonic clock, so an
// oversleep in one frame is taken out of the next instead of piling up (the
// fault of a limiter that sleeps "the rest of this frame"). A frame that
// comes later than a whole period (the pause after a death, a stall of the
// machine) starts a fresh grid from now: the game never bursts to catch up.
// The wait sleeps until shortly before the deadline with the timer slack
// cut, then spins out the last stretch, so it hits the deadline without
// burning a core.
#pragma once

#include <SFML/System/Time.hpp>
#include <cstdint>
#include <optional>

namespace pacing {

// Nanoseconds on the monotonic clock.
std::int64_t monotonicNs();

// The grid of deadlines, without any clock: what the pacer decides, as a
// pure function of the times it is shown.
class FrameGrid {
public:
    explicit FrameGrid(unsigned int framesPerSecond) : framesPerSecond_(framesPerSecond) {}

    struct Frame {
        std::int64_t deadlineNs;  // when this frame is to be shown; <= nowNs when it is late
        std::int64_t lateNs;      // how far past its grid deadline the frame came, 0 if not
    };

    // The frame that is ready at `nowNs`. The first frame, and a frame more
    // than a whole period past its deadline, are shown at once and start a
    // fresh grid; any other frame waits for its deadline (or, late by less
    // than a period, is shown at once and the next one keeps the grid).
    Frame next(std::int64_t nowNs);

private:
    unsigned int framesPerSecond_;
    std::int64_t epochNs_ = 0;
    std::int64_t shown_ = -1;  // frames shown since the epoch; -1: no grid yet

    // k periods after the epoch, exact: 60 frames are one second to the nanosecond.
    std::int64_t at(std::int64_t k) const {
        return epochNs_ + k * 1000000000 / static_cast<std::int64_t>(framesPerSecond_);
    }
};

}  // namespace pacing

class FramePacer {
public:
    // Paces from the next frame on; the first frame is shown at once.
    void start(unsigned int framesPerSecond);

    // Returns when the frame that is ready now may be shown: at its
    // deadline, or at once when it is late. Returns how late it came.
    sf::Time awaitFrame();

    // A plain sleep with the same precision. The frame after it usually
    // finds its deadline long gone, and so starts a fresh grid.
    void sleep(sf::Time duration);

private:
    std::optional<pacing::FrameGrid> grid_;
    // How long before a deadline the sleep ends and the spin begins. It
    // follows what the machine's wake-ups have been costing lately.
    std::int64_t marginNs_ = 300000;

    void waitUntil(std::int64_t deadlineNs);
};

namespace sf {
class RenderWindow;
}

// Shows the window's picture when its frame is due. The drawing is finished
// before the wait, so what happens at the deadline is only the copy to the
// screen, and a busy picture does not show later than a plain one. Returns
// how late the frame came.
sf::Time displayWhenDue(sf::RenderWindow& window, FramePacer& pacer);
