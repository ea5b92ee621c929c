#include "sonvale/diet/DietRun.h"
#include "sonvale/text/Text.h"

#include "sonvale/convert/RunItems.h"

#include "sonvale/audio/AudioError.h"
#include "sonvale/convert/InputTree.h"
#include "sonvale/convert/NameTemplate.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/diet/DietProjection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace sonvale::diet {

using namespace sonvale::convert;

Message DietInfoText(const QString& source, int count, int position, const QString& output) {
    return {MessageCode::DietWorking, {source, count, position, output}};
}

Message DietDoneText() {
    return Message(MessageCode::DietAllDone);
}

Message DietErrorText(int code, const Message& description, const QString& output) {
    return {MessageCode::DietConversionFailedDetail, {code, description, output}};
}

QString DietSizeText(qint64 bytes) {
    return QString::asprintf("%.2f MB", double(bytes) / 1024.0 / 1024.0);
}

QString DietRateText(qint64 outputBytes, qint64 sourceBytes) {
    if (sourceBytes <= 0)
        return {};
    return QString::asprintf("%.1f %%", double(outputBytes) / double(sourceBytes) * 100.0);
}

DietRow ResultRow(const QString& source, const QString& output, qint64 outputBytes) {
    DietRow row;
    const QFileInfo in(source);
    row.name = in.fileName();
    row.type = SourceType(source);
    row.sourceSize = DietSizeText(in.size());
    row.outputPath = output;
    const QFileInfo out(output);
    if (outputBytes < 0 && !output.isEmpty() && out.exists())
        outputBytes = out.size();
    if (outputBytes >= 0) {
        row.newSize = DietSizeText(outputBytes);
        row.rate = DietRateText(outputBytes, in.size());
    }
    return row;
}

Message KeptText() {
    return Message(MessageCode::DietKept);
}

QString FinishedDietOutput(int choice, const QString& folder, const QString& input,
                           const QString& nameTemplate) {
    const QString target = TargetExtension(TargetFor(choice, SourceType(input)));
    const QString first = TemplateOutputName(folder, input, target, nameTemplate);
    for (const QString& name : {first, first.chopped(target.size()) + QFileInfo(input).suffix()})
        if (FinishedOutputExists(name, input))
            return name;
    return {};
}

Message SkippedText() {
    return Message(MessageCode::DietSkipped);
}

DietResultTexts ResultTexts(const JobOutcome& o) {
    const int kept = o.Kept(), skipped = o.Skipped();
    const Message keptNote = kept > 0 && skipped > 0
                                 ? Message(MessageCode::DietKeptSkippedCount, {kept, skipped})
                             : kept > 0    ? Message(MessageCode::DietKeptCount, {kept})
                             : skipped > 0 ? Message(MessageCode::DietSkippedCount, {skipped})
                                           : Message();
    if (o.WasCancelled())
        return {Message(MessageCode::DietCancelledTitle),
                Message(MessageCode::DietCancelledHeading, {o.Done(), keptNote})};
    if (o.Failed() > 0)
        return {Message(MessageCode::DietEndedTitle),
                Message(MessageCode::DietEndedHeading, {o.Done(), o.Failed(), keptNote})};
    return {Message(MessageCode::DietDoneTitle), Message(MessageCode::DietDoneHeading, {keptNote})};
}

