// The replay tool's contract: scripts, the trace, the close at the end and
// the screenshots. Tests and tools lean on all of it.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "script.hpp"
#include "support.hpp"

namespace {

TEST(ReplayScript, ReadsCountsKeysCommentsAndBlankLines) {
    std::istringstream in(
        "# warm up\n"
        "\n"
        "3 -\n"
        "  2 space+mouse\n"
        "1 return+backspace+left+right+up+down+escape+close\r\n");
    replay::Script script;
    ASSERT_FALSE(replay::parseScript(in, script));
    ASSERT_EQ(script.segments.size(), 3u);
    EXPECT_EQ(script.iterations, 6);
    EXPECT_EQ(script.segments[1].firstIteration, 3);
    EXPECT_EQ(script.segments[1].keys, key::space | key::mouse);
    EXPECT_EQ(script.segments[2].keys, key::enter | key::backSpace | key::left | key::right |
                                           key::up | key::down | key::escape | key::close);
    EXPECT_EQ(script.at(0)->keys, 0);
    EXPECT_EQ(script.at(4), &script.segments[1]);
    EXPECT_EQ(script.at(6), nullptr);
}

TEST(ReplayScript, NamesTheLineAndTheFaultOfAMalformedLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    } cases[] = {
        {"1 -\nx space\n", 2, "not a whole number"},
        {"1 -\n# fine\n\n0 space\n", 4, "at least 1"},
        {"-3 space\n", 1, "not a whole number"},
        {"1 jump\n", 1, "unknown key \"jump\""},
        {"1 space+\n", 1, "empty key name"},
        {"5\n", 1, "expected \"COUNT KEYS\""},
        {"5 space mouse\n", 1, "unexpected \"mouse\""},
        {"99999999999 -\n", 1, "too large"},
    };
    for (const Case& c : cases) {
        replay::Script script;
        const auto error = replay::parseScript(c.text, script);
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->line, c.line) << c.text;
        EXPECT_NE(error->message.find(c.message), std::string::npos)
            << c.text << " gave: " << error->message;
    }
}

// What the streams made of a script's lines when the game read scripts with
// them (getline, then `>>` for each field): for each line, its number and
// its outcome, the fields' count and their order as the game checked them.
// The counts and keys themselves are read by the parser on a line of the
// two fields alone.
std::optional<replay::ScriptError> streamOutcome(const std::string& text, replay::Script& script) {
    script = replay::Script{};
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        std::string count, keys, extra;
        fields >> count >> keys;
        if (keys.empty()) return replay::ScriptError{number, "expected \"COUNT KEYS\""};
        if (fields >> extra)
            return replay::ScriptError{number, "unexpected \"" + extra + "\" after the keys"};
        // A count that starts with '#' would make the line of two fields a
        // comment; it is no whole number.
        if (count[0] == '#')
            return replay::ScriptError{number, "count \"" + count + "\" is not a whole number"};
        replay::Script one;
        if (auto error = replay::parseScript(count + " " + keys, one))
            return replay::ScriptError{number, error->message};
        replay::Segment segment = one.segments.at(0);
        segment.firstIteration = script.iterations;
        script.segments.push_back(segment);
        script.iterations += segment.count;
    }
    return std::nullopt;
}

TEST(ReplayScript, SplitsLinesAndFieldsAsTheStreamsDid) {
    // Every script of up to four of these pieces: every white space of the C
    // locale, line ends, comments, and bytes that are no white space there.
    std::vector<std::string> texts =
        everyJoining({"1", "x", "space", "+", "-", " ", "\t", "\v", "\f", "\r", "\n", "#", "\xa0",
                      std::string(1, '\0')},
                     4);
    // And lines of many fields, blank and commented lines before an error.
    texts.push_back("2 up\n\n  # a note\n\t3 left+up \r\n1 - -\n");
    texts.push_back("1 down\n\v\n");
    int accepted = 0;
    for (const std::string& text : texts) {
        replay::Script expected, script;
        const auto expectedError = streamOutcome(text, expected);
        const auto error = replay::parseScript(text, script);
        ASSERT_EQ(error.has_value(), expectedError.has_value()) << "\"" << text << "\"";
        if (error) {
            EXPECT_EQ(error->line, expectedError->line) << "\"" << text << "\"";
            EXPECT_EQ(error->message, expectedError->message) << "\"" << text << "\"";
            continue;
        }
        ++accepted;
        EXPECT_EQ(script.iterations, expected.iterations) << "\"" << text << "\"";
        ASSERT_EQ(script.segments.size(), expected.segments.size()) << "\"" << text << "\"";
        for (std::size_t i = 0; i < script.segments.size(); ++i) {
            EXPECT_EQ(script.segments[i].firstIteration, expected.segments[i].firstIteration);
            EXPECT_EQ(script.segments[i].count, expected.segments[i].count);
            EXPECT_EQ(script.segments[i].keys, expected.segments[i].keys);
        }
    }
    // The table must hold scripts that play, not only ones that fail.
    EXPECT_GT(accepted, 100);
}

