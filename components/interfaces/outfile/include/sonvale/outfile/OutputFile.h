#pragma once
// How every writer opens its output, so that two runs writing into one folder
// never replace each other's files. A name is claimed by creating it
// exclusively; a writer then writes only into a name that was free at that
// instant or into the empty file claimed for it. Header-only and plain POSIX:
// the writer plug-ins use it too and link nothing of the system.
#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonvale::outfile {

// Creates path if, and only if, nothing of that name exists. 0 when this call
// made it; otherwise the error number (EEXIST: the name is taken).
inline int Claim(const char* path) {
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// True when path is an empty regular file (not a link): a claim nobody has
// written into yet.
inline bool IsFreshClaim(const char* path) {
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Opens an output for writing (and reading back when readBack is set). A free
// name is created exclusively; a name that exists is taken only when it is an
// empty regular file, the claim made for this write. Nothing is ever
// truncated, and no link is followed. Returns the descriptor, or -1 with errno
// set (EEXIST when the name holds another file).
inline int OpenForWrite(const char* path, bool readBack = false) {
    const int access = readBack ? O_RDWR : O_WRONLY;
    int fd = ::open(path, access | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
        return fd;
    fd = ::open(path, access | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ELOOP ? (errno = EEXIST, -1) : -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size != 0) {
        ::close(fd);
        errno = EEXIST;
        return -1;
    }
    return fd;
}

// A claimed name held open by its owner. While a file is open its inode
// cannot be reused, so the owner can tell whether the name still names its
// own file: a layer below may have removed it already, and another run may
// have claimed the free name since.
class HeldClaim {
public:
    HeldClaim() = default;
    explicit HeldClaim(const char* path) : fd_(::open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC)) {}
    HeldClaim(const HeldClaim&) = delete;
    HeldClaim& operator=(const HeldClaim&) = delete;
    ~HeldClaim() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool Holds() const { return fd_ >= 0; }
    // Removes path while it still names the held file; true when removed.
    bool RemoveIfStill(const char* path) const {
        struct stat mine {
        }, there{};
        if (fd_ < 0 || ::fstat(fd_, &mine) != 0 || ::lstat(path, &there) != 0)
            return false;
        if (mine.st_dev != there.st_dev || mine.st_ino != there.st_ino)
            return false;
        return ::unlink(path) == 0;
    }

private:
    int fd_ = -1;
};

// The same as a stdio stream ("wb", or "w+b" with readBack).
inline std::FILE* OpenStreamForWrite(const char* path, bool readBack = false) {
    const int fd = OpenForWrite(path, readBack);
    if (fd < 0)
        return nullptr;
    std::FILE* f = ::fdopen(fd, readBack ? "w+b" : "wb");
    if (!f) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
}

} // namespace sonvale::outfile
