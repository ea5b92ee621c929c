#include <sonvale/cdrip/RipRun.h>

#include <sonvale/common/Paths.h>
#include <sonvale/formats/FileInfo.h>
#include <sonvale/interfaces/ApeEngine.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <stdexcept>

namespace sonvale {

const QStringList& RipFormats() {
    static const QStringList formats{QStringLiteral("WAV"), QStringLiteral("MP3"), QStringLiteral("OGG"),
                                     QStringLiteral("WMA"), QStringLiteral("AAC"), QStringLiteral("APE"),
                                     QStringLiteral("ACM"), QStringLiteral("AC3"), QStringLiteral("AMR"),
                                     QStringLiteral("VOX"), QStringLiteral("IMA")};
    return formats;
}

RipRoute MakeRipRoute(const QString& format, const QString& out, const QString& temp, const QString& fileName,
                      int amrSampleRate) {
    struct Row {
        const char* format;
        const char* suffix;
        RipConversion conversion;
        int code;
        RipTags tags;
    };
    static const Row rows[] = {
        {"WAV", ".wav", RipConversion::None, 0, RipTags::Id3},
        {"MP3", ".mp3", RipConversion::Stage, 2, RipTags::Id3},
        {"OGG", ".ogg", RipConversion::Stage, 4, RipTags::Ogg},
        {"WMA", ".wma", RipConversion::Wma, 0, RipTags::None},
        {"AAC", ".aac", RipConversion::Stage, 22, RipTags::None},
        {"APE", ".ape", RipConversion::Ape, 0, RipTags::ApeId3},
        {"ACM", "_ACM.wav", RipConversion::Stage, 1, RipTags::None},
        {"AC3", ".ac3", RipConversion::Stage, 14, RipTags::None},
        {"AMR", ".awb", RipConversion::Stage, 23, RipTags::None},
        {"VOX", ".vox", RipConversion::Stage, 5, RipTags::None},
        {"IMA", "_IMA.wav", RipConversion::Stage, 16, RipTags::None},
    };
    for (const Row& r : rows) {
        if (format != QLatin1String(r.format))
            continue;
        RipRoute route;
        route.format = format;
        route.conversion = r.conversion;
        route.formatCode = r.code;
        route.tags = r.tags;
        QString suffix = QString::fromLatin1(r.suffix);
        if (format == QLatin1String("AMR") && amrSampleRate == 8000)
            suffix = QStringLiteral(".amr");
        route.finalFile = out + fileName + suffix;
        if (r.conversion == RipConversion::None)
            route.ripFile = route.finalFile;
        else if (r.conversion == RipConversion::Ape)
            route.ripFile = temp + fileName + QStringLiteral(".wav");
        else
            route.ripFile = temp + fileName + QStringLiteral(".tmp");
        return route;
    }
    throw std::invalid_argument("unknown output format: " + format.toStdString());
}

// ---- BasicRipConverter ----

QString BasicRipConverter::Unavailable(const RipRoute& route) const {
    switch (route.conversion) {
    case RipConversion::None:
        return {};
    case RipConversion::Ape:
        return GetApeEngine() ? QString() : QStringLiteral("APE 格式不可用 (APE not available)");
    default:
        return QStringLiteral("%1 格式暂不可用 (format not available yet)").arg(route.format);
    }
}

bool BasicRipConverter::Convert(const RipRoute& route, const std::atomic<bool>& stop,
                                const std::function<void(int)>& progress) {
    const QString why = Unavailable(route);
    if (!why.isEmpty())
        throw std::runtime_error(why.toStdString());
    if (route.conversion != RipConversion::Ape)
        return true;
    return GetApeEngine()->Compress(route.ripFile, route.finalFile, apeLevel_, progress, stop);
}

// ---- cRipRun ----

namespace {

// Creates every missing folder above path; throws with a readable description.
void CreateOutputFolders(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        throw std::runtime_error(QStringLiteral("无法创建文件夹 %1").arg(folder).toStdString());
}

bool Inside(const QString& path, const QString& folder) {
    const QString f = QDir::cleanPath(folder) + u'/';
    return QDir::cleanPath(path).startsWith(f);
}

int RoundHalfEven(double v) {
    return static_cast<int>(std::nearbyint(v));
}

} // namespace

cRipRun::cRipRun(IWaveDataWriter* writer, CdToc toc, RipListener& listener, RipConverter& converter)
    : writer_(writer), toc_(std::move(toc)), listener_(listener), converter_(converter) {}

void cRipRun::Cancel() {
    if (ripping_)
        cancelRequested_ = true;
}

RipOutcome cRipRun::Start(const std::vector<TrackRow>& rows, const RipSettings& settings) {
    RipOutcome outcome;
    if (rows.empty()) {
        listener_.Message(MessageIcon::Information, QStringLiteral("没有可供您抓取的音轨"),
                          QStringLiteral("提醒"));
        return outcome;
    }
    cancelRequested_ = false;
    if (!writer_) {
        listener_.Message(MessageIcon::Exclamation, QStringLiteral("没有可用的写入插件，无法抓取"),
                          QString());
        return outcome;
    }
    std::vector<cTrack> tracks;
    for (const TrackRow& row : rows) {
        if (!row.selected)
            continue;
        cTrack t;
        t.Init(row.trackNumber, row.name, settings.album, settings.artist, settings.artist,
               QString::number(row.trackNumber), settings.year, QString());
        tracks.push_back(t);
    }
    if (tracks.empty()) {
        listener_.Message(MessageIcon::Information, QStringLiteral("您还没有选择要抓取的音轨"),
                          QStringLiteral("提醒"));
        return outcome;
    }
    try {
        outcome = RipSelected(tracks, settings);
    } catch (const std::exception& e) {
        ripping_ = false;
        cancelRequested_ = false;
        listener_.Message(MessageIcon::Exclamation,
                          QStringLiteral("在抓取音轨的过程中出现错误: ") + QString::fromUtf8(e.what()),
                          QString());
        outcome.cancelled = true;
        return outcome;
    }
    listener_.TrackProgress(0);
    listener_.ConvertProgress(0);
    // Success is announced only when every track made it; a run with failures says so.
    if (!outcome.cancelled && outcome.failed == 0)
        listener_.Message(MessageIcon::Information, QStringLiteral("全部抓取成功完成"),
                          QStringLiteral("成功完成"));
    else if (!outcome.cancelled)
        listener_.Message(MessageIcon::Exclamation,
                          QStringLiteral("抓取结束：%1 个音轨成功，%2 个音轨失败")
                              .arg(outcome.succeeded)
                              .arg(outcome.failed),
                          QStringLiteral("提醒"));
    return outcome;
}

RipOutcome cRipRun::RipSelected(const std::vector<cTrack>& tracks, const RipSettings& settings) {
    RipOutcome out;
    out.collected = static_cast<int>(tracks.size());
    ripping_ = true;
    listener_.BatchProgress(0);
    const int count = static_cast<int>(tracks.size());
    for (int i = 1; i <= count; ++i) {
        if (ripping_) {
            const TrackResult r = RipTrack(tracks[size_t(i - 1)], i, count, settings, out);
            if (r == TrackResult::Done)
                ++out.succeeded;
            else if (r == TrackResult::GivenUp)
                ++out.failed;
            else
                out.cancelled = true;
            listener_.BatchProgress(RoundHalfEven(i * 100.0 / count));
        }
        listener_.TrackProgress(0);
        listener_.ConvertProgress(0);
    }
    ripping_ = false;
    return out;
}

cRipRun::TrackResult cRipRun::RipTrack(const cTrack& track, int position, int count,
                                       const RipSettings& settings, RipOutcome& outcome) {
    listener_.TrackProgress(0);
    const QString outFolder =
        settings.outputFolder.endsWith(u'/') ? settings.outputFolder : settings.outputFolder + u'/';
    RipRoute route;
    // Folders and the writer's file: a failure gives this track up, the run goes on.
    try {
        route = MakeRipRoute(settings.format, outFolder, PrivateTempFolder(), track.FileName(),
                             settings.amrSampleRate);
        if (!Inside(route.finalFile, outFolder))
            throw std::runtime_error(
                QStringLiteral("输出文件不在输出目录中: %1").arg(route.finalFile).toStdString());
        CreateOutputFolders(route.ripFile);
        CreateOutputFolders(route.finalFile);
        if (!writer_->OpenFile(QFile::encodeName(route.ripFile).toStdString()))
            return TrackResult::GivenUp;
    } catch (const std::exception& e) {
        // A writer's own text names no file; say which one it was.
        const QString where = route.ripFile.isEmpty() || dynamic_cast<const PluginError*>(&e) == nullptr
                                  ? QString()
                                  : QStringLiteral(" (%1)").arg(route.ripFile);
        listener_.Message(MessageIcon::Information, QString::fromUtf8(e.what()) + where, QString());
        return TrackResult::GivenUp;
    }

    QString error;
    bool readerFailed = false;
    const CdTocEntry* entry = nullptr;
    CdTrackReader reader;
    try {
        writer_->SetAlbum(track.Album().toStdString());
        writer_->SetArtist(track.Artist().toStdString());
        writer_->SetComment(track.Comment().toStdString());
        writer_->SetTitle(track.Title().toStdString());
        writer_->SetTrackNumber(track.Track().toStdString());
        writer_->SetYear(track.Year().toStdString());
        for (int i = 1; i <= toc_.EntryCount(); ++i)
            if (toc_.Entry(i).Number() == track.CDTrackNumber())
                entry = &toc_.Entry(i);
        if (!entry)
            throw std::runtime_error(
                QStringLiteral("光盘上没有音轨 %1").arg(track.CDTrackNumber()).toStdString());
        listener_.Status(QStringLiteral("正在抓取 音轨%1 (当前 %2 总共 %3) 到\n%4%5.%6...")
                             .arg(entry->Number())
                             .arg(position)
                             .arg(count)
                             .arg(outFolder, track.FileName(), settings.format));
        reader.SetEntry(*entry);
        if (!reader.Start()) {
            readerFailed = true;
        } else {
            while (reader.ReadNext()) {
                writer_->WriteWavData(reader.BlockAddress(), reader.BlockBytes());
                listener_.TrackProgress(reader.PercentDone());
                listener_.AfterBlock();
                if (cancelRequested_)
                    break;
            }
        }
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        cancelRequested_ = true;
    }
    reader.Stop();
    try {
        writer_->CloseFile();
    } catch (const std::exception& e) {
        if (error.isEmpty())
            error = QString::fromUtf8(e.what());
        cancelRequested_ = true;
    }

    if (readerFailed && !cancelRequested_) {
        // A track that cannot be read leaves no header-only file behind.
        QFile::remove(route.ripFile);
        listener_.Message(
            MessageIcon::Information,
            QStringLiteral("无法读取音轨 %1：%2").arg(track.CDTrackNumber()).arg(reader.ErrorText()),
            QString());
        return TrackResult::GivenUp;
    }

    auto stopRun = [&](const QString& err) {
        listener_.Status(QStringLiteral("已取消"));
        QFile::remove(route.ripFile);
        if (!err.isEmpty())
            listener_.Message(MessageIcon::Exclamation, QStringLiteral("抓取音轨时发生错误： ") + err,
                              QString());
        ripping_ = false;
        return TrackResult::Stopped;
    };
    if (cancelRequested_)
        return stopRun(error);

    // Convert and tag by route; an error here ends the run like a read error.
    try {
        if (route.conversion != RipConversion::None) {
            route.finalFile = UniqueFileName(route.finalFile);
            const bool finished =
                converter_.Convert(route, cancelRequested_, [this](int p) { listener_.ConvertProgress(p); });
            QFile::remove(route.ripFile);
            if (!finished || cancelRequested_) {
                QFile::remove(route.finalFile);
                return stopRun(QString());
            }
        }
        const QString trackNo = track.Track();
        switch (route.tags) {
        case RipTags::Id3:
            WriteMP3Tag(route.finalFile, track.Title(), settings.artist, settings.album, settings.genre,
                        trackNo, QString());
            break;
        case RipTags::Ogg:
            WriteOggTag(route.finalFile, track.Title(), settings.artist, settings.album, settings.genre,
                        trackNo, QString());
            break;
        case RipTags::ApeId3:
            // The route was refused before the rip when no engine is installed.
            if (ApeEngine* engine = GetApeEngine())
                engine->SetId3(route.finalFile, track.Title(), settings.artist, settings.album, trackNo);
            break;
        case RipTags::None:
            break;
        }
    } catch (const std::exception& e) {
        if (route.conversion != RipConversion::None)
            QFile::remove(route.finalFile);
        cancelRequested_ = true;
        return stopRun(QString::fromUtf8(e.what()));
    }
    listener_.Status(QStringLiteral("已经完成 %1").arg(entry->Number()));
    outcome.outputFiles << route.finalFile;
    return TrackResult::Done;
}

} // namespace sonvale
