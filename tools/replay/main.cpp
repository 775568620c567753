// vantrel-replay: plays the real game frame by frame from a script, on
// virtual time and as fast as the machine allows, and prints one JSON line
// per displayed picture.
//
//   vantrel-replay [--window] [--realtime[=sfml]] [--data DIR] [--shots DIR --shot N[,N...]] SCRIPT
//
// Without a window by default: the rules need no screen, and the trace is
// the same with one (--window), which the screenshots (--shots) and the
// real clock (--realtime) imply.
//
// --realtime runs the script on the real clock, paced as the game paces
// itself, and adds "t" (seconds since the tool started) and "lateUs" to
// every line; the benchmarks measure the game through it. --realtime=sfml
// paces with SFML's own limiter instead, the way the game once did: the
// baseline the pacer is measured against.
//
// --data DIR reads the assets and the score file from DIR instead of looking
// for them as the game does.
//
// Runs in the current directory like the game (assets under data/), and
// like the game keeps the best run of each difficulty beside the score file
// when a script's run sets a new best. Exit status 0 when the game's loop
// ended, 2 for a bad command line or script.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>
#include <string>

#include "display.hpp"
#include "files.hpp"
#include "places.hpp"
#include "ranges.hpp"
#include "replay_backend.hpp"
#include "script.hpp"
#include "sessions.hpp"

namespace {

int usage(const std::string& problem) {
    std::cerr << "vantrel-replay: " << problem << "\n"
              << "usage: vantrel-replay [--window] [--realtime[=sfml]] [--data DIR] [--shots DIR "
                 "--shot N[,N...]] SCRIPT\n";
    return 2;
}

bool parseShots(const std::string& list, std::set<long long>& shots) {
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        const std::string item =
            list.substr(start, comma == std::string::npos ? comma : comma - start);
        if (item.empty() || item.size() > 12 ||
            item.find_first_not_of("0123456789") != std::string::npos)
            return false;
        shots.insert(std::stoll(item));
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::string shotsDir;
    std::set<long long> shots;
    std::string scriptPath;
    std::string dataDir;  // empty: found as the game finds it
    replay::Clock clock = replay::Clock::virtualTime;
    bool window = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--window") {
            window = true;
        } else if (arg == "--realtime") {
            clock = replay::Clock::pacer;
        } else if (arg == "--realtime=sfml") {
            clock = replay::Clock::sfmlLimiter;
        } else if (arg == "--data" && i + 1 < argc) {
            dataDir = argv[++i];
        } else if (arg == "--shots" && i + 1 < argc) {
            shotsDir = argv[++i];
        } else if (arg == "--shot" && i + 1 < argc) {
            if (!parseShots(argv[++i], shots))
                return usage("bad picture list \"" + std::string(argv[i]) + "\"");
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usage("unknown option " + arg);
        } else if (scriptPath.empty()) {
            scriptPath = arg;
        } else {
            return usage("more than one script given");
        }
    }
    if (scriptPath.empty()) return usage("no script given");
    if (shots.empty() != shotsDir.empty()) return usage("--shots and --shot go together");

    // Read whole, bounded, before anything runs; only a plain file is read
    // (a pipe would wait for a writer, a folder or a device is no script).
    // A recording in place of a script is played and checked.
    std::optional<Recording> recording;
    replay::Script script;
    {
        std::string problem;
        std::optional<std::string> bytes;
        if (scriptPath != "-") {
            bytes = readPlainFile(scriptPath, ranges::mostRecordingBytes, problem);
            if (!bytes) {
                std::cerr << "vantrel-replay: " << scriptPath << ": " << problem << "\n";
                return 2;
            }
        }
        if (bytes && looksLikeRecording(*bytes)) {
            recording = Recording::parse(std::move(*bytes), problem);
            if (!recording) {
                std::cerr << "vantrel-replay: " << scriptPath << ": " << problem << "\n";
                return 2;
            }
        } else {
            if (auto error = bytes ? replay::parseScript(*bytes, script)
                                   : replay::parseScript(std::cin, script)) {
                std::cerr << "vantrel-replay: " << scriptPath << ": line " << error->line << ": "
                          << error->message << "\n";
                return 2;
            }
        }
    }

    // A big buffer: the trace is most of what this tool does.
    static char traceBuffer[1 << 20];
    std::setvbuf(stdout, traceBuffer, _IOFBF, sizeof traceBuffer);

    replay::Settings settings;
    settings.script = &script;
    if (recording) settings.recording = &*recording;
    settings.clock = clock;
    settings.output = window || !shots.empty() || clock != replay::Clock::virtualTime
                          ? replay::Output::window
                          : replay::Output::headless;
    if (!dataDir.empty()) {
        settings.dataDir = dataDir;
        settings.scoreFile = dataDir + "/score.save";
    } else {
        const Places places = settlePlaces("vantrel-replay");
        settings.dataDir = places.dataDir;
        settings.scoreFile = places.scoreFile;
    }
    if (settings.output == replay::Output::window) {
        const std::string noWindow = displayProblem();
        if (!noWindow.empty()) {
            std::cerr << "vantrel-replay: cannot open a window: " << noWindow << "\n";
            return 1;
        }
    }
    int status = 0;
    {
        replay::ReplayBackend backend(settings);
        backend.traceTo(stdout);
        if (!shots.empty()) backend.shootInto(shotsDir, shots);
        auto game = std::make_unique<GameState>(recording ? recording->start() : GameState());
        if (recording) {
            backend.run(*game);  // a recording writes no score, so no best run
        } else {
            BestRunKeeper bestRuns(settings.scoreFile, VANTREL_VERSION);
            backend.run(*game, {&bestRuns});
        }
        std::fflush(stdout);
        if (backend.disagreedAt()) {
            std::cerr << "vantrel-replay: " << disagreement(*backend.disagreedAt()) << "\n";
            status = 3;
        }
    }
    std::fflush(stdout);
    return status;
}
