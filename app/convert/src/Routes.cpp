#include "sonvale/convert/Routes.h"

#include "sonvale/common/Paths.h"
#include "sonvale/interfaces/ApeEngine.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <functional>
#include <vector>

namespace sonvale::convert {

QString ConvertSession::TempWavPath() const
{
    return TempWav.isEmpty() ? PrivateTempFolder() + QStringLiteral("tmp.wav") : TempWav;
}

void ConvertSession::Cancel()
{
    Cancelled = true;
    bConvert = false;
    Wma.bConvert = false;
    ApeStop = true;
}

QString InputKind(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    const QString ext = name.mid(dot + 1).toUpper();
    if (ext == QLatin1String("WAV") || ext == QLatin1String("WMA") || ext == QLatin1String("APE"))
        return ext;
    return {};
}

bool EntryExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

namespace {

QString InsertUnderscore(const QString& name)
{
    if (name.size() < 4)
        return name + QLatin1Char('_');
    return name.left(name.size() - 4) + QLatin1Char('_') + name.right(4);
}

} // namespace

QString BuildOutputName(const QString& outFolder, const QString& inputPath, const QString& extension)
{
    const QString file = QFileInfo(inputPath).fileName();
    // Cut at the last dot, so "a.flac" gives "a.wav" as "a.mp3" does.
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot >= 0 ? file.left(dot + 1) : file + QLatin1Char('.');
    QString name = outFolder + stem + extension;
    if (name == inputPath)
        name = InsertUnderscore(name);
    while (EntryExists(name))
        name = InsertUnderscore(name);
    return name;
}

QString OutputNameKey(const QString& outputName)
{
    if (outputName.size() < 4)
        return outputName;
    QString head = outputName.left(outputName.size() - 4);
    while (head.endsWith(QLatin1Char('_')))
        head.chop(1);
    return head + outputName.right(4);
}

namespace {

struct StepResult {
    bool ok = true;
    bool cancelled = false;
    QString error;
    bool reported = false; // the step already told the listener
    bool empty = false;    // the input had no audio: nothing more to do
    int number = 0;        // error number where one is known
};

StepResult FromStage(const StageOutcome& o)
{
    StepResult r;
    switch (o.result) {
    case StageResult::Done:
    case StageResult::Empty: break;
    case StageResult::Cancelled:
    case StageResult::Skipped:
        r.ok = false;
        r.cancelled = true;
        break;
    case StageResult::Failed:
        r.ok = false;
        r.error = o.error;
        r.reported = true;
        break;
    }
    return r;
}

class RouteRunner {
public:
    RouteRunner(ConvertSession& s, const QString& in, const QString& out, const QString& tmp)
        : s_(s), in_(in), out_(out), tmp_(tmp)
    {
    }

    // Stage(a -> b, code)
    StepResult Stage(const QString& a, const QString& b, int code, bool first, bool twoStage)
    {
        s_.ReConvertFormatType = code;
        s_.FileNowConvert = b;
        s_.FirstStageRunning = first;
        const Bar bar = twoStage && !first ? Bar::Second : Bar::First;
        const StageOutcome o = ConvertStage(s_, kConvertCopy, a, b, bar);
        s_.FirstStageRunning = false;
        StepResult r = FromStage(o);
        // Nothing decoded: no output, and no WAV for a next step.
        r.empty = o.result == StageResult::Empty;
        return r;
    }

    StepResult WmaDecode(const QString& wma, const QString& wav, bool first)
    {
        s_.FileNowConvert = wav;
        s_.FirstStageRunning = first;
        const WmaOutcome o = WMAConvert(s_.Wma, s_, wav, wma, true, Bar::First);
        s_.FirstStageRunning = false;
        return FromWma(o);
    }

    StepResult WmaEncode(const QString& wav, const QString& wma, bool second)
    {
        s_.FileNowConvert = wma;
        s_.SecondPrgBar = second;
        const WmaOutcome o = WMAConvert(s_.Wma, s_, wav, wma, false, second ? Bar::Second : Bar::First);
        return FromWma(o);
    }

    StepResult Ape(bool compress, const QString& a, const QString& b, bool first, bool second)
    {
        StepResult r;
        ApeEngine* engine = GetApeEngine();
        if (!engine) {
            r.ok = false;
            r.error = QStringLiteral("APE压缩过程错误: APE 编解码器不可用 (APE not available)");
            return r;
        }
        s_.FileNowConvert = b;
        s_.FirstStageRunning = first;
        s_.SecondPrgBar = second;
        const Bar bar = second ? Bar::Second : Bar::First;
        JobListener& out = *s_.Listener;
        auto progress = [&out, bar](int percent) { out.Progress(bar, percent); };
        try {
            const bool done = compress ? engine->Compress(a, b, s_.ApeLevel, progress, s_.ApeStop, s_.ApeThreads)
                                       : engine->Decompress(a, b, progress, s_.ApeStop);
            if (!done) {
                QFile::remove(b);
                r.ok = false;
                r.cancelled = true;
            }
        } catch (const ApeError& e) {
            r.ok = false;
            r.number = e.number();
            r.error = QStringLiteral("APE压缩过程错误: %1").arg(QString::fromUtf8(e.what()));
        } catch (const std::exception& e) {
            r.ok = false;
            r.error = QStringLiteral("APE压缩过程错误: %1").arg(QString::fromUtf8(e.what()));
        }
        s_.FirstStageRunning = false;
        if (second) {
            out.Progress(Bar::First, 0);
            out.Progress(Bar::Second, 0);
        }
        return r;
    }

private:
    StepResult FromWma(const WmaOutcome& o)
    {
        StepResult r;
        r.ok = o.ok;
        r.cancelled = o.stopped;
        if (!o.ok && !o.stopped)
            r.error = QStringLiteral("WMA 转换错误: %1").arg(o.error);
        return r;
    }

