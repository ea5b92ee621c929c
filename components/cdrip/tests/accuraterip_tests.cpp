// AccurateRip's ids, checksums, database files and offset finding, and the
// read-quality trouble spans.
#include <sonvale/cdrip/AccurateRip.h>
#include <sonvale/cdrip/ReadQuality.h>

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>

using namespace sonvale::cdrip;

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace {

constexpr int64_t kSector = kSamplesPerSector;

// Stereo samples as the checksums read them: left | right << 16.
std::vector<uint32_t> NoiseTrack(int64_t samples, uint32_t seed) {
    std::vector<uint32_t> out(static_cast<size_t>(samples));
    uint32_t x = seed;
    for (uint32_t& s : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        s = x;
    }
    return out;
}

std::vector<unsigned char> Pcm(const std::vector<uint32_t>& samples) {
    std::vector<unsigned char> out(samples.size() * 4);
    for (size_t i = 0; i < samples.size(); ++i)
        for (int b = 0; b < 4; ++b)
            out[4 * i + size_t(b)] = static_cast<unsigned char>(samples[i] >> (8 * b));
    return out;
}

struct Sums {
    uint32_t v1 = 0, v2 = 0, frame450 = 0;
};

// The checksums the plain way: every sample times its 1-based multiplier, the
// first track counting from multiplier 5 * 588, the last up to length - 5 * 588.
Sums Reference(const std::vector<uint32_t>& s, bool first, bool last) {
    const auto n = int64_t(s.size());
    uint64_t lo = 0, hi = 0;
    for (int64_t m = 1; m <= n; ++m) {
        if ((first && m < 5 * kSector) || (last && m > n - 5 * kSector))
            continue;
        const uint64_t product = uint64_t(s[size_t(m - 1)]) * uint64_t(m);
        lo += product & 0xffffffffu;
        hi += product >> 32;
    }
    Sums out{uint32_t(lo), uint32_t(lo + hi), 0};
    if (n >= 451 * kSector)
        for (int64_t j = 0; j < kSector; ++j)
            out.frame450 += s[size_t(450 * kSector + j)] * uint32_t(j + 1);
    return out;
}

Sums Fed(const std::vector<uint32_t>& s, bool first, bool last, size_t chunk) {
    const std::vector<unsigned char> pcm = Pcm(s);
    AccurateRipChecksum sum(int64_t(s.size()), first, last);
    for (size_t at = 0; at < pcm.size(); at += chunk)
        sum.Add(pcm.data() + at, std::min(chunk, pcm.size() - at));
    return {sum.V1(), sum.V2(), sum.Frame450()};
}

TEST(AccurateRipChecksum, MatchesThePlainSumsWhateverTheChunks) {
    struct Case {
        const char* name;
        int64_t samples;
        bool first, last;
        size_t chunk;
    };
    const Case cases[] = {
        {"middle", 451 * kSector + 37, false, false, 2353},
        {"first", 460 * kSector + 1, true, false, 3},
        {"last", 452 * kSector + 300, false, true, 1},
        {"only", 455 * kSector + 11, true, true, 2353},
        {"short middle", 300 * kSector + 5, false, false, 3},
        {"short only", 9 * kSector + 123, true, true, 1},
    };
    uint32_t seed = 0x9e3779b9u;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> track = NoiseTrack(c.samples, seed++);
        const Sums want = Reference(track, c.first, c.last);
        const Sums got = Fed(track, c.first, c.last, c.chunk);
        EXPECT_EQ(got.v1, want.v1);
        EXPECT_EQ(got.v2, want.v2);
        EXPECT_EQ(got.frame450, want.frame450);
        if (c.samples < 451 * kSector)
            EXPECT_EQ(got.frame450, 0u);
        else
            EXPECT_EQ(got.frame450, Frame450Checksum(Pcm(track).data() + 4 * 450 * kSector));
    }
}

