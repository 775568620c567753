// Screens: the text table, the settings screen's keys and their timing.
#include "screens.hpp"

#include <gtest/gtest.h>

#include "game.hpp"
#include "shell.hpp"
#include "support.hpp"

namespace {

// Checks the screens in two ways: tables of cases call textOutline and handleSettingsRow directly,
// and scripted replays of the game are read back as a JSON trace of pictures. A script line is a
// count and the keys held for that many iterations, with "-" for none. Iterations count from 0, so
// the frame numbers expected below are sums of the counts before them. Each replay's exit status
// is asserted before its pictures are read. The settings replays share one prefix, openSettings,
// and their timing is measured from the Return it ends with.
TEST(Texts, StartWithTheirStringsSizesColoursAndPlaces) {
    struct Row {
        const char* name;
        const char* string;
        int size;
        std::vector<int> color;
        float x, y;
    } table[] = {
        {"loadingText", "Loading...", 64, {255, 255, 255, 255}, 850, 540},
        {"signatureText", "MORLYTE", 64, {255, 255, 255, 255}, 1705, 1010},
        {"youDiedText", "You died", 128, {255, 0, 0, 255}, 720, 420},
        {"newHighScoreText", "NEW HIGH SCORE", 66, {255, 255, 0, 255}, 721, 512},
        {"scoreText", "0", 96, {255, 255, 255, 255}, 920, -20},
        {"difficultyText", "Medium", 96, {255, 255, 0, 255}, 640, -20},
        {"bestScoreTexts[0]", "0", 96, {255, 255, 255, 255}, 900, 280},
        {"bestScoreTexts[1]", "0", 96, {255, 255, 255, 255}, 900, 360},
        {"bestScoreTexts[2]", "0", 96, {255, 255, 255, 255}, 900, 440},
        {"hintText", "Click enter to get into options", 64, {255, 255, 255, 255}, 5, 1010},
        {"difficultyOptionText", "Difficulty", 64, {0, 0, 255, 255}, 820, 340},
        {"sfxOptionText", "SFX 100%", 64, {0, 0, 0, 255}, 834, 400},
        {"musicOptionText", "Music 100%", 64, {0, 0, 0, 255}, 823, 460},
        {"settingsTitleText", "SETTINGS", 96, {255, 255, 255, 255}, 774, 260},
        {"playText", "PLAY!", 128, {255, 255, 255, 255}, 820, 720},
        {"useSpaceText", "Use space or", 72, {0, 0, 0, 255}, 740, 650},
        {"mouseButtonText", "mouse button to", 72, {0, 0, 0, 255}, 700, 710},
        {"arrowsHintText", "Use arrows to change options", 72, {255, 255, 255, 255}, 500, 780},
        {"highscoresTitleText", "Highscores", 128, {255, 255, 255, 255}, 675, 150},
        {"bestScoreLabels[0]", "EASY:", 96, {0, 255, 0, 255}, 700, 280},
        {"bestScoreLabels[1]", "MEDIUM:", 96, {255, 255, 0, 255}, 611, 360},
        {"bestScoreLabels[2]", "HARD:", 96, {255, 0, 0, 255}, 700, 440},
    };
    const Replay r = runReplay("1 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    const json& texts = r.frame(0)["texts"];
    // The table has 22 rows, so this count together with the lookups below means that a text added
    // to the trace fails here until it gets its own row.
    EXPECT_EQ(texts.size(), 22u);
    for (const Row& row : table) {
        const json& t = texts[row.name];
        EXPECT_EQ(t["string"], row.string) << row.name;
        EXPECT_EQ(t["size"], row.size) << row.name;
        EXPECT_EQ(t["color"], json(row.color)) << row.name;
        // JSON numbers compare by value, so a float 850 here equals 850 in the trace whether it
        // was written as an integer or not. The whole-number coordinates are exact in a float.
        EXPECT_EQ(t["position"], json({row.x, row.y})) << row.name;
        // The comparison yields the expected flag for every row: true for the score alone, and
        // false for the other 21 texts.
        EXPECT_EQ(t["bold"], std::string(row.name) == "scoreText") << row.name;
    }
}

// The outline contrasts with the fill, so a settings row keeps one outline in
// both its colours, fades with the fill, and thickens with the size.
TEST(Texts, OutlinesContrastWithTheFillAndGrowWithTheSize) {
    // Full red and full blue each have one channel at 255, yet red expects the dark outline and
    // blue the light one, so the choice cannot rest on the brightest channel alone. The outline
    // takes only its alpha from the fill: 100 stays 100, and 0 makes the outline vanish too.
    // Thickness is a step and not a proportion: size 79 gives 2, while 80 and 128 both give 3.
    const Color dark{16, 16, 20, 255}, light{240, 240, 236, 255};
    struct Case {
        Color fill;
        unsigned size;
        Color outline;
        float thickness;
    } cases[] = {
        {colors::white, 64, dark, 2.0f},
        {colors::yellow, 66, dark, 2.0f},
        {colors::green, 96, dark, 3.0f},
        {colors::red, 128, dark, 3.0f},
        {colors::black, 72, light, 2.0f},
        {colors::blue, 64, light, 2.0f},
        {{0, 0, 255, 255}, 30, light, 2.0f},  // the library's default size
        {colors::white, 80, dark, 3.0f},
        {colors::white, 79, dark, 2.0f},
        {{255, 255, 255, 0}, 128, {dark.r, dark.g, dark.b, 0}, 3.0f},
        {{255, 0, 0, 100}, 128, {dark.r, dark.g, dark.b, 100}, 3.0f},
    };
    for (const Case& c : cases) {
        Text text;
        text.color = c.fill;
        text.size = c.size;
        const TextOutline outline = textOutline(text);
        const std::string what = std::to_string(c.fill.r) + "," + std::to_string(c.fill.g) + "," +
                                 std::to_string(c.fill.b) + "," + std::to_string(c.fill.a) +
                                 " at " + std::to_string(c.size);
        EXPECT_EQ(outline.color, c.outline) << what;
        EXPECT_EQ(outline.thickness, c.thickness) << what;
    }

    // The trace gives every text's outline beside it, as the back-ends draw it.
    const Replay r = runReplay("30 -\n1 return\n3 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    const json& p = r.pictures.back();
    // Equal sizes guard against a text that is traced without its outline, or an outline left
    // without a text.
    ASSERT_EQ(p["textOutlines"].size(), p["texts"].size());
    EXPECT_EQ(p["textOutlines"]["difficultyOptionText"],
              json({{"color", {240, 240, 236, 255}}, {"thickness", 2}}));
    // The selected row is blue and this one black, so equality here shows that moving the
    // selection does not change a row's outline.
    EXPECT_EQ(p["textOutlines"]["sfxOptionText"], p["textOutlines"]["difficultyOptionText"]);
    EXPECT_EQ(p["textOutlines"]["youDiedText"],
              json({{"color", {16, 16, 20, 255}}, {"thickness", 3}}));
}

// Keys of one accepted settings frame, through the pure row handler.
TEST(Settings, TheRowHandlersTakeTheirKeysInOrder) {
    // The four numbers are the selected row, the difficulty, the effects level and the music
    // level. Levels run from 0 to 4 in steps of 25 %. The changed flag tells whether a key was
    // acted on, not whether the rows differ: Up and Down together on row 1 end where they began
    // and still expect true.
    struct Case {
        const char* name;
        SettingsRows before;
        Keys keys;
        bool changed;
        SettingsRows after;
    };
    auto keys = [](bool up, bool down, bool left, bool right) {
        Keys in;
        in.up = up, in.down = down, in.left = left, in.right = right;
        return in;
    };
    // Left and Right act on the row selected when the frame began: Up with Left on row 1 lowers
    // the effects from 2 to 1 and leaves the difficulty alone, although the selection ends on row
    // 0. Right goes before Left, which shows at the ends. At level 4 Right has no room and Left
    // then gives 3; at level 0 Right gives 1 and Left returns to 0. The opposite order would end
    // at 4 and 1. Neither rows nor values wrap round.
    const Case cases[] = {
        {"Up on row 0 does nothing", {0, 1, 4, 4}, keys(1, 0, 0, 0), false, {0, 1, 4, 4}},
        {"Down on row 0 moves to row 1", {0, 1, 4, 4}, keys(0, 1, 0, 0), true, {1, 1, 4, 4}},
        {"Left at easy does nothing", {0, 0, 4, 4}, keys(0, 0, 1, 0), false, {0, 0, 4, 4}},
        {"Right at hard does nothing", {0, 2, 4, 4}, keys(0, 0, 0, 1), false, {0, 2, 4, 4}},
        {"Down and Right on row 0: row 1 and a harder game",
         {0, 1, 4, 4},
         keys(0, 1, 0, 1),
         true,
         {1, 2, 4, 4}},
        {"Up and Down on row 1 stay on row 1", {1, 1, 4, 4}, keys(1, 1, 0, 0), true, {1, 1, 4, 4}},
        {"Down on row 1 goes to row 2", {1, 1, 4, 4}, keys(0, 1, 0, 0), true, {2, 1, 4, 4}},
        {"Up on row 1 then Left lowers the effects",
         {1, 1, 2, 4},
         keys(1, 0, 1, 0),
         true,
         {0, 1, 1, 4}},
        {"Right and Left on row 1 cancel but count",
         {1, 1, 2, 4},
         keys(0, 0, 1, 1),
         true,
         {1, 1, 2, 4}},
        {"Right and Left at the top end lower", {1, 1, 4, 4}, keys(0, 0, 1, 1), true, {1, 1, 3, 4}},
        {"Down on row 2 does nothing", {2, 1, 4, 4}, keys(0, 1, 0, 0), false, {2, 1, 4, 4}},
        {"Left on row 2 lowers the music", {2, 1, 4, 4}, keys(0, 0, 1, 0), true, {2, 1, 4, 3}},
        {"Right at 100 % music does nothing", {2, 1, 4, 4}, keys(0, 0, 0, 1), false, {2, 1, 4, 4}},
        {"Right and Left at 0 % music raise and lower",
         {2, 1, 4, 0},
         keys(0, 0, 1, 1),
         true,
         {2, 1, 4, 0}},
    };
    for (const Case& c : cases) {
        // The handler changes the rows it is given, so it works on a copy and the case keeps its
        // starting values.
        SettingsRows rows = c.before;
        EXPECT_EQ(handleSettingsRow(rows, c.keys), c.changed) << c.name;
        EXPECT_EQ(rows.selectedRow, c.after.selectedRow) << c.name;
        EXPECT_EQ(rows.difficultyChoice, c.after.difficultyChoice) << c.name;
        EXPECT_EQ(rows.sfxLevel, c.after.sfxLevel) << c.name;
        EXPECT_EQ(rows.musicLevel, c.after.musicLevel) << c.name;
    }
}

// Return is taken at iteration 5 (see the shell tests); the settings keys
// then need more than 0.2 s since the last accepted key: 12 iterations.
const std::string openSettings = "6 return\n";

// Return is taken at 5, and Down at 17 and 29. Left is held from 41 to 88 and taken at 41, 53, 65
// and 77; Right takes over at 89, exactly twelve iterations after the last accepted Left.
TEST(Settings, HeldRightStepsTheMusicEveryTwelfthFrameAndStopsAt100) {
    // Down twice to the music row, Left four times to 0 %, then hold Right.
    const Replay r =
        runReplay(openSettings + "11 -\n1 down\n11 -\n1 down\n11 -\n48 left\n70 right\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    std::vector<std::pair<long long, std::string>> changes;
    std::string last = "Music 100%";
    for (const json& p : r.pictures) {
        // Pictures with a negative iteration lie outside the script's count and would not fit the
        // expected list.
        if (p["iteration"] < 0) continue;
        const std::string s = p["texts"]["musicOptionText"]["string"];
        // Only transitions are recorded. Right stays held until iteration 158, so a step past 100
        // % at 137 or 149 would add an entry and fail the comparison.
        if (s != last) changes.push_back({p["iteration"], s}), last = s;
    }
    const std::vector<std::pair<long long, std::string>> expected = {
        {41, "Music 75%"}, {53, "Music 50%"},  {65, "Music 25%"},  {77, "Music 0%"},
        {89, "Music 25%"}, {101, "Music 50%"}, {113, "Music 75%"}, {125, "Music 100%"}};
    EXPECT_EQ(changes, expected);
    EXPECT_EQ(r.frame(17)["selectedRow"], 1);
    EXPECT_EQ(r.frame(29)["selectedRow"], 2);
    // Reaching 0 % music must leave the effects at full volume, since the two levels are separate.
    EXPECT_EQ(r.frame(77)["volumes"]["music"], 0);
    EXPECT_EQ(r.frame(77)["volumes"]["sfx"], 100);
    EXPECT_EQ(r.frame(125)["volumes"]["music"], 100);
    // Blue marks the selected row, so it has moved to the music row in the very frame that took
    // the second Down, and the difficulty row has turned black.
    EXPECT_EQ(r.frame(29)["texts"]["musicOptionText"]["color"], json({0, 0, 255, 255}));
    EXPECT_EQ(r.frame(29)["texts"]["difficultyOptionText"]["color"], json({0, 0, 0, 255}));
}

// Down leaves the difficulty at 1, but an accepted key still writes its text again. The spelling
// "MEDiUm" differs from the start-up "Medium", which makes that rewrite visible even though the
// value is the same.
TEST(Settings, ChangesApplyAtOnceAndTheDifficultyCountsFromTheNextFrame) {
    struct Case {
        const char* name;
        std::string script;
        long long iteration;  // the accepted frame
        std::string difficultyText;
        std::vector<int> color;
        int difficulty;
    } cases[] = {
        {"Down alone re-applies: Medium becomes MEDiUm",
         openSettings + "11 -\n1 down\n",
         17,
         "MEDiUm",
         {255, 255, 0, 255},
         1},
        {"Left on row 0: easy", openSettings + "11 -\n1 left\n", 17, "EASY", {0, 255, 0, 255}, 0},
        {"Right on row 0: hard", openSettings + "11 -\n1 right\n", 17, "HARD", {255, 0, 0, 255}, 2},
    };
    for (const Case& c : cases) {
        // The scripts end at iteration 17, so the idle lines are needed for the frame after the
        // accepted one to exist.
        const Replay r = runReplay(c.script + "3 -\n");
        ASSERT_EQ(r.status, 0) << r.errors;
        // The frame before must still show the start-up text, which pins the change to iteration
        // 17 and not merely to some earlier moment.
        EXPECT_EQ(r.frame(c.iteration - 1)["texts"]["difficultyText"]["string"], "Medium")
            << c.name;
        const json& f = r.frame(c.iteration);
        EXPECT_EQ(f["texts"]["difficultyText"]["string"], c.difficultyText) << c.name;
        EXPECT_EQ(f["texts"]["difficultyText"]["color"], json(c.color)) << c.name;
        EXPECT_EQ(f["difficulty"], c.difficulty) << c.name;
        EXPECT_EQ(r.frame(c.iteration + 1)["difficulty"], c.difficulty) << c.name;
    }
}

TEST(Settings, KeysTooSoonAfterTheLastAcceptedOneAreIgnored) {
    // Right at 11 iterations after Return is too soon; at 12 it is taken.
    const Replay r = runReplay(openSettings + "10 -\n3 right\n3 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // Ten idle iterations fill 6 to 15, so Right is first down at 16, eleven after Return, and the
    // choice stays at medium.
    EXPECT_EQ(r.frame(16)["difficultyChoice"], 1);
    EXPECT_EQ(r.frame(17)["difficultyChoice"], 2);
    EXPECT_EQ(r.frame(18)["difficultyChoice"], 2) << "the restart spaces the next step";

    // BackSpace within 0.2 s of Return waits; with an arrow in its frame the
    // arrow is handled too and the settings texts show once more.
    const Replay b = runReplay(openSettings + "5 backspace\n8 backspace+right\n3 -\n");
    ASSERT_EQ(b.status, 0) << b.errors;
    // BackSpace is held from iteration 6 and Right joins it at 11, but neither counts until 17.
    // That frame both leaves for the main menu and raises the difficulty from 1 to 2.
    EXPECT_FALSE(b.frame(16)["inMainMenu"]);
    EXPECT_TRUE(b.frame(17)["inMainMenu"]);
    EXPECT_EQ(b.frame(17)["difficultyChoice"], 2);
    EXPECT_EQ(b.frame(17)["texts"]["hintText"]["string"], "Click enter to get into options");
    // The phase is read one frame after inMainMenu turns true, because frame 17 still went through
    // the settings handling.
    EXPECT_EQ(b.frame(18)["phase"], "menu");
}

}  // namespace
