/*
 * Builds the frame shared by the tool windows (navigation, work area, output folder) and looks
 * after one background job with the boxes shown during it. The job's signals arrive at the
 * window's handlers, and its outcome goes on to Finish, but waits in pendingFinish_ while a box
 * counted by boxDepth_ is open. Closing the last such box delivers it. Leaving the program first
 * asks about an active run and stops it, then saves the folder and unloads. The text of labOutPath
 * is the one record of the current output folder while the window lives.
 */
#include "sonvale/ui/ToolWindow.h"
#include "sonvale/text/Text.h"

#include "brelkit/ClsDialogBox.h"
#include "sonvale/assets/Pictures.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/MessageIcon.h"
#include "sonvale/ui/Navigation.h"
#include "sonvale/ui/OutputFolder.h"
#include "sonvale/ui/Shell.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>

namespace sonvale {

namespace {

// Maps a tool id to its latest window. The pointers are not owned: the constructor enters a window
// and the destructor takes it out.
QMap<std::int16_t, ToolWindow*>& Loaded() {
    static QMap<std::int16_t, ToolWindow*> loaded;
    return loaded;
}

// The title is placed in the margin, so the 9 pixels above the frame give it a band to straddle
// the top border.
QString PanelStyle() {
    return QStringLiteral(
        "QGroupBox{background:#ffffff;border:1px solid rgb(143,170,214);border-radius:5px;margin-top:9px;}"
        "QGroupBox::title{subcontrol-origin:margin;left:10px;padding:0 4px;color:rgb(31,79,158);"
        "font-weight:bold;}");
}

// Once a style sheet draws the border and background, the native hover and pressed looks are gone,
// so both are given here.
QString ButtonStyle() {
    return QStringLiteral("QPushButton{border:1px solid rgb(0,60,116);border-radius:3px;padding:2px 6px;"
                          "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #ffffff,stop:1 #e3e8f4);}"
                          "QPushButton:hover{border-color:rgb(230,160,40);}"
                          "QPushButton:pressed{background:#d6dce9;}");
}

} // namespace

ToolWindow::ToolWindow(std::int16_t toolId, const QString& caption, int windowWidth, int windowHeight)
    : SkinnedWindow(nullptr, windowWidth, windowHeight), toolId_(toolId) {
    mainWindow_ = true;
    // Set together with the map entry, so that ForActiveTool finds this window from now on.
    ActiveTool = toolId;
    Loaded()[toolId] = this;
    // The caption also serves as the title of the run's boxes.
    setWindowTitle(caption);
    const QRect c = contentRect();
    QFont f(QStringLiteral("宋体"));
    // Sized in pixels, like the fixed coordinates the controls below are placed with.
    f.setPixelSize(12);
    setFont(f);

    fraNavigation = new QGroupBox(tr("导航"), this);
    fraNavigation->setStyleSheet(PanelStyle());
    fraNavigation->setGeometry(c.left() + 8, c.top() + 8, 130, c.height() - 16);
    cmdBackToTitle = new QPushButton(tr("返回主界面"), fraNavigation);
    cmdBackToTitle->setGeometry(12, 28, 106, 28);
    cmbExit = new QPushButton(tr("退出"), fraNavigation);
    cmbExit->setGeometry(12, 64, 106, 28);
    for (QPushButton* b : {cmdBackToTitle, cmbExit})
        b->setStyleSheet(ButtonStyle());
    connect(cmdBackToTitle, &QPushButton::clicked, this, &ToolWindow::BackToTitle);
    connect(cmbExit, &QPushButton::clicked, this, &ToolWindow::ExitProgram);

    // The navigation panel ends at 8 + 130 = 138; eight pixels of gap make 146. The same 8 is kept
    // free at the right edge.
    const int left = c.left() + 146, width = c.right() - 8 - left;
    // Takes what follows the last " - ": "Suite - Convert" heads the panel "Convert". A caption
    // without the separator is used whole.
    fraWork = new QGroupBox(caption.section(QStringLiteral(" - "), -1), this);
    fraWork->setStyleSheet(PanelStyle());
    // With a content area 400 high starting at 0, this panel covers 8 to 311 and the output panel,
    // placed from bottom 399, covers 319 to 390. A change to either height has to be matched in
    // the other.
    fraWork->setGeometry(left, c.top() + 8, width, c.height() - 96);
    lblWorkNote = new QLabel(fraWork);
    lblWorkNote->setGeometry(16, 28, width - 32, 40);
    lblWorkNote->setStyleSheet(QStringLiteral("color:rgb(96,96,96);"));
    lblWorkNote->setWordWrap(true);

    fraOutput = new QGroupBox(tr("输出文件夹"), this);
    fraOutput->setStyleSheet(PanelStyle());
    fraOutput->setGeometry(left, c.bottom() - 80, width, 72);
    labOutPath = new QLineEdit(fraOutput);
    labOutPath->setToolTip(tr("输出文件夹：可以直接输入或粘贴"));
    // The box runs from 14 to width - 74. The two buttons follow at width - 70 and width - 40,
    // each 26 wide, which leaves 4 pixels between neighbours and 14 at the right.
    labOutPath->setGeometry(14, 30, width - 28 - 60, 24);
    cmbOutPath = new QPushButton(fraOutput);
    cmbNewFloder = new QPushButton(fraOutput);
    cmbOutPath->setIcon(QIcon(QPixmap::fromImage(assets::LinkPicture(QStringLiteral("folder"), false))));
    cmbNewFloder->setIcon(QIcon(QPixmap::fromImage(assets::LinkPicture(QStringLiteral("newfolder"), false))));
    cmbOutPath->setGeometry(width - 70, 30, 26, 24);
    cmbNewFloder->setGeometry(width - 40, 30, 26, 24);
    cmbOutPath->setToolTip(tr("选择输出文件夹"));
    cmbNewFloder->setToolTip(tr("新建文件夹"));
    for (QPushButton* b : {cmbOutPath, cmbNewFloder})
        b->setStyleSheet(ButtonStyle());
    connect(cmbOutPath, &QPushButton::clicked, this, &ToolWindow::ChooseOutputFolder);
    // editingFinished comes with Enter and with loss of focus, so the slot can run when nothing
    // was typed and has to sort that out itself.
    connect(labOutPath, &QLineEdit::editingFinished, this, &ToolWindow::OutputFolderTyped);
    connect(cmbNewFloder, &QPushButton::clicked, this, &ToolWindow::NewFolder);
    // the tool windows' own code finds these by name
    cmdBackToTitle->setObjectName(QStringLiteral("cmdBackToTitle"));
    cmbExit->setObjectName(QStringLiteral("cmbExit"));
    labOutPath->setObjectName(QStringLiteral("labOutPath"));
    cmbOutPath->setObjectName(QStringLiteral("cmbOutPath"));
    cmbNewFloder->setObjectName(QStringLiteral("cmbNewFloder"));

    // how the shared parts take the room of a larger window
    SetFollow(fraNavigation, kFollowHeight);
    SetFollow(fraWork, kFollowAll);
    SetFollow(fraOutput, kFollowBottomWidth);
    SetFollow(labOutPath, kFollowWidth);
    SetFollow(cmbOutPath, kFollowRight);
    SetFollow(cmbNewFloder, kFollowRight);
    labOutPath->setAccessibleName(fraOutput->title());

    // the shared output folder, or the user's music folder
    const QString stored = ReadIniValue(settings::kGeneral, settings::kOutPutPath, GeneralIni());
    // setText leaves the box unmodified, so OutputFolderTyped does not take the stored folder for
    // something typed.
    labOutPath->setText(stored.isEmpty() ? settings::DefaultOutputFolder() : stored);
}

ToolWindow::~ToolWindow() {
    // A newer window with the same id may have replaced this one in the map; its entry must
    // survive the older window's end.
    if (Loaded().value(toolId_) == this)
        Loaded().remove(toolId_);
}

ToolWindow* ToolWindow::ForActiveTool() {
    // Null when no window is loaded under the active id, so callers have to check.
    return Loaded().value(ActiveTool, nullptr);
}

void ToolWindow::SaveOutputFolder() const {
    WriteIniValue(settings::kGeneral, settings::kOutPutPath, labOutPath->text(), GeneralIni());
}

// The folder is written while labOutPath surely still exists, before the base class does its part.
void ToolWindow::Unload() {
    SaveOutputFolder();
    SkinnedWindow::Unload();
}

void ToolWindow::TitleClose() {
    // Refusing to stop a run leaves everything as it was: nothing is saved and the program goes
    // on.
    if (!ConfirmLeave())
        return;
    Unload();
    EndProgram();
}

void ToolWindow::ExitProgram() {
    if (!ConfirmLeave())
        return;
    Unload();
    EndProgram();
}

void ToolWindow::BackToTitle() {
    Navigate(this, MainWindowKind::Title);
}

void ToolWindow::ChooseOutputFolder() {
    // Kept so that ChosenOutputFolder can weigh the pick against the folder in use and the
    // default.
    const QString previous = labOutPath->text();
    const QString picked = BrowseForFolder(this, QString());
    labOutPath->setText(ChosenOutputFolder(picked, previous, settings::DefaultOutputFolder()));
}

void ToolWindow::OutputFolderTyped() {
    // only what the user typed: focus merely passing through the box asks nothing
    if (askingFolder_ || !labOutPath->isModified())
        return;
    // Cleared before any return, so one edit is handled once, also when the user declines to
    // create the folder.
    labOutPath->setModified(false);
    QString typed = labOutPath->text().trimmed();
    if (typed.isEmpty()) {
        labOutPath->setText(settings::DefaultOutputFolder());
        return;
    }
    // With the home folder /home/u, "~" becomes "/home/u" and "~/Music" becomes "/home/u/Music". A
    // name such as "~old" matches neither form and is handled as a relative path.
    if (typed == QLatin1String("~") || typed.startsWith(QLatin1String("~/")))
        typed = QDir::homePath() + typed.mid(1);
    else if (QDir::isRelativePath(typed))
        typed = QDir::home().filePath(typed); // a bare name is a folder in the home folder
    // The folder is kept with a closing slash, so "Music" ends up as "/home/u/Music/".
    if (!typed.endsWith(QLatin1Char('/')))
        typed += QLatin1Char('/');
    if (typed != labOutPath->text())
        labOutPath->setText(typed);
    const QFileInfo folder(typed);
    if (folder.isDir())
        return;
    askingFolder_ = true;
    const bool make =
        brelkit::ShowBox(this, tr("输出文件夹不存在：\n%1\n\n是否现在创建它？").arg(typed), tr("输出文件夹"),
                         brelkit::BoxIcon::Question, brelkit::BoxButtons::YesNo) == brelkit::BoxAnswer::Yes;
    if (make) {
        // A copy is passed, so whatever PrepareOutputFolder does to its argument does not reach
        // the text box.
        QString out = typed;
        // An empty string means success; otherwise it is the text to show.
        if (const QString problem = PrepareOutputFolder(out); !problem.isEmpty())
            Box(problem, tr("输出文件夹"), 41);
    }
    askingFolder_ = false;
}

void ToolWindow::NewFolder() {
    // The dialog creates its folder inside this one, so this one has to exist first.
    const QFileInfo folder(labOutPath->text());
    if (folder.isDir()) {
        frmNewFolder dlg(this);
        dlg.exec();
        return;
    }
    DialogBox().MsgBoxXP(tr("输出文件夹不存在，\n在您重新选择之后才可以在当前的输出文件夹中新建文件夹。"),
                         tr("输出文件夹不存在"), 0, 42, 0, {}, nullptr, false, this);
}

} // namespace sonvale

