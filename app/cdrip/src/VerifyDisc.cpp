/*
 * Checks a disc against the AccurateRip database. The database answer is fetched on a thread of
 * its own while the calling thread reads the tracks in order and sums them; the two meet after the
 * last track, so the verdicts and the trackDone calls come only then. A track that failed to read
 * keeps its error and gets no verdict. The stop flag is looked at between tracks here and is also
 * handed to the fetch.
 */
#include <sonvale/ripper/VerifyDisc.h>

#include <future>

namespace sonvale {

cdrip::AccurateRipDisc AccurateRipIdsOf(const cdrip::CdToc& toc) {
    bool ok = false;
    const uint32_t cddb = toc.DiscId().toUInt(&ok, 16);
    // A disc id that is not hexadecimal gives a default AccurateRipDisc; VerifyDisc asks Valid()
    // before it starts a fetch.
    if (!ok)
        return {};
    std::vector<cdrip::ArTocTrack> tracks;
    for (const cdrip::CdTocTrack& t : toc.Tracks())
        tracks.push_back({t.start, t.audio});
    return cdrip::AccurateRipIds(tracks, toc.LeadOut(), cddb);
}

DiscVerification VerifyDisc(const cdrip::CdToc& toc, const QString& server, int timeoutMs, int readOffset,
                            const std::function<void(const VerifiedTrack&)>& trackDone,
                            const convert::StopFlag* stop) {
    DiscVerification result;
    result.disc = AccurateRipIdsOf(toc);
    std::future<AccurateRipAnswer> fetch;
    if (result.disc.Valid())
        fetch = std::async(std::launch::async, FetchAccurateRip, result.disc, server, timeoutMs, stop);
    const int count = toc.EntryCount();
    std::vector<std::pair<uint32_t, uint32_t>> sums;
    for (int i = 1; i <= count; ++i) {
        if (stop && *stop) {
            result.stopped = true;
            break;
        }
        const cdrip::CdTocEntry& e = toc.Entry(i);
        VerifiedTrack t;
        t.number = e.Number();
        cdrip::CdTrackReader reader;
        reader.SetEntry(e);
        reader.SetReadOffset(readOffset);
        cdrip::AccurateRipChecksum sum(int64_t(e.SectorCount()) * cdrip::kSamplesPerSector, i == 1,
                                       i == count);
        try {
            if (!reader.Start()) {
                t.error = reader.Error();
            } else {
                while (reader.ReadNext())
                    sum.Add(static_cast<const unsigned char*>(reader.BlockAddress()),
                            static_cast<size_t>(reader.BlockBytes()));
            }
        } catch (const std::exception& ex) {
            t.error = MessageOf(ex);
        }
        t.verdict.v1 = sum.V1();
        t.verdict.v2 = sum.V2();
        result.tracks.push_back(t);
    }
    // No fetch was started for a disc without valid ids, and get() on an empty future is
    // undefined; the default answer then stands.
    if (fetch.valid())
        result.answer = fetch.get();
    for (size_t i = 0; i < result.tracks.size(); ++i) {
        VerifiedTrack& t = result.tracks[i];
        if (t.error.empty())
            t.verdict = VerdictOf(result.answer, result.disc, int(i), t.verdict.v1, t.verdict.v2);
        if (trackDone)
            trackDone(t);
    }
    return result;
}

} // namespace sonvale
