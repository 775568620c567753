// Recordings: a session recorded as it is played comes back picture for
// picture, checked; damaged, cut or foreign files are refused before
// anything shows; a changed sample is found at its picture; the best run of
// a difficulty is kept only with a new best, whole.
#include "recording.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "pilot.hpp"
#include "ranges.hpp"
#include "replay_backend.hpp"
#include "scorefile.hpp"
#include "scores.hpp"
#include "screens.hpp"
#include "sessions.hpp"
#include "shell.hpp"
#include "support.hpp"
#include "trace.hpp"

namespace {

// A recorder that keeps the bytes in memory.
class Keeping final : public StepWatcher {
public:
    explicit Keeping(const GameState& start) : writer(start, "test") { bytes = writer.header(); }
    void afterStep(const StepReads& reads, const Sample& sample, const GameState& after,
                   const Frame&) override {
        stepStarts.push_back(bytes.size());
        bytes += writer.step(reads, sample, after);
    }
    RecordingWriter writer;
    std::string bytes;
    std::vector<std::size_t> stepStarts;  // where each picture's step begins in `bytes`
};

// What `run` writes to the trace it is given, as a string.
template <typename Run>
std::string traced(Run run) {
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* trace = ::open_memstream(&text, &size);
    run(trace);
    std::fclose(trace);
    std::string written(text, size);
    std::free(text);
    return written;
}

struct Played {
    std::string recording;                // the session's recording
    std::string unended;                  // the same as a game stopped before its end leaves it
    std::string trace;                    // its trace as it was played
    std::vector<std::size_t> stepStarts;  // where each picture's step begins
};

// Plays `script` in this process (headless, in a scratch folder's data/),
// recording it; the trace goes to a string.
Played playAndRecord(const std::string& scriptText) {
    replay::Script script;
    EXPECT_FALSE(replay::parseScript(scriptText, script));
    Played played;
    played.trace = traced([&](std::FILE* trace) {
        replay::Settings settings;
        settings.script = &script;
        replay::ReplayBackend backend(settings);
        backend.traceTo(trace);
        auto game = std::make_unique<GameState>();
        Keeping keeping(*game);
        backend.run(*game, {&keeping});
        played.unended = keeping.bytes;
        played.stepStarts = keeping.stepStarts;
        played.recording = keeping.bytes + keeping.writer.end(*game);
    });
    return played;
}

// The trace of a recording played back in this process, and where the
// playback disagreed, if it did.
struct Back {
    std::string trace;
    std::optional<std::int64_t> disagreedAt;
};

// The recording's samples as a back-end gives them, with `change` made to
// the sample of picture `at`.
class ChangedSample final : public SampleSource {
public:
    ChangedSample(SampleSource& inner, std::int64_t at, std::function<void(Sample&)> change)
        : inner_(inner), at_(at), change_(std::move(change)) {}
    bool goOn(const GameState& game) override { return inner_.goOn(game); }
    Sample next(const GameState& game) override {
        Sample sample = inner_.next(game);
        if (picture_++ == at_) change_(sample);
        return sample;
    }
    bool vouches(const GameState& game) override { return inner_.vouches(game); }
    ScoreStorage* scores() override { return inner_.scores(); }
    void loaded(const AssetFacts& facts) override { inner_.loaded(facts); }

private:
    SampleSource& inner_;
    std::int64_t at_, picture_ = 0;
    std::function<void(Sample&)> change_;
};

Back playBack(const Recording& recording, std::int64_t changedAt = -1,
              const std::function<void(Sample&)>& change = {}) {
    Back back;
    back.trace = traced([&](std::FILE* trace) {
        replay::Settings settings;
        settings.recording = &recording;
        replay::ReplayBackend backend(settings);
        backend.traceTo(trace);
        ChangedSample changed(backend.source(), changedAt, change);
        auto game = std::make_unique<GameState>(recording.start());
        runGame(*game, changed, backend);
        back.disagreedAt = backend.disagreedAt();
    });
    return back;
}

// Settings changed with keys held across their spacing, a run with flips,
// a death, a second run and its death, the menu.
const std::string session =
    "10 -\n1 return\n5 -\n30 right\n12 down\n40 left\n13 -\n1 backspace\n10 -\n"
    "1 space\n9 -\n1 space\n7 -\n1 mouse\n120 -\n"
    "20 -\n1 pad\n200 -\n30 -\n";

TEST(Recording, PlaysBackAsTheSessionWasPlayedPictureForPicture) {
    InScratchDir scratch;
    const Played played = playAndRecord(session);
    std::string problem;
    const std::optional<Recording> recording = Recording::parse(played.recording, problem);
    ASSERT_TRUE(recording) << problem;
    EXPECT_TRUE(recording->ended());
    // The score file as the session read it comes from the recording: a
    // changed file on disk changes nothing.
    writeFile("data/score.save", "99\n99\n99\n");
    const Back back = playBack(*recording);
    EXPECT_FALSE(back.disagreedAt);
    EXPECT_EQ(back.trace, played.trace);
    EXPECT_EQ(readFile("data/score.save"), "99\n99\n99\n") << "playing back stores nothing";
}

TEST(Recording, AChangedSampleIsFoundAtItsPicture) {
    InScratchDir scratch;
    const Played played = playAndRecord(session);
    std::string problem;
    const std::optional<Recording> recording = Recording::parse(played.recording, problem);
    ASSERT_TRUE(recording) << problem;
    // The first flip of the run, as the trace shows it.
    std::int64_t flip = -1;
    std::istringstream lines(played.trace);
    for (std::string line; flip < 0 && std::getline(lines, line);) {
        const json p = json::parse(line);
        for (const std::string sound : p["sounds"])
            if (sound == "flip") flip = p["picture"];
    }
    ASSERT_GT(flip, 0);
    // That press, gone from the sample its step is given.
    const Back back = playBack(*recording, flip, [](Sample& pressed) { pressed.keys = Keys{}; });
    ASSERT_TRUE(back.disagreedAt);
    EXPECT_EQ(*back.disagreedAt, flip);

    // The same press taken out of the file itself, one byte: its step is
    // 'S', the flags with "keys changed", then the keys' low byte.
    const std::size_t at = played.stepStarts.at(static_cast<std::size_t>(flip));
    std::string bytes = played.recording;
    ASSERT_EQ(bytes[at], 'S');
    ASSERT_TRUE(bytes[at + 1] & 0x01) << "the press's step carries its keys";
    ASSERT_NE(bytes[at + 2], 0);
    bytes[at + 2] = 0;
    writeFile("changed.vrec", bytes);
    const int status =
        shell(std::string("'") + VANTREL_REPLAY + "' changed.vrec > trace.jsonl 2> errors.txt");
    EXPECT_EQ(status, 3);
    EXPECT_EQ(readFile("errors.txt"),
              "vantrel-replay: recording disagrees with this game at "
              "picture " +
                  std::to_string(flip) + "\n");
    // Every picture before it was traced, and not the one that disagrees.
    const std::string trace = readFile("trace.jsonl");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), flip);
}

