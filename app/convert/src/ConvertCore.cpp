#include "sonvale/convert/ConvertCore.h"
#include "sonvale/text/Text.h"

#include <QFile>

#include <cmath>
#include <cstdint>

namespace sonvale::convert {

namespace {

// Closes reader and writer on every way out; a failing close is ignored here
// because the path that matters has already closed them itself.
struct CloseBoth {
    ConvertContext& ctx;
    ~CloseBoth() {
        try {
            ctx.FileW.Close();
        } catch (...) {
        }
        try {
            ctx.FileR.Close();
        } catch (...) {
        }
    }
};

void RemoveQuietly(const QString& path) {
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

const StopFlag& ConvertContext::NeverStop() {
    static const StopFlag never{false};
    return never;
}

void ConvertContext::ReportProgress(int percent) {
    Where.percent = percent;
    Listener->Progress(Where);
}

qint64 BlockFrames(const audio::FormatInfo& in) {
    const double align = in.BlockAlign > 0 ? in.BlockAlign : std::max(1, in.Channels * in.BitsPerSample / 8);
    const double b = double(in.SampleRate) * 2.0 * in.Channels * in.BitsPerSample / 8.0 / align;
    return std::max<qint64>(1, std::llround(b));
}

ItemResult ConvertForward(ConvertContext& ctx, const QString& input, const QString& output) {
    ItemResult r{input, output};
    if (ctx.Stopped())
        return r;
    // After the first of two stages the bar stays full.
    auto resetBar = [&] {
        if (!ctx.FirstStageRunning)
            ctx.ReportProgress(0);
    };
    CloseBoth guard{ctx};
    bool created = false;
    try {
        // A 24-bit FLAC or 32-bit WAV out keeps a deep source's every bit.
        ctx.FileR.OpenRead(input, !ctx.PcmFollowsSource && ctx.FileW.KeepsDepth(ctx.ReConvertFormatType));
        const audio::FormatInfo& in = ctx.FileR.Format();
        if (in.Length == 0) {
            ctx.FileR.Close();
            resetBar();
            r.state = ItemState::Done;
            r.empty = true;
            return r;
        }
        if (ctx.PcmFollowsSource)
            ctx.FileW.SetPCMFormat(in.SampleRate, in.Channels, 16, 0);
        ctx.FileW.SetSourcePCM(in.SampleRate, in.Channels, in.Length, in.BitsPerSample);
        ctx.Loudness.reset();
        if (ctx.MeasureLoudness) {
            try {
                ctx.Loudness = std::make_shared<LoudnessMeter>(in.SampleRate, in.Channels);
            } catch (const std::exception&) {
                // a format the meter cannot take converts without ReplayGain
            }
        }
        created = true; // from here a failure may have left a partial file
        ctx.FileW.SetLeadingTags(ctx.LeadingTagsFor ? ctx.LeadingTagsFor(output, ctx.Loudness != nullptr)
                                                    : audio::LeadingTags{});
        ctx.FileW.CreateWrite(output, ctx.ReConvertFormatType);
        const qint64 block = BlockFrames(in);
        bool cancelled = false;
        while (ctx.FileR.Format().Position < ctx.FileR.Format().Length) {
            const QByteArray buf = ctx.FileR.ReadBlock(block);
            const auto& f = ctx.FileR.Format();
            // A last scrap of at most 19 bytes is dropped.
            if (std::llabs(f.Position - f.Length) < block && buf.size() <= 19)
                break;
            ctx.FileW.WriteBlock(buf);
            if (ctx.Loudness) {
                const auto frames = static_cast<std::size_t>(buf.size()) /
                                    static_cast<std::size_t>(in.Channels * in.BitsPerSample / 8);
                if (in.BitsPerSample == 32)
                    ctx.Loudness->AddFrames(reinterpret_cast<const std::int32_t*>(buf.constData()), frames);
                else
                    ctx.Loudness->AddFrames(reinterpret_cast<const std::int16_t*>(buf.constData()), frames);
            }
            if (f.Length > 0)
                ctx.ReportProgress(
                    static_cast<int>(std::min<qint64>(100, std::llround(100.0 * f.Position / f.Length))));
            if (ctx.Stopped()) {
                cancelled = true;
                break;
            }
        }
        if (!cancelled) {
            ctx.ReportProgress(100);
            if (ctx.Loudness)
                ctx.FileW.SetReplayGain(GainOf(ctx.Loudness->Loudness()), ctx.Loudness->Peak());
            ctx.FileW.Close();
            ctx.FileR.Close();
            resetBar();
            if (!ctx.Stopped()) {
                r.state = ItemState::Done;
                return r;
            }
        }
        try {
            ctx.FileW.Close();
        } catch (...) {
        }
        ctx.FileR.Close();
        ctx.Loudness.reset();
        resetBar();
        RemoveQuietly(output);
        if (ctx.FileNowConvert != output)
            RemoveQuietly(ctx.FileNowConvert);
        r.state = ItemState::Cancelled;
        return r;
    } catch (const std::exception& e) {
        try {
            ctx.FileW.Close();
        } catch (...) {
        }
        try {
            ctx.FileR.Close();
        } catch (...) {
        }
        ctx.Loudness.reset();
        // A broken file under a good name is worse than none.
        if (created)
            RemoveQuietly(output);
        const auto* audioError = dynamic_cast<const audio::AudioError*>(&e);
        r.state = ItemState::Failed;
        r.reason = Text(e);
        r.code = audioError ? audioError->number() : 0;
        ctx.Listener->Message(JobMessage{MessageKind::Error, MessageOf(e), ctx.Caption, r.code, input});

        resetBar();
        return r;
    }
}

ItemResult ConvertStage(ConvertContext& ctx, const QString& input, const QString& output) {
    ItemResult r{input, output};
    if (!ctx.Stopped())
        r = ConvertForward(ctx, input, output);
    if (ctx.Stopped()) {
        // A cancelled or failed stage has removed what it wrote already; once
        // removed, the name may be another run's.
        if (r.state != ItemState::Cancelled && r.state != ItemState::Failed)
            RemoveQuietly(ctx.FileNowConvert);
        if (r.Written())
            r.state = ItemState::Cancelled;
    }
    return r;
}

} // namespace sonvale::convert
