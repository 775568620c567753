// Replay scripts. See script.hpp.
#include "script.hpp"

#include <algorithm>
#include <charconv>
#include <istream>
#include <iterator>

namespace replay {

namespace {

struct KeyName {
    const char* name;
    std::uint16_t key;
};

// In the order a script's keys are written.
const KeyName keyNames[] = {
    {"space", key::space},   {"mouse", key::mouse},
    {"return", key::enter},  {"backspace", key::backSpace},
    {"left", key::left},     {"right", key::right},
    {"up", key::up},         {"down", key::down},
    {"escape", key::escape}, {"close", key::close},
    {"pad", key::pad},
};

// A billion frames is over six months of play: anything longer is a typo.
constexpr std::int64_t maxCount = 1000000000;

std::optional<std::string> parseKeys(std::string_view field, std::uint16_t& keys) {
    keys = 0;
    if (field == "-") return std::nullopt;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = field.find('+', start);
        const std::string_view name =
            field.substr(start, plus == std::string_view::npos ? plus : plus - start);
        const auto known = std::find_if(std::begin(keyNames), std::end(keyNames),
                                        [&](const KeyName& k) { return name == k.name; });
        if (known == std::end(keyNames))
            return name.empty() ? "empty key name in \"" + std::string(field) + "\""
                                : "unknown key \"" + std::string(name) + "\"";
        keys |= known->key;
        if (plus == std::string_view::npos) return std::nullopt;
        start = plus + 1;
    }
}

std::optional<std::string> parseCount(std::string_view field, std::int64_t& count) {
    if (field.empty() ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "count \"" + std::string(field) + "\" is not a whole number";
    if (field.size() > 10) return "count " + std::string(field) + " is too large";
    // Ten digits at most: always a number, never out of range.
    std::from_chars(field.data(), field.data() + field.size(), count);
    if (count < 1) return std::string("count must be at least 1");
    if (count > maxCount) return "count " + std::string(field) + " is too large";
    return std::nullopt;
}

// White space as the C locale has it: what separates a line's fields.
bool isSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The field that starts at or after `at`, as `>>` reads a word: white
// space skipped, then everything up to the next; empty at the line's end.
std::string_view nextField(std::string_view line, std::size_t& at) {
    while (at < line.size() && isSpace(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !isSpace(line[at])) ++at;
    return line.substr(start, at - start);
}

}  // namespace

std::string keysText(std::uint16_t keys) {
    if (keys == 0) return "-";
    std::string text;
    for (const KeyName& k : keyNames)
        if (keys & k.key) text += (text.empty() ? "" : "+") + std::string(k.name);
    return text;
}

const Segment* Script::at(std::int64_t iteration) const {
    const auto after =
        std::upper_bound(segments.begin(), segments.end(), iteration,
                         [](std::int64_t i, const Segment& s) { return i < s.firstIteration; });
    if (after == segments.begin()) return nullptr;
    const Segment& s = *(after - 1);
    return iteration < s.firstIteration + s.count ? &s : nullptr;
}

std::uint16_t Script::keysOfFrame(std::int64_t iteration) const {
    if (iteration >= iterations) return key::close;
    const Segment* segment = at(iteration);
    if (!segment) return 0;
    std::uint16_t keys = segment->keys;
    if (segment->firstIteration != iteration) keys &= static_cast<std::uint16_t>(~key::events);
    return keys;
}

std::optional<ScriptError> parseScript(std::string_view text, Script& script) {
    script = Script{};
    int lineNumber = 0;
    // Lines as getline gives them: the last one needs no line end, and
    // nothing after a final line end is a line.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] == '#') continue;

        std::size_t at = 0;
        const std::string_view countField = nextField(line, at);
        const std::string_view keysField = nextField(line, at);
        if (keysField.empty()) return ScriptError{lineNumber, "expected \"COUNT KEYS\""};
        const std::string_view extra = nextField(line, at);
        if (!extra.empty())
            return ScriptError{lineNumber,
                               "unexpected \"" + std::string(extra) + "\" after the keys"};

        Segment segment{script.iterations, 0, 0};
        if (auto error = parseCount(countField, segment.count))
            return ScriptError{lineNumber, *error};
        if (auto error = parseKeys(keysField, segment.keys)) return ScriptError{lineNumber, *error};
        script.segments.push_back(segment);
        script.iterations += segment.count;
    }
    return std::nullopt;
}

std::optional<ScriptError> parseScript(std::istream& in, Script& script) {
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parseScript(text, script);
}

}  // namespace replay
