// The score file: three text lines, the best scores of easy, medium and
// hard. Its safe ways to be read, created and rewritten, on a path, through
// the file-system interface (files.hpp); what its lines mean is the rules'
// (core/scores.hpp). The fuzzer and the tests use it alone.
#pragma once

#include <string>

#include "files.hpp"
#include "game.hpp"

// Where the game keeps the file when it runs from the repository.
constexpr const char* defaultScoreFilePath = "data/score.save";

// What a rewrite leaves in a file that held `old`: the three lines over the
// start of the old bytes, whose tail after the third line end is never read.
// Reading it back gives the same three lines.
std::string rewrittenScoreFile(const std::string& old, const std::string (&lines)[3]);

// Start-up: opens the probe and creates the file with three "0" lines when
// there is no file at all. Only a plain file is a score file: a named pipe, a
// socket, a device or a folder in its place is one that cannot be read or
// written, and no open of it ever waits. The probe holds the file open until
// the game ends.
void createScoreFileIfMissing(OpenFile& scoreFileProbe,
                              const std::string& path = defaultScoreFilePath);
// The three lines as a read of the file at `path` gives them; a file that
// cannot be read (or is not a plain file) gives none.
ScoreFileRead readScoreFileLines(const std::string& path);
// The three lines written over the file at `path`, as `rewrittenScoreFile`
// says, through a whole new file renamed over the old one where possible.
// Never creates the file, and writes nothing where it is not a plain file.
void rewriteScoreFile(const std::string& path, const std::string (&lines)[3]);
