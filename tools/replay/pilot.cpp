// The pilot. See pilot.hpp.
#include "pilot.hpp"

#include <cmath>
#include <memory>

#include "replay_backend.hpp"
#include "script.hpp"

namespace {

class Pilot final : public replay::ReplayBackend {
public:
    Pilot(const replay::Script& prefix, int targetScore, long long maxIterations, bool dieAfter)
        : ReplayBackend(replay::Settings{}),
          prefix_(prefix),
          targetScore_(targetScore),
          maxIterations_(maxIterations),
          dieAfter_(dieAfter) {}

    std::string script;
    bool died = false;

    void show(const GameState& game, const Frame& frame) override {
        ReplayBackend::show(game, frame);
        if (phaseOf(game) == Phase::death) died = true;
    }

protected:
    // Asked once at the top of every frame, before the frame's step.
    std::uint16_t keysFor(const GameState& game) override {
        // The decision to stop was made last frame: close now.
        if (stop_) return key::close;
        const long long i = game.iteration + 1;  // the frame about to run
        std::uint16_t keys = 0;
        if (i < prefix_.iterations) {
            keys = prefix_.at(i)->keys;
        } else if (phaseOf(game) != Phase::run) {
            // Start once; after a death the pilot's work is done.
            if (died || i >= maxIterations_)
                stop_ = true;
            else if (!pressedLast_)
                keys = key::space;
        } else if (game.score >= targetScore_ || i >= maxIterations_) {
            if (!dieAfter_) stop_ = true;
            // Otherwise drift on into a wall: never press again.
        } else {
            keys = steer(game) ? key::space : 0;
        }
        pressedLast_ = keys & key::space;
        if (!stop_) script += "1 " + replay::keysText(keys) + "\n";
        return keys;
    }

private:
    const replay::Script& prefix_;
    int targetScore_;
    long long maxIterations_;
    bool dieAfter_;
    bool pressedLast_ = false;
    bool stop_ = false;

    // True to press (flip) this frame.
    bool steer(const GameState& game) const {
        if (pressedLast_) return false;  // both keys must be up between flips
        const ObstacleField& field = *game.field;
        // The lowest row whose hammers have not yet passed the craft.
        int row = -1;
        for (int r = 0; r < 3; ++r) {
            const float y = field.leftBars[r].position.y;
            if (y < 830 && (row < 0 || y > field.leftBars[row].position.y)) row = r;
        }
        if (row < 0) return false;
        // The middle of the gap: the left bar is 1000 px wide, the gap 350.
        const float target = field.leftBars[row].position.x + 1000.0f + 175.0f;
        const float x = game.craft.position.x;
        const float v = game.driftSpeed;
        const float a = game.driftAccels[game.difficulty];
        // Where the craft would come to rest if it turned now.
        const float rest = x + v * std::fabs(v) / (2.0f * a);
        if (!game.facingLeft) return v > 0 && rest >= target;
        return v < 0 && rest <= target;
    }
};

}  // namespace

PilotRun flyThroughGaps(const std::string& prefixText, int targetScore, long long maxIterations,
                        bool dieAfter) {
    replay::Script prefix;
    replay::parseScript(prefixText, prefix);

    Pilot pilot(prefix, targetScore, maxIterations, dieAfter);
    // A fresh state starts the gap sequence where a fresh process does.
    auto game = std::make_unique<GameState>();
    pilot.run(*game);

    PilotRun run;
    run.script = pilot.script;
    run.score = game->score;
    run.iterations = game->iteration;
    run.died = pilot.died;
    return run;
}
