#include "sonvale/diet/DietRun.h"

#include "sonvale/audio/AudioError.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/diet/DietProjection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <mutex>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace sonvale::diet {

using namespace sonvale::convert;

QString DietInfoText(const QString& source, int count, int position, const QString& output) {
    return QStringLiteral("正在减肥文件") + source + QStringLiteral(" (总共 ") + QString::number(count) +
           QStringLiteral(" 当前 ") + QString::number(position) + QStringLiteral(")") + QLatin1Char('\r') +
           QStringLiteral("到文件 ") + output;
}

QString DietDoneText() {
    return QStringLiteral("全部减肥完成。");
}

QString DietErrorText(int code, const QString& description, const QString& output) {
    const QChar cr(QLatin1Char('\r'));
    return QStringLiteral("转换过程发证错误。") + cr + QStringLiteral("错误编码：") + QString::number(code) +
           cr + QStringLiteral("错误描述：") + description + cr + cr +
           QStringLiteral("发生错误的输出文件：") + output + cr +
           QStringLiteral("您的输入文件可能编码错误或不完整。");
}

QString DietSizeText(qint64 bytes) {
    return QString::asprintf("%.2f MB", double(bytes) / 1024.0 / 1024.0);
}

QString DietRateText(qint64 outputBytes, qint64 sourceBytes) {
    if (sourceBytes <= 0)
        return {};
    return QString::asprintf("%.1f %%", double(outputBytes) / double(sourceBytes) * 100.0);
}

DietRow ResultRow(const QString& source, const QString& output) {
    DietRow row;
    const QFileInfo in(source);
    row.name = in.fileName();
    row.type = SourceType(source);
    row.sourceSize = DietSizeText(in.size());
    row.outputPath = output;
    const QFileInfo out(output);
    if (!output.isEmpty() && out.exists()) {
        row.newSize = DietSizeText(out.size());
        row.rate = DietRateText(out.size(), in.size());
    }
    return row;
}

QString KeptText() {
    return QStringLiteral("未减肥：减肥后不会变小，保留原文件");
}

DietResultTexts ResultTexts(const JobOutcome& o) {
    const int kept = o.Kept();
    const QString keptNote =
        kept > 0 ? QStringLiteral("其中 %1 个保留原样（减肥后不会变小）。").arg(kept) : QString();
    const QString below = QStringLiteral("结果如下：");
    if (o.WasCancelled())
        return {QStringLiteral("减肥已取消"),
                QStringLiteral("减肥已取消，取消前完成了 %1 个文件。").arg(o.Done()) + keptNote + below};
    if (o.Failed() > 0)
        return {QStringLiteral("减肥结束"),
                QStringLiteral("减肥结束：%1 个文件完成，%2 个文件失败。").arg(o.Done()).arg(o.Failed()) +
                    keptNote + below};
    return {QStringLiteral("减肥成功！"), QStringLiteral("恭喜！减肥成功完成。") + keptNote + below};
}

namespace {

bool SameFolder(const QString& file, const QString& folder) {
    const QString a = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    const QString b = QFileInfo(folder).canonicalFilePath();
    return !a.isEmpty() && a == b;
}

// A source the diet would not make smaller stays as it is: left where it is
// when the output folder is its own, else copied there under the naming rule,
// whole before it appears under its name. The caller has removed any claim of
// the planned form.
void KeepSource(const QString& outFolder, ItemResult& r) {
    r.kept = true;
    if (SameFolder(r.input, outFolder)) {
        r.output = r.input;
        r.state = ItemState::Done;
        return;
    }
    r.output = ClaimOutputName(outFolder, r.input, QFileInfo(r.input).suffix());
    const QString part = QFileInfo(r.output).absolutePath() + QStringLiteral("/.") +
                         QFileInfo(r.output).fileName() + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(r.input, part) ||
        ::rename(QFile::encodeName(part).constData(), QFile::encodeName(r.output).constData()) != 0) {
        QFile::remove(part);
        QFile::remove(r.output);
        throw std::runtime_error(QStringLiteral("无法复制文件到 %1").arg(r.output).toStdString());
    }
    r.state = ItemState::Done;
}

} // namespace

