// Scores. See scores.hpp.
#include "scores.hpp"

#include <sstream>

#include "game.hpp"

std::int32_t parseBestScore(const std::string& line, std::int32_t previous) {
    // The stream's own rules are the file format's rules, so let it decide.
    std::int32_t value = previous;
    std::istringstream in(line);
    in >> value;
    return value;
}

void readScoreLines(std::istream& in, ScoreFileRead& read, std::size_t keep) {
    read.taken = true;
    for (auto& line : read.lines) {
        line.reset();
        // As getline: a read that starts on a stream already at its end (the
        // line before ran up to it) or failed changes nothing; one that starts
        // before the end and finds nothing gives an empty line and fails.
        if (!in.good()) continue;
        std::string text;
        bool any = false, cut = false;
        for (;;) {
            const int c = in.get();
            if (c == std::char_traits<char>::eof()) {
                // get() has set both eof and fail; getline sets fail only
                // when it took nothing.
                in.clear(any ? std::ios::eofbit : std::ios::eofbit | std::ios::failbit);
                break;
            }
            any = true;
            if (c == '\n') break;
            if (text.size() < keep)
                text += static_cast<char>(c);
            else
                cut = true;
        }
        // A file saved with CR LF line ends reads as LF.
        if (any && !cut && !text.empty() && text.back() == '\r') text.pop_back();
        line = text;
    }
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
