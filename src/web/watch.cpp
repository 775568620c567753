// Recordings in the page. See watch.hpp.
#include "watch.hpp"

#include <emscripten.h>

#include <utility>

#include "shell.hpp"

std::unique_ptr<Watching> Watching::of(std::string bytes, const std::string& name, Page& page,
                                       StepClock& clock, std::string& refusal) {
    std::string problem;
    std::optional<Recording> recording = Recording::parse(std::move(bytes), problem);
    if (!recording) {
        // As `vantrel --watch FILE` says it, less the program's name.
        refusal = name + ": " + problem;
        return nullptr;
    }
    // The constructor is private, so std::make_unique could not reach it; the new is written out
    // here, inside the class.
    return std::unique_ptr<Watching>(new Watching(std::move(*recording), name, page, clock));
}

// Members are initialised in the order the class declares them, so recording_ must stay declared
// before playback_ and game_, which are built from it. They have to use the member: the parameter
// has already been moved from.
Watching::Watching(Recording recording, std::string name, Page& page, StepClock& clock)
    : recording_(std::move(recording)),
      name_(std::move(name)),
      device_(page, clock, "watch"),
      playback_(recording_, device_),
      game_(recording_.start()) {}

bool Watching::next() {
    // The && keeps the order: once goOn says no, stepOnce does not run, so game_ and frame_ stay
    // as the last picture left them.
    return playback_.goOn(game_) && stepOnce(game_, frame_, playback_, device_);
}

namespace {

// The bodies are JavaScript, which the formatter would mangle.
// clang-format off
EM_JS(void, showRunsOnPage, (const char* easy, const char* medium, const char* hard), {
    var paths = [ UTF8ToString(easy), UTF8ToString(medium), UTF8ToString(hard) ];
    var any = false;
    document.querySelectorAll('#runs .run').forEach(function(run, d) {
        // The index d is the element's place in the document, so the page must list its runs as
        // easy, medium, hard.
        run.dataset.path = paths[d];
        run.hidden = paths[d] == "";
        any = any || paths[d] != "";
    });
    var runs = document.getElementById('runs');
    if (runs) runs.hidden = !any;
    var state = window.vantrel || (window.vantrel = {});
    state.keptRuns = paths;
});

// The first call saves the page's own text in data-note, before anything overwrites it; a later
// empty line brings that text back.
EM_JS(void, showLine, (const char* line, int refusal), {
    var status = document.getElementById('status');
    if (!status) return;
    if (status.dataset.note == null) status.dataset.note = status.textContent;
    var text = UTF8ToString(line);
    status.textContent = text || status.dataset.note;
    status.classList.toggle('refusal', refusal != 0);
});

// A negative disagreedAt becomes null, so a disagreement at 0 still reads as 0.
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
    const std::optional<std::int64_t> disagreedAt = watching.playback().disagreedAt();
    // A disagreement outranks leaving: if both hold, the page is told "disagreed".
    const char* how = disagreedAt ? "disagreed" : watching.left() ? "left" : "end";
    showWatchEnd(watching.name().c_str(), static_cast<double>(watching.pictures()), how,
                 disagreedAt ? static_cast<int>(*disagreedAt) : -1, watching.game().score,
                 watching.game().difficulty);
}
