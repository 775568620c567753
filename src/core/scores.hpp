// Scores: the best of each difficulty, the rule for a new best, and what a
// read of the score file gives. The file itself (where it is, how it is read
// and written safely) is the back-end's; the rules see its lines.
//
// A line is kept as it stands (what the menu shows, odd hand-made content
// included) and read as a number the way `operator>>` reads an int in the C
// locale (the rule the game has always had, written out here so that no
// build needs the streams).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct GameState;
struct ScoreFileRead;

// The number a line holds, read as `operator>>` reads an int: leading white
// space skipped, optional sign, the longest run of digits, the rest ignored;
// 0 for no digits, clamped to the int range, and `previous` when the line is
// empty or only white space.
// White space is the C locale's (space, tab, LF, VT, FF, CR).
std::int32_t parseBestScore(std::string_view line, std::int32_t previous);

// The three lines of the file's bytes as getline gives them, fed a piece at
// a time, so a file with a huge line costs no more memory than any other: a
// line the bytes do not reach keeps what it held (is left empty in `read`);
// bytes that end just after a line end give one more line, empty. A line
// that ends in CR LF reads without its CR. Only the first `keep` bytes of a
// line are kept: a best has at most ten digits, and what the menu shows of
// a longer line is its start.
class ScoreLineReader {
public:
    // Empties `read`'s lines and marks it taken; it is filled as bytes come.
    ScoreLineReader(ScoreFileRead& read, std::size_t keep);
    // The next bytes of the file; false once the three lines are read, when
    // no further byte changes anything.
    bool take(std::string_view bytes);
    // The end of the file: the line it cuts short is read as it stands.
    void finish();

private:
    void keepLine();

    ScoreFileRead& read_;
    std::size_t keep_;
    int line_ = 0;  // the line the next byte belongs to; 3 when all are read
    std::string text_;
    bool cut_ = false;  // the line is longer than `keep_`
};

// All of a file's bytes at once.
void readScoreLines(std::string_view bytes, ScoreFileRead& read, std::size_t keep);

// The most of a line that a read keeps. A best has at most ten digits; a
// longer line is shown (and kept) by its start, so a line of any length
// costs the same to read, to hold and to show.
constexpr std::size_t scoreLineKeep = 128;

// A waiting frame's read of the score file: lines, texts and numbers.
void readScoreFile(GameState& game, const ScoreFileRead& read);
// The end of a run: a score above the best of its difficulty is a new best.
void recordRunScore(GameState& game);
