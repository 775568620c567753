// The score file under faults: empty, CR LF, a line of a megabyte, binary
// garbage, a directory, a named pipe or a socket in its place, a file that
// cannot be written, no data/ folder at all, and the game killed at any moment. Whatever happens, a
// best the file held is never lost or lowered by anything the game does: read back with the game's
// own rules, every difficulty's number is at least what it was before.
#include "scorefile.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "exit_status.hpp"
#include "game.hpp"
#include "headless.hpp"
#include "pilot.hpp"
#include "replay_backend.hpp"
#include "scores.hpp"
#include "sessions.hpp"
#include "shell.hpp"
#include "support.hpp"

namespace {

// What a fresh start of the game takes from a file's content: the lines it
// shows and writes back, and the numbers runs are compared with.
struct Stored {
    std::string lines[3];
    std::int32_t numbers[3] = {0, 0, 0};
};

Stored storedIn(const std::string& content) {
    Stored s;
    ScoreFileRead read;
    readScoreLines(content, read, scoreLineKeep);
    // A line the read does not reach keeps what it held, as in the game.
    for (int d = 0; d < 3; ++d)
        if (read.lines[d]) s.lines[d] = *read.lines[d];
    for (int d = 0; d < 3; ++d) s.numbers[d] = parseBestScore(s.lines[d], s.numbers[d]);
    return s;
}

::testing::AssertionResult noBestLowered(const std::string& before, const std::string& after) {
    const Stored b = storedIn(before), a = storedIn(after);
    for (int d = 0; d < 3; ++d)
        if (a.numbers[d] < b.numbers[d])
            return ::testing::AssertionFailure()
                   << "difficulty " << d << " went from " << b.numbers[d] << " to " << a.numbers[d];
    return ::testing::AssertionSuccess();
}

// The first line of a sanitizer's (or the kernel's) report, or "".
std::string crashReport(const std::string& errors) {
    for (const char* mark :
         {"AddressSanitizer", "LeakSanitizer", "runtime error", "Segmentation"}) {
        const auto at = errors.find(mark);
        if (at != std::string::npos) return errors.substr(errors.rfind('\n', at) + 1, 200);
    }
    return "";
}

std::string seededBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& b : bytes) b = static_cast<char>(random() & 0xff);
    return bytes;
}

// ---------------------------------------------------------------- rewrite

TEST(ScoreFileRewrite, ReadsBackAsTheLinesItWasMadeFrom) {
    const std::string megabyte(1 << 20, '7');
    const std::string garbage = seededBytes(300, 1);
    // Lines as a read can give them: no LF inside, at most one CR left at the end.
    const std::vector<std::vector<std::string>> cases = {
        {"0", "0", "0"},
        {"", "", ""},
        {"5\r", "12", "7"},  // from "5\r\r\n": a CR LF file edited by hand
        {"\r", " odd", "-3"},
        {std::string("a\0b", 3), "12abc", "\t"},
        {megabyte, "0", megabyte + "\r"},
        {garbage.substr(0, 100) + "\r", garbage.substr(100, 100), garbage.substr(200)},
    };
    for (std::vector<std::string> lines : cases) {
        for (std::string& line : lines)
            for (char& c : line)
                if (c == '\n') c = ' ';
        std::string three[3] = {lines[0], lines[1], lines[2]};
        // Over a longer file too, whose tail stays after the third line end.
        for (const std::string& old : {std::string(), std::string(20, '\n') + "9999\r\n"}) {
            const Stored back = storedIn(rewrittenScoreFile(old, three));
            // A read keeps a line's first bytes only, the most a best can need.
            for (int d = 0; d < 3; ++d)
                EXPECT_EQ(back.lines[d], three[d].substr(0, scoreLineKeep))
                    << "line " << d << " of " << three[d].size() << " bytes";
        }
    }
}

// ---------------------------------------------------------------- whole runs

// The scratch folder's data/ is the game's even where a case takes it away:
// the replay tool, started from its build tree, would otherwise find the
// source tree's data folder and its score file.
Replay runWithData(const std::string& script, const std::function<void(const fs::path&)>& prepare) {
    return runReplay(
        script, {[&](const fs::path& dir) { prepare(dir / "data"); }, {}, {}, {"--data", "data"}});
}

bool drawsNewHighScore(const Replay& r) {
    for (const json& p : r.pictures)
        for (const std::string d : p["draws"])
            if (d == "newHighScoreText") return true;
    return false;
}

