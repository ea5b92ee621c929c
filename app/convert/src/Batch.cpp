#include "sonvale/convert/Batch.h"
#include "sonvale/text/Text.h"

#include "sonvale/convert/NameTemplate.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/convert/RunItems.h"

#include <vector>

namespace sonvale::convert {

JobOutcome RunBatch(const BatchRequest& req, JobListener& listener, const StopFlag& stop) {
    const QString ext = req.choice.Extension();
    // Each file's first name, made once (a template reads the source's tags
    // for it). The grouping asks for every name on this thread before the
    // workers start; a worker then only reads its own files' names.
    std::vector<QString> firstNames(static_cast<size_t>(req.inputs.size()));
    const auto firstName = [&](int i) -> const QString& {
        QString& name = firstNames[static_cast<size_t>(i)];
        if (name.isEmpty())
            name = TemplateOutputName(req.outFolder, req.inputs[i], ext, req.nameTemplate);
        return name;
    };
    ItemPlan plan;
    plan.count = static_cast<int>(req.inputs.size());
    plan.outFolder = req.outFolder;
    plan.jobs = req.jobs;
    plan.id3v2Version = req.id3v2Version;
    plan.replayGain = req.replayGain;
    plan.input = [&](int i) { return req.inputs[i]; };
    plan.firstOutputName = [&](int i) { return firstName(i); };
    plan.setUpSession = [&](ConvertSession& s) { ApplyOutputChoice(req.choice, s, req.programFolder); };
    plan.runItem = [&](ConvertSession& s, int i, const QString& sessionError, ItemResult& r) {
        // The name is taken when it is chosen, so a run beside this one can
        // never choose it too.
        Message error = sessionError.isEmpty() ? Message() : Verbatim(sessionError);
        OutputClaim claim;
        if (error.empty()) {
            try {
                claim = ClaimNameFrom(firstName(i), r.input);
                r.output = claim.Name();
            } catch (const std::exception& e) {
                error = MessageOf(e);
            }
        }
        if (r.output.isEmpty())
            r.output =
                req.nameTemplate.isEmpty() ? BuildOutputName(req.outFolder, r.input, ext) : firstName(i);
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
            CommitOutput(s, claim, r);
    };
    return RunItems(plan, listener, stop);
}

JobWork BatchWork(BatchRequest request) {
    return [request = std::move(request)](JobListener& listener, const StopFlag& stop) {
        return RunBatch(request, listener, stop);
    };
}

} // namespace sonvale::convert
