// The virtual platform: the game on a script's keys and a clock of its own.
// The replay tool runs the game on it, and so do the tests, the test pilot
// and the benchmarks; there is no other stand-in for the machine.
//
// On virtual time a display counts as one frame time and a sleep advances
// the clock and returns at once, so the game runs as fast as the machine
// allows and every run of a script is the same, frame by frame. On the real
// clock (the benchmarks) the game's own pacer or SFML's limiter paces it.
#pragma once

#include <cstdio>
#include <set>
#include <string>

#include "game.hpp"
#include "pacer.hpp"
#include "script.hpp"
#include "trace.hpp"

namespace replay {

// Whose time the script runs on.
enum class Clock { virtualTime, pacer, sfmlLimiter };

class ReplayPlatform : public Platform {
public:
    // Without a script nothing is pressed and nothing closes the window:
    // for tests and benchmarks that drive the game's steps themselves.
    explicit ReplayPlatform(const Script* script = nullptr, Clock clock = Clock::virtualTime)
        : script_(script), clock_(clock) {}

    // One trace line per display to `out`; none when not asked for.
    void traceTo(std::FILE* out) { trace_ = out; }
    // The displayed pictures numbered in `pictures` saved as PNG files in `dir`.
    void shootInto(std::string dir, std::set<long long> pictures) {
        shotsDir_ = std::move(dir);
        shots_ = std::move(pictures);
    }
    long long picturesShown() const { return info_.picture; }

    Input frameInput(sf::RenderWindow& window, const Game& game) override;
    Input keysNow() override { return keys_; }
    sf::Time now() override;
    void sleep(sf::Time duration) override;
    void startPacing(sf::RenderWindow& window, unsigned int framesPerSecond) override;
    void display(sf::RenderWindow& window, const Game& game) override;

protected:
    // The keys held in the frame about to run, as a script's key set. The
    // script's by default, and the close request once it has run out.
    virtual std::uint16_t keysFor(const Game& game);

private:
    const Script* script_;
    Clock clock_;
    std::FILE* trace_ = nullptr;
    std::string shotsDir_;
    std::set<long long> shots_;
    PictureInfo info_;
    Input keys_;
    sf::Time now_;
    sf::Clock realClock_;
    FramePacer pacer_;

    void saveShot(sf::RenderWindow& window);
};

// The frame input a script's key set stands for.
Input inputOf(std::uint16_t keys);

}  // namespace replay
