// The file system on POSIX (Linux, and the browser's emulation of it). See files.hpp.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "files.hpp"

struct FileCalls {
    static OpenFile wrap(int fd) { return OpenFile(fd); }
};

bool isPlainFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

OpenFile::~OpenFile() { close(); }

void OpenFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

namespace {

// Whether the file is one of the kernel's (/proc, /sys): "regular" files
// that say they are empty, made up as they are read, and some of whose
// reads wait for ever (/proc/kmsg). None is a file the game reads.
bool ofTheKernel(int fd) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    struct statfs where {};
    return ::fstatfs(fd, &where) == 0 &&
           (where.f_type == PROC_SUPER_MAGIC || where.f_type == SYSFS_MAGIC);
#else
    (void)fd;
    return false;
#endif
}

// Opens without waiting (a pipe opened to read waits for a writer), then
// keeps the file only when it is a plain one.
OpenFile openPlain(const std::string& path, int flags, OpenError* why) {
    if (why) *why = OpenError::none;
    const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (why) *why = errno == ENOENT ? OpenError::missing : OpenError::other;
        return {};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ofTheKernel(fd)) {
        ::close(fd);
        if (why) *why = OpenError::notPlain;
        return {};
    }
    // Reads and writes of a plain file never wait anyway; the flag goes so
    // that nothing downstream mistakes a short read for the end.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return FileCalls::wrap(fd);
}

}  // namespace

OpenFile openPlainForReading(const std::string& path, OpenError* why) {
    return openPlain(path, O_RDONLY, why);
}

OpenFile openPlainForUpdate(const std::string& path) { return openPlain(path, O_RDWR, nullptr); }

OpenFile createNew(const std::string& path, unsigned mode) {
    // O_EXCL makes "there is none" and "create it" one step, and never
    // follows a link.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    return FileCalls::wrap(fd);
}

std::size_t readSome(const OpenFile& file, char* into, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(file.fd(), into, size);
        if (n < 0 && errno == EINTR) continue;
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
}

std::string readAll(const OpenFile& file, std::size_t limit) {
    std::string bytes;
    char buffer[1 << 16];
    while (bytes.size() < limit) {
        const std::size_t want = std::min(sizeof buffer, limit - bytes.size());
        const ssize_t n = ::read(file.fd(), buffer, want);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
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

}  // namespace

bool writeAllAt0(const OpenFile& file, const std::string& bytes) {
    return ::lseek(file.fd(), 0, SEEK_SET) == 0 && writeAll(file.fd(), bytes);
}

int linkCount(const OpenFile& file) {
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) return 0;
    return static_cast<int>(info.st_nlink);
}

