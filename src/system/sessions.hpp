// Sessions kept on disk: a recording written as it is played (flushed after
// every picture, so a game stopped at any moment leaves a recording of all
// it showed), the best run of each difficulty kept beside the best scores,
// and a recording read back. The bytes are the core's (recording.hpp).
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "files.hpp"
#include "loop.hpp"
#include "recording.hpp"

// `vantrel --record FILE`: the whole session from start-up.
class SessionRecorder final : public StepWatcher {
public:
    SessionRecorder(const std::string& path, const GameState& start, const std::string& version);
    ~SessionRecorder() override;
    // False, with the reason in `problem`, when the file could not be made.
    bool ok() const { return static_cast<bool>(file_); }
    const std::string& problem() const { return problem_; }

    void afterStep(const StepReads& reads, const Sample& sample, const GameState& after,
                   const Frame& frame) override;
    // The session's end: the last picture's whole check.
    void close(const GameState& last);

private:
    OpenFile file_;
    std::string problem_;
    RecordingWriter writer_;
    bool failed_ = false;
};

// The best run of each difficulty, kept beside the score file as
// best-run-easy.vrec, best-run-medium.vrec, best-run-hard.vrec: from the
// state before the start press to the menu's first picture after the death,
// written whole (a new file renamed over the old) when a run set a new best,
// and only when that best is still the stored one: under the score file's
// lock, a run that another game sharing the folder has beaten since is not
// kept over the run that beat it.
class BestRunKeeper final : public StepWatcher {
public:
    BestRunKeeper(std::string scoreFile, std::string version);

    void beforeStep(const GameState& game) override;
    void afterStep(const StepReads& reads, const Sample& sample, const GameState& after,
                   const Frame& frame) override;

    // Where the best run of difficulty `d` is kept, beside `scoreFile`.
    static std::string pathFor(const std::string& scoreFile, int difficulty);

    // Told after a best run has been written whole, with its difficulty: a
    // browser's folder lives in memory until the page stores it.
    void afterKeeping(std::function<void(int difficulty)> told) { kept_ = std::move(told); }

private:
    std::string scoreFile_;
    std::string version_;
    std::optional<GameState> waiting_;  // the state before the latest menu step
    std::unique_ptr<RecordingWriter> writer_;
    std::string bytes_;
    int bestOn_ = -1;  // the difficulty the run set a new best on
    std::int32_t runScore_ = 0;
    void keep(int difficulty, std::int32_t score);
    std::function<void(int)> kept_;
};

// The recording in the file at `path`, or nothing with `problem` in words.
std::optional<Recording> readRecording(const std::string& path, std::string& problem);
