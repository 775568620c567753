// Scores. See scores.hpp.
#include "scores.hpp"

#include "shell.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <sstream>

const char* const scoreFilePath = "data/score.save";

std::int32_t parseBestScore(const std::string& line, std::int32_t previous) {
    // The stream's own rules are the file format's rules, so let it decide.
    std::int32_t value = previous;
    std::istringstream in(line);
    in >> value;
    return value;
}

void dropTrailingCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

void createScoreFileIfMissing(std::ifstream& scoreFileProbe) {
    scoreFileProbe.open(scoreFilePath, std::ios::in);
    if (!scoreFileProbe.good()) {
        // Create the file only when there is none. A file that exists but
        // cannot be read (no permission, a directory in its place) keeps what
        // it holds: emptying it would lose the player's bests. O_EXCL makes
        // "there is none" and "create it" one step, and never follows a link.
        const int fd = ::open(scoreFilePath, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            static const char fresh[] = "0\n0\n0\n";
            ssize_t written = ::write(fd, fresh, sizeof fresh - 1);
            (void)written;  // a failed write leaves a short file; reads cope
            ::close(fd);
        }
    }
    scoreFileProbe.seekg(0);
}

void readScoreFile(Game& game) {
    std::ifstream file(scoreFilePath, std::ios::in);
    for (std::string& line : game.bestScoreLines) {
        // A failed read leaves the line as it was, as getline does.
        if (std::getline(file, line, '\n')) dropTrailingCarriageReturn(line);
    }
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

void writeScoreFile(Game& game) {
    // Opened for update: never created, never truncated. A file removed while
    // the game ran stays removed, and the new best lives in memory only.
    std::fstream file(scoreFilePath, std::ios::in | std::ios::out);
    if (!file.is_open()) return;
    // All three lines go out in one write, so a kill cannot leave a file
    // whose first line is new and whose second is the old first line's tail.
    std::string lines;
    for (const std::string& line : game.bestScoreLines) lines += line + '\n';
    file.write(lines.data(), static_cast<std::streamsize>(lines.size()));
    file.flush();
}
