// Scores. See scores.hpp.
#include "scores.hpp"

#include <algorithm>
#include <cstdint>

#include "game.hpp"

std::int32_t parseBestScore(std::string_view line, std::int32_t previous) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t at = 0;
    while (at < line.size() && space(line[at])) ++at;
    // A line of white space holds no field at all: the stream fails before
    // it reads a number and leaves the value as it was.
    if (at == line.size()) return previous;
    const bool negative = line[at] == '-';
    if (negative || line[at] == '+') ++at;
    // Anything but a digit ends the number, and no digit at all reads as 0.
    // Held just past the int range, so that a line of any length cannot
    // overflow and a line past either end reads as that end.
    constexpr std::int64_t past = std::int64_t{INT32_MAX} + 1;
    std::int64_t value = 0;
    for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at)
        value = std::min(value * 10 + (line[at] - '0'), past);
    return static_cast<std::int32_t>(
        std::clamp(negative ? -value : value, std::int64_t{INT32_MIN}, std::int64_t{INT32_MAX}));
}

ScoreLineReader::ScoreLineReader(ScoreFileRead& read, std::size_t keep) : read_(read), keep_(keep) {
    read_.taken = true;
    for (auto& line : read_.lines) line.reset();
}

bool ScoreLineReader::take(std::string_view bytes) {
    for (const char c : bytes) {
        if (line_ == 3) break;
        if (c == '\n') {
            keepLine();
            line_ += 1;
            text_.clear();
            cut_ = false;
        } else if (text_.size() < keep_) {
            text_ += c;
        } else {
            cut_ = true;
        }
    }
    return line_ < 3;
}

void ScoreLineReader::finish() {
    // The end gives the line it cuts short, or an empty one when the bytes
    // end just after a line end (getline on a stream that has not yet seen
    // its end); the lines after it are not reached.
    if (line_ == 3) return;
    keepLine();
    line_ = 3;
}

void ScoreLineReader::keepLine() {
    // A file saved with CR LF line ends reads as LF.
    if (!cut_ && !text_.empty() && text_.back() == '\r') text_.pop_back();
    read_.lines[line_] = text_;
}

void readScoreLines(std::string_view bytes, ScoreFileRead& read, std::size_t keep) {
    ScoreLineReader reader(read, keep);
    reader.take(bytes);
    reader.finish();
}

namespace {

void showLine(GameState& game, Difficulty d) {
    game.bestScoreTexts[d].string = game.bestScoreLines[d];
}

}  // namespace

void readScoreFile(GameState& game, const ScoreFileRead& read) {
    for (int d = 0; d < 3; ++d)
        if (read.lines[d]) game.bestScoreLines[d] = *read.lines[d];
    for (Difficulty d = 0; d < 3; ++d)
        if (game.bestScoreTexts[d].string != game.bestScoreLines[d]) showLine(game, d);
    for (int d = 0; d < 3; ++d)
        game.bestScores[d] = parseBestScore(game.bestScoreLines[d], game.bestScores[d]);
}

void recordRunScore(GameState& game) {
    const Difficulty d = game.difficulty;
    if (game.score > game.bestScores[d]) {
        game.bestScores[d] = game.score;
        // The line is written from `score` itself, not from `scoreString`:
        // that string is a frame old, and a point scored in the frame of the
        // hit would otherwise be celebrated but not stored.
        game.bestScoreLines[d] = std::to_string(game.score);
        showLine(game, d);
        game.bestScoresChanged = true;
        game.newHighScore = true;
    } else {
        game.newHighScore = false;
    }
}
