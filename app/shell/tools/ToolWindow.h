#pragma once
// What the three tool windows share: the skinned frame, "返回主界面", "退出", the title-bar
// commands and the output folder box (labOutPath with cmbOutPath and cmbNewFloder).
#include "sonvale/convert/Job.h"
#include "sonvale/shell/Skin.h"

#include <cstdint>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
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
    void NewFolder();
    void SaveOutputFolder() const;

protected:
    // A message box while a run may be going: the run's signals keep coming
    // while it is open, and a run that ends meanwhile is wound up (Finish)
    // once the last box has closed, in order. Returns the box's answer.
    bool Box(const QString& text, const QString& title, int icon);
    // The run's end: wound up now, or when the open boxes have closed.
    void FinishWhenNoBox(const convert::JobOutcome& outcome);
    void DropPendingFinish() { pendingFinish_.reset(); }
    virtual void Finish(const convert::JobOutcome& outcome) = 0;

    std::int16_t toolId_;

private:
    int boxDepth_ = 0;
    std::optional<convert::JobOutcome> pendingFinish_;
};

} // namespace sonvale
