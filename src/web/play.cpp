// The game played in the page: the rules stepped on the display's
// animation frames, sixty steps a second of real time (see step_clock.hpp),
// each step the core's one (stepOnce, src/core/loop.hpp) on the page's
// device, a new best stored and the run that set it kept beside it. A
// recording watched (watch.hpp) takes the view and the steps while it
// lasts; the game waits meanwhile.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "asset_table.hpp"
#include "files.hpp"
#include "loop.hpp"
#include "page.hpp"
#include "ranges.hpp"
#include "sessions.hpp"
#include "step_clock.hpp"
#include "watch.hpp"

namespace {

// The music's file and the effects', from the game's table of them: asked
// for only once the menu is up.
std::string soundFiles() {
    std::string names;
    for (const AssetFile& file : assetFiles)
        if (file.role == AssetRole::music || file.role == AssetRole::effect)
            names += (names.empty() ? "" : "/") + std::string(file.name);
    return names;
}

class PlayGame final {
public:
    explicit PlayGame(Page& page) : page_(page), bestRuns_(browserScoreFile, VANTREL_VERSION) {
        // A best run is a file of the store's folder, as the scores are: the
        // browser's store is brought up to date, and the page offers it.
        bestRuns_.afterKeeping([this](int) {
            page_.store.save();
            offerKeptRuns();
        });
        page_.whenPicturesDecoded = [this] { startUp(); };
        page_.store.whenReady([this] { startUp(); });
    }

    // Start-up's first two pictures are not shown on the page (its own
    // "Loading..." stands in for the rules' until the menu's), so their
    // steps are taken as soon as each can be, whenever the page learns of a
    // change (the game made, the pictures decoded, the stored scores in, a
    // refresh), not at refreshes a step apart: the step clock paces the
    // pictures a player sees, one a refresh at most, from the menu's on.
    void startUp() {
        while (unseenPicture() && loaded()) stepAt(emscripten_get_now());
    }

    // At every animation frame of the page.
    bool refresh(double timeMs) {
        // A page resized or turned full screen: the canvas is new and empty.
        if (page_.screen.fitCanvas()) device_.draw(watchingBegun_ ? watching_->frame() : frame_);
        page_.speakers.feed();
        startUp();
        if (unseenPicture()) return true;
        // A recording waits for the game's pictures, which it shows too.
        if (watching_ && !watchingBegun_ && game_.iteration >= 1) beginWatching();
        if (clock_.due(timeMs)) {
            if (!watchingBegun_)
                stepAt(timeMs);
            else if (!watching_->next())
                endWatching();
        }
        // Once the menu is up, a little more each refresh: the speakers once
        // the music has come (the page's audio waits for the first press
        // anyway), else the glyphs of a string the texts show or take later.
        if (game_.iteration >= 1) {
            if (!page_.speakers.opened() && fetchedIntoData(sounds_))
                page_.speakers.open(page_.dataDir);
            else
                page_.screen.warmUpLater();
        }
        return running(game_);
    }

    // The kept best run of `difficulty`, to watch in place of the game.
    void watchKept(int difficulty) {
        if (difficulty < 0 || difficulty > 2) return;
        const std::string path = BestRunKeeper::pathFor(browserScoreFile, difficulty);
        const std::string name = path.substr(path.find_last_of('/') + 1);
        std::string problem;
        std::optional<std::string> bytes = readPlainFile(path, ranges::mostRecordingBytes, problem);
        if (!bytes)
            refuse(name, problem);
        else
            watch(std::move(*bytes), name);
    }

    // A file that is no recording to watch, said on the page as the desktop
    // says it (less the program's name); the game goes on.
    void refuse(const std::string& name, const std::string& problem) {
        sayOnPage(name + ": " + problem, Said::refusal);
    }

    // A recording's bytes (a kept run's, or a file dropped on the page), to
    // watch in place of the game; a file that is no recording this game can
    // play is refused on the page, and the game goes on.
    void watch(std::string bytes, const std::string& name) {
        std::string refusal;
        std::unique_ptr<Watching> watching =
            Watching::of(std::move(bytes), name, page_, clock_, refusal);
        if (!watching) {
            sayOnPage(refusal, Said::refusal);
            return;
        }
        if (watchingBegun_) {
            watching_->leave();
            endWatching();
        }
        watching_ = std::move(watching);
        sayOnPage("Watching " + name + ". Escape or Back leaves.");
    }

    void leaveWatching() {
        if (watching_) watching_->leave();
    }

private:
    // The loading the rules asked for, once the pictures (decoded by the
    // browser as they came) and the stored scores are in; false while it
    // waits for them.
    bool loaded() {
        if (loadPending_ || device_.loadAsked()) {
            const std::optional<AssetFacts>& pictures = pictureFacts(page_);
            loadPending_ = !page_.store.ready() || !pictures;
            if (loadPending_) return false;
            samples_.loaded(*pictures);
            // The kept runs are offered once the stored scores are in.
            offerKeptRuns();
        }
        return true;
    }

    bool unseenPicture() const {
        return game_.stage == Stage::loading || game_.stage == Stage::loaded;
    }

    // A step at `timeMs` on the page's clock (the animation frames' own);
    // never earlier than the step before, which may have been taken
    // between two refreshes.
    void stepAt(double timeMs) {
        if (startMs_ < 0) startMs_ = timeMs;
        lastStepMs_ = std::max(lastStepMs_, timeMs);
        device_.setNow(static_cast<std::int64_t>((lastStepMs_ - startMs_) * 1000.0));
        stepOnce(game_, frame_, samples_, device_, {&bestRuns_});
    }

