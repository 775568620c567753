// Test support: runs the replay tool on a script in a scratch copy of the
// game's data/ folder and hands back every picture's trace.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

// A fresh directory holding a copy of data/ (without any score file).
fs::path scratchGameDir();

struct ReplayOptions {
    // Runs on the scratch dir before the game starts (edit data/ here).
    std::function<void(const fs::path& gameDir)> prepare;
    std::vector<long long> shots;            // pictures to save
    std::map<std::string, std::string> env;  // extra environment
    std::vector<std::string> args = {};      // options before the script
    bool withoutDisplay = false;             // DISPLAY unset: no X server to be had
    // An X server of this size (WIDTHxHEIGHTxDEPTH) for this run: the test
    // command's shared one when it is of that size, else a private one. A
    // window's run costs its pixels in the software renderer, and most runs
    // look at the trace, not at the pictures.
    std::string screen = {};
    // Set on the one run made again after LeakSanitizer's tracer died.
    bool tracerRetried = false;
};

// The small screen for runs in a window that look at no picture, or at one
// only as a whole: a thirty-sixth of the full screen's pixels. Every draw
// of the game's still runs, scaled down; at 640 x 360 the software renderer
// still took two thirds of a kept trace's time in a window.
constexpr const char* smallScreen = "320x180x24";

struct Replay {
    int status = -1;
    std::vector<json> pictures;
    std::string errors;  // the tool's standard error
    fs::path dir;        // the scratch game dir, with data/ and shots/

    // Every picture displayed in one iteration of the frame loop.
    std::vector<const json*> ofIteration(long long iteration) const;
    // The last picture of an iteration: its frame as displayed.
    const json& frame(long long iteration) const;
    fs::path shot(long long picture) const;
};

Replay runReplay(const std::string& script, const ReplayOptions& options = {});

// Runs a shell command; returns its exit status.
int shell(const std::string& command);
std::string readFile(const fs::path& path);
void writeFile(const fs::path& path, const std::string& content);

// Every text of at most `most` of the pieces one after another, the empty
// one first: for tables of every short input of a set of odd bytes.
std::vector<std::string> everyJoining(const std::vector<std::string>& pieces, int most);

// Changes into a scratch game dir for the life of the object, for tests that
// build the game's objects in this process.
class InScratchDir {
public:
    InScratchDir();
    ~InScratchDir();
    const fs::path& dir() const { return dir_; }

private:
    fs::path dir_;
    fs::path previous_;
};
