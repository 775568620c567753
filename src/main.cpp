// The game itself: the shell's frame loop on the machine's own keyboard,
// mouse, clock and screen.
#include "pacer.hpp"
#include "shell.hpp"

#include <SFML/System.hpp>
#include <SFML/Window.hpp>

#include <memory>

namespace {

class MachinePlatform final : public Platform {
public:
    bool isKeyPressed(sf::Keyboard::Key key) override { return sf::Keyboard::isKeyPressed(key); }
    bool isLeftButtonPressed() override { return sf::Mouse::isButtonPressed(sf::Mouse::Left); }
    bool pollEvent(sf::RenderWindow& window, sf::Event& event) override {
        return window.pollEvent(event);
    }
    sf::Time now() override { return clock_.getElapsedTime(); }
    void sleep(sf::Time duration) override { pacer_.sleep(duration); }
    // Our own pacer in place of SFML's limiter: that one sleeps "the rest of
    // the frame" and never makes up its oversleep, so the game ran about 1 %
    // slow. Vertical sync stays off: the pacer, not the screen, sets the rate.
    void limitFrameRate(sf::RenderWindow&, unsigned int framesPerSecond) override {
        pacer_.start(framesPerSecond);
    }
    void display(sf::RenderWindow& window) override { displayWhenDue(window, pacer_); }

private:
    sf::Clock clock_;
    FramePacer pacer_;
};

}  // namespace

int main(int, char**) {
    MachinePlatform platform;
    // On the heap: the game's objects are many, and the stack is no place
    // for a few hundred kilobytes of them.
    auto game = std::make_unique<Game>(platform);
    return runGame(*game);
}
