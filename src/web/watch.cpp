// Recordings in the page. See watch.hpp.
#include "watch.hpp"

#include <emscripten.h>

#include "page.hpp"
#include "shell.hpp"
#include "step_clock.hpp"

std::unique_ptr<Watching> Watching::of(const std::string& bytes, const std::string& name,
                                       std::string& refusal) {
    std::string problem;
    std::optional<Recording> recording = Recording::parse(bytes, problem);
    if (!recording) {
        // As `vantrel --watch FILE` says it, less the program's name.
        refusal = name + ": " + problem;
        return nullptr;
    }
    return std::unique_ptr<Watching>(new Watching(std::move(*recording), name));
}

Watching::Watching(Recording recording, std::string name)
    : recording_(std::move(recording)),
      playback_(recording_),
      name_(std::move(name)),
      game_(recording_.start()) {}

bool Watching::next(Page& page, StepClock& clock) {
    if (left_ || disagreedAt_ || !running(game_) || playback_.done()) return false;
    const std::int64_t picture = playback_.picture();
    step(game_, playback_.sample(), frame_);
    // Held to its check before it shows: a picture the recording does not
    // vouch for is not the session that was played.
    if (!playback_.check(game_)) {
        disagreedAt_ = picture;
        return false;
    }
    // A session recorded from start-up: the page's pictures are in already,
    // only the texts' glyphs may be new.
    if (game_.iteration < 0 && !frame_.loadAssets) page.screen.warmUp(game_);
    page.screen.draw(frame_);
    page.speakers.play(frame_);
    ++pictures_;
    publishState(page, "watch", game_, pictures_);
    if (frame_.holdUs > 0) clock.hold(static_cast<double>(frame_.holdUs) / 1000.0);
    return true;
}

namespace {

// The bodies are JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, showRunsOnPage, (const char* easy, const char* medium, const char* hard), {
    var paths = [ UTF8ToString(easy), UTF8ToString(medium), UTF8ToString(hard) ];
    var any = false;
    document.querySelectorAll('#runs .run').forEach(function(run, d) {
        run.dataset.path = paths[d];
        run.hidden = paths[d] == "";
        any = any || paths[d] != "";
    });
    var runs = document.getElementById('runs');
    if (runs) runs.hidden = !any;
    var state = window.vantrel || (window.vantrel = {});
    state.keptRuns = paths;
});

EM_JS(void, showLine, (const char* line, int refusal), {
    var status = document.getElementById('status');
    if (!status) return;
    if (status.dataset.note == null) status.dataset.note = status.textContent;
    var text = UTF8ToString(line);
    status.textContent = text || status.dataset.note;
    status.classList.toggle('refusal', refusal != 0);
});

EM_JS(void, showWatchEnd,
      (const char* name, double pictures, const char* how, int disagreedAt, int score,
       int difficulty), {
    var state = window.vantrel || (window.vantrel = {});
    state.lastWatch = {
        name: UTF8ToString(name), pictures: pictures, how: UTF8ToString(how),
        disagreedAt: disagreedAt < 0 ? null : disagreedAt, score: score, difficulty: difficulty
    };
});
// clang-format on

}  // namespace

void showKeptRuns(const std::string (&paths)[3]) {
    showRunsOnPage(paths[0].c_str(), paths[1].c_str(), paths[2].c_str());
}

void sayOnPage(const std::string& line, Said said) {
    showLine(line.c_str(), said == Said::refusal ? 1 : 0);
}

void reportWatching(const Watching& watching) {
    const char* how = watching.disagreedAt() ? "disagreed" : watching.left() ? "left" : "end";
    showWatchEnd(watching.name().c_str(), static_cast<double>(watching.pictures()), how,
                 watching.disagreedAt() ? static_cast<int>(*watching.disagreedAt()) : -1,
                 watching.game().score, watching.game().difficulty);
}
