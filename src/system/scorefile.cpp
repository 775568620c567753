// The score file. See scorefile.hpp.
#include "scorefile.hpp"

#include <sstream>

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

ScoreFileRead readScoreFileLines(const std::string& path) {
    ScoreFileRead read;
    const OpenFile file = openPlainForReading(path);
    if (!file) {
        read.taken = true;
        return read;
    }
    std::istringstream in(readAll(file));
    readScoreLines(in, read, scoreLineKeep);
    return read;
}

void rewriteScoreFile(const std::string& path, const std::string (&lines)[3]) {
    // Opened for update: never created. A file removed while the game ran
    // stays removed, and one the game may not write (or a directory in its
    // place) keeps what it holds; either way the new best lives in memory only.
    // Without waiting: a pipe, a device or a socket in its place is no
    // score file, and nothing is written through it.
    const OpenFile file = openPlainForUpdate(path);
    if (!file) return;
    // Only a file with no other name is replaced; one with a hard link
    // elsewhere is written in place, so both names keep seeing it.
    const bool plain = linkCount(file) == 1;
    const std::string bytes = rewrittenScoreFile(plain ? readAll(file) : std::string(), lines);
    // Not written in place: a write of more than a page can be stopped between
    // two pages (a kill, a full disk), and a line half new and half old can read
    // lower than either. A whole new file renamed over the old one leaves one
    // or the other. Where that cannot be done (no file can be made beside it),
    // the rewrite goes in place, in one write.
    if (!plain || !replaceWhole(path, file, bytes)) writeAllAt0(file, bytes);
}
