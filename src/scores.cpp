// Scores. See scores.hpp.
#include "scores.hpp"

#include "game.hpp"
#include "scorefile.hpp"

namespace {

void showLine(Game& game, Difficulty d) {
    game.bestScoreTexts[d].setString(game.bestScoreLines[d]);
    ++game.bestScoreTextsSet;
}

}  // namespace

void readScoreFile(Game& game) {
    // A text is given its line only when the line changed: giving it a
    // string converts the whole line and lays the text out anew, and the
    // menu reads the file every frame (a line of a megabyte cost half a
    // second a frame). Each text shows its line from the start (both empty)
    // and wherever a line is set, so an unchanged line is already shown.
    std::string lines[3] = {game.bestScoreLines[0], game.bestScoreLines[1], game.bestScoreLines[2]};
    readScoreFileLines(game.scoreFile, lines);
    for (Difficulty d = 0; d < 3; ++d) {
        if (lines[d] != game.bestScoreLines[d]) {
            game.bestScoreLines[d].swap(lines[d]);
            showLine(game, d);
        }
    }
    for (int d = 0; d < 3; ++d)
        game.bestScores[d] = parseBestScore(game.bestScoreLines[d], game.bestScores[d]);
}

void recordRunScore(Game& game) {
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

void writeScoreFile(Game& game) { rewriteScoreFile(game.scoreFile, game.bestScoreLines); }
