// Play: the obstacle field on its own (built in this process) and the
// craft's flight through the replay tool.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

#include "field.hpp"
#include "flight.hpp"
#include "game.hpp"
#include "headless.hpp"
#include "pilot.hpp"
#include "random.hpp"
#include "shell.hpp"
#include "support.hpp"

// So that a failed comparison of two places shows them.
void PrintTo(const Vec2& v, std::ostream* os) { *os << "(" << v.x << ", " << v.y << ")"; }

namespace {

// No box at all: never hits anything, so the field runs freely.
const FloatRect nothing{0.0f, 0.0f, 0.0f, 0.0f};

Vec2 offset(Vec2 p, float dx, float dy) { return {p.x + dx, p.y + dy}; }

// Drives the obstacle field directly, one advance call per game frame, with no window or game
// loop. The scratch directory is a member, so it is in place before SetUp reads the pictures from
// data/. Every field from freshField starts with the same gaps, but score belongs to the fixture
// and carries on when a test replaces the field.
class FieldTest : public ::testing::Test {
protected:
    InScratchDir scratch;
    FieldPictures pictures;
    std::unique_ptr<ObstacleField> field;
    int score = 0;

    // The field as the game's first run gets it: the gaps of a fresh
    // generator and the sizes of the real pictures in data/.
    std::unique_ptr<ObstacleField> freshField() const {
        return std::make_unique<ObstacleField>(0, GapRandom::seeded(), pictures);
    }
    void SetUp() override {
        const AssetFacts facts = readAssetFacts("data");
        // The pictures must be filled in before freshField, which passes them to the field.
        pictures = {facts.of(PictureId::bars), facts.of(PictureId::ground),
                    facts.of(PictureId::hammer)};
        field = freshField();
    }
    float rowY(int row) const { return field->leftBars[row].position.y; }
    int look(int row) const { return barLookOf(field->leftBars[row]); }
};

// Rows fall 5 px per call. Row 0 starts at -400, so 240 calls bring it to exactly 800, which does
// not count yet. The next call, at 805, does.
TEST_F(FieldTest, AFreshFieldCountsRowZeroInCall241AndRecyclesItInCall297) {
    EXPECT_EQ(rowY(0), -400);
    EXPECT_EQ(rowY(1), -1100);
    EXPECT_EQ(rowY(2), -1800);
    for (int call = 1; call <= 240; ++call) ASSERT_FALSE(field->advance(nothing, &score, 1));
    EXPECT_EQ(rowY(0), 800);
    EXPECT_FALSE(field->rowCounted[0]);
    EXPECT_EQ(score, 0);

    field->advance(nothing, &score, 1);  // call 241: y 805
    EXPECT_TRUE(field->rowCounted[0]);
    EXPECT_TRUE(field->scoredThisFrame);
    EXPECT_EQ(score, 1);
    EXPECT_EQ(field->lastScore, 1u);

    // Row 1 starts 700 px higher and would count only in call 381, so nothing else can set the
    // scored flag in this stretch. It has to drop by itself after the frame of the point.
    for (int call = 242; call <= 296; ++call) field->advance(nothing, &score, 1);
    EXPECT_FALSE(field->scoredThisFrame);
    EXPECT_EQ(rowY(0), 1080) << "not past 1080 yet";
    field->advance(nothing, &score, 1);  // call 297: y 1085, recycled
    EXPECT_EQ(rowY(0), -1100);
    // The mark has to be cleared on recycling, or the row could never score again on its next way
    // down.
    EXPECT_FALSE(field->rowCounted[0]);
    EXPECT_EQ(field->rightBars[0].position.x - field->leftBars[0].position.x, 1350)
        << "1000 px of bar and a 350 px gap";
}

// The ground starts at 860 and slides 3 px per call: 860 + 219 x 3 = 1517. Call 220 reaches 1520,
// and the later calls show that it goes no further.
TEST_F(FieldTest, TheGroundSlidesOutToExactly1520AndStays) {
    for (int call = 1; call <= 219; ++call) field->advance(nothing, &score, 0);
    EXPECT_EQ(field->ground.position.y, 1517);
    for (int call = 220; call <= 400; ++call) field->advance(nothing, &score, 0);
    EXPECT_EQ(field->ground.position.y, 1520);
}

TEST_F(FieldTest, ARecycledRowTakesItsLookFromTheLastScore) {
    // Each recycle of row 0 in turn, with lastScore set before it.
    struct Step {
        std::uint32_t lastScore;
        int look;
    } steps[] = {{6, 0},  {7, 1},  {11, 1}, {16, 1},  {10, 1},  {17, 2},  {20, 2},
                 {37, 3}, {40, 3}, {97, 4}, {100, 4}, {101, 4}, {1000, 4}};
    // The order of the table matters, because one field is used throughout and a score outside the
    // bands leaves the look as it was. Scores 11 and 16 show look 1 only because 7 set it before
    // them.
    for (const Step& s : steps) {
        field->lastScore = s.lastScore;
        field->recycleRow(0);
        EXPECT_EQ(look(0), s.look) << "lastScore " << s.lastScore;
        EXPECT_EQ(barLookOf(field->rightBars[0]), s.look);
        EXPECT_EQ(look(1), 0) << "other rows keep theirs";
    }
    // Here -1 means that the score asks for no change, which is how a recycled row comes to keep
    // its look.
    EXPECT_EQ(barLookForScore(6), -1);
    EXPECT_EQ(barLookForScore(101), -1);
}

TEST_F(FieldTest, EdgeContactIsNoHitAndOverlapIs) {
    struct Case {
        const char* name;
        float dx, dy, width, height;  // from the left bar's top-left after the move
        bool hit;
    } cases[] = {
        {"touching the left bar's end", 1000, 5, 60, 40, false},
        {"touching the right bar's start", 1350 - 60, 5, 60, 40, false},
        {"touching the bars' underside", 400, 64, 60, 40, false},
        {"half a pixel into the left bar", 999.5f, 5, 60, 40, true},
        {"half a pixel into the right bar", 1350 - 59.5f, 5, 60, 40, true},
        {"half a pixel into the underside", 400, 63.5f, 60, 40, true},
        {"in the gap", 1100, 0, 150, 64, false},
    };
    for (const Case& c : cases) {
        // Each case needs a new field, since advance has already moved the rows of the last one.
        field = freshField();
        // The field moves a row before testing it, so the box is placed against where the bar will
        // be, 5 px lower. With the bar 64 px high, a dy of 64 only touches its underside and 63.5
        // overlaps by half a pixel.
        const Vec2 bar = offset(field->leftBars[0].position, 0, 5);
        const FloatRect box{bar.x + c.dx, bar.y + c.dy, c.width, c.height};
        EXPECT_EQ(field->advance(box, &score, 0), c.hit) << c.name;
    }
}

TEST_F(FieldTest, ARowReachingTheCraftInTheFrameOfTheHitStillScores) {
    for (int call = 1; call <= 240; ++call) field->advance(nothing, &score, 0);
    // Row 0 spans y 800..864 now and 805..869 after the next move: a box
    // from 866 down is hit only by the next frame's row, as it is counted.
    const float x = field->leftBars[0].position.x;
    const float row1Before = field->leftBars[1].position.y;
    const FloatRect box{x + 500, 866, 60, 60};
    // The row's bottom edge goes from 864 to 869 and overlaps the box by 3 px. The expectations
    // below pin the order inside advance: move the row, count it, test it for a hit, and return
    // before recycling it or touching the rows after it.
    EXPECT_TRUE(field->advance(box, &score, 0));
    EXPECT_EQ(score, 1);
    EXPECT_TRUE(field->scoredThisFrame);
    EXPECT_EQ(field->leftBars[0].position.y, 805) << "a hit row is not recycled";
    EXPECT_EQ(field->leftBars[1].position.y, row1Before) << "later rows do not move";
}

TEST_F(FieldTest, OnEasyTheHammersAreNeverSwungTestedOrHit) {
    for (int call = 1; call <= 300; ++call) {
        // A box where hammer 0's head hangs on medium: under row 0's left
        // bar beside the gap, clear of the bar itself.
        const Vec2 bar = offset(field->leftBars[0].position, 0, 5);
        // The bar is 64 px high, so a box starting 76 px below its top clears it by 12 px. Only a
        // hammer could be hit there.
        const FloatRect box{bar.x + 940, bar.y + 76, 20, 20};
        ASSERT_FALSE(field->advance(box, &score, 0)) << "call " << call;
    }
    EXPECT_EQ(field->swingAngle, 0.0f);
    for (const Sprite& hammer : field->hammers) EXPECT_EQ(hammer.rotation, 0.0f);
    // The bounds are still empty because easy skips the hammer test altogether, rather than
    // testing and ignoring the result.
    EXPECT_EQ(field->leftHammerBounds[0], FloatRect{});
    // Placed all the same, at every recycle: row 0 came back in call 297.
    for (int call = 301; call <= 400; ++call) field->advance(nothing, &score, 0);
    // Row 0 has been recycled by the field and has fallen for another 103 calls, while row 1 is
    // recycled here by hand. Together they show that a hammer is placed properly on recycling and
    // then keeps its distance from the bar as it falls.
    field->recycleRow(1);
    for (int row : {0, 1}) {
        // The first three hammers hang from the left bars and the next three from the right bars,
        // so a row's right hammer is at row + 3.
        EXPECT_EQ(field->hammers[row].position, offset(field->leftBars[row].position, 950, 66));
        EXPECT_EQ(field->hammers[row + 3].position, offset(field->rightBars[row].position, 48, 66));
    }
}

TEST_F(FieldTest, AboveEasyAHammerHits) {
    // Row 0 in view, then a box on the head of its left hammer (0) and, in a
    // fresh field, of its right one (3): each side's test counts.
    for (int hammer : {0, 3}) {
        field = freshField();
        for (int call = 1; call <= 150; ++call) field->advance(nothing, &score, 1);
        const FloatRect head = field->hammers[hammer].globalBounds();
        // An empty rectangle would put the box somewhere meaningless, and the test would then fail
        // for the wrong reason.
        ASSERT_GT(head.width, 0) << "the hammer picture should load";
        // A 4 px box centred across the hammer, 10 px above the bottom of its bounds. The added 5
        // is the distance the row falls in the next call before the test is made.
        const FloatRect box{head.left + head.width / 2 - 2, head.top + head.height - 10 + 5, 4, 4};
        EXPECT_TRUE(field->advance(box, &score, 1)) << "hammer " << hammer;
    }
}

TEST_F(FieldTest, TheHammersSwingBetweenTheirLopsidedTurningPoints) {
    struct Case {
        int difficulty;
        float low, high;
    } cases[] = {{1, -40.0f, 40.25f}, {2, -40.2f, 40.2f}};
    for (const Case& c : cases) {
        field = freshField();
        float low = 0, high = 0;
        // A thousand steps are enough to reach both turning points. On difficulty 1 a step is 0.25
        // degrees: 160 steps lead from 0 to -40 and another 321 to 40.25.
        for (int step = 0; step < 1000; ++step) {
            field->swingHammers(field->hammers, c.difficulty);
            // Every hammer, left and right, hangs at the one angle.
            for (const Sprite& hammer : field->hammers)
                ASSERT_EQ(hammer.rotation,
                          field->swingAngle < 0 ? field->swingAngle + 360 : field->swingAngle)
                    << "hammer " << &hammer - field->hammers << ", step " << step;
            low = std::min(low, field->swingAngle);
            high = std::max(high, field->swingAngle);
        }
        EXPECT_NEAR(low, c.low, 0.01) << "difficulty " << c.difficulty;
        EXPECT_NEAR(high, c.high, 0.01) << "difficulty " << c.difficulty;
    }
    // One step per row processed: three per frame, first towards negative.
    field = freshField();
    field->advance(nothing, &score, 1);
    EXPECT_FLOAT_EQ(field->swingAngle, -0.75f);
}

TEST_F(FieldTest, TheDeathFallSinksTheGroundThenRaisesItUntilItSnapsTo860) {
    // Lets the ground slide all the way to 1520 first, so that the rise is long enough to reach
    // its top speed.
    for (int call = 1; call <= 300; ++call) field->advance(nothing, &score, 1);
    ASSERT_EQ(field->ground.position.y, 1520);
    std::vector<float> groundSteps, rowSteps;
    bool over = false;
    int passes = 0;
    // The limit on passes turns a fall that never settles into a failed assertion instead of an
    // endless loop.
    while (!over && passes < 200) {
        const float groundBefore = field->ground.position.y;
        const float rowBefore = field->leftBars[1].position.y;
        const float hammerBefore = field->hammers[4].position.y;
        over = field->deathFallStep();
        ++passes;
        groundSteps.push_back(field->ground.position.y - groundBefore);
        rowSteps.push_back(field->leftBars[1].position.y - rowBefore);
        // Hammer 4 is the right hammer of row 1, the row measured here, and has to rise by exactly
        // as much as its bars.
        EXPECT_EQ(field->hammers[4].position.y - hammerBefore, rowSteps.back());
    }
    ASSERT_TRUE(over);
    EXPECT_EQ(field->ground.position.y, 860);
    ASSERT_GE(groundSteps.size(), 6u);
    EXPECT_EQ(std::vector<float>(groundSteps.begin(), groundSteps.begin() + 6),
              (std::vector<float>{3, 2, 1, 0, -1, -2}));
    // Faster by a pixel a frame, up to 25; the last step is cut short by the snap.
    for (std::size_t i = 0; i + 1 < groundSteps.size(); ++i)
        EXPECT_EQ(groundSteps[i], std::max<float>(3.0f - i, -25.0f)) << "step " << i;
    EXPECT_GE(groundSteps.back(), -25);
    EXPECT_EQ(rowSteps.front(), -2);
    EXPECT_EQ(*std::min_element(rowSteps.begin(), rowSteps.end()), -30) << "rows rise at most 30";
}

// A step adds the acceleration as long as the speed is below the cap, and the result is not
// trimmed. With cap 8 and acceleration 0.8, 7.6 therefore becomes 8.4 and stays there. Speeds are
// compared with a tolerance because 0.8 has no exact float value.
TEST(Flight, SteeringStepsBuildSpeedToTheCapsAndTiltInStepsOfThree) {
    struct Case {
        std::int16_t cap;
        float accel;
        std::vector<float> speeds;  // after each step from 2.0
    } cases[] = {
        {8, 1.0f, {3, 4, 5, 6, 7, 8, 8}},
        {8, 0.8f, {2.8f, 3.6f, 4.4f, 5.2f, 6.0f, 6.8f, 7.6f, 8.4f, 8.4f}},
        {9, 0.5f, {2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 7.5f, 8, 8.5f, 9, 9}},
    };
    for (const Case& c : cases) {
        std::int16_t tilt = 0;
        float speed = 2.0f;
        bool facingLeft = true;
        for (std::size_t i = 0; i < c.speeds.size(); ++i) {
            steerRight(tilt, speed, facingLeft, c.cap, c.accel);
            EXPECT_NEAR(speed, c.speeds[i], 1e-4) << "cap " << c.cap << " step " << i;
            EXPECT_FALSE(facingLeft);
        }
        // Seven steps give a tilt of only 21, so the first case stops short of the limit of 27
        // that the longer ones reach.
        EXPECT_EQ(tilt, std::min<int>(3 * c.speeds.size(), 27));
        // And back: the left step mirrors it, down to the negative extreme.
        for (int i = 0; i < 60; ++i) steerLeft(tilt, speed, c.cap, c.accel);
        EXPECT_EQ(tilt, -27);
        EXPECT_NEAR(speed, -c.speeds.back(), 1e-4);
    }
}

TEST(Flight, TheShaftsWallsAreInsideAndTheTumbleEndsAt181Or183) {
    struct Case {
        float x;
        bool inside;
    } walls[] = {{300, true}, {299.9f, false}, {1635, true}, {1635.1f, false}, {950, true}};
    for (const Case& c : walls) EXPECT_EQ(insideShaft(c.x), c.inside) << c.x;

    // The tilt grows by 7 per call and stops once past 180, so the start decides the end: 27 + 22
    // x 7 = 181, -27 + 30 x 7 = 183 and 0 + 26 x 7 = 182.
    for (auto [start, end] : {std::pair<int, int>{27, 181}, {-27, 183}, {0, 182}}) {
        std::int16_t tilt = static_cast<std::int16_t>(start);
        for (int i = 0; i < 100; ++i) tilt = tumbleTilt(tilt);
        EXPECT_EQ(tilt, end) << "from " << start;
    }
}

// ---------------------------------------------------------------- through the replay

// Settings to reach a difficulty, then back to the main menu (iteration 32).
std::string chooseDifficulty(int difficulty) {
    // Difficulty 1 is the default and needs no arrow. An idle iteration takes its place, so the
    // script is equally long for all three.
    const char* arrow = difficulty == 0 ? "left" : difficulty == 2 ? "right" : "-";
    return std::string("6 return\n12 -\n1 ") + arrow + "\n12 -\n1 backspace\n1 -\n";
}
// The script's counts add up to 33 iterations, numbered from 0, so 32 is the last of them and
// whatever a test appends begins at 33.
const long long menuAgain = 32;

std::vector<float> driftSpeeds(const Replay& r, long long from, int frames) {
    std::vector<float> speeds;
    for (long long i = from; i < from + frames; ++i) speeds.push_back(r.frame(i)["driftSpeed"]);
    return speeds;
}

TEST(FlightReplay, SpeedBuildsToTheCapOfEachDifficultyFromTheStartPress) {
    struct Case {
        int difficulty;
        std::vector<float> speeds;
    } cases[] = {
        {0, {3, 4, 5, 6, 7, 8, 8}},
        {1, {2.8f, 3.6f, 4.4f, 5.2f, 6.0f, 6.8f, 7.6f, 8.4f, 8.4f}},
        {2, {2.5f, 3, 3.5f, 4, 4.5f, 5, 5.5f, 6, 6.5f, 7, 7.5f, 8, 8.5f, 9, 9}},
    };
    for (const Case& c : cases) {
        const Replay r = runReplay(chooseDifficulty(c.difficulty) + "1 space\n40 -\n");
        ASSERT_EQ(r.status, 0) << r.errors;
        ASSERT_EQ(r.frame(menuAgain)["difficulty"], c.difficulty);
        const long long start = menuAgain + 1;
        const json& first = r.frame(start);
        EXPECT_EQ(first["phase"], "run");
        // The start frame already steers and moves. On medium the speed goes from 2.0 to 2.8 and
        // the craft from 950 to 952.8.
        EXPECT_FLOAT_EQ(first["craft"]["x"].get<float>(), 950 + c.speeds[0]);
        EXPECT_EQ(first["craft"]["y"], 800);
        EXPECT_EQ(first["score"], 0);
        EXPECT_EQ(first["tilt"], 3);
        EXPECT_FALSE(first["pressLatch"]) << "the start does not latch the press";
        const std::vector<float> speeds = driftSpeeds(r, start, c.speeds.size());
        for (std::size_t i = 0; i < speeds.size(); ++i)
            EXPECT_NEAR(speeds[i], c.speeds[i], 1e-4)
                << "difficulty " << c.difficulty << " frame " << i;
    }
}

TEST(FlightReplay, APressFlipsOnceUntilBothSpaceAndTheButtonAreUp) {
    // The run starts at iteration 0; each case lists the iterations that flip.
    struct Case {
        const char* name;
        const char* script;
        std::vector<long long> flips;
    } cases[] = {
        {"a start press held into the next frame flips there", "2 space\n10 -\n", {1}},
        {"a held press flips once", "30 space\n", {1}},
        {"a press held after the flip back to the right flips once",
         "1 space\n1 -\n1 space\n1 -\n30 space\n",
         {2, 4}},
        {"release and press again flips again",
         "1 space\n3 -\n1 space\n1 -\n1 space\n4 -\n",
         {4, 6}},
        {"Space while the button is held does not flip",
         "1 mouse\n1 -\n2 mouse\n3 mouse+space\n2 space\n4 -\n",
         {2}},
        {"the button after Space's release flips",
         "1 space\n1 -\n1 space\n1 -\n1 mouse\n4 -\n",
         {2, 4}},
    };
    for (const Case& c : cases) {
        const Replay r = runReplay(c.script);
        ASSERT_EQ(r.status, 0) << r.errors;
        std::vector<long long> flips;
        // Flips are recognised by their sound, so a frame that flipped while playing another sound
        // as well would not be listed.
        for (const json& f : r.pictures)
            if (f["sounds"] == json({"flip"})) flips.push_back(f["iteration"]);
        EXPECT_EQ(flips, c.flips) << c.name;
        EXPECT_EQ(r.frame(0)["sounds"], json::array()) << c.name << ": the start press is no flip";
    }
}

TEST(FlightReplay, AFlipReversesTheDriftAndReloadsTheCraftPicture) {
    const Replay r = runReplay("2 space\n3 -\n1 space\n3 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(r.frame(0)["craft"]["image"], "Razaze.png");
    EXPECT_TRUE(r.frame(1)["facingLeft"]);
    EXPECT_EQ(r.frame(1)["craft"]["image"], "Razaze2.png");
    // The flip only starts to slow the craft. It still drifts right at 2.0 in this frame, and its
    // tilt goes from 3 back to 0.
    EXPECT_NEAR(r.frame(1)["driftSpeed"].get<float>(), 2.8f - 0.8f, 1e-4);
    EXPECT_EQ(r.frame(1)["tilt"], 0);
    EXPECT_FALSE(r.frame(5)["facingLeft"]);
    EXPECT_EQ(r.frame(5)["craft"]["image"], "Razaze.png");
}

// A script that weaves on easy (no hammers) for 140 frames, long enough for
// the ground to slide far out so that the fall lasts the whole tumble, then
// heads into the left wall before the first row reaches the craft.
const std::string& weaveThenLeftWall() {
    // Built once and kept for the whole process, which is what lets the wall test store its
    // c_str() in a table.
    static const std::string script = [] {
        std::int16_t tilt = 0;
        float speed = 2.0f, x = 950.0f;
        bool facingLeft = false, latched = false;
        std::string lines = chooseDifficulty(0);
        for (int frame = 0; frame < 400; ++frame) {
            const bool wantLeft = frame >= 140 || x > 750;
            const bool wantRight = frame < 140 && x < 600;
            // The script is worked out by flying the same steering functions that the Flight tests
            // check, with the cap and acceleration of easy. Frame 0 is the start press and steers
            // right without flipping. Later presses wait for the latch, because a press directly
            // after a flip would be ignored by the game.
            const bool press =
                frame == 0 ||
                (!latched && ((wantLeft && !facingLeft) || (wantRight && facingLeft)));
            lines += press ? "1 space\n" : "1 -\n";
            if (frame > 0 && press) {
                if (facingLeft)
                    steerRight(tilt, speed, facingLeft, 8, 1.0f);
                else
                    facingLeft = true, steerLeft(tilt, speed, 8, 1.0f);
            } else if (facingLeft) {
                steerLeft(tilt, speed, 8, 1.0f);
            } else {
                steerRight(tilt, speed, facingLeft, 8, 1.0f);
            }
            latched = press && frame > 0;
            x += speed;
        }
        return lines;
    }();
    return script;
}

TEST(FlightReplay, AWallEndsTheRunAndTheTumbleClimbsToItsLastTilt) {
    struct Case {
        const char* name;
        const char* script;
        int tiltAtDeath;
        int lastTilt;
    } cases[] = {
        {"right wall", "1 space\n300 -\n", 27, 181},
        {"left wall", weaveThenLeftWall().c_str(), -27, 183},
    };
    for (const Case& c : cases) {
        const Replay r = runReplay(c.script);
        ASSERT_EQ(r.status, 0) << r.errors;
        long long died = -1;
        for (const json& p : r.pictures)
            if (p["phase"] == "death") {
                died = p["iteration"];
                break;
            }
        ASSERT_GT(died, 1) << c.name;
        const float before = r.frame(died - 1)["craft"]["x"];
        // The whole fall is drawn within the single iteration in which the craft died, so its
        // pictures have to be fetched together rather than one per iteration.
        const auto pictures = r.ofIteration(died);
        // The craft is moved before the wall is tested. The first death picture therefore shows it
        // beyond the wall, while the iteration before still had it inside.
        const float at = (*pictures.front())["craft"]["x"];
        EXPECT_TRUE(before >= 300 && before <= 1635) << c.name << " " << before;
        EXPECT_TRUE(at < 300 || at > 1635) << c.name << " " << at;
        EXPECT_EQ(r.frame(died - 1)["tilt"], c.tiltAtDeath) << c.name;

        std::vector<int> tilts;
        std::vector<float> ys;
        for (const json* p : pictures)
            if ((*p)["phase"] == "death") {
                tilts.push_back((*p)["tilt"]);
                ys.push_back((*p)["craft"]["y"]);
                EXPECT_EQ((*p)["craft"]["frame"], 0) << "the craft stops animating";
            }
        EXPECT_EQ(tilts.front(), c.tiltAtDeath + 7);
        // The fall has to last long enough for the tilt to finish: 22 pictures from 27, but 30
        // from -27. A run that ended with the ground still high would be cut off earlier.
        EXPECT_EQ(tilts.back(), c.lastTilt) << c.name;
        EXPECT_EQ(ys.front(), 810);
        EXPECT_EQ(ys.back(), 890) << "the craft sinks to 890 and stays";
        EXPECT_EQ((*pictures.front())["sounds"], json({"hit"}));
        // Two more pictures follow the one in which the ground reaches 860, so the second hit
        // sound is in the third from the end.
        EXPECT_EQ((*pictures[pictures.size() - 3])["sounds"], json({"hit"}))
            << "when the ground settles";
        EXPECT_EQ((*pictures[pictures.size() - 3])["groundY"], 860);
    }
}

TEST(FlightReplay, TheCraftAnimatesEveryTenthOfASecondWithPlayBlinkingInStep) {
    const Replay r = runReplay("30 -\n1 space\n20 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    // Iteration k samples (k + 1) x 16667 us; the tick needs more than 0.1 s,
    // so it fires at 5 and then every sixth iteration, runs included.
    for (long long i = 0; i < 50; ++i) {
        const json& f = r.frame(i);
        // Iterations 5 to 10 give 0 after the division and show frame 1, 11 to 16 give 1 and show
        // frame 0, and so on.
        const int expected = i < 5 ? 0 : ((i - 5) / 6) % 2 == 0 ? 1 : 0;
        EXPECT_EQ(f["craft"]["frame"], expected) << "iteration " << i;
        const json color = f["texts"]["playText"]["color"];
        if (i < 5)
            EXPECT_EQ(color, json({255, 255, 255, 255})) << "white until the first tick";
        else
            EXPECT_EQ(color, expected ? json({255, 0, 0, 255}) : json({0, 0, 0, 0})) << i;
    }
    EXPECT_EQ(r.frame(0)["craft"]["x"], 950) << "the waiting craft does not move";
    EXPECT_EQ(r.frame(29)["craft"]["y"], 565);
}

TEST(FlightReplay, ADeathLeavesDirectionLatchAndPictureForTheNextRun) {
    // Start, flip left at once and hold the press through the death, so the
    // latch is still set when the menu returns.
    const Replay r = runReplay("200 space\n1 -\n1 space\n5 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    long long back = -1;
    // Looks for the change into the menu, since the script also begins there and the first menu
    // picture would be the wrong one.
    for (long long i = 1; i < 200; ++i)
        if (r.frame(i)["phase"] == "menu" && r.frame(i - 1)["phase"] != "menu") {
            back = i;
            break;
        }
    ASSERT_GT(back, 0);
    const json& menu = r.frame(back);
    EXPECT_TRUE(menu["facingLeft"]);
    EXPECT_TRUE(menu["pressLatch"]);
    EXPECT_EQ(menu["craft"]["image"], "Razaze2.png");
    EXPECT_EQ(menu["craft"]["x"], 950);
    EXPECT_EQ(menu["craft"]["y"], 565);
    EXPECT_EQ(menu["phase"], "menu") << "a latched press does not start a run";
    // The next run starts at 2.0 steering left: the craft first drifts right, slowing.
    const json& start = r.frame(201);
    EXPECT_EQ(start["phase"], "run");
    EXPECT_NEAR(start["driftSpeed"].get<float>(), 1.2f, 1e-4);
    EXPECT_NEAR(start["craft"]["x"].get<float>(), 951.2f, 1e-3);
}

TEST(FlightReplay, EveryDeathBringsAFreshFieldThatContinuesTheGapSequence) {
    // Every launch starts the gaps' generator afresh: the tool's first field
    // rolls what a fresh generator rolls, and each new field goes on from it.
    GapRandom random = GapRandom::seeded();
    std::vector<int> rolls;
    // One roll per row, in row order. A roll from 0 to 149 puts the left bar between -600 and 145,
    // so the gap, which begins 1000 px further on, starts between 400 and 1145.
    for (int i = 0; i < 6; ++i) rolls.push_back(random.next() % 150);
    const Replay r = runReplay("1 space\n150 -\n");
    ASSERT_EQ(r.status, 0) << r.errors;
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(r.frame(0)["rows"][row]["leftX"], 5 * rolls[row] - 600) << row;
    const json& after = r.pictures.back();
    ASSERT_EQ(after["phase"], "menu");
    for (int row = 0; row < 3; ++row) {
        // The second field takes rolls four to six because the run ended before any row was
        // recycled. A recycled row would have used up a roll in between.
        EXPECT_EQ(after["rows"][row]["leftX"], 5 * rolls[3 + row] - 600) << row;
        EXPECT_EQ(after["rows"][row]["rightX"], 5 * rolls[3 + row] + 750) << row;
        EXPECT_EQ(after["rows"][row]["y"], std::vector<int>({-400, -1100, -1800})[row]);
    }
    EXPECT_EQ(after["groundY"], 860);
    EXPECT_EQ(after["fallSpeed"], 1);
}

TEST(FlightReplay, ARunThatSteersThroughTheGapsScoresAndReplaysTheSame) {
    // Medium, the default: hammers swing beside every gap.
    const PilotRun pilot = flyThroughGaps("", 8, 3000, true);
    ASSERT_GE(pilot.score, 8) << "the pilot should make it through eight gaps";
    ASSERT_TRUE(pilot.died);

    // The pilot flew the game inside this process, and the tool now plays the recorded keys from
    // its own start. Equal scores mean that the keys alone determine the run.
    const Replay r = runReplay(pilot.script);
    ASSERT_EQ(r.status, 0) << r.errors;
    long long points = 0, lastPoint = -1;
    for (const json& p : r.pictures) {
        const auto sounds = p["sounds"].get<std::vector<std::string>>();
        for (const std::string& s : sounds)
            if (s == "point") {
                ++points;
                lastPoint = p["iteration"];
            }
    }
    EXPECT_EQ(points, pilot.score) << "one point sound per point";
    const json& end = r.pictures.back();
    EXPECT_EQ(end["phase"], "menu");
    EXPECT_EQ(end["score"], pilot.score) << "the same script scores the same in the tool";
    // The score text lags behind the score during play, but has caught up by the time the menu is
    // back.
    EXPECT_EQ(end["scoreText"], std::to_string(pilot.score));
    // The first point: row 0 counted in the run's 241st frame (iteration 240).
    for (long long i = 239; i <= 242; ++i) EXPECT_EQ(r.frame(i)["score"], i >= 240 ? 1 : 0) << i;
    EXPECT_EQ(r.frame(241)["scoreText"], "0") << "a point shows two frames later";
    EXPECT_EQ(r.frame(242)["scoreText"], "1");
    EXPECT_GT(lastPoint, 240);
}

}  // namespace
