// What the page gives the game, whichever way it runs: the screen, the
// speakers, the keys and the score store, made once in main; the assets'
// loading as both ways do it; and what the page shows of the game's state
// to whoever watches it (window.vantrel: the browser tests, the benchmark).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "browser_scores.hpp"
#include "input.hpp"
#include "loop.hpp"
#include "screen.hpp"
#include "speakers.hpp"
#include "step_clock.hpp"

struct Page {
    Screen screen;
    Speakers speakers;
    Input input;
    BrowserScores store;
    // Where the game's files are.
    std::string dataDir = "/data";
    // The pictures' facts once the browser's decodes are in their textures,
    // and what is called then.
    std::optional<AssetFacts> decodedPictures;
    std::function<void()> whenPicturesDecoded;
};

// Every picture decoded into its texture; what the rules need to know of
// them (a picture that failed is 0 x 0), as the desktop and the headless
// back-end find them: with stb_image, as SFML decodes them too.
AssetFacts loadPictures(Page& page);

// The game as played decodes its pictures with the browser's own decoder
// instead, off the page's thread, each as soon as its bytes have come
// (shell.html reads the page's pictures file as it streams), so the
// loading has little left to do; from the page's own copies of them, the
// same pixels in a third of the bytes. Started once, in main: once every
// picture is decoded or has failed, they go into their textures at once
// and page.decodedPictures has their facts. Where the browser has no such
// decoder, the PNGs are fetched, and the first pictureFacts that finds them
// in takes them as loadPictures does.
void startBrowserDecodes(Page& page);
// page.decodedPictures, or none while the pictures are not in yet.
const std::optional<AssetFacts>& pictureFacts(Page& page);

// Files of the page's folder (their names, '/' between them) put in the
// data folder, where they are not packed in the page's data: asked for at
// the first call; true once every one has come or failed (one that failed
// is missing there, as on a desktop without it).
bool fetchedIntoData(const std::string& names);
// The pictures' PNGs so, for loadPictures.
bool picturePngsFetched();

// window.vantrel after each picture: the mode ("play", "trace" or
// "watch"), the phase, the pictures shown so far, the frame loop's
// iteration, the best score lines and whether the store has them.
void publishState(const Page& page, const char* mode, const GameState& game, long long pictures);

// The page's screen and speakers as the loop's device, for the game as
// played ("play") and a recording watched ("watch"): the page's keys on the
// animation frames' clock, each picture drawn, heard and published, its
// hold given to the step clock.
class PageDevice final : public Device {
public:
    PageDevice(Page& page, StepClock& clock, const char* mode)
        : page_(page), clock_(clock), mode_(mode) {}

    // No window to close and no Escape to quit by: in a browser the player
    // leaves by leaving the page, and Escape leaves full screen.
    Keys keys() override { return page_.input.sample(); }
    ControlReading controls() override { return page_.input.controls(); }
    std::int64_t nowUs() override { return nowUs_; }
    void warmUp(const GameState& game) override { page_.screen.warmUp(game); }
    // The page's own "Loading..." (in the game's font, with its progress)
    // stands in for the rules' until the game's pictures are in: drawing
    // the same words under it would cost the browser a picture to put on
    // the screen before the menu's.
    void draw(const Frame& frame) override {
        if (!frame.loadAssets) page_.screen.draw(frame);
    }
    void play(const Frame& frame) override { page_.speakers.play(frame); }
    void show(const GameState& game, const Frame&) override {
        publishState(page_, mode_, game, ++pictures_);
    }
    // The loading waits for the next refresh, so that "Loading..." is on
    // the screen while it runs: the game as played takes it from there
    // (loadAsked). A recording finds the game's pictures in already.
    std::optional<AssetFacts> load() override {
        loadAsked_ = true;
        return std::nullopt;
    }
    void hold(std::int64_t us) override { clock_.hold(static_cast<double>(us) / 1000.0); }

    // The animation frame's time, for the next step.
    void setNow(std::int64_t us) { nowUs_ = us; }
    // Whether a loading was asked for since the last call.
    bool loadAsked() { return std::exchange(loadAsked_, false); }
    long long pictures() const { return pictures_; }

private:
    Page& page_;
    StepClock& clock_;
    const char* mode_;
    std::int64_t nowUs_ = 0;
    long long pictures_ = 0;
    bool loadAsked_ = false;
};

// The two ways to run: played by a person, or a replay script's keys on
// the replay tool's virtual clock with the trace in the console.
void startPlay(Page& page);
void startTrace(Page& page, const std::string& scriptName);