namespace {

bool SameFolder(const QString& file, const QString& folder) {
    const QString a = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    const QString b = QFileInfo(folder).canonicalFilePath();
    return !a.isEmpty() && a == b;
}

// A source the diet would not make smaller stays as it is: left where it is
// when the output folder is its own, else copied there under the naming rule
// from first (the name it is first given), whole before it appears under its
// name. The caller has given up any claim of the planned form.
void KeepSource(const QString& outFolder, const QString& first, ItemResult& r) {
    r.kept = true;
    if (SameFolder(r.input, outFolder)) {
        r.output = r.input;
        r.state = ItemState::Done;
        // The original is not the run's to tag.
        r.loudness.reset();
        return;
    }
    OutputClaim claim = ClaimNameFrom(first, r.input);
    r.output = claim.Name();
    if (!QFile::copy(r.input, claim.Work()))
        throw MessageError(Message(MessageCode::CopyFailed, {r.output}));
    claim.Commit();
    r.state = ItemState::Done;
}

// One diet run: what its files share, and the steps of one file. Read only
// once made, so the run's workers share one.
class DietPass {
public:
    DietPass(const DietRequest& req, JobListener& listener, const StopFlag& stop)
        : req_(req), listener_(listener), stop_(stop) {
        // The checked entries, with their places in the list for the label.
        for (int i = 0; i < req.entries.size(); ++i)
            if (req.entries[i].checked)
                positions_.push_back(i);
        // Targets are known from the names alone, so files whose output names could
        // meet through the underscore rule run in list order on one worker.
        for (int k = 0; k < Count(); ++k)
            targets_.push_back(TargetFor(req.choice, SourceType(Input(k))));
        firstNames_.resize(positions_.size());
        wmaRates_ = LoadWmaRates(req.programFolder);
        // Told before any file is written, so a file of this run never makes another one skip.
        for (int k = 0; k < Count(); ++k)
            skipped_.push_back(req.skipExisting ? DoneBefore(k) : QString());
    }

    int Count() const { return static_cast<int>(positions_.size()); }
    QString Input(int k) const { return req_.entries[positions_[static_cast<size_t>(k)]].path; }
    // The name the file's output would first be given, made once (a template
    // reads the source's tags for it). The run's grouping asks for every name
    // on its own thread before the workers start; a worker then only reads its
    // own files' names.
    const QString& FirstName(int k) const {
        QString& name = firstNames_[static_cast<size_t>(k)];
        if (name.isEmpty())
            name = TemplateOutputName(Folder(k), Input(k), Extension(k), req_.nameTemplate);
        return name;
    }

    // One file: its output claimed, its plan made, converted, and given way to
    // its source when dieting does not make it smaller; a written output's
    // claim goes into commit.
    void RunFile(ConvertSession& s, int k, ItemResult& r, OutputClaim& commit) const {
        if (const QString& done = skipped_[static_cast<size_t>(k)]; !done.isEmpty()) {
            r.state = ItemState::Skipped;
            r.output = done;
            return;
        }
        OutputClaim claim;
        const std::string claimError = Begin(k, r, claim);
        const qint64 sourceBytes = QFileInfo(r.input).size();
        if (!Prepare(s, k, r, claim, claimError, sourceBytes))
            return;
        s.Where.item = k;
        s.Where.stage = 1;
        s.Where.stageCount = RouteStageCount(s.OutputRow, r.input);
        r = ConvertFile(s, r.input, claim);
        if (!r.Written())
            return;
        if (GiveWayIfNotSmaller(k, claim, r, sourceBytes))
            return;
        commit = std::move(claim);
    }

private:
    QString Extension(int k) const { return TargetExtension(targets_[static_cast<size_t>(k)]); }
    QString Folder(int k) const {
        return ItemOutFolder(req_.outFolder, req_.entries[positions_[static_cast<size_t>(k)]].subdir);
    }

    QString DoneBefore(int k) const {
        for (const QString& name : {FirstName(k), KeptName(k)})
            if (FinishedOutputExists(name, Input(k)))
                return name;
        return {};
    }

    // The first name of a source kept as it is: the planned one with the source's extension.
    QString KeptName(int k) const {
        return FirstName(k).chopped(Extension(k).size()) + QFileInfo(Input(k)).suffix();
    }

    // Claims the output name, not just looks it up: a run beside this one
    // cannot take it. Says which file goes where. Returns why the name could
    // not be claimed; empty when it was.
    std::string Begin(int k, ItemResult& r, OutputClaim& claim) const {
        std::string claimError;
        try {
            if (!QDir().mkpath(Folder(k)))
                throw MessageError(Message(MessageCode::OutputFolderCreateFailed, {Folder(k)}));
            claim = ClaimNameFrom(FirstName(k), r.input);
            r.output = claim.Name();
        } catch (const std::exception& e) {
            claimError = Text(e).toStdString();
            r.output = req_.nameTemplate.isEmpty() ? BuildOutputName(Folder(k), r.input, Extension(k))
                                                   : FirstName(k);
        }
        listener_.ItemStarted(k, r.input, r.output);
        listener_.Status(DietInfoText(r.input, static_cast<int>(req_.entries.size()),
                                      positions_[static_cast<size_t>(k)] + 1, r.output));
        return claimError;
    }

