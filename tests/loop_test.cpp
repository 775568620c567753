// The loop's seam, on a device that writes down what it is told: a frame's
// requests reach the device and the score store in their order, the sample
// carries the store's lines and the loading's facts exactly where the step
// reads them, and a recording's playback holds every picture, its last
// included, to its check before it shows.
#include "loop.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Log {
    std::vector<std::string> calls;
    std::string take() {
        std::string joined;
        for (const std::string& call : calls) joined += (joined.empty() ? "" : " ") + call;
        calls.clear();
        return joined;
    }
};

class LoggingDevice final : public Device {
public:
    explicit LoggingDevice(Log& log) : log_(log) {}
    bool quitAtNextFrame = false;

    bool takeEvents(const GameState&) override { return quitAtNextFrame; }
    Keys keys() override { return {}; }
    std::int64_t nowUs() override { return nowUs_; }
    void close() override { log_.calls.push_back("close"); }
    void warmUp(const GameState&) override { log_.calls.push_back("warmUp"); }
    void draw(const Frame&) override { log_.calls.push_back("draw"); }
    void play(const Frame&) override { log_.calls.push_back("play"); }
    void show(const GameState&, const Frame&) override {
        log_.calls.push_back("show");
        nowUs_ += frameTimeUs;
    }
    std::optional<AssetFacts> load() override {
        log_.calls.push_back("load");
        AssetFacts facts;
        for (PictureSize& p : facts.pictures) p = {64, 32};
        return facts;
    }
    void hold(std::int64_t) override { log_.calls.push_back("hold"); }

private:
    Log& log_;
    std::int64_t nowUs_ = 0;
};

class LoggingScores final : public ScoreStorage {
public:
    explicit LoggingScores(Log& log) : log_(log) {}
    ScoreFileRead read() override {
        log_.calls.push_back("read");
        ScoreFileRead r;
        r.taken = true;
        r.lines[0] = "3", r.lines[1] = "7", r.lines[2] = "11";
        return r;
    }
    void store(const std::string (&)[3]) override { log_.calls.push_back("store"); }
    void open() override { log_.calls.push_back("open"); }
    void close() override { log_.calls.push_back("scores.close"); }

private:
    Log& log_;
};

// Records every step it is told of, as the game's recorder does.
class Recorder final : public StepWatcher {
public:
    explicit Recorder(const GameState& start) : writer(start, "test"), bytes(writer.header()) {}
    void afterStep(const StepReads& reads, const Sample& sample, const GameState& after,
                   const Frame&) override {
        bytes += writer.step(reads, sample, after);
    }
    RecordingWriter writer;
    std::string bytes;
};

TEST(Loop, AFramesRequestsReachTheDeviceAndTheStoreInTheirOrder) {
    Log log;
    LoggingDevice device(log);
    LoggingScores scores(log);
    SampleBuilder samples(device, &scores);
    GameState game;
    Frame frame;

    // "Loading...": shown first, then loaded under it; the file made after.
    ASSERT_TRUE(stepOnce(game, frame, samples, device));
    EXPECT_EQ(log.take(), "draw play show load open");
    // The loop's first picture: warmed up unseen, and the facts in the state.
    ASSERT_TRUE(stepOnce(game, frame, samples, device));
    EXPECT_EQ(log.take(), "warmUp draw play show");
    EXPECT_EQ(game.assets.of(PictureId::hammer).width, 64);
    // A menu frame reads the file before it steps, and shows its lines.
    ASSERT_TRUE(stepOnce(game, frame, samples, device));
    EXPECT_EQ(log.take(), "read draw play show");
    EXPECT_EQ(game.bestScoreLines[2], "11");
    // The close: the file's probe before the window, then the last picture.
    device.quitAtNextFrame = true;
    ASSERT_TRUE(stepOnce(game, frame, samples, device));
    EXPECT_EQ(log.take(), "read scores.close close draw play show");
    EXPECT_FALSE(running(game));
}

// A session of a few menu pictures, recorded as it is played.
std::string recordedSession(const GameState& start) {
    Log log;
    LoggingDevice device(log);
    LoggingScores scores(log);
    SampleBuilder samples(device, &scores);
    GameState game = start;
    Recorder recorder(game);
    Frame frame;
    for (int picture = 0; picture < 70; ++picture)
        stepOnce(game, frame, samples, device, {&recorder});
    return recorder.bytes + recorder.writer.end(game);
}

TEST(Loop, APlaybackHoldsEveryPictureAndTheLastWholeCheckBeforeItShows) {
    const std::string whole = recordedSession(GameState());
    // The end record's whole check is its last eight bytes; a step's low
    // byte of the check sits just before the next step's record.
    std::string lastChanged = whole;
    lastChanged[lastChanged.size() - 3] ^= 0x20;
    struct Case {
        const char* what;
        std::string bytes;
        std::optional<std::int64_t> disagreedAt;
    } cases[] = {
        {"as recorded", whole, std::nullopt},
        {"the end's whole check changed", lastChanged, 69},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        const std::optional<Recording> recording = Recording::parse(c.bytes, problem);
        ASSERT_TRUE(recording) << problem;
        Log log;
        LoggingDevice device(log);
        CheckedPlayback playback(*recording, device);
        GameState game = recording->start();
        runGame(game, playback, device);
        EXPECT_EQ(playback.disagreedAt(), c.disagreedAt);
        const long long shown = std::count(log.calls.begin(), log.calls.end(), "show");
        EXPECT_EQ(shown, c.disagreedAt ? *c.disagreedAt : 70) << "a picture not vouched for shows";
        EXPECT_EQ(playback.pictures(), shown);
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "read"), 0)
            << "the recording brings its reads";
        EXPECT_EQ(playback.problem(),
                  c.disagreedAt ? "recording disagrees with this game at picture 69" : "");
    }
}

TEST(Loop, APlaybackFromTheMenuLoadsThePicturesFirst) {
    // The state a best run starts from: the menu, its pictures long loaded.
    Log log;
    LoggingDevice device(log);
    LoggingScores scores(log);
    SampleBuilder samples(device, &scores);
    GameState menu;
    Frame frame;
    for (int picture = 0; picture < 3; ++picture) stepOnce(menu, frame, samples, device);
    std::string problem;
    const std::optional<Recording> run = Recording::parse(recordedSession(menu), problem);
    ASSERT_TRUE(run) << problem;
    log.take();
    CheckedPlayback playback(*run, device);
    EXPECT_EQ(log.take(), "load warmUp");
}

}  // namespace
