#pragma once
// The shell's windows: splash, loading window, navigation, about, ASPI windows,
// and the switch between main windows.
#include "sonvale/shell/Startup.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/Navigation.h"
#include "sonvale/ui/OutputFolder.h"
#include "sonvale/ui/Shell.h"
#include "sonvale/ui/Skin.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace lucent {
class LucentButton;
}

namespace sonvale {

// Makes a main window (loaded, not shown). Tests put their own factory.
using WindowFactory = std::function<QWidget*(MainWindowKind)>;
void SetWindowFactory(WindowFactory factory); // nullptr: the real windows
QWidget* LoadMainWindow(MainWindowKind kind);
// Unloads a window: skinned windows through their Unload, others are closed and freed.
void UnloadWindow(QWidget* w);
// The switch from one main window to another through frmWait; the shell's
// navigator (Navigate).
void SwitchWindow(QWidget* from, MainWindowKind to);
// Before CD ripping: the ASPI notice unless the user turned it off. False when the program is ending.
bool AspiTipCheck(QWidget* owner);
// Shows the conversion window, switching to it from the main window that is up, and adds the
// files to its list. While the splash, the loading window or a modal window is up it waits for them.
// Disc images (.cue) go to the CD ripping window instead, each as a drive, the last one chosen.
void OpenFilesInConverter(const QStringList& files);
// The window files given at start open: CD ripping when they are all disc images.
MainWindowKind WindowForFiles(const QStringList& files);

// The loading window shown during a switch.
class frmWait : public QWidget {
    Q_OBJECT
public:
    frmWait();
    QLabel* lblLoading;

protected:
    void paintEvent(QPaintEvent*) override;
};

// The start-up splash: fades in, holds one second, fades out, then shows the navigation window
// (or the window given, when the program was started with files).
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(int holdSeconds = 1, MainWindowKind next = MainWindowKind::Title);
    const SplashFade& fade() const { return fade_; }
    QWidget* titleWindow() const { return title_; }

signals:
    void alphaApplied(int alpha);
    void finished();

protected:
    void paintEvent(QPaintEvent*) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void onTick();
    SplashFade fade_;
    QImage picture_; // drawn once, in the language shown
    QTimer* Timer1;
    QPointer<QWidget> title_;
    int hold_;
};

// The navigation window.
class frmTitle : public SkinnedWindow {
    Q_OBJECT
public:
    frmTitle();
    void TitleClose() override;

    lucent::LucentButton *cmdCDRipper, *cmdConvert, *cmdDiet, *cmdRecoder;
    std::array<QWidget*, 4> fraDescription{};
    QLabel *imgTitle, *lblChoose;
    QLabel *lblAbout, *lblWebServices, *lblWebDiscuz, *lblUserGuide, *lblASPIOpt, *lblASPIHint;
    QLabel *imgAbout, *imgWebDiscuz, *imgUserGuide, *imgASPIHelp;
    QLabel* imgTitleicon_spc; // hidden: the navigation window's own title-bar icon
    QGroupBox *fraTools, *fraAbout;
    QLabel* lblNavigation;

    void ShowDescription(int index);
    int visibleDescription() const;
    void OpenAbout();
    void UserGuideQuestion();
    void OpenAspiOptions();
    void OpenTool(MainWindowKind kind);
    bool linkHot(QLabel* link) const;

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    // The constructor's steps.
    void BuildBanner();
    void BuildTools(const QString& folder);
    void BuildSideLinks();
    bool ActivateLink(QObject* link); // false when it is no link
    void setLinkHot(QLabel* link, bool hot);
    void restoreLinks();
};

// The about window with its scrolling credits.
class frmAbout : public SkinnedWindow {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);
    QLabel *imgHeading, *lblHeading, *lblBuild, *picCredits;
    QWidget* fraCredits;
    QTimer* tmrScroll;
    void onScroll();
    // Top of the credits picture after one tick (5.2 twips up, kept in whole pixels).
    static int NextCreditsTop(int topPixels);
    static constexpr int kStartTop = 3675 / 15;
    static constexpr int kEndTop = -18810 / 15;
};

// The ASPI layer: on exactly when an ordinary "wnaspi32.dll" lies in the program folder.
class AspiLayer {
public:
    explicit AspiLayer(QString programFolder);
    bool IsOn() const;
    enum class SwitchResult { Done, SourceMissing, CopyFailed };
    SwitchResult SwitchOn();
    void SwitchOff(); // errors are ignored

private:
    QString folder_;
};

// Both ASPI windows share the frame, the labels and the pair of switch buttons.
class AspiWindowBase : public SkinnedWindow {
    Q_OBJECT
public:
    AspiWindowBase(QWidget* owner, const QString& caption, int height, bool tips);
    QGroupBox* fraASPI;
    QLabel *lblASPITip, *lblASPIState;
    QPushButton *cmdOpenASPI, *cmdCloseASPI;
    void OpenASPI();
    void CloseASPI();

protected:
    void showPressed(bool on);
    void finishSwitch(); // closing message, unload, end
    bool tips_;
};

class frmASPIOption : public AspiWindowBase {
    Q_OBJECT
public:
    explicit frmASPIOption(QWidget* owner);
};

class frmASPITips : public AspiWindowBase {
    Q_OBJECT
public:
    explicit frmASPITips(QWidget* owner);
    QPushButton* cmdOK;
    QCheckBox* chkShowNextTime;
    QLabel* lblLater;
};

// The explanation text of the ASPI windows.
QString AspiTipText(bool tipsWindow);

} // namespace sonvale
