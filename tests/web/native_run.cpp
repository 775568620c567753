// Recordings the desktop makes, for the browser tests to drop on the page:
// a replay script played as vantrel-replay plays it (headless, on the
// virtual clock, the score file and the assets in DATA), the whole session
// recorded as `vantrel --record FILE` records it, and the best run of a new
// best kept beside the score file by the keeper the game itself runs.
//
//   web_native_run SCRIPT DATA RECORDING
//
// Status 0 when the session was recorded, 2 for a bad command line or script.
#include <fstream>
#include <iostream>
#include <memory>

#include "replay_backend.hpp"
#include "script.hpp"
#include "sessions.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: web_native_run SCRIPT DATA RECORDING\n";
        return 2;
    }
    replay::Script script;
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "web_native_run: cannot read " << argv[1] << "\n";
        return 2;
    }
    if (auto error = replay::parseScript(in, script)) {
        std::cerr << "web_native_run: " << argv[1] << ": line " << error->line << ": "
                  << error->message << "\n";
        return 2;
    }
    replay::Settings settings;
    settings.script = &script;
    settings.dataDir = argv[2];
    settings.scoreFile = settings.dataDir + "/score.save";
    replay::ReplayBackend backend(settings);
    auto game = std::make_unique<GameState>();
    SessionRecorder recorder(argv[3], *game, VANTREL_VERSION);
    if (!recorder.ok()) {
        std::cerr << "web_native_run: cannot record to " << argv[3] << ": " << recorder.problem()
                  << "\n";
        return 2;
    }
    BestRunKeeper bestRuns(settings.scoreFile, VANTREL_VERSION);
    backend.run(*game, {&bestRuns, &recorder});
    recorder.close(*game);
    return 0;
}
