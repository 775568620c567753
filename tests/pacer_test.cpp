// The frame pacer: its grid of deadlines (no clock: a table of times), its
// waits on the real clock (never early; nothing here times the machine),
// and the replay tool's real-time mode that the benchmarks measure through.
#include "pacer.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "support.hpp"

namespace {

constexpr std::int64_t ms = 1000000;
constexpr std::int64_t period = 16666666;  // 1/60 s, rounded down

TEST(FrameGrid, PlacesDeadlinesOnAGridAndNeverBurstsAfterALateFrame) {
    struct Step {
        std::int64_t now;
        std::int64_t deadline;
        std::int64_t late;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"the first frame is shown at once", {{5 * ms, 5 * ms, 0}}},
        {"early frames wait for their deadlines, a period apart",
         {{0, 0, 0}, {1 * ms, period, 0}, {20 * ms, 33333333, 0}, {34 * ms, 50 * ms, 0}}},
        {"a frame late by less than a period is shown at once and the next keeps the grid",
         {{0, 0, 0}, {20 * ms, period, 20 * ms - period}, {21 * ms, 33333333, 0}}},
        {"a frame more than a period late starts a fresh grid from now",
         {{0, 0, 0},
          {1000 * ms, 1000 * ms, 1000 * ms - period},
          {1001 * ms, 1000 * ms + period, 0}}},
        {"a frame exactly a period late still keeps the grid",
         {{0, 0, 0}, {2 * period, period, period}, {2 * period, 33333333, 0}}},
    };
    for (const Case& c : cases) {
        pacing::FrameGrid grid(60);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const auto frame = grid.next(c.steps[i].now);
            EXPECT_EQ(frame.deadlineNs, c.steps[i].deadline) << c.name << ", step " << i;
            EXPECT_EQ(frame.lateNs, c.steps[i].late) << c.name << ", step " << i;
        }
    }
}

TEST(FrameGrid, SixtyFramesAreOneSecondToTheNanosecond) {
    // Rounding each period down would lose 40 ns a second and drift.
    pacing::FrameGrid grid(60);
    grid.next(7);
    pacing::FrameGrid::Frame frame{};
    for (int k = 1; k <= 600; ++k) frame = grid.next(7);
    EXPECT_EQ(frame.deadlineNs, 7 + 10 * 1000 * ms);
}

TEST(FramePacer, NeverShowsAFrameBeforeItsDeadline) {
    // Every deadline is at least k periods after the first frame, whatever
    // the machine does: a late frame only ever moves the grid later.
    FramePacer pacer;
    EXPECT_EQ(pacer.awaitFrame(), sf::Time::Zero) << "without start() there is nothing to wait for";
    pacer.start(60);
    // Taken before the first frame, whose time the grid starts from.
    const std::int64_t first = pacing::monotonicNs();
    pacer.awaitFrame();
    for (int k = 1; k <= 12; ++k) {
        pacer.awaitFrame();
        EXPECT_GE(pacing::monotonicNs() - first, k * period) << "frame " << k;
    }
}

TEST(FramePacer, AFrameAfterASleepIsShownAtOnceAndTheNextAPeriodLater) {
    FramePacer pacer;
    pacer.start(60);
    pacer.awaitFrame();
    const std::int64_t beforeSleep = pacing::monotonicNs();
    pacer.sleep(sf::milliseconds(60));
    EXPECT_GE(pacing::monotonicNs() - beforeSleep, 60 * ms) << "the sleep is not cut short";
    const std::int64_t shown = pacing::monotonicNs();
    EXPECT_GT(pacer.awaitFrame(), sf::milliseconds(40)) << "the frame after the sleep is late";
    pacer.awaitFrame();
    EXPECT_GE(pacing::monotonicNs() - shown, period) << "no catch-up burst after a late frame";
}

// ---------------------------------------------------------------- the replay tool

Replay replayWith(const std::string& option, const std::string& script) {
    ReplayOptions options;
    if (!option.empty()) options.args = {option};
    return runReplay(script, options);
}

TEST(ReplayRealtime, StampsEveryPictureOnTheRealClock) {
    struct Case {
        const char* option;
        bool stamped;
        bool paced;  // our pacer reports how late each frame came
    } cases[] = {{"", false, false}, {"--realtime", true, true}, {"--realtime=sfml", true, false}};
    for (const Case& c : cases) {
        const Replay r = replayWith(c.option, "6 -\n");
        ASSERT_EQ(r.status, 0) << c.option;
        ASSERT_EQ(r.pictures.size(), 2u + 7u) << c.option;
        double previous = 0;
        for (const json& p : r.pictures) {
            EXPECT_EQ(p.contains("t"), c.stamped) << c.option;
            EXPECT_EQ(p.contains("lateUs"), c.paced) << c.option;
            if (!c.stamped) continue;
            EXPECT_GT(p["t"].get<double>(), previous) << c.option << " picture " << p["picture"];
            previous = p["t"];
            if (c.paced) {
                EXPECT_GE(p["lateUs"].get<long long>(), 0);
            }
        }
    }
}

TEST(ReplayRealtime, KeepsTheOneSecondPauseAfterADeathOnTheRealClock) {
    // Drifting right from the middle, the craft meets the right wall.
    const Replay r = replayWith("--realtime", "1 space\n200 -\n");
    ASSERT_EQ(r.status, 0);
    for (std::size_t i = 1; i < r.pictures.size(); ++i) {
        if (r.pictures[i - 1]["phase"] == "death" && r.pictures[i]["phase"] == "menu") {
            EXPECT_GE(r.pictures[i]["t"].get<double>() - r.pictures[i - 1]["t"].get<double>(), 1.0);
            return;
        }
    }
    ADD_FAILURE() << "no death in the trace";
}

TEST(ReplayRealtime, RejectsAnUnknownPacing) {
    EXPECT_EQ(replayWith("--realtime=vsync", "1 -\n").status, 2);
}

}  // namespace
