// ID3v1.1 tag at the very end of an APE file, after any APEv2 tag.
#include "ApeIo.h"
#include "sonvale/apelib/ApeLib.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace sonvale::apelib {

using namespace detail;

namespace {

// Where the tag would start and whether one is there.
struct TagPlace {
    std::uint64_t fileSize = 0;
    bool present = false;
};

// A missing tag is not an error: the result is kSuccess and place.present stays false, with tag
// left unchanged. tag may be null when only the place matters.
int FindTag(std::FILE* f, TagPlace& place, ID3Tag* tag) {
    FileSource source(f);
    ApeBody body(source);
    ApeInfo info;
    if (const int rc = ReadApeInfo(body, info); rc != kSuccess)
        return rc;
    // Size of the whole file, not of the APE data inside it. The test below therefore adds
    // body.Start() to the end offset, so audio bytes that happen to spell TAG are never taken for
    // a tag.
    place.fileSize = source.Size();
    ID3Tag found{};
    // Only bytes after the audio data can be a tag.
    if (place.fileSize >= body.Start() + info.EndOfApeData() + sizeof(ID3Tag) &&
        source.Read(place.fileSize - sizeof(ID3Tag), reinterpret_cast<std::uint8_t*>(&found), sizeof found) &&
        std::memcmp(found.header, "TAG", 3) == 0) {
        place.present = true;
        if (tag)
            *tag = found;
    }
    return kSuccess;
}

// Copies text into a zero-padded field of width bytes, cut so that no UTF-8
// character is split.
void SetField(char* field, std::size_t width, const char* text) {
    // Zeroing first pads short text and lets a null text clear the field. Text that fills the
    // whole width gets no terminator.
    std::memset(field, 0, width);
    if (!text)
        return;
    std::size_t n = std::strlen(text);
    if (n > width) {
        n = width;
        // Bytes of the form 10xxxxxx continue a character. With width 30 and a two-byte character
        // at 29 and 30, n steps back to 29 and the character is dropped whole.
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(field, text, n);
}

} // namespace

int GetID3Tag(const char* apeName, ID3Tag* tag) {
    if (!apeName || !tag)
        return kErrorBadParameter;
    FilePtr f(std::fopen(apeName, "rb"));
    if (!f)
        return kErrorInvalidInputFile;
    TagPlace place;
    if (const int rc = FindTag(f.get(), place, tag); rc != kSuccess)
        return rc;
    return place.present ? kSuccess : -1;
}

int TagFileSimple(const char* apeName, const char* artist, const char* album, const char* title,
                  const char* comment, const unsigned char* genre, const char* year,
                  const unsigned char* track, bool clearFirst) {
    if (!apeName)
        return kErrorBadParameter;
    FilePtr f(std::fopen(apeName, "r+b"));
    if (!f)
        return kErrorInvalidInputFile;
    TagPlace place;
    ID3Tag tag{};
    if (const int rc = FindTag(f.get(), place, &tag); rc != kSuccess)
        return rc;
    // Otherwise the existing tag is the starting point, and null arguments keep its values.
    if (clearFirst || !place.present)
        tag = ID3Tag{};
    std::memcpy(tag.header, "TAG", 3);
    if (title || clearFirst)
        SetField(tag.title, sizeof tag.title, title);
    if (artist || clearFirst)
        SetField(tag.artist, sizeof tag.artist, artist);
    if (album || clearFirst)
        SetField(tag.album, sizeof tag.album, album);
    if (year || clearFirst)
        SetField(tag.year, sizeof tag.year, year);
    if (comment || clearFirst)
        SetField(tag.comment, sizeof tag.comment - 1, comment); // the last byte stays 0 (v1.1)
    // An existing tag may have comment text in this byte; zero marks the byte after it as the
    // track number.
    tag.comment[sizeof tag.comment - 1] = 0;
    if (track)
        tag.track = *track;
    if (genre)
        tag.genre = *genre;
    // Overwrites a tag in place or appends one: with a 128-byte tag, a 5000-byte file is written
    // at 4872 or at 5000.
    const long at = long(place.present ? place.fileSize - sizeof tag : place.fileSize);
    if (std::fseek(f.get(), at, SEEK_SET) != 0 || std::fwrite(&tag, 1, sizeof tag, f.get()) != sizeof tag)
        return kErrorIoWrite;
    // Buffered bytes may fail to reach the disk only at this point.
    if (std::fclose(f.release()) != 0)
        return kErrorIoWrite;
    return kSuccess;
}

int RemoveTag(const char* apeName) {
    if (!apeName)
        return kErrorBadParameter;
    TagPlace place;
    {
        // The inner block closes the file before it is resized by name.
        FilePtr f(std::fopen(apeName, "rb"));
        if (!f)
            return kErrorInvalidInputFile;
        if (const int rc = FindTag(f.get(), place, nullptr); rc != kSuccess)
            return rc;
    }
    // Nothing to remove counts as success, so calling this twice is fine.
    if (!place.present)
        return kSuccess;
    std::error_code ec;
    // Cuts off just the ID3v1 bytes; an APEv2 tag before them stays.
    std::filesystem::resize_file(apeName, place.fileSize - sizeof(ID3Tag), ec);
    return ec ? kErrorIoWrite : kSuccess;
}

} // namespace sonvale::apelib
