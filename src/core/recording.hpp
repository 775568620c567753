// Recordings: a session as its samples. A recording holds the state the
// session started from, then each step's sample (only what that step reads:
// the window's events only where the step takes them, the score file only
// where it reads it), packed, with a check of the state after every step.
// Playing it back steps a fresh copy of the start state on the same samples,
// and the checks prove that the pictures are the session that was played.
// docs/recording.md describes the bytes.
//
// Plain bytes in and out; where they are kept is the back-end's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game.hpp"

// ---------------------------------------------------------------- the state

// The whole state as bytes, every field in a fixed order; equal states give
// equal bytes on every platform.
std::string stateBytes(const GameState& game);
// The state those bytes were made from, or nothing when they are not such
// bytes or the state is outside the ranges the rules keep (ranges.hpp):
// then `problem`, when given, says which value in words.
std::optional<GameState> stateFromBytes(const std::string& bytes, std::string* problem = nullptr);
// A 64-bit check of the state (FNV-1a over its bytes).
std::uint64_t stateChecksum(const GameState& game);

// ---------------------------------------------------------------- writing

// What the next step of `game` will read of its sample.
struct StepReads {
    bool events = false;
    bool scoreFile = false;
    bool assets = false;
};
StepReads stepReads(const GameState& game);

constexpr std::uint16_t recordingFormat = 1;
// Every this many pictures, and at the last, the whole 64-bit check is
// kept; every other picture keeps its low byte.
constexpr std::int64_t fullCheckEvery = 60;

class RecordingWriter {
public:
    // The header: the format, the game's version, and the state the session
    // starts from (a fresh one, or the state before a run's start press).
    RecordingWriter(const GameState& start, const std::string& gameVersion);

    // One step: `reads` says what the step read (see stepReads), `after` is
    // the state it left. Returns the bytes to add to the recording.
    std::string step(const StepReads& reads, const Sample& sample, const GameState& after);
    // The end of the session: the last picture's whole check.
    std::string end(const GameState& last);

    // The header's bytes, the first of the recording.
    const std::string& header() const { return header_; }
    std::int64_t pictures() const { return pictures_; }

private:
    std::string header_;
    std::int64_t pictures_ = 0;
    Keys lastKeys_;
    std::int64_t lastNowUs_ = 0;
    std::optional<ScoreFileRead> lastRead_;
};

// ---------------------------------------------------------------- playing

struct RecordedStep {
    Sample sample;
    std::uint8_t checkByte = 0;
    std::optional<std::uint64_t> fullCheck;
};

// Where a reading of a recording's steps stands, and what each step carries
// over to the next (the keys, the clock and the score file's lines are
// written only where they change).
struct StepCursor {
    std::size_t at = 0;  // the next step's first byte
    std::int64_t picture = 0;
    Keys keys;
    std::int64_t nowUs = 0;
    std::optional<ScoreFileRead> lastRead;
};

class Recording {
public:
    // The recording in `bytes`, its every step read and checked; nothing,
    // with `problem` saying why in words, when the bytes are not a
    // recording, are cut short, are damaged, are of another format, or hold
    // a start state or a sample outside what the game can reach.
    static std::optional<Recording> parse(std::string bytes, std::string& problem);

    const GameState& start() const { return start_; }
    const std::string& gameVersion() const { return gameVersion_; }
    std::int64_t stepCount() const { return stepCount_; }
    // Whether the session was closed (else it ends where the game was stopped).
    bool ended() const { return ended_; }
    std::optional<std::uint64_t> lastCheck() const { return lastCheck_; }
    // The recording's bytes, and where its first step begins.
    const std::string& bytes() const { return bytes_; }
    StepCursor firstStep() const { return first_; }

private:
    // The bytes are kept as they came and each step is read again as it is
    // played: a step of three bytes would take a few hundred as a Sample.
    std::string bytes_;
    GameState start_;
    std::string gameVersion_;
    StepCursor first_;
    std::int64_t stepCount_ = 0;
    bool ended_ = false;
    std::optional<std::uint64_t> lastCheck_;
};

// Reads the step at `cursor` of `bytes` into `step` and moves the cursor on;
// "" when it is whole and within range, else what is wrong with it.
std::string readStep(const std::string& bytes, StepCursor& cursor, RecordedStep& step);

// Whether the state after step `picture` agrees with its recorded check.
bool agrees(const RecordedStep& step, const GameState& after);

// A recording played back step by step, each step's state held to its check.
class Playback {
public:
    explicit Playback(const Recording& recording)
        : recording_(recording), cursor_(recording.firstStep()) {
        readNext();
    }
    bool done() const { return next_ >= recording_.stepCount(); }
    // The sample of the next step.
    const Sample& sample() const { return current_.sample; }
    // After the step: whether its state agrees with the recording; the
    // picture it showed is `picture()` before the call.
    bool check(const GameState& after) {
        const bool agreed = agrees(current_, after);
        ++next_;
        std::swap(last_, current_);
        readNext();
        return agreed;
    }
    std::int64_t picture() const { return next_; }
    // The sample of the step last checked.
    const Sample& lastSample() const { return last_.sample; }

private:
    // The recording was read whole before: its steps read again as they did.
    void readNext() {
        if (!done()) readStep(recording_.bytes(), cursor_, current_);
    }
    const Recording& recording_;
    StepCursor cursor_;
    RecordedStep current_, last_;
    std::int64_t next_ = 0;
};

// What a player reads when a recording and the game part ways.
std::string disagreement(std::int64_t picture);

// What a player reads of a file larger than any recording.
std::string tooLargeForARecording();

// Whether `bytes` begin like a recording (its magic word).
bool looksLikeRecording(const std::string& bytes);