JobOutcome RunDiet(const DietRequest& req, JobListener& listener, const StopFlag& stop) {
    // The checked entries, with their places in the list for the label.
    std::vector<int> positions;
    for (int i = 0; i < req.entries.size(); ++i)
        if (req.entries[i].checked)
            positions.push_back(i);
    const int n = static_cast<int>(positions.size());
    const int listCount = static_cast<int>(req.entries.size());
    std::vector<ItemResult> results(static_cast<size_t>(n));
    std::vector<std::shared_ptr<LoudnessMeter>> loudness(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        results[static_cast<size_t>(k)].input = req.entries[positions[static_cast<size_t>(k)]].path;
    QStringList formsWithoutTags; // guarded by mutex below
    std::mutex mutex;
    auto finish = [&] {
        JobOutcome o;
        o.items = QList<ItemResult>(results.begin(), results.end());
        o.cancelled = stop && o.Cancelled() > 0;
        o.formsWithoutTags = formsWithoutTags;
        if (o.Success())
            listener.Status(DietDoneText());
        return o;
    };
    listener.Started(n);
    if (n == 0)
        return finish();

    auto failAll = [&](const QString& why) {
        listener.Message(JobMessage{MessageKind::Error, why, QStringLiteral("错误"), 0, req.outFolder});
        for (int k = 0; k < n; ++k) {
            ItemResult& r = results[static_cast<size_t>(k)];
            r.state = ItemState::Failed;
            r.reason = why;
            listener.ItemFinished(k, r);
        }
        JobOutcome o = finish();
        o.setupError = why;
        return o;
    };
    if (!QDir().mkpath(req.outFolder))
        return failAll(QStringLiteral("无法创建输出文件夹: %1").arg(req.outFolder));
    std::unique_ptr<JobTempFolder> temp;
    try {
        temp = std::make_unique<JobTempFolder>();
    } catch (const std::exception& e) {
        return failAll(QString::fromUtf8(e.what()));
    }

    // Targets are known from the names alone, so files whose output names could
    // meet through the underscore rule run in list order on one worker.
    std::vector<DietTarget> targets(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k)
        targets[static_cast<size_t>(k)] =
            TargetFor(req.choice, SourceType(results[static_cast<size_t>(k)].input));
    const std::vector<std::vector<int>> groups = GroupsByOutputName(n, [&](int k) {
        return FirstOutputName(req.outFolder, results[static_cast<size_t>(k)].input,
                               TargetExtension(targets[static_cast<size_t>(k)]));
    });

    const WmaRates wmaRates = LoadWmaRates(req.programFolder);
    const int workers = std::max(1, std::min<int>(req.jobs, static_cast<int>(groups.size())));
    size_t nextGroup = 0;

    auto dietOne = [&](ConvertSession& s, int k) {
        ItemResult& r = results[static_cast<size_t>(k)];
        const DietTarget target = targets[static_cast<size_t>(k)];
        // Claimed, not just looked up: a run beside this one cannot take it.
        bool claimed = false;
        std::string claimError;
        try {
            r.output = ClaimOutputName(req.outFolder, r.input, TargetExtension(target));
            claimed = true;
        } catch (const std::exception& e) {
            claimError = e.what();
            r.output = BuildOutputName(req.outFolder, r.input, TargetExtension(target));
        }
        listener.ItemStarted(k, r.input, r.output);
        listener.Status(DietInfoText(r.input, listCount, positions[static_cast<size_t>(k)] + 1, r.output));
        const qint64 sourceBytes = QFileInfo(r.input).size();
        try {
            if (!claimed)
                throw std::runtime_error(claimError);
            const FileMeasures measures = Measure(r.input);
            const DietPlan plan = PlanFile(req.choice, req.method, SourceType(r.input), measures);
            if (!WorthDieting(ProjectSize(plan, measures.seconds, wmaRates), sourceBytes)) {
                QFile::remove(r.output); // the claim of the planned form
                claimed = false;
                KeepSource(req.outFolder, r);
                return;
            }
            ApplyOutputChoice(plan.choice, s, req.programFolder);
        } catch (const std::exception& e) {
            if (claimed)
                QFile::remove(r.output);
            const QString why = QString::fromUtf8(e.what());
            const auto* audioError = dynamic_cast<const audio::AudioError*>(&e);
            const int code = audioError ? audioError->number() : 0;
            r.state = ItemState::Failed;
            r.reason = why;
            if (!stop)
                listener.Message(JobMessage{MessageKind::Warning, DietErrorText(code, why, r.output),
                                            QStringLiteral("错误"), code, r.output});
            return;
        }
        s.Where.item = k;
        s.Where.stage = 1;
        s.Where.stageCount = RouteStageCount(s.OutputRow, r.input);
        s.TagsDropped = false;
        FileOutcome o = ConvertFile(s, r.input, r.output);
        loudness[static_cast<size_t>(k)] = std::move(o.loudness);
        if (s.TagsDropped) {
            std::lock_guard lock(mutex);
            const QString form = RowText(s.OutputRow);
            if (!formsWithoutTags.contains(form))
                formsWithoutTags << form;
        }
        r.empty = o.empty;
        r.state = o.ok ? ItemState::Done : o.cancelled ? ItemState::Cancelled : ItemState::Failed;
        // A file that did not finish has left nothing behind; its name may
        // already be another run's, so it is not touched again here.
        r.reason = o.cancelled ? QString() : o.error;
        // one that came out no smaller than its source gives way to the source
        if (o.ok && !o.empty && !WorthDieting(QFileInfo(r.output).size(), sourceBytes)) {
            QFile::remove(r.output);
            try {
                KeepSource(req.outFolder, r);
            } catch (const std::exception& e) {
                r.state = ItemState::Failed;
                r.reason = QString::fromUtf8(e.what());
            }
        }
    };

    auto work = [&](int w) {
        ConvertSession s;
        s.Stop = &stop;
        s.Listener = &listener;
        s.Caption = QStringLiteral("Sonvale 5.0 - 音乐减肥");
        s.Where.itemCount = n;
        s.TempFolder = temp->Path() + QStringLiteral("w%1-").arg(w);
        s.Id3v2Version = req.id3v2Version;
        s.ReplayGain = req.replayGain;
        for (;;) {
            std::vector<int> group;
            {
                std::lock_guard lock(mutex);
                if (nextGroup >= groups.size())
                    break;
                group = groups[nextGroup++];
            }
            for (int k : group) {
                ItemResult& r = results[static_cast<size_t>(k)];
                if (stop)
                    r.state = ItemState::Cancelled;
                else
                    dietOne(s, k);
                listener.ItemFinished(k, r);
            }
        }
    };

    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w)
        threads.emplace_back(work, w);
    work(0);
    for (auto& t : threads)
        t.join();
    if (req.replayGain == ReplayGainMode::Album && !stop) {
        std::vector<AlbumTrack> tracks;
        for (int k = 0; k < n; ++k) {
            const ItemResult& r = results[static_cast<size_t>(k)];
            if (r.state == ItemState::Done && loudness[static_cast<size_t>(k)])
                tracks.push_back(
                    {QFileInfo(r.input).absolutePath(), r.output, loudness[static_cast<size_t>(k)]});
        }
        WriteAlbumGains(tracks, req.id3v2Version);
    }
    return finish();
}

JobWork DietWork(DietRequest request) {
    return [request = std::move(request)](JobListener& listener, const StopFlag& stop) {
        return RunDiet(request, listener, stop);
    };
}

} // namespace sonvale::diet