    void beginWatching() {
        watchingBegun_ = true;
        // A recording that was left before its first picture ends at once.
        if (watching_->left()) endWatching();
    }

    void endWatching() {
        reportWatching(*watching_);
        sayOnPage(watching_->playback().problem(),
                  watching_->playback().disagreedAt() ? Said::refusal : Said::note);
        watching_.reset();
        watchingBegun_ = false;
        // Presses made while watching were not the game's.
        page_.input.sample();
        page_.input.controls();
        page_.screen.draw(frame_);
        publishState(page_, "play", game_, device_.pictures());
    }

    // The page's controls for the best runs the store holds.
    void offerKeptRuns() {
        std::string paths[3];
        for (int d = 0; d < 3; ++d) {
            const std::string path = BestRunKeeper::pathFor(browserScoreFile, d);
            if (isPlainFile(path)) paths[d] = path;
        }
        showKeptRuns(paths);
    }

    Page& page_;
    GameState game_;
    Frame frame_;
    StepClock clock_;
    PageDevice device_{page_, clock_, "play"};
    SampleBuilder samples_{device_, &page_.store};
    BestRunKeeper bestRuns_;
    std::unique_ptr<Watching> watching_;
    bool watchingBegun_ = false;
    bool loadPending_ = false;
    const std::string sounds_ = soundFiles();
    double startMs_ = -1.0, lastStepMs_ = 0.0;
};

EM_BOOL onAnimationFrame(double timeMs, void* user) {
    return static_cast<PlayGame*>(user)->refresh(timeMs) ? EM_TRUE : EM_FALSE;
}

// The page's controls and drops reach the game through these.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, listenForRecordings, (PlayGame * game, double largest), {
    document.querySelectorAll('#runs .run').forEach(function(run, d) {
        run.querySelector('.watch').addEventListener('click', function() {
            Module._vantrel_watch_kept(game, d);
        });
        run.querySelector('.download').addEventListener('click', function() {
            var path = run.dataset.path;
            if (!path) return;
            var link = document.createElement('a');
            link.href = URL.createObjectURL(
                new Blob([FS.readFile(path)], {type: 'application/octet-stream'}));
            link.download = path.substring(path.lastIndexOf('/') + 1);
            link.click();
            setTimeout(function() { URL.revokeObjectURL(link.href); }, 1000);
        });
    });
    window.addEventListener('keydown', function(e) {
        if (e.key == 'Escape') Module._vantrel_leave_watching(game);
    });
    Module.vantrelLeaveWatching = function() { Module._vantrel_leave_watching(game); };
    var page = document.getElementById('page');
    page.addEventListener('dragover', function(e) {
        e.preventDefault();
        e.dataTransfer.dropEffect = 'copy';
    });
    // A dropped file is bounded by its size before a byte of it is read:
    // what is larger than any recording is refused as the desktop refuses
    // it, and a file the browser cannot read (a folder, one gone) is said.
    function refuse(file, why) {
        var nameSize = lengthBytesUTF8(file.name) + 1;
        var name = _malloc(nameSize);
        if (!name) return;
        stringToUTF8(file.name, name, nameSize);
        Module._vantrel_refuse_drop(game, name, why);
        _free(name);
    }
    page.addEventListener('drop', function(e) {
        e.preventDefault();
        var file = e.dataTransfer.files[0];
        if (!file) return;
        if (file.size > largest) return refuse(file, 0);
        file.arrayBuffer().then(function(buffer) {
            var bytes = new Uint8Array(buffer);
            if (bytes.length > largest) return refuse(file, 0);
            var data = _malloc(bytes.length + 1);
            var nameSize = lengthBytesUTF8(file.name) + 1;
            var name = _malloc(nameSize);
            if (!data || !name) {
                _free(data);
                _free(name);
                return refuse(file, 2);
            }
            HEAPU8.set(bytes, data);
            stringToUTF8(file.name, name, nameSize);
            Module._vantrel_watch_bytes(game, data, bytes.length, name);
            _free(data);
            _free(name);
        }, function() { refuse(file, 1); });
    });
});
// clang-format on

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void vantrel_watch_kept(PlayGame* game, int difficulty) {
    game->watchKept(difficulty);
}
EMSCRIPTEN_KEEPALIVE void vantrel_watch_bytes(PlayGame* game, const char* bytes, int size,
                                              const char* name) {
    game->watch(std::string(bytes, static_cast<std::size_t>(size)), name);
}
EMSCRIPTEN_KEEPALIVE void vantrel_leave_watching(PlayGame* game) { game->leaveWatching(); }
// A dropped file not read: 0 too large, 1 unreadable, 2 no memory to hold it.
EMSCRIPTEN_KEEPALIVE void vantrel_refuse_drop(PlayGame* game, const char* name, int why) {
    game->refuse(name, why == 0   ? tooLargeForARecording()
                       : why == 1 ? std::string("cannot be read")
                                  : std::string("cannot be read (no memory left to hold it)"));
}

}  // extern "C"

void startPlay(Page& page) {
    // Lives as long as the page: the browser keeps calling it.
    auto* game = new PlayGame(page);
    listenForRecordings(game, static_cast<double>(ranges::mostRecordingBytes));
    game->startUp();
    emscripten_request_animation_frame_loop(onAnimationFrame, game);
}
