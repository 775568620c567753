// The trace mode (index.html?script=NAME): the replay script NAME from the
// page's own folder played on the replay tool's virtual clock, as fast as
// the browser allows, with the page's score store for the replay tool's data
// folder; each picture's trace line goes to the console exactly as
// vantrel-replay prints it, and {"done":true} ends it once the store holds
// the last rewrite. The samples are the core's SampleBuilder's, on a device
// that gives what the replay tool's headless one gives, so the lines are
// the same bytes.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cctype>
#include <optional>
#include <string>

#include "headless.hpp"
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

// The page as the replay tool's headless device: the script's keys on the
// virtual clock, a trace line for every picture, the pictures decoded into
// the screen at the loading and the speakers an output that is there once
// loaded and plays the music when it decodes, heard by nobody.
class TraceDevice final : public Device {
public:
    TraceDevice(Page& page, const replay::Script& script) : page_(page), script_(script) {}

    bool takeEvents(const GameState& game) override {
        return keys_.takeFrame(script_.keysOfFrame(game.iteration + 1));
    }
    Keys keys() override { return keys_.keys(); }
    std::int64_t nowUs() override { return nowUs_; }
    // A batch's last picture alone is drawn (see TraceGame::run).
    void draw(const Frame&) override {}
    void play(const Frame& frame) override {
        info_.musicPlaying = frame.musicPlaying && musicHeard_;
    }
    void show(const GameState& game, const Frame& frame) override {
        info_.timeUs = nowUs_;
        printLine(traceLine(game, frame, info_).c_str());
        ++info_.picture;
        nowUs_ += frameTimeUs;
    }
    std::optional<AssetFacts> load() override {
        info_.audioAvailable = true;
        musicHeard_ = musicWouldPlay(page_.dataDir);
        return loadPictures(page_);
    }
    // The pause after a death passes at once on the virtual clock.
    void hold(std::int64_t us) override { nowUs_ += us; }

    long long pictures() const { return info_.picture; }

private:
    Page& page_;
    const replay::Script& script_;
    replay::ScriptedKeys keys_;
    PictureInfo info_;
    std::int64_t nowUs_ = 0;
    bool musicHeard_ = false;
};

class TraceGame final {
public:
    TraceGame(Page& page, std::string name) : page_(page), name_(std::move(name)) {}

    // The script's text has come.
    void begin(const std::string& text) {
        if (auto error = replay::parseScript(text, script_)) {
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
        // The pictures decoded as the replay tool decodes them, from the PNGs.
        if (!page_.store.ready() || !picturePngsFetched()) return later(20);
        if (!running(game_)) {
            if (!page_.store.settled()) return later(10);
            printLine("{\"done\":true}");
            markDone(1);
            return;
        }
        const double until = emscripten_get_now() + 40.0;
        while (running(game_) && emscripten_get_now() < until)
            stepOnce(game_, frame_, samples_, device_);
        page_.screen.fitCanvas();
        if (frame_.clear) page_.screen.draw(frame_);
        publishState(page_, "trace", game_, device_.pictures());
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
    TraceDevice device_{page_, script_};
    SampleBuilder samples_{device_, &page_.store};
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
