// The best scores in the browser. See browser_scores.hpp.
#include "browser_scores.hpp"

#include <emscripten.h>

extern "C" {

EMSCRIPTEN_KEEPALIVE void vantrel_scores_loaded(BrowserScores* scores) { scores->loaded(); }
EMSCRIPTEN_KEEPALIVE void vantrel_scores_saved(BrowserScores* scores) { scores->saved(); }

}  // extern "C"

namespace {

// A store that cannot be read or written leaves the folder in memory: the
// game plays on and keeps its bests while the page is open.
// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, mountStore, (BrowserScores * scores), {
    var loaded = function(error) {
        if (error) console.warn('vantrel: the stored scores cannot be read: ' + error);
        Module._vantrel_scores_loaded(scores);
    };
    // The page's script mounts the folder and starts reading it before the
    // game starts (shell.html, preInit).
    if (!Module.vantrelStore) return loaded('the page did not mount it');
    Module.vantrelStore.then(loaded);
});
// clang-format on

// The body is JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, saveStore, (BrowserScores * scores), {
    FS.syncfs(
        false, function(error) {
            if (error) console.warn('vantrel: the scores cannot be stored: ' + error);
            Module._vantrel_scores_saved(scores);
        });
});
// clang-format on

}  // namespace

void BrowserScores::mount() { mountStore(this); }

void BrowserScores::loaded() {
    ready_ = true;
    if (openWhenReady_) open();
    if (whenReady_) whenReady_();
}

void BrowserScores::open() {
    openWhenReady_ = !ready_;
    if (openWhenReady_) return;
    scores_.open();
    save();
}

void BrowserScores::store(const std::string (&lines)[3]) {
    scores_.store(lines);
    save();
}

void BrowserScores::save() {
    // One write-back at a time; a change made during one goes after it.
    if (syncing_) {
        dirty_ = true;
        return;
    }
    syncing_ = true;
    dirty_ = false;
    saveStore(this);
}

void BrowserScores::saved() {
    syncing_ = false;
    if (dirty_) save();
}
