// Replay scripts. See script.hpp.
#include "script.hpp"

#include <algorithm>
#include <sstream>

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

std::optional<std::string> parseKeys(const std::string& field, std::uint16_t& keys) {
    keys = 0;
    if (field == "-") return std::nullopt;
    std::size_t start = 0;
    while (true) {
        const std::size_t plus = field.find('+', start);
        const std::string name =
            field.substr(start, plus == std::string::npos ? plus : plus - start);
        const auto known = std::find_if(std::begin(keyNames), std::end(keyNames),
                                        [&](const KeyName& k) { return name == k.name; });
        if (known == std::end(keyNames))
            return name.empty() ? std::string("empty key name in \"" + field + "\"")
                                : std::string("unknown key \"" + name + "\"");
        keys |= known->key;
        if (plus == std::string::npos) return std::nullopt;
        start = plus + 1;
    }
}

std::optional<std::string> parseCount(const std::string& field, std::int64_t& count) {
    if (field.empty() ||
        !std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return "count \"" + field + "\" is not a whole number";
    if (field.size() > 10) return "count " + field + " is too large";
    count = std::stoll(field);
    if (count < 1) return std::string("count must be at least 1");
    if (count > maxCount) return "count " + field + " is too large";
    return std::nullopt;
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

std::optional<ScriptError> parseScript(std::istream& in, Script& script) {
    script = Script{};
    std::string text;
    int lineNumber = 0;
    while (std::getline(in, text)) {
        ++lineNumber;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const std::size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') continue;

        std::istringstream fields(text);
        std::string countField, keysField, extra;
        fields >> countField >> keysField;
        if (keysField.empty()) return ScriptError{lineNumber, "expected \"COUNT KEYS\""};
        if (fields >> extra)
            return ScriptError{lineNumber, "unexpected \"" + extra + "\" after the keys"};

        Segment segment{script.iterations, 0, 0};
        if (auto error = parseCount(countField, segment.count))
            return ScriptError{lineNumber, *error};
        if (auto error = parseKeys(keysField, segment.keys)) return ScriptError{lineNumber, *error};
        script.segments.push_back(segment);
        script.iterations += segment.count;
    }
    return std::nullopt;
}

}  // namespace replay
