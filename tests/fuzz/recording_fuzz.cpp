// Fuzz target for reading a recording and playing it: any bytes at all as a
// file someone dropped on the game. Reading must never crash; a file that is
// refused must say why; and a file that is taken must play to its end
// without any fault, whatever its checks say.
//
// A sender of a hostile file can recompute the header's check (it is a plain
// hash), so the fuzzer does too: the check is made to agree with whatever
// state the bytes hold, and the mutations reach the ranges and the rules
// instead of stopping at a damaged header. Every step is then taken on its
// sample, and traced, whether or not its check agrees: the checks prove a
// recording true, not safe, and the ranges alone must make it safe.
//
// Built and run by scripts/fuzz.sh recording (clang's libFuzzer with ASan
// and UBSan).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "ranges.hpp"
#include "recording.hpp"
#include "shell.hpp"
#include "trace.hpp"

namespace {

[[noreturn]] void fail(const char* what, std::size_t size) {
    std::fprintf(stderr, "recording fuzz: %s, for a file of %zu bytes\n", what, size);
    std::abort();
}

// A varint at `at` of `bytes`, moving `at` past it; false when cut short.
bool varint(const std::string& bytes, std::size_t& at, std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64 && at < bytes.size(); shift += 7) {
        const auto b = static_cast<std::uint8_t>(bytes[at++]);
        v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

// The header's check made to agree with the state the header holds, where
// the header is whole and the state is one the reader takes: that state,
// and where the steps begin.
std::optional<GameState> agreeingHeader(std::string& bytes, std::size_t& steps) {
    std::size_t at = 10;  // the magic word and the format
    std::uint64_t n = 0;
    if (bytes.size() < at || !varint(bytes, at, n) || n > bytes.size() - at) return std::nullopt;
    at += n;  // the game's version
    if (!varint(bytes, at, n) || n > bytes.size() - at) return std::nullopt;
    std::optional<GameState> start = stateFromBytes(bytes.substr(at, n));
    at += n;
    if (!start || bytes.size() - at < 8) return std::nullopt;
    const std::uint64_t check = stateChecksum(*start) ^ at;
    for (int i = 0; i < 8; ++i) bytes[at + i] = static_cast<char>(check >> (8 * i));
    steps = at + 8;
    return start;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    std::size_t steps = 0;
    const std::optional<GameState> start = agreeingHeader(bytes, steps);
    std::string problem;
    const std::optional<Recording> recording = Recording::parse(bytes, problem);
    if (!recording && problem.empty()) fail("refused without a reason", size);
    if (recording && !start) fail("taken with a start the reader refuses", size);
    if (!start) return 0;
    // What the ranges let through is what the writer writes and the reader
    // takes back: a kept best run of any state played here reads back.
    if (!stateFromBytes(stateBytes(*start)))
        fail("a start state taken once is refused when written again", size);

    // Whole steps up to the first that is not: a recording the reader takes
    // (a game stopped there leaves it), played whatever its checks say. Most
    // mutations of a step break it; what comes before still plays.
    GameState game = *start;
    Frame frame;
    StepCursor cursor;
    cursor.at = steps;
    RecordedStep recorded;
    PictureInfo info;
    std::int64_t whole = 0;
    while (cursor.at < bytes.size() && running(game) && readStep(bytes, cursor, recorded).empty()) {
        ++whole;
        step(game, recorded.sample, frame);
        // One line a picture, however the state came: bounded by the ranges'
        // longest string, at most a few kilobytes.
        if (traceLine(game, frame, info).size() > (std::size_t{64} << 10))
            fail("a picture's trace line is over 64 KiB", size);
        ++info.picture;
    }
    if (recording && recording->stepCount() > whole && running(game))
        fail("a recording taken whole has a step that does not read", size);
    return 0;
}
