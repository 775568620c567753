// The game itself: the shell's frame loop on the machine's own keyboard,
// mouse, clock and screen.
#include <SFML/System.hpp>
#include <SFML/Window.hpp>
#include <memory>

#include "game.hpp"
#include "pacer.hpp"
#include "shell.hpp"

namespace {

class MachinePlatform final : public Platform {
public:
    Input frameInput(sf::RenderWindow& window, const Game&) override {
        bool quit = false;
        sf::Event event;
        while (window.pollEvent(event)) {
            const bool escape =
                event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape;
            if (event.type == sf::Event::Closed || escape) quit = true;
        }
        Input input = keysNow();
        input.quit = quit;
        return input;
    }
    Input keysNow() override {
        using sf::Keyboard;
        Input input;
        input.space = Keyboard::isKeyPressed(Keyboard::Space);
        input.mouse = sf::Mouse::isButtonPressed(sf::Mouse::Left);
        input.enter = Keyboard::isKeyPressed(Keyboard::Return);
        input.backSpace = Keyboard::isKeyPressed(Keyboard::BackSpace);
        input.left = Keyboard::isKeyPressed(Keyboard::Left);
        input.right = Keyboard::isKeyPressed(Keyboard::Right);
        input.up = Keyboard::isKeyPressed(Keyboard::Up);
        input.down = Keyboard::isKeyPressed(Keyboard::Down);
        return input;
    }
    sf::Time now() override { return clock_.getElapsedTime(); }
    void sleep(sf::Time duration) override { pacer_.sleep(duration); }
    // Our own pacer in place of SFML's limiter: that one sleeps "the rest of
    // the frame" and never makes up its oversleep, so the game ran about 1 %
    // slow. Vertical sync stays off: the pacer, not the screen, sets the rate.
    void startPacing(sf::RenderWindow&, unsigned int rate) override { pacer_.start(rate); }
    void display(sf::RenderWindow& window, const Game&) override { displayWhenDue(window, pacer_); }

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
