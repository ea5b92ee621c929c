#pragma once
// Kill-safe outputs. A finished file appears under its name in one step, and
// only once it is whole and on disk; until then it lives in a hidden work
// folder beside it, ".NAME.part/NAME". That folder is also the claim of the
// name: made exclusively, held locked by its owner while it lives, so two
// runs never take one name, and a folder whose owner is gone (killed,
// crashed, powered off) is known as stale and swept by the next run into the
// same folder. Plain POSIX, header-only, like OutputFile.h.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sonvale::outfile {

namespace detail {

constexpr const char* kLock = ".lock";
constexpr const char* kClaimPrefix = ".sonvale-claim-";
constexpr size_t kNameMax = 255;

inline std::string DirOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

inline std::string BaseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

inline bool EndsWith(const std::string& s, const char* tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// The work folder's name for a file name; a name too long to take ".part"
// gets a hashed one instead.
inline std::string PartName(const std::string& base) {
    if (base.size() + 6 <= kNameMax)
        return "." + base + ".part";
    uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : base)
        h = (h ^ c) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return ".sonvale-" + std::string(hex) + ".part";
}

// Removes the regular files directly inside folder, then the folder. A
// folder holding anything else is not ours and stays.
inline bool RemoveFolderOfFiles(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return errno == ENOENT;
    std::vector<std::string> files;
    bool ours = true;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        if (::lstat((folder + "/" + name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            ours = false;
            break;
        }
        files.push_back(name);
    }
    ::closedir(d);
    if (!ours)
        return false;
    for (const std::string& f : files)
        ::unlink((folder + "/" + f).c_str());
    return ::rmdir(folder.c_str()) == 0 || errno == ENOENT;
}

// A no-replace rename where the file system allows it: renameat2, else a hard
// link and unlink, else a look and a rename (no atomic form exists there).
inline int RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
#endif
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST || errno == ENOENT || errno == ENOSPC || errno == EACCES)
        return errno;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

inline int FsyncFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    // A file system that cannot sync at all still gets the file.
    return err == EINVAL ? 0 : err;
}

// The lock of a work folder, held by its owner; -1 when it cannot be had now.
inline int TryLock(const std::string& folder) {
    const int fd = ::open((folder + "/" + kLock).c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace detail

// Removes the work folders in folder whose owners are gone. Whatever a live
// run holds is left alone, here or on another machine sharing the folder.
inline void SweepStaleParts(const std::string& folder) {
    DIR* d = ::opendir(folder.c_str());
    if (!d)
        return;
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 1 && name[0] == '.' &&
            (detail::EndsWith(name, ".part") || name.rfind(detail::kClaimPrefix, 0) == 0))
            candidates.push_back(folder + "/" + name);
    }
    ::closedir(d);
    for (const std::string& path : candidates) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        const int lock = detail::TryLock(path);
        if (lock >= 0) {
            detail::RemoveFolderOfFiles(path);
            ::close(lock);
            continue;
        }
        struct stat lockSt {};
        if (::lstat((path + "/" + detail::kLock).c_str(), &lockSt) == 0)
            continue; // held by a live run
        // No lock at all: a work folder whose owner was stopped between its
        // steps. A claim being made has no lock for an instant, so only an
        // old one goes.
        if (std::time(nullptr) - st.st_mtime > 60)
            detail::RemoveFolderOfFiles(path);
    }
}

// Sweeps folder once in this process: the first claim into it does it.
inline void SweepOnce(const std::string& folder) {
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard lock(mutex);
        if (!swept.insert(folder).second)
            return;
    }
    SweepStaleParts(folder);
}

// The claim of one output name and the work file behind it.
class PartFolder {
public:
    PartFolder() = default;
    PartFolder(PartFolder&& o) noexcept { *this = std::move(o); }
    PartFolder& operator=(PartFolder&& o) noexcept {
        if (this != &o) {
            Release();
            name_ = std::move(o.name_);
            folder_ = std::move(o.folder_);
            lock_ = std::exchange(o.lock_, -1);
        }
        return *this;
    }
    PartFolder(const PartFolder&) = delete;
    PartFolder& operator=(const PartFolder&) = delete;
    ~PartFolder() { Release(); }

