// Scores: the best of each difficulty, the rule for a new best, and what a
// read of the score file gives. The file itself (where it is, how it is read
// and written safely) is the back-end's; the rules see its lines.
//
// A line is kept as it stands (what the menu shows, odd hand-made content
// included) and read as a number the way `operator>>` reads an int.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

struct GameState;
struct ScoreFileRead;

// The number a line holds, read as `operator>>` reads an int: leading white
// space skipped, optional sign, the longest run of digits, the rest ignored;
// 0 for no digits, clamped to the int range, and `previous` when the line is
// empty or only white space.
std::int32_t parseBestScore(const std::string& line, std::int32_t previous);

// The three lines a read of the file's bytes gives, as getline gives them:
// a line the read does not reach keeps what it held (is left empty in
// `read`). A line that ends in CR LF reads without its CR. Only the first
// `keep` bytes of a line are kept: a best has at most ten digits, and what
// the menu shows of a longer line is its start.
void readScoreLines(std::istream& in, ScoreFileRead& read, std::size_t keep);

// The most of a line that a read keeps. A best has at most ten digits; a
// longer line is shown (and kept) by its start, so a line of any length
// costs the same to read, to hold and to show.
constexpr std::size_t scoreLineKeep = 128;

// A waiting frame's read of the score file: lines, texts and numbers.
void readScoreFile(GameState& game, const ScoreFileRead& read);
// The end of a run: a score above the best of its difficulty is a new best.
void recordRunScore(GameState& game);
