// Replay scripts: "COUNT KEYS" per line, KEYS being "-" or a "+"-joined set
// of key names, held for the next COUNT iterations of the frame loop.
#pragma once

#include <cstdint>
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace replay {

enum Key : std::uint16_t {
    space = 1 << 0,
    mouse = 1 << 1,
    enter = 1 << 2,  // "return" in a script
    backSpace = 1 << 3,
    left = 1 << 4,
    right = 1 << 5,
    up = 1 << 6,
    down = 1 << 7,
    escape = 1 << 8,  // held, and one KeyPressed event in the first iteration
    close = 1 << 9,   // one Closed event in the first iteration
    pad = 1 << 10,    // a game controller's button
};

struct Segment {
    std::int64_t firstIteration;
    std::int64_t count;
    std::uint16_t keys;
};

struct Script {
    std::vector<Segment> segments;
    std::int64_t iterations = 0;  // the script's length; a Closed event follows it

    // The segment holding `iteration`, or nullptr past the end.
    const Segment* at(std::int64_t iteration) const;
};

struct ScriptError {
    int line;
    std::string message;
};

// The keys as a script writes them: "-", or names joined by "+".
std::string keysText(std::uint16_t keys);

// Parses a whole script; on the first malformed line returns its error.
std::optional<ScriptError> parseScript(std::istream& in, Script& script);

}  // namespace replay
