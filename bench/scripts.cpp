// Writes the benchmark's replay scripts, flown by the test pilot on virtual
// time so they steer through the real gaps:
//
//   vantrel-bench-scripts OUTDIR RUN_SECONDS SESSION_SECONDS
//
//   menu.txt     RUN_SECONDS of the main menu
//   run.txt      a run of RUN_SECONDS with flips and a rising score
//   session.txt  SESSION_SECONDS of play: runs, deaths, the settings screen
//
// Runs where the game's data/ is, with a display, like the replay tool.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "pilot.hpp"

namespace {

// The iterations a script lasts: the sum of its counts.
long long framesOf(const std::string& script) {
    long long n = 0;
    std::size_t at = 0;
    while (at < script.size()) {
        n += std::atoll(script.c_str() + at);
        at = script.find('\n', at);
        if (at == std::string::npos) break;
        ++at;
    }
    return n;
}

bool writeScript(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: vantrel-bench-scripts OUTDIR RUN_SECONDS SESSION_SECONDS\n";
        return 2;
    }
    const std::string dir = argv[1];
    const long long runFrames = std::atoll(argv[2]) * 60;
    const long long sessionFrames = std::atoll(argv[3]) * 60;

    // The pilot presses Space in the first iteration and flies on until the
    // frame count, never aiming to die: a whole run of that length.
    const PilotRun run = flyThroughGaps("", 1 << 30, runFrames, false);
    if (run.died)
        std::cerr << "vantrel-bench-scripts: the pilot died after " << run.iterations
                  << " frames; the run is shorter\n";

    // One run that sets a best and ends in a wall, then the menus. Only the
    // first run of a process meets the gaps the pilot saw; the later copies
    // die wherever they die, which is just as good for the session: flips,
    // points, deaths, new fields and rewrites of the score file.
    const PilotRun dying = flyThroughGaps("", 12, 60 * 60, true);
    const std::string round = dying.script +
                              "120 -\n"
                              "1 return\n40 -\n1 down\n15 -\n1 left\n15 -\n1 right\n15 -\n"
                              "1 backspace\n60 -\n";
    std::string session;
    while (framesOf(session) < sessionFrames) session += round;

    const bool ok = writeScript(dir + "/menu.txt", std::to_string(runFrames) + " -\n") &&
                    writeScript(dir + "/run.txt", run.script) &&
                    writeScript(dir + "/session.txt", session);
    std::printf("run: %lld frames, score %d; session: %lld frames\n", framesOf(run.script),
                run.score, framesOf(session));
    return ok ? 0 : 1;
}