TEST(AccurateRipChecksum, HandCheckedSums) {
    struct Case {
        const char* name;
        int64_t samples;
        bool first, last;
        std::vector<std::pair<int64_t, uint32_t>> set; // 0-based sample, value; others silent
        Sums want;
    };
    const Case cases[] = {
        // Sample 2938 is left out; sample 2939 counts with multiplier 2940.
        {"first track's start", 6000, true, false, {{2938, 5}, {2939, 1}}, {2940, 2940, 0}},
        // Of 6000, sample 3059 (multiplier 3060 = 6000 - 2940) is the last that counts.
        {"last track's end", 6000, false, true, {{3059, 1}, {3060, 7}}, {3060, 3060, 0}},
        // 0xffffffff * 3 = 0x2'fffffffd: v1 keeps the low half, v2 adds the 2.
        {"v2's high half", 10, false, false, {{2, 0xffffffffu}}, {0xfffffffdu, 0xffffffffu, 0}},
        // Sector 450's first sample weighs 1, its last 588; 264599 is sector 449's.
        // v1: 1 * 264601 + 2 * 265188 + 9 * 264600 = 3176377.
        {"sector 450",
         451 * kSector,
         false,
         false,
         {{450 * kSector - 1, 9}, {450 * kSector, 1}, {451 * kSector - 1, 2}},
         {3176377, 3176377, 1 + 2 * 588}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> track(size_t(c.samples), 0);
        for (const auto& [at, value] : c.set)
            track[size_t(at)] = value;
        const Sums got = Fed(track, c.first, c.last, 7);
        EXPECT_EQ(got.v1, c.want.v1);
        EXPECT_EQ(got.v2, c.want.v2);
        EXPECT_EQ(got.frame450, c.want.frame450);
    }
}

std::vector<ArTocTrack> Audio(std::initializer_list<int32_t> starts) {
    std::vector<ArTocTrack> out;
    for (int32_t s : starts)
        out.push_back({s, true});
    return out;
}

TEST(AccurateRipIds, DiscsAsTheDatabaseFilesThem) {
    struct Case {
        const char* name;
        std::vector<ArTocTrack> tracks;
        int32_t leadOut;
        uint32_t cddb;
        int leadingData;
        const char* fileName;
        const char* path; // from id1's last three hex digits
    };
    std::vector<ArTocTrack> dataFirst = {{0, false}, {3000, true}, {5000, true}};
    std::vector<ArTocTrack> enhanced = {{0, true}, {2000, true}, {20000, false}};
    // A real mixed-mode disc: a data track, then 28 audio tracks.
    std::vector<ArTocTrack> mixed = {{0, false}};
    for (int32_t s : {66578,  76352,  85813,  93610,  103898, 115916, 124593, 134056, 142766, 151702,
                      160570, 169275, 178581, 188309, 196561, 206204, 214695, 223536, 225596, 226234,
                      232518, 239297, 239781, 244839, 254114, 259916, 261072, 261524})
        mixed.push_back({s, true});
    // A real Enhanced CD: 10 audio tracks, the data session from 281585.
    std::vector<ArTocTrack> realEnhanced =
        Audio({0, 12617, 40337, 63075, 93260, 117965, 151715, 184190, 215110, 247305});
    realEnhanced.push_back({281585, false});

    const Case cases[] = {
        // id1 = 0 + 1000 + 2500 + 4000 = 7500 = 0x1d4c;
        // id2 = 1 (0 counts as 1) + 1000*2 + 2500*3 + 4000*4 = 25501 = 0x639d.
        {"audio only", Audio({0, 1000, 2500}), 4000, 0x0c003503, 0, "dBAR-003-00001d4c-0000639d-0c003503.bin",
         "c/4/d/"},
        // The data track is left out and the audio counts from 1:
        // id1 = 3000 + 5000 + 8000 = 16000 = 0x3e80;
        // id2 = 3000*1 + 5000*2 + 8000*3 = 37000 = 0x9088.
        {"data track first", dataFirst, 8000, 0x12345678, 1, "dBAR-002-00003e80-00009088-12345678.bin",
         "0/8/e/"},
        // The lead-out is the disc's, after the data track:
        // id1 = 0 + 2000 + 25000 = 27000 = 0x6978;
        // id2 = 1 + 2000*2 + 25000*3 = 79001 = 0x13499.
        {"Enhanced CD", enhanced, 25000, 0xabcdef01, 0, "dBAR-002-00006978-00013499-abcdef01.bin", "8/7/9/"},
        // Ids the database files real discs under. With the audio session's end
        // (281585 - 11400) as its lead-out the Enhanced CD would be
        // 00154c2f-00af4fd4, which the database does not know.
        {"real mixed-mode disc", mixed, 261826, 0xaf0da31d, 1, "dBAR-028-00517a54-05a845d2-af0da31d.bin",
         "4/5/a/"},
        {"real Enhanced CD", realEnhanced, 333651, 0x9e11600b, 0, "dBAR-010-00164419-00b9f6e2-9e11600b.bin",
         "9/1/4/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AccurateRipDisc disc = AccurateRipIds(c.tracks, c.leadOut, c.cddb);
        EXPECT_TRUE(disc.Valid());
        EXPECT_EQ(disc.leadingDataTracks, c.leadingData);
        EXPECT_EQ(disc.FileName(), QString::fromLatin1(c.fileName));
        const QString url = QStringLiteral("http://db.example/ar/") + QString::fromLatin1(c.path) +
                            QString::fromLatin1(c.fileName);
        EXPECT_EQ(disc.Url(QStringLiteral("http://db.example/ar")), url);
        EXPECT_EQ(disc.Url(QStringLiteral("http://db.example/ar/")), url);
    }
    EXPECT_FALSE(AccurateRipIds({{0, false}}, 1000, 1).Valid());
}

QByteArray Fixture() {
    QFile f(QStringLiteral(SONVALE_CDRIP_TEST_DATA "/dBAR-003-00001d4c-0000639d-0c003503.bin"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// The fixture holds three pressings of three tracks each (confidence, crc,
// frame-450 crc):
//   1. the audio-only disc above (0x1d4c, 0x639d, 0x0c003503):
//      20 a0000002 f0000000 | 20 a1000002 f1000000 | 0 00000000 00000000
//   2. other ids (id2 0x639e):
//      99 a0000002 f0000000 | 99 c1000002 f1000000 | 99 c2000002 f2000000
//   3. the disc again:
//       7 a0000001 f0000000 |  4 b1000001 f1000000 | 9 a2000001 f2000000
AccurateRipDisc FixtureDisc() {
    return AccurateRipIds(Audio({0, 1000, 2500}), 4000, 0x0c003503);
}

TEST(Dbar, ReadsEveryPressingAndKeepsTheDiscs) {
    DbarError why = DbarError::Truncated;
    const auto all = ParseDbar(Fixture(), &why);
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(why, DbarError::None);
    ASSERT_EQ(all->size(), 3u);
    const DbarPressing& other = (*all)[1];
    EXPECT_EQ(other.trackCount, 3);
    EXPECT_EQ(other.id1, 0x1d4cu);
    EXPECT_EQ(other.id2, 0x639eu);
    EXPECT_EQ(other.cddb, 0x0c003503u);
    ASSERT_EQ(other.tracks.size(), 3u);
    EXPECT_EQ(other.tracks[2].confidence, 99);
    EXPECT_EQ(other.tracks[2].crc, 0xc2000002u);
    EXPECT_EQ(other.tracks[2].frame450, 0xf2000000u);

    const std::vector<DbarPressing> mine = PressingsOf(*all, FixtureDisc());
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_EQ(mine[0].tracks[0].confidence, 20);
    EXPECT_EQ(mine[1].tracks[0].confidence, 7);
    AccurateRipDisc shorter = FixtureDisc();
    shorter.audioTracks = 2;
    EXPECT_TRUE(PressingsOf(*all, shorter).empty());
}

TEST(Dbar, TruncatedAndEmptyAnswers) {
    const QByteArray whole = Fixture();
    const std::pair<QByteArray, DbarError> cases[] = {
        {QByteArray(), DbarError::Empty},
        {whole.chopped(1), DbarError::Truncated},
        {whole.left(40 + 5), DbarError::Truncated}, // into the second pressing's header
        {whole.left(13 + 9), DbarError::Truncated}, // one track of three
    };
    for (const auto& [bytes, error] : cases) {
        SCOPED_TRACE(bytes.size());
        DbarError why = DbarError::None;
        EXPECT_FALSE(ParseDbar(bytes, &why).has_value());
        EXPECT_EQ(why, error);
    }
}

TEST(Dbar, MatchTrack) {
    const std::vector<DbarPressing> mine = PressingsOf(*ParseDbar(Fixture()), FixtureDisc());
    struct Case {
        const char* name;
        int track;
        uint32_t v1, v2;
        ArStatus status;
        int confidence, version, best;
    };
    const Case cases[] = {
        {"v2 in one pressing, v1 in the other", 0, 0xa0000001, 0xa0000002, ArStatus::Accurate, 27, 2, 20},
        {"v2 only", 0, 0x1, 0xa0000002, ArStatus::Accurate, 20, 2, 20},
        {"v1 only", 0, 0xa0000001, 0xdead, ArStatus::Accurate, 7, 1, 20},
        // c1000002 is only in the pressing of other ids.
        {"mismatch", 1, 0xa1000001, 0xc1000002, ArStatus::NotAccurate, 0, 0, 20},
        // A silent track's 0 does not match the first pressing's empty entry.
        {"silence against an empty entry", 2, 0, 0, ArStatus::NotAccurate, 0, 0, 9},
        {"v1 beside an empty entry", 2, 0xa2000001, 0xbeef, ArStatus::Accurate, 9, 1, 9},
        {"no entry", 3, 0xa0000001, 0xa0000002, ArStatus::NotInDatabase, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ArVerdict v = MatchTrack(mine, c.track, c.v1, c.v2);
        EXPECT_EQ(v.status, c.status);
        EXPECT_EQ(v.confidence, c.confidence);
        EXPECT_EQ(v.version, c.version);
        EXPECT_EQ(v.bestConfidence, c.best);
        EXPECT_EQ(v.v1, c.v1);
        EXPECT_EQ(v.v2, c.v2);
    }
    EXPECT_EQ(MatchTrack({}, 0, 0xa0000001, 0xa0000002).status, ArStatus::NotInDatabase);
}

TEST(FindOffsetByFrame450, RecoversTheShiftOfARawRead) {
    const std::vector<uint32_t> track = NoiseTrack(460 * kSector, 77);
    const uint32_t want = Reference(track, false, false).frame450;
    // The drive's read around sector 450 only: raw[i] = track[i - shift].
    const int64_t rawFirst = 450 * kSector - 1500;
    const int64_t rawSamples = kSector + 3000;
    for (int shift : {6, 667, -1164}) {
        SCOPED_TRACE(shift);
        std::vector<uint32_t> raw(static_cast<size_t>(rawSamples));
        for (int64_t k = 0; k < rawSamples; ++k)
            raw[size_t(k)] = track[size_t(rawFirst + k - shift)];
        const std::vector<unsigned char> pcm = Pcm(raw);
        EXPECT_EQ(FindOffsetByFrame450(pcm.data(), rawFirst, rawSamples, want, CommonReadOffsets(), 0),
                  shift);
        // A range reaching past the read passes over what it lacks.
        EXPECT_EQ(FindOffsetByFrame450(pcm.data(), rawFirst, rawSamples, want, {}, 5000), shift);
        EXPECT_FALSE(FindOffsetByFrame450(pcm.data(), rawFirst, rawSamples, want + 1, {}, 1200).has_value());
    }
}

TEST(ReadQuality, MarksMergeIntoOrderedSpans) {
    using K = TroubleSpan::Kind;
    constexpr K C = K::Corrected, S = K::Skipped;
    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, K>> marks;
        std::vector<TroubleSpan> want;
    };
    const Case cases[] = {
        {"in order", {{5, C}, {6, C}, {7, C}}, {{5, 3, C}}},
        {"a gap", {{5, C}, {7, C}}, {{5, 1, C}, {7, 1, C}}},
        {"twice", {{5, C}, {5, C}}, {{5, 1, C}}},
        {"filling a gap", {{5, C}, {7, C}, {6, C}}, {{5, 3, C}}},
        {"before the last", {{7, C}, {5, C}}, {{5, 1, C}, {7, 1, C}}},
        {"kinds apart", {{5, C}, {6, S}}, {{5, 1, C}, {6, 1, S}}},
        {"skipped inside corrected", {{4, C}, {5, C}, {6, C}, {5, S}}, {{4, 1, C}, {5, 1, S}, {6, 1, C}}},
        {"skipped at corrected's start", {{3, S}, {4, C}, {5, C}, {4, S}}, {{3, 2, S}, {5, 1, C}}},
        {"corrected inside skipped", {{5, S}, {6, S}, {5, C}}, {{5, 2, S}}},
        {"skipped joining both sides", {{4, S}, {5, C}, {6, S}, {5, S}}, {{4, 3, S}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReadQuality q;
        for (const auto& [sector, kind] : c.marks)
            q.Mark(sector, kind);
        ASSERT_EQ(q.trouble.size(), c.want.size());
        for (size_t i = 0; i < c.want.size(); ++i) {
            EXPECT_EQ(q.trouble[i].first, c.want[i].first) << i;
            EXPECT_EQ(q.trouble[i].count, c.want[i].count) << i;
            EXPECT_EQ(q.trouble[i].kind, c.want[i].kind) << i;
        }
    }
}

} // namespace
