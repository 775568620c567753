// Frame pacer. See pacer.hpp.
#include "pacer.hpp"

#include <sys/prctl.h>
#include <time.h>

#include <SFML/Graphics/RenderWindow.hpp>
#include <SFML/OpenGL.hpp>
#include <algorithm>
#include <cerrno>

namespace pacing {

std::int64_t monotonicNs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

FrameGrid::Frame FrameGrid::next(std::int64_t nowNs) {
    if (shown_ < 0) {
        epochNs_ = nowNs;
        shown_ = 0;
        return {nowNs, 0};
    }
    const std::int64_t deadline = at(shown_ + 1);
    const std::int64_t period = at(1) - at(0);
    if (nowNs - deadline > period) {
        // Keeping this grid would show the frames that were missed in a
        // burst, each at once; a fresh grid shows the next one a period on.
        epochNs_ = nowNs;
        shown_ = 0;
        return {nowNs, nowNs - deadline};
    }
    ++shown_;
    return {deadline, std::max<std::int64_t>(0, nowNs - deadline)};
}

}  // namespace pacing

namespace {

// The spin's stretch: long enough to cover a wake-up on a busy machine,
// short enough to cost next to nothing on an idle one.
constexpr std::int64_t minMarginNs = 150000;
constexpr std::int64_t maxMarginNs = 2000000;

inline void cpuRelax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

}  // namespace

void FramePacer::start(unsigned int framesPerSecond) {
    // The kernel may otherwise let a timed sleep run 50 us long to save
    // wake-ups; that is most of the precision a frame needs.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    grid_.emplace(framesPerSecond);
}

sf::Time FramePacer::awaitFrame() {
    if (!grid_) return sf::Time::Zero;
    const pacing::FrameGrid::Frame frame = grid_->next(pacing::monotonicNs());
    waitUntil(frame.deadlineNs);
    return sf::microseconds(frame.lateNs / 1000);
}

void FramePacer::sleep(sf::Time duration) {
    waitUntil(pacing::monotonicNs() + duration.asMicroseconds() * 1000);
}

void FramePacer::waitUntil(std::int64_t deadlineNs) {
    const std::int64_t wakeAt = deadlineNs - marginNs_;
    if (pacing::monotonicNs() < wakeAt) {
        timespec until;
        until.tv_sec = static_cast<time_t>(wakeAt / 1000000000);
        until.tv_nsec = static_cast<long>(wakeAt % 1000000000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
        // Up at once after a slow wake-up, down slowly after quick ones, so
        // one busy moment on the machine does not cost every later frame.
        const std::int64_t overshoot = pacing::monotonicNs() - wakeAt;
        const std::int64_t wanted = overshoot + overshoot / 2 + 50000;
        marginNs_ =
            std::clamp(std::max(wanted, marginNs_ - marginNs_ / 64), minMarginNs, maxMarginNs);
    }
    while (pacing::monotonicNs() < deadlineNs) cpuRelax();
}

sf::Time displayWhenDue(sf::RenderWindow& window, FramePacer& pacer) {
    glFinish();
    const sf::Time late = pacer.awaitFrame();
    window.display();
    return late;
}