    ConvertSession& s_;
    QString in_, out_, tmp_;
};

} // namespace

FileOutcome ConvertFile(ConvertSession& s, const QString& input, const QString& output)
{
    FileOutcome outcome;
    QString tmp;
    try {
        tmp = s.TempWavPath();
    } catch (const std::exception& e) {
        outcome.error = QString::fromUtf8(e.what());
        s.Listener->Message(MessageKind::Warning, QStringLiteral("错误"), outcome.error);
        s.Listener->Finished(false);
        return outcome;
    }
    QFile::remove(tmp);

    // A route's run flags, set once at its start; a cancel clears them for good.
    s.bConvert = true;
    s.Wma.bConvert = true;
    s.ApeStop = false;
    if (s.Cancelled) {
        s.Cancel();
        outcome.cancelled = true;
        return outcome;
    }

    RouteRunner run(s, input, output, tmp);
    const QString kind = InputKind(input);
    const int row = s.OutputRow;
    using Step = std::function<StepResult()>;
    std::vector<Step> steps;
    auto tmpSetup = [&s] { s.FileW.SetPCMFormat(44100, 2, 16, 0); };

    if (row == kRowWAV) {
        if (kind == QLatin1String("WMA"))
            steps = {[&] { return run.WmaDecode(input, output, false); }};
        else if (kind == QLatin1String("APE"))
            steps = {[&] { return run.Ape(false, input, output, false, false); }};
        else
            steps = {[&] {
                s.FileW.SetPCMFormat(s.PcmSampleRate, s.PcmChannels, 16, 0);
                return run.Stage(input, output, audio::kCodeWAV, false, false);
            }};
    } else if (row == kRowWMA || row == kRowAPE) {
        auto second = [&, row]() {
            return row == kRowWMA ? run.WmaEncode(tmp, output, true) : run.Ape(true, tmp, output, false, true);
        };
        if (kind == QLatin1String("WAV"))
            steps = {[&, row] {
                return row == kRowWMA ? run.WmaEncode(input, output, false) : run.Ape(true, input, output, false, false);
            }};
        else if (kind == QLatin1String("WMA"))
            steps = {[&] { return run.WmaDecode(input, tmp, true); }, second};
        else if (kind == QLatin1String("APE"))
            steps = {[&] { return run.Ape(false, input, tmp, true, false); }, second};
        else
            steps = {[&] {
                         tmpSetup();
                         return run.Stage(input, tmp, audio::kCodeWAV, true, true);
                     },
                     second};
    } else {
        const int code = FormatCodeOfRow(row);
        if (kind == QLatin1String("WMA"))
            steps = {[&] { return run.WmaDecode(input, tmp, true); },
                     [&, code] { return run.Stage(tmp, output, code, false, true); }};
        else if (kind == QLatin1String("APE"))
            steps = {[&] { return run.Ape(false, input, tmp, true, false); },
                     [&, code] { return run.Stage(tmp, output, code, false, true); }};
        else
            steps = {[&, code] { return run.Stage(input, output, code, false, false); }};
    }

    StepResult last;
    for (const Step& step : steps) {
        // A cancel during one step also skips the steps after it.
        if (s.Cancelled) {
            last = StepResult{false, true, {}, false, false, 0};
            break;
        }
        try {
            last = step();
        } catch (const std::exception& e) {
            last = StepResult{false, false, QString::fromUtf8(e.what()), false, false, 0};
        }
        if (!last.ok || last.empty)
            break;
    }

    // Reset, on every path.
    s.Listener->Progress(Bar::First, 0);
    s.Listener->Progress(Bar::Second, 0);
    s.FirstStageRunning = false;
    s.SecondPrgBar = false;
    s.bConvert = false;
    s.Wma.bConvert = false;
    QFile::remove(tmp);

    if (last.ok) {
        outcome.ok = true;
        outcome.empty = last.empty;
        s.Listener->Finished(true);
        return outcome;
    }
    if (last.cancelled || s.Cancelled) {
        outcome.cancelled = true;
        s.Listener->Finished(false);
        return outcome;
    }
    outcome.error = last.error;
    if (!last.reported)
        s.Listener->Message(MessageKind::Warning, QStringLiteral("错误"),
                            QStringLiteral("转换过程发证错误。\n错误编码：%1\n错误描述：%2\n\n发生错误的输出文件：%3\n您的输入文件可能编码错误或不完整。")
                                .arg(last.number)
                                .arg(last.error, output));
    s.Listener->Finished(false);
    return outcome;
}

} // namespace sonvale::convert
