// Scores: reading the score file as the streams read it, the rule for a new
// best, the rewrite in place, and what is never lost.
#include "scores.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "files.hpp"
#include "game.hpp"
#include "pilot.hpp"
#include "scorefile.hpp"
#include "support.hpp"

namespace {

// An empty or blank line gives back the number held before the read: "" after 9 stays 9. Text
// without a leading number, such as "abc" or "-", gives 0 instead. Reading stops at the first
// character that cannot belong to the number, and a value outside the int range becomes the
// nearest limit.
TEST(ScoreParsing, ReadsALineAsTheStreamReadsAnInt) {
    struct Case {
        const char* line;
        std::int32_t previous;
        std::int32_t value;
    } cases[] = {
        {"5", 0, 5},
        {"007", 0, 7},
        {"12abc", 0, 12},
        {"  42", 0, 42},
        {"-3", 0, -3},
        {"+7", 0, 7},
        {"abc", 9, 0},
        {"-", 9, 0},
        {"99999999999", 0, INT_MAX},
        {"-99999999999", 0, INT_MIN},
        {"", 9, 9},
        {" \t ", 9, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseBestScore(c.line, c.previous), c.value) << "\"" << c.line << "\"";
}

// The rule the score file had while the game read it with the streams, on
// the desktop's library: a stored file must read as it always has.
std::int32_t streamRule(const std::string& line, std::int32_t previous) {
    std::int32_t value = previous;
    std::istringstream in(line);
    in >> value;
    return value;
}

TEST(ScoreParsing, ReadsEveryLineAsTheStreamsDid) {
    std::vector<std::string> lines = {
        "\v\f\r\n\t 8",
        "\xa0"
        "5",
        std::string("\0"
                    "5",
                    2),
        std::string("5\0"
                    "9",
                    3),
        "12 34",
        "0x1f",
        "12abc",
        "1e5",
        "1.5",
        "1,000",
        "--5",
        "+-5",
        "- 5",
        "+ 5",
        "-0",
        "2147483647",
        "2147483648",
        "-2147483648",
        "-2147483649",
        "9223372036854775807",
        "9223372036854775808",
        "-9223372036854775809",
        "99999999999999999999999",
        std::string(120, '0') + "42",
        "-" + std::string(127, '9'),
        std::string(60, ' ') + "+7x",
    };
    // And every line of up to three of these bytes.
    for (const std::string& line :
         everyJoining({"0", "7", "+", "-", " ", "\t", "a", "x", "\r", "\xff"}, 3))
        lines.push_back(line);
    for (const std::string& line : lines)
        for (const std::int32_t previous : {9, INT_MIN})
            EXPECT_EQ(parseBestScore(line, previous), streamRule(line, previous))
                << "\"" << line << "\" after " << previous;
}

TEST(ScoreParsing, ALineReadsWithoutOneTrailingCarriageReturn) {
    // A file saved with CR LF line ends reads as LF, the last line too when
    // the file ends without a line end; a line with two keeps one.
    const struct {
        const char* content;
        const char* first;
    } cases[] = {
        {"12\r\n", "12"},   {"12\r", "12"}, {"12\r\r\n", "12\r"},
        {"12\r\r", "12\r"}, {"\r\n", ""},   {"1\r2\n", "1\r2"},
    };
    for (const auto& c : cases) {
        ScoreFileRead read;
        readScoreLines(c.content, read, scoreLineKeep);
        ASSERT_TRUE(read.lines[0].has_value()) << c.content;
        EXPECT_EQ(*read.lines[0], c.first) << "from \"" << c.content << "\"";
    }
}

// The score file's lines as the game read them from a stream, getline's
// ends of the stream and all, kept to compare the byte reader with.
ScoreFileRead streamLines(const std::string& content, std::size_t keep) {
    std::istringstream in(content);
    ScoreFileRead read;
    for (auto& line : read.lines) {
        if (!in.good()) continue;
        std::string text;
        bool any = false, cut = false;
        for (int c; (c = in.get()) != std::char_traits<char>::eof();) {
            any = true;
            if (c == '\n') break;
            if (text.size() < keep)
                text += static_cast<char>(c);
            else
                cut = true;
        }
        if (in.eof()) in.clear(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
        if (any && !cut && !text.empty() && text.back() == '\r') text.pop_back();
        line = text;
    }
    return read;
}

TEST(ScoreParsing, ReadsTheLinesAsTheStreamsDidInPiecesOfAnySize) {
    // Every file of up to seven of these bytes, with lines kept to three
    // bytes, so the cut lines, the CR at the cut and the ends all come.
    constexpr std::size_t keep = 3;
    for (const std::string& content : everyJoining({"1", "\r", "\n"}, 7)) {
        const ScoreFileRead expected = streamLines(content, keep);
        // Whole, a byte at a time, and in two pieces split anywhere.
        std::vector<std::vector<std::string_view>> splits = {{content}, {}};
        for (std::size_t i = 0; i < content.size(); ++i)
            splits[1].push_back(std::string_view(content).substr(i, 1));
        for (std::size_t at = 1; at < content.size(); ++at)
            splits.push_back(
                {std::string_view(content).substr(0, at), std::string_view(content).substr(at)});
        for (const auto& pieces : splits) {
            ScoreFileRead read;
            read.lines[2] = "stale";
            ScoreLineReader reader(read, keep);
            for (const std::string_view piece : pieces)
                if (!reader.take(piece)) break;
            reader.finish();
            EXPECT_TRUE(read.taken);
            for (int d = 0; d < 3; ++d)
                EXPECT_EQ(read.lines[d], expected.lines[d])
                    << "line " << d << " of \"" << content << "\" in " << pieces.size()
                    << " pieces";
        }
    }
}

// GoogleTest builds a new fixture for each test, so no scores carry over. The path is relative and
// resolves against the working directory at each use.
class ScoreFile : public ::testing::Test {
protected:
    InScratchDir scratch;
    GameState game;
    const fs::path file = fs::path("data") / "score.save";

    // A waiting frame's read of the file, as the back-end gives it to the rules.
    void readTheFile() { readScoreFile(game, readScoreFileLines(file.string())); }
};

TEST_F(ScoreFile, ShortFilesAndCrLfReadAsGetlineReadsThem) {
    struct Case {
        const char* content;
        std::vector<std::string> lines;
        std::vector<int> numbers;
    } cases[] = {
        {"5\n12\n7\n", {"5", "12", "7"}, {5, 12, 7}},
        {"5\r\n12\r\n7\r\n", {"5", "12", "7"}, {5, 12, 7}},
        {"5\n12\n7", {"5", "12", "7"}, {5, 12, 7}},
        {"5\n", {"5", "", "8"}, {5, 1, 8}},
        {"5", {"5", "8", "8"}, {5, 8, 8}},
        {"", {"", "8", "8"}, {1, 8, 8}},
        {"abc\n\n-3\nstray bytes\n", {"abc", "", "-3"}, {0, 1, -3}},
    };
    for (const Case& c : cases) {
        writeFile(file, c.content);
        // Lines a short file does not reach keep their text, and their number
        // is read from that text again; an empty line keeps its number.
        for (auto& line : game.bestScoreLines) line = "8";
        // The old number differs from the old text, so a result of 1 means the number was kept and
        // 8 means it was read from the text again.
        for (auto& best : game.bestScores) best = 1;
        readTheFile();
        for (int d = 0; d < 3; ++d) {
            EXPECT_EQ(game.bestScoreLines[d], c.lines[d]) << c.content << " line " << d;
            EXPECT_EQ(game.bestScores[d], c.numbers[d]) << c.content << " line " << d;
            EXPECT_EQ(game.bestScoreTexts[d].string, c.lines[d]);
        }
    }
}

TEST_F(ScoreFile, AMissingFileChangesNothingAndIsNeverCreatedByARewrite) {
    fs::remove(file);
    game.bestScoreLines[1] = "12";
    game.bestScores[1] = 12;
    readTheFile();
    EXPECT_EQ(game.bestScoreLines[1], "12");
    EXPECT_EQ(game.bestScores[1], 12);
    // The rewrite has to open the file without creating it; a plain output stream would make a new
    // one here.
    rewriteScoreFile(file.string(), game.bestScoreLines);
    EXPECT_FALSE(fs::exists(file)) << "a file removed while the game runs stays removed";
}

// The stored line comes from score, not from scoreString, which still says "4" when the score is
// 5.
TEST_F(ScoreFile, ANewBestIsStoredAsTheScoreThatWonIt) {
    game.bestScores[1] = 4;
    game.difficulty = 1;
    game.score = 5;
    game.scoreString = "4";  // a frame old: the fifth point came with the hit
    game.bestScoresChanged = false;
    recordRunScore(game);
    EXPECT_EQ(game.newHighScore, true);
    EXPECT_TRUE(game.bestScoresChanged);
    EXPECT_EQ(game.bestScores[1], 5);
    EXPECT_EQ(game.bestScoreLines[1], "5");

    // The first call left the flag set, so it is cleared here to show that an equal score does not
    // set it again. newHighScore needs no reset, because each call decides it anew.
    game.bestScoresChanged = false;
    recordRunScore(game);  // equal is no new best
    EXPECT_EQ(game.newHighScore, false);
    EXPECT_FALSE(game.bestScoresChanged);
}

TEST_F(ScoreFile, TheStartUpTestCreatesOnlyAMissingFile) {
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<void()> check;
    } cases[] = {
        {"missing", [&] { fs::remove_all(file); }, [&] { EXPECT_EQ(readFile(file), "0\n0\n0\n"); }},
        {"present", [&] { writeFile(file, "5\n12\n7\n"); },
         [&] { EXPECT_EQ(readFile(file), "5\n12\n7\n"); }},
        {"a directory in its place",
         [&] {
             fs::create_directory(file);
             writeFile(file / "keep", "x");
         },
         [&] { EXPECT_TRUE(fs::is_directory(file)); }},
        {"a link to nowhere", [&] { fs::create_symlink("nowhere.save", file); },
         [&] {
             EXPECT_TRUE(fs::is_symlink(file));
             // A check that follows the link finds no file, and creating one through the link
             // would make this target. The link's relative target resolves from the directory the
             // link is in.
             EXPECT_FALSE(fs::exists(fs::path("data") / "nowhere.save"));
         }},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty place. remove_all also takes a directory with its
        // contents, and removes a link itself rather than what it points to.
        fs::remove_all(file);
        c.make();
        OpenFile probe;
        createScoreFileIfMissing(probe);
        c.check();
        fs::remove_all(file);
    }
}

// ---------------------------------------------------------------- whole runs

std::string chooseDifficulty(int difficulty) {
    // Medium is the starting choice and needs no arrow; its "-" is an idle frame, so all three
    // scripts are 33 frames long. The 12 idle frames let the next key pass the wait between
    // settings keys.
    const char* arrow = difficulty == 0 ? "left" : difficulty == 2 ? "right" : "-";
    return std::string("6 return\n12 -\n1 ") + arrow + "\n12 -\n1 backspace\n1 -\n";
}

// A pilot's run of at least `points` on a difficulty, flown once per program.
const PilotRun& runOf(int difficulty, int points) {
    // Inserting into a std::map does not move its other entries, so references returned earlier
    // stay valid when another run is added.
    static std::map<std::pair<int, int>, PilotRun> runs;
    auto found = runs.find({difficulty, points});
    if (found == runs.end())
        found = runs.emplace(std::make_pair(difficulty, points),
                             flyThroughGaps(chooseDifficulty(difficulty), points, 3000, true))
                    .first;
    return found->second;
}

Replay withScoreFile(const std::string& script, const std::string& content) {
    return runReplay(
        script,
        {[&](const fs::path& dir) { writeFile(dir / "data/score.save", content); }, {}, {}});
}

const json& finalPicture(const Replay& r) {
    // Menu pictures can follow the death, so the search runs from the end. The result refers into
    // r, which must outlive it. Without a death the test is marked as failed and the last picture
    // stands in.
    for (auto p = r.pictures.rbegin(); p != r.pictures.rend(); ++p)
        if ((*p)["phase"] == "death") return *p;
    ADD_FAILURE() << "no death";
    return r.pictures.back();
}

bool drawsNewHighScore(const json& picture) {
    const auto draws = picture["draws"].get<std::vector<std::string>>();
    return std::find(draws.begin(), draws.end(), "newHighScoreText") != draws.end();
}

TEST(ScoreRuns, ANewBestShowsInTheFinalPictureAndRewritesAllThreeLinesInPlace) {
    const PilotRun& run = runOf(1, 1);
    ASSERT_GE(run.score, 1);
    const std::string s = std::to_string(run.score);
    struct Case {
        const char* name;
        std::string before;
        bool newBest;
        // The rewrite goes over the old bytes and does not shorten the file. If the run scores 1,
        // "5\n1\n7\n" covers six of the nine bytes of "5\n0000\n7\n", and the last three, "\n7\n",
        // stay behind it.
        std::string after;
    } cases[] = {
        {"a new best on medium keeps the others as read", " odd\n0\nhard words\n", true,
         " odd\n" + s + "\nhard words\n"},
        {"an equal score is no new best", "5\n" + s + "\n7\n", false, "5\n" + s + "\n7\n"},
        {"a shorter line leaves stray bytes after the third", "5\n0000\n7\n", true,
         "5\n" + s + "\n7\n" + std::string("5\n0000\n7\n").substr(("5\n" + s + "\n7\n").size())},
        {"eleven nines cannot be beaten", "0\n99999999999\n0\n", false, "0\n99999999999\n0\n"},
    };
    for (const Case& c : cases) {
        const Replay r = withScoreFile(run.script, c.before);
        ASSERT_EQ(r.status, 0) << c.name << r.errors;
        const json& last = finalPicture(r);
        EXPECT_EQ(last["newHighScore"], c.newBest) << c.name;
        EXPECT_EQ(drawsNewHighScore(last), c.newBest) << c.name;
        // finalPicture returns a reference into this same list, so comparing addresses singles out
        // that one picture.
        for (const json& p : r.pictures)
            if (&p != &last) {
                EXPECT_FALSE(drawsNewHighScore(p)) << c.name << " picture " << p["picture"];
            }
        EXPECT_EQ(readFile(r.dir / "data/score.save"), c.after) << c.name;
        if (c.newBest) {
            EXPECT_EQ(r.pictures.back()["texts"]["bestScoreTexts[1]"]["string"], s) << c.name;
            EXPECT_EQ(r.pictures.back()["bestScores"][1], run.score) << c.name;
            // Done once: the menu forgets the request, so the next run
            // without a new best leaves the file alone.
            EXPECT_EQ(r.pictures.back()["phase"], "menu") << c.name;
            EXPECT_FALSE(r.pictures.back()["bestScoresChanged"]) << c.name;
        }
    }
}

TEST(ScoreRuns, OnHardOnlyTheHardLineChanges) {
    const PilotRun& run = runOf(2, 1);
    ASSERT_GE(run.score, 1);
    const int s = run.score;
    // s - 1 is the highest stored score that s still beats. It has no more digits than s, so the
    // rewrite leaves no stray bytes.
    const Replay beaten = withScoreFile(run.script, "5\n12\n" + std::to_string(s - 1) + "\n");
    EXPECT_EQ(readFile(beaten.dir / "data/score.save"), "5\n12\n" + std::to_string(s) + "\n");
    const Replay equal = withScoreFile(run.script, "5\n12\n" + std::to_string(s) + "\n");
    EXPECT_EQ(readFile(equal.dir / "data/score.save"), "5\n12\n" + std::to_string(s) + "\n");
    EXPECT_EQ(finalPicture(equal)["newHighScore"], false);
}

TEST(ScoreRuns, OddLinesShowAsTheyAreAndCountAsTheirNumber) {
    // A run of no points: straight into the right wall.
    const std::string noPoints = "1 space\n200 -\n";
    // The old file has seven bytes and "0\n0\n0\n" has six, so the last old line end remains.
    const Replay minus = withScoreFile(noPoints, "0\n-3\n0\n");
    EXPECT_EQ(finalPicture(minus)["newHighScore"], true) << "0 beats -3";
    EXPECT_EQ(readFile(minus.dir / "data/score.save"), "0\n0\n0\n\n")
        << "one stray byte after the third line";

    // The carriage return is dropped from the text shown but stays in the file, because no rewrite
    // happens.
    const Replay letters = withScoreFile(noPoints, "0\nabc\r\n0\n");
    EXPECT_EQ(letters.frame(0)["texts"]["bestScoreTexts[1]"]["string"], "abc");
    EXPECT_EQ(letters.frame(0)["bestScores"][1], 0);
    EXPECT_EQ(finalPicture(letters)["newHighScore"], false) << "0 does not beat 0";
    EXPECT_EQ(readFile(letters.dir / "data/score.save"), "0\nabc\r\n0\n") << "not rewritten";
}

TEST(ScoreRuns, ARunFromTheVeryFirstFrameKeepsTheStoredLines) {
    // No points: no rewrite at all, although no menu frame has read the file yet.
    const Replay none = withScoreFile("1 space\n200 -\n", "5\n12\n7\n");
    EXPECT_EQ(none.frame(0)["phase"], "run");
    EXPECT_EQ(readFile(none.dir / "data/score.save"), "5\n12\n7\n");

    // A new best from the first frame writes the other lines back as they were.
    const PilotRun first = flyThroughGaps("", 1, 3000, true);
    ASSERT_GE(first.score, 1);
    // A rewrite writes all three lines from memory, so they must have been read by then even
    // without a menu frame; otherwise 5 and 7 would be lost.
    const Replay best = withScoreFile(first.script, "5\n0\n7\n");
    EXPECT_EQ(readFile(best.dir / "data/score.save"),
              "5\n" + std::to_string(first.score) + "\n7\n");
}

TEST(ScoreRuns, EditsToTheFileShowOnTheMenuInTheNextFrame) {
    const Replay r = withScoreFile("3 -\n", "1\n2\n3\n");
    EXPECT_EQ(r.frame(0)["bestScoreLines"], json({"1", "2", "3"}));
    EXPECT_EQ(r.frame(0)["bestScores"], json({1, 2, 3}));
    // Reading new numbers from the file is not a change made by the game, so it must not ask for a
    // rewrite.
    EXPECT_FALSE(r.frame(0)["bestScoresChanged"]);
}

}  // namespace
