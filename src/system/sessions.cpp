// Sessions on disk. See sessions.hpp.
#include "sessions.hpp"

#include <cerrno>
#include <cstring>

#include "files.hpp"
#include "game.hpp"

// The header goes to disk at once, before the first step. If the file cannot be opened, problem_
// says why and file_ stays null, which turns afterStep and close into no-ops.
SessionRecorder::SessionRecorder(const std::string& path, const GameState& start,
                                 const std::string& version)
    : writer_(start, version) {
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        problem_ = std::strerror(errno);
        return;
    }
    std::fwrite(writer_.header().data(), 1, writer_.header().size(), file_);
    std::fflush(file_);
}

// Closes the file without an ending: that needs the last state, which only close() is given.
SessionRecorder::~SessionRecorder() {
    if (file_) std::fclose(file_);
}

void SessionRecorder::afterStep(const StepReads& reads, const Sample& sample,
                                const GameState& after, const Frame&) {
    // After one failed write nothing more is added, so the failure is reported once and no later
    // step follows a gap.
    if (!file_ || failed_) return;
    const std::string bytes = writer_.step(reads, sample, after);
    // Flushed with every picture: a game stopped now leaves all it showed.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() ||
        std::fflush(file_) != 0) {
        std::fprintf(stderr, "vantrel: the recording stops here: %s\n", std::strerror(errno));
        failed_ = true;
    }
}

// Writes the ending unless an earlier write failed. Clearing file_ makes a second call harmless
// and keeps the destructor from closing the file again.
void SessionRecorder::close(const GameState& last) {
    if (!file_) return;
    if (!failed_) {
        const std::string bytes = writer_.end(last);
        std::fwrite(bytes.data(), 1, bytes.size(), file_);
    }
    std::fclose(file_);
    file_ = nullptr;
}

namespace {

// Indexed by the difficulty number, 0 to 2, with no range check in pathFor.
const char* const difficultyWords[3] = {"easy", "medium", "hard"};

// For a file directly under the root this gives an empty string, and pathFor's own slash then
// makes "/best-run-easy.vrec".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

BestRunKeeper::BestRunKeeper(std::string scoreFile, std::string version)
    : scoreFile_(std::move(scoreFile)), version_(std::move(version)) {}

// "data/score.save" with difficulty 1 gives "data/best-run-medium.vrec".
std::string BestRunKeeper::pathFor(const std::string& scoreFile, int difficulty) {
    return folderOf(scoreFile) + "/best-run-" + difficultyWords[difficulty] + ".vrec";
}

// Has to be called before the step that afterStep then reports, or the recording would start from
// the wrong state.
void BestRunKeeper::beforeStep(const GameState& game) {
    // A run starts from the main menu: the state before each menu step is
    // what a run started in that step starts from.
    if (game.stage == Stage::frame && game.waitingToStart && !writer_) waiting_ = game;
}

// Builds the recording in memory and writes it out only when the run ends with a new best; other
// runs leave no file.
void BestRunKeeper::afterStep(const StepReads& reads, const Sample& sample, const GameState& after,
                              const Frame& frame) {
    if (!writer_) {
        // Still on the menu, or on another stage: no run has begun, and the remembered state waits
        // for a later step.
        if (!waiting_ || after.waitingToStart || after.stage != Stage::frame) return;
        // This step started a run.
        writer_ = std::make_unique<RecordingWriter>(*waiting_, version_);
        bytes_ = writer_->header();
        // No best in this run yet; a difficulty number replaces it when a new best is stored.
        bestOn_ = -1;
        waiting_.reset();
    }
    bytes_ += writer_->step(reads, sample, after);
    if (frame.storeScores && after.newHighScore.value_or(false)) bestOn_ = after.difficulty;
    // The run is kept to the menu's first picture after its death.
    const bool backOnTheMenu = after.stage == Stage::frame && after.waitingToStart;
    // Either a return to the menu or a game no longer running ends the recording.
    if (!backOnTheMenu && running(after)) return;
    if (bestOn_ >= 0 && !scoreFile_.empty()) {
        bytes_ += writer_->end(after);
        const std::string path = pathFor(scoreFile_, bestOn_);
        // kept_ is called only after the file has been written, so its receiver can count on
        // finding it.
        if (!writeWholeFile(path, bytes_))
            std::fprintf(stderr, "vantrel: the best run could not be kept in %s (%s)\n",
                         path.c_str(), lastSystemError().c_str());
        else if (kept_)
            kept_(bestOn_);
    }
    // With no writer, beforeStep again remembers menu states, ready for the next run.
    writer_.reset();
    bytes_.clear();
}

// Gives nothing when the file cannot be opened, with the reason in `problem`. What was read is
// judged by Recording::parse, which is handed the same string.
std::optional<Recording> readRecording(const std::string& path, std::string& problem) {
    const OpenFile file = openPlainForReading(path);
    if (!file) {
        problem = "cannot read " + path + ": " + lastSystemError();
        return std::nullopt;
    }
    return Recording::parse(readAll(file), problem);
}
