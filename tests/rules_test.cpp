// The rules' own figures, each pinned where a one-line change to it shows:
// the gap generator against the C library's own sequence; where every
// recycled row lands and how it looks, against that sequence; the look
// table at the edges of its bands; the hammers' places and pivots; the
// death fall; the craft's steering limits and its tumble; the ends of every
// settings row. tools/mutation_survey.py makes such changes one at a time
// and runs these tests (and the others that hold rules) against each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <sstream>
#include <vector>

#include "builder.hpp"
#include "field.hpp"
#include "flight.hpp"
#include "game.hpp"
#include "headless.hpp"
#include "random.hpp"
#include "screens.hpp"
#include "shell.hpp"
#include "support.hpp"

// Readable values in the failures.
void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }
void PrintTo(const IntRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ")";
}
void PrintTo(const FloatRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.width << " x " << r.height << ")";
}

namespace {

// An empty box: it never hits anything, so the field runs on its own.
const FloatRect noCraft{0.0f, 0.0f, 0.0f, 0.0f};

// The C library's sequence after srand(seed): the gaps the game always had
// on the desktop, where it never seeded `rand`. Read here only as the
// reference the game's own generator must match.
std::vector<std::int32_t> libraryRolls(unsigned seed, int count) {
    std::srand(seed);
    std::vector<std::int32_t> rolls(count);
    for (std::int32_t& roll : rolls) roll = std::rand();
    return rolls;
}

// The gap rolls of a fresh process: an unseeded generator is one seeded with 1.
std::vector<int> freshProcessRolls(int count) {
    std::vector<int> rolls;
    for (std::int32_t value : libraryRolls(1, count)) rolls.push_back(value % 150);
    return rolls;
}

// The sizes of the field's pictures as start-up finds them in data/.
FieldPictures picturesInData() {
    const AssetFacts assets = readAssetFacts("data");
    return {assets.of(PictureId::bars), assets.of(PictureId::ground), assets.of(PictureId::hammer)};
}

// The look a recycled row takes when the last score counted is `score`;
// outside the bands it keeps the one it has.
int lookAfterRecycle(int score, int kept) {
    const struct {
        int from, to, look;
    } bands[] = {{7, 10, 1}, {17, 20, 2}, {37, 40, 3}, {97, 100, 4}};
    for (const auto& band : bands)
        if (score >= band.from && score <= band.to) return band.look;
    return kept;
}

std::string text(Vec2 v) {
    std::ostringstream s;
    s << "(" << v.x << ", " << v.y << ")";
    return s.str();
}

// A row where the rules put it for gap roll `roll`: both bars at `y`, 1000 x
// 64 on screen, the left one at 5 roll - 600 and the right one at 5 roll +
// 750 (1350 further: a bar and the 350 px gap); the hammers 66 px below the
// bars' tops, at 5 roll + 350 (50 px inside the left bar's end) and 5 roll +
// 798 (48 px into the right bar); both bars showing look `look`.
::testing::AssertionResult rowIsAt(const ObstacleField& field, int row, int roll, float y,
                                   int look) {
    std::string wrong;
    auto at = [&](const char* what, Vec2 actual, Vec2 expected) {
        if (!(actual == expected))
            wrong += std::string(what) + " " + text(actual) + " not " + text(expected) + "; ";
    };
    const float g = static_cast<float>(roll);
    at("left bar", field.leftBars[row].position, {5 * g - 600, y});
    at("right bar", field.rightBars[row].position, {5 * g + 750, y});
    at("left hammer", field.hammers[row].position, {5 * g + 350, y + 66});
    at("right hammer", field.hammers[row + 3].position, {5 * g + 798, y + 66});
    for (const Sprite* bar : {&field.leftBars[row], &field.rightBars[row]}) {
        const FloatRect box = bar->globalBounds();
        at("bar size", {box.width, box.height}, {1000, 64});
        if (bar->rect != IntRect{0, 32 * look, 500, 32})
            wrong += "look top " + std::to_string(bar->rect.top) + " not look " +
                     std::to_string(look) + "; ";
    }
    if (wrong.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "row " << row << " (roll " << roll << "): " << wrong;
}

TEST(RulesRandom, TheGapGeneratorYieldsTheCLibrarysSequenceForEverySeed) {
    // 1 is the game's own (a fresh process); 0 is taken as 1; the others
    // reach the top of the seed's range, where it turns negative as an int.
    // 400 values: past the 310 thrown away at seeding and round the 31
    // words of its state more than ten times.
    const struct {
        std::uint32_t seed;
    } seeds[] = {{1},           {0},           {2},           {12345},
                 {2147483646u}, {2147483647u}, {2147483648u}, {4294967295u}};
    for (const auto& s : seeds) {
        const std::vector<std::int32_t> expected = libraryRolls(s.seed, 400);
        GapRandom random = GapRandom::seeded(s.seed);
        for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(random.next(), expected[i]) << "seed " << s.seed << ", value " << i;
    }
    EXPECT_TRUE(GapRandom::seeded() == GapRandom::seeded(1)) << "unseeded is seeded with 1";
}

class RulesField : public ::testing::Test {
protected:
    InScratchDir scratch;  // the pictures' sizes come from data/
    const FieldPictures pictures = picturesInData();
    int score = 0;

    // A fresh field at the start of a fresh process's gap sequence.
    ObstacleField freshField() const { return ObstacleField(0, GapRandom::seeded(), pictures); }
};

TEST_F(RulesField, EveryRowTakesItsGapFromTheUnseededSequenceAndItsLookFromTheScore) {
    // Past the last band's recycles (score 97 to 100) and one beyond, so an
    // off-by-one in the roll's modulus or offset has a hundred chances to show.
    const int recycles = 102;
    const std::vector<int> rolls = freshProcessRolls(3 + recycles + 3);
    std::size_t next = 0;
    ObstacleField field = freshField();

    const float startY[3] = {-400, -1100, -1800};
    float y[3];
    int roll[3], look[3];
    for (int row = 0; row < 3; ++row) {
        y[row] = startY[row], roll[row] = rolls[next++], look[row] = 0;
        ASSERT_TRUE(rowIsAt(field, row, roll[row], y[row], 0)) << "a fresh field";
    }
    EXPECT_EQ(field.ground.position, (Vec2{285, 860}));

    // Medium: the hammers are placed again in every frame, so every frame
    // shows them under their bars.
    float groundY = 860;
    int seen = 0;
    for (int call = 1; seen < recycles && call < 20000; ++call) {
        ASSERT_FALSE(field.advance(noCraft, &score, 1));
        for (int row = 0; row < 3; ++row) {
            // Down 5 px a frame; sent back to -1100 in the frame it passes 1080.
            y[row] += 5;
            if (y[row] > 1080) {
                y[row] = -1100, roll[row] = rolls[next++];
                look[row] = lookAfterRecycle(score, look[row]);
                ++seen;
            }
            ASSERT_TRUE(rowIsAt(field, row, roll[row], y[row], look[row]))
                << "call " << call << ", score " << score;
        }
        groundY = std::min(groundY + 3, 1520.0f);
        ASSERT_EQ(field.ground.position, (Vec2{285, groundY})) << "call " << call;
    }
    ASSERT_EQ(seen, recycles);
    EXPECT_GT(score, 100) << "every band's recycles came";

    // A new field carries on with the sequence, taken over from the one it
    // replaces as a death does, every row at look 0 again.
    field = ObstacleField(field.lastScore, field.random, pictures);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(rowIsAt(field, row, rolls[next++], startY[row], 0)) << "a second field";
}

TEST(RulesLooks, EveryBandTakesItsLookFromItsFirstScoreToItsLast) {
    // -1: the row keeps the look it has.
    const struct {
        std::uint32_t score;
        int look;
    } table[] = {{0, -1},  {6, -1},  {7, 1},   {10, 1},  {11, -1},  {16, -1},
                 {17, 2},  {20, 2},  {21, -1}, {36, -1}, {37, 3},   {40, 3},
                 {41, -1}, {96, -1}, {97, 4},  {100, 4}, {101, -1}, {4294967295u, -1}};
    for (const auto& row : table)
        EXPECT_EQ(barLookForScore(row.score), row.look) << "score " << row.score;
}

TEST_F(RulesField, TheHammersHangByTheirPivotsAtWholePixels) {
    ObstacleField field = freshField();
    const PictureSize picture = pictures.hammer;
    ASSERT_TRUE(picture.loaded()) << "the hammer picture should load";
    // Upright, at scale 3, the picture hangs from a pivot 14 picture pixels
    // in from its left edge and 6 above its top: 42 px right of the box's
    // left side and 18 px above its top.
    for (const Sprite& hammer : field.hammers) {
        const Vec2 pivot = hammer.position;
        EXPECT_EQ(hammer.globalBounds(), (FloatRect{pivot.x - 42, pivot.y + 18,
                                                    3.0f * picture.width, 3.0f * picture.height}));
    }

    // Bars off the pixel grid: the places are cut toward zero, not rounded
    // and not floored (-400.5 + 66 gives -334).
    field.leftBars[0].position = {-600.5f, -400.5f};
    field.rightBars[0].position = {750.75f, -400.5f};
    field.placeHammers(field.hammers);
    EXPECT_EQ(field.hammers[0].position, (Vec2{349, -334}));
    EXPECT_EQ(field.hammers[3].position, (Vec2{798, -334}));
}

TEST_F(RulesField, TheDeathFallRaisesEverythingBySpeedsUpTo30UntilTheGroundSettles) {
    // From a fresh field (ground at 860), from one whose ground has gone
    // (1520), and from one whose ground passes 861 on its way up (a death 115
    // frames into a run): the speed runs 2, 3, ... 30; the ground moves by
    // 5 - speed and is caught at 860; the fall is over in the pass that puts
    // it there, and not a pass before.
    const struct {
        int advances;
        float groundAtHit;
        int passes;
    } cases[] = {{0, 860, 7}, {220, 1520, 43}, {115, 1205, 31}};
    for (const auto& c : cases) {
        ObstacleField field = freshField();
        for (int call = 0; call < c.advances; ++call) field.advance(noCraft, &score, 1);
        ASSERT_EQ(field.ground.position.y, c.groundAtHit);
        float groundY = c.groundAtHit;
        for (int pass = 1; pass <= c.passes; ++pass) {
            std::vector<Vec2> before;
            for (int row = 0; row < 3; ++row)
                for (const Sprite* s : {&field.leftBars[row], &field.rightBars[row],
                                        &field.hammers[row], &field.hammers[row + 3]})
                    before.push_back(s->position);
            const bool over = field.deathFallStep();
            const float speed = static_cast<float>(std::min(pass + 1, 30));
            groundY = std::max(groundY + 5 - speed, 860.0f);
            ASSERT_EQ(field.ground.position, (Vec2{285, groundY})) << "pass " << pass;
            ASSERT_EQ(over, pass == c.passes) << "pass " << pass;
            std::size_t i = 0;
            for (int row = 0; row < 3; ++row)
                for (const Sprite* s : {&field.leftBars[row], &field.rightBars[row],
                                        &field.hammers[row], &field.hammers[row + 3]}) {
                    const Vec2 was = before[i++];
                    ASSERT_EQ(s->position, (Vec2{was.x, was.y - speed}))
                        << "pass " << pass << ", row " << row;
                }
        }
    }
}

// ---------------------------------------------------------------- the flight

TEST(RulesFlight, SteeringStopsTiltingAtItsBoundsAndSpeedingAtItsCap) {
    const struct {
        const char* name;
        bool right;
        std::int16_t tilt;
        float speed;
        std::int16_t cap;
        float accel;
        std::int16_t tiltAfter;
        float speedAfter;
    } cases[] = {
        {"right at tilt 24 tilts on", true, 24, 2, 8, 1.0f, 27, 3},
        {"right at tilt 25 tilts no more", true, 25, 2, 8, 1.0f, 25, 3},
        {"right from the left extreme", true, -27, -8, 8, 1.0f, -24, -7},
        {"right below the cap passes it by less than a step", true, 0, 7.6f, 8, 0.8f, 3, 8.4f},
        {"right at the cap stays there", true, 0, 8, 8, 1.0f, 3, 8},
        {"right past the cap stays there", true, 0, 8.4f, 8, 0.8f, 3, 8.4f},
        {"right on hard's cap of 9", true, 0, 8.5f, 9, 0.5f, 3, 9},
        {"left at tilt -24 tilts on", false, -24, 2, 8, 1.0f, -27, 1},
        {"left at tilt -25 tilts no more", false, -25, 2, 8, 1.0f, -25, 1},
        {"left from the right extreme", false, 27, 8, 8, 1.0f, 24, 7},
        {"left below the cap passes it by less than a step", false, 0, -7.6f, 8, 0.8f, -3, -8.4f},
        {"left at the cap stays there", false, 0, -8, 8, 1.0f, -3, -8},
        {"left on hard's cap of 9", false, 0, -8.5f, 9, 0.5f, -3, -9},
    };
    for (const auto& c : cases) {
        std::int16_t tilt = c.tilt;
        float speed = c.speed;
        bool facingLeft = true;
        if (c.right)
            steerRight(tilt, speed, facingLeft, c.cap, c.accel);
        else
            steerLeft(tilt, speed, c.cap, c.accel);
        EXPECT_EQ(tilt, c.tiltAfter) << c.name;
        EXPECT_NEAR(speed, c.speedAfter, 1e-4) << c.name;
        EXPECT_EQ(facingLeft, !c.right) << c.name << ": only the right step faces right";
    }
}

TEST(RulesFlight, TheTumbleClimbsBySevenToItsFirstTiltOf180OrMore) {
    // Tilts at a death are multiples of 3 from -27 to 27; 12 and 18 are the
    // ones that pass through 180 and 179 themselves.
    const struct {
        std::int16_t atDeath, last;
    } cases[] = {{27, 181}, {-27, 183}, {12, 180}, {18, 186}};
    for (const auto& c : cases) {
        std::int16_t tilt = c.atDeath;
        std::vector<std::int16_t> steps;
        for (int i = 0; i < 60; ++i) {
            const std::int16_t next = tumbleTilt(tilt);
            if (next != tilt) steps.push_back(static_cast<std::int16_t>(next - tilt));
            tilt = next;
        }
        EXPECT_EQ(tilt, c.last) << "from " << c.atDeath;
        EXPECT_EQ(steps, std::vector<std::int16_t>(steps.size(), 7)) << "from " << c.atDeath;
    }
}

// ---------------------------------------------------------------- a whole game

// The game after its two start-up pictures, on the assets in data/: for the
// figures that only start-up puts in place and the menu keys' clock.
class RulesGame : public ::testing::Test {
protected:
    InScratchDir scratch;
    GameState game;

    void SetUp() override {
        Frame frame;
        Sample sample;
        step(game, sample, frame);  // "Loading..."
        ASSERT_TRUE(frame.loadAssets);
        sample.assets = readAssetFacts("data");
        step(game, sample, frame);
        ASSERT_TRUE(game.field.has_value()) << "start-up is over";
    }
};

TEST_F(RulesGame, TheCraftIs66PixelsSquareHangs15PixelsBelowItsPointAndShowsEachHalfOfItsPicture) {
    // Its box is what the field tests for a hit: 22 x 22 picture pixels at
    // scale 3, the point at the middle of its width and 5 picture pixels above.
    EXPECT_EQ(game.craft.position, (Vec2{950, 565}));
    EXPECT_EQ(game.craft.globalBounds(), (FloatRect{917, 580, 66, 66}));
    // Its two frames are the picture's halves, the left one first; each
    // tick of the animation moves to the other.
    EXPECT_EQ(game.craft.rect, (IntRect{0, 0, 22, 22}));
    game.animElapsedUs = 1000000;
    animateCraft(game, 2000000);
    EXPECT_EQ(game.craft.rect, (IntRect{22, 0, 22, 22}));
    animateCraft(game, 3000000);
    EXPECT_EQ(game.craft.rect, (IntRect{0, 0, 22, 22}));
}

TEST_F(RulesGame, AMenuKeyIsTakenOnlyOnceMoreThanItsSpacingHasPassed) {
    // Return needs more than 0.1 s since the last menu key, BackSpace and the
    // arrows more than 0.2 s; as much and no more is too soon. A key taken
    // starts the spacing again.
    const std::int64_t justOver = 1;
    enum Key { enter, backSpace, right };
    const struct {
        Key key;
        std::int64_t elapsedUs;
        bool taken;
    } cases[] = {
        {enter, 100000, false},     {enter, 100000 + justOver, true},
        {backSpace, 200000, false}, {backSpace, 200000 + justOver, true},
        {right, 200000, false},     {right, 200000 + justOver, true},
    };
    const char* const names[] = {"Return", "BackSpace", "Right"};
    std::int64_t nowUs = game.menuKeyClockStartUs;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(names[c.key]) + " after " + std::to_string(c.elapsedUs) + " us");
        const bool onMainMenu = c.key == enter;
        game.inMainMenu = onMainMenu;
        game.difficultyChoice = 1;
        game.menuKeyElapsedUs = c.elapsedUs;
        // The clock itself reads more than that since its last restart: only
        // the elapsed time sampled at the top of the frame counts.
        nowUs += 1000000;
        Keys keys;
        keys.enter = c.key == enter;
        keys.backSpace = c.key == backSpace;
        keys.right = c.key == right;
        if (onMainMenu) {
            mainMenuStep(game, keys, nowUs);
        } else {
            Frame frame;
            FrameBuilder out(frame);
            settingsStep(game, keys, nowUs, out);
        }
        const bool switched = game.inMainMenu != onMainMenu;
        const bool stepped = game.difficultyChoice != 1;
        EXPECT_EQ(switched || stepped, c.taken);
        EXPECT_EQ(game.menuKeyClockStartUs == nowUs, c.taken)
            << "the clock restarts with a key taken, and only then";
    }
}

