// Scores: the best score of each difficulty, the rule for a new best, and
// the score file "data/score.save": three text lines, easy, medium, hard.
//
// A difficulty has two values: the line (what the menu shows and what is
// written back, odd hand-made content included) and the number (what a run
// is compared with). Reading sets both from the same line; a new best sets
// both from the run.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <string>

extern const char* const scoreFilePath;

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

struct Game;

// Start-up: opens the probe and creates the file with three "0" lines when
// there is no file at all.
void createScoreFileIfMissing(std::ifstream& scoreFileProbe);
// Every waiting frame: lines, texts and numbers from the file.
void readScoreFile(Game& game);
// The frame a run ends: a new best for the difficulty in effect?
void recordRunScore(Game& game);
// The end of a death sequence that set a new best: the three lines, in place.
void writeScoreFile(Game& game);
