// The web build's own plain C++, tested natively: the float text the trace
// needs from the browser's C++ library, against this machine's
// std::to_chars; the step clock that paces the page; the growing of a
// glyph's coverage for bold texts and outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "coverage.hpp"
#include "float_chars.hpp"
#include "step_clock.hpp"

namespace {

std::string native(float value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string web(float value) {
    char buffer[64];
    char* end = webtext::shortestFloat(buffer, buffer + sizeof buffer, value);
    return end ? std::string(buffer, end) : std::string("(did not fit)");
}

float fromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

TEST(ShortestFloat, MatchesTheLibraryOnChosenValues) {
    const std::vector<float> values = {
        0.0f,
        -0.0f,
        1.0f,
        -1.0f,
        2.8f,
        0.8f,
        0.5f,
        10.200001f,
        0.2999974f,
        1.1920929e-06f,
        2.6226044e-06f,
        950.0f,
        -1734.0f,
        359.99997f,
        1e6f,
        1234567.0f,
        12345678.0f,
        1e8f,
        123456.0f,
        0.0001f,
        0.001f,
        1e-5f,
        100.0f,
        1e10f,
        3e38f,
        FLT_MAX,
        -FLT_MAX,
        FLT_MIN,
        FLT_TRUE_MIN,
        FLT_EPSILON,
        16777216.0f,
        16777217.0f,
        1.0e-45f,
        9.999999e-5f,
        std::nextafter(1.0f, 2.0f),
        std::nextafter(1.0f, 0.0f),
        8388608.0f,
        0.1f,
        0.3f,
    };
    for (float v : values) EXPECT_EQ(web(v), native(v)) << "bits " << std::hexfloat << v;
}

TEST(ShortestFloat, MatchesTheLibraryAtEveryPowerOfTwoAndItsNeighbours) {
    // A power of two has a lopsided interval: the one place where the
    // nearest decimal of a length can miss while its neighbour reads back.
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY)}) {
            if (std::isfinite(v)) {
                EXPECT_EQ(web(v), native(v)) << std::hexfloat << v;
            }
        }
    }
}

TEST(ShortestFloat, MatchesTheLibraryOnTheGameRangeAndRandomBits) {
    // The game's places and turns: quarters of a pixel across the screen and
    // beyond, then floats of any bits.
    for (int q = -8000; q <= 8000; ++q) {
        const float v = static_cast<float>(q) / 4.0f;
        ASSERT_EQ(web(v), native(v)) << v;
    }
    std::mt19937 random(20240607);
    int compared = 0;
    while (compared < 200000) {
        const float v = fromBits(random());
        if (!std::isfinite(v)) continue;
        ASSERT_EQ(web(v), native(v)) << std::hexfloat << v;
        ++compared;
    }
}

TEST(ShortestFloat, SaysWhenTheTextDoesNotFit) {
    char buffer[4];
    EXPECT_EQ(webtext::shortestFloat(buffer, buffer + 4, 123.5f), nullptr);
    EXPECT_EQ(webtext::shortestFloat(buffer, buffer + 4, 2.8f), buffer + 3);
    EXPECT_EQ(std::string(buffer, 3), "2.8");
}

// A display refreshing at `hz`, each refresh off its grid by up to
// `jitterMs` either way, for `seconds`: the steps the clock runs.
struct DisplayRun {
    int steps = 0;
    int refreshes = 0;
    double shortestGapMs = 1e9;  // between two steps
};

DisplayRun runDisplay(double hz, double jitterMs, double seconds) {
    StepClock clock;
    std::mt19937 random(7);
    std::uniform_real_distribution<double> wander(-jitterMs, jitterMs);
    DisplayRun run;
    double lastStep = -1e9;
    for (double t = 0.0; t < seconds * 1000.0; t += 1000.0 / hz) {
        const double now = t + wander(random);
        ++run.refreshes;
        if (!clock.due(now)) continue;
        ++run.steps;
        run.shortestGapMs = std::min(run.shortestGapMs, now - lastStep);
        lastStep = now;
    }
    return run;
}

TEST(StepClock, RunsSixtyStepsASecondOnEveryDisplay) {
    struct Case {
        double hz, jitterMs;
    };
    for (const Case c :
         {Case{60, 0}, Case{60, 1.5}, Case{75, 1}, Case{90, 1}, Case{120, 0}, Case{120, 1},
          Case{144, 0}, Case{144, 1}, Case{165, 0.5}, Case{240, 0.5}}) {
        const DisplayRun run = runDisplay(c.hz, c.jitterMs, 60.0);
        EXPECT_NEAR(run.steps, 3600, 1) << c.hz << " Hz, jitter " << c.jitterMs;
        // Never two steps in the space of one refresh plus its wander.
        EXPECT_GT(run.shortestGapMs, 1000.0 / c.hz - 2 * c.jitterMs - 1e-9) << c.hz << " Hz";
    }
}

