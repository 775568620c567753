// Play: the obstacle field on its own (built in this process) and the
// craft's flight through the replay tool.
#include "play.hpp"
#include "shell.hpp"
#include "support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// No box at all: never hits anything, so the field runs freely.
const sf::FloatRect nothing(0.0f, 0.0f, 0.0f, 0.0f);

class FieldTest : public ::testing::Test {
protected:
    InScratchDir scratch;
    std::unique_ptr<ObstacleField> field;
    int score = 0;

    void SetUp() override {
        lastScore = 0;
        scoredThisFrame = false;
        field = std::make_unique<ObstacleField>();
    }
    float rowY(int row) const { return field->leftBars[row].getPosition().y; }
    int look(int row) const { return field->leftBars[row].getTextureRect().top / 32; }
};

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
    EXPECT_TRUE(scoredThisFrame);
    EXPECT_EQ(score, 1);
    EXPECT_EQ(lastScore, 1u);

    for (int call = 242; call <= 296; ++call) field->advance(nothing, &score, 1);
    EXPECT_FALSE(scoredThisFrame);
    EXPECT_EQ(rowY(0), 1080) << "not past 1080 yet";
    field->advance(nothing, &score, 1);  // call 297: y 1085, recycled
    EXPECT_EQ(rowY(0), -1100);
    EXPECT_FALSE(field->rowCounted[0]);
    EXPECT_EQ(field->rightBars[0].getPosition().x - field->leftBars[0].getPosition().x, 1350)
        << "1000 px of bar and a 350 px gap";
}

TEST_F(FieldTest, TheGroundSlidesOutToExactly1520AndStays) {
    for (int call = 1; call <= 219; ++call) field->advance(nothing, &score, 0);
    EXPECT_EQ(field->ground.getPosition().y, 1517);
    for (int call = 220; call <= 400; ++call) field->advance(nothing, &score, 0);
    EXPECT_EQ(field->ground.getPosition().y, 1520);
}

TEST_F(FieldTest, ARecycledRowTakesItsLookFromTheLastScore) {
    // Each recycle of row 0 in turn, with lastScore set before it.
    struct Step {
        std::uint32_t lastScore;
        int look;
    } steps[] = {{6, 0}, {7, 1}, {11, 1}, {16, 1}, {10, 1}, {17, 2}, {20, 2},
                 {37, 3}, {40, 3}, {97, 4}, {100, 4}, {101, 4}, {1000, 4}};
    for (const Step& s : steps) {
        lastScore = s.lastScore;
        field->recycleRow(0);
        EXPECT_EQ(look(0), s.look) << "lastScore " << s.lastScore;
        EXPECT_EQ(field->rightBars[0].getTextureRect().top / 32, s.look);
        EXPECT_EQ(look(1), 0) << "other rows keep theirs";
    }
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
        field = std::make_unique<ObstacleField>();
        const sf::Vector2f bar = field->leftBars[0].getPosition() + sf::Vector2f(0, 5);
        const sf::FloatRect box(bar.x + c.dx, bar.y + c.dy, c.width, c.height);
        EXPECT_EQ(field->advance(box, &score, 0), c.hit) << c.name;
    }
}

TEST_F(FieldTest, ARowReachingTheCraftInTheFrameOfTheHitStillScores) {
    for (int call = 1; call <= 240; ++call) field->advance(nothing, &score, 0);
    // Row 0 spans y 800..864 now and 805..869 after the next move: a box
    // from 866 down is hit only by the next frame's row, as it is counted.
    const float x = field->leftBars[0].getPosition().x;
    const float row1Before = field->leftBars[1].getPosition().y;
    const sf::FloatRect box(x + 500, 866, 60, 60);
    EXPECT_TRUE(field->advance(box, &score, 0));
    EXPECT_EQ(score, 1);
    EXPECT_TRUE(scoredThisFrame);
    EXPECT_EQ(field->leftBars[0].getPosition().y, 805) << "a hit row is not recycled";
    EXPECT_EQ(field->leftBars[1].getPosition().y, row1Before) << "later rows do not move";
}

