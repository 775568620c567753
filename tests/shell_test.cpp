// Start-up and the frame loop: what a player sees first, the phases and
// their triggers, the death sequence's frames and the close request.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>

#include "support.hpp"

namespace {

// The names come in the order the picture drew them, so comparing the result with a whole list
// checks order and repeats as well as presence.
std::vector<std::string> draws(const json& picture) {
    return picture["draws"].get<std::vector<std::string>>();
}

// This is the draw order of a normal frame: the tests compare whole vectors, so moving a name here
// changes what they demand.
const std::vector<std::string> sceneList = {"backdropSprite", "field", "craft", "overlaySprite"};
const std::vector<std::string> mainMenuTexts = {"hintText",
                                                "playText",
                                                "useSpaceText",
                                                "mouseButtonText",
                                                "highscoresTitleText",
                                                "bestScoreLabels[0]",
                                                "bestScoreLabels[1]",
                                                "bestScoreLabels[2]",
                                                "bestScoreTexts[0]",
                                                "bestScoreTexts[1]",
                                                "bestScoreTexts[2]"};
// hintText is in this list and in mainMenuTexts, so a frame that draws both lists holds it twice.
const std::vector<std::string> settingsTexts = {
    "settingsTitleText", "sfxOptionText", "difficultyOptionText",
    "musicOptionText",   "hintText",      "arrowsHintText"};

// Joins the lists in the order given and drops no repeats. For example, sceneList followed by
// {"scoreText"} gives five names with scoreText last.
std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The first iteration whose frame is in `phase`, or -1.
long long firstIterationIn(const Replay& r, const std::string& phase) {
    // One iteration can hold several pictures, so the result is an iteration number for frame() or
    // ofIteration(), not an index into pictures.
    for (const json& p : r.pictures)
        if (p["phase"] == phase) return p["iteration"];
    return -1;
}

// Allows slight rounding in the saved picture: 7 in each channel still counts as black, 8 in one
// of them doesn't. Alpha is not looked at.
bool isBlack(const sf::Color& c) { return c.r < 8 && c.g < 8 && c.b < 8; }

TEST(StartUp, ShowsLoadingOnBlackFirstAndHasTheMusicPlayingBeforeTheMenu) {
    // Two idle iterations are enough here, because start-up's two displays come before the loop's
    // first frame. The {0} asks for picture 0 to be saved as an image.
    const Replay r = runReplay("2 -\n", {nullptr, {0}, {}});
    ASSERT_EQ(r.status, 0) << r.errors;
    // These lookups go by position in the trace, not by iteration: 0 and 1 are start-up's displays
    // and 2 is the first menu frame.
    EXPECT_EQ(draws(r.pictures[0]), std::vector<std::string>{"loadingText"});
    EXPECT_TRUE(draws(r.pictures[1]).empty()) << "start-up's second display draws nothing";
    EXPECT_TRUE(r.pictures[1]["musicPlaying"]);
    EXPECT_EQ(r.pictures[2]["phase"], "menu");

    sf::Image shot;
    ASSERT_TRUE(shot.loadFromFile(r.shot(0).string()));
    int lit = 0;
    // Looking at every fourth pixel both ways takes 480 x 270 = 129600 samples instead of some two
    // million.
    for (unsigned y = 0; y < 1080; y += 4)
        for (unsigned x = 0; x < 1920; x += 4) {
            const bool inText = x >= 850 && x < 1300 && y >= 540 && y < 640;
            const sf::Color c = shot.getPixel(x, y);
            if (!inText) {
                // The assertion leaves the test at the first lit pixel outside the text's box, so
                // a wrong background gives one failure and not thousands.
                ASSERT_TRUE(isBlack(c)) << "at " << x << "," << y;
            }
            // Grey pixels at the edges of the glyphs count neither for nor against: only nearly
            // white ones are lit.
            if (inText && c.r > 200 && c.g > 200 && c.b > 200) ++lit;
        }
    // The box holds 112 x 25 = 2800 of the samples, so the text has to light more than 50 of
    // those.
    EXPECT_GT(lit, 50) << "\"Loading...\" should be drawn in white at (850, 540)";
}

TEST(StartUp, CreatesAMissingScoreFileBeforeTheFirstMenuFrame) {
    const Replay r = runReplay("1 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // The scratch directory is made without a score file, so whatever is read here was written by
    // the game during this replay.
    EXPECT_EQ(readFile(r.dir / "data/score.save"), "0\n0\n0\n");
    EXPECT_EQ(r.frame(0)["bestScoreLines"], json({"0", "0", "0"}));
}

TEST(StartUp, SkipsAnIconThatIsMissingOrNotThirtyFourPixelsSquare) {
    // The empty string is the case of no icon at all; 34x35 is off by a single row, which shows
    // that both sides are checked.
    for (const char* icon : {"", "10x10", "34x35"}) {
        const Replay r =
            runReplay("3 -\n", {[&](const fs::path& dir) {
                                    // The copied icon goes first in every case, otherwise the
                                    // empty case would run with the real one.
                                    fs::remove(dir / "data/icon.png");
                                    if (*icon) {
                                        sf::Image image;
                                        // The first character picks the size: '1' means 10 x 10,
                                        // anything else 34 x 35. Another size in the list needs a
                                        // change here too.
                                        const int w = icon[0] == '1' ? 10 : 34;
                                        const int h = icon[0] == '1' ? 10 : 35;
                                        image.create(w, h, sf::Color::Red);
                                        image.saveToFile((dir / "data/icon.png").string());
                                    }
                                },
                                {},
                                {}});
        EXPECT_EQ(r.status, 0) << icon << r.errors;
        EXPECT_EQ(r.frame(2)["phase"], "menu") << icon;
    }
}

TEST(Phases, ReturnAndBackSpaceSwitchScreensOnlyAfterTheirSpacing) {
    // Virtual time: the menu clock starts just before start-up's last display,
    // so iteration k samples (k + 1) x 16667 us. Return needs more than 0.1 s
    // (k = 5); BackSpace then needs more than 0.2 s after that (k = 17).
    const Replay r = runReplay("6 return\n1 -\n20 backspace\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // Iteration 4 samples 5 x 16667 = 83335 us, still too early; iteration 5 samples 100002 us,
    // just past the 0.1 s. A change to the frame time moves both numbers.
    EXPECT_EQ(r.frame(4)["phase"], "menu");
    EXPECT_EQ(r.frame(5)["phase"], "settings");
    EXPECT_EQ(r.frame(5)["hintString"], "Click BACKSPACE to return to the main menu");
    EXPECT_EQ(draws(r.frame(5)), concat({sceneList,
                                         {"signatureText", "difficultyText"},
                                         mainMenuTexts,
                                         settingsTexts,
                                         {"scoreText"}}))
        << "the frame that takes Return draws both lists once";
    EXPECT_EQ(
        draws(r.frame(6)),
        concat({sceneList, {"signatureText", "difficultyText"}, settingsTexts, {"scoreText"}}));

    // Counted from the switch in iteration 5, iteration 16 is 11 x 16667 = 183337 us later and
    // iteration 17 is 200004 us later, the first past 0.2 s.
    EXPECT_EQ(r.frame(16)["inMainMenu"], false);
    EXPECT_EQ(r.frame(17)["inMainMenu"], true);
    EXPECT_EQ(r.frame(17)["hintString"], "Click enter to get into options");
    // The flag and the hint have already changed in this frame while the list drawn is still the
    // settings one, so the menu's own texts are first expected in iteration 18.
    EXPECT_EQ(
        draws(r.frame(17)),
        concat({sceneList, {"signatureText", "difficultyText"}, settingsTexts, {"scoreText"}}))
        << "the settings texts are drawn once more in the frame BackSpace is taken";
    EXPECT_EQ(r.frame(18)["phase"], "menu");
}

TEST(Phases, TriggersTakeEffectOnlyWhereThePhaseAllowsThem) {
    // Iterations count from 0 over the script's lines. In "6 return, 1 -, 5 space" Return covers 0
    // to 5, the pause is 6 and Space covers 7 to 11, so 11 is the last frame with the press held.
    struct Case {
        const char* name;
        const char* script;
        long long iteration;
        const char* phase;
    } cases[] = {
        {"Return held for less than 0.1 s does nothing", "5 return\n10 -\n", 14, "menu"},
        {"a press starts a run from the main menu", "3 -\n1 space\n2 -\n", 3, "run"},
        {"the mouse button starts a run", "1 mouse\n2 -\n", 0, "run"},
        {"a press on the settings screen starts nothing", "6 return\n1 -\n5 space\n", 11,
         "settings"},
        {"Space and Return together start a run", "6 -\n1 space+return\n3 -\n", 6, "run"},
        {"Return held opens the settings screen once and stays", "40 return\n", 39, "settings"},
        {"BackSpace does nothing on the main menu", "30 backspace\n", 29, "menu"},
        {"arrows do nothing on the main menu", "30 left+right+up+down\n", 29, "menu"},
    };
    for (const Case& c : cases) {
        const Replay r = runReplay(c.script);
        ASSERT_EQ(r.status, 0) << c.name << r.errors;
        EXPECT_EQ(r.frame(c.iteration)["phase"], c.phase) << c.name;
        // A run started from the menu leaves inMainMenu true, so that flag alone can't tell a run
        // from the menu. The std::string makes this a comparison of text and not of pointers.
        if (std::string(c.phase) == "run") {
            EXPECT_TRUE(r.frame(c.iteration)["inMainMenu"]) << c.name;
        }
    }
}

TEST(Phases, TheCloseRequestEndsTheGameFromEveryPhaseWithStatusZero) {
    // closeIteration is the sum of the counts before the closing line, such as 6 + 4 = 10 on the
    // settings screen. The 20 idle iterations after it would show up in the trace if the game
    // failed to stop.
    struct Case {
        const char* name;
        const char* script;
        long long closeIteration;
        const char* phaseBefore;
    } cases[] = {
        {"Escape on the main menu", "3 -\n1 escape\n20 -\n", 3, "menu"},
        {"window close on the main menu", "3 -\n1 close\n20 -\n", 3, "menu"},
        {"Escape on the settings screen", "6 return\n4 -\n1 escape\n20 -\n", 10, "settings"},
        {"window close on the settings screen", "6 return\n4 -\n1 close\n20 -\n", 10, "settings"},
        {"Escape during a run", "1 space\n5 -\n1 escape\n20 -\n", 6, "run"},
        {"window close during a run", "1 space\n5 -\n1 close\n20 -\n", 6, "run"},
    };
    for (const Case& c : cases) {
        const Replay r = runReplay(c.script);
        EXPECT_EQ(r.status, 0) << c.name << r.errors;
        // The phase is read one iteration earlier to prove that the request really arrived in the
        // phase the case names.
        EXPECT_EQ(r.frame(c.closeIteration - 1)["phase"], c.phaseBefore) << c.name;
        // The rest of the closing iteration still runs; nothing comes after it.
        EXPECT_FALSE(r.frame(c.closeIteration)["windowOpen"]) << c.name;
        EXPECT_EQ(r.pictures.back()["iteration"], c.closeIteration) << c.name;
    }
}

TEST(Phases, NoOtherKeyEndsTheGame) {
    // The script fills iterations 0 to 9 with every key but Escape, so a last picture in iteration
    // 10 means that none of them ended the game early.
    const Replay r = runReplay("10 space+mouse+left+right+up+down+backspace+return\n");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.pictures.back()["iteration"], 10) << "only the close after the script ends it";
}

TEST(DeathSequence, RunsInsideOneIterationThenPausesOneSecondAndReturnsToTheMenu) {
    // Drifting right from the middle, the craft meets the right wall.
    const Replay r = runReplay("1 space\n200 -\n1 escape\n5 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // The iteration of the death is looked up and not written down, so the test doesn't depend on
    // how long the drift takes.
    const long long died = firstIterationIn(r, "death");
    ASSERT_GT(died, 0);
    // These are pointers into r.pictures, good only while r lives.
    const auto pictures = r.ofIteration(died);
    // Guards the indexing below, which needs a first picture, a last one and the one before the
    // last.
    ASSERT_GE(pictures.size(), 4u);
    // The last picture is left out: it belongs to the same iteration but shows the menu that
    // follows the death.
    for (std::size_t i = 0; i + 1 < pictures.size(); ++i)
        EXPECT_EQ((*pictures[i])["phase"], "death") << "picture " << i;

    const json& finalPicture = *pictures[pictures.size() - 2];
    const json& menuPart = *pictures.back();
    const std::vector<std::string> eachPass =
        concat({{"backdropSprite", "field", "craft", "overlaySprite"},
                {"youDiedText", "scoreText", "signatureText"}});
    EXPECT_EQ(draws(*pictures[0]), eachPass);
    EXPECT_EQ(draws(finalPicture), eachPass) << "a run of no points is no new best";
    EXPECT_EQ(menuPart["phase"], "menu");
    EXPECT_EQ(draws(menuPart),
              concat({{"signatureText", "difficultyText"}, mainMenuTexts, {"scoreText"}}))
        << "the menu part after a death is drawn without a clear or the scene";
    // The gap is one frame plus the pause, 1016667 us of virtual time, so the test itself doesn't
    // wait a second for it.
    EXPECT_EQ(menuPart["time"].get<long long>() - finalPicture["time"].get<long long>(),
              16667 + 1000000)
        << "one second's pause on the final picture";
    // The craft's place, rotation, tilt and drift are back at their starting values in the menu
    // picture of the death's own iteration, not a frame later.
    EXPECT_EQ(menuPart["craft"]["x"], 950);
    EXPECT_EQ(menuPart["craft"]["y"], 565);
    EXPECT_EQ(menuPart["craft"]["rotation"], 0);
    EXPECT_EQ(menuPart["tilt"], 0);
    EXPECT_EQ(menuPart["driftSpeed"], 2);
    EXPECT_EQ(r.frame(died + 1)["phase"], "menu");
    EXPECT_EQ(
        draws(r.frame(died + 1)),
        concat({sceneList, {"signatureText", "difficultyText"}, mainMenuTexts, {"scoreText"}}));
}

TEST(DeathSequence, AnEscapeDuringTheFallIsTakenByTheNextIteration) {
    // Escape is queued in the iteration of the death: its event is polled at
    // the top of that iteration, the rest of which still runs to its end, so
    // the whole sequence plays into the closed window and the loop then ends.
    const Replay probe = runReplay("1 space\n200 -\n");
    // The first replay only finds the iteration of the death. The second repeats its input up to
    // there, so both must die in the same iteration for the comparison to hold.
    const long long died = firstIterationIn(probe, "death");
    ASSERT_GT(died, 0);
    const Replay r = runReplay("1 space\n" + std::to_string(died) + " -\n1 escape\n10 -\n");
    EXPECT_EQ(r.status, 0);
    const json& last = r.pictures.back();
    EXPECT_EQ(last["iteration"], died + 1);
    // Equal counts of pictures show that the coming Escape cut nothing from the sequence.
    EXPECT_EQ(r.ofIteration(died).size(), probe.ofIteration(died).size())
        << "the death sequence runs whole; nothing polls during it";
}

}  // namespace
