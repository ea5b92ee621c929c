#pragma once
// Reading and writing a file's bytes at an offset, and writing only the bytes
// that differ, for the tag changes that must not copy the audio.
#include <QByteArray>

#include <taglib/tiostream.h>

#include <sys/stat.h>
#include <unistd.h>

namespace sonvale::tags::detail {

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0)
            ::close(fd);
    }
};

inline bool ReadAt(int fd, qint64 offset, char* out, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::pread(fd, out, static_cast<size_t>(size), offset);
        if (n <= 0)
            return false;
        out += n;
        offset += n;
        size -= n;
    }
    return true;
}

inline bool WriteAt(int fd, qint64 offset, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, static_cast<size_t>(size), offset);
        if (n <= 0)
            return false;
        data += n;
        offset += n;
        size -= n;
    }
    return true;
}

inline qint64 FileSize(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : 0;
}

// Writes the runs of bytes where now differs from before, at offset.
inline bool WriteChanges(int fd, qint64 offset, const QByteArray& before, const QByteArray& now) {
    const qsizetype n = now.size();
    qsizetype i = 0;
    while (i < n) {
        if (i < before.size() && before[i] == now[i]) {
            ++i;
            continue;
        }
        qsizetype j = i;
        // a run ends at 16 equal bytes in a row
        qsizetype same = 0;
        while (j < n && same < 16) {
            same = (j < before.size() && before[j] == now[j]) ? same + 1 : 0;
            ++j;
        }
        const qsizetype end = j - same;
        if (!WriteAt(fd, offset + i, now.constData() + i, end - i))
            return false;
        i = j;
    }
    return true;
}

// A TagLib stream over a file that writes only the bytes that change. TagLib
// renders a whole tag again (pictures and all) for one changed field; through
// this stream the unchanged bytes are compared, not written. Inserting or
// removing bytes moves what follows, which for a tag at the end is little.
class DiffStream : public TagLib::IOStream {
public:
    explicit DiffStream(const QByteArray& fileName);
    ~DiffStream() override;
    DiffStream(const DiffStream&) = delete;
    DiffStream& operator=(const DiffStream&) = delete;

    TagLib::FileName name() const override { return name_.constData(); }
    TagLib::ByteVector readBlock(unsigned long length) override;
    void writeBlock(const TagLib::ByteVector& data) override;
    void insert(const TagLib::ByteVector& data, unsigned long start = 0, unsigned long replace = 0) override;
    void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
    bool readOnly() const override { return false; }
    bool isOpen() const override { return fd_ >= 0; }
    void seek(long offset, Position p = Beginning) override;
    long tell() const override { return static_cast<long>(pos_); }
    long length() override { return static_cast<long>(FileSize(fd_)); }
    void truncate(long length) override;

    // A read or write the system refused; TagLib does not say.
    bool Failed() const { return failed_; }

private:
    // Writes now over [at, at + size), comparing with what is there.
    void WriteOver(qint64 at, const char* now, qint64 size);

    QByteArray name_;
    int fd_ = -1;
    qint64 pos_ = 0;
    bool failed_ = false;
};

} // namespace sonvale::tags::detail
