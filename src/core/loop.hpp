// The one frame loop, for every driver: the game on the desktop, `--watch`,
// the replay tool with or without a window, the pilot, the benchmarks and
// the page's play, watch and trace modes. They differ only in their device
// (what a back-end is: its keys, its clock, and what it does with a
// picture when told) and in where the samples come from (the device, or a
// recording). What is done with a step, a sample and a frame, and in which
// order, is written here once:
//
//   stepOnce    the sample, what the step reads, the watchers before, the
//               step, its check (a recording's), the present, the watchers
//               after;
//   present     a frame's requests to the device in their order: store a
//               new best, close, warm up, draw, play, show, load, hold;
//   SampleBuilder  a sample from the device's keys and clock, the score
//               store's lines and the loading's facts;
//   CheckedPlayback  a recording's samples, each step held to its check.
//
// A new kind of frame command is one line in `present` and one member of
// Device; a new driver fills in a Device and calls runGame (or stepOnce,
// from a callback of its own).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>

#include "controls.hpp"
#include "recording.hpp"
#include "shell.hpp"

// A back-end: a small device that gives its keys and its clock, and draws,
// plays, shows, loads and waits when told. Nothing here knows the rules.
class Device {
public:
    virtual ~Device() = default;

    // Called only where the next step takes the window's events (or where a
    // recording is watched, every step): drains them, true for the close
    // request or Escape.
    virtual bool takeEvents(const GameState&) { return false; }
    virtual Keys keys() = 0;
    // The controllers and the page's menu buttons, which the sample builder
    // turns into menu keys (controls.hpp); a back-end without them has none.
    virtual ControlReading controls() { return {}; }
    // The clock the rules measure the animation and the menu keys on.
    virtual std::int64_t nowUs() = 0;

    // The window's last picture is to come: close it.
    virtual void close() {}
    // Start-up's second picture: everything drawn once, unseen.
    virtual void warmUp(const GameState&) {}
    virtual void draw(const Frame& frame) = 0;
    virtual void play(const Frame& frame) = 0;
    // The drawn picture on the screen (or in the trace).
    virtual void show(const GameState& game, const Frame& frame) = 0;
    // While "Loading..." shows: the pictures and the sounds; what the rules
    // need to know of them, or nothing when they come later (the page
    // decodes them as it goes, and hands them to SampleBuilder::loaded).
    virtual std::optional<AssetFacts> load() = 0;
    // The picture stays this much longer (the pause after a death).
    virtual void hold(std::int64_t us) = 0;
};

// The score file as a back-end keeps it: a file (ScoreStore) or the
// browser's store.
class ScoreStorage {
public:
    virtual ~ScoreStorage() = default;
    virtual ScoreFileRead read() = 0;
    virtual void store(const std::string (&lines)[3]) = 0;
    // Start-up, once the assets are in: the file made when there is none.
    virtual void open() = 0;
    // The window's close.
    virtual void close() {}
};

// Where a step's sample comes from.
class SampleSource {
public:
    virtual ~SampleSource() = default;
    virtual bool goOn(const GameState& game) { return running(game); }
    virtual Sample next(const GameState& game) = 0;
    // After the step, before its picture shows: whether its state is the
    // one the source vouches for (a recording's check).
    virtual bool vouches(const GameState&) { return true; }
    // Where the frame's score requests go; none for a recording, which
    // brings its own reads and stores nothing.
    virtual ScoreStorage* scores() { return nullptr; }
    // The loading's facts, for the next step to read.
    virtual void loaded(const AssetFacts&) {}
};

// Whoever keeps the session (a recording of it, the best run): told of every
// step with what it read, after the back-end has shown it.
class StepWatcher {
public:
    virtual ~StepWatcher() = default;
    virtual void beforeStep(const GameState&) {}
    virtual void afterStep(const StepReads& reads, const Sample& sample, const GameState& after,
                           const Frame& frame) = 0;
};

// The samples of a game played: the device's keys and clock, the window's
// events where the step takes them, the score store's lines where it reads
// them, the loading's facts for the step after it.
class SampleBuilder final : public SampleSource {
public:
    SampleBuilder(Device& device, ScoreStorage* scores) : device_(device), scores_(scores) {}

