#pragma once
// What the three tool windows share: the skinned frame, "返回主界面", "退出", the title-bar
// commands and the output folder box (labOutPath with cmbOutPath and cmbNewFloder).
#include "sonvale/shell/Skin.h"

#include <cstdint>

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
    std::int16_t toolId_;
};

} // namespace sonvale