namespace sonvale {

// Shows a box and counts it as open. The box runs its own event loop, so the job's end can arrive
// meanwhile; it is parked in pendingFinish_ and delivered here once the outermost box has closed.
// With two boxes nested, the inner one brings the depth from 2 to 1 and delivers nothing.
bool ToolWindow::Box(const QString& text, const QString& title, int icon) {
    ++boxDepth_;
    const bool answer = DialogBox().MsgBoxXP(text, title, 0, icon, 0, {}, nullptr, false, this);
    --boxDepth_;
    if (boxDepth_ == 0 && pendingFinish_) {
        // Copied and cleared before the call, because Finish may itself show a box, and that box
        // would otherwise deliver the same outcome again.
        const convert::JobOutcome outcome = *pendingFinish_;
        pendingFinish_.reset();
        Finish(outcome);
    }
    return answer;
}

namespace {

// One opener shared by all tool windows. While it is empty, OpenOutputFolder uses the desktop's
// own service.
ToolWindow::FolderOpener& Opener() {
    static ToolWindow::FolderOpener opener;
    return opener;
}

} // namespace

void ToolWindow::SetFolderOpener(FolderOpener opener) {
    Opener() = std::move(opener);
}

void ToolWindow::OpenOutputFolder() {
    // The folder may have been removed since it was entered, so it is looked up anew at each call.
    const QString folder = labOutPath->text();
    if (!QFileInfo(folder).isDir()) {
        Box(tr("输出文件夹不存在：\n%1").arg(folder), tr("打开输出文件夹"), 42);
        return;
    }
    const bool opened = Opener() ? Opener()(folder) : QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
    if (!opened)
        Box(tr("无法打开文件夹：\n%1\n\n没有找到可以打开它的文件管理器。").arg(folder), tr("打开输出文件夹"),
            42);
}

// Lists at most ten failed files, each with the first line of its reason. With 12 failures there
// are ten lines and a last one that says 2 more. The leading blank line lets the result be
// appended to a message, and no failures give an empty string, so it can be appended
// unconditionally.
QString ToolWindow::FailureLines(const convert::JobOutcome& outcome) {
    static constexpr int kShown = 10;
    QStringList lines;
    int failed = 0;
    for (const convert::ItemResult& r : outcome.items) {
        if (r.state != convert::ItemState::Failed)
            continue;
        // Counting goes on past the limit, since the last line needs the full number.
        if (++failed <= kShown)
            //: a failed file's name, then why it failed
            lines << tr("%1：%2").arg(QFileInfo(r.input).fileName(),
                                      r.reason.section(QLatin1Char('\n'), 0, 0));
    }
    if (failed == 0)
        return {};
    if (failed > kShown)
        lines << tr("…… 另有 %1 个").arg(failed - kShown);
    return QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

// Returns true when the window may go: no run was active, it ended by itself, or the user had it
// stopped. This box is opened directly and not through Box, so the depth count and the delivery of
// a parked outcome are repeated here.
bool ToolWindow::ConfirmLeave() {
    if (!ActiveRun())
        return true;
    const auto [verb, unit] = RunWords();
    // the run goes on under the question; one that ends meanwhile is wound up when it closes
    ++boxDepth_;
    //: %1 is the window's run as a verb ("converting", "ripping")
    const bool stop =
        brelkit::ShowBox(this, tr("正在%1，是否停止？").arg(verb), windowTitle(), brelkit::BoxIcon::Question,
                         brelkit::BoxButtons::YesNo) == brelkit::BoxAnswer::Yes;
    --boxDepth_;
    if (boxDepth_ == 0 && pendingFinish_) {
        const convert::JobOutcome outcome = *pendingFinish_;
        pendingFinish_.reset();
        Finish(outcome);
    }
    // Comes after the delivery above, so a run that ended under the question is wound up even if
    // the answer was no.
    if (!stop)
        return false;
    if (!ActiveRun())
        return true; // it ended while the question was up
    const convert::JobOutcome outcome = StopRun();
    // Items finished before the stop are kept, and their number decides which sentence follows.
    const int kept = outcome.Done();
    //: %1 is the run as a verb ("converting"); the sentences after it name what it makes ("files")
    QString text = tr("已停止%1。").arg(verb);
    // The unit and the path are filled in by one call, so a '%' sequence in the folder's name is
    // not taken for a placeholder.
    text += kept > 0 ? tr("已完成的 %1 个%2保留在 %3 中；").arg(kept).arg(unit, labOutPath->text())
                     : tr("没有已完成的%1；").arg(unit);
    text += tr("未完成的%1已删除。").arg(unit);
    Box(text, windowTitle(), 43);
    return true;
}

// Keeps a copy, as the job's own outcome may be gone by the time the box closes. The copy is
// delivered by whichever call brings boxDepth_ back to 0.
void ToolWindow::FinishWhenNoBox(const convert::JobOutcome& outcome) {
    if (boxDepth_ > 0) {
        pendingFinish_ = outcome;
        return;
    }
    Finish(outcome);
}

// Returns false for a key it does not know, so the caller can try its own. True means the key was
// recognised, not that the action went through: the user may still refuse to exit.
bool ToolWindow::SharedTaskItem(const QString& key) {
    if (key == QLatin1String("MAIN"))
        BackToTitle();
    else if (key == QLatin1String("OPENOUT"))
        OpenOutputFolder();
    else if (key == QLatin1String("CDRIP"))
        Navigate(this, MainWindowKind::CDRip);
    else if (key == QLatin1String("MP3COMPRESS"))
        Navigate(this, MainWindowKind::Diet);
    else if (key == QLatin1String("EXIT"))
        ExitProgram();
    else if (key == QLatin1String("HELP"))
        AskUserGuide(this);
    else if (key == QLatin1String("WEB"))
        OpenWebPage(this, web::kHomePage);
    else
        return false;
    return true;
}

// Ends the run and blocks until the job has stopped. Without a job it returns an empty outcome.
convert::JobOutcome ToolWindow::StopRun() {
    if (!job_)
        return {};
    convert::Job* job = job_;
    // Cleared first, so nothing called from here on finds a job that is about to be deleted.
    job_ = nullptr;
    // the window is going: no box and no list work from this run any more
    disconnect(job, nullptr, this, nullptr);
    job->Cancel();
    // A stopped item's route has removed what it wrote; its name may already
    // be another run's, so nothing is removed here.
    job->Wait();
    // Read after Wait, when the result is final, and copied before the job is deleted.
    const convert::JobOutcome outcome = job->Outcome();
    delete job;
    // An outcome parked earlier belongs to the run just ended and must not reach Finish later.
    DropPendingFinish();
    return outcome;
}

// Takes over the job, which EndRun or StopRun later deletes. An earlier run must have been ended
// first, since job_ is simply overwritten. Signals are connected and the hold on errors is set
// before Start, so that even the first item is reported and handled under the right setting.
void ToolWindow::StartRun(convert::Job* job, bool holdOnError) {
    job_ = job;
    connect(job_, &convert::Job::itemStarted, this, &ToolWindow::OnItemStarted);
    connect(job_, &convert::Job::status, this, &ToolWindow::OnStatus);
    connect(job_, &convert::Job::progress, this, &ToolWindow::OnProgress);
    connect(job_, &convert::Job::message, this, &ToolWindow::OnMessage);
    connect(job_, &convert::Job::itemFinished, this, &ToolWindow::OnItemFinished);
    connect(job_, &convert::Job::finished, this, &ToolWindow::OnFinished);
    job_->SetHoldOnError(holdOnError);
    job_->Start();
}

// Empty bodies: a run needs no reaction to these signals, and only its end is acted on here.
void ToolWindow::OnItemStarted(int, const QString&, const QString&) {}
void ToolWindow::OnStatus(const sonvale::Message&) {}
void ToolWindow::OnProgress(const convert::JobProgress&) {}
void ToolWindow::OnMessage(const convert::JobMessage&) {}
void ToolWindow::OnItemFinished(int, const convert::ItemResult&) {}

void ToolWindow::OnFinished(const convert::JobOutcome& outcome) {
    FinishWhenNoBox(outcome);
}

void ToolWindow::EndRun() {

    // deleteLater and not delete, because the call may come from within one of the job's own
    // signals, where the sender must outlive the handler. StopRun can delete at once, having
    // disconnected and waited.
    if (job_) {
        job_->deleteLater();
        job_ = nullptr;
    }
}

void ToolWindow::ShowRunMessage(const convert::JobMessage& m, bool boxProblems, bool boxInformation) {
    // Resumes the job when the function is left, after the box has closed or at the early return.
    // Without it, a job holding on an error would wait forever when its box is switched off. The
    // QPointer turns null if the job is deleted while the box is open.
    struct ResumeAfter {
        QPointer<convert::Job> job;
        bool error;
        ~ResumeAfter() {
            if (job && error)
                job->Resume();
        }
    } resume{job_, m.kind == convert::MessageKind::Error};
    // Information has a switch of its own; the other kinds share boxProblems.
    if (m.kind == convert::MessageKind::Information ? !boxInformation : !boxProblems)
        return;
    Box(Text(m.text), m.title.empty() ? windowTitle() : Text(m.title), ui::IconOf(m.kind));
}

// The parent owns the bar. It counts in percent from 0 to 100, and without skinned it keeps the
// look it inherits.
QProgressBar* ToolWindow::MakeRunBar(QWidget* parent, const char* name, bool skinned) {
    auto* b = new QProgressBar(parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    if (skinned)
        b->setStyleSheet(QStringLiteral(
            "QProgressBar{border:1px solid rgb(127,157,185);background:#ffffff;border-radius:2px;}"
            "QProgressBar::chunk{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 rgb(186,212,250),"
            "stop:0.5 rgb(84,138,228),stop:1 rgb(160,194,246));}"));
    return b;
}

QString ToolWindow::StartButtonStyle() {
    return QStringLiteral(
        "QPushButton{border:1px solid rgb(0,60,116);border-radius:4px;font-weight:bold;color:rgb(24,85,196);"
        "background:qlineargradient(x1:0,y1:0,x2:0,y2:1,stop:0 #ffffff,stop:1 #d4def4);}"
        "QPushButton:hover{border-color:rgb(230,160,40);}"
        "QPushButton:pressed{background:#c8d2ea;}"
        "QPushButton:disabled{color:#a0a0a0;border-color:#b0b8c8;}");
}

} // namespace sonvale
