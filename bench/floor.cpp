// The floor a frame of the game is measured against: the least a full-screen
// 1920 x 1080 picture costs on this renderer. It opens the game's window and
// shows the game's backdrop picture as one opaque textured quad over a
// clear, paced by the game's own pacer, for the number of seconds given.
// Every display prints a line like the replay tool's trace, so the
// benchmark reads both the same way.
//
//   vantrel-floor SECONDS     (run where data/B0.png is)
#include <SFML/Graphics.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "pacer.hpp"

namespace {

const auto processStart = std::chrono::steady_clock::now();

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;

    sf::RenderWindow window(sf::VideoMode(1920, 1080, 32), "Vantrel by morlyte",
                            sf::Style::Fullscreen, sf::ContextSettings(0, 0, 0, 2, 0));
    window.setVerticalSyncEnabled(false);
    window.setView(sf::View(sf::FloatRect(0.0f, 0.0f, 1920.0f, 1080.0f)));
    window.setMouseCursorVisible(false);

    sf::Texture texture;
    texture.loadFromFile("data/B0.png");
    const sf::Sprite backdrop(texture);
    sf::RenderStates opaque;
    opaque.blendMode = sf::BlendNone;

    FramePacer pacer;
    pacer.start(60);
    for (long long picture = 0;; ++picture) {
        window.clear(sf::Color::Black);
        window.draw(backdrop, opaque);
        const sf::Time late = displayWhenDue(window, pacer);
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart).count();
        std::printf("{\"picture\":%lld,\"t\":%.6f,\"lateUs\":%lld,\"phase\":\"floor\"}\n", picture,
                    t, static_cast<long long>(late.asMicroseconds()));
        std::fflush(stdout);
        if (t >= seconds) break;
        sf::Event event;
        while (window.pollEvent(event)) {
        }
    }
    return 0;
}
