// The score file. See scorefile.hpp.
#include "scorefile.hpp"

#include <climits>
#include <cstdio>
#include <functional>

#include "scores.hpp"

std::string rewrittenScoreFile(const std::string& old, const std::string (&lines)[3]) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        // A line that still ends in a CR came from one that ended in two (a
        // hand edit of a CR LF file). Reading drops one CR, so it goes back
        // with a CR LF end, or a rewrite would change a line it never meant
        // to touch.
        text += !line.empty() && line.back() == '\r' ? "\r\n" : "\n";
    }
    if (text.size() < old.size()) text.append(old, text.size(), std::string::npos);
    return text;
}

void createScoreFileIfMissing(OpenFile& scoreFileProbe, const std::string& path) {
    OpenError why = OpenError::none;
    scoreFileProbe = openPlainForReading(path, &why);
    if (scoreFileProbe || why != OpenError::missing) return;
    // Create the file only when there is none. A file that exists but cannot
    // be read (no permission, a folder, a pipe in its place) keeps what it
    // holds: emptying it would lose the player's bests.
    {
        const OpenFile created = createNew(path, 0644);
        if (!created) return;
        // A failed write leaves a short file; reads cope.
        writeAllAt0(created, "0\n0\n0\n");
    }
    scoreFileProbe = openPlainForReading(path);
}

namespace {

ScoreFileRead readLines(const OpenFile& file) {
    ScoreFileRead read;
    read.taken = true;
    if (!file) return read;
    // A piece at a time: only three lines are wanted, and a line of any
    // length is read past without being held.
    ScoreLineReader reader(read, scoreLineKeep);
    char piece[4096];
    for (std::size_t n; (n = readSome(file, piece, sizeof piece)) != 0;)
        if (!reader.take({piece, n})) break;
    reader.finish();
    return read;
}

// A line's best as a run is compared with it; a line with no number at all
// is below every best.
std::int32_t bestOf(const std::string& line) { return parseBestScore(line, INT_MIN); }

}  // namespace

ScoreFileRead readScoreFileLines(const std::string& path) {
    return readLines(openPlainForReading(path));
}

void mergeBestLines(const ScoreFileRead& theirs, const std::string (&ours)[3],
                    std::string (&merged)[3]) {
    for (int d = 0; d < 3; ++d) {
        const std::optional<std::string>& line = theirs.lines[d];
        merged[d] = line && bestOf(*line) >= bestOf(ours[d]) ? *line : ours[d];
    }
}

ScoreFileRead ScoreStore::read() {
    // The menu reads the file every frame; a file that has not changed since
    // is not read again, whatever its size.
    const FileIdentity now = identityOf(path_);
    if (!(now.exists && now == readIdentity_)) {
        const OpenFile file = openPlainForReading(path_);
        readIdentity_ = identityOf(file);
        lastRead_ = readLines(file);
    }
    ScoreFileRead read = lastRead_;
    for (int d = 0; d < 3; ++d) {
        if (!unsaved_[d]) continue;
        if (!read.lines[d] || bestOf(*read.lines[d]) < bestOf(unsavedLines_[d]))
            read.lines[d] = unsavedLines_[d];
    }
    return read;
}

bool underScoreFileLock(const std::string& path, const std::function<void()>& locked) {
    // The lock is on the file itself, and a rewrite puts a new file in its
    // place: a game that waited for the lock on the old one looks again, so
    // every game always locks the file the name stands for. It looks again
    // for as long as it takes, never going on unlocked: under a busy rival
    // the waiter finds a replaced file every time (the holder always
    // replaces it), and a rewrite made without the lock lowers a best the
    // rival has just stored. Each failed look means a rival's rewrite is
    // done, so the wait lasts no longer than the rivals' stores.
    for (;;) {
        const OpenFile file = openPlainForUpdate(path);
        if (!file) return false;
        const FileLock lock(file);
        if (identityOf(file).inode != identityOf(path).inode) continue;
        locked();
        return true;
    }
}

void ScoreStore::store(const std::string (&lines)[3]) {
    std::string why;
    bool stored = false;
    const bool opened = underScoreFileLock(path_, [&] {
        // What the file holds now, which another game may have raised
        // since this one last read it.
        std::string merged[3];
        mergeBestLines(readScoreFileLines(path_), lines, merged);
        stored = rewriteScoreFile(path_, merged, &why);
    });
    if (!opened) why = lastSystemError();
    if (stored) {
        for (bool& unsaved : unsaved_) unsaved = false;
        return;
    }
    for (int d = 0; d < 3; ++d) {
        if (unsaved_[d] && bestOf(unsavedLines_[d]) >= bestOf(lines[d])) continue;
        unsaved_[d] = true;
        unsavedLines_[d] = lines[d];
    }
    if (path_.empty()) why = "there is no place for the score file";
    if (!toldUnsaved_) {
        std::fprintf(stderr,
                     "vantrel: the new best could not be stored in %s (%s); it is kept until "
                     "the game ends\n",
                     path_.c_str(), why.c_str());
        toldUnsaved_ = true;
    }
}

bool rewriteScoreFile(const std::string& path, const std::string (&lines)[3],
                      std::string* problem) {
    // Opened for update: never created. A file removed while the game ran
    // stays removed, and one the game may not write (or a directory in its
    // place) keeps what it holds; either way the new best lives in memory only.
    // Without waiting: a pipe, a device or a socket in its place is no
    // score file, and nothing is written through it.
    const OpenFile file = openPlainForUpdate(path);
    if (!file) {
        if (problem) *problem = lastSystemError();
        return false;
    }
    // Only a file with no other name is replaced; one with a hard link
    // elsewhere is written in place, so both names keep seeing it.
    const bool plain = linkCount(file) == 1;
    const std::string bytes = rewrittenScoreFile(plain ? readAll(file) : std::string(), lines);
    // Not written in place: a write of more than a page can be stopped between
    // two pages (a kill, a full disk), and a line half new and half old can read
    // lower than either. A whole new file renamed over the old one leaves one
    // or the other. Where that cannot be done (no file can be made beside it),
    // the rewrite goes in place, in one write.
    std::string notReplaced;
    if (plain && replaceWhole(path, file, bytes, &notReplaced)) return true;
    if (writeAllAt0(file, bytes)) return true;
    if (problem) *problem = notReplaced.empty() ? lastSystemError() : notReplaced;
    return false;
}
