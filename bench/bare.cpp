// The baseline that start-up time and memory are measured against: the
// least an SFML program can do to put the game's loading screen up. It
// opens the same full-screen window, shows "Loading..." in the same font,
// size and place, and then keeps showing it, paced by SFML's own limiter,
// for the number of seconds given (0: show it once and quit). Every display
// prints a line like the replay tool's trace, so the benchmark reads both
// the same way.
//
//   vantrel-bare [SECONDS]     (run where data/f1.ttf is)
#include <SFML/Graphics.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const auto processStart = std::chrono::steady_clock::now();

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;

    sf::RenderWindow window(sf::VideoMode(1920, 1080, 32), "Vantrel by morlyte",
                            sf::Style::Fullscreen, sf::ContextSettings(0, 0, 0, 2, 0));
    window.setFramerateLimit(60);
    window.setVerticalSyncEnabled(false);
    window.setView(sf::View(sf::FloatRect(0.0f, 0.0f, 1920.0f, 1080.0f)));
    window.setMouseCursorVisible(false);

    sf::Font font;
    font.loadFromFile("data/f1.ttf");
    sf::Text loading("Loading...", font, 64);
    loading.setPosition(850.0f, 540.0f);

    for (long long picture = 0;; ++picture) {
        window.clear(sf::Color::Black);
        window.draw(loading);
        window.display();
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
        std::printf("{\"picture\":%lld,\"t\":%.6f}\n", picture, t);
        std::fflush(stdout);
        if (t >= seconds) break;
        sf::Event event;
        while (window.pollEvent(event)) {
        }
    }
    return 0;
}