    // Measures and plans the file and sets the session up for its form. False
    // when r is final already: the source kept (the plan would not make it
    // smaller) or the file failed.
    bool Prepare(ConvertSession& s, int k, ItemResult& r, OutputClaim& claim, const std::string& claimError,
                 qint64 sourceBytes) const {
        try {
            if (!claimError.empty())
                throw std::runtime_error(claimError);
            const FileMeasures measures = Measure(r.input);
            const DietPlan diet = PlanFile(req_.choice, req_.method, SourceType(r.input), measures);
            if (!WorthDieting(ProjectSize(diet, measures.seconds, wmaRates_), sourceBytes)) {
                claim.Release(); // the planned form's
                KeepSource(Folder(k), KeptName(k), r);
                return false;
            }
            ApplyOutputChoice(diet.choice, s, req_.programFolder);
            return true;
        } catch (const std::exception& e) {
            claim.Release();
            Fail(r, e);
            return false;
        }
    }

    // A file whose set-up failed: said once, unless the run was stopped.
    void Fail(ItemResult& r, const std::exception& e) const {
        const Message why = MessageOf(e);
        const auto* audioError = dynamic_cast<const audio::AudioError*>(&e);
        const int code = audioError ? audioError->number() : 0;
        r.state = ItemState::Failed;
        r.reason = Text(why);
        if (!stop_)
            listener_.Message(JobMessage{MessageKind::Warning, DietErrorText(code, why, r.output),
                                         Message(MessageCode::TitleError), code, r.output});
    }

    // One that came out no smaller than its source gives way to the source;
    // true when it did (or failed trying).
    bool GiveWayIfNotSmaller(int k, OutputClaim& claim, ItemResult& r, qint64 sourceBytes) const {
        if (WorthDieting(QFileInfo(claim.Work()).size(), sourceBytes))
            return false;
        claim.Release();
        try {
            KeepSource(Folder(k), KeptName(k), r);
        } catch (const std::exception& e) {
            r.state = ItemState::Failed;
            r.reason = Text(e);
        }
        return true;
    }

    const DietRequest& req_;
    JobListener& listener_;
    const StopFlag& stop_;
    std::vector<int> positions_;
    std::vector<DietTarget> targets_;
    mutable std::vector<QString> firstNames_;
    std::vector<QString> skipped_; // per file: the output found before the run, when it is skipped
    WmaRates wmaRates_;
};

} // namespace

JobOutcome RunDiet(const DietRequest& req, JobListener& listener, const StopFlag& stop) {
    const DietPass pass(req, listener, stop);
    ItemPlan plan;
    plan.count = pass.Count();
    plan.outFolder = req.outFolder;
    plan.jobs = req.jobs;
    plan.id3v2Version = req.id3v2Version;
    plan.replayGain = req.replayGain;
    plan.input = [&](int k) { return pass.Input(k); };
    plan.firstOutputName = [&](int k) { return pass.FirstName(k); };
    plan.setUpSession = [](ConvertSession& s) { s.Caption = Message(MessageCode::DietCaption); };

    plan.finish = [&](JobOutcome& o) {
        if (o.Success())
            listener.Status(DietDoneText());
    };
    plan.runItem = [&](ConvertSession& s, int k, const QString&, ItemResult& r, OutputClaim& commit) {
        pass.RunFile(s, k, r, commit);
    };
    return RunItems(plan, listener, stop);
}

JobWork DietWork(DietRequest request) {
    return [request = std::move(request)](JobListener& listener, const StopFlag& stop) {
        return RunDiet(request, listener, stop);
    };
}

} // namespace sonvale::diet
