// The game itself: the shell's frame loop on the machine's own keyboard,
// mouse, controllers, clock and screen, after the command line and the
// lookup of the game's data folder and the player's score file.
#include <SFML/System.hpp>
#include <SFML/Window.hpp>
#include <iostream>
#include <memory>
#include <string>

#include "game.hpp"
#include "options.hpp"
#include "pacer.hpp"
#include "places.hpp"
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
        input.pad = anyControllerButton();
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

    static bool anyControllerButton() {
        // The window's events refresh the controllers' state, but the keys
        // are also read after the death's pause, with no events between.
        sf::Joystick::update();
        for (unsigned int j = 0; j < sf::Joystick::Count; ++j) {
            if (!sf::Joystick::isConnected(j)) continue;
            for (unsigned int b = 0; b < sf::Joystick::getButtonCount(j); ++b)
                if (sf::Joystick::isButtonPressed(j, b)) return true;
        }
        return false;
    }
    FramePacer pacer_;
};

}  // namespace

int main(int argc, char** argv) {
    const Options options = parseOptions(argc, argv);
    switch (options.action) {
        case Options::Action::help:
            std::cout << usageText();
            return 0;
        case Options::Action::version:
            std::cout << "vantrel " VANTREL_VERSION "\n";
            return 0;
        case Options::Action::refuse:
            std::cerr << "vantrel: " << options.problem << "\n" << usageText();
            return 2;
        case Options::Action::play:
            break;
    }

    const Places places = findPlaces(thisMachine());
    if (!places.found) {
        std::string looked;
        for (const std::string& folder : places.looked)
            looked += (looked.empty() ? "" : ", ") + folder;
        std::cerr << "vantrel: the game's files are in none of " << looked
                  << "; going on with data/ here\n";
    }
    // An unwritable place is no worse than an unwritable score file: the
    // game plays on with the bests it can read.
    if (places.installed) makeScoreFolder(places.scoreFile);

    MachinePlatform platform;
    // On the heap: the game's objects are many, and the stack is no place
    // for a few hundred kilobytes of them.
    auto game = std::make_unique<Game>(platform);
    game->dataDir = places.dataDir;
    game->scoreFile = places.scoreFile;
    if (options.windowed) {
        game->windowMode = sf::VideoMode(options.width, options.height, 32);
        game->windowStyle = sf::Style::Default;
    }
    return runGame(*game);
}
