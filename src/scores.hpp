// Scores: the best score of each difficulty and the rule for a new best,
// kept in the score file (see scorefile.hpp).
//
// A difficulty has two values: the line (what the menu shows and what is
// written back) and the number (what a run is compared with). Reading sets
// both from the same line; a new best sets both from the run.
#pragma once

struct Game;

// Every waiting frame: lines, texts and numbers from the file.
void readScoreFile(Game& game);
// The frame a run ends: a new best for the difficulty in effect?
void recordRunScore(Game& game);
// The end of a death sequence that set a new best: the three lines back.
void writeScoreFile(Game& game);
