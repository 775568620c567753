// The per-call costs of the game's own work, without drawing: what a frame
// spends before the software renderer gets it. Google Benchmark.
//
//   vantrel-microbench [benchmark options]   (run where data/ is, with a display)
#include <benchmark/benchmark.h>

#include <memory>

#include "field.hpp"
#include "game.hpp"
#include "pictures.hpp"
#include "replay_platform.hpp"
#include "scores.hpp"
#include "shell.hpp"

namespace {

// A platform on which the game flies a run, pressing now and then, and
// never closes the window.
class Flying final : public replay::ReplayPlatform {
protected:
    std::uint16_t keysFor(const Game& game) override {
        return game.iteration % 40 == 0 ? replay::space : 0;
    }
};

// One game, started up once for every benchmark.
Game& game() {
    static Flying platform;
    static std::unique_ptr<Game> g = [] {
        auto made = std::make_unique<Game>(platform);
        startUp(*made);
        return made;
    }();
    return *g;
}

// Far from every bar and hammer: advance never stops early on a hit.
const sf::FloatRect nowhere(-5000.0f, -5000.0f, 1.0f, 1.0f);

void advance(benchmark::State& state) {
    Game& g = game();
    g.field = std::make_unique<ObstacleField>();
    int score = 0;
    for (auto _ : state) benchmark::DoNotOptimize(g.field->advance(nowhere, &score, 2));
}
BENCHMARK(advance);

void deathFallStep(benchmark::State& state) {
    Game& g = game();
    g.field = std::make_unique<ObstacleField>();
    for (auto _ : state) benchmark::DoNotOptimize(g.field->deathFallStep());
}
BENCHMARK(deathFallStep);

// Whole iterations of the game's own frame loop on the main menu, drawing
// included: the score file's read, the texts, the scene.
void menuIteration(benchmark::State& state) {
    Game& g = game();
    for (auto _ : state) {
        ++g.iteration;
        runFrame(g);
    }
}
BENCHMARK(menuIteration);

// Whole iterations of a run, drawing included. The craft is put back in the
// middle of the shaft and the field kept far from it, so the run never ends.
void runIteration(benchmark::State& state) {
    Game& g = game();
    g.field = std::make_unique<ObstacleField>();
    g.waitingToStart = false;
    for (auto _ : state) {
        g.craft.setPosition(950.0f, 800.0f);
        for (sf::Sprite& bar : g.field->leftBars) bar.setPosition(-5000.0f, -5000.0f);
        for (sf::Sprite& bar : g.field->rightBars) bar.setPosition(-5000.0f, -5000.0f);
        ++g.iteration;
        runFrame(g);
    }
    g.waitingToStart = true;
}
BENCHMARK(runIteration);

void scoreFileRead(benchmark::State& state) {
    Game& g = game();
    for (auto _ : state) readScoreFile(g);
}
BENCHMARK(scoreFileRead);

// What a flip loads: the craft's other picture, read, decoded and uploaded.
void flipPictureLoad(benchmark::State& state) {
    Game& g = game();
    bool left = false;
    for (auto _ : state) {
        left = !left;
        loadCraftPicture(g, left ? "data/Razaze2.png" : "data/Razaze.png");
    }
}
BENCHMARK(flipPictureLoad);

}  // namespace

BENCHMARK_MAIN();
