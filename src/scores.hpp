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
#include <string>

extern const char* const scoreFilePath;

// The number a line holds, read as `operator>>` reads an int: leading white
// space skipped, optional sign, the longest run of digits, the rest ignored;
// 0 for no digits, clamped to the int range, and `previous` when the line is
// empty or only white space.
std::int32_t parseBestScore(const std::string& line, std::int32_t previous);

// Drops one trailing CR, so a file saved with CR LF line ends reads as LF.
void dropTrailingCarriageReturn(std::string& line);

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
