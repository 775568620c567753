// The score file: three text lines, the best scores of easy, medium and
// hard. Its format and the safe ways to read, create and rewrite it, on a
// path, with nothing of the game: the fuzzer and the tests use it alone.
//
// A line is kept as it stands (what the menu shows, odd hand-made content
// included) and read as a number the way `operator>>` reads an int.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <string>

// Where the game keeps the file when it runs from the repository.
constexpr const char* defaultScoreFilePath = "data/score.save";

// The number a line holds, read as `operator>>` reads an int: leading white
// space skipped, optional sign, the longest run of digits, the rest ignored;
// 0 for no digits, clamped to the int range, and `previous` when the line is
// empty or only white space.
std::int32_t parseBestScore(const std::string& line, std::int32_t previous);

// Drops one trailing CR, so a file saved with CR LF line ends reads as LF.
void dropTrailingCarriageReturn(std::string& line);

// The three lines as a read of the file gives them. A line the stream does
// not reach keeps what it held, as getline leaves it.
void readScoreLines(std::istream& in, std::string (&lines)[3]);
// What a rewrite leaves in a file that held `old`: the three lines over the
// start of the old bytes, whose tail after the third line end is never read.
// Reading it back with `readScoreLines` gives the same three lines.
std::string rewrittenScoreFile(const std::string& old, const std::string (&lines)[3]);

// Start-up: opens the probe and creates the file with three "0" lines when
// there is no file at all. Only a plain file is a score file: a named pipe, a
// socket, a device or a folder in its place is one that cannot be read or
// written, and no open of it ever waits.
void createScoreFileIfMissing(std::ifstream& scoreFileProbe,
                              const std::string& path = defaultScoreFilePath);
// The three lines from the file at `path`; a file that cannot be read (or
// is not a plain file) leaves them as they were.
void readScoreFileLines(const std::string& path, std::string (&lines)[3]);
// The three lines written over the file at `path`, as `rewrittenScoreFile`
// says, through a whole new file renamed over the old one where possible.
// Never creates the file, and writes nothing where it is not a plain file.
void rewriteScoreFile(const std::string& path, const std::string (&lines)[3]);
