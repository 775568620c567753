// End to end: the real game, a process of its own on a private virtual X
// server, played like a person plays it (keys and clicks through XTEST),
// watched through screenshots of the real window and heard through OpenAL
// Soft's wave-file writer.
//
// The game runs on real time, so every step waits, with a generous bound,
// for the screen to show what it expects; nothing waits a fixed time for a
// result. Texts are found by the pure colours of their glyphs in small boxes
// at their places: the backdrop, the overlay and the craft hold no pure
// white, red, green, yellow or blue (the bars' few white pixels are never
// looked for), so those pixels are the texts' own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "support.hpp"
#include "wave.hpp"
#include "xserver.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using Shows = std::function<bool(const Picture&)>;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// ---------------------------------------------------------------- the screen

bool isWhite(Rgb c) { return c.r == 255 && c.g == 255 && c.b == 255; }  // a glyph's inside
bool isBlack(Rgb c) { return c.r == 0 && c.g == 0 && c.b == 0; }
bool isRed(Rgb c) { return c.r > 200 && c.g < 60 && c.b < 60; }
bool isGreen(Rgb c) { return c.g > 200 && c.r < 80 && c.b < 80; }
bool isYellow(Rgb c) { return c.r > 200 && c.g > 200 && c.b < 60; }
bool isBlue(Rgb c) { return c.b > 200 && c.r < 60 && c.g < 60; }
// The craft's hull colour, which nothing else near its flight height has.
bool isCraft(Rgb c) { return c.r > 210 && c.g < 90 && c.b > 170 && c.b < 230; }

// Where the glyphs of each text land on a 1920 x 1080 screen.
const Box loadingBox{840, 545, 270, 85};   // "Loading...", white
const Box easyLabel{700, 300, 170, 80};    // "EASY:", green
const Box mediumLabel{611, 380, 260, 80};  // "MEDIUM:", yellow
const Box hardLabel{700, 460, 170, 80};    // "HARD:", red
const Box bestLines[3] = {{895, 300, 300, 80}, {895, 380, 300, 80}, {895, 460, 300, 80}};
const Box settingsTitle{770, 280, 270, 80};       // "SETTINGS", white
const Box optionRows[3] = {{815, 352, 260, 62},   // "Difficulty"
                           {830, 415, 260, 60},   // "SFX ..."
                           {818, 476, 260, 60}};  // "Music ..."
const Box difficultyBox{640, 0, 270, 90};         // "Medium" / "HARD" / ... at the top
const Box youDiedBox{870, 455, 180, 95};          // right of "HARD:", which shares its height
const Box newHighScoreBox{718, 528, 340, 55};     // "NEW HIGH SCORE", yellow
const Box flightBand{250, 770, 1450, 130};        // the craft during a run

bool showsLoading(const Picture& p) {
    const Box screen{0, 0, p.width(), p.height()};
    const auto lit = [](Rgb c) { return !isBlack(c); };
    return p.count(loadingBox, isWhite) > 500 && p.count(screen, lit) == p.count(loadingBox, lit);
}

bool showsMainMenu(const Picture& p) {
    return p.count(easyLabel, isGreen) > 1000 && p.count(mediumLabel, isYellow) > 1000 &&
           p.count(hardLabel, isRed) > 1000;
}

// The settings row drawn in blue, or -1.
int highlightedRow(const Picture& p) {
    for (int row = 0; row < 3; ++row)
        if (p.count(optionRows[row], isBlue) > 500) return row;
    return -1;
}

bool showsSettings(const Picture& p) {
    return p.count(settingsTitle, isWhite) > 1000 && p.count(easyLabel, isGreen) == 0 &&
           highlightedRow(p) >= 0;
}

bool showsYouDied(const Picture& p) {
    return p.count(youDiedBox, isRed) > 1000 && p.count(easyLabel, isGreen) == 0;
}

std::optional<int> craftX(const Picture& p) {
    const Box craft = p.bounds(flightBand, isCraft);
    if (craft.width == 0) return std::nullopt;
    return craft.x + craft.width / 2;
}

bool showsRun(const Picture& p) {
    return p.count(easyLabel, isGreen) == 0 && highlightedRow(p) < 0 &&
           p.count(youDiedBox, isRed) == 0 && craftX(p).has_value();
}

// The pixels of `box` that pass `test`, to tell whether two texts read alike.
std::vector<bool> mask(const Picture& p, const Box& box, bool (*test)(Rgb)) {
    std::vector<bool> m;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) m.push_back(test(p.at(x, y)));
    return m;
}