TEST_F(FieldTest, OnEasyTheHammersAreNeverSwungTestedOrHit) {
    for (int call = 1; call <= 300; ++call) {
        // A box where hammer 0's head hangs on medium: under row 0's left
        // bar beside the gap, clear of the bar itself.
        const sf::Vector2f bar = field->leftBars[0].getPosition() + sf::Vector2f(0, 5);
        const sf::FloatRect box(bar.x + 940, bar.y + 76, 20, 20);
        ASSERT_FALSE(field->advance(box, &score, 0)) << "call " << call;
    }
    EXPECT_EQ(field->swingAngle, 0.0f);
    for (const sf::Sprite& hammer : field->hammers) EXPECT_EQ(hammer.getRotation(), 0.0f);
    EXPECT_EQ(field->leftHammerBounds[0], sf::FloatRect());
    // Placed all the same, at every recycle: row 0 came back in call 297.
    for (int call = 301; call <= 400; ++call) field->advance(nothing, &score, 0);
    field->recycleRow(1);
    for (int row : {0, 1}) {
        EXPECT_EQ(field->hammers[row].getPosition(),
                  field->leftBars[row].getPosition() + sf::Vector2f(950, 66));
        EXPECT_EQ(field->hammers[row + 3].getPosition(),
                  field->rightBars[row].getPosition() + sf::Vector2f(48, 66));
    }
}

TEST_F(FieldTest, AboveEasyAHammerHits) {
    // Row 0 in view, then a box on hammer 0's head.
    for (int call = 1; call <= 150; ++call) field->advance(nothing, &score, 1);
    const sf::FloatRect head = field->hammers[0].getGlobalBounds();
    ASSERT_GT(head.width, 0) << "the hammer picture should load";
    const sf::FloatRect box(head.left + head.width / 2 - 2, head.top + head.height - 10 + 5, 4,
                            4);
    EXPECT_TRUE(field->advance(box, &score, 1));
}

TEST_F(FieldTest, TheHammersSwingBetweenTheirLopsidedTurningPoints) {
    struct Case {
        int difficulty;
        float low, high;
    } cases[] = {{1, -40.0f, 40.25f}, {2, -40.2f, 40.2f}};
    for (const Case& c : cases) {
        field = std::make_unique<ObstacleField>();
        float low = 0, high = 0;
        for (int step = 0; step < 1000; ++step) {
            field->swingHammers(field->hammers, c.difficulty);
            EXPECT_EQ(field->hammers[5].getRotation(),
                      field->swingAngle < 0 ? field->swingAngle + 360 : field->swingAngle);
            low = std::min(low, field->swingAngle);
            high = std::max(high, field->swingAngle);
        }
        EXPECT_NEAR(low, c.low, 0.01) << "difficulty " << c.difficulty;
        EXPECT_NEAR(high, c.high, 0.01) << "difficulty " << c.difficulty;
    }
    // One step per row processed: three per frame, first towards negative.
    field = std::make_unique<ObstacleField>();
    field->advance(nothing, &score, 1);
    EXPECT_FLOAT_EQ(field->swingAngle, -0.75f);
}

TEST_F(FieldTest, TheDeathFallSinksTheGroundThenRaisesItUntilItSnapsTo860) {
    for (int call = 1; call <= 300; ++call) field->advance(nothing, &score, 1);
    ASSERT_EQ(field->ground.getPosition().y, 1520);
    std::vector<float> groundSteps, rowSteps;
    bool over = false;
    int passes = 0;
    while (!over && passes < 200) {
        const float groundBefore = field->ground.getPosition().y;
        const float rowBefore = field->leftBars[1].getPosition().y;
        const float hammerBefore = field->hammers[4].getPosition().y;
        over = field->deathFallStep();
        ++passes;
        groundSteps.push_back(field->ground.getPosition().y - groundBefore);
        rowSteps.push_back(field->leftBars[1].getPosition().y - rowBefore);
        EXPECT_EQ(field->hammers[4].getPosition().y - hammerBefore, rowSteps.back());
    }
    ASSERT_TRUE(over);
    EXPECT_EQ(field->ground.getPosition().y, 860);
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

    for (auto [start, end] : {std::pair<int, int>{27, 181}, {-27, 183}, {0, 182}}) {
        std::int16_t tilt = static_cast<std::int16_t>(start);
        for (int i = 0; i < 100; ++i) tilt = tumbleTilt(tilt);
        EXPECT_EQ(tilt, end) << "from " << start;
    }
}

}  // namespace
