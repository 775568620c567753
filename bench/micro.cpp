// The per-call costs of the game's own work, without drawing: what a frame
// spends before the software renderer gets it. Google Benchmark.
//
//   vantrel-microbench [benchmark options]   (run where data/ is, with a display)
#include "play.hpp"
#include "scores.hpp"
#include "screens.hpp"
#include "shell.hpp"
#include "virtual_platform.hpp"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// One game, started up once for every benchmark.
Game& game() {
    static VirtualPlatform platform;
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

// A run frame's logic: the samples, the score text, input, steering and the
// move, the animation tick, the field's advance and the wall test.
void runFrameLogic(benchmark::State& state) {
    Game& g = game();
    g.field = std::make_unique<ObstacleField>();
    g.waitingToStart = false;
    for (auto _ : state) {
        g.craft.setPosition(950.0f, 800.0f);  // keep it in the shaft
        g.craftBounds = g.craft.getGlobalBounds();
        g.animElapsed = g.animClock.getElapsedTime();
        g.menuKeyElapsed = g.menuKeyClock.getElapsedTime();
        refreshScoreText(g);
        const Input input = sampleInput(g.platform);
        flyRunFrame(g, input);
        animateCraft(g);
        const bool hit = g.field->advance(nowhere, &g.score, g.difficulty);
        benchmark::DoNotOptimize(insideShaft(g.craft.getPosition().x) && !hit);
    }
    g.waitingToStart = true;
}
BENCHMARK(runFrameLogic);

// A waiting frame's logic, with the read of the score file it makes.
void waitingFrameLogic(benchmark::State& state) {
    Game& g = game();
    for (auto _ : state) {
        g.animElapsed = g.animClock.getElapsedTime();
        g.menuKeyElapsed = g.menuKeyClock.getElapsedTime();
        refreshScoreText(g);
        const Input input = sampleInput(g.platform);
        animateCraft(g);
        readScoreFile(g);
        mainMenuStep(g, input);
        benchmark::DoNotOptimize(g.bestScores[0]);
    }
}
BENCHMARK(waitingFrameLogic);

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