TEST(Recording, FilesThatAreNoRecordingOfThisFormatAreRefused) {
    InScratchDir scratch;
    const std::string whole = playAndRecord("5 -\n1 space\n100 -\n").recording;
    std::string wrongVersion = whole;
    wrongVersion[8] = 2;
    std::string damagedStart = whole;
    damagedStart[40] ^= 0x20;
    std::string random(4000, '\0');
    for (std::size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>(i * 7919 % 251);
    const struct {
        const char* name;
        std::string bytes;
        const char* says;
    } cases[] = {
        {"random bytes", random, "not a recording"},
        {"empty", "", "not a recording"},
        {"another format's version", wrongVersion, "format is version 2"},
        {"a damaged start", damagedStart, "damaged"},
        {"cut in its header", whole.substr(0, 30), "cut short"},
        {"cut inside a step", whole.substr(0, whole.size() - 12), "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_FALSE(Recording::parse(c.bytes, problem));
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
        // The replay tool says so in one line, with status 2, and traces nothing.
        writeFile("bad.vrec", c.bytes.empty() ? std::string("VNTRLREC") : c.bytes);
        if (c.bytes.empty()) continue;
        const int status =
            shell(std::string("'") + VANTREL_REPLAY + "' bad.vrec > trace.jsonl 2> errors.txt");
        EXPECT_EQ(status, 2);
        EXPECT_EQ(readFile("trace.jsonl"), "");
        const std::string errors = readFile("errors.txt");
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

TEST(Recording, EdgesOfTheFormatComeBackWhole) {
    const struct {
        const char* name;
        std::string script;
    } cases[] = {
        {"a session closed at its first frame", "1 close\n"},
        {"a session closed in the frame of a death", "20 -\n1 space\n83 -\n1 escape\n40 -\n"},
        {"the longest run of one sample", "20000 left\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InScratchDir scratch;
        const Played played = playAndRecord(c.script);
        std::string problem;
        const std::optional<Recording> recording = Recording::parse(played.recording, problem);
        ASSERT_TRUE(recording) << problem;
        const Back back = playBack(*recording);
        EXPECT_FALSE(back.disagreedAt);
        EXPECT_EQ(back.trace, played.trace);
    }
    // A game stopped at any moment leaves whole steps only: without its end
    // it still plays, as far as it goes.
    InScratchDir scratch;
    const Played played = playAndRecord("5 -\n1 space\n100 -\n");
    std::string problem;
    const std::optional<Recording> stopped = Recording::parse(played.unended, problem);
    ASSERT_TRUE(stopped) << problem;
    EXPECT_FALSE(stopped->ended());
    const Back back = playBack(*stopped);
    EXPECT_FALSE(back.disagreedAt);
    EXPECT_EQ(back.trace, played.trace);
}

TEST(BestRuns, AreKeptOnlyWithANewBestAndWatchingOneShowsTheRun) {
    InScratchDir scratch;
    const PilotRun run = flyThroughGaps("3 -\n", 2, 3000, true);
    ASSERT_GE(run.score, 2);
    const std::string medium = BestRunKeeper::pathFor("data/score.save", 1);
    for (const bool better : {true, false}) {
        SCOPED_TRACE(better ? "a new best" : "no new best");
        writeFile("data/score.save", better ? "0\n1\n0\n" : "0\n50\n0\n");
        fs::remove(medium);
        replay::Script script;
        ASSERT_FALSE(replay::parseScript(run.script + "30 -\n", script));
        replay::Settings settings;
        settings.script = &script;
        replay::ReplayBackend backend(settings);
        auto game = std::make_unique<GameState>();
        BestRunKeeper keeper("data/score.save", "test");
        backend.run(*game, {&keeper});
        EXPECT_EQ(fs::exists(medium), better);
        EXPECT_FALSE(fs::exists(medium + ".new")) << "nothing half written is left";
        if (!better) continue;
        std::string problem;
        const std::optional<Recording> kept = readRecording(medium, problem);
        ASSERT_TRUE(kept) << problem;
        EXPECT_TRUE(kept->start().waitingToStart) << "kept from the start press";
        const Back back = playBack(*kept);
        EXPECT_FALSE(back.disagreedAt);
        // The run that set the best: its score, its death, and the menu.
        std::istringstream lines(back.trace);
        std::string line, last;
        bool died = false;
        while (std::getline(lines, line)) {
            const json p = json::parse(line);
            died = died || p["phase"] == "death";
            last = line;
        }
        EXPECT_TRUE(died);
        const json end = json::parse(last);
        EXPECT_EQ(end["phase"], "menu");
        EXPECT_EQ(end["bestScores"][1], run.score);
    }
}

// A game whose run, once started, waits while another game sharing its
// folder plays: the other game's death and its best come between this
// run's start and its death.
class WhileAnotherPlays final : public SampleSource {
public:
    WhileAnotherPlays(SampleSource& inner, std::function<void()> other)
        : inner_(inner), other_(std::move(other)) {}
    bool goOn(const GameState& game) override { return inner_.goOn(game); }
    Sample next(const GameState& game) override {
        if (other_ && game.stage == Stage::frame && !game.waitingToStart) {
            other_();
            other_ = nullptr;
        }
        return inner_.next(game);
    }
    bool vouches(const GameState& game) override { return inner_.vouches(game); }
    ScoreStorage* scores() override { return inner_.scores(); }
    void loaded(const AssetFacts& facts) override { inner_.loaded(facts); }

private:
    SampleSource& inner_;
    std::function<void()> other_;
};

// Plays `scriptText` headless in this process, in the current folder's
// data/, keeping best runs as the game does.
void playKeeping(const std::string& scriptText, const std::function<void()>& meanwhile = {}) {
    replay::Script script;
    ASSERT_FALSE(replay::parseScript(scriptText, script));
    replay::Settings settings;
    settings.script = &script;
    replay::ReplayBackend backend(settings);
    WhileAnotherPlays both(backend.source(), meanwhile);
    auto game = std::make_unique<GameState>();
    BestRunKeeper keeper("data/score.save", "test");
    runGame(*game, both, backend, {&keeper});
}

// The score file's three lines as the game reads them, joined by commas.
std::string scoreLines(const fs::path& path) {
    const ScoreFileRead read = readScoreFileLines(path.string());
    std::string joined;
    for (const auto& line : read.lines) joined += (joined.empty() ? "" : ",") + line.value_or("?");
    return joined;
}

// The score the kept run of `path` ends with, played back.
long long keptRunScore(const std::string& path) {
    std::string problem;
    const std::optional<Recording> kept = readRecording(path, problem);
    EXPECT_TRUE(kept) << problem;
    if (!kept) return -1;
    const Back back = playBack(*kept);
    EXPECT_FALSE(back.disagreedAt);
    const std::string last = back.trace.substr(back.trace.rfind('\n', back.trace.size() - 2) + 1);
    return json::parse(last)["score"];
}

TEST(BestRuns, TwoGamesSharingAFolderKeepTheRunOfTheStoredBest) {
    // The second game's run starts from lines read before the first game's
    // best, so against those lines it sets a best of its own, whichever is
    // higher; it dies after the first game has stored and kept its run.
    const PilotRun scoring = flyThroughGaps("3 -\n", 2, 3000, true);
    ASSERT_GE(scoring.score, 2);
    const std::string intoAWall = "3 -\n1 space\n100 -\n";
    const struct {
        const char* name;
        std::string first, second;
        int stored;
    } cases[] = {
        {"the later death scored less", scoring.script + "30 -\n", intoAWall, scoring.score},
        {"the later death scored more", intoAWall, scoring.script + "30 -\n", scoring.score},
        {"both scored the same", intoAWall, intoAWall, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InScratchDir scratch;
        writeFile("data/score.save", "-1\n-1\n-1\n");
        playKeeping(c.second, [&] { playKeeping(c.first); });
        const std::string medium = BestRunKeeper::pathFor("data/score.save", 1);
        EXPECT_EQ(scoreLines("data/score.save"), "-1," + std::to_string(c.stored) + ",-1");
        EXPECT_EQ(keptRunScore(medium), c.stored);
    }
}

TEST(BestRuns, NoLinkPlantedAtATemporaryNameIsWrittenThrough) {
    // A new best on each difficulty: every file the game writes, and so
    // every temporary name it uses.
    const std::string threeBests =
        "1 space\n100 -\n"
        "1 return\n13 -\n1 left\n13 -\n1 backspace\n1 -\n1 space\n100 -\n"
        "1 return\n13 -\n1 right\n13 -\n1 right\n13 -\n1 backspace\n1 -\n1 space\n100 -\n";
    std::vector<std::string> written = {"data/score.save"};
    for (int d = 0; d < 3; ++d) written.push_back(BestRunKeeper::pathFor("data/score.save", d));
    const std::string theirs = "a file of someone else's\n";
    for (const bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "hard links" : "symbolic links");
        InScratchDir scratch;
        writeFile("data/score.save", "-1\n-1\n-1\n");
        for (std::size_t k = 0; k < written.size(); ++k) {
            const fs::path elsewhere = "elsewhere-" + std::to_string(k);
            writeFile(elsewhere, theirs);
            const fs::path planted = written[k] + ".new";
            if (hard)
                fs::create_hard_link(elsewhere, planted);
            else
                fs::create_symlink(fs::absolute(elsewhere), planted);
        }
        playKeeping(threeBests + "30 -\n");
        EXPECT_EQ(scoreLines("data/score.save"), "0,0,0");
        for (std::size_t k = 0; k < written.size(); ++k) {
            SCOPED_TRACE(written[k]);
            EXPECT_EQ(readFile("elsewhere-" + std::to_string(k)), theirs);
            EXPECT_FALSE(fs::exists(fs::symlink_status(written[k] + ".new")));
            if (k == 0) continue;
            std::string problem;
            const std::optional<Recording> kept = readRecording(written[k], problem);
            ASSERT_TRUE(kept) << problem;
            EXPECT_TRUE(kept->ended());
        }
    }
}

TEST(BestRuns, AStaleNewFileThatCannotGoIsNamed) {
    // A folder in the way cannot be removed as a file can: the run is not
    // kept, the line names what is in the way, and the score is stored.
    ReplayOptions options;
    options.prepare = [](const fs::path& dir) {
        writeFile(dir / "data/score.save", "-1\n-1\n-1\n");
        fs::create_directories(dir / "data/best-run-medium.vrec.new/inside");
    };
    const Replay replay = runReplay("1 space\n100 -\n30 -\n", options);
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.errors,
              "vantrel: the best run could not be kept in data/best-run-medium.vrec (cannot "
              "remove the stale data/best-run-medium.vrec.new: Is a directory)\n");
    EXPECT_FALSE(fs::exists(replay.dir / "data/best-run-medium.vrec"));
    EXPECT_EQ(scoreLines(replay.dir / "data/score.save"), "-1,0,-1");
}

// ---------------------------------------------------------------- hostile files

// A best run as a game keeps it: the state before a start press (a field,
// the menu's values), the run, its death and the menu.
std::string keptBestRun() {
    InScratchDir scratch;
    writeFile("data/score.save", "-1\n-1\n-1\n");
    playKeeping("3 -\n1 space\n100 -\n30 -\n");
    return readFile(BestRunKeeper::pathFor("data/score.save", 1));
}

// `recording` from another start state, its header's check made for it as a
// sender of a hostile file would make it.
std::string withStart(const std::string& recording, const GameState& start) {
    std::string problem;
    const std::optional<Recording> r = Recording::parse(recording, problem);
    EXPECT_TRUE(r) << problem;
    return RecordingWriter(start, "test").header() + recording.substr(r->firstStep().at);
}

// The start state of `recording`.
GameState startOf(const std::string& recording) {
    std::string problem;
    const std::optional<Recording> r = Recording::parse(recording, problem);
    EXPECT_TRUE(r) << problem;
    return r ? r->start() : GameState();
}

// A header of a fresh state and then `steps`, raw.
std::string freshWith(const std::string& steps) {
    return RecordingWriter(GameState(), "test").header() + steps;
}

std::string u16(std::uint16_t v) {
    return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
}
std::string i64(std::int64_t v) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += static_cast<char>(static_cast<std::uint64_t>(v) >> (8 * i));
    return s;
}
std::string varint(std::uint64_t v) {
    std::string s;
    for (; v >= 0x80; v >>= 7) s += static_cast<char>(v | 0x80);
    return s + static_cast<char>(v);
}
std::string text(const std::string& t) { return varint(t.size()) + t; }
// A first step: keys, the clock at `nowUs`, a check byte.
std::string firstStep(std::uint16_t keys = 0, std::int64_t nowUs = 0) {
    return "S" + std::string(1, '\x03') + u16(keys) + i64(nowUs) + '\0';
}
// The game's programs refuse the file at `path` with one line saying
// `says`, status 2 and nothing shown; read here, it is refused alike.
void refusedEverywhere(const fs::path& path, const std::string& says) {
    std::string problem;
    EXPECT_FALSE(readRecording(path.string(), problem));
    EXPECT_NE(problem.find(says), std::string::npos) << problem;
    const std::string quoted = "'" + path.string() + "'";
    EXPECT_EQ(shell("timeout 60 '" + std::string(VANTREL_REPLAY) + "' " + quoted +
                    " > trace.jsonl 2> errors.txt"),
              2);
    EXPECT_EQ(readFile("trace.jsonl"), "");
    const std::string errors = readFile("errors.txt");
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find(path.string() + ": "), std::string::npos) << errors;
    EXPECT_NE(errors.find(says), std::string::npos) << errors;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return;
    // The desktop's refusal comes before its window: a file refused by the
    // replay tool with words from the reader is refused by the game alike.
    EXPECT_EQ(shell("ALSOFT_DRIVERS=null timeout 60 '" + std::string(VANTREL_GAME) + "' --watch " +
                    quoted + " > /dev/null 2> errors.txt"),
              2);
    const std::string said = readFile("errors.txt");
    EXPECT_EQ(said, "vantrel: " + path.string() + ": " + problem + "\n");
}

TEST(HostileRecordings, EveryStartStateOutsideTheGamesRangesIsRefusedByName) {
    const std::string run = keptBestRun();
    const GameState kept = startOf(run);
    ASSERT_TRUE(kept.field);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    using Change = std::function<void(GameState&)>;
    const struct {
        const char* name;
        Change change;
        const char* says;
    } cases[] = {
        {"difficulty below easy", [](GameState& g) { g.difficulty = -2; }, "difficulty is -2"},
        {"difficulty above hard", [](GameState& g) { g.difficulty = 3; }, "difficulty is 3"},
        {"a difficulty choice", [](GameState& g) { g.difficultyChoice = 7; },
         "difficultyChoice is 7"},
        {"a row", [](GameState& g) { g.selectedRow = -1; }, "selectedRow is -1"},
        {"an effects level", [](GameState& g) { g.sfxLevel = 32767; }, "sfxLevel is 32767"},
        {"a music level", [](GameState& g) { g.musicLevel = -30000; }, "musicLevel is -30000"},
        {"the generator's front", [](GameState& g) { g.field->random.front = 255; },
         "field.random is 255"},
        {"the generator's places apart", [](GameState& g) { g.random.rear = 1; },
         "random has its places 3 and 1"},
        {"the score at its top", [](GameState& g) { g.score = INT32_MAX; }, "score is 2147483647"},
        {"a negative score", [](GameState& g) { g.score = -1; }, "score is -1"},
        {"the fall's speed", [](GameState& g) { g.field->fallSpeed = INT32_MIN; },
         "field.fallSpeed is -2147483648"},
        {"the tilt", [](GameState& g) { g.tilt = 32767; }, "tilt is 32767"},
        {"the iteration", [](GameState& g) { g.iteration = INT64_MAX; }, "iteration is"},
        {"a clock", [](GameState& g) { g.animClockStartUs = INT64_MIN; }, "animClockStartUs is"},
        {"the field's offset", [](GameState& g) { g.field->leftBase = INT32_MAX; },
         "field.leftBase is"},
        {"a gap roll", [](GameState& g) { g.field->gapRoll = 150; }, "field.gapRoll is 150"},
        {"a rectangle", [](GameState& g) { g.craft.rect.width = INT32_MIN; }, "craft is"},
        {"a picture's size", [](GameState& g) { g.assets.pictures[3].width = -1; },
         "assets' picture width is -1"},
        {"a text's size", [](GameState& g) { g.playText.size = 4000000000u; },
         "playText is 4000000000"},
        {"a text of 5 MB", [](GameState& g) { g.hintString.assign(5 << 20, 'x'); },
         "hintString is a string of 5242880 bytes"},
        {"a score line", [](GameState& g) { g.bestScoreLines[1].assign(129, '9'); },
         "bestScoreLines is a string of 129 bytes"},
        {"the drift speed NaN", [nan](GameState& g) { g.driftSpeed = nan; }, "driftSpeed is nan"},
        {"the swing infinite", [inf](GameState& g) { g.field->swingAngle = inf; },
         "field.swingAngle is inf"},
        {"a place NaN", [nan](GameState& g) { g.craft.position.x = nan; }, "craft is nan"},
        {"a place far off", [](GameState& g) { g.field->leftBars[0].position.x = 3e9f; },
         "field.leftBars is 3e+09"},
        {"a turn infinite", [inf](GameState& g) { g.field->hammers[2].rotation = -inf; },
         "field.hammers is -inf"},
        {"a scale NaN", [nan](GameState& g) { g.overlaySprite.scale.y = nan; },
         "overlaySprite is nan"},
        {"a volume", [](GameState& g) { g.musicVolume = 101.0f; }, "musicVolume is 101"},
        {"a text's place", [inf](GameState& g) { g.youDiedText.position.y = inf; },
         "youDiedText is inf"},
        {"the craft's box", [nan](GameState& g) { g.craftBounds.width = nan; },
         "craftBounds is nan"},
        {"no field where a frame draws one", [](GameState& g) { g.field.reset(); },
         "field is missing"},
        {"a field before start-up", [](GameState& g) { g.stage = Stage::loading; },
         "field is there before start-up"},
    };
    InScratchDir scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameState start = kept;
        c.change(start);
        writeFile("hostile.vrec", withStart(run, start));
        refusedEverywhere(fs::absolute("hostile.vrec"),
                          std::string("start is out of range: ") + c.says);
    }
}

TEST(HostileRecordings, EverySampleOutsideWhatABackEndGivesIsRefusedAtItsPicture) {
    const std::string line100k(100 << 10, '7');
    std::string readsForEver = "S" + std::string(1, '\x1b') + u16(0) + i64(0) +
                               std::string(1, '\x01') + text(line100k) + std::string(1, '\0') +
                               std::string(1, '\0') + '\0';
    for (int i = 0; i < 100000; ++i) readsForEver += std::string("S\x08\0", 3);
    std::string farPicture = "S" + std::string(1, '\x23') + u16(0) + i64(0);
    // Picture 5, a million pixels wide.
    for (int p = 0; p < 8; ++p)
        farPicture += p == 5 ? i64(std::int64_t{1} << 32 | 1 << 20) : i64(0);
    farPicture += '\0';
    const struct {
        const char* name;
        std::string steps;
        const char* says;
    } cases[] = {
        {"keys the game has not", firstStep(0x8001), "picture 0 is damaged: it presses keys"},
        {"a flag the game has not", std::string("S\x80\0", 3), "picture 0 is damaged"},
        {"lines that were never read", std::string("S\x10\0", 3), "picture 0 is damaged"},
        {"the clock at its end", firstStep(0, INT64_MAX), "picture 0 is out of range: its clock"},
        {"the clock at its start", firstStep(0, INT64_MIN), "picture 0 is out of range: its clock"},
        {"the clock jumping", firstStep() + "S\x02" + varint(~std::uint64_t{1}) + '\0',
         "picture 1 is out of range: its clock jumps"},
        {"a score line of 100 KB, read by 100 000 steps", readsForEver,
         "picture 0 is damaged: a score line longer than the game reads"},
        {"a picture of a negative size",
         "S" + std::string(1, '\x23') + u16(0) + i64(0) + i64(-1) + std::string(56, '\0') + '\0',
         "picture 0 is out of range: a picture of -1 x -1"},
        {"a picture a terapixel wide", farPicture,
         "picture 0 is out of range: a picture of 1048576 x 1"},
        {"steps counted wrong at the end", firstStep() + "E" + varint(7) + i64(0),
         "the recording's end is damaged"},
    };
    InScratchDir scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("hostile.vrec", freshWith(c.steps));
        refusedEverywhere(fs::absolute("hostile.vrec"), c.says);
    }
}

