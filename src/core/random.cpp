// The gap generator. See random.hpp.
#include "random.hpp"

GapRandom GapRandom::seeded(std::uint32_t seed) {
    GapRandom r{};
    // A seed of 0 would fill the words with zeros; the library takes 1 instead.
    std::int32_t word = seed == 0 ? 1 : static_cast<std::int32_t>(seed);
    r.words[0] = static_cast<std::uint32_t>(word);
    // 16807 * word mod (2^31 - 1), by Schrage's method so nothing overflows.
    for (int i = 1; i < 31; ++i) {
        const std::int32_t hi = word / 127773;
        const std::int32_t lo = word % 127773;
        word = 16807 * lo - 2836 * hi;
        if (word < 0) word += 2147483647;
        r.words[i] = static_cast<std::uint32_t>(word);
    }
    r.front = 3;
    r.rear = 0;
    for (int i = 0; i < 310; ++i) r.next();
    return r;
}

std::int32_t GapRandom::next() {
    words[front] += words[rear];
    const std::uint32_t result = words[front] >> 1;
    if (++front >= 31) {
        front = 0;
        ++rear;
    } else if (++rear >= 31) {
        rear = 0;
    }
    return static_cast<std::int32_t>(result);
}
