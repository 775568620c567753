// Fuzz target for reading the score file: any bytes at all as the file's
// content. Reading must never crash, and whatever the game then does with
// the file (a rewrite with no new best, or a new best on one difficulty)
// must read back with every other difficulty's line and number as they were
// and the new best's number exactly the run's score. The reader fed the
// bytes in two pieces must read what it reads of them whole, and every line
// must read as the number the streams read from it, the rule the file
// format had while the game read it with them.
//
// Built and run by scripts/fuzz.sh (clang's libFuzzer with ASan and UBSan).
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "scorefile.hpp"
#include "scores.hpp"

namespace {

struct Read {
    std::string lines[3];
    std::int32_t numbers[3] = {0, 0, 0};
};

// A fresh game's view of the file: start values, then the file, each line
// the read does not reach keeping its start value.
Read readAsAFreshGame(const std::string& content) {
    Read r;
    ScoreFileRead read;
    readScoreLines(content, read, scoreLineKeep);
    for (int d = 0; d < 3; ++d)
        if (read.lines[d]) r.lines[d] = *read.lines[d];
    for (int d = 0; d < 3; ++d) r.numbers[d] = parseBestScore(r.lines[d], r.numbers[d]);
    return r;
}

[[noreturn]] void fail(const char* what, int d, const std::string& content) {
    std::fprintf(stderr, "score file fuzz: %s (difficulty %d) for a file of %zu bytes\n", what, d,
                 content.size());
    std::abort();
}

std::int32_t streamRule(const std::string& line, std::int32_t previous) {
    std::int32_t value = previous;
    std::istringstream in(line);
    in >> value;
    return value;
}

// The bytes split where their first byte says, as reads of a file split them.
void checkPiecesAndStreams(const std::string& content) {
    ScoreFileRead whole, pieces;
    readScoreLines(content, whole, scoreLineKeep);
    const std::size_t split =
        content.empty() ? 0 : static_cast<unsigned char>(content[0]) * 17 % (content.size() + 1);
    ScoreLineReader reader(pieces, scoreLineKeep);
    if (reader.take(std::string_view(content).substr(0, split)))
        reader.take(std::string_view(content).substr(split));
    reader.finish();
    for (int d = 0; d < 3; ++d) {
        if (whole.lines[d] != pieces.lines[d]) fail("a line read in pieces differs", d, content);
        if (!whole.lines[d]) continue;
        for (const std::int32_t previous : {0, INT_MIN})
            if (parseBestScore(*whole.lines[d], previous) != streamRule(*whole.lines[d], previous))
                fail("a line reads unlike the streams", d, content);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string content(reinterpret_cast<const char*>(data), size);
    checkPiecesAndStreams(content);
    const Read before = readAsAFreshGame(content);

    // -1: a rewrite that sets no new best (a best set earlier, on another
    // run, still asks for one); 0..2: a new best of one point more.
    for (int best = -1; best < 3; ++best) {
        Read game = before;
        if (best >= 0) {
            if (game.numbers[best] == INT_MAX) continue;  // cannot be beaten
            game.numbers[best] += 1;
            game.lines[best] = std::to_string(game.numbers[best]);
        }
        const std::string after = rewrittenScoreFile(content, game.lines);
        const Read back = readAsAFreshGame(after);
        for (int d = 0; d < 3; ++d) {
            if (back.numbers[d] != game.numbers[d]) fail("a number changed", d, content);
            if (back.lines[d] != game.lines[d]) fail("a line changed", d, content);
        }
    }
    return 0;
}