// A run on medium that scores, after a few menu frames (which read the file)
// and followed by a few more (which read it back).
const PilotRun& scoringRun() {
    static const PilotRun run = [] {
        PilotRun r = flyThroughGaps("3 -\n", 1, 3000, true);
        r.script += "5 -\n";
        return r;
    }();
    return run;
}

// No points: straight into the right wall, then the menu reads the file back.
const std::string wallRun = "3 -\n1 space\n95 -\n";

TEST(ScoreFileRuns, NoBestIsLostWhateverTheFileHolds) {
    // Longer than any buffer on the way; the menu's megabyte is tested below.
    const std::string longLine(256 << 10, 'x');
    std::string garbage = seededBytes(4096, 7);
    // Lines to read, the second one short.
    std::replace(garbage.begin(), garbage.begin() + 40, '\n', ' ');
    garbage.replace(40, 4, "\n-4\n");

    // Medium's line is negative where it can be, so that a run of no points
    // is a new best; only where there is no file does it take a run that scores.
    struct Case {
        const char* name;
        std::string content;                             // what the game reads
        std::function<void(const fs::path& data)> make;  // when not a plain file
        bool scoring;
    };
    int pipeReader = -1;
    const Case cases[] = {
        {"missing", "", [](const fs::path&) {}, false},
        {"empty", "", nullptr, false},
        {"CR LF", "5\r\n-4\r\n7\r\n", nullptr, false},
        {"a line ending in two CRs", "5\r\r\n-4\n7\n", nullptr, false},
        {"a line of 256 KiB", longLine + "\n-4\n7\n", nullptr, false},
        {"binary garbage", garbage, nullptr, false},
        {"a directory in its place", "",
         [](const fs::path& data) {
             fs::create_directory(data / "score.save");
             writeFile(data / "score.save" / "keep", "5\n12\n7\n");
         },
         true},
        // Opening a pipe for reading waits for a writer: none comes. The
        // test holds the reading end, so anything written through it stays
        // there to be found.
        {"a named pipe in its place", "",
         [&pipeReader](const fs::path& data) {
             ASSERT_EQ(::mkfifo((data / "score.save").c_str(), 0644), 0);
             pipeReader = ::open((data / "score.save").c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(pipeReader, 0);
         },
         true},
        {"a socket in its place", "",
         [](const fs::path& data) {
             // Bound by its short name, from its folder: a socket's path has
             // room for about a hundred bytes only.
             const fs::path was = fs::current_path();
             fs::current_path(data);
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             std::strcpy(address.sun_path, "score.save");
             const int bound =
                 ::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address);
             ::close(s);
             fs::current_path(was);
             ASSERT_EQ(bound, 0);
         },
         true},
        {"no data folder", "", [](const fs::path& data) { fs::remove_all(data); }, true},
        {"a link to a file elsewhere", "5\n-4\n7\n",
         [](const fs::path& data) {
             fs::create_directory(data / "../elsewhere");
             writeFile(data / "../elsewhere/score.save", "5\n-4\n7\n");
             fs::create_symlink("../elsewhere/score.save", data / "score.save");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PilotRun* pilot = c.scoring ? &scoringRun() : nullptr;
        const int score = pilot ? pilot->score : 0;
        if (pilot) {
            ASSERT_GE(score, 1);
        }
        const Replay r = runWithData(pilot ? pilot->script : wallRun, [&](const fs::path& data) {
            if (c.make)
                c.make(data);
            else
                writeFile(data / "score.save", c.content);
        });
        ASSERT_EQ(r.status, 0) << r.errors;
        EXPECT_EQ(crashReport(r.errors), "");
        const fs::path file = r.dir / "data" / "score.save";
        const Stored was = storedIn(c.content);

        // The run ends and the menu comes back whatever the file is.
        ASSERT_FALSE(r.pictures.empty());
        EXPECT_EQ(r.pictures.back()["phase"], "menu");
        const bool newBest = score > was.numbers[1];
        EXPECT_EQ(drawsNewHighScore(r), newBest);
        EXPECT_EQ(r.pictures.back()["bestScores"][1], std::max(score, was.numbers[1]));

        if (!c.make) {
            const std::string after = readFile(file);
            EXPECT_TRUE(noBestLowered(c.content, after));
            const Stored now = storedIn(after);
            // The other lines go back exactly as the game read them.
            EXPECT_EQ(now.lines[0], was.lines[0]);
            EXPECT_EQ(now.lines[2], was.lines[2]);
            EXPECT_EQ(now.numbers[1], std::max(score, was.numbers[1]));
            if (!newBest) {
                EXPECT_EQ(after, c.content) << "no new best, no rewrite";
            }
        } else if (std::string(c.name) == "missing") {
            EXPECT_EQ(readFile(file), "0\n0\n0\n");
        } else if (std::string(c.name) == "a link to a file elsewhere") {
            EXPECT_TRUE(fs::is_symlink(file)) << "the link stays";
            // Rewritten as in place: one stray byte after the third line end.
            EXPECT_EQ(readFile(r.dir / "elsewhere/score.save"), "5\n0\n7\n\n");
        } else if (std::string(c.name) == "a directory in its place") {
            EXPECT_TRUE(fs::is_directory(file));
            EXPECT_EQ(readFile(file / "keep"), "5\n12\n7\n");
        } else if (std::string(c.name) == "a named pipe in its place") {
            EXPECT_TRUE(fs::is_fifo(file));
            char byte;
            EXPECT_LE(::read(pipeReader, &byte, 1), 0) << "the game wrote through the pipe";
            ::close(pipeReader);
        } else if (std::string(c.name) == "a socket in its place") {
            EXPECT_TRUE(fs::is_socket(file));
        } else {
            EXPECT_FALSE(fs::exists(r.dir / "data")) << "the game creates no folder";
        }
    }
}

TEST(ScoreFileRuns, AFileThatCannotBeWrittenKeepsItsBests) {
    // The tests run as root, which ignores permission bits; the immutable
    // flag stops root too.
    const PilotRun& run = scoringRun();
    ASSERT_GE(run.score, 1);
    const std::string before = "5\n0\n7\n";
    fs::path locked;
    const Replay r = runWithData(run.script, [&](const fs::path& data) {
        writeFile(data / "score.save", before);
        if (shell("chattr +i '" + (data / "score.save").string() + "' 2>/dev/null") == 0)
            locked = data / "score.save";
    });
    if (!locked.empty()) shell("chattr -i '" + locked.string() + "'");
    if (locked.empty()) GTEST_SKIP() << "chattr +i does not work on this file system";

    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(crashReport(r.errors), "");
    EXPECT_TRUE(drawsNewHighScore(r));
    EXPECT_EQ(readFile(locked), before);
    // The file still reads as it was, but the new best is the player's for
    // the rest of the session: the menu after the death shows it, and says
    // once why it is not in the file.
    const std::string best = std::to_string(run.score);
    EXPECT_EQ(r.pictures.back()["bestScoreLines"], json({"5", best, "7"}));
    EXPECT_EQ(r.pictures.back()["bestScores"], json({5, run.score, 7}));
    const std::string told = "vantrel: the new best could not be stored in data/score.save (";
    const auto at = r.errors.find(told);
    ASSERT_NE(at, std::string::npos) << r.errors;
    EXPECT_EQ(r.errors.find(told, at + 1), std::string::npos) << "said once";
}

TEST(ScoreFileRuns, TheMenuRereadsAMegabyteLineEveryFrameAndGoesOn) {
    // Menu frames, each one reading the file and drawing the line; a few are
    // enough to show that the menu goes on.
    const std::string megabyte(1 << 20, '3');
    const Replay r = runWithData("8 -\n", [&](const fs::path& data) {
        writeFile(data / "score.save", "1\n" + megabyte + "\n2\n");
    });
    ASSERT_EQ(r.status, 0) << r.errors;
    ASSERT_FALSE(r.pictures.empty());
    EXPECT_EQ(r.pictures.back()["iteration"], 8) << "every frame was shown";
    EXPECT_EQ(r.pictures.back()["phase"], "menu");
    EXPECT_EQ(r.pictures.back()["bestScores"], json({1, 2147483647, 2}));
    // What the menu shows of an over-long line is its start.
    EXPECT_EQ(r.pictures.back()["bestScoreLines"][1], megabyte.substr(0, scoreLineKeep));
}

// A replay back-end that reads the score file as the death's first picture
// is shown.
class WatchingTheDeath final : public replay::ReplayBackend {
public:
    explicit WatchingTheDeath(const replay::Script& script)
        : ReplayBackend([&] {
              replay::Settings settings;
              settings.script = &script;
              return settings;
          }()) {}
    std::optional<std::string> fileAtDeath;

    void show(const GameState& game, const Frame& frame) override {
        ReplayBackend::show(game, frame);
        if (game.inDeathSequence && !fileAtDeath) fileAtDeath = readFile("data/score.save");
    }
};

TEST(ScoreFileRuns, ANewBestIsInTheFileFromTheDeathsFirstPicture) {
    // The fall and the pause take a second and a half; a game killed or a
    // display gone in that time must not take the best with it.
    const PilotRun& run = scoringRun();
    ASSERT_GE(run.score, 1);
    InScratchDir scratch;
    writeFile("data/score.save", "0\n0\n0\n");
    replay::Script script;
    ASSERT_FALSE(replay::parseScript(run.script, script));
    WatchingTheDeath backend(script);
    auto game = std::make_unique<GameState>();
    backend.run(*game);
    ASSERT_TRUE(backend.fileAtDeath);
    EXPECT_EQ(storedIn(*backend.fileAtDeath).numbers[1], run.score);
}

// The largest resident memory any child of this process has had, in KiB.
long peakChildMemoryKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

TEST(ScoreFileRuns, ALineOfTwentyMegabytesCostsWhatAShortOneCosts) {
    // A start, the menu, a run to the wall and the menu again: the file is
    // read at start-up and by every menu frame.
    const std::string script = "30 -\n1 space\n95 -\n30 -\n";
    const Replay plain = runWithData(
        script, [](const fs::path& data) { writeFile(data / "score.save", "1\n2\n3\n"); });
    ASSERT_EQ(plain.status, 0) << plain.errors;
    const long plainPeak = peakChildMemoryKiB();

    // Written a megabyte at a time: the replay tool is started by a fork of
    // this process, and the peak a child reports starts from what its
    // parent held when it was forked.
    constexpr std::size_t hugeSize = 20 << 20;
    const Replay r = runWithData(script, [&](const fs::path& data) {
        std::ofstream out(data / "score.save", std::ios::binary);
        const std::string megabyte(1 << 20, '7');
        for (std::size_t written = 0; written < hugeSize; written += megabyte.size())
            out << megabyte;
        out << "\n2\n3\n";
    });
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(crashReport(r.errors), "");
    // Every child so far, the huge file's included, stayed within a few
    // MiB of the plain one: nothing held the line whole.
    EXPECT_LE(peakChildMemoryKiB(), plainPeak + 8 * 1024);
    ASSERT_EQ(r.pictures.size(), plain.pictures.size()) << "every frame was shown";
    EXPECT_EQ(r.pictures.back()["bestScores"], json({2147483647, 2, 3}));
    EXPECT_EQ(r.pictures.back()["texts"]["bestScoreTexts[0]"]["string"],
              std::string(scoreLineKeep, '7'));
    // No best was set, so nothing was written: the file is as it was.
    EXPECT_EQ(fs::file_size(r.dir / "data" / "score.save"), hugeSize + 5);
}

// ---------------------------------------------------------------- two games

// Two games on one score file, each storing a new best from lines it read
// before the other stored its own.
TEST(TwoGames, NeitherLowersNorLosesWhatTheOtherStored) {
    struct Case {
        const char* name;
        std::string before;
        std::string first[3], second[3];  // the lines each game stores
        std::string after;
    } cases[] = {
        {"bests on two difficulties", "0\n0\n0\n", {"3", "0", "0"}, {"0", "4", "0"}, "3\n4\n0\n"},
        {"a lower best on the same one",
         "0\n0\n0\n",
         {"3", "0", "0"},
         {"1", "0", "0"},
         "3\n0\n0\n"},
        {"a higher best on the same one",
         "0\n0\n0\n",
         {"3", "0", "0"},
         {"5", "0", "0"},
         "5\n0\n0\n"},
        // Where the numbers are equal the file's own line stays as it is.
        {"odd lines", " 0 odd\n1\nx\n", {" 0 odd", "6", "x"}, {"0", "1", "2"}, " 0 odd\n6\n2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InScratchDir scratch;
        const std::string path = "data/score.save";
        writeFile(path, c.before);
        ScoreStore first(path), second(path);
        first.open();
        second.open();
        first.read();
        second.read();
        first.store(c.first);
        second.store(c.second);
        EXPECT_EQ(readFile(path), c.after);
        // Both games' next menus show what the file holds now.
        for (ScoreStore* store : {&first, &second}) {
            const ScoreFileRead read = store->read();
            const Stored now = storedIn(c.after);
            for (int d = 0; d < 3; ++d) EXPECT_EQ(read.lines[d].value_or("?"), now.lines[d]);
        }
    }
}

TEST(TwoGames, StoringAtTheSameTimeLosesNoBest) {
    // Games storing rising bests as fast as they can, each on its own
    // difficulty and all on the hardest: without a lock one would rewrite
    // from lines it read before another's rewrite, and lower its best.
    InScratchDir scratch;
    const std::string path = "data/score.save";
    writeFile(path, "0\n0\n0\n");
    constexpr int games = 4, bests = 150;
    std::vector<pid_t> children;
    for (int g = 0; g < games; ++g) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ScoreStore store(path);
            store.open();
            for (int i = 1; i <= bests; ++i) {
                const ScoreFileRead read = store.read();
                std::string lines[3];
                for (int d = 0; d < 3; ++d) lines[d] = read.lines[d].value_or("0");
                lines[g % 2] = std::to_string(i * games + g);
                lines[2] = std::to_string(i * games + g);
                store.store(lines);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(exitStatusOf(status), 0);
    }
    const Stored now = storedIn(readFile(path));
    // The highest each line was ever given.
    EXPECT_EQ(now.numbers[0], bests * games + 2);
    EXPECT_EQ(now.numbers[1], bests * games + 3);
    EXPECT_EQ(now.numbers[2], bests * games + 3);
}

TEST(ScoreFileMenu, GivesATextItsLineOnlyWhenTheLineChanged) {
    // Every menu frame reads the file; a text whose string changes is laid
    // out all over again. Steps in order, on one game: what the file holds
    // before the frames, and how many texts must take a new string over
    // those frames. A line is kept by its first bytes, so a megabyte line
    // shows (and costs) as its start.
    const std::string megabyte(1 << 20, '3');
    const std::string shown = megabyte.substr(0, scoreLineKeep);
    struct Step {
        const char* name;
        std::function<void(const fs::path& file)> change;
        int frames;
        std::int64_t textsSet;
        std::string mediumLine;
    } steps[] = {
        {"a megabyte line, read by every frame",
         [&](const fs::path& f) { writeFile(f, "1\n" + megabyte + "\n2\n"); }, 20, 3, shown},
        {"the same bytes written again",
         [&](const fs::path& f) { writeFile(f, "1\n" + megabyte + "\n2\n"); }, 5, 0, shown},
        {"a change past what is kept",
         [&](const fs::path& f) { writeFile(f, "1\n" + megabyte + "4\n2\n"); }, 5, 0, shown},
        {"one line changed", [&](const fs::path& f) { writeFile(f, "1\n4" + megabyte + "\n2\n"); },
         5, 1, "4" + shown.substr(1)},
        {"the file gone", [](const fs::path& f) { fs::remove(f); }, 5, 0, "4" + shown.substr(1)},
        {"a named pipe in its place", [](const fs::path& f) { ::mkfifo(f.c_str(), 0644); }, 5, 0,
         "4" + shown.substr(1)},
        {"a short file back",
         [](const fs::path& f) {
             fs::remove(f);
             writeFile(f, "1\n5\n2\n");
         },
         5, 1, "5"},
    };
    InScratchDir scratch;
    const fs::path file = scratch.dir() / "data/score.save";
    writeFile(file, "0\n0\n0\n");
    // Start-up's two pictures, then nothing pressed: the main menu throughout,
    // each frame given the file as the back-end reads it.
    GameState game;
    Frame frame;
    Sample sample;
    step(game, sample, frame);
    sample.assets = readAssetFacts("data");
    step(game, sample, frame);
    sample.assets.reset();
    for (const Step& edit : steps) {
        SCOPED_TRACE(edit.name);
        edit.change(file);
        std::int64_t textsSet = 0;
        for (int i = 0; i < edit.frames; ++i) {
            std::string before[3];
            for (int d = 0; d < 3; ++d) before[d] = game.bestScoreTexts[d].string;
            ASSERT_TRUE(readsScoreFile(game));
            sample.nowUs += frameTimeUs;
            sample.scoreFile = readScoreFileLines(file.string());
            step(game, sample, frame);
            for (int d = 0; d < 3; ++d) textsSet += game.bestScoreTexts[d].string != before[d];
        }
        EXPECT_EQ(textsSet, edit.textsSet);
        EXPECT_EQ(game.bestScoreTexts[1].string.size(), edit.mediumLine.size());
        EXPECT_EQ(game.bestScoreLines[1], edit.mediumLine);
        EXPECT_EQ(game.bestScoreTexts[0].string, "1");
    }
    EXPECT_EQ(phaseName(game), std::string("menu"));
}

// ---------------------------------------------------------------- sudden death

// Starts the replay tool on `script` in `dir`, its output thrown away; with
// `wrapper`, under that command.
pid_t startReplay(const fs::path& dir, const std::string& script, const std::string& wrapper = "") {
    writeFile(dir / "script.txt", script);
    const std::string command = "cd '" + dir.string() + "' && exec " + wrapper + " '" +
                                VANTREL_REPLAY + "' script.txt >/dev/null 2>errors.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return exitStatusOf(status);
}

// Two runs of no points, each into a wall: on medium, then on easy. Against
// negative lines each one is a new best, the second rewriting the first's file.
const std::string twoBests =
    "1 space\n100 -\n"
    "1 return\n13 -\n1 left\n13 -\n1 backspace\n1 -\n1 space\n100 -\n";

// Every call that can change a file. A run with nothing stopped lists them
// in order; then one run per call, stopped by strace with SIGKILL on
// entering it, so that call never happens.
const std::string changingCalls =
    "write,writev,pwrite64,pwritev,pwritev2,ftruncate,truncate,fsync,fdatasync,"
    "rename,renameat,renameat2,unlink,unlinkat,link,linkat";

// strace watching the files `names` in the game's folder `dir` (and what a
// rewrite makes beside each, NAME.new). Each by its full name, which a call
// on an open file resolves to, and by the name the game's own calls give
// (data/...): strace matches a path that does not exist yet only as written,
// and without it the renames and unlinks would never be seen. The sanitizer
// build's leak check cannot run under ptrace; every other test has it, so
// here it is off.
std::string straceOf(const fs::path& dir, const std::vector<std::string>& names) {
    std::string command = "env ASAN_OPTIONS=detect_leaks=0 strace -f -o strace.txt";
    for (const std::string& name : names)
        for (const std::string& file : {fs::absolute(dir / name).string(), name})
            command += " -P '" + file + "' -P '" + file + ".new'";
    return command + " -e trace=" + changingCalls;
}

// The calls, in order, of strace's output.
std::vector<std::string> callsIn(const std::string& straceOutput) {
    std::vector<std::string> calls;
    std::istringstream lines(straceOutput);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string pid, call;
        words >> pid >> call;
        const auto paren = call.find('(');
        if (paren != std::string::npos && paren > 0) calls.push_back(call.substr(0, paren));
    }
    return calls;
}

// A kept best run is absent or a whole recording, never part of one.
enum class Kept { absent, whole, broken };
void PrintTo(Kept kept, std::ostream* out) {
    *out << (kept == Kept::absent ? "absent" : kept == Kept::whole ? "whole" : "broken");
}
Kept keptRunAt(const fs::path& path, std::string& problem) {
    if (!fs::exists(path)) return Kept::absent;
    const std::optional<Recording> run = readRecording(path.string(), problem);
    if (!run) return Kept::broken;
    if (!run->ended()) {
        problem = "the recording has no end";
        return Kept::broken;
    }
    return Kept::whole;
}

// The two new bests of `twoBests` against a score file of `start`, with
// strace on the files `names` of the game's folder: played once untouched,
// `untouched` looking at the folder it leaves, then once for every call that
// changes one of the files, killed on entering that call, `killed` looking
// at what is left. Returns how many such calls there were.
std::size_t killAtEveryChange(const std::string& start, const std::vector<std::string>& names,
                              const std::function<void(const fs::path& dir)>& untouched,
                              const std::function<void(const fs::path& dir)>& killed) {
    std::vector<std::string> changes;
    {
        const fs::path dir = scratchGameDir();
        writeFile(dir / "data/score.save", start);
        const int status = waitFor(startReplay(dir, twoBests, straceOf(dir, names)));
        EXPECT_EQ(status, 0) << readFile(dir / "errors.txt");
        untouched(dir);
        changes = callsIn(readFile(dir / "strace.txt"));
    }
    EXPECT_FALSE(changes.empty()) << "nothing reached " << names.front();

    std::map<std::string, int> seen;
    for (std::size_t k = 0; k < changes.size(); ++k) {
        const std::string& call = changes[k];
        const int ordinal = ++seen[call];
        SCOPED_TRACE("killed at change " + std::to_string(k + 1) + ", " + call + " number " +
                     std::to_string(ordinal));
        const fs::path dir = scratchGameDir();
        writeFile(dir / "data/score.save", start);
        const std::string killer = straceOf(dir, names) + " -e inject=" + call +
                                   ":signal=KILL:when=" + std::to_string(ordinal);
        const int status = waitFor(startReplay(dir, twoBests, killer));
        EXPECT_EQ(status, 128 + SIGKILL) << readFile(dir / "errors.txt");
        if (status == 128 + SIGKILL) killed(dir);
    }
    return changes.size();
}

TEST(SuddenDeath, AKillAtAnyChangeToTheFileLeavesEveryBestWrittenBeforeIt) {
    if (shell("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    const std::string start = "-1\n-22\n-333\n";
    // The file after each new best, in order: medium, then easy.
    std::vector<Stored> states = {storedIn(start)};
    for (int d : {1, 0}) {
        Stored s = states.back();
        s.lines[d] = "0";
        s.numbers[d] = 0;
        states.push_back(s);
    }
    auto stateOf = [&](const std::string& content) {
        const Stored now = storedIn(content);
        for (std::size_t m = 0; m < states.size(); ++m) {
            bool same = true;
            for (int d = 0; d < 3; ++d)
                same = same && now.lines[d] == states[m].lines[d] &&
                       now.numbers[d] == states[m].numbers[d];
            if (same) return static_cast<int>(m);
        }
        return -1;
    };

    int lastState = 0;
    const std::size_t changes = killAtEveryChange(
        start, {"data/score.save"},
        [&](const fs::path& dir) { EXPECT_EQ(stateOf(readFile(dir / "data/score.save")), 2); },
        [&](const fs::path& dir) {
            const std::string after = readFile(dir / "data/score.save");
            EXPECT_TRUE(noBestLowered(start, after));
            const int state = stateOf(after);
            EXPECT_GE(state, lastState) << "not one of the files the game means to write, or one "
                                           "older than an earlier kill left: "
                                        << after;
            lastState = std::max(lastState, state);
        });
    std::printf("[ figures  ] %zu changes to the file for two new bests, each one killed\n",
                changes);
}

TEST(SuddenDeath, AKillAtAnyChangeToABestRunLeavesEachOneWholeOrAbsent) {
    // The same two new bests keep two best runs: medium's, then easy's.
    if (shell("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    const std::string start = "-1\n-22\n-333\n";
    // As the game names them, in the order it keeps them.
    const std::vector<std::string> names = {BestRunKeeper::pathFor("data/score.save", 1),
                                            BestRunKeeper::pathFor("data/score.save", 0)};
    int keptBefore = 0;
    const std::size_t changes = killAtEveryChange(
        start, names,
        [&](const fs::path& dir) {
            for (const std::string& run : names) {
                std::string problem;
                EXPECT_EQ(keptRunAt(dir / run, problem), Kept::whole) << run << ": " << problem;
            }
        },
        [&](const fs::path& dir) {
            // Medium's run is kept before easy's: the kept ones are a first
            // part of the two, and no fewer than an earlier kill left.
            int kept = 0;
            bool gap = false;
            for (const std::string& run : names) {
                std::string problem;
                const Kept state = keptRunAt(dir / run, problem);
                EXPECT_NE(state, Kept::broken) << run << ": " << problem;
                if (state == Kept::whole) {
                    EXPECT_FALSE(gap) << run << " kept while an earlier run is missing";
                    ++kept;
                } else
                    gap = true;
            }
            EXPECT_GE(kept, keptBefore);
            keptBefore = std::max(keptBefore, kept);
            // The score file is never the worse for it.
            EXPECT_TRUE(noBestLowered(start, readFile(dir / "data/score.save")));
        });
    std::printf(
        "[ figures  ] %zu changes to the best runs' files for two new bests, each one "
        "killed\n",
        changes);
}

TEST(SuddenDeath, ARewriteStoppedBetweenItsPagesLeavesNoLineHalfNew) {
    // A file of more than a page (made by hand), a new best on medium that
    // makes the rewrite one byte shorter, and the game stopped after the
    // first 4096 bytes of its rewrite: the file size limit cuts the write
    // short there and the next write kills the game with SIGXFSZ, as a kill
    // landing between two pages would. Hard's "-5" straddles that point: in
    // a half-new file it reads as -55.
    const std::string start = "5\n-4\n" + std::string(4090, ' ') + "-5\n";
    ASSERT_EQ(start.size(), 4098u);
    Stored expected = storedIn(start);
    expected.lines[1] = "0";
    const std::string written = rewrittenScoreFile(start, expected.lines);

    const fs::path dir = scratchGameDir();
    writeFile(dir / "data/score.save", start);
    // Mesa's shader cache would be cut short too; it is not what is tested.
    const int status = waitFor(startReplay(
        dir, "1 space\n200 -\n", "env MESA_SHADER_CACHE_DISABLE=true prlimit --fsize=4096 --"));
    ASSERT_EQ(status, 128 + SIGXFSZ)
        << "the rewrite was not stopped: " << readFile(dir / "errors.txt");
    const std::string after = readFile(dir / "data/score.save");
    EXPECT_TRUE(noBestLowered(start, after));
    EXPECT_TRUE(after == start || after == written) << "a file half rewritten";
}

TEST(SuddenDeath, RandomKillsNeverLeaveAFileThatReadsBackLower) {
    // One run from the very first frame, a new best on medium against a file
    // of negative lines, then menu frames until the kill. Every eighth kill
    // comes the moment the rewrite shows in the file, which also tells how
    // long the game takes to get there on this machine now; the others come
    // at random moments up to a quarter past that. Without a window the
    // menu frames go by in tens of microseconds each: enough of them that
    // the game is still there for the latest kill, long after the rewrite.
    const std::string script = "1 space\n100000 -\n";
    const int kills = 56;
    std::mt19937 random(20240611);
    using Clock = std::chrono::steady_clock;
    double secondsToWrite = 0;
    int afterANewBest = 0, runsKept = 0;

    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const fs::path dir = scratchGameDir();
        std::string start;
        std::uniform_int_distribution<int> negative(-99999, -1);
        for (int d = 0; d < 3; ++d) start += std::to_string(negative(random)) + "\n";
        Stored expected = storedIn(start);
        expected.lines[1] = "0";
        const std::string written = rewrittenScoreFile(start, expected.lines);
        writeFile(dir / "data/score.save", start);

        const bool measure = round % 8 == 0;
        const double delay =
            std::uniform_real_distribution<double>(0.0, 1.25)(random) * secondsToWrite;
        if (measure) secondsToWrite = 0;
        const auto began = Clock::now();
        const pid_t pid = startReplay(dir, script);
        for (;;) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - began).count();
            if (measure && readFile(dir / "data/score.save") != start) {
                secondsToWrite = elapsed;
                break;
            }
            if (!measure && elapsed >= delay) break;
            if (elapsed > 300.0) break;  // the game is stuck; the checks below say so
            std::this_thread::sleep_for(std::chrono::milliseconds(measure ? 1 : 2));
        }
        ::kill(pid, SIGKILL);
        const int status = waitFor(pid);
        ASSERT_EQ(status, 128 + SIGKILL) << "the game ended before it was killed";
        if (measure) {
            ASSERT_GT(secondsToWrite, 0.0) << "the game never rewrote the file";
        }

        const std::string after = readFile(dir / "data/score.save");
        EXPECT_TRUE(noBestLowered(start, after));
        EXPECT_TRUE(after == start || after == written) << "a file half rewritten: " << after;
        afterANewBest += after == written;
        // The run that set it is kept at the menu's first picture after the
        // death, later than the score: absent, or whole.
        std::string problem;
        const Kept run =
            keptRunAt(BestRunKeeper::pathFor((dir / "data/score.save").string(), 1), problem);
        EXPECT_NE(run, Kept::broken) << problem;
        EXPECT_TRUE(run == Kept::absent || after == written) << "a best run without its best";
        runsKept += run == Kept::whole;
    }
    std::printf(
        "[ figures  ] %d kills, %d of them after a new best was written, %d after its run was "
        "kept; the rewrite came %.2f s after the start\n",
        kills, afterANewBest, runsKept, secondsToWrite);
    EXPECT_GE(afterANewBest, kills / 8) << "the measuring kills all come after the rewrite";
}

}  // namespace
