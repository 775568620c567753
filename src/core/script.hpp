// Replay scripts: "COUNT KEYS" per line, KEYS being "-" or a "+"-joined set
// of key names, held for the next COUNT iterations of the frame loop. The
// replay tool, the tests, the pilot and the page's trace mode all play the
// game on them; the names stand for the keys' bits (game.hpp's `key`).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game.hpp"

namespace replay {

struct Segment {
    std::int64_t firstIteration;
    std::int64_t count;
    std::uint16_t keys;  // key:: bits, the events' included
};

struct Script {
    std::vector<Segment> segments;
    std::int64_t iterations = 0;  // the script's length; a Closed event follows it

    // The segment holding `iteration`, or nullptr past the end.
    const Segment* at(std::int64_t iteration) const;
    // What frame `iteration` of the loop is given: its line's keys, Escape
    // and the close pressed in the line's first iteration alone (an event
    // happens once, however long the line holds it), and the close once
    // the script has run out, so every replay ends the way the game ends.
    std::uint16_t keysOfFrame(std::int64_t iteration) const;
};

struct ScriptError {
    int line;
    std::string message;
};

// The keys as a script writes them: "-", or names joined by "+".
std::string keysText(std::uint16_t keys);

// Parses a whole script; on the first malformed line returns its error.
std::optional<ScriptError> parseScript(std::string_view text, Script& script);
// The same for all that is left in a stream (standard input, a file the
// desktop's tools opened); the page never reads a stream.
std::optional<ScriptError> parseScript(std::istream& in, Script& script);

// A script's keys as a device gives them to the sample: taken with the
// events at the top of every frame, and held through the steps of a death
// sequence, which take no events (so its Escape and close are not theirs).
class ScriptedKeys {
public:
    // The frame's keys, events included; true for Escape or the close.
    bool takeFrame(std::uint16_t keys) {
        held_ = keys & static_cast<std::uint16_t>(~key::events);
        return keys & key::events;
    }
    Keys keys() const { return keysFromBits(held_); }

private:
    std::uint16_t held_ = 0;
};

}  // namespace replay
