// Recordings: a session recorded as it is played comes back picture for
// picture, checked; damaged, cut or foreign files are refused before
// anything shows; a changed sample is found at its picture; the best run of
// a difficulty is kept only with a new best, whole.
#include "recording.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <sstream>

#include "pilot.hpp"
#include "replay_backend.hpp"
#include "scorefile.hpp"
#include "sessions.hpp"
#include "support.hpp"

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
    std::istringstream in(scriptText);
    EXPECT_FALSE(replay::parseScript(in, script));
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

Back playBack(const Recording& recording) {
    Back back;
    back.trace = traced([&](std::FILE* trace) {
        replay::Settings settings;
        settings.recording = &recording;
        replay::ReplayBackend backend(settings);
        backend.traceTo(trace);
        auto game = std::make_unique<GameState>(recording.start());
        backend.run(*game);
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
    std::optional<Recording> recording = Recording::parse(played.recording, problem);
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
    // That press, gone from the recording's bytes: the keys of a step are
    // written where they change, so the press's step carries them.
    Recording changed = *recording;
    Sample& pressed = const_cast<Sample&>(changed.steps()[flip].sample);
    pressed.keys = Keys{};
    const Back back = playBack(changed);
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
        std::istringstream in(run.script + "30 -\n");
        ASSERT_FALSE(replay::parseScript(in, script));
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
    std::istringstream in(scriptText);
    ASSERT_FALSE(replay::parseScript(in, script));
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

}  // namespace