namespace {

// The new file beside `target`, made new: O_EXCL never opens a file that is
// there, nor follows a link, so nothing planted at the name (a hard link to
// a file elsewhere, a symbolic link) is ever written through. One that is
// there is stale: a game stopped between making it and renaming it, or a
// name put there by someone else. Removing it removes only the name in the
// game's folder, never the file a link leads to, so it goes and the new
// file is made once more.
int makeFresh(const std::string& fresh, mode_t mode, std::string* problem) {
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(fresh.c_str(), flags, mode);
    if (fd < 0 && errno == EEXIST) {
        if (::unlink(fresh.c_str()) != 0) {
            if (problem) *problem = "cannot remove the stale " + fresh + ": " + lastSystemError();
            return -1;
        }
        fd = ::open(fresh.c_str(), flags, mode);
    }
    if (fd < 0 && problem) *problem = "cannot make " + fresh + ": " + lastSystemError();
    return fd;
}

// `bytes` into a new file `TARGET.new` (made with `mode`, and given `owner`
// when there is one), flushed, then renamed over `target`, and the rename
// itself flushed to disk: a power cut could otherwise bring back the old
// file. False, with nothing left beside `target` and the reason in
// `problem`, when any of it failed.
bool putInPlace(const std::string& target, const std::string& bytes, mode_t mode,
                const struct stat* owner, std::string* problem) {
    const std::string fresh = target + ".new";
    const int fd = makeFresh(fresh, mode, problem);
    if (fd < 0) return false;
    if (owner) {
        // Same owner and mode as the file it replaces, as far as we may (the
        // creation mode went through the umask).
        const int kept = ::fchown(fd, owner->st_uid, owner->st_gid) | ::fchmod(fd, mode);
        (void)kept;  // failing that, the new file is still the player's to read
    }
    const bool whole = writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (!whole && problem) *problem = "cannot write " + fresh + ": " + lastSystemError();
    const bool closed = ::close(fd) == 0;
    if (whole && !closed && problem) *problem = "cannot write " + fresh + ": " + lastSystemError();
    const bool renamed = whole && closed && ::rename(fresh.c_str(), target.c_str()) == 0;
    if (whole && closed && !renamed && problem)
        *problem = "cannot rename " + fresh + " to " + target + ": " + lastSystemError();
    if (!renamed) {
        const int why = errno;
        ::unlink(fresh.c_str());
        errno = why;
        return false;
    }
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

bool replaceWhole(const std::string& path, const OpenFile& old, const std::string& bytes,
                  std::string* problem) {
    struct stat info {};
    if (::fstat(old.fd(), &info) != 0) {
        if (problem) *problem = lastSystemError();
        return false;
    }
    // Through a link, beside the file the link names.
    const std::string target = realPath(path);
    if (target.empty()) {
        if (problem) *problem = "cannot find " + path + ": " + lastSystemError();
        return false;
    }
    return putInPlace(target, bytes, info.st_mode & 07777, &info, problem);
}

bool writeWholeFile(const std::string& path, const std::string& bytes, std::string* problem) {
    return putInPlace(path, bytes, 0644, nullptr, problem);
}

OpenFile openPlainForWriting(const std::string& path, std::string& problem) {
    // Not truncated on opening: a device in its place would be written to
    // before anything could look at what it is.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        // A pipe without a reader, or a folder, refuses the open itself.
        const int why = errno;
        struct stat info {};
        problem = ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)
                      ? std::string(notPlainFile)
                      : std::strerror(why);
        return {};
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        problem = notPlainFile;
        return {};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (::ftruncate(fd, 0) != 0) {
        problem = lastSystemError();
        ::close(fd);
        return {};
    }
    return FileCalls::wrap(fd);
}

bool appendAll(const OpenFile& file, const std::string& bytes) {
    return writeAll(file.fd(), bytes);
}

OpenFile openPlainForReading(const std::string& path, std::string& problem) {
    OpenError why = OpenError::none;
    OpenFile file = openPlainForReading(path, &why);
    if (!file)
        problem = why == OpenError::notPlain ? std::string(notPlainFile)
                                             : "cannot be read (" + lastSystemError() + ")";
    return file;
}

std::optional<std::string> readPlainFile(const std::string& path, std::size_t limit,
                                         std::string& problem) {
    const OpenFile file = openPlainForReading(path, problem);
    if (!file) return std::nullopt;
    const std::uint64_t size = identityOf(file).size;
    if (size > limit) {
        problem = "larger than " + std::to_string(limit >> 20) + " MiB";
        return std::nullopt;
    }
    // No further than the size the file says it has: a file of the kernel's
    // (/proc) says 0 and may wait for ever on a read.
    return readAll(file, static_cast<std::size_t>(size));
}

FileLock::FileLock(const OpenFile& file) : fd_(file.fd()) {
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
}

FileLock::~FileLock() {
    if (fd_ >= 0) ::flock(fd_, LOCK_UN);
}

namespace {

FileIdentity identityOfStat(const struct stat& info) {
    FileIdentity id;
    id.exists = true;
    id.device = static_cast<std::uint64_t>(info.st_dev);
    id.inode = static_cast<std::uint64_t>(info.st_ino);
    id.size = static_cast<std::uint64_t>(info.st_size);
    id.changedNs =
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    return id;
}

}  // namespace

FileIdentity identityOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return {};
    return identityOfStat(info);
}

FileIdentity identityOf(const OpenFile& file) {
    struct stat info {};
    if (!file || ::fstat(file.fd(), &info) != 0) return {};
    return identityOfStat(info);
}

std::string lastSystemError() { return std::strerror(errno); }

std::string executablePath() {
    char exe[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    return n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string();
}

std::string realPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return "";
    std::string result = real;
    std::free(real);
    return result;
}

bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool makeFolder(const std::string& path, unsigned mode) {
    return ::mkdir(path.c_str(), mode) == 0 || (errno == EEXIST && isFolder(path));
}
