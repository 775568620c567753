// The seam. See platform.hpp.
#include "platform.hpp"

const sf::Time frameTime = sf::microseconds(16667);

sf::Time SeamClock::restart() {
    // One reading ends this lap and starts the next, so no time is lost.
    const sf::Time now = platform_->now();
    const sf::Time elapsed = now - startedAt_;
    startedAt_ = now;
    return elapsed;
}
