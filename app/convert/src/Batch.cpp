#include "sonvale/convert/Batch.h"

#include "sonvale/common/Paths.h"
#include "sonvale/convert/Routes.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sonvale::convert {

namespace {

ItemResult ToItem(const QString& input, const QString& output, const FileOutcome& o) {
    ItemResult r;
    r.input = input;
    r.output = output;
    r.empty = o.empty;
    r.state = o.ok ? ItemState::Done : o.cancelled ? ItemState::Cancelled : ItemState::Failed;
    r.reason = o.cancelled ? QString() : o.error;
    return r;
}

} // namespace

JobOutcome RunBatch(const BatchRequest& req, JobListener& listener, const StopFlag& stop) {
    const int n = static_cast<int>(req.inputs.size());
    // Workers write distinct elements; a std::vector never detaches behind their back.
    std::vector<ItemResult> results(static_cast<size_t>(n));
    std::vector<std::shared_ptr<LoudnessMeter>> loudness(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        results[static_cast<size_t>(i)].input = req.inputs[i];
    std::atomic<bool> tagsDropped{false};
    auto finish = [&results, &stop, &tagsDropped, &req] {
        JobOutcome o;
        o.items = QList<ItemResult>(results.begin(), results.end());
        o.cancelled = stop && o.Cancelled() > 0;
        if (tagsDropped)
            o.formsWithoutTags << RowText(req.choice.row);
        return o;
    };
    listener.Started(n);
    if (n == 0)
        return finish();

    auto failAll = [&](const QString& why) {
        listener.Message(JobMessage{MessageKind::Error, why, QStringLiteral("错误"), 0, req.outFolder});
        for (int i = 0; i < n; ++i) {
            ItemResult& r = results[static_cast<size_t>(i)];
            r.state = ItemState::Failed;
            r.reason = why;
            listener.ItemFinished(i, r);
        }
        JobOutcome o = finish();
        o.setupError = why;
        return o;
    };
    const QString ext = req.choice.Extension();
    if (!QDir().mkpath(req.outFolder))
        return failAll(QStringLiteral("无法创建输出文件夹: %1").arg(req.outFolder));
    std::unique_ptr<JobTempFolder> temp;
    try {
        temp = std::make_unique<JobTempFolder>();
    } catch (const std::exception& e) {
        return failAll(QString::fromUtf8(e.what()));
    }

    // Files whose output names could meet through the underscore rule run in
    // list order on one worker; other groups may run side by side.
    const std::vector<std::vector<int>> groups =
        GroupsByOutputName(n, [&](int i) { return FirstOutputName(req.outFolder, req.inputs[i], ext); });

    const int workers = std::max(1, std::min<int>(req.jobs, static_cast<int>(groups.size())));
    std::mutex mutex;
    size_t nextGroup = 0;

    auto work = [&](int w) {
        // Each worker owns its session (reader, writer, temporary WAV).
        ConvertSession s;
        s.Stop = &stop;
        s.Listener = &listener;
        s.Where.itemCount = n;
        s.TempFolder = temp->Path() + QStringLiteral("w%1-").arg(w);
        s.Id3v2Version = req.id3v2Version;
        s.ReplayGain = req.replayGain;
        QString setupError;
        try {
            ApplyOutputChoice(req.choice, s, req.programFolder);
        } catch (const std::exception& e) {
            setupError = QString::fromUtf8(e.what());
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
                    listener.ItemFinished(i, r);
                    continue;
                }
                // The name is taken when it is chosen, so a run beside this
                // one can never choose it too.
                QString error = setupError;
                if (error.isEmpty()) {
                    try {
                        r.output = ClaimOutputName(req.outFolder, req.inputs[i], ext);
                    } catch (const std::exception& e) {
                        error = QString::fromUtf8(e.what());
                    }
                }
                if (r.output.isEmpty())
                    r.output = BuildOutputName(req.outFolder, req.inputs[i], ext);
                listener.ItemStarted(i, r.input, r.output);
                if (!error.isEmpty()) {
                    r.state = ItemState::Failed;
                    r.reason = error;
                    listener.Message(
                        JobMessage{MessageKind::Error, error, QStringLiteral("错误"), 0, r.input});
                } else {
                    s.Where.item = i;
                    s.Where.stage = 1;
                    s.Where.stageCount = RouteStageCount(req.choice.row, r.input);
                    FileOutcome o = ConvertFile(s, r.input, r.output);
                    loudness[static_cast<size_t>(i)] = std::move(o.loudness);
                    r = ToItem(r.input, r.output, o);
                }
                listener.ItemFinished(i, r);
            }
        }
        if (s.TagsDropped)
            tagsDropped = true;
    };

    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    work(0); // the calling thread works too
    for (auto& t : threads)
        t.join();
    if (req.replayGain == ReplayGainMode::Album && !stop) {
        std::vector<AlbumTrack> tracks;
        for (int i = 0; i < n; ++i) {
            const ItemResult& r = results[static_cast<size_t>(i)];
            if (r.state == ItemState::Done && loudness[static_cast<size_t>(i)])
                tracks.push_back(
                    {QFileInfo(r.input).absolutePath(), r.output, loudness[static_cast<size_t>(i)]});
        }
        WriteAlbumGains(tracks, req.id3v2Version);
    }
    return finish();
}

JobWork BatchWork(BatchRequest request) {
    return [request = std::move(request)](JobListener& listener, const StopFlag& stop) {
        return RunBatch(request, listener, stop);
    };
}

} // namespace sonvale::convert
