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
inline int Claim(const char* path)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno;
    ::close(fd);
    return 0;
}

// True when path is an empty regular file (not a link): a claim nobody has
// written into yet.
inline bool IsFreshClaim(const char* path)
{
    struct stat st {};
    return ::lstat(path, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
}

// Opens an output for writing (and reading back when readBack is set). A free
// name is created exclusively; a name that exists is taken only when it is an
// empty regular file, the claim made for this write. Nothing is ever
// truncated, and no link is followed. Returns the descriptor, or -1 with errno
// set (EEXIST when the name holds another file).
inline int OpenForWrite(const char* path, bool readBack = false)
{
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

// The same as a stdio stream ("wb", or "w+b" with readBack).
inline std::FILE* OpenStreamForWrite(const char* path, bool readBack = false)
{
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