    Sample next(const GameState& game) override {
        Sample s;
        if (readsEvents(game)) s.quit = device_.takeEvents(game);
        s.keys = device_.keys();
        s.nowUs = device_.nowUs();
        menuKeys_.feed(game, s.nowUs, device_.controls(), s.keys);
        if (scores_ && readsScoreFile(game)) s.scoreFile = scores_->read();
        s.assets = std::move(assets_);
        assets_.reset();
        return s;
    }
    ScoreStorage* scores() override { return scores_; }
    void loaded(const AssetFacts& facts) override { assets_ = facts; }

private:
    Device& device_;
    ScoreStorage* scores_;
    std::optional<AssetFacts> assets_;
    MenuKeyFeed menuKeys_;
};

// A frame's requests, in their order. The new best is stored before
// anything shows (a game killed in the death's pause keeps it); the score
// file's probe goes before the window; the warm-up is unseen; the loading
// runs while "Loading..." is on the screen, the score file made after it.
inline void present(Device& device, SampleSource& source, const GameState& game,
                    const Frame& frame) {
    ScoreStorage* scores = source.scores();
    if (frame.storeScores && scores) scores->store(frame.scoreLines);
    if (!frame.windowOpen) {
        if (scores) scores->close();
        device.close();
    }
    // Start-up's second picture shows what the screen shows already.
    if (game.iteration < 0 && !frame.loadAssets) device.warmUp(game);
    device.draw(frame);
    device.play(frame);
    device.show(game, frame);
    if (frame.loadAssets) {
        if (std::optional<AssetFacts> facts = device.load()) source.loaded(*facts);
        if (scores) scores->open();
    }
    if (frame.holdUs > 0) device.hold(frame.holdUs);
}

// One displayed picture. False, having shown nothing, when the source does
// not vouch for the step's state.
inline bool stepOnce(GameState& game, Frame& frame, SampleSource& source, Device& device,
                     std::initializer_list<StepWatcher*> watchers = {}) {
    const Sample sample = source.next(game);
    const StepReads reads = stepReads(game);
    for (StepWatcher* watcher : watchers) watcher->beforeStep(game);
    step(game, sample, frame);
    if (!source.vouches(game)) return false;
    present(device, source, game, frame);
    for (StepWatcher* watcher : watchers) watcher->afterStep(reads, sample, game, frame);
    return true;
}

// Runs the game until the window has closed (or the source stops it).
inline void runGame(GameState& game, SampleSource& source, Device& device,
                    std::initializer_list<StepWatcher*> watchers = {}) {
    Frame frame;
    while (source.goOn(game) && stepOnce(game, frame, source, device, watchers)) {
    }
}

// A recording played back: its samples in place of the device's, every
// step held to its check before it shows and the last also to the whole
// check the recording ends with; nothing stored. The device's events (the
// close request, Escape) leave it.
class CheckedPlayback final : public SampleSource {
public:
    // A recording that starts later than start-up (a best run) finds the
    // pictures still to be loaded: they are, and drawn once unseen.
    CheckedPlayback(const Recording& recording, Device& device)
        : recording_(recording), playback_(recording), device_(device) {
        const Stage first = recording.start().stage;
        if (first != Stage::loading && first != Stage::loaded) {
            device.load();
            device.warmUp(recording.start());
        }
    }

    bool goOn(const GameState& game) override {
        return running(game) && !playback_.done() && !left_ && !disagreedAt_;
    }
    Sample next(const GameState& game) override {
        if (device_.takeEvents(game)) left_ = true;
        return playback_.sample();
    }
    bool vouches(const GameState& after) override {
        const std::int64_t picture = playback_.picture();
        const bool agreed =
            playback_.check(after) && !(playback_.done() && recording_.lastCheck() &&
                                        *recording_.lastCheck() != stateChecksum(after));
        if (!agreed) disagreedAt_ = picture;
        return agreed;
    }

    void leave() { left_ = true; }
    bool left() const { return left_; }
    // The picture whose state the recording does not agree with, if any.
    std::optional<std::int64_t> disagreedAt() const { return disagreedAt_; }
    // What the player reads then ("" while they agree).
    std::string problem() const { return disagreedAt_ ? disagreement(*disagreedAt_) : ""; }
    // The pictures shown so far.
    std::int64_t pictures() const { return playback_.picture() - (disagreedAt_ ? 1 : 0); }
    // The sample of the step last vouched for (a trace gives its clock).
    const Sample& lastSample() const { return playback_.lastSample(); }

private:
    const Recording& recording_;
    Playback playback_;
    Device& device_;
    bool left_ = false;
    std::optional<std::int64_t> disagreedAt_;
};
