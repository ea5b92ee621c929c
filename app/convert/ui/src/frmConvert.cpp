/*
 * Builds and drives the conversion window: a task bar, a file list, an output format panel and a
 * start button, with a progress panel laid over the list during a run. StartConvert turns the
 * checked rows into one batch request and hands it to a job; the handlers from OnItemStarted to
 * OnItemFinished show its progress, and Finish unlocks the window, tidies the list and reports the
 * result. runIds_ ties both halves together: entry i holds the list id of batch item i, so results
 * find their rows by id rather than by row number. A set job_ counts as a run in progress, and
 * Cancelled records that the user asked to stop.
 */
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/text/Text.h"

#include "brelkit/ClsDialogBox.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/Batch.h"
#include "sonvale/ui/FileListWidget.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/MessageIcon.h"
#include "sonvale/ui/OutputFolder.h"
#include "sonvale/ui/OutputFormatPanel.h"
#include "sonvale/ui/Shell.h"
#include "sonvale/ui/TaskBar.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

namespace sonvale {

namespace {

// Bar widths: 2235 and 5295 twips side by side, 7462 twips alone.
constexpr int kFirstBarWidth = 149;
// At 15 twips to the pixel, 2235 gives 149, 5295 gives 353 and 7462 gives 497 (rounded down).
constexpr int kSecondBarWidth = 353;
constexpr int kWholeBarWidth = 497;

} // namespace

frmConvert::frmConvert() : ToolWindow(kToolConvert, tr("Sonvale 5.0 - 全能音频转换"), 860, 600) {
    const QRect c = contentRect();

    // the task bar takes the navigation panel's place and its commands
    fraNavigation->hide();
    expGuide = new ui::TaskBar(this);
    expGuide->setGeometry(c.left() + 8, c.top() + 8, 200, c.height() - 16);
    // Painting is held back while the groups and items go in, so the bar is not redrawn for each
    // of them. It has to be switched on again below, or the bar would stay unpainted.
    expGuide->setUpdatesEnabled(false);
    const QColor light(201, 218, 245), dark(24, 85, 196), text(Qt::white), hover(107, 153, 237);
    auto group = [&](const char* key, const QString& title, const QString& description) {
        expGuide->AddGroup(QLatin1String(key), title, description);
        expGuide->SetGroupColours(QLatin1String(key), light, dark, text, hover);
    };
    // The second key is what TaskItem gets on a click, so a key changed here must change there
    // too. Keys that TaskItem does not compare itself, such as CDRIP or HELP, are for
    // SharedTaskItem.
    auto item = [&](const char* groupKey, const char* key, const QString& title, const QString& description) {
        expGuide->AddItem(QLatin1String(groupKey), QLatin1String(key), title, description);
    };
    group("TOOLS", tr("工具导航"), tr("Sonvale 5.0的工具家族"));
    item("TOOLS", "CDRIP", tr("CD抓轨(CD压缩器)"), tr("将您CD中的歌曲抓取下来，支持众多流行格式。"));
    item("TOOLS", "MP3COMPRESS", tr("音乐减肥"), tr("给您的MP3、WMA等格式减肥，让您的手机、播放器装的更多"));
    group("LIST", tr("文件列表操作"), tr("可以对列表中的文件进行的操作"));
    item("LIST", "ADDFILES", tr("添加文件"), tr("向列表中添加要转换的文件"));
    item("LIST", "ADDFOLDER", tr("添加文件夹"), tr("向列表中添加要转换的文件夹"));
    item("LIST", "ALL", tr("全选文件"), tr("选择列表中全部的文件"));
    item("LIST", "NONE", tr("清空选择"), tr("清空所有选择的文件"));
    item("LIST", "INV", tr("反选文件"), tr("反向选择当前选定的文件"));
    item("LIST", "DEL", tr("删除选择的文件"), tr("从列表中删除您勾选的文件。"));
    item("LIST", "CLEAR", tr("清空列表"), tr("清空列表。"));
    group("DO", tr("任务"), tr("您可以进行的关键操作"));
    item("DO", "CONVERT", tr("转换列表中的文件"), tr("开始转换列表中的所有文件"));
    item("DO", "OPENOUT", tr("打开输出文件夹"), tr("在文件管理器中打开输出文件夹"));
    item("DO", "MAIN", tr("主界面"), tr("返回Sonvale 5.0的主界面"));
    item("DO", "EXIT", tr("退出"), tr("退出Sonvale"));
    item("DO", "HELP", tr("帮助"), tr("遇到什么问题，请参见帮助中心"));
    item("DO", "WEB", tr("访问网站"), tr("Sonvale主题网站"));
    expGuide->setUpdatesEnabled(true);
    connect(expGuide, &ui::TaskBar::itemClicked, this, &frmConvert::TaskItem);

    // work area: the list above, the output format, then the folder and the start command
    const int left = c.left() + 220, width = c.right() - 8 - left;
    // Counted up from the bottom edge: 80 for the folder strip, a gap of 8 and 60 for the format
    // panel. The list frame takes what is left and ends 8 pixels above the panel.
    const int formatTop = c.bottom() - 80 - 8 - 60;
    fraWork->setGeometry(left, c.top() + 8, width, formatTop - 8 - (c.top() + 8));
    lblWorkNote->hide();
    // Relative to fraWork: 10 pixels free at each side, 24 above and 8 below. fraRip gets the same
    // rectangle further down, so a change here moves both.
    const QRect listRect(10, 24, width - 20, fraWork->height() - 32);
    fraList = new ui::FileListWidget(fraWork);
    fraList->setGeometry(listRect);
    fraList->SetFolderPicker([](QWidget* owner) { return BrowseForFolder(owner, QString()); });

    fraOutFormat = new ui::OutputFormatPanel(ShellProgramFolder(), this);
    fraOutFormat->setGeometry(left, formatTop, width, 60);
    // The style sheet is copied as text, so a later change to the one of fraOutput does not reach
    // the format panel.
    fraOutFormat->setStyleSheet(fraOutput->styleSheet());
    connect(fraOutFormat, &ui::OutputFormatPanel::settingsRequested, this, &frmConvert::OpenSettings);

    // The 128 pixels kept free hold the start button, 118 wide, and a gap of 10 before it.
    const int outWidth = width - 128;
    fraOutput->setGeometry(left, c.bottom() - 80, outWidth, 72);
    labOutPath->setGeometry(14, 30, outWidth - 28 - 60, 24);
    cmbOutPath->setGeometry(outWidth - 70, 30, 26, 24);
    cmbNewFloder->setGeometry(outWidth - 40, 30, 26, 24);
    chkSkipExisting = new QCheckBox(tr("跳过已存在的文件"), fraOutput);
    chkSkipExisting->setObjectName(QStringLiteral("chkSkipExisting"));
    chkSkipExisting->setToolTip(
        tr("输出文件夹中已有同名的转换结果时，不再转换该文件（用于继续上次未完成的转换）"));
    chkSkipExisting->setGeometry(14, 54, outWidth - 28, 17);
    cmdStartConvert = new QPushButton(tr("开始转换"), this);
    cmdStartConvert->setObjectName(QStringLiteral("cmdStartConvert"));
    cmdStartConvert->setGeometry(left + width - 118, c.bottom() - 71, 118, 63);
    cmdStartConvert->setStyleSheet(StartButtonStyle());
    cmdStartConvert->setToolTip(tr("转换文件列表中的文件到指定的格式"));
    connect(cmdStartConvert, &QPushButton::clicked, this, &frmConvert::StartConvert);

    // the progress panel covers the list while a batch runs
    fraRip = new QWidget(fraWork);
    fraRip->setObjectName(QStringLiteral("fraRip"));
    fraRip->setGeometry(listRect);
    fraRip->setAutoFillBackground(true);
    lblInfo = new QLabel(fraRip);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setGeometry(8, 8, listRect.width() - 16, 64);
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNote = new QLabel(tr("转换文件的速度，主要取决于CPU的运算速度。当然与音频文件的长度也有关系。"
                            "在转换格式的时候关闭其余程序可以提高转换速度。"),
                         fraRip);
    lblNote->setGeometry(8, 80, listRect.width() - 16, 40);
    lblNote->setWordWrap(true);
    lblNote->setStyleSheet(QStringLiteral("color:rgb(96,96,96);"));
    lblCurrent = new QLabel(tr("当前文件进度"), fraRip);
    lblCurrent->setGeometry(8, 132, 200, 18);
    // The two file bars get no geometry here, unlike prgSelected; SplitBars places them.
    prgConvert = MakeRunBar(fraRip, "prgConvert");
    prgConvert2 = MakeRunBar(fraRip, "prgConvert2");
    lblBatch = new QLabel(tr("批次进度"), fraRip);
    lblBatch->setGeometry(8, 186, 200, 18);
    prgSelected = MakeRunBar(fraRip, "prgSelected");
    prgSelected->setGeometry(8, 206, kWholeBarWidth, 20);
    cmdCancel = new QPushButton(tr("取消"), fraRip);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(8 + kWholeBarWidth - 80, 244, 80, 26);
    connect(cmdCancel, &QPushButton::clicked, this, &frmConvert::CancelConvert);
    chkPauseOnError = new QCheckBox(tr("出错时暂停"), fraRip);
    chkPauseOnError->setObjectName(QStringLiteral("chkPauseOnError"));
    chkPauseOnError->setToolTip(
        tr("每个出错的文件都弹出提示框；不勾选时，出错的文件在列表中以红色标出，转换结束时一并告诉您"));
    chkPauseOnError->setGeometry(8, 244, 200, 26);
    SplitBars(false);
    fraRip->hide();
    lblInfo->raise();

    lblWorkNote->setText(tr("将音频文件在各种格式之间转换。"));
    cmbOutPath->setToolTip(tr("选择存放转换后的音乐文件的文件夹"));
    cmbNewFloder->setToolTip(tr("在当前所选的输出文件夹下建立新的文件夹"));
    SkinForm(this, true);

    // Tab goes as the eye reads: the task bar, the list, the format, the folder, the start
    ChainTabOrder(
        {expGuide, fraList, cmdCancel, fraOutFormat, labOutPath, cmbOutPath, cmbNewFloder, cmdStartConvert});
    SetFollow(expGuide, kFollowHeight);
    SetFollow(fraList, kFollowAll);
    // The same rule as for fraList, so that the progress panel goes on covering the list after the
    // window was resized.
    SetFollow(fraRip, kFollowAll);
    SetFollow(fraOutFormat, kFollowBottomWidth);
    SetFollow(cmdStartConvert, kFollowBottomRight);
    MakeResizable(QSize(640, 440));
    fraList->cmdAddFiles->setFocus(); // the first thing to do here
}

// Ends a run while the object is still whole, since the handlers of this class are gone once the
// body has returned. Unload calls StopRun as well, so it must bear a second call and a call
// without a run.
frmConvert::~frmConvert() {
    StopRun();
}

void frmConvert::AddFiles(const QStringList& paths) {
    fraList->AddFiles(paths);
}

// Hands out a reference and not a copy: what is written through it is what StartConvert puts into
// the next request.
convert::OutputChoice& frmConvert::Choice() {
    return fraOutFormat->Choice();
}

void frmConvert::ChoiceApplied() {
    fraOutFormat->ChoiceApplied();
}

QString frmConvert::ProgramFolder() const {
    return ShellProgramFolder();
}

void frmConvert::OpenSettings(int row) {
    formats::OpenFormatSettings(this, row, *this);
}

// SharedTaskItem is asked first, and a true answer ends the matter. A key that neither it nor the
// chain below knows does nothing.
void frmConvert::TaskItem(const QString& key) {
    if (SharedTaskItem(key))
        return;
    if (key == QLatin1String("CONVERT"))
        StartConvert();
    else if (key == QLatin1String("ADDFILES"))
        fraList->ChooseFiles();
    else if (key == QLatin1String("ADDFOLDER"))
        fraList->ShowChooseType();
    else if (key == QLatin1String("ALL"))
        fraList->SelectAll();
    else if (key == QLatin1String("NONE"))
        fraList->SelectNone();
    else if (key == QLatin1String("INV"))
        fraList->InvertSelection();
    else if (key == QLatin1String("DEL"))
        fraList->DeleteSelected();
    else if (key == QLatin1String("CLEAR"))
        fraList->ClearList();
}

// Locks the window with false when a batch starts and frees it with true in Finish. The cancel
// button stays usable because fraRip is a child of fraWork, not of the disabled list.
// chkSkipExisting is not locked either; its state was read at the start, so a change during a run
// counts for the next one.
void frmConvert::EnableControls(bool status) {
    cmdStartConvert->setEnabled(status);
    fraOutFormat->SetControlsEnabled(status);
    cmbOutPath->setEnabled(status);
    cmbNewFloder->setEnabled(status);
    labOutPath->setReadOnly(!status);
    // the list may not change under a running batch, nor the window go
    expGuide->setEnabled(status);
    fraList->setEnabled(status);
}

// With two stages the first bar runs from x = 8 to 157 and the second from 157 to 510. With one
// stage the first takes the whole width of 497 and the second is hidden, so whether prgConvert2 is
// visible also tells which layout is in force.
void frmConvert::SplitBars(bool twoStages) {
    prgConvert->setGeometry(8, 152, twoStages ? kFirstBarWidth : kWholeBarWidth, 20);
    prgConvert2->setGeometry(8 + kFirstBarWidth, 152, kSecondBarWidth, 20);
    if (twoStages) {
        prgConvert2->show();
        prgConvert2->raise();
    } else {
        prgConvert2->hide();
        prgConvert->raise();
    }
}

// Controls are locked only after all checks have passed, so an early return leaves the window
// usable. An empty list and a list with nothing checked get different messages, as the user has to
// do different things about them.
void frmConvert::StartConvert() {
    if (job_)
        return; // one batch at a time
    // A value left over from the batch before would make Finish report this one as cancelled.
    Cancelled = false;
    ui::FileListModel* model = fraList->model();
    if (model->rowCount() == 0) {
        Box(tr("您还没有添加要转换的文件。"), tr("提示"), 43);
        return;
    }
    const QList<int> rows = model->CheckedRows();
    if (rows.isEmpty()) {
        Box(tr("您还没有勾选要转换的文件。"), tr("提示"), 43);
        return;
    }
    QString out = labOutPath->text();
    // An empty answer lets the run go on; any other text is shown as it is and nothing is started.
    if (const QString problem = PrepareOutputFolder(out); !problem.isEmpty()) {
        Box(problem, tr("输出文件夹"), ui::kIconError);
        return;
    }

    convert::BatchRequest request;
    // The three lists are filled in step, so one index means the same file in each. With rows 0
    // and 3 checked, batch item 1 is row 3 and runIds_[1] is its id.
    runIds_.clear();
    for (int r : rows) {
        request.inputs << model->Row(r).path;
        request.outSubdirs << model->Row(r).subdir;
        runIds_ << model->Row(r).id;
    }
    request.skipExisting = chkSkipExisting->isChecked();
    request.choice = fraOutFormat->Choice();
    request.replayGain = fraOutFormat->ReplayGain();
    request.outFolder = out;
    request.programFolder = ProgramFolder();
    request.jobs = 1;
    // The files go one at a time: fewer of them than cores would leave cores
    // idle, so each file's encoder may use them all.
    if (const int cores = QThread::idealThreadCount(); rows.size() < cores)
        request.choice.fileThreads = cores;
    request.id3v2Version =
        settings::Id3v2VersionFrom(ReadIniValue(settings::kTags, settings::kId3v2Version, GeneralIni()));

    lblInfo->clear();
    const bool many = model->rowCount() > 1;
    prgSelected->setVisible(many);
    lblBatch->setVisible(many);
    prgSelected->setValue(0);
    prgConvert->setValue(0);
    prgConvert2->setValue(0);
    // The last batch may have ended in the two-stage layout; OnProgress splits the bars again when
    // needed.
    SplitBars(false);
    // CancelConvert disables the button, so each new run has to enable it again.
    cmdCancel->setEnabled(true);
    fraRip->show();
    fraRip->raise();
    EnableControls(false);

    // Started last, so that runIds_, the bars and the locked controls are ready before the job's
    // first report arrives.
    StartRun(new convert::Job(convert::BatchWork(request), this), chkPauseOnError->isChecked());
}

// Only asks the job to stop. The window stays locked until Finish is called, where Cancelled
// selects the box about the cancelled run.
void frmConvert::CancelConvert() {
    if (!job_)
        return;
    Cancelled = true;
    job_->Cancel();
    cmdCancel->setEnabled(false); // the controls come back when the job has returned
}

// index counts batch items while the label counts list rows: with the second and fifth of six rows
// checked, item 1 shows as 5 of 6. value() gives 0 for an index outside runIds_ instead of
// failing.
void frmConvert::OnItemStarted(int index, const QString& input, const QString& output) {
    const int row = fraList->model()->RowOfId(runIds_.value(index));
    lblInfo->setText(
        tr("正在转换文件%1 (总共 %2 当前 %3)\n到文件 %4")
            .arg(input, QString::number(fraList->model()->rowCount()), QString::number(row + 1), output));
    prgConvert->setValue(0);
    prgConvert2->setValue(0);
}

// The layout is changed only when the number of stages calls for the other one. In stage 2 at 40
// percent the first bar stands at 100 and the second at 40; in stage 1 only the first one moves.
void frmConvert::OnProgress(const convert::JobProgress& p) {
    const bool two = p.stageCount >= 2;
    if (prgConvert2->isVisible() != two)
        SplitBars(two);
    if (two && p.stage >= 2) {
        prgConvert->setValue(100); // the first stage is done
        prgConvert2->setValue(p.percent);
    } else {
        prgConvert->setValue(p.percent);
    }
    // Without a count there is nothing to divide by, and the batch bar keeps its value. Item 3 of
    // 8 gives 37.5, shown as 38.
    if (p.itemCount > 0)
        prgSelected->setValue(qRound(100.0 * p.item / p.itemCount));
}

// The box is read for each message, so ticking or clearing it during a run counts from the next
// message on.
void frmConvert::OnMessage(const convert::JobMessage& m) {
    // a bad file is marked in the list and told in the final box, unless a box for each is wanted
    ShowRunMessage(m, chkPauseOnError->isChecked());
}

// Converted rows stay in the list until Finish, which keeps the row numbers shown by OnItemStarted
// steady. index starts at 0, hence the + 1: after the first of four items the batch bar stands at
// 25.
void frmConvert::OnItemFinished(int index, const convert::ItemResult& result) {
    if (result.state == convert::ItemState::Failed)
        fraList->model()->MarkFailed(runIds_.value(index), result.reason);
    prgConvert->setValue(0);
    prgConvert2->setValue(0);
    if (!runIds_.isEmpty())
        prgSelected->setValue(qRound(100.0 * (index + 1) / runIds_.size()));
}

// Frees the window and updates the list before a box opens; convertFinished is sent after Box has
// returned. Failures are marked again from the outcome, so MarkFailed must bear a second call for
// the same id.
void frmConvert::Finish(const convert::JobOutcome& outcome) {
    EndRun();
    fraRip->hide();
    EnableControls(true);

    // converted rows (and skipped ones, done before) leave the list; failed ones stay, marked, for another
    // try
    ui::FileListModel* model = fraList->model();
    QList<quint64> done;
    // Both bounds are checked, so an outcome shorter or longer than runIds_ does no harm. Items in
    // a state other than the three tested here stay in the list unmarked.
    for (int i = 0; i < outcome.items.size() && i < runIds_.size(); ++i) {
        const convert::ItemResult& r = outcome.items[i];
        if (r.state == convert::ItemState::Done || r.state == convert::ItemState::Skipped)
            done << runIds_[i];
        else if (r.state == convert::ItemState::Failed)
            model->MarkFailed(runIds_[i], r.reason);
    }
    // Rows are taken out by id after the loop, so no removal can shift a row that is still to be
    // looked at.
    model->RemoveIds(done);
    runIds_.clear();

    const int converted = outcome.Done(), failed = outcome.Failed();
    // said once per run, in the run's last box
    QString tagNote = Text(convert::TagsNotKeptText(outcome.formsWithoutTags));
    // The note is built from its end: the line on skipped files is put in front of the one on
    // tags, and each brings its own leading line break. With neither, the note is empty and adds
    // nothing to the box.
    if (!tagNote.isEmpty())
        tagNote.prepend(QLatin1Char('\n'));
    if (outcome.Skipped() > 0)
        tagNote.prepend(tr("\n%1 个文件已跳过（输出文件已存在）。").arg(outcome.Skipped()));
    // Cancelling goes before the counts, so a cancelled run shows neither numbers nor the note.
    // Cancelled is tested too, for an outcome that does not itself report the cancel.
    if (outcome.WasCancelled() || Cancelled) {
        Box(tr("转换被取消。"), tr("任务取消"), 43);
    } else if (failed == 0) {
        lblInfo->setText(tr("所有转换成功完成."));
        Box(tr("全部转换成功完成, %1 个文件已转换。").arg(converted) + tagNote, tr("成功完成"), 43);
    } else {
        // The failure lines and the note are added after the arg calls, so a percent sign in them
        // is not taken for a placeholder.
        Box(tr("转换结束, %1 个文件已转换, %2 个文件转换失败。\n转换失败的文件仍留在列表中(以红色标出)。")
                    .arg(converted)
                    .arg(failed) +
                FailureLines(outcome) + tagNote,
            tr("转换结束"), 42);
    }
    emit convertFinished(outcome);
}

// The run is stopped first, while the controls its handlers write to are still there.
void frmConvert::Unload() {
    StopRun();
    ToolWindow::Unload();
}

} // namespace sonvale
