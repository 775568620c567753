// vantrel-replay: plays the real game frame by frame from a script, on
// virtual time and as fast as the machine allows, and prints one JSON line
// per displayed picture.
//
//   vantrel-replay [--realtime[=sfml]] [--shots DIR --shot N[,N...]] SCRIPT
//
// --realtime runs the script on the real clock, paced as the game paces
// itself, and adds "t" (seconds since the tool started) and "lateUs" to
// every line; the benchmarks measure the game through it. --realtime=sfml
// paces with SFML's own limiter instead, the way the game once did: the
// baseline the pacer is measured against.
//
// Runs in the current directory like the game (assets under data/), in a
// real window. Exit status 0 when the game's loop ended, 2 for a bad command
// line or script.
#include "script.hpp"
#include "trace.hpp"

#include "pacer.hpp"
#include "shell.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>

namespace {

// "t" counts from here: the earliest the tool can see of itself.
const auto toolStart = std::chrono::steady_clock::now();

// Whose time the script runs on.
enum class Clock { virtualTime, pacer, sfmlLimiter };

// What the frame-rate limit stands for: one display is one sixtieth of a second.
const sf::Time frameTime = sf::microseconds(16667);

class ScriptPlatform final : public Platform {
public:
    ScriptPlatform(const replay::Script& script, std::string shotsDir, std::set<long long> shots,
                   Clock clock)
        : script_(script), shotsDir_(std::move(shotsDir)), shots_(std::move(shots)), clock_(clock) {}

    void watch(Game& game) {
        game_ = &game;
        game.drawLog = &info_.draws;
    }

    bool isKeyPressed(sf::Keyboard::Key key) override {
        return replay::holdsKey(heldKeys(), key);
    }
    bool isLeftButtonPressed() override { return heldKeys() & replay::mouse; }

    bool pollEvent(sf::RenderWindow& window, sf::Event& event) override {
        // The window's own events are drained and dropped: only the script speaks.
        sf::Event ignored;
        while (window.isOpen() && window.pollEvent(ignored)) {
        }
        const std::int64_t iteration = game_->iteration;
        if (iteration != eventsIteration_) {
            eventsIteration_ = iteration;
            const replay::Segment* segment = script_.at(iteration);
            if (segment && segment->firstIteration == iteration) {
                if (segment->keys & replay::escape) {
                    sf::Event escape{};
                    escape.type = sf::Event::KeyPressed;
                    escape.key.code = sf::Keyboard::Escape;
                    pending_.push_back(escape);
                }
                if (segment->keys & replay::close) pending_.push_back(closed());
            }
            // Every replay ends the way the game ends.
            if (iteration == script_.iterations) pending_.push_back(closed());
        }
        if (pending_.empty()) return false;
        event = pending_.front();
        pending_.pop_front();
        return true;
    }

    sf::Time now() override {
        if (clock_ == Clock::virtualTime) return now_;
        return realClock_.getElapsedTime();
    }
    void sleep(sf::Time duration) override {
        if (clock_ == Clock::virtualTime)
            now_ += duration;
        else if (clock_ == Clock::pacer)
            pacer_.sleep(duration);
        else
            sf::sleep(duration);
    }
    void limitFrameRate(sf::RenderWindow& window, unsigned int framesPerSecond) override {
        if (clock_ == Clock::pacer) pacer_.start(framesPerSecond);
        if (clock_ == Clock::sfmlLimiter) window.setFramerateLimit(framesPerSecond);
    }

    void display(sf::RenderWindow& window) override {
        if (shots_.count(info_.picture) && window.isOpen()) saveShot(window);
        if (clock_ == Clock::pacer)
            info_.lateUs = displayWhenDue(window, pacer_).asMicroseconds();
        else
            window.display();
        info_.timeUs = now().asMicroseconds();
        if (clock_ != Clock::virtualTime)
            info_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                          toolStart)
                                .count();
        std::string line = traceLine(*game_, info_);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        // Whoever reads a real-time trace reads it as it comes.
        if (clock_ != Clock::virtualTime) std::fflush(stdout);
        ++info_.picture;
        info_.sounds.clear();
        info_.draws.clear();
        now_ += frameTime;
    }

    void effectStarted(Effect effect) override { info_.sounds.push_back(effectName(effect)); }

private:
    const replay::Script& script_;
    std::string shotsDir_;
    std::set<long long> shots_;
    Game* game_ = nullptr;
    PictureInfo info_{0, 0, {}, {}};
    Clock clock_;
    sf::Time now_;
    sf::Clock realClock_;
    FramePacer pacer_;
    std::int64_t eventsIteration_ = -2;
    std::deque<sf::Event> pending_;

    std::uint16_t heldKeys() const {
        const replay::Segment* segment = script_.at(game_->iteration);
        return segment ? segment->keys : 0;
    }
    static sf::Event closed() {
        sf::Event event{};
        event.type = sf::Event::Closed;
        return event;
    }
    void saveShot(sf::RenderWindow& window) {
        sf::Texture texture;
        texture.create(window.getSize().x, window.getSize().y);
        texture.update(window);
        const std::string path = shotsDir_ + "/picture-" + std::to_string(info_.picture) + ".png";
        if (!texture.copyToImage().saveToFile(path))
            std::cerr << "vantrel-replay: could not save " << path << "\n";
    }
};

int usage(const std::string& problem) {
    std::cerr << "vantrel-replay: " << problem << "\n"
              << "usage: vantrel-replay [--realtime[=sfml]] [--shots DIR --shot N[,N...]] SCRIPT\n";
    return 2;
}

bool parseShots(const std::string& list, std::set<long long>& shots) {
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        const std::string item = list.substr(start, comma == std::string::npos ? comma : comma - start);
        if (item.empty() || item.size() > 12 ||
            item.find_first_not_of("0123456789") != std::string::npos)
            return false;
        shots.insert(std::stoll(item));
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shotsDir;
    std::set<long long> shots;
    std::string scriptPath;
    Clock clock = Clock::virtualTime;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--realtime") {
            clock = Clock::pacer;
        } else if (arg == "--realtime=sfml") {
            clock = Clock::sfmlLimiter;
        } else if (arg == "--shots" && i + 1 < argc) {
            shotsDir = argv[++i];
        } else if (arg == "--shot" && i + 1 < argc) {
            if (!parseShots(argv[++i], shots)) return usage("bad picture list \"" + std::string(argv[i]) + "\"");
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usage("unknown option " + arg);
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else {
            return usage("more than one script given");
        }
    }
    if (scriptPath.empty()) return usage("no script given");
    if (shots.empty() != shotsDir.empty()) return usage("--shots and --shot go together");

    replay::Script script;
    {
        std::ifstream file;
        std::istream* in = &std::cin;
        if (scriptPath != "-") {
            file.open(scriptPath);
            if (!file) return usage("cannot read script " + scriptPath);
            in = &file;
        }
        if (auto error = replay::parseScript(*in, script)) {
            std::cerr << "vantrel-replay: " << scriptPath << ": line " << error->line << ": "
                      << error->message << "\n";
            return 2;
        }
    }

    // A big buffer: the trace is most of what this tool does.
    static char traceBuffer[1 << 20];
    std::setvbuf(stdout, traceBuffer, _IOFBF, sizeof traceBuffer);

    ScriptPlatform platform(script, shotsDir, shots, clock);
    auto game = std::make_unique<Game>(platform);
    platform.watch(*game);
    const int status = runGame(*game);
    game.reset();
    std::fflush(stdout);
    return status;
}
