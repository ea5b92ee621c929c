#pragma once
// File helpers and the reading side of the container, shared by the decoder,
// the verifier and the tag routines.
#include "ApeFormat.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace sonvale::apelib::detail {

struct FileCloser {
    void operator()(std::FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Random access to the bytes of an APE file (a file or memory).
class Source {
public:
    virtual ~Source() = default;
    virtual std::uint64_t Size() const = 0;
    // False when the range is not wholly inside the source or cannot be read.
    virtual bool Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) = 0;
};

class FileSource : public Source {
public:
    explicit FileSource(std::FILE* file);
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override;

private:
    std::FILE* file_;
    std::uint64_t size_ = 0;
};

class MemorySource : public Source {
public:
    MemorySource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
};

// Where the APE file proper ("MAC ") starts in a source: after any ID3v2 tags
// a tagger put in front, else 0.
std::uint64_t ApeStart(Source& source);

// The APE file proper inside a source that may start with ID3v2 tags: every
// offset of the format (seek table included) counts from "MAC ".
class ApeBody : public Source {
public:
    explicit ApeBody(Source& whole) : whole_(whole), start_(ApeStart(whole)) {}
    std::uint64_t Start() const { return start_; }
    std::uint64_t Size() const override { return whole_.Size() - start_; }
    bool Read(std::uint64_t offset, std::uint8_t* buffer, std::size_t size) override {
        return offset <= Size() && whole_.Read(start_ + offset, buffer, size);
    }

private:
    Source& whole_;
    std::uint64_t start_;
};

// Reads and checks the descriptor and header; 0 or a result code.
int ReadApeInfo(Source& source, ApeInfo& info);

} // namespace sonvale::apelib::detail
