// The pilot. See pilot.hpp.
#include "pilot.hpp"

#include "play.hpp"
#include "script.hpp"
#include "shell.hpp"
#include "virtual_platform.hpp"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>

namespace {

// Flies the game without a player: it answers the game's key queries, choosing the keys once per
// iteration and recording each choice as a script line for later replay. A prefix script plays
// first, then the pilot starts a run and flips the craft towards each gap until it meets the
// target score or the iteration limit. A single close event ends the game, either at that point
// or, with dieAfter, once the menu is back after a death. The game pointer must be set before the
// loop runs, because every decision reads it.
class Pilot final : public VirtualPlatform {
public:
    Pilot(const replay::Script& prefix, int targetScore, long long maxIterations, bool dieAfter)
        : prefix_(prefix), targetScore_(targetScore), maxIterations_(maxIterations),
          dieAfter_(dieAfter) {}

    Game* game = nullptr;
    std::string script;
    bool died = false;

    bool isKeyPressed(sf::Keyboard::Key key) override {
        decide();
        return replay::holdsKey(keys_, key);
    }
    bool pollEvent(sf::RenderWindow&, sf::Event& event) override {
        if (!stop_ || closed_) return false;
        closed_ = true;
        event = sf::Event{};
        event.type = sf::Event::Closed;
        return true;
    }
    void display(sf::RenderWindow& window) override {
        VirtualPlatform::display(window);
        if (game->inDeathSequence) died = true;
    }

private:
    const replay::Script& prefix_;
    int targetScore_;
    long long maxIterations_;
    bool dieAfter_;
    long long decided_ = -2;
    std::uint16_t keys_ = 0;
    bool pressedLast_ = false;
    bool stop_ = false;
    bool closed_ = false;

    void decide() {
        const long long i = game->iteration;
        // The game may ask about several keys in one iteration. They must all get the same answer,
        // and the script must gain only one line for them.
        if (i == decided_) return;
        decided_ = i;
        keys_ = 0;
        if (i < prefix_.iterations) {
            keys_ = prefix_.at(i)->keys;
        } else if (game->waitingToStart) {
            // Start once; after a death the pilot's work is done.
            if (died || i >= maxIterations_) stop_ = true;
            else if (!pressedLast_) keys_ = replay::space;
        } else if (game->score >= targetScore_ || i >= maxIterations_) {
            if (!dieAfter_) stop_ = true;
            // Otherwise drift on into a wall: never press again.
        } else {
            keys_ = steer() ? replay::space : 0;
        }
        pressedLast_ = keys_ & replay::space;
        // The iteration that sets stop_ is left out, so the script ends with the last iteration
        // that was really played.
        if (!stop_) script += std::string("1 ") + keyText() + "\n";
    }

    const char* keyText() const {
        if (keys_ == 0) return "-";
        if (keys_ == replay::space) return "space";
        static std::string text;
        text.clear();
        const char* names[] = {"space", "mouse", "return", "backspace", "left",
                               "right", "up",    "down",   "escape",    "close"};
        for (int bit = 0; bit < 10; ++bit)
            if (keys_ & (1 << bit)) text += (text.empty() ? "" : "+") + std::string(names[bit]);
        return text.c_str();
    }

    // True to press (flip) this frame.
    bool steer() {
        if (pressedLast_) return false;  // both keys must be up between flips
        const ObstacleField& field = *game->field;
        // The lowest row whose hammers have not yet passed the craft.
        int row = -1;
        for (int r = 0; r < 3; ++r) {
            const float y = field.leftBars[r].getPosition().y;
            if (y < 830 && (row < 0 || y > field.leftBars[row].getPosition().y)) row = r;
        }
        if (row < 0) return false;
        // The middle of the gap: the left bar is 1000 px long and the gap 350 px wide, so a bar at
        // x -100 gives 1075.
        const float target = field.leftBars[row].getPosition().x + 1000.0f + 175.0f;
        const float x = game->craft.getPosition().x;
        const float v = game->driftSpeed;
        const float a = game->driftAccels[game->difficulty];
        // Where the craft would come to rest if it turned now.
        const float rest = x + v * std::fabs(v) / (2.0f * a);
        // Just after a flip the craft still drifts the old way, so the sign of v holds back the
        // next flip until the turn is complete.
        if (!game->facingLeft) return v > 0 && rest >= target;
        return v < 0 && rest <= target;
    }
};

}  // namespace

PilotRun flyThroughGaps(const std::string& prefixText, int targetScore, long long maxIterations,
                        bool dieAfter) {
    replay::Script prefix;
    std::istringstream in(prefixText);
    replay::parseScript(in, prefix);

    // A fresh process's gap sequence and the field's process-wide values.
    std::srand(1);
    lastScore = 0;
    scoredThisFrame = false;

    // The pilot keeps only a reference to prefix, which therefore has to outlive it.
    Pilot pilot(prefix, targetScore, maxIterations, dieAfter);
    auto game = std::make_unique<Game>(pilot);
    pilot.game = game.get();
    runGame(*game);

    PilotRun run;
    run.script = pilot.script;
    run.score = game->score;
    run.iterations = game->iteration;
    run.died = pilot.died;
    return run;
}
