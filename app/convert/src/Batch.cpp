#include "sonvale/convert/Batch.h"
#include "sonvale/text/Text.h"

#include "sonvale/convert/InputTree.h"
#include "sonvale/convert/NameTemplate.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/convert/RunItems.h"

#include <QDir>
#include <vector>

namespace sonvale::convert {

JobOutcome RunBatch(const BatchRequest& req, JobListener& listener, const StopFlag& stop) {
    const QString ext = req.choice.Extension();
    const auto folder = [&](int i) { return ItemOutFolder(req.outFolder, req.outSubdirs.value(i)); };
    // Each file's first name, made once (a template reads the source's tags
    // for it). The grouping asks for every name on this thread before the
    // workers start; a worker then only reads its own files' names.
    std::vector<QString> firstNames(static_cast<size_t>(req.inputs.size()));
    const auto firstName = [&](int i) -> const QString& {
        QString& name = firstNames[static_cast<size_t>(i)];
        if (name.isEmpty())
            name = TemplateOutputName(folder(i), req.inputs[i], ext, req.nameTemplate);
        return name;
    };
    // Told before any file is written, so a file of this run never makes another one skip.
    std::vector<bool> skip(static_cast<size_t>(req.inputs.size()));
    for (int i = 0; req.skipExisting && i < req.inputs.size(); ++i)
        skip[static_cast<size_t>(i)] = FinishedOutputExists(firstName(i), req.inputs[i]);
    ItemPlan plan;
    plan.count = static_cast<int>(req.inputs.size());
    plan.outFolder = req.outFolder;
    plan.jobs = req.jobs;
    plan.id3v2Version = req.id3v2Version;
    plan.replayGain = req.replayGain;
    plan.input = [&](int i) { return req.inputs[i]; };
    plan.firstOutputName = [&](int i) { return firstName(i); };
    plan.setUpSession = [&](ConvertSession& s) { ApplyOutputChoice(req.choice, s, req.programFolder); };
    plan.runItem = [&](ConvertSession& s, int i, const QString& sessionError, ItemResult& r,
                       OutputClaim& commit) {
        if (skip[static_cast<size_t>(i)]) {
            r.state = ItemState::Skipped;
            r.output = firstName(i);
            return;
        }
        // The name is taken when it is chosen, so a run beside this one can
        // never choose it too.
        Message error = sessionError.isEmpty() ? Message() : Verbatim(sessionError);
        OutputClaim claim;
        if (error.empty() && !QDir().mkpath(folder(i)))
            error = Message(MessageCode::OutputFolderCreateFailed, {folder(i)});
        if (error.empty()) {
            try {
                claim = ClaimNameFrom(firstName(i), r.input);
                r.output = claim.Name();
            } catch (const std::exception& e) {
                error = MessageOf(e);
            }
        }
        if (r.output.isEmpty())
            r.output = req.nameTemplate.isEmpty() ? BuildOutputName(folder(i), r.input, ext) : firstName(i);
        listener.ItemStarted(i, r.input, r.output);
        if (!error.empty()) {
            r.state = ItemState::Failed;
            r.reason = Text(error);
            listener.Message(
                JobMessage{MessageKind::Error, error, Message(MessageCode::TitleError), 0, r.input});

            return;
        }
        s.Where.item = i;
        s.Where.stage = 1;
        s.Where.stageCount = RouteStageCount(req.choice.row, r.input);
        r = ConvertFile(s, r.input, claim);
        if (r.Written())
            commit = std::move(claim);
    };
    return RunItems(plan, listener, stop);
}

JobWork BatchWork(BatchRequest request) {
    return [request = std::move(request)](JobListener& listener, const StopFlag& stop) {
        return RunBatch(request, listener, stop);
    };
}

} // namespace sonvale::convert