TEST(ReplayTool, StopsBeforeAnythingRunsOnAMalformedScript) {
    const Replay r = runReplay("10 -\n2 spcae\n");
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(r.pictures.empty());
    EXPECT_NE(r.errors.find("line 2"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("spcae"), std::string::npos) << r.errors;
}

TEST(ReplayTool, PrintsOnePictureForEveryDisplayAndClosesWhenTheScriptRunsOut) {
    const Replay r = runReplay("7 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // Two start-up displays (loading screen, the display before the loop),
    // then one per iteration: seven from the script, one for the close.
    ASSERT_EQ(r.pictures.size(), 2u + 8u);
    for (std::size_t i = 0; i < r.pictures.size(); ++i) {
        EXPECT_EQ(r.pictures[i]["picture"], i);
        EXPECT_EQ(r.pictures[i]["iteration"],
                  static_cast<long long>(i) - 2 < 0 ? -1 : static_cast<long long>(i) - 2);
    }
    EXPECT_EQ(r.pictures[0]["phase"], "startup");
    EXPECT_EQ(r.pictures[1]["phase"], "startup");
    EXPECT_EQ(r.pictures[2]["phase"], "menu");
    EXPECT_TRUE(r.pictures[8]["windowOpen"]);
    EXPECT_FALSE(r.pictures[9]["windowOpen"])
        << "the close comes in the iteration after the script";
}

TEST(ReplayTool, SavesTheListedPicturesAsDisplayed) {
    const Replay r = runReplay("3 -\n", {nullptr, {0, 3}, {}});
    ASSERT_EQ(r.status, 0) << r.errors;
    for (long long n : {0LL, 3LL}) {
        sf::Image image;
        ASSERT_TRUE(image.loadFromFile(r.shot(n).string())) << r.shot(n);
        EXPECT_EQ(image.getSize(), sf::Vector2u(1920, 1080));
    }
    EXPECT_FALSE(fs::exists(r.shot(1)));
    EXPECT_FALSE(fs::exists(r.shot(2)));
}

TEST(ReplayTool, RejectsABadCommandLine) {
    const fs::path dir = scratchGameDir();
    const std::string tool = std::string("cd ") + dir.string() + " && " + VANTREL_REPLAY;
    EXPECT_EQ(shell(tool + " 2>/dev/null"), 2);
    EXPECT_EQ(shell(tool + " --shots x 2>/dev/null /dev/null"), 2);
    EXPECT_EQ(shell(tool + " --shot 1,a --shots x /dev/null 2>/dev/null"), 2);
    EXPECT_EQ(shell(tool + " missing-script.txt 2>/dev/null"), 2);
}

// A game controller's button is the mouse button's twin: the same script
// with `pad` in place of `mouse` plays the same, picture for picture, latch
// shared with Space included.
TEST(ReplayTool, APadButtonPlaysExactlyAsTheMouseButton) {
    const std::string withMouse =
        "10 -\n1 mouse\n5 -\n1 space\n3 space+mouse\n3 mouse\n2 -\n1 mouse\n20 -\n";
    std::string withPad = withMouse;
    for (std::size_t at; (at = withPad.find("mouse")) != std::string::npos;)
        withPad.replace(at, 5, "pad");
    const Replay mouse = runReplay(withMouse), pad = runReplay(withPad);
    ASSERT_EQ(mouse.status, 0) << mouse.errors;
    ASSERT_EQ(pad.status, 0) << pad.errors;
    ASSERT_EQ(pad.pictures.size(), mouse.pictures.size());
    for (std::size_t i = 0; i < mouse.pictures.size(); ++i)
        ASSERT_EQ(pad.pictures[i], mouse.pictures[i]) << "picture " << i;

    // The run starts at 10; Space flips at 16 and the held button with it is
    // one press; only the press after the release (23 and 24) flips again.
    std::vector<long long> flips;
    for (const json& p : pad.pictures)
        if (p["sounds"] == json({"flip"})) flips.push_back(p["iteration"]);
    EXPECT_EQ(flips, std::vector<long long>({16, 25}));
    EXPECT_EQ(pad.frame(10)["phase"], "run");
}

}  // namespace
