// The score file: three text lines, the best scores of easy, medium and
// hard. Its safe ways to be read, created and rewritten, on a path, through
// the file-system interface (files.hpp); what its lines mean is the rules'
// (core/scores.hpp). The fuzzer and the tests use it alone.
#pragma once

#include <functional>
#include <string>

#include "files.hpp"
#include "game.hpp"
#include "loop.hpp"

// Where the game keeps the file when it runs from the repository.
constexpr const char* defaultScoreFilePath = "data/score.save";

// What a rewrite leaves in a file that held `old`: the three lines over the
// start of the old bytes, whose tail after the third line end is never read.
// Reading it back gives the same three lines.
std::string rewrittenScoreFile(const std::string& old, const std::string (&lines)[3]);

// Start-up: opens the probe and creates the file with three "0" lines when
// there is no file at all. Only a plain file is a score file: a named pipe, a
// socket, a device or a folder in its place is one that cannot be read or
// written, and no open of it ever waits. The probe holds the file open until
// the game ends.
void createScoreFileIfMissing(OpenFile& scoreFileProbe,
                              const std::string& path = defaultScoreFilePath);
// The three lines as a read of the file at `path` gives them, each kept to
// its first `scoreLineKeep` bytes and the file read a piece at a time, so a
// file of any size costs the same memory; a file that cannot be read (or is
// not a plain file) gives none.
ScoreFileRead readScoreFileLines(const std::string& path);
// The three lines written over the file at `path`, as `rewrittenScoreFile`
// says, through a whole new file renamed over the old one where possible.
// Never creates the file, and writes nothing where it is not a plain file.
// False, with the file as it was, when it could not be written.
bool rewriteScoreFile(const std::string& path, const std::string (&lines)[3],
                      std::string* problem = nullptr);

// Runs `locked` holding the lock every game takes on the score file at
// `path` to change what goes with it (its rewrite, the best runs beside
// it). False, without running it, when there is no plain file to lock.
bool underScoreFileLock(const std::string& path, const std::function<void()>& locked);

// The lines to store when the game holds `ours` and the file holds `theirs`
// now: of each difficulty the higher best, the file's line where they are
// equal (its odd hand-made content stays), ours where the file has none.
void mergeBestLines(const ScoreFileRead& theirs, const std::string (&ours)[3],
                    std::string (&merged)[3]);

// The score file as a game uses it, shared with any other game running at
// the same time: read for every menu frame (again only when the file has
// changed since), and a new best stored under a lock that every instance
// honours, merged with what the file holds at that moment, so no game ever
// lowers a best that another stored. A best that cannot be stored lives on
// for the session: reads give it in place of a lower line.
class ScoreStore final : public ScoreStorage {
public:
    explicit ScoreStore(std::string path) : path_(std::move(path)) {}

    // Start-up: the probe, and the file made when there is none.
    void open() override { createScoreFileIfMissing(probe_, path_); }
    // The window's close: the probe goes with it.
    void close() override { probe_.close(); }

    ScoreFileRead read() override;
    void store(const std::string (&lines)[3]) override;

    const std::string& path() const { return path_; }

private:
    std::string path_;
    OpenFile probe_;
    FileIdentity readIdentity_;
    ScoreFileRead lastRead_;
    bool unsaved_[3] = {false, false, false};
    std::string unsavedLines_[3];
    bool toldUnsaved_ = false;
};
