#include "sonvale/convert/RunItems.h"
#include "sonvale/text/Text.h"

#include "sonvale/common/Paths.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/convert/FormatOptions.h"

#include <QDir>
#include <QFileInfo>

#include <mutex>
#include <thread>
#include <vector>

namespace sonvale::convert {

JobOutcome RunItems(const ItemPlan& plan, JobListener& listener, const StopFlag& stop) {
    const int n = plan.count;
    // Workers write distinct elements; a std::vector never detaches behind their back.
    std::vector<ItemResult> results(static_cast<size_t>(n));
    std::vector<std::shared_ptr<LoudnessMeter>> loudness(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        results[static_cast<size_t>(i)].input = plan.input(i);
    QStringList formsWithoutTags; // guarded by mutex
    std::mutex mutex;
    const auto finish = [&](const QString& setupError = QString()) {
        JobOutcome o;
        o.items = QList<ItemResult>(results.begin(), results.end());
        o.cancelled = stop && o.Cancelled() > 0;
        o.formsWithoutTags = formsWithoutTags;
        o.setupError = setupError;
        if (plan.finish)
            plan.finish(o);
        return o;
    };
    listener.Started(n);
    if (n == 0)
        return finish();

    const auto failAll = [&](const Message& why) {
        listener.Message(
            JobMessage{MessageKind::Error, why, Message(MessageCode::TitleError), 0, plan.outFolder});
        const QString reason = Text(why);
        for (int i = 0; i < n; ++i) {
            ItemResult& r = results[static_cast<size_t>(i)];
            r.state = ItemState::Failed;
            r.reason = reason;
            listener.ItemFinished(i, r);
        }
        return finish(reason);
    };
    if (!QDir().mkpath(plan.outFolder))
        return failAll(Message(MessageCode::OutputFolderCreateFailed, {plan.outFolder}));
    std::unique_ptr<JobTempFolder> temp;
    try {
        temp = std::make_unique<JobTempFolder>();
    } catch (const std::exception& e) {
        return failAll(MessageOf(e));
    }

    const std::vector<std::vector<int>> groups = GroupsByOutputName(n, plan.firstOutputName);
    const int workers = std::max(1, std::min<int>(plan.jobs, static_cast<int>(groups.size())));
    size_t nextGroup = 0;

    const auto work = [&](int w) {
        // Each worker owns its session (reader, writer, temporary WAV).
        ConvertSession s;
        s.Stop = &stop;
        s.Listener = &listener;
        s.Where.itemCount = n;
        s.TempFolder = temp->Path() + QStringLiteral("w%1-").arg(w);
        s.Id3v2Version = plan.id3v2Version;
        s.ReplayGain = plan.replayGain;
        QString sessionError;
        try {
            if (plan.setUpSession)
                plan.setUpSession(s);
        } catch (const std::exception& e) {
            sessionError = Text(e);
        }
        for (;;) {
            std::vector<int> group;
            {
                std::lock_guard lock(mutex);
                if (nextGroup >= groups.size())
                    break;
                group = groups[nextGroup++];
            }
            for (int i : group) {
                ItemResult& r = results[static_cast<size_t>(i)];
                // A cancel before the run or between two files stops before the next one.
                if (stop) {
                    r.state = ItemState::Cancelled;
                } else {
                    s.TagsDropped = false;
                    plan.runItem(s, i, sessionError, r);
                    // Kept here for the album gain; the listeners get the item without it.
                    loudness[static_cast<size_t>(i)] = std::move(r.loudness);
                    if (s.TagsDropped) {
                        std::lock_guard lock(mutex);
                        const QString form = RowText(s.OutputRow);
                        if (!formsWithoutTags.contains(form))
                            formsWithoutTags << form;
                    }
                }
                listener.ItemFinished(i, r);
            }
        }
    };

    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    work(0); // the calling thread works too
    for (auto& t : threads)
        t.join();
    if (plan.replayGain == ReplayGainMode::Album && !stop) {
        std::vector<AlbumTrack> tracks;
        for (int i = 0; i < n; ++i) {
            const ItemResult& r = results[static_cast<size_t>(i)];
            if (r.state == ItemState::Done && loudness[static_cast<size_t>(i)])
                tracks.push_back(
                    {QFileInfo(r.input).absolutePath(), r.output, loudness[static_cast<size_t>(i)]});
        }
        WriteAlbumGains(tracks, plan.id3v2Version);
    }
    return finish();
}

} // namespace sonvale::convert
