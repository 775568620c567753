// The virtual platform. See replay_platform.hpp.
#include "replay_platform.hpp"

#include <chrono>
#include <iostream>

namespace replay {

namespace {

// "t" counts from here: the earliest the tool can see of itself.
const auto toolStart = std::chrono::steady_clock::now();

}  // namespace

Input inputOf(std::uint16_t keys) {
    Input input;
    input.space = keys & space;
    input.mouse = keys & mouse;
    input.pad = keys & pad;
    input.enter = keys & enter;
    input.backSpace = keys & backSpace;
    input.left = keys & left;
    input.right = keys & right;
    input.up = keys & up;
    input.down = keys & down;
    // Escape and the close request both close the window; a script line
    // sends either once, in its first iteration (see keysFor).
    input.quit = keys & (escape | close);
    return input;
}

std::uint16_t ReplayPlatform::keysFor(const Game& game) {
    if (!script_) return 0;
    const std::int64_t iteration = game.iteration;
    // Every replay ends the way the game ends.
    if (iteration >= script_->iterations) return close;
    const Segment* segment = script_->at(iteration);
    std::uint16_t keys = segment->keys;
    // Escape is held for the whole line but pressed once, as is the close.
    if (segment->firstIteration != iteration) keys &= ~(escape | close);
    return keys;
}

Input ReplayPlatform::frameInput(sf::RenderWindow& window, const Game& game) {
    // The window's own events are drained and dropped: only the script speaks.
    sf::Event ignored;
    while (window.isOpen() && window.pollEvent(ignored)) {
    }
    keys_ = inputOf(keysFor(game));
    const Input input = keys_;
    keys_.quit = false;
    return input;
}

sf::Time ReplayPlatform::now() {
    if (clock_ == Clock::virtualTime) return now_;
    return realClock_.getElapsedTime();
}

void ReplayPlatform::sleep(sf::Time duration) {
    if (clock_ == Clock::virtualTime)
        now_ += duration;
    else if (clock_ == Clock::pacer)
        pacer_.sleep(duration);
    else
        sf::sleep(duration);
}

void ReplayPlatform::startPacing(sf::RenderWindow& window, unsigned int framesPerSecond) {
    if (clock_ == Clock::pacer) pacer_.start(framesPerSecond);
    if (clock_ == Clock::sfmlLimiter) window.setFramerateLimit(framesPerSecond);
}

void ReplayPlatform::display(sf::RenderWindow& window, const Game& game) {
    if (shots_.count(info_.picture) && window.isOpen()) saveShot(window);
    if (clock_ == Clock::pacer)
        info_.lateUs = displayWhenDue(window, pacer_).asMicroseconds();
    else
        window.display();
    info_.timeUs = now().asMicroseconds();
    if (clock_ != Clock::virtualTime)
        info_.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - toolStart).count();
    if (trace_) {
        std::string line = traceLine(game, info_);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), trace_);
        // Whoever reads a real-time trace reads it as it comes.
        if (clock_ != Clock::virtualTime) std::fflush(trace_);
    }
    ++info_.picture;
    now_ += frameTime;
}

void ReplayPlatform::saveShot(sf::RenderWindow& window) {
    sf::Texture texture;
    texture.create(window.getSize().x, window.getSize().y);
    texture.update(window);
    const std::string path = shotsDir_ + "/picture-" + std::to_string(info_.picture) + ".png";
    if (!texture.copyToImage().saveToFile(path))
        std::cerr << "vantrel-replay: could not save " << path << "\n";
}

}  // namespace replay