    // Claims name. 0 when this call claimed it; EEXIST when the name, or its
    // claim, is another's; otherwise the error number.
    int Claim(const std::string& name) {
        Release();
        const std::string dir = detail::DirOf(name);
        const std::string base = detail::BaseOf(name);
        if (base.empty() || base == "." || base == "..")
            return EINVAL;
        SweepOnce(dir);
        struct stat st {};
        if (::lstat(name.c_str(), &st) == 0)
            return EEXIST;
        // Made whole under a private name, then renamed into place in one
        // step: a claim is never seen without its lock held.
        std::string tmpl = dir + "/" + detail::kClaimPrefix + "XXXXXX";
        if (!::mkdtemp(tmpl.data()))
            return errno;
        const std::string made = tmpl;
        const int lock =
            ::open((made + "/" + detail::kLock).c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (lock < 0 || ::flock(lock, LOCK_EX) != 0) {
            const int err = errno;
            if (lock >= 0)
                ::close(lock);
            detail::RemoveFolderOfFiles(made);
            return err;
        }
        char owner[300];
        char host[256] = "";
        ::gethostname(host, sizeof host - 1);
        const int n = std::snprintf(owner, sizeof owner, "%s %ld\n", host, static_cast<long>(::getpid()));
        if (n > 0 && ::write(lock, owner, static_cast<size_t>(n)) < 0) {
            // The owner line is a courtesy for people; the lock is what counts.
        }
        const std::string folder = dir + "/" + detail::PartName(base);
        int err = 0;
#ifdef RENAME_NOREPLACE
        if (::renameat2(AT_FDCWD, made.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0)
            err = errno;
        if (err == EINVAL || err == ENOSYS || err == ENOTSUP)
#endif
            // A folder renamed over a folder replaces only an empty one, and a
            // live claim always holds its lock file.
            err = ::rename(made.c_str(), folder.c_str()) == 0 ? 0 : errno;
        if (err != 0) {
            detail::RemoveFolderOfFiles(made);
            ::close(lock);
            return err == ENOTEMPTY || err == ENOTDIR || err == EISDIR ? EEXIST : err;
        }
        name_ = name;
        folder_ = folder;
        lock_ = lock;
        // A file may have come under the name between the look and the claim.
        if (::lstat(name.c_str(), &st) == 0) {
            Release();
            return EEXIST;
        }
        return 0;
    }

    bool Held() const {
        return lock_ >= 0;
    }
    const std::string& Name() const {
        return name_;
    }
    // Where the file is written until it is committed.
    std::string Work() const {
        return folder_ + "/" + detail::BaseOf(name_);
    }
    // The work folder, for a writer's other temporary files.
    const std::string& Folder() const {
        return folder_;
    }

    // Puts the work file on disk and under the claimed name, never over
    // another file, then gives up the claim. 0, or the error number (EEXIST
    // when something else took the name meanwhile; the work file stays until
    // Release).
    int Commit() {
        if (!Held())
            return EINVAL;
        const std::string work = Work();
        if (const int err = detail::FsyncFile(work))
            return err;
        if (const int err = detail::RenameNoReplace(work, name_))
            return err;
        // The folder is not synced: a rename lost to a power cut leaves the
        // whole file in its work folder, swept and made again by the next
        // run, never a part of it under the name. Syncing it would double
        // the cost of a small file.
        Release();
        return 0;
    }

    // Gives the claim up: the work folder and anything left in it go.
    void Release() {
        if (lock_ < 0)
            return;
        detail::RemoveFolderOfFiles(folder_);
        ::close(lock_);
        lock_ = -1;
        folder_.clear();
        name_.clear();
    }

private:
    std::string name_;
    std::string folder_;
    int lock_ = -1;
};

} // namespace sonvale::outfile