TEST(StepClock, ADisplaySlowerThanSixtyShowsEveryRefreshAndNoMore) {
    const DisplayRun run = runDisplay(50.0, 0.5, 10.0);
    EXPECT_EQ(run.steps, run.refreshes);
}

TEST(StepClock, ResumesAfterAStallWithoutABurst) {
    StepClock clock;
    double t = 0.0;
    for (; t < 1000.0; t += 1000.0 / 144.0) clock.due(t);
    // A hidden tab: no refresh for five seconds, then refreshes again.
    t += 5000.0;
    int steps = 0;
    for (int i = 0; i < 144; ++i, t += 1000.0 / 144.0) steps += clock.due(t) ? 1 : 0;
    EXPECT_NEAR(steps, 60, 1);
    // The first refresh after the stall runs one step, the next ones none
    // until the grid comes round again.
    StepClock fresh;
    EXPECT_TRUE(fresh.due(0.0));
    EXPECT_TRUE(fresh.due(9000.0));
    EXPECT_FALSE(fresh.due(9000.0 + 1000.0 / 144.0));
    EXPECT_FALSE(fresh.due(9000.0 + 2 * 1000.0 / 144.0 - 2.0));
    EXPECT_TRUE(fresh.due(9000.0 + 1000.0 / 60.0));
}

TEST(StepClock, AHeldPictureDelaysTheNextStepByTheHold) {
    StepClock clock;
    ASSERT_TRUE(clock.due(0.0));
    clock.hold(1000.0);
    double t = 1000.0 / 120.0;
    int waited = 0;
    while (!clock.due(t)) {
        ++waited;
        t += 1000.0 / 120.0;
    }
    // Due at 1016.7 ms, taken by the refresh nearest before it within the
    // early margin (1012.5 ms here).
    EXPECT_GE(t, 1000.0 + 1000.0 / 60.0 - 1000.0 / 240.0);
    EXPECT_LT(t, 1000.0 + 1000.0 / 60.0 + 1000.0 / 120.0);
    EXPECT_GT(waited, 110);
}

// What growing means, one look per offset per pixel: the oracle.
std::vector<unsigned char> grownByEveryOffset(const std::vector<unsigned char>& in, int width,
                                              int height, float radius, int pad) {
    const int w = width + 2 * pad, h = height + 2 * pad;
    std::vector<unsigned char> out(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int dy = -pad; dy <= pad; ++dy)
                for (int dx = -pad; dx <= pad; ++dx) {
                    if (static_cast<float>(dx * dx + dy * dy) > radius * radius) continue;
                    const int sx = x - pad + dx, sy = y - pad + dy;
                    if (sx < 0 || sy < 0 || sx >= width || sy >= height) continue;
                    unsigned char& o = out[static_cast<std::size_t>(y) * w + x];
                    o = std::max(o, in[static_cast<std::size_t>(sy) * width + sx]);
                }
    return out;
}

// Every radius the game grows by: a bold text's (a 48th of its size, the
// pad rounded up) at the sizes it draws, and outlines of 1 to 4 pixels;
// and a radius short of its pad, where the corners of the square are out.
TEST(GrownCoverage, IsTheBrightestWithinTheRadiusForEveryGrowthTheGameUses) {
    struct Growth {
        float radius;
        int pad;
    };
    std::vector<Growth> growths = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {2.5f, 4}, {0.4f, 2}};
    for (unsigned size : {20u, 30u, 40u, 50u, 60u, 70u, 100u, 120u})
        growths.push_back({size / 48.0f, static_cast<int>(std::ceil(size / 48.0f))});
    std::mt19937 random(7);
    const std::pair<int, int> shapes[] = {{1, 1}, {1, 9}, {9, 1}, {5, 7}, {23, 31}};
    for (const Growth& g : growths)
        for (const auto& [width, height] : shapes) {
            std::vector<unsigned char> in(static_cast<std::size_t>(width) * height);
            // Mostly empty, as a glyph's box is, with runs of full and partial cover.
            for (auto& c : in) {
                const unsigned r = random() % 4;
                c = r == 0 ? 255 : r == 1 ? static_cast<unsigned char>(random()) : 0;
            }
            EXPECT_EQ(grown(in, width, height, g.radius, g.pad),
                      grownByEveryOffset(in, width, height, g.radius, g.pad))
                << "radius " << g.radius << ", pad " << g.pad << ", " << width << " x " << height;
        }
}

}  // namespace