int differing(const std::vector<bool>& a, const std::vector<bool>& b) {
    int n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

// The same string drawn at two places: the glyphs' insides agree but for a
// few edge pixels, which a light backdrop can push to pure colour. Another
// string differs by hundreds of pixels.
bool readAlike(const std::vector<bool>& a, const std::vector<bool>& b) {
    return differing(a, b) < 40;
}

std::string fileNameFor(const std::string& what) {
    std::string name;
    for (char c : what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    return name.substr(0, 60);
}

// ---------------------------------------------------------------- the fixture

Shows onRow(int row) {
    return [row](const Picture& p) { return highlightedRow(p) == row; };
}

class GameOnDesktop : public ::testing::Test {
protected:
    VirtualDesktop desktop;
    fs::path dir = scratchGameDir();
    std::unique_ptr<GameProcess> game;
    Clock::time_point launchedAt;
    Picture shot;  // the latest screenshot

    // Starts the game; with `listen`, OpenAL Soft records what it plays.
    void launch(bool listen = false) {
        std::map<std::string, std::string> env = {{"ALSOFT_DRIVERS", "null"}};
        if (listen) {
            // At the sound files' own rate, so a recording matches them sample for sample.
            writeFile(dir / "alsoft.conf",
                      "[general]\ndrivers=wave\nfrequency=44100\n[wave]\nfile=" +
                          (dir / "played.wav").string() + "\n");
            env = {{"ALSOFT_DRIVERS", "wave"}, {"ALSOFT_CONF", (dir / "alsoft.conf").string()}};
        }
        launchedAt = Clock::now();
        game = std::make_unique<GameProcess>(dir, desktop, env);
    }

    // Polls screenshots until one shows what `shows` looks for, or the game
    // has ended, or `seconds` have passed; true only for the first. Each
    // poll copies the whole screen and looks it over: every 50 ms is often
    // enough, as every screen looked for stays a tenth of a second or more,
    // and leaves more of the processor to the game (these tests take a
    // twelfth less of it than polling every 10 ms).
    bool poll(const Shows& shows, double seconds) {
        bool ended = false;
        const bool done = waitUntil(
            [&] {
                shot = desktop.screenshot();
                ended = game && game->exitCode().has_value();
                return ended || shows(shot);
            },
            seconds, std::chrono::milliseconds(50));
        return done && !ended;
    }

    // Waits for the screen to show `what`. On failure the last screenshot is
    // kept next to the game's data for a person to look at.
    ::testing::AssertionResult see(const std::string& what, const Shows& shows,
                                   double seconds = 60) {
        if (poll(shows, seconds)) return ::testing::AssertionSuccess();
        return notShown(what, seconds);
    }

    // Holds `key` until the screen shows `what` (Return, BackSpace and Space
    // do nothing more on the screen they lead to, however long held).
    ::testing::AssertionResult press(const std::string& key, const std::string& what,
                                     const Shows& shows) {
        keepMenuKeySpacing();
        desktop.key(key, true);
        const bool seen = poll(shows, 60);
        desktop.key(key, false);
        lastMenuKey = Clock::now();
        return seen ? ::testing::AssertionSuccess() : notShown(what + " after pressing " + key, 60);
    }

    // A settings key: the game takes one held key again every 0.2 s, so it
    // is pressed for half that, and again if no frame saw it.
    ::testing::AssertionResult step(const std::string& key, const std::string& what,
                                    const Shows& shows) {
        const auto start = Clock::now();
        do {
            keepMenuKeySpacing();
            desktop.tapKey(key, 100);
            // A press that was taken shows within a few frames, even on a
            // slow machine; one that no frame sampled shows nothing.
            const bool seen = poll(shows, 5);
            lastMenuKey = Clock::now();
            if (seen) return ::testing::AssertionSuccess();
        } while (secondsSince(start) < 60 && !game->exitCode());
        return notShown(what + " after pressing " + key, secondsSince(start));
    }

    // The button's counterpart of `press`, for the start of a run.
    ::testing::AssertionResult click(const std::string& what, const Shows& shows) {
        desktop.button(1, true);
        const ::testing::AssertionResult seen = see(what, shows);
        desktop.button(1, false);
        return seen;
    }

    // A flip in a run: a press long enough for a frame or more to see it,
    // and a pause as long, for the game to see it let go before the next.
    void tapSpace() {
        desktop.tapKey("space", 100);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    ::testing::AssertionResult exitsWithZero() {
        if (!waitUntil([&] { return game->exitCode().has_value(); }, 60))
            return ::testing::AssertionFailure() << "the game is still running 60 s later";
        if (*game->exitCode() != 0)
            return ::testing::AssertionFailure()
                   << "exit code " << *game->exitCode() << ", saying\n"
                   << game->errors();
        return ::testing::AssertionSuccess();
    }

    // On the settings screen, from the difficulty row: down to the effects
    // row, then Left until it reads "SFX 0%". Every press must change the
    // row's text. A press the game took twice on a starved machine skips a
    // step, which is no fault of the game, so the steps are not counted.
    ::testing::AssertionResult effectsDownToZero() {
        const auto result = step("Down", "the effects row in blue", onRow(1));
        if (!result) return result;
        const Box full = shot.bounds(optionRows[1], isBlue);
        for (int i = 0; i < 4; ++i) {
            const std::vector<bool> before = mask(shot, optionRows[1], isBlue);
            const auto changed =
                step("Left", "the effects row's text changed", [&](const Picture& p) {
                    return highlightedRow(p) == 1 &&
                           !readAlike(mask(p, optionRows[1], isBlue), before);
                });
            if (!changed) return changed;
            const Box now = shot.bounds(optionRows[1], isBlue);
            if (now.x != full.x)
                return ::testing::AssertionFailure()
                       << "the effects row moved from x " << full.x << " to " << now.x;
            if (now.x + now.width < full.x + full.width - 35) return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure()
               << "four steps down should read \"SFX 0%\", two digits shorter than \"SFX 100%\"";
    }

private:
    Clock::time_point lastMenuKey;

    // The game takes a menu key only once more than 0.2 s have passed since
    // the last one it took; a shorter press sooner than that goes unseen.
    void keepMenuKeySpacing() {
        const double wait = 0.25 - secondsSince(lastMenuKey);
        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }

    ::testing::AssertionResult notShown(const std::string& what, double seconds) {
        const fs::path file = dir / (fileNameFor(what) + ".png");
        if (!shot.empty()) shot.save(file);
        auto failure = ::testing::AssertionFailure() << "the screen did not show " << what;
        if (game && game->exitCode())
            failure << ": the game ended with code " << *game->exitCode() << ", saying\n"
                    << game->errors();
        else
            failure << " within " << seconds << " s";
        return failure << "\nlast screenshot: " << file;
    }
};

// ---------------------------------------------------------------- start-up

TEST_F(GameOnDesktop, ShowsLoadingThenTheMainMenuFullScreenWithThePointerHidden) {
    ASSERT_FALSE(desktop.pointerInvisible())
        << "the server's own pointer should show before the game";
    if (shell("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    // A slow disk under the icon, the first file read after the loading
    // screen is shown: every call that touches it takes two seconds, so
    // start-up is still reading while the test looks at the screen.
    const fs::path icon = fs::absolute(dir / "data" / "icon.png");
    const fs::path calls = dir / "icon-calls.txt";
    game = std::make_unique<GameProcess>(
        dir, desktop, std::map<std::string, std::string>{{"ALSOFT_DRIVERS", "null"}},
        "/usr/bin/strace",
        std::vector<std::string>{"-f", "-qq", "-o", calls.string(), "-P", icon.string(), "-e",
                                 "trace=%file,read", "-e", "inject=%file:delay_enter=2000000",
                                 VANTREL_GAME});

    std::optional<VirtualDesktop::TopWindow> window;
    ASSERT_TRUE(waitUntil([&] { return (window = desktop.topWindow()).has_value(); }, 60))
        << "no window appeared";
    EXPECT_EQ(window->title, "Vantrel by morlyte");
    EXPECT_EQ(window->x, 0);
    EXPECT_EQ(window->y, 0);
    EXPECT_EQ(window->width, desktop.screenWidth());
    EXPECT_EQ(window->height, desktop.screenHeight());
    EXPECT_EQ(desktop.screenWidth(), 1920);
    EXPECT_EQ(desktop.screenHeight(), 1080);
    ASSERT_TRUE(see("\"Loading...\" in white on black", showsLoading));
    EXPECT_EQ(readFile(calls).find("read("), std::string::npos)
        << "the icon was read before the loading screen was seen";

    ASSERT_TRUE(see("the main menu", showsMainMenu));
    EXPECT_NE(readFile(calls).find("read("), std::string::npos) << "start-up never read the icon";
    EXPECT_TRUE(waitUntil([&] { return desktop.pointerInvisible(); }, 10))
        << "the pointer over the game's window should be invisible";
    const auto menuWindow = desktop.topWindow();
    ASSERT_TRUE(menuWindow);
    EXPECT_EQ(menuWindow->width, desktop.screenWidth());
    EXPECT_EQ(menuWindow->height, desktop.screenHeight());
}

// ---------------------------------------------------------------- menus and a run

TEST_F(GameOnDesktop, SettingsFollowTheArrowsThenARunEndsAtTheWallAndTheMenuReturns) {
    launch();
    ASSERT_TRUE(see("the main menu", showsMainMenu));
    EXPECT_GT(shot.count(difficultyBox, isYellow), 1000) << "\"Medium\" in yellow at the start";

    ASSERT_TRUE(press("Return", "the settings screen", showsSettings));
    EXPECT_EQ(highlightedRow(shot), 0) << "the difficulty row is chosen first";

    ASSERT_TRUE(effectsDownToZero());
    ASSERT_TRUE(step("Up", "the difficulty row in blue", onRow(0)));
    ASSERT_TRUE(step("Right", "\"HARD\" in red at the top", [](const Picture& p) {
        return p.count(difficultyBox, isRed) > 1000 && p.count(difficultyBox, isYellow) == 0;
    }));

    ASSERT_TRUE(press("BackSpace", "the main menu again", showsMainMenu));
    EXPECT_GT(shot.count(difficultyBox, isRed), 1000) << "the menu shows the new difficulty";

    ASSERT_TRUE(press("space", "a run with the craft in flight", showsRun));
    const int startX = *craftX(shot);
    ASSERT_TRUE(see("the craft drifting sideways", [&](const Picture& p) {
        const auto x = craftX(p);
        return x && std::abs(*x - startX) > 30;
    }));

    // Without a press the craft drifts into a wall of the shaft.
    ASSERT_TRUE(see("\"You died\" in red", showsYouDied));
    ASSERT_TRUE(see("the main menu after the death", showsMainMenu));
}

TEST_F(GameOnDesktop, ANewBestReachesTheScoreFileAndTheMainMenu) {
    // A stored best below zero: a run of no points beats it.
    writeFile(dir / "data/score.save", "0\n-3\n0\n");
    launch();
    ASSERT_TRUE(see("the main menu", showsMainMenu));
    EXPECT_FALSE(readAlike(mask(shot, bestLines[1], isWhite), mask(shot, bestLines[0], isWhite)))
        << "medium's best should read -3, unlike easy's 0";

    ASSERT_TRUE(click("a run started by the mouse button", showsRun));
    ASSERT_TRUE(see("\"You died\" in red", showsYouDied));
    ASSERT_TRUE(see("\"NEW HIGH SCORE\" in yellow", [](const Picture& p) {
        return showsYouDied(p) && p.count(newHighScoreBox, isYellow) > 500;
    }));
    ASSERT_TRUE(see("the main menu after the death", showsMainMenu));

    // Rewritten in place: a byte of the longer old content may follow.
    EXPECT_EQ(readFile(dir / "data/score.save").substr(0, 6), "0\n0\n0\n");
    // Medium's line now reads like easy's: "0", one line further down.
    ASSERT_TRUE(see("medium's best reading 0 like easy's", [](const Picture& p) {
        return showsMainMenu(p) &&
               readAlike(mask(p, bestLines[1], isWhite), mask(p, bestLines[0], isWhite));
    }));
    const std::vector<bool> medium = mask(shot, bestLines[1], isWhite);
    EXPECT_GT(std::count(medium.begin(), medium.end(), true), 300)
        << "a digit should be drawn there";
}

TEST_F(GameOnDesktop, ADisplayThatGoesAwayInTheDeathEndsTheGameCleanlyWithTheBestStored) {
    writeFile(dir / "data/score.save", "0\n-3\n0\n");
    launch();
    ASSERT_TRUE(see("the main menu", showsMainMenu));
    ASSERT_TRUE(click("a run started by the mouse button", showsRun));
    // Gone in the fall, before the final picture and its pause.
    ASSERT_TRUE(see("\"You died\" in red", showsYouDied));
    desktop.stop();
    ASSERT_TRUE(waitUntil([&] { return game->exitCode().has_value(); }, 60))
        << "the game is still running 60 s after its display went away";
    EXPECT_EQ(*game->exitCode(), 0) << game->errors();
    EXPECT_NE(game->errors().find("vantrel: the display went away; the game ends\n"),
              std::string::npos)
        << game->errors();
    // The run's best was stored at the hit.
    EXPECT_EQ(readFile(dir / "data/score.save").substr(0, 6), "0\n0\n0\n");
}

// ---------------------------------------------------------------- recordings

TEST_F(GameOnDesktop, ARecordedSessionTracesAsPlayedAndWatchesToItsEnd) {
    writeFile(dir / "data/score.save", "0\n0\n-3\n");
    const fs::path recording = fs::absolute(dir / "session.vrec");
    game = std::make_unique<GameProcess>(
        dir, desktop, std::map<std::string, std::string>{{"ALSOFT_DRIVERS", "null"}}, VANTREL_GAME,
        std::vector<std::string>{"--record", recording.string()});
    ASSERT_TRUE(see("the main menu", showsMainMenu));
    // Settings with a held key, a run with flips, a death, a second run.
    ASSERT_TRUE(press("Return", "the settings screen", showsSettings));
    ASSERT_TRUE(step("Right", "\"HARD\" in red at the top",
                     [](const Picture& p) { return p.count(difficultyBox, isRed) > 1000; }));
    ASSERT_TRUE(press("BackSpace", "the main menu again", showsMainMenu));
    ASSERT_TRUE(press("space", "a run", showsRun));
    tapSpace();
    tapSpace();
    ASSERT_TRUE(see("\"You died\" in red", showsYouDied));
    ASSERT_TRUE(see("the main menu after the death", showsMainMenu));
    ASSERT_TRUE(click("a second run", showsRun));
    ASSERT_TRUE(see("\"You died\" again", showsYouDied));
    ASSERT_TRUE(see("the main menu after the second death", showsMainMenu));
    desktop.tapKey("Escape", 100);
    ASSERT_TRUE(exitsWithZero());
    const std::string scoresAfter = readFile(dir / "data/score.save");

    // Traced by the replay tool, every check agrees, and the trace shows
    // what the screen showed: hard, two deaths, the best stored.
    const int traced = shell("cd '" + dir.string() + "' && '" + VANTREL_REPLAY + "' '" +
                             recording.string() + "' > recorded.jsonl 2> replay-errors.txt");
    ASSERT_EQ(traced, 0) << readFile(dir / "replay-errors.txt");
    std::ifstream in(dir / "recorded.jsonl");
    int deaths = 0;
    std::string phase, line;
    json last;
    while (std::getline(in, line)) {
        last = json::parse(line);
        if (last["phase"] == "death" && phase != "death") ++deaths;
        phase = last["phase"];
    }
    EXPECT_EQ(deaths, 2);
    EXPECT_EQ(last["difficulty"], 2);
    EXPECT_EQ(last["phase"], "menu");
    EXPECT_EQ(last["bestScoreLines"][2], "0") << "hard's -3 beaten by a run of no points";
    EXPECT_EQ(scoresAfter.substr(0, 6), "0\n0\n0\n");

    // Watched in the window, it plays to its end and the game ends with
    // status 0, writing nothing.
    const auto before = fs::last_write_time(dir / "data/score.save");
    game = std::make_unique<GameProcess>(
        dir, desktop, std::map<std::string, std::string>{{"ALSOFT_DRIVERS", "null"}}, VANTREL_GAME,
        std::vector<std::string>{"--watch", recording.string()});
    ASSERT_TRUE(see("the watched run", showsRun, 120));
    ASSERT_TRUE(see("the watched death", showsYouDied, 120));
    ASSERT_TRUE(waitUntil([&] { return game->exitCode().has_value(); }, 180));
    EXPECT_EQ(*game->exitCode(), 0) << game->errors();
    EXPECT_EQ(fs::last_write_time(dir / "data/score.save"), before);

    // A file that is no recording is refused before any window opens.
    writeFile(dir / "not-a-recording.vrec", "VNTRLREC\x07garbage");
    game = std::make_unique<GameProcess>(
        dir, desktop, std::map<std::string, std::string>{{"ALSOFT_DRIVERS", "null"}}, VANTREL_GAME,
        std::vector<std::string>{"--watch", fs::absolute(dir / "not-a-recording.vrec").string()});
    ASSERT_TRUE(waitUntil([&] { return game->exitCode().has_value(); }, 60));
    EXPECT_EQ(*game->exitCode(), 2);
    EXPECT_FALSE(desktop.topWindow()) << "nothing shown";
}

// ---------------------------------------------------------------- sound

TEST_F(GameOnDesktop, TheMusicPlaysFromStartUpOnAndTheEffectsStepAtZeroSilencesOnlyTheEffects) {
    launch(true);
    ASSERT_TRUE(see("the main menu", showsMainMenu));
    const double menuShownAfter = secondsSince(launchedAt);

    // A run with the effects at 100 %: flips, the hit, and the hit again when the fall settles.
    ASSERT_TRUE(press("space", "the first run", showsRun));
    for (int i = 0; i < 3; ++i) tapSpace();
    ASSERT_TRUE(see("\"You died\" after the first run", showsYouDied));
    ASSERT_TRUE(see("the main menu after the first run", showsMainMenu));

    // The effects down to 0 %, the music left at 100 %.
    ASSERT_TRUE(press("Return", "the settings screen", showsSettings));
    ASSERT_TRUE(effectsDownToZero());
    ASSERT_TRUE(press("BackSpace", "the main menu", showsMainMenu));

    // The same run again, with the effects silenced.
    ASSERT_TRUE(press("space", "the second run", showsRun));
    for (int i = 0; i < 3; ++i) tapSpace();
    ASSERT_TRUE(see("\"You died\" after the second run", showsYouDied));
    ASSERT_TRUE(see("the main menu after the second run", showsMainMenu));
    desktop.key("Escape", true);
    desktop.key("Escape", false);
    ASSERT_TRUE(exitsWithZero());

    const Wave played = readWave(dir / "played.wav");
    ASSERT_GT(played.seconds(), 3.0) << "the wave writer recorded too little";
    const Wave flip = decodeSound(dir / "data/sfx_flip.ogg");
    const Wave hit = decodeSound(dir / "data/sfx_hit.ogg");
    ASSERT_EQ(played.rate, flip.rate);
    ASSERT_EQ(played.rate, hit.rate);
    const std::vector<float> heard = played.mono();
    const auto at = [&](std::size_t sample) { return double(sample) / played.rate; };

    // Nothing but the music can sound before the first run. The recording
    // starts no earlier than the launch and keeps pace with real time, so a
    // first sound before the menu showed (on the test's clock) was heard
    // during start-up. The writer mixes blocks of some 23 ms, so a sound can
    // land up to one block late.
    std::size_t firstSound = 0;
    while (firstSound < heard.size() && std::fabs(heard[firstSound]) < 1e-3) ++firstSound;
    ASSERT_LT(firstSound, heard.size()) << "the recording is silent";
    const double musicFrom = at(firstSound);
    EXPECT_LT(musicFrom, menuShownAfter + 0.03)
        << "the music should be heard before the menu shows (it showed " << menuShownAfter
        << " s after the launch)";
    // And on, without a gap, through both runs, the settings and the silenced effects.
    for (double t = musicFrom; t + 0.5 < played.seconds() - 0.5; t += 0.5)
        ASSERT_GT(played.rmsBetween(t, t + 0.5), 0.03) << "the music is not heard at " << t << " s";

    // Matched filters: each effect correlates at about 0.75 or more where it
    // plays over the music; the music alone stays near 0.3 at the most.
    const SoundFinder finder(heard);
    const std::vector<std::size_t> hits = finder.find(hit.samples, 0.55);
    const std::vector<std::size_t> flips = finder.find(flip.samples, 0.55);
    ASSERT_EQ(hits.size(), 2u) << "the first run's two hits (death, settled fall) and none of "
                                  "the second run's, at 0 %";
    EXPECT_LT(at(hits[1]) - at(hits[0]), 5.0) << "both hits belong to one death";
    ASSERT_GE(flips.size(), 1u) << "the first run's flips should be heard";
    EXPECT_LT(at(flips.back()), at(hits[0])) << "no flip should be heard after the first run";
    if (!HasFailure()) fs::remove(dir / "played.wav");  // 8 MB or so; kept for a failure
}

// ---------------------------------------------------------------- quitting

enum class Place { mainMenu, settings, run };
enum class Quit { escape, closeRequest };

struct Ending {
    Place place;
    Quit quit;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    const char* places[] = {"main menu", "settings screen", "run"};
    *out << (ending.quit == Quit::escape ? "Escape" : "the close request") << " from the "
         << places[int(ending.place)];
}

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
    const char* places[] = {"FromTheMainMenu", "FromTheSettings", "FromARun"};
    const char* quits[] = {"ByEscape", "ByTheCloseRequest"};
    return std::string(places[int(info.param.place)]) + quits[int(info.param.quit)];
}

class Quitting : public GameOnDesktop, public ::testing::WithParamInterface<Ending> {};

TEST_P(Quitting, EndsTheProcessWithExitCodeZero) {
    launch();
    ASSERT_TRUE(see("the main menu", showsMainMenu));
    if (GetParam().place == Place::settings) {
        ASSERT_TRUE(press("Return", "the settings screen", showsSettings));
    } else if (GetParam().place == Place::run) {
        ASSERT_TRUE(press("space", "a run", showsRun));
    }

    const auto window = desktop.topWindow();
    ASSERT_TRUE(window);
    if (GetParam().quit == Quit::escape) {
        desktop.key("Escape", true);
        desktop.key("Escape", false);
    } else {
        desktop.requestClose(window->id);
    }
    if (GetParam().place == Place::run) {
        // The craft needs a second or more to reach a wall; a game that only
        // quit after the death sequence would show it first.
        bool died = false;
        waitUntil([&] { return game->exitCode() || (died = showsYouDied(desktop.screenshot())); },
                  60);
        EXPECT_FALSE(died) << "the run should end with the game, not with a death";
    }
    EXPECT_TRUE(exitsWithZero());
    EXPECT_TRUE(waitUntil([&] { return !desktop.topWindow(); }, 10)) << "the window should be gone";
}

INSTANTIATE_TEST_SUITE_P(E2e, Quitting,
                         ::testing::Values(Ending{Place::mainMenu, Quit::escape},
                                           Ending{Place::mainMenu, Quit::closeRequest},
                                           Ending{Place::settings, Quit::escape},
                                           Ending{Place::settings, Quit::closeRequest},
                                           Ending{Place::run, Quit::escape},
                                           Ending{Place::run, Quit::closeRequest}),
                         endingName);

// ---------------------------------------------------------------- the command line

// Every file under `folder`, as paths relative to it.
std::vector<std::string> filesUnder(const fs::path& folder) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files.push_back(fs::relative(entry.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CommandLine, HelpVersionAndABadArgumentOpenNoWindow) {
    const fs::path dir = scratchGameDir();
    const std::string game = std::string("'") + VANTREL_GAME + "'";
    // No display at all: an option that opened a window would fail on it.
    const std::string noDisplay = "cd '" + dir.string() + "' && env -u DISPLAY ";

    ASSERT_EQ(shell(noDisplay + game + " --help > help.txt 2> errors.txt"), 0);
    const std::string help = readFile(dir / "help.txt");
    for (const char* part : {"usage: vantrel", "--window=WIDTHxHEIGHT", "Space", "Escape"})
        EXPECT_NE(help.find(part), std::string::npos) << part << " in\n" << help;

    ASSERT_EQ(shell(noDisplay + game + " --version > version.txt"), 0);
    EXPECT_EQ(readFile(dir / "version.txt"), std::string("vantrel ") + VANTREL_VERSION + "\n");

    for (const char* bad : {"--frobnicate", "--window=800", "--window=0x600", "data"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(shell(noDisplay + game + " '" + bad + "' > out.txt 2> errors.txt"), 2);
        const std::string errors = readFile(dir / "errors.txt");
        EXPECT_EQ(errors.substr(0, errors.find('\n')).find("vantrel: "), 0u) << errors;
        EXPECT_NE(errors.find(bad), std::string::npos) << "names the argument:\n" << errors;
        EXPECT_NE(errors.find("usage: vantrel"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("X11"), std::string::npos) << "no window was tried:\n" << errors;
        EXPECT_EQ(readFile(dir / "out.txt"), "");
    }
}

// Without a display to open a window on, the game says what is missing in
// one line and ends with status 1, before it makes or writes anything.
TEST(CommandLine, NoUsableDisplayIsOneLineAndStatusOne) {
    VirtualDesktop withoutGl("640x480x24", {"-extension", "GLX"});
    struct Case {
        const char* name;
        std::string display;  // empty: DISPLAY unset
        const char* says;
    } cases[] = {
        {"DISPLAY unset", "", "no X display (DISPLAY is unset)"},
        {"a display nobody serves", ":32123", "cannot reach the X display \":32123\""},
        {"a display without OpenGL", withoutGl.name(), "offers no OpenGL (GLX)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path dir = scratchGameDir();
        const fs::path home = dir / "home";
        fs::create_directories(home);
        const auto before = filesUnder(dir);
        const std::string display =
            c.display.empty() ? "env -u DISPLAY" : "env DISPLAY='" + c.display + "'";
        const int status = shell("cd '" + dir.string() + "' && HOME='" + home.string() +
                                 "' XDG_DATA_HOME= " + display + " '" + VANTREL_GAME +
                                 "' > out.txt 2> errors.txt");
        EXPECT_EQ(status, 1);
        const std::string errors = readFile(dir / "errors.txt");
        EXPECT_EQ(errors.rfind("vantrel: cannot open a window: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "one line:\n" << errors;
        EXPECT_EQ(readFile(dir / "out.txt"), "");
        fs::remove(dir / "out.txt");
        fs::remove(dir / "errors.txt");
        EXPECT_EQ(filesUnder(dir), before) << "nothing made or written, no core file";
    }
}

// An X server with no client but the games resets itself whenever the last
// one leaves, and a connection made during the reset fails, which SFML
// answers with abort(). Two programs started at the same moment on such a
// server, as from a bare `xinit` or a kiosk session, each found the display
// and then, one pair in three or so, one of them died so. Every start must
// get its window: the game watching a short recording and the replay tool
// playing it in a window each end by themselves, with status 0, once their
// window has shown it whole.
TEST(CommandLine, TwoProgramsStartedAtOnceOnAServerWithNoOtherClientBothGetTheirWindow) {
    const fs::path dir = scratchGameDir();
    const fs::path recording = fs::absolute(dir / "short.vrec");
    const std::map<std::string, std::string> quiet = {{"ALSOFT_DRIVERS", "null"}};
    {
        VirtualDesktop desktop(smallScreen);
        GameProcess game(dir, desktop, quiet, VANTREL_GAME,
                         {"--window=64x64", "--record", recording.string()});
        std::optional<VirtualDesktop::TopWindow> window;
        ASSERT_TRUE(waitUntil([&] { return (window = desktop.topWindow()).has_value(); }, 60))
            << game.errors();
        desktop.requestClose(window->id);
        ASSERT_TRUE(waitUntil([&] { return game.exitCode().has_value(); }, 60));
        ASSERT_EQ(*game.exitCode(), 0) << game.errors();
    }

    VirtualDesktop bare(smallScreen, {}, VirtualDesktop::Watched::no);
    const fs::path dirs[2] = {scratchGameDir(), scratchGameDir()};
    struct Program {
        const char* name;
        fs::path path;
        std::vector<std::string> args;
    } programs[] = {
        {"the game", VANTREL_GAME, {"--window=64x64", "--watch", recording.string()}},
        {"the replay tool", VANTREL_REPLAY, {"--window", recording.string()}},
    };
    for (int round = 0; round < 40; ++round) {
        const Program& program = programs[round % 2];
        SCOPED_TRACE(std::string(program.name) + ", pair " + std::to_string(round / 2 + 1));
        GameProcess first(dirs[0], bare, quiet, program.path, program.args);
        GameProcess second(dirs[1], bare, quiet, program.path, program.args);
        for (GameProcess* started : {&first, &second}) {
            ASSERT_TRUE(waitUntil([&] { return started->exitCode().has_value(); }, 120))
                << "still running 120 s later";
            EXPECT_EQ(*started->exitCode(), 0) << started->errors();
        }
    }
}

struct WindowCase {
    const char* option;
    int width, height;
};

class InAWindow : public GameOnDesktop, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(InAWindow, IsOfTheSizeAskedForHidesThePointerAndQuitsWhenClosed) {
    game = std::make_unique<GameProcess>(
        dir, desktop, std::map<std::string, std::string>{{"ALSOFT_DRIVERS", "null"}}, VANTREL_GAME,
        std::vector<std::string>{GetParam().option});
    std::optional<VirtualDesktop::TopWindow> window;
    ASSERT_TRUE(waitUntil([&] { return (window = desktop.topWindow()).has_value(); }, 60))
        << "no window appeared:\n"
        << game->errors();
    EXPECT_EQ(window->width, GetParam().width);
    EXPECT_EQ(window->height, GetParam().height);
    EXPECT_EQ(window->title, "Vantrel by morlyte");
    // The view stretches to the window: "Loading..." and then the menu's
    // white texts show in it, not black alone.
    ASSERT_TRUE(see("white text in the window", [&](const Picture& p) {
        return p.count({window->x, window->y, window->width, window->height}, isWhite) > 200;
    }));
    // Hidden over the window, wherever the window lies.
    desktop.movePointer(window->x + window->width / 2, window->y + window->height / 2);
    EXPECT_TRUE(waitUntil([&] { return desktop.pointerInvisible(); }, 30));
    desktop.requestClose(window->id);
    EXPECT_TRUE(exitsWithZero());
}

INSTANTIATE_TEST_SUITE_P(E2e, InAWindow,
                         ::testing::Values(WindowCase{"--window", 1280, 720},
                                           WindowCase{"--window=800x600", 800, 600}),
                         [](const auto& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

// ---------------------------------------------------------------- from anywhere

// The game started as a player starts it: from a folder of no interest, with
// a home of its own.
class FromAnywhere : public GameOnDesktop {
protected:
    const fs::path home = dir / "home", xdg = dir / "xdg", elsewhere = dir / "elsewhere";

    void start(const fs::path& program, const fs::path& cwd) {
        fs::create_directories(home);
        fs::create_directories(elsewhere);
        game = std::make_unique<GameProcess>(
            dir, desktop,
            std::map<std::string, std::string>{{"ALSOFT_DRIVERS", "null"},
                                               {"HOME", home.string()},
                                               {"XDG_DATA_HOME", xdg.string()}},
            program, std::vector<std::string>{}, cwd);
    }

    // A run with no points, into a wall, then the menu again.
    ::testing::AssertionResult runAndDie() {
        auto result = press("space", "a run", showsRun);
        if (result) result = see("\"You died\" in red", showsYouDied);
        if (result) result = see("the main menu after the death", showsMainMenu);
        return result;
    }
};

// An installed copy: the package unpacked, when the package's own check runs
// this test (VANTREL_INSTALLED_ROOT holds usr/bin/vantrel), else this build
// installed into a scratch prefix the way `cmake --install` does it.
fs::path installedPrefix(const fs::path& scratch) {
    if (const char* root = std::getenv("VANTREL_INSTALLED_ROOT")) return fs::path(root) / "usr";
    const fs::path prefix = scratch / "prefix";
    EXPECT_EQ(shell("cmake --install '" VANTREL_BUILD_DIR "' --prefix '" + prefix.string() +
                    "' > '" + (scratch / "install.txt").string() + "'"),
              0);
    return prefix;
}

TEST_F(FromAnywhere, AnInstalledGameKeepsEachPlayersScoresInTheirOwnFolder) {
    const fs::path prefix = installedPrefix(dir);
    const fs::path data = prefix / "share/vantrel/data";
    ASSERT_TRUE(fs::exists(prefix / "bin/vantrel")) << prefix;
    ASSERT_TRUE(fs::exists(data / "B0.png")) << data;
    // Read-only, as for a player. Root writes through that all the same, so
    // what counts is the listing below: nothing may appear in the package.
    ASSERT_EQ(shell("chmod -R a-w '" + data.string() + "'"), 0);
    const std::vector<std::string> installed = filesUnder(prefix);

    start(prefix / "bin/vantrel", elsewhere);
    ASSERT_TRUE(see("the main menu", showsMainMenu));
    const fs::path scores = xdg / "vantrel" / "score.save";
    ASSERT_TRUE(waitUntil([&] { return readFile(scores) == "0\n0\n0\n"; }, 10))
        << "a fresh score file in the player's folder";
    EXPECT_EQ(fs::status(xdg / "vantrel").permissions() & fs::perms::all, fs::perms::owner_all);

    // Medium's best below zero, so that a run of no points beats it; the
    // menu reads the file again in every frame.
    writeFile(scores, "0\n-3\n0\n");
    ASSERT_TRUE(see("medium's best reading -3", [](const Picture& p) {
        return showsMainMenu(p) &&
               !readAlike(mask(p, bestLines[1], isWhite), mask(p, bestLines[0], isWhite));
    }));
    ASSERT_TRUE(runAndDie());
    EXPECT_EQ(readFile(scores).substr(0, 6), "0\n0\n0\n") << "the new best, in the player's file";

    desktop.key("Escape", true);
    EXPECT_TRUE(exitsWithZero());
    desktop.key("Escape", false);
    EXPECT_EQ(filesUnder(prefix), installed) << "nothing written into the installed tree";
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing written where it was started";
    EXPECT_FALSE(fs::exists(home / ".local/share/vantrel"))
        << "XDG_DATA_HOME, not the home, takes the scores";
    shell("chmod -R u+w '" + data.string() + "'");
}

TEST_F(FromAnywhere, TheBuildTreesGameFindsTheSourceTreesDataFromTheRootFolder) {
    // The source tree's own score file is the game's here: a developer's
    // bests stay as they are, and one this test makes goes again.
    const fs::path sourceScores = fs::path(VANTREL_SOURCE_DATA) / "score.save";
    const bool hadScores = fs::exists(sourceScores);
    const std::string before = hadScores ? readFile(sourceScores) : "";

    start(VANTREL_GAME, "/");
    ASSERT_TRUE(see("the main menu", showsMainMenu));
    ASSERT_TRUE(runAndDie());
    desktop.key("Escape", true);
    EXPECT_TRUE(exitsWithZero());
    desktop.key("Escape", false);
    EXPECT_EQ(game->errors().find("none of"), std::string::npos) << game->errors();
    EXPECT_TRUE(fs::exists(sourceScores)) << "start-up made the score file where the data is";
    if (hadScores)
        EXPECT_EQ(readFile(sourceScores), before) << "a run of no points changes no best";
    else
        fs::remove(sourceScores);
    EXPECT_FALSE(fs::exists(xdg)) << "a build tree's game keeps no player's folder";
}

// ---------------------------------------------------------------- no audio output

// Processor time the process has used, in clock ticks.
long cpuTicks(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;
    long utime = 0, stime = 0;
    fields >> utime >> stime;
    return utime + stime;
}

struct OnTheMenu {
    double cpu;                // share of one core over the measured seconds
    std::size_t errorsAtMenu;  // bytes on standard error once the menu showed
    std::size_t errorsLater;   // and at the end
};

class AudioOutput : public GameOnDesktop {
protected:
    // The game with the given OpenAL drivers, measured on the main menu.
    OnTheMenu measure(const std::string& drivers) {
        game = std::make_unique<GameProcess>(
            dir, desktop, std::map<std::string, std::string>{{"ALSOFT_DRIVERS", drivers}});
        OnTheMenu m{-1, 0, 0};
        if (!see("the main menu with drivers " + drivers, showsMainMenu)) return m;
        m.errorsAtMenu = game->errors().size();
        const long before = cpuTicks(game->pid());
        const auto start = Clock::now();
        // A measuring window, not a wait for something to happen.
        std::this_thread::sleep_for(std::chrono::seconds(3));
        m.cpu =
            (cpuTicks(game->pid()) - before) / double(sysconf(_SC_CLK_TCK)) / secondsSince(start);
        m.errorsLater = game->errors().size();
        desktop.key("Escape", true);
        EXPECT_TRUE(exitsWithZero()) << "drivers " << drivers;
        desktop.key("Escape", false);
        return m;
    }
};

TEST_F(AudioOutput, NoneLeavesTheGameSilentWithoutSpinningOrFloodingStandardError) {
    const OnTheMenu silent = measure("no-such-driver");
    const OnTheMenu withAudio = measure("null");
    ASSERT_GE(silent.cpu, 0.0);
    ASSERT_GE(withAudio.cpu, 0.0);
    // SFML reports each audio object it cannot set up, once, at start-up;
    // after that nothing more may come.
    EXPECT_LT(silent.errorsLater, 4000u);
    EXPECT_EQ(silent.errorsLater, silent.errorsAtMenu) << "nothing after start-up";
    // Without the mend the music thread alone takes a whole core.
    EXPECT_LT(silent.cpu, withAudio.cpu + 0.3)
        << "silent " << silent.cpu << " vs " << withAudio.cpu;
}

}  // namespace
