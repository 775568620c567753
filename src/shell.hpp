// Game shell: start-up in its fixed order, the frame loop with its phases,
// the draw order of every picture and the death sequence.
//
// The phases are two flags: waitingToStart (no run in progress) and
// inMainMenu (while waiting: main menu rather than settings screen). The
// death sequence is a loop of its own inside the iteration in which a run
// ends; it polls no events, so a close request waits until it is over.
#pragma once

struct Game;

// Start-up in its fixed order; leaves the game on the main menu.
void startUp(Game& game);
// One iteration of the frame loop (a death sequence included, when the run
// ends in it). The loop calls it while the window is open; the benchmarks
// call it on their own.
void runFrame(Game& game);
// Both; what `main` and the replay tool run.
int runGame(Game& game);
