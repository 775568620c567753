// Sessions on disk. See sessions.hpp.
#include "sessions.hpp"

#include <climits>

#include "files.hpp"
#include "game.hpp"
#include "ranges.hpp"
#include "scorefile.hpp"
#include "scores.hpp"

SessionRecorder::SessionRecorder(const std::string& path, const GameState& start,
                                 const std::string& version)
    : writer_(start, version) {
    file_ = openPlainForWriting(path, problem_);
    if (!file_) return;
    if (!appendAll(file_, writer_.header())) {
        problem_ = lastSystemError();
        file_.close();
    }
}

SessionRecorder::~SessionRecorder() = default;

void SessionRecorder::afterStep(const StepReads& reads, const Sample& sample,
                                const GameState& after, const Frame&) {
    if (!file_ || failed_) return;
    const std::string bytes = writer_.step(reads, sample, after);
    // Written with every picture: a game stopped now leaves all it showed.
    if (!appendAll(file_, bytes)) {
        std::fprintf(stderr, "vantrel: the recording stops here: %s\n", lastSystemError().c_str());
        failed_ = true;
    }
}

void SessionRecorder::close(const GameState& last) {
    if (!file_) return;
    if (!failed_) appendAll(file_, writer_.end(last));
    file_.close();
}

namespace {

// For a file directly under the root this gives an empty string, and pathFor's own slash then
// makes "/best-run-easy.vrec".
std::string folderOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

BestRunKeeper::BestRunKeeper(std::string scoreFile, std::string version)
    : scoreFile_(std::move(scoreFile)), version_(std::move(version)) {}

std::string BestRunKeeper::pathFor(const std::string& scoreFile, int difficulty) {
    return folderOf(scoreFile) + "/best-run-" + difficultyFigures[difficulty].word + ".vrec";
}

void BestRunKeeper::beforeStep(const GameState& game) {
    // A run starts from the main menu: the state before each menu step is
    // what a run started in that step starts from.
    if (game.stage == Stage::frame && phaseOf(game) != Phase::run && !writer_) waiting_ = game;
}

void BestRunKeeper::afterStep(const StepReads& reads, const Sample& sample, const GameState& after,
                              const Frame& frame) {
    if (!writer_) {
        if (!waiting_ || phaseOf(after) != Phase::run) return;
        // This step started a run.
        writer_ = std::make_unique<RecordingWriter>(*waiting_, version_);
        bytes_ = writer_->header();
        bestOn_ = -1;
        waiting_.reset();
    }
    bytes_ += writer_->step(reads, sample, after);
    if (frame.storeScores && after.newHighScore.value_or(false)) {
        bestOn_ = after.difficulty;
        runScore_ = after.score;
    }
    // The run is kept to the menu's first picture after its death.
    const bool backOnTheMenu = phaseOf(after) == Phase::menu || phaseOf(after) == Phase::settings;
    if (!backOnTheMenu && running(after)) return;
    if (bestOn_ >= 0 && !scoreFile_.empty()) {
        bytes_ += writer_->end(after);
        keep(bestOn_, runScore_);
    }
    writer_.reset();
    bytes_.clear();
}

void BestRunKeeper::keep(int difficulty, std::int32_t score) {
    const std::string path = pathFor(scoreFile_, difficulty);
    std::string problem;
    bool kept = false, beaten = false;
    auto keepUnlessBeaten = [&] {
        // Another game sharing the folder may have stored a higher best
        // since this run set its own: the kept run goes with the stored
        // best, so this one is kept only when it is at least that.
        const ScoreFileRead now = readScoreFileLines(scoreFile_);
        const std::optional<std::string>& line = now.lines[difficulty];
        beaten = line && parseBestScore(*line, INT_MIN) > score;
        if (!beaten) kept = writeWholeFile(path, bytes_, &problem);
    };
    // Under the lock every game takes to store a best, so that no other
    // game stores a higher one between the look and the write. Without a
    // score file there is no stored best to look at: the run is the best
    // there is.
    if (!underScoreFileLock(scoreFile_, keepUnlessBeaten)) keepUnlessBeaten();
    if (beaten) return;
    if (!kept)
        std::fprintf(stderr, "vantrel: the best run could not be kept in %s (%s)\n", path.c_str(),
                     problem.c_str());
    else if (kept_)
        kept_(difficulty);
}

std::optional<Recording> readRecording(const std::string& path, std::string& problem) {
    const OpenFile file = openPlainForReading(path, problem);
    if (!file) return std::nullopt;
    // The magic first, and no further than the size the file says it has:
    // a file of the kernel's (/proc) says 0 and may wait for ever on a read.
    const std::uint64_t size = identityOf(file).size;
    const std::string head = size < 8 ? std::string() : readAll(file, 8);
    if (!looksLikeRecording(head)) return Recording::parse(head, problem);
    if (size > ranges::mostRecordingBytes) {
        problem = tooLargeForARecording();
        return std::nullopt;
    }
    return Recording::parse(head + readAll(file, static_cast<std::size_t>(size) - 8), problem);
}
