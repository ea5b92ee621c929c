/*
 * Edits a file in place through one descriptor, handing the old bytes along with the new ones to
 * WriteChanges wherever they are at hand. Reads and writes work at a shared position, pos_, which
 * they advance, while insert and removal move the tail of the file and leave pos_ after the new
 * data. A failed read, write or truncation sets failed_, which nothing here clears again.
 */
#include "FileBytes.h"

#include <fcntl.h>

#include <algorithm>

namespace sonvale::tags::detail {

namespace {

constexpr qint64 kChunk = 1 << 20;
// A tail up to this size is moved in memory, compared as it goes back.
constexpr qint64 kTailInMemory = 16 << 20;

} // namespace

DiffStream::DiffStream(const QByteArray& fileName) : name_(fileName) {
    fd_ = ::open(name_.constData(), O_RDWR | O_CLOEXEC);
}

DiffStream::~DiffStream() {
    if (fd_ >= 0)
        ::close(fd_);
}

// Near the end of the file the result is shorter than asked, and at or past the end it is empty
// without counting as a failure.
TagLib::ByteVector DiffStream::readBlock(unsigned long length) {
    const qint64 left = std::max<qint64>(0, FileSize(fd_) - pos_);
    const qint64 n = std::min<qint64>(qint64(length), left);
    TagLib::ByteVector out(static_cast<unsigned>(n), '\0');
    if (n > 0 && !ReadAt(fd_, pos_, out.data(), n)) {
        failed_ = true;
        return {};
    }
    pos_ += n;
    return out;
}

void DiffStream::WriteOver(qint64 at, const char* now, qint64 size) {
    const qint64 fileSize = FileSize(fd_);
    for (qint64 done = 0; done < size;) {
        const qint64 n = std::min(kChunk, size - done);
        // Only bytes that exist can be compared: in a 100-byte file, 20 bytes written at 90 have
        // 10 old ones, and the other 10 extend the file.
        const qint64 there = std::clamp<qint64>(fileSize - (at + done), 0, n);
        QByteArray before(static_cast<qsizetype>(there), '\0');
        if (there > 0 && !ReadAt(fd_, at + done, before.data(), there)) {
            failed_ = true;
            return;
        }
        const QByteArray chunk = QByteArray::fromRawData(now + done, static_cast<qsizetype>(n));
        if (!WriteChanges(fd_, at + done, before, chunk)) {
            failed_ = true;
            return;
        }
        done += n;
    }
}

void DiffStream::writeBlock(const TagLib::ByteVector& data) {
    WriteOver(pos_, data.data(), data.size());
    pos_ += data.size();
}

void DiffStream::insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) {
    const qint64 size = FileSize(fd_);
    // Inserting 10 bytes at 0 over 4 in a 100-byte file gives from 4, tail 96 and to 10.
    const qint64 from = std::min<qint64>(qint64(start) + qint64(replace), size);
    const qint64 tail = size - from;
    const qint64 to = qint64(start) + data.size();
    if (to == from || tail <= kTailInMemory) {
        // The tail must be read before the new data goes in, which may overwrite its start.
        QByteArray rest(static_cast<qsizetype>(tail), '\0');
        if (tail > 0 && to != from && !ReadAt(fd_, from, rest.data(), tail)) {
            failed_ = true;
            return;
        }
        WriteOver(qint64(start), data.data(), data.size());
        if (to != from) {
            WriteOver(to, rest.constData(), tail);
            if (to < from)
                truncate(static_cast<long>(to + tail));
        }
    } else {
        // A long tail is moved a chunk at a time, from the end when it grows.
        QByteArray buffer;
        const auto move = [&](qint64 at, qint64 n) {
            buffer.resize(static_cast<qsizetype>(n));
            if (!ReadAt(fd_, at, buffer.data(), n) || !WriteAt(fd_, at + (to - from), buffer.constData(), n))
                failed_ = true;
        };
        // Source and target ranges may overlap, so a growing file is copied from its end and a
        // shrinking one from the front; otherwise a chunk would overwrite bytes not yet read.
        if (to > from) {
            for (qint64 end = size; end > from && !failed_;) {
                const qint64 n = std::min(kChunk, end - from);
                move(end - n, n);
                end -= n;
            }
        } else {
            for (qint64 at = from; at < size && !failed_;) {
                const qint64 n = std::min(kChunk, size - at);
                move(at, n);
                at += n;
            }
            truncate(static_cast<long>(to + tail));
        }
        WriteOver(qint64(start), data.data(), data.size());
    }
    pos_ = to;
}

void DiffStream::removeBlock(unsigned long start, unsigned long length) {
    // Cutting 30 bytes at 20 from a 100-byte file moves the last 50 down and truncates to 70.
    insert(TagLib::ByteVector(), start, length);
}

void DiffStream::seek(long offset, Position p) {
    const qint64 base = p == Beginning ? 0 : p == Current ? pos_ : FileSize(fd_);
    pos_ = std::max<qint64>(0, base + offset);
}

void DiffStream::truncate(long length) {
    if (::ftruncate(fd_, length) != 0)
        failed_ = true;
}

} // namespace sonvale::tags::detail
