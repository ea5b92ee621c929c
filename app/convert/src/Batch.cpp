#include "sonvale/convert/Batch.h"

#include "sonvale/common/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace sonvale::convert {

namespace {

// Forwards one file's bars to the batch listener as one percentage.
// A stop seen here cancels at once, within the block that reported.
class FileProgress : public JobListener {
public:
    FileProgress(BatchListener& target, bool twoStage, std::atomic<bool>& stop, ConvertSession& session)
        : target_(target), twoStage_(twoStage), stop_(stop), session_(session)
    {
    }
    void SetIndex(int index) { index_ = index; }
    void Progress(Bar bar, int percent) override
    {
        if (percent > 0) { // zeros are resets between stages
            const int overall = !twoStage_ ? percent : bar == Bar::First ? percent / 2 : 50 + percent / 2;
            target_.FileProgress(index_, overall);
        }
        if (stop_)
            session_.Cancel();
    }

private:
    BatchListener& target_;
    bool twoStage_;
    std::atomic<bool>& stop_;
    ConvertSession& session_;
    int index_ = 0;
};

bool IsTwoStage(int row, const QString& input)
{
    const QString kind = InputKind(input);
    if (row == kRowWAV)
        return false;
    if (row == kRowWMA || row == kRowAPE)
        return kind != QLatin1String("WAV");
    return kind == QLatin1String("WMA") || kind == QLatin1String("APE");
}

} // namespace

QList<BatchItemResult> RunBatch(const BatchRequest& req, BatchListener& listener, std::atomic<bool>& stop)
{
    const int n = static_cast<int>(req.inputs.size());
    // Workers write distinct elements; a std::vector never detaches behind their back.
    std::vector<BatchItemResult> results(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        results[static_cast<size_t>(i)].input = req.inputs[i];
    auto finish = [&results] { return QList<BatchItemResult>(results.begin(), results.end()); };
    if (n == 0)
        return finish();

    const QString ext = req.choice.Extension();
    if (!QDir().mkpath(req.outFolder)) {
        for (auto& r : results) {
            r.outcome.error = QStringLiteral("无法创建输出文件夹: %1").arg(req.outFolder);
            listener.FileFinished(static_cast<int>(&r - results.data()), r);
        }
        return finish();
    }

    // Files whose output names could meet through the underscore rule run in
    // list order on one worker; other groups may run side by side.
    std::vector<std::vector<int>> groups;
    std::map<QString, size_t> groupOf;
    for (int i = 0; i < n; ++i) {
        const QString fileName = QFileInfo(req.inputs[i]).fileName();
        const int dot = fileName.lastIndexOf(QLatin1Char('.'));
        const QString first = req.outFolder + (dot >= 0 ? fileName.left(dot + 1) : fileName + QLatin1Char('.')) + ext;
        const QString key = OutputNameKey(first);
        auto it = groupOf.find(key);
        if (it == groupOf.end()) {
            groupOf[key] = groups.size();
            groups.push_back({i});
        } else {
            groups[it->second].push_back(i);
        }
    }

    const int workers = std::max(1, std::min<int>(req.jobs, static_cast<int>(groups.size())));
    std::mutex mutex;
    size_t nextGroup = 0;
    std::vector<std::unique_ptr<ConvertSession>> sessions;
    for (int w = 0; w < workers; ++w)
        sessions.push_back(std::make_unique<ConvertSession>());
    std::atomic<int> running{workers};

    auto work = [&](int w) {
        ConvertSession& s = *sessions[static_cast<size_t>(w)];
        QString setupError;
        try {
            if (workers > 1) {
                const QString dir = PrivateTempFolder() + QStringLiteral("job%1/").arg(w);
                QDir().mkpath(dir);
                QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
                s.TempWav = dir + QStringLiteral("tmp.wav");
            }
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
                BatchItemResult& r = results[static_cast<size_t>(i)];
                if (stop || s.Cancelled) {
                    r.outcome.cancelled = true;
                    listener.FileFinished(i, r);
                    continue;
                }
                r.output = BuildOutputName(req.outFolder, req.inputs[i], ext);
                listener.FileStarted(i, r.input, r.output);
                if (!setupError.isEmpty()) {
                    r.outcome.error = setupError;
                } else {
                    FileProgress progress(listener, IsTwoStage(req.choice.row, r.input), stop, s);
                    progress.SetIndex(i);
                    s.Listener = &progress;
                    r.outcome = ConvertFile(s, r.input, r.output);
                    s.Listener = &NullListener();
                }
                listener.FileFinished(i, r);
            }
        }
        --running;
    };

    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    // The calling thread works too; a helper watches the stop flag for everyone.
    std::thread watcher([&] {
        while (running > 0) {
            if (stop)
                for (auto& s : sessions)
                    s->Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    work(0);
    for (auto& t : threads)
        t.join();
    watcher.join();
    return finish();
}

} // namespace sonvale::convert
