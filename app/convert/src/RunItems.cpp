#include "sonvale/convert/RunItems.h"
#include "sonvale/text/Text.h"

#include "sonvale/common/Paths.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/convert/FormatOptions.h"

#include <QDir>
#include <QFileInfo>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sonvale::convert {

namespace {

// Puts finished files under their names on threads of their own: a sync waits
// on the disk, and the workers go on encoding meanwhile. Syncs side by side
// share the file system's journal commits. Few files wait at a time, each
// holding its claim open.
class Committer {
public:
    using Commit = std::function<void(int item, OutputClaim& claim)>;
    Committer(Commit commit, int threads) : commit_(std::move(commit)) {
        for (int t = 0; t < threads; ++t)
            threads_.emplace_back([this] { Run(); });
    }
    Committer(const Committer&) = delete;
    Committer& operator=(const Committer&) = delete;
    ~Committer() { Finish(); }

    void Add(int item, OutputClaim claim) {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [this] { return queue_.size() < kMaxWaiting; });
        queue_.emplace_back(item, std::move(claim));
        ready_.notify_one();
    }
    // Returns once every file handed in is committed.
    void Finish() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ready_.notify_all();
        for (std::thread& t : threads_)
            if (t.joinable())
                t.join();
    }

private:
    static constexpr size_t kMaxWaiting = 32;
    void Run() {
        for (;;) {
            std::pair<int, OutputClaim> next;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return done_ || !queue_.empty(); });
                if (queue_.empty())
                    return;
                next = std::move(queue_.front());
                queue_.pop_front();
            }
            room_.notify_one();
            commit_(next.first, next.second);
        }
    }
    Commit commit_;
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<std::pair<int, OutputClaim>> queue_;
    bool done_ = false;
    std::vector<std::thread> threads_;
};

} // namespace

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
    Committer committer(
        [&](int i, OutputClaim& claim) { CommitOutput(listener, claim, results[static_cast<size_t>(i)]); },
        std::max(2, workers));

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
                OutputClaim commit;
                // A cancel before the run or between two files stops before the next one.
                if (stop) {
                    r.state = ItemState::Cancelled;
                } else {
                    s.TagsDropped = false;
                    plan.runItem(s, i, sessionError, r, commit);
                    // Kept here for the album gain; the listeners get the item without it.
                    loudness[static_cast<size_t>(i)] = std::move(r.loudness);
                    if (s.TagsDropped) {
                        std::lock_guard lock(mutex);
                        const QString form = RowText(s.OutputRow);
                        if (!formsWithoutTags.contains(form))
                            formsWithoutTags << form;
                    }
                }
                if (r.Written())
                    r.bytes = QFileInfo(commit.Held() ? commit.Work() : r.output).size();
                listener.ItemFinished(i, r);
                // Under its name soon, whole and synced; the committer has the
                // item from here on (a file it cannot put there fails then).
                if (commit.Held())
                    committer.Add(i, std::move(commit));
            }
        }
    };

    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    work(0); // the calling thread works too
    for (auto& t : threads)
        t.join();
    committer.Finish();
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
