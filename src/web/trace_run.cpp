// The trace mode (index.html?script=NAME): the replay script NAME from the
// page's own folder played on the replay tool's virtual clock, as fast as
// the browser allows, with the page's score store for the replay tool's data
// folder; each picture's trace line goes to the console exactly as
// vantrel-replay prints it, and {"done":true} ends it once the store holds
// the last rewrite. The keys, the clock, the reads of the score file and
// the assets' facts go into each sample as the replay back-end puts them
// (tools/replay/replay_backend.cpp, headless), so the lines are the same
// bytes; the speakers are the headless back-end's too: an output that is
// there once loaded and plays the music when it decodes, heard by nobody.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cctype>
#include <optional>
#include <sstream>
#include <string>

#include "assets.hpp"
#include "loop.hpp"
#include "page.hpp"
#include "script.hpp"
#include "trace.hpp"

namespace {

// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, printLine, (const char* line), { console.log(UTF8ToString(line)); });
EM_JS(void, printProblem, (const char* line), { console.error(UTF8ToString(line)); });
EM_JS(void, markDone, (int ok), {
    var state = window.vantrel || (window.vantrel = {});
    state.done = ok != 0;
});
// clang-format on

class TraceGame final : public Backend {
public:
    TraceGame(Page& page, std::string name) : page_(page), name_(std::move(name)) {}

    Sample sample(const GameState& game) override {
        Sample s;
        if (readsEvents(game)) s.quit = keys_.takeFrame(script_.keysOfFrame(game.iteration + 1));
        s.keys = keys_.keys();
        s.nowUs = nowUs_;
        if (readsScoreFile(game)) s.scoreFile = page_.store.read();
        s.assets = std::move(assets_);
        assets_.reset();
        return s;
    }

    void present(const GameState& game, const Frame& frame) override {
        if (frame.storeScores) page_.store.store(frame.scoreLines);
        info_.musicPlaying = frame.musicPlaying && musicHeard_;
        info_.timeUs = nowUs_;
        printLine(traceLine(game, frame, info_).c_str());
        ++info_.picture;
        nowUs_ += frameTimeUs;
        if (frame.loadAssets) {
            assets_ = loadPictures(page_);
            info_.audioAvailable = true;
            musicHeard_ = musicDecodes(assetPath(page_.dataDir, "background.ogg"));
            page_.store.createIfMissing();
        }
        // The pause after a death passes at once on the virtual clock.
        if (frame.holdUs > 0) nowUs_ += frame.holdUs;
    }

    // The script's text has come.
    void begin(const std::string& text) {
        std::istringstream in(text);
        if (auto error = replay::parseScript(in, script_)) {
            fail(name_ + ": line " + std::to_string(error->line) + ": " + error->message);
            return;
        }
        waitOrRun();
    }

    void fail(const std::string& why) {
        printProblem(("vantrel: " + why).c_str());
        markDone(0);
    }

    // A batch of steps, then the browser's turn (the page draws the batch's
    // last picture), until the game ends and the store holds its scores.
    void waitOrRun() {
        if (!page_.store.ready()) return later(20);
        if (!running(game_)) {
            if (!page_.store.settled()) return later(10);
            printLine("{\"done\":true}");
            markDone(1);
            return;
        }
        const double until = emscripten_get_now() + 40.0;
        while (running(game_) && emscripten_get_now() < until) {
            const Sample s = sample(game_);
            step(game_, s, frame_);
            present(game_, frame_);
        }
        page_.screen.fitCanvas();
        if (frame_.clear) page_.screen.draw(frame_);
        publishState(page_, "trace", game_, info_.picture);
        later(0);
    }

private:
    void later(int ms) {
        emscripten_set_timeout([](void* self) { static_cast<TraceGame*>(self)->waitOrRun(); }, ms,
                               this);
    }

    Page& page_;
    std::string name_;
    replay::Script script_;
    GameState game_;
    Frame frame_;
    PictureInfo info_;
    replay::ScriptedKeys keys_;
    std::int64_t nowUs_ = 0;
    std::optional<AssetFacts> assets_;
    bool musicHeard_ = false;
};

// Only a file of the page's own folder: a plain name, no path, no address.
bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 200 || name[0] == '.') return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
            return false;
    return true;
}

}  // namespace

void startTrace(Page& page, const std::string& scriptName) {
    auto* game = new TraceGame(page, scriptName);
    if (!plainName(scriptName)) {
        game->fail("\"" + scriptName + "\" is not the name of a script in the page's folder");
        return;
    }
    emscripten_async_wget_data(
        scriptName.c_str(), game,
        [](void* self, void* data, int size) {
            static_cast<TraceGame*>(self)->begin(
                std::string(static_cast<const char*>(data), static_cast<std::size_t>(size)));
        },
        [](void* self) { static_cast<TraceGame*>(self)->fail("the script could not be fetched"); });
}
