// The replay back-end: the game on a script's keys and a clock of its own,
// headless or in a real window. The replay tool runs the game on it, and so
// do the tests, the test pilot and the benchmarks.
//
// On virtual time a picture lasts one frame time and a hold (the pause after
// a death) advances the clock and returns at once, so the game runs as fast
// as the machine allows and every run of a script is the same, picture by
// picture. On the real clock (the benchmarks) the game's own pacer or SFML's
// limiter paces it, in a window.
#pragma once

#include <SFML/System/Clock.hpp>
#include <cstdio>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "loop.hpp"
#include "pacer.hpp"
#include "scorefile.hpp"
#include "script.hpp"
#include "trace.hpp"

struct Desktop;

namespace replay {

// Whose time the script runs on.
enum class Clock { virtualTime, pacer, sfmlLimiter };

// Where the pictures go: nowhere (no window, no GL, no X server, a null
// audio output), or into the desktop's window and speakers.
enum class Output { headless, window };

struct Settings {
    const Script* script = nullptr;  // none: nothing pressed, nothing closes
    Clock clock = Clock::virtualTime;
    Output output = Output::headless;
    std::string dataDir = "data";
    std::string scoreFile = "data/score.save";
    // A recording to play in place of a script: its samples, its score-file
    // reads and its assets' facts; nothing is stored, every step is checked.
    const Recording* recording = nullptr;
};

// The replay tool's device, with the samples it runs on: the script's keys
// on its clock (SampleBuilder), or a recording's (CheckedPlayback).
class ReplayBackend : public Device {
public:
    explicit ReplayBackend(Settings settings);
    ~ReplayBackend() override;

    // One trace line per picture to `out`; none when not asked for.
    void traceTo(std::FILE* out) { trace_ = out; }
    // The pictures numbered in `pictures` saved as PNG files in `dir` (window only).
    void shootInto(std::string dir, std::set<long long> pictures) {
        shotsDir_ = std::move(dir);
        shots_ = std::move(pictures);
    }
    long long picturesShown() const { return info_.picture; }
    // The desktop's window and speakers, in window mode.
    Desktop* desktop() { return desktop_.get(); }

    SampleSource& source();
    // The game run to its end on this device and its samples.
    void run(GameState& game, std::initializer_list<StepWatcher*> watchers = {}) {
        runGame(game, source(), *this, watchers);
    }
    // The picture at which a recording and the game parted, if they did.
    std::optional<std::int64_t> disagreedAt() const;

    bool takeEvents(const GameState& game) override;
    Keys keys() override { return keys_.keys(); }
    std::int64_t nowUs() override;
    void close() override;
    void warmUp(const GameState& game) override;
    void draw(const Frame& frame) override;
    void play(const Frame& frame) override;
    void show(const GameState& game, const Frame& frame) override;
    std::optional<AssetFacts> load() override;
    void hold(std::int64_t us) override;

protected:
    // The keys held in the frame about to run, as key:: bits with the
    // events, asked once at the top of every frame of the loop. The
    // script's by default.
    virtual std::uint16_t keysFor(const GameState& game);

private:
    Settings settings_;
    std::unique_ptr<Desktop> desktop_;
    std::FILE* trace_ = nullptr;
    std::string shotsDir_;
    std::set<long long> shots_;
    PictureInfo info_;
    ScriptedKeys keys_;
    std::int64_t nowUs_ = 0;
    sf::Clock realClock_;
    FramePacer pacer_;
    bool musicHeard_ = false;  // headless: the music file decodes
    ScoreStore scores_;
    SampleBuilder samples_{*this, &scores_};
    std::optional<CheckedPlayback> playback_;

    void saveShot();
};

}  // namespace replay
