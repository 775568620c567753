// Scores. See scores.hpp.
#include "scores.hpp"

#include "game.hpp"
#include "scorefile.hpp"

void readScoreFile(Game& game) {
    readScoreFileLines(game.scoreFile, game.bestScoreLines);
    for (int d = 0; d < 3; ++d) game.bestScoreTexts[d].setString(game.bestScoreLines[d]);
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
        game.bestScoreTexts[d].setString(game.bestScoreLines[d]);
        game.bestScoresChanged = true;
        game.newHighScore = true;
    } else {
        game.newHighScore = false;
    }
}

void writeScoreFile(Game& game) { rewriteScoreFile(game.scoreFile, game.bestScoreLines); }
