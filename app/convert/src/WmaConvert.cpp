/*
 * Converts one file between WAV and WMA, block by block, with the reader and writer objects kept
 * in a WmaState. The same two objects swap roles with the direction, so a WmaState serves one
 * conversion at a time. WMAConvert picks no profile itself: LoadProfiles or ApplyProfile has to
 * choose it beforehand. Once bConvert is false the copy loop ends before its next block, and the
 * result counts as stopped.
 */
#include "sonvale/convert/WmaConvert.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace sonvale::convert {

void WmaState::LoadProfiles(const QString& programFolder)
{
    // A repeated call leaves a profile chosen since then through ApplyProfile in place instead of
    // going back to the default.
    if (profilesLoaded)
        return;
    WMAFormat.Load(audio::WmaProfileFile(programFolder));
    profilesLoaded = true;
    // The sixth profile, or the last of a shorter list.
    ApplyProfile(std::min(6, WMAFormat.Count()));
}

void WmaState::ApplyProfile(int index)
{
    // Profiles count from 1. The check comes before Select, so a bad index leaves the earlier
    // choice as it was.
    if (index < 1 || index > WMAFormat.Count())
        throw audio::AudioError(QStringLiteral("没有第 %1 号 WMA 配置 (共 %2 个)").arg(index).arg(WMAFormat.Count()));
    WMAFormat.Select(index);
    wmaFile.SetProfile(WMAFormat);
}

namespace {

// Each Close has its own try block, so one that throws does not leave the other file open. Nothing
// may escape: ~CloseGuard calls this, and an exception leaving a destructor ends the program.
void CloseQuietly(WmaState& wma)
{
    try {
        wma.wmaFile.Close();
    } catch (...) {
    }
    try {
        wma.AudioFile1.Close();
    } catch (...) {
    }
}

struct CloseGuard {
    WmaState& wma;
    ~CloseGuard() { CloseQuietly(wma); }
};

} // namespace

WmaOutcome WMAConvert(WmaState& wma, ConvertContext& tool, const QString& wavFile, const QString& wmaFile, bool toWav,
                      Bar bar)
{
    JobListener& out = *tool.Listener;
    CloseGuard guard{wma};
    WmaOutcome result;
    auto report = [&](int percent) {
        wma.WMAPosition = percent;
        out.Progress(bar, percent);
    };
    try {
        if (!toWav) {
            wma.AudioFile1.OpenRead(wavFile);
            const auto& in = wma.AudioFile1.Format();
            if (bar == Bar::Second)
                report(0);
            wma.wmaFile.SetSourcePCM(in.SampleRate, in.Channels);
            wma.wmaFile.CreateWrite(wmaFile);
            while (wma.bConvert) {
                const QByteArray block = wma.AudioFile1.ReadBlock(6000);
                if (block.isEmpty())
                    break;
                wma.wmaFile.WriteBlock(block);
                const auto& f = wma.AudioFile1.Format();
                if (f.Position >= f.Length)
                    break;
                report(static_cast<int>(std::lround(100.0 * f.Position / f.Length)));
            }
        } else {
            wma.wmaFile.OpenRead(wmaFile);
            const auto& in = wma.wmaFile.Format();
            const int channels = in.Channels;
            wma.AudioFile1.SetPCMFormat(in.SampleRate, channels, 16, 0);
            wma.AudioFile1.SetSourcePCM(in.SampleRate, channels);
            wma.AudioFile1.CreateWrite(wavFile, audio::kCodeWAV);
            double count = 0;
            while (wma.bConvert) {
                const QByteArray block = wma.wmaFile.ReadBlock(4096);
                if (block.isEmpty())
                    break;
                wma.AudioFile1.WriteBlock(block);
                // Counts bytes per channel: a 4096-byte stereo block adds 2048, which at 16 bits
                // is 1024 frames. Hence the factor 2 on length below.
                count += double(block.size()) / channels;
                const qint64 length = wma.wmaFile.Format().Length;
                if (count >= 2.0 * length)
                    break;
                report(static_cast<int>(std::lround(100.0 * count / (2.0 * length))));
            }
        }
        if (!wma.bConvert) {
            // Closed here because the guard acts only on return, after the file has been removed.
            CloseQuietly(wma);
            if (!tool.FileNowConvert.isEmpty())
                QFile::remove(tool.FileNowConvert);
            result.stopped = true;
        } else {
            // Closing finishes the file; a failure here is a real error.
            wma.wmaFile.Close();
            wma.AudioFile1.Close();
            result.ok = true;
            report(100);
        }
    } catch (const std::exception& e) {
        CloseQuietly(wma);
        const QString written = toWav ? wavFile : wmaFile;
        QFile::remove(written);
        result.error = QString::fromUtf8(e.what());
    }
    if (!tool.FirstStageRunning)
        out.Progress(bar, 0);
    return result;
}

} // namespace sonvale::convert
