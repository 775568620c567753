// The game played in the page: the rules stepped on the display's
// animation frames, sixty steps a second of real time (see step_clock.hpp),
// each step's picture drawn, its sounds played, a new best stored.
//
// The same three calls as runGame (src/core/loop.hpp) make each step; the
// loop itself cannot be runGame's, since a page must give the browser back
// its thread between pictures.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>
#include <optional>

#include "loop.hpp"
#include "page.hpp"
#include "step_clock.hpp"

namespace {

class PlayGame final : public Backend {
public:
    explicit PlayGame(Page& page) : page_(page) {}

    Sample sample(const GameState& game) override {
        Sample s;
        // No window to close and no Escape to quit by: in a browser the
        // player leaves by leaving the page, and Escape leaves full screen.
        s.keys = page_.input.sample();
        s.nowUs = nowUs_;
        if (readsScoreFile(game)) s.scoreFile = page_.store.read();
        s.assets = std::move(assets_);
        assets_.reset();
        return s;
    }

    void present(const GameState& game, const Frame& frame) override {
        if (frame.storeScores) page_.store.store(frame.scoreLines);
        // Start-up's second picture: every glyph first, unseen.
        if (game.iteration < 0 && !frame.loadAssets) page_.screen.warmUp(game);
        page_.screen.draw(frame);
        page_.speakers.play(frame);
        // The loading waits for the next refresh, so that "Loading..." is
        // on the screen while it runs.
        if (frame.loadAssets) loadPending_ = true;
        ++pictures_;
        publishState(page_, "play", game, pictures_);
    }

    // At every animation frame of the page.
    bool refresh(double timeMs) {
        if (startMs_ < 0) startMs_ = timeMs;
        // A page resized or turned full screen: the canvas is new and empty.
        if (page_.screen.fitCanvas()) page_.screen.draw(frame_);
        page_.speakers.feed();
        if (loadPending_) {
            // The stored scores must be in before the file is made.
            if (!page_.store.ready() || !browserDecodesDone()) return true;
            assets_ = takeBrowserPictures(page_);
            page_.store.createIfMissing();
            loadPending_ = false;
            return true;
        }
        if (clock_.due(timeMs)) {
            nowUs_ = static_cast<std::int64_t>((timeMs - startMs_) * 1000.0);
            const Sample s = sample(game_);
            step(game_, s, frame_);
            present(game_, frame_);
            if (frame_.holdUs > 0) clock_.hold(static_cast<double>(frame_.holdUs) / 1000.0);
        }
        // Once the menu is up, a little more each refresh: the speakers first
        // (the page's audio waits for the first press anyway), then the
        // glyphs of the strings the texts take later.
        if (game_.iteration >= 1) {
            if (!page_.speakers.opened())
                page_.speakers.open(page_.dataDir);
            else
                page_.screen.warmUpLater();
        }
        return running(game_);
    }

private:
    Page& page_;
    GameState game_;
    Frame frame_;
    StepClock clock_;
    std::optional<AssetFacts> assets_;
    bool loadPending_ = false;
    double startMs_ = -1.0;
    std::int64_t nowUs_ = 0;
    long long pictures_ = 0;
};

EM_BOOL onAnimationFrame(double timeMs, void* user) {
    return static_cast<PlayGame*>(user)->refresh(timeMs) ? EM_TRUE : EM_FALSE;
}

}  // namespace

void startPlay(Page& page) {
    // Lives as long as the page: the browser keeps calling it.
    startBrowserDecodes(page);
    auto* game = new PlayGame(page);
    emscripten_request_animation_frame_loop(onAnimationFrame, game);
}
