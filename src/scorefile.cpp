// The score file. See scorefile.hpp.
#include "scorefile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ext/stdio_filebuf.h>
#include <istream>
#include <sstream>

std::int32_t parseBestScore(const std::string& line, std::int32_t previous) {
    // The stream's own rules are the file format's rules, so let it decide.
    std::int32_t value = previous;
    std::istringstream in(line);
    in >> value;
    return value;
}

void dropTrailingCarriageReturn(std::string& line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
}

void readScoreLines(std::istream& in, std::string (&lines)[3]) {
    for (std::string& line : lines) {
        // A failed read leaves the line as it was, as getline does.
        if (std::getline(in, line, '\n')) dropTrailingCarriageReturn(line);
    }
}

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

namespace {

// The file at `path` opened for reading, or -1 when it cannot be read or is
// not a plain file. A named pipe, a socket, a device or a folder in the score
// file's place is a file the game cannot use: opening a pipe for reading
// waits for a writer, which would hold the game at its loading screen for
// ever, so the open never waits, and nothing but a plain file is read.
int openPlainFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        errno = EINVAL;  // there is something in its place
        return -1;
    }
    return fd;
}

}  // namespace

void createScoreFileIfMissing(std::ifstream& scoreFileProbe, const std::string& path) {
    const int fd = openPlainFile(path);
    if (fd >= 0) {
        // The probe holds the very file that was checked, whatever the path
        // names by now.
        scoreFileProbe.open("/proc/self/fd/" + std::to_string(fd), std::ios::in);
        ::close(fd);
    } else if (errno == ENOENT) {
        // Create the file only when there is none. A file that exists but
        // cannot be read (no permission, a folder, a pipe in its place) keeps
        // what it holds: emptying it would lose the player's bests. O_EXCL
        // makes "there is none" and "create it" one step, and never follows a link.
        const int created = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (created >= 0) {
            static const char fresh[] = "0\n0\n0\n";
            ssize_t written = ::write(created, fresh, sizeof fresh - 1);
            (void)written;  // a failed write leaves a short file; reads cope
            ::close(created);
            scoreFileProbe.open(path, std::ios::in);
        }
    }
    scoreFileProbe.seekg(0);
}

namespace {

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::string readAll(int fd) {
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return bytes;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// Puts `bytes` in place of the score file, whose status is `old`: written
// whole to a file beside it (through a link, beside the file the link names),
// then renamed over it. False, with the file untouched, when that cannot be done.
bool replaceWhole(const std::string& path, const struct stat& old, const std::string& bytes) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return false;
    const std::string target = real;
    std::free(real);
    const std::string fresh = target + ".new";

    const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                          old.st_mode & 07777);
    if (fd < 0) return false;
    // Same owner and mode as the file it replaces, as far as we may (the
    // creation mode went through the umask).
    const int kept = ::fchown(fd, old.st_uid, old.st_gid) | ::fchmod(fd, old.st_mode & 07777);
    (void)kept;  // failing that, the new file is still the player's to read
    const bool whole = writeAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!whole || !closed || ::rename(fresh.c_str(), target.c_str()) != 0) {
        ::unlink(fresh.c_str());
        return false;
    }
    // The rename itself on disk too, or a power cut could bring back the old file.
    const std::string folder = target.substr(0, target.rfind('/') + 1);
    const int dir =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

void readScoreFileLines(const std::string& path, std::string (&lines)[3]) {
    const int fd = openPlainFile(path);
    if (fd < 0) return;
    // The buffer owns the descriptor and closes it.
    __gnu_cxx::stdio_filebuf<char> buffer(fd, std::ios::in);
    std::istream file(&buffer);
    readScoreLines(file, lines);
}

void rewriteScoreFile(const std::string& path, const std::string (&lines)[3]) {
    // Opened for update: never created. A file removed while the game ran
    // stays removed, and one the game may not write (or a directory in its
    // place) keeps what it holds; either way the new best lives in memory only.
    // Without waiting: a pipe, a device or a socket in its place is no
    // score file, and nothing is written through it.
    const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    // Only a file with no other name is replaced; one with a hard link
    // elsewhere is written in place, so both names keep seeing it.
    const bool plain = info.st_nlink == 1;
    const std::string bytes = rewrittenScoreFile(plain ? readAll(fd) : std::string(), lines);
    // Not written in place: a write of more than a page can be stopped between
    // two pages (a kill, a full disk), and a line half new and half old can read
    // lower than either. A whole new file renamed over the old one leaves one
    // or the other. Where that cannot be done (no file can be made beside it),
    // the rewrite goes in place, in one write.
    if (!plain || !replaceWhole(path, info, bytes)) {
        if (::lseek(fd, 0, SEEK_SET) == 0) writeAll(fd, bytes);
    }
    ::close(fd);
}
