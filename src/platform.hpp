// The seam between the game and the machine: where a frame's input comes
// from, which clock the timers read, and what showing a picture does.
//
// The frame loop is written once. The game itself stands the machine's
// keyboard, mouse, clock and screen behind this (main.cpp); the replay tool,
// the tests and the benchmarks stand a script and a virtual clock behind it.
// The game asks for input once per frame, as one snapshot, and reads nothing
// else of the devices; the mechanics read that snapshot.
#pragma once

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/System/Time.hpp>

struct Game;

// One display is one sixtieth of a second: every speed of the game is per
// frame, and a virtual clock advances by this much per picture.
extern const sf::Time frameTime;
constexpr unsigned int framesPerSecond = 60;

// A frame's input: the keys and the button as they are, and whether the
// window was asked to close (its close request, or Escape) since the last frame.
struct Input {
    bool space = false;
    bool mouse = false;
    bool pad = false;  // any button of any connected game controller
    bool enter = false;
    bool backSpace = false;
    bool left = false;
    bool right = false;
    bool up = false;
    bool down = false;
    bool quit = false;

    // A press is Space or, when Space is up, the left mouse button or a
    // controller's button: they share one latch, so holding two is one press.
    bool pressDown() const { return space || mouse || pad; }
};

class Platform {
public:
    virtual ~Platform() = default;

    // Once at the top of every frame: the window's events drained (only a
    // close request or Escape means anything) and the keys sampled after
    // them. `game` is what a player sees; a scripted pilot steers by it.
    virtual Input frameInput(sf::RenderWindow& window, const Game& game) = 0;
    // The keys again, without events, within the same frame: the death
    // sequence's pause takes a second and a half of real time, and the menu
    // that follows reads the keys as they are now.
    virtual Input keysNow() = 0;

    // Time since the platform started; both of the game's clocks read it.
    virtual sf::Time now() = 0;
    virtual void sleep(sf::Time duration) = 0;
    virtual void startPacing(sf::RenderWindow& window, unsigned int framesPerSecond) = 0;
    // Shows the picture drawn into `window`; `game` holds everything about it.
    virtual void display(sf::RenderWindow& window, const Game& game) = 0;
};

// sf::Clock's interface over the seam's time.
class SeamClock {
public:
    explicit SeamClock(Platform& platform) : platform_(&platform), startedAt_(platform.now()) {}
    sf::Time getElapsedTime() const { return platform_->now() - startedAt_; }
    sf::Time restart();

private:
    Platform* platform_;
    sf::Time startedAt_;
};
