// The file system as the game uses it, behind one small interface: the
// handful of calls the score file, the assets and the data lookup make.
// files_posix.cpp is the one implementation there is; a platform without
// POSIX replaces that file and nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Whether `path` names a plain file (not a folder, a named pipe, a socket or
// a device: opening a pipe to read it waits for a writer, for ever). Links
// are followed.
bool isPlainFile(const std::string& path);

// An open plain file, closed when the object goes.
class OpenFile {
public:
    OpenFile() = default;
    OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    OpenFile& operator=(OpenFile&& other) noexcept;
    ~OpenFile();
    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    void close();

private:
    friend struct FileCalls;
    explicit OpenFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// What a player reads of a path that names no plain file.
constexpr const char* notPlainFile =
    "not a plain file (a folder, a pipe, a device or one of the kernel's)";

// Why an open failed.
enum class OpenError { none, missing, notPlain, other };

// The plain file at `path` opened for reading without ever waiting, or why not.
OpenFile openPlainForReading(const std::string& path, OpenError* why = nullptr);
// The same, with why not in words (without the path) in `problem`.
OpenFile openPlainForReading(const std::string& path, std::string& problem);
// The plain file at `path` opened for reading and writing, never created.
OpenFile openPlainForUpdate(const std::string& path);
// A new file at `path`, only when there is none (never through a link).
OpenFile createNew(const std::string& path, unsigned mode);

// Up to `size` bytes of the file into `into`; 0 at its end or on an error.
std::size_t readSome(const OpenFile& file, char* into, std::size_t size);
// Reads the rest of the file; stops after `limit` bytes.
std::string readAll(const OpenFile& file, std::size_t limit = static_cast<std::size_t>(-1));
// Writes all of `bytes` at the start of the file; false when it could not.
bool writeAllAt0(const OpenFile& file, const std::string& bytes);
// The number of names the file has (1 for a file without hard links).
int linkCount(const OpenFile& file);

// Puts `bytes` in place of the plain file open as `old` at `path`: written
// whole to a new file beside it (through a link, beside the file the link
// names), given its owner and mode, flushed, then renamed over it. False,
// with the file untouched and the reason in `problem`, when that cannot be
// done.
//
// The new file is PATH.new, made new (never opened where something is
// there already, so no link planted at the name is written through); a
// stale one left there is removed first, and named in `problem` when it
// cannot be.
bool replaceWhole(const std::string& path, const OpenFile& old, const std::string& bytes,
                  std::string* problem = nullptr);

// A file written whole: a new file beside `path` (made as replaceWhole
// makes it), flushed, then renamed over it, so `path` holds either what it
// held or all of `bytes`. False, with the reason in `problem`, when that
// could not be done.
bool writeWholeFile(const std::string& path, const std::string& bytes,
                    std::string* problem = nullptr);

// The plain file at `path` opened to be written from its start, made when
// there is none and emptied when there is one; never waits (a pipe opened
// to write waits for a reader) and writes nothing to what is not a plain
// file (a device, a pipe, a folder). Closed, with `problem` in words, when
// it cannot be.
OpenFile openPlainForWriting(const std::string& path, std::string& problem);
// Writes all of `bytes` where the file stands; false when it could not.
bool appendAll(const OpenFile& file, const std::string& bytes);

// What the plain file at `path` holds, no more than `limit` bytes and no
// more than the size the file says it has. Nothing, with `problem` in words
// (without the path), when it is not a plain file, cannot be read or is
// larger than `limit`.
std::optional<std::string> readPlainFile(const std::string& path, std::size_t limit,
                                         std::string& problem);

// Waits for, and holds until the object goes, a lock on the open file that
// every other instance of the game honours; a file system without locks
// gives none, and the game goes on without.
class FileLock {
public:
    explicit FileLock(const OpenFile& file);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    int fd_;
};

// What tells one state of a file from another: which file it is, its size
// and when it last changed. Equal identities: the same bytes, for all the
// game can tell.
struct FileIdentity {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t changedNs = 0;
    bool exists = false;
};
inline bool operator==(const FileIdentity& a, const FileIdentity& b) {
    return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.changedNs == b.changedNs;
}
// Of the file `path` names now (links followed), or of the open file.
FileIdentity identityOf(const std::string& path);
FileIdentity identityOf(const OpenFile& file);

// What the system said of the last call that failed, in words.
std::string lastSystemError();

// The program's own path, or "" where it cannot be known.
std::string executablePath();
// The path with its links and dots resolved, or "" when it does not exist.
std::string realPath(const std::string& path);
// Whether `path` is a folder.
bool isFolder(const std::string& path);
// Makes the folder (not those above it) with `mode`; true when it is there.
bool makeFolder(const std::string& path, unsigned mode);
