// The game's objects in this process on virtual time, with nothing pressed:
// for tests and benchmarks that build a Game themselves. A sleep advances
// the clock and returns at once; a display shows the picture and counts as
// one sixtieth of a second, as the replay tool does.
#pragma once

#include "shell.hpp"

class VirtualPlatform : public Platform {
public:
    bool isKeyPressed(sf::Keyboard::Key) override { return false; }
    bool isLeftButtonPressed() override { return false; }
    bool pollEvent(sf::RenderWindow&, sf::Event&) override { return false; }
    sf::Time now() override { return now_; }
    void sleep(sf::Time duration) override { now_ += duration; }
    void limitFrameRate(sf::RenderWindow&, unsigned int) override {}
    void display(sf::RenderWindow& window) override {
        window.display();
        now_ += sf::microseconds(16667);
    }

private:
    sf::Time now_;
};
