// A pilot that flies the real game in this process, through the same seam as
// the replay tool, steering each frame for the middle of the next gap, and
// writes down what it pressed as a replay script. The gaps never change
// (rand is never seeded), so the script flies the same way in the tool.
#pragma once

#include <string>

struct PilotRun {
    std::string script;  // the whole run as a replay script
    int score = 0;       // the score when the pilot stopped
    long long iterations = 0;
    bool died = false;
};

// Plays `prefix` (a replay script, e.g. a trip through the settings), then
// starts a run and steers until `targetScore` points or `maxIterations`.
// With `dieAfter`, it then lets the craft drift into a wall.
PilotRun flyThroughGaps(const std::string& prefix, int targetScore, long long maxIterations,
                        bool dieAfter);
