// Scores. See scores.hpp.
#include "scores.hpp"

#include <locale>
#include <string>

#include "game.hpp"
#include "scorefile.hpp"

namespace {

void showLine(Game& game, Difficulty d) {
    game.bestScoreTexts[d].setString(game.bestScoreLines[d]);
    ++game.bestScoreTextsSet;
}

// Whether the text holds `line` as giving it the line would make it: one
// character per byte, the bytes past ASCII through the locale as SFML takes
// them. Much cheaper than giving it: nothing is converted or laid out.
bool holds(const sf::Text& text, const std::string& line) {
    const sf::String& held = text.getString();
    if (held.getSize() != line.size()) return false;
    const std::locale locale;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(line[i]);
        const sf::Uint32 expected = byte < 0x80 ? byte : sf::Utf32::decodeAnsi(line[i], locale);
        if (held[i] != expected) return false;
    }
    return true;
}

}  // namespace

void readScoreFile(Game& game) {
    readScoreFileLines(game.scoreFile, game.bestScoreLines);
    // A text is given its line only when it does not hold it already: giving
    // it a string converts the whole line and lays the text out anew, and
    // the menu reads the file every frame (a line of a megabyte cost half a
    // second a frame).
    for (Difficulty d = 0; d < 3; ++d)
        if (!holds(game.bestScoreTexts[d], game.bestScoreLines[d])) showLine(game, d);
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
