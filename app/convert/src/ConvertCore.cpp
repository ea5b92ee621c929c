#include "sonvale/convert/ConvertCore.h"

#include <QFile>

#include <cmath>

namespace sonvale::convert {

namespace {

// Closes reader and writer on every way out; a failing close is ignored here
// because the path that matters has already closed them itself.
struct CloseBoth {
    ConvertContext& ctx;
    ~CloseBoth()
    {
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

void RemoveQuietly(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);
}

} // namespace

qint64 BlockFrames(const audio::FormatInfo& in)
{
    const double align = in.BlockAlign > 0 ? in.BlockAlign : std::max(1, in.Channels * in.BitsPerSample / 8);
    const double b = double(in.SampleRate) * 2.0 * in.Channels * in.BitsPerSample / 8.0 / align;
    return std::max<qint64>(1, std::llround(b));
}

StageOutcome ConvertForward(ConvertContext& ctx, const CoreCopy& copy, const QString& input, const QString& output,
                            Bar bar)
{
    if (copy.checkRunFlag && !ctx.bConvert)
        return {StageResult::Skipped, {}};
    JobListener& out = *ctx.Listener;
    const Bar useBar = copy.fixedBar ? Bar::First : bar;
    auto resetBar = [&](Bar which) {
        if (copy.alwaysResetBar || !ctx.FirstStageRunning)
            out.Progress(which, 0);
    };
    CloseBoth guard{ctx};
    try {
        ctx.FileR.OpenRead(input);
        const audio::FormatInfo& in = ctx.FileR.Format();
        if (in.Length == 0) {
            ctx.FileR.Close();
            resetBar(Bar::First);
            return {StageResult::Empty, {}};
        }
        ctx.FileW.SetSourcePCM(in.SampleRate, in.Channels);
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
            if (f.Length > 0)
                out.Progress(useBar, static_cast<int>(std::min<qint64>(100, std::llround(100.0 * f.Position / f.Length))));
            if (!ctx.bConvert) {
                cancelled = true;
                break;
            }
        }
        if (cancelled) {
            out.Progress(useBar, 100);
            try {
                ctx.FileW.Close();
            } catch (...) {
            }
            ctx.FileR.Close();
            resetBar(useBar);
            RemoveQuietly(ctx.FileNowConvert);
            return {StageResult::Cancelled, {}};
        }
        out.Progress(useBar, 100);
        ctx.FileW.Close();
        ctx.FileR.Close();
        resetBar(useBar);
        if (ctx.bConvert)
            return {StageResult::Done, {}};
        RemoveQuietly(ctx.FileNowConvert);
        return {StageResult::Cancelled, {}};
    } catch (const std::exception& e) {
        try {
            ctx.FileW.Close();
        } catch (...) {
        }
        const QString text = QString::fromUtf8(e.what());
        out.Message(MessageKind::Critical, ctx.Caption, text);
        try {
            ctx.FileR.Close();
        } catch (...) {
        }
        if (copy.deleteOutputOnError)
            RemoveQuietly(ctx.FileNowConvert);
        resetBar(Bar::First);
        return {StageResult::Failed, text};
    }
}

StageOutcome ConvertStage(ConvertContext& ctx, const CoreCopy& copy, const QString& input, const QString& output,
                          Bar bar)
{
    StageOutcome r;
    if (ctx.bConvert)
        r = ConvertForward(ctx, copy, input, output, bar);
    else
        RemoveQuietly(ctx.FileNowConvert);
    if (!ctx.bConvert) {
        RemoveQuietly(ctx.FileNowConvert);
        if (r.result == StageResult::Done)
            r.result = StageResult::Cancelled;
    }
    return r;
}

} // namespace sonvale::convert
