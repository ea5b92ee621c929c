#pragma once
// What the three tool windows share: the skinned frame, "返回主界面", "退出", the title-bar
// commands and the output folder box (labOutPath with cmbOutPath and cmbNewFloder).
#include "sonvale/convert/Job.h"
#include "sonvale/ui/Skin.h"

#include <cstdint>
#include <functional>
#include <optional>

#include <QPair>

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace sonvale {

class ToolWindow : public SkinnedWindow {
    Q_OBJECT
public:
    ToolWindow(std::int16_t toolId, const QString& caption, int width = 640, int height = 480);
    ~ToolWindow() override;

    // The tool window that ActiveTool names, if it is loaded.
    static ToolWindow* ForActiveTool();

    QGroupBox *fraNavigation, *fraOutput, *fraWork;
    QPushButton *cmdBackToTitle, *cmbExit;
    QLineEdit* labOutPath;
    QPushButton *cmbOutPath, *cmbNewFloder;
    QLabel* lblWorkNote;

    void Unload() override;     // saves the output folder first
    void TitleClose() override; // unload, then end the program
    virtual void BackToTitle();
    virtual void ExitProgram();
    void ChooseOutputFolder();
    // A folder typed or pasted into labOutPath (on Enter or leaving the box): made
    // to end in '/', and offered to be created when it does not exist.
    void OutputFolderTyped();
    void NewFolder();
    void SaveOutputFolder() const;

    // Before anything that would end a run by leaving the window (a switch,
    // "退出", the title-bar close, Alt+F4): asks "正在…，是否停止？". On yes the
    // run stops through its cancel (the stopped item removes its partial
    // output) and a box says what was kept. True when the window may go. A
    // window whose work is not a run (a recording) asks its own question.
    virtual bool ConfirmLeave();
    // The run that leaving would end, or nullptr.
    convert::Job* ActiveRun() const { return job_; }

    // "打开输出文件夹": the folder in the file manager; a box says when it cannot be.
    void OpenOutputFolder();
    // Opens a folder; false when nothing could. Tests put their own (nullptr: the desktop's).
    using FolderOpener = std::function<bool(const QString& folder)>;
    static void SetFolderOpener(FolderOpener opener);

protected:
    // For a run's final box: a blank line, then "name：reason" for each failed
    // item (the first ones, when there are many); empty when none failed.
    static QString FailureLines(const convert::JobOutcome& outcome);
    // A message box while a run may be going: the run's signals keep coming
    // while it is open, and a run that ends meanwhile is wound up (Finish)
    // once the last box has closed, in order. Returns the box's answer.
    bool Box(const QString& text, const QString& title, int icon);
    // The run's end: wound up now, or when the open boxes have closed.
    void FinishWhenNoBox(const convert::JobOutcome& outcome);
    // Takes job as the window's run and starts it. Its signals are queued:
    // the handlers below run here, on the window's thread.
    void StartRun(convert::Job* job, bool holdOnError = false);
    virtual void OnItemStarted(int index, const QString& input, const QString& output);
    virtual void OnStatus(const sonvale::Message& text);
    virtual void OnProgress(const convert::JobProgress& progress);
    virtual void OnMessage(const convert::JobMessage& message);
    virtual void OnItemFinished(int index, const convert::ItemResult& result);
    // By default the run ends once its boxes have closed.
    virtual void OnFinished(const convert::JobOutcome& outcome);

    void DropPendingFinish() { pendingFinish_.reset(); }
    virtual void Finish(const convert::JobOutcome& outcome) = 0;
    // What the run does and what it makes, for the question: {"抓取", "音轨"}.
    virtual QPair<QString, QString> RunWords() const { return {}; }
    // Cancels the running job, waits for it and drops what it still had to
    // say; returns its outcome (empty when none ran). For a window that is going.
    convert::JobOutcome StopRun();
    // The run's end once its last box is answered: the job goes (later: its
    // finished signal may still be on the way out).
    void EndRun();
    // A run's message as a box: problems only when a box for each is wanted
    // (the final box tells them all anyway), information unless told not to.
    // A run held on an error goes on once the box is closed, or at once
    // without one.
    void ShowRunMessage(const convert::JobMessage& m, bool boxProblems, bool boxInformation = true);
    // The task bar items every tool window has: "主界面", "打开输出文件夹",
    // "退出", "帮助", "访问网站" and the links to the other tools ("CDRIP",
    // "MP3COMPRESS"). False for a key that is the window's own.
    bool SharedTaskItem(const QString& key);
    // The progress bars and the start button of the tool windows.
    static QProgressBar* MakeRunBar(QWidget* parent, const char* name, bool skinned = true);
    static QString StartButtonStyle();

    std::int16_t toolId_;
    convert::Job* job_ = nullptr; // the run, while one is going

private:
    int boxDepth_ = 0;
    bool askingFolder_ = false;
    std::optional<convert::JobOutcome> pendingFinish_;
};

} // namespace sonvale