// ---------------------------------------------------------------- the settings rows

TEST(RulesSettings, EveryRowStopsAtBothEndsOfItsRangeAndMovesOnlyToItsNeighbours) {
    struct Row {
        std::int16_t SettingsRows::*value;
        std::int16_t top;
    };
    const Row rows[] = {{&SettingsRows::difficultyChoice, 2},
                        {&SettingsRows::sfxLevel, 4},
                        {&SettingsRows::musicLevel, 4}};
    // Right is tested before Left: both held raise and lower.
    const struct {
        bool atTop, left, right;
        int by;
        bool changed;
    } ends[] = {
        {false, true, false, 0, false}, {false, false, true, +1, true},
        {false, true, true, 0, true},   {true, true, false, -1, true},
        {true, false, true, 0, false},  {true, true, true, -1, true},
    };
    for (std::int16_t r = 0; r < 3; ++r) {
        for (const auto& e : ends) {
            SettingsRows values{r, 1, 2, 2};
            const std::int16_t start = e.atTop ? rows[r].top : 0;
            values.*rows[r].value = start;
            const SettingsRows others = values;
            Keys keys;
            keys.left = e.left, keys.right = e.right;
            SCOPED_TRACE("row " + std::to_string(r) + " at " + std::to_string(start) +
                         (e.left ? " Left" : "") + (e.right ? " Right" : ""));
            EXPECT_EQ(handleSettingsRow(values, keys), e.changed);
            EXPECT_EQ(values.*rows[r].value, start + e.by);
            EXPECT_EQ(values.selectedRow, r);
            for (const Row& other : rows)
                if (other.value != rows[r].value) {
                    EXPECT_EQ(values.*other.value, others.*other.value);
                }
        }
    }

    const struct {
        std::int16_t row;
        bool up, down;
        std::int16_t after;
        bool changed;
    } moves[] = {{0, true, false, 0, false}, {0, false, true, 1, true}, {1, true, false, 0, true},
                 {1, false, true, 2, true},  {2, true, false, 1, true}, {2, false, true, 2, false}};
    for (const auto& m : moves) {
        SettingsRows values{m.row, 1, 2, 2};
        Keys keys;
        keys.up = m.up, keys.down = m.down;
        EXPECT_EQ(handleSettingsRow(values, keys), m.changed) << "row " << m.row;
        EXPECT_EQ(values.selectedRow, m.after) << "row " << m.row << (m.up ? " Up" : " Down");
    }
}

}  // namespace
