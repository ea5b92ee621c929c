#pragma once
// The MusicBrainz web service's answer for a disc: the releases whose medium
// has the disc's id (or, failing that, a table of contents like it), each
// with the medium's tracks, credits, label and release group. And the front
// cover of a release from the Cover Art Archive.
#include <sonvale/interfaces/Message.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>
#include <vector>

namespace sonvale {

inline const QString kDefaultMusicBrainzServer = QStringLiteral("https://musicbrainz.org/");
inline const QString kDefaultCoverArtServer = QStringLiteral("https://coverartarchive.org/");

struct MbTrack {
    int number = 0; // its position on the medium
    QString title;
    QString artist; // the credit as printed, join phrases and all
    QStringList artistIds;
    QString trackId, recordingId;
    QStringList isrcs;
    int lengthMs = 0;
};

struct MbRelease {
    QString id, title;
    QString artist; // the release's credit
    QStringList artistIds;
    QString date;         // "1994", "1994-09" or "1994-09-27"
    QString originalDate; // the release group's first release
    QString country, status, barcode;
    QString label, catalogNumber; // the first label of the release
    QString releaseGroupId;
    QString genre; // the release group's most voted, else the release's
    // The medium that holds the disc, and how many the release has.
    QString format;
    int discNumber = 1, discTotal = 1;
    QString discTitle;
    std::vector<MbTrack> tracks;

    QString Year() const { return date.left(4); }
    // Different artists on the tracks than on the release.
    bool IsCompilation() const;
};

// Parses an answer of /ws/2/discid/ID (JSON). For each release the medium
// with the disc's id is taken; an answer found by the table of contents
// names no disc, so the first CD medium with trackCount tracks is. Releases
// without such a medium are left out. std::nullopt: not such an answer.
std::optional<std::vector<MbRelease>> ParseMusicBrainzReleases(const QByteArray& json, const QString& discId,
                                                               int trackCount);

// The address of the disc's lookup: the id, the table of contents for a
// fuzzy fallback, and everything a release fills in.
QString MusicBrainzLookupUrl(const QString& server, const QString& discId, const QString& toc);

struct MbAnswer {
    // Found: releases holds the matches; NotFound: the service knows no such
    // disc; Failed: no usable answer (note says why; names stay as they were).
    enum class Kind { Found, NotFound, Failed };
    Kind kind = Kind::Failed;
    std::vector<MbRelease> releases;
    sonvale::Message note;
};

struct MbQuery {
    QString server = kDefaultMusicBrainzServer;
    QString discId;
    QString toc; // MusicBrainzToc: "first last leadOut offsets..."
    int trackCount = 0;
    int timeoutMs = 15000;
    // A 503 (the service's rate limit) is asked again after its Retry-After,
    // if that is at most this long; else the lookup fails.
    int longestRetryWaitS = 10;
};

// Blocking; a stop flag ends it early (as Failed, no note).
MbAnswer FetchMusicBrainz(const MbQuery& query, const std::atomic<bool>* stop = nullptr);

// The chosen release by --release N (1-based) or by its id; -1 when none matches.
int ReleaseIndex(const std::vector<MbRelease>& releases, const QString& choice);

struct CoverImage {
    QByteArray data;       // empty when there is none
    QString mime;          // "image/jpeg" or "image/png"
    sonvale::Message note; // why there is none
};

// The release's front cover, size pixels wide (250, 500, 1200; 0 the
// original). Any failure is a note, never an error.
CoverImage FetchFrontCover(const QString& server, const QString& releaseId, int size, int timeoutMs = 15000,
                           const std::atomic<bool>* stop = nullptr);

// Whether data is a whole JPEG or PNG image (not only its first bytes).
bool IsWholeImage(const QByteArray& data, QString* mime = nullptr);

} // namespace sonvale