TEST(HostileRecordings, FilesThatAreNoRecordingAreRefusedAtOnce) {
    InScratchDir scratch;
    ASSERT_EQ(::mkfifo("pipe.vrec", 0644), 0);
    fs::create_directory("folder.vrec");
    // A gigabyte, as a file that has no blocks: refused from its size or its
    // first bytes, never read.
    for (const char* name : {"huge.vrec", "huge-other.vrec"}) {
        writeFile(name, std::string(name) == std::string("huge.vrec") ? "VNTRLREC" : "RIFF....");
        fs::resize_file(name, std::uintmax_t{1} << 30);
    }
    const struct {
        fs::path path;
        const char* says;
    } cases[] = {
        {fs::absolute("pipe.vrec"), "not a plain file"},
        {fs::absolute("folder.vrec"), "not a plain file"},
        {"/dev/zero", "not a plain file"},
        {"/dev/null", "not a plain file"},
        {"/proc/self/status", "not a plain file"},
        {fs::absolute("huge.vrec"), "larger than 64 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        refusedEverywhere(c.path, c.says);
    }
    std::string problem;
    EXPECT_FALSE(readRecording("huge-other.vrec", problem));
    EXPECT_EQ(problem, "not a recording of this game");
    // Nor does a recording go anywhere but to a plain file.
    for (const char* to : {"pipe.vrec", "folder.vrec", "/dev/null"}) {
        SCOPED_TRACE(to);
        const SessionRecorder recorder(to, GameState(), "test");
        EXPECT_FALSE(recorder.ok());
        EXPECT_NE(recorder.problem().find("not a plain file"), std::string::npos)
            << recorder.problem();
    }
}

TEST(HostileRecordings, StatesAtTheEdgesOfTheRangesPlaySafely) {
    // Stepped whatever their checks say, as a sender's file would be played
    // up to its first disagreement: under the sanitizers, any overflow, cast
    // out of range or index out of bounds stops the test.
    const GameState kept = startOf(keptBestRun());
    ASSERT_TRUE(kept.field);
    using Change = std::function<void(GameState&)>;
    const struct {
        const char* name;
        Change change;
    } cases[] = {
        {"a run at the highest score",
         [](GameState& g) {
             g.waitingToStart = false;
             g.score = ranges::highestScore;
         }},
        {"a run of the fastest field",
         [](GameState& g) {
             g.waitingToStart = false;
             g.field->scrollSpeed = 255;
             g.field->leftBase = -ranges::farthestOffset;
             g.field->rightShift = ranges::farthestOffset;
             g.field->swingAngle = ranges::largestSwing;
             g.driftSpeed = -ranges::fastestDrift;
             g.difficulty = 2;
         }},
        {"a standing field",
         [](GameState& g) { g.waitingToStart = false, g.field->scrollSpeed = 0; }},
        {"a fall from far below",
         [](GameState& g) {
             g.stage = Stage::deathFall;
             g.inDeathSequence = true;
             g.field->ground.position.y = ranges::farthestPlace;
             for (Sprite& bar : g.field->leftBars)
                 bar.position = {ranges::farthestPlace, -ranges::farthestPlace};
             g.tilt = 186;
         }},
        {"clocks at their ends",
         [](GameState& g) {
             g.animClockStartUs = -ranges::latestClock;
             g.menuKeyClockStartUs = ranges::latestClock;
         }},
        {"the generator about to wrap",
         [](GameState& g) {
             g.field->random.front = 30, g.field->random.rear = 27;
             g.random.front = 2, g.random.rear = 30;
         }},
        {"the settings at their ends",
         [](GameState& g) {
             g.inMainMenu = false;
             g.selectedRow = 2, g.sfxLevel = 0, g.musicLevel = 4, g.difficultyChoice = 0;
         }},
        {"the longest texts, of bytes no font has",
         [](GameState& g) {
             for (const auto& named : namedTexts(g)) {
                 Text& t = const_cast<Text&>(*named.second);
                 t.string.assign(ranges::longestString, '\xff');
                 t.size = ranges::largestTextSize;
             }
             for (std::string& line : g.bestScoreLines) line.assign(ranges::longestString, '\x01');
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameState game = kept;
        c.change(game);
        ASSERT_EQ(ranges::outOfRange(game), "");
        // Presses, the settings' keys and the clock running, with the score
        // file's longest lines; the trace of every picture stays small.
        Frame frame;
        Sample sample;
        sample.nowUs = ranges::latestClock - 4000 * frameTimeUs;
        sample.scoreFile.taken = true;
        for (auto& line : sample.scoreFile.lines) line = std::string(scoreLineKeep, '-');
        std::size_t longestTrace = 0;
        for (int picture = 0; picture < 4000 && running(game); ++picture) {
            sample.nowUs += frameTimeUs;
            sample.keys = Keys{};
            sample.keys.space = picture % 23 == 0;
            sample.keys.right = picture % 31 < 2;
            sample.keys.down = picture % 37 == 0;
            sample.keys.enter = picture % 300 == 0;
            sample.keys.backSpace = picture % 300 == 150;
            step(game, sample, frame);
            longestTrace = std::max(longestTrace, traceLine(game, frame, PictureInfo{}).size());
        }
        EXPECT_LT(longestTrace, std::size_t{64} << 10);
    }
}

}  // namespace
