// The per-call costs of the game's own work: the rules' steps alone, and
// whole pictures with the desktop's drawing. Google Benchmark.
//
//   vantrel-microbench [benchmark options]   (run where data/ is, with a display)
#include <benchmark/benchmark.h>

#include <memory>

#include "desktop.hpp"
#include "headless.hpp"
#include "replay_backend.hpp"
#include "scorefile.hpp"
#include "scores.hpp"

namespace {

// The desktop's window and one game, started up once for every benchmark.
struct Started {
    replay::ReplayBackend backend{[] {
        replay::Settings settings;
        settings.output = replay::Output::window;
        return settings;
    }()};
    GameState game;
    Frame frame;
    Started() {
        for (int picture = 0; picture < 2; ++picture) {
            stepOnce(game, frame, backend.source(), backend);
        }
    }
};

Started& started() {
    static auto s = std::make_unique<Started>();
    return *s;
}

FieldPictures fieldPictures() {
    const AssetFacts facts = readAssetFacts("data");
    return {facts.of(PictureId::bars), facts.of(PictureId::ground), facts.of(PictureId::hammer)};
}

// Far from every bar and hammer: advance never stops early on a hit.
const FloatRect nowhere{-5000.0f, -5000.0f, 1.0f, 1.0f};

void advance(benchmark::State& state) {
    ObstacleField field(0, GapRandom::seeded(), fieldPictures());
    std::int32_t score = 0;
    for (auto _ : state) benchmark::DoNotOptimize(field.advance(nowhere, &score, 2));
}
BENCHMARK(advance);

void deathFallStep(benchmark::State& state) {
    ObstacleField field(0, GapRandom::seeded(), fieldPictures());
    for (auto _ : state) benchmark::DoNotOptimize(field.deathFallStep());
}
BENCHMARK(deathFallStep);

// A main-menu frame of the rules alone: the picture as data, no drawing.
void menuStep(benchmark::State& state) {
    Started& s = started();
    GameState game = s.game;
    Sample sample;
    sample.scoreFile = readScoreFileLines("data/score.save");
    for (auto _ : state) {
        sample.nowUs += frameTimeUs;
        step(game, sample, s.frame);
    }
}
BENCHMARK(menuStep);

// A run frame of the rules alone. The craft is put back in the middle of
// the shaft and the rows kept far from it, so the run never ends.
void runStep(benchmark::State& state) {
    Started& s = started();
    GameState game = s.game;
    game.waitingToStart = false;
    Sample sample;
    for (auto _ : state) {
        game.craft.position = {950.0f, 800.0f};
        for (Sprite& bar : game.field->leftBars) bar.position = {-5000.0f, -5000.0f};
        for (Sprite& bar : game.field->rightBars) bar.position = {-5000.0f, -5000.0f};
        sample.nowUs += frameTimeUs;
        step(game, sample, s.frame);
    }
}
BENCHMARK(runStep);

// Whole main-menu pictures, drawing included: the rules' step, then the
// desktop draws and shows it.
void menuPicture(benchmark::State& state) {
    Started& s = started();
    for (auto _ : state) {
        stepOnce(s.game, s.frame, s.backend.source(), s.backend);
    }
}
BENCHMARK(menuPicture);

void scoreFileRead(benchmark::State& state) {
    GameState game;
    for (auto _ : state) readScoreFile(game, readScoreFileLines("data/score.save"));
}
BENCHMARK(scoreFileRead);

}  // namespace

BENCHMARK_MAIN();
