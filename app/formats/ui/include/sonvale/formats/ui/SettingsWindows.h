#pragma once
// The format settings windows. Each works on a FormatSettingsHost: it shows the host's
// choice when it opens, writes it on Apply or OK and leaves it alone on Cancel or close.
#include "sonvale/formats/FormatSettings.h"
#include "sonvale/formats/SettingsRules.h"
#include "sonvale/ui/Skin.h"

#include <QList>
#include <QString>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QVBoxLayout;

namespace tarvo {
class cpvSlider;
}

namespace sonvale::formats {

// A captioned panel with the blue caption strip of the side-bar windows (XPContainer).
class XPContainer : public QWidget {
    Q_OBJECT
public:
    XPContainer(const QString& caption, QWidget* parent);
    QString caption() const { return caption_; }
    QRect body() const; // the area below the caption strip
    // The height it has in the design; more when its content needs more.
    void setDesignHeight(int height);
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void keepDesignHeight();
    QString caption_;
    int designHeight_ = 0;
};

// The side navigation bar: groups of items; a click on an item raises ItemClick(key).
class ExplorerBar : public QWidget {
    Q_OBJECT
public:
    explicit ExplorerBar(QWidget* parent);
    void AddGroup(const QString& key, const QString& caption, const QString& description);
    void AddItem(const QString& groupKey, const QString& key, const QString& caption,
                 const QString& description);
    // The group style: caption strip from dark to light, caption text and item text colours.
    void SetColours(const QColor& dark, const QColor& itemText, const QColor& captionText,
                    const QColor& light);
    QLabel* item(const QString& key) const;
    QStringList itemKeys() const;
    void Click(const QString& key) { emit ItemClick(key); }

signals:
    void ItemClick(const QString& key);

protected:
    bool eventFilter(QObject* obj, QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void relayout();
    struct Group {
        QString key;
        QLabel* header;
        QList<QLabel*> items;
    };
    QList<Group> groups_;
    QVBoxLayout* box_;
    QColor dark_, light_, itemText_, captionText_;
};

// Arrow, page, Home/End keys and the wheel move a slider (it has no keys of its own).
void AddSliderKeys(tarvo::cpvSlider* slider, int step, int pageStep);

class SettingsWindow : public SkinnedWindow {
    Q_OBJECT
public:
    SettingsWindow(QWidget* owner, FormatSettingsHost& host, const QString& caption, int width, int height);
    // Named per window as the windows' own names (ButtonOk, cmbApply, cmbOk ...).
    QPushButton *ButtonOK, *ButtonCancel, *ButtonApply;

    // Writes the controls into the host's choice and tells the host.
    void Apply();
    void OK();
    void Cancel() { Unload(); }
    FormatSettingsHost& host() const { return host_; }

signals:
    void Applied();

protected:
    virtual void WriteChoice(convert::OutputChoice& choice) = 0;
    // Puts the three buttons at the bottom right, sizes the window to its content (never below
    // its design size) and skins it.
    void Finish(bool xpControls = true);
    FormatSettingsHost& host_;
    // The window's layout, inside the frame; subclasses add their panels and logo line to it.
    QVBoxLayout* content_;
};

// ---- frmMP3 ----------------------------------------------------------------------------
class frmMP3 : public SettingsWindow {
    Q_OBJECT
public:
    frmMP3(QWidget* owner, FormatSettingsHost& host);

    ExplorerBar* expOption;
    XPContainer *fraGeneral, *fraVBR, *fraAltPreset, *fraFiltering, *fraExpert;
    // fraGeneral
    QComboBox *ComboSampleRate, *ComboBitrate, *ComboChannels;
    QGroupBox* GroupBoxBitrate;
    QLabel* LabelBitRateTips;
    tarvo::cpvSlider* sliderQuality;
    // fraVBR
    QComboBox *ComboVBRCodingMethod, *ComboVbrBitrate;
    QLabel *LabelVbrQuality, *LabelAbrBitrate, *LabelVbrBitrate, *lblVBRTip;
    QSpinBox *UpDownVbrQuality, *UpDownAbrBitrate;
    QGroupBox *GroupBoxVbrBitrate, *GroupBoxVbrAdvanced;
    QCheckBox *CheckWriteVBRHeader, *CheckStrictlyEnforceMinBitrate;
    // fraAltPreset: option index 1..11 and 1..5 at list index 0..
    QList<QRadioButton*> opPreset, opAltPreset;
    QPushButton *cmbPreset, *cmbAltPreset;
    // fraFiltering: "高频过滤" cuts above its frequency, "低频过滤" below
    QGroupBox *frmHFilt, *frmLFilt;
    QCheckBox *CheckHFilt, *CheckLFilt;
    QSpinBox *UpDownHFiltF, *UpDownHFiltW, *UpDownLFiltF, *UpDownLFiltW;
    QLabel *LabelHFiltW, *LabelLFiltW;
    // fraExpert
    QCheckBox *CheckErrorProtection, *CheckStrictlyISOCompliance, *CheckBlockType, *CheckShortBlocks,
        *CheckBitReservoir;
    QComboBox *ComboATHControl, *ComboEmphasis;
    // The ID3v2 version of the tags, kept in General.ini for every tool.
    QComboBox* ComboId3v2;

    // The panel in front.
    XPContainer* currentPanel() const;
    void ShowPanel(const QString& key);
    Mp3Form form() const;

protected:
    void WriteChoice(convert::OutputChoice& choice) override;
    bool eventFilter(QObject* obj, QEvent* e) override;

private:
    // The constructor's steps: a panel for each page of the side bar, the bar, the reactions.
    XPContainer* AddPanel(const QString& caption);
    void BuildGeneralPanel();
    void BuildVbrPanel();
    void BuildPresetPanel();
    void BuildFilterPanel();
    void BuildExpertPanel();
    void BuildSideBar();
    void ConnectReactions();
    void ShowSettings(const audio::MP3Settings& s);
    void UpdateVbrEnabling();
    void UpdateFilterEnabling();
    void UsePreset(int preset);
    Mp3Form form_;       // preset state and the captions' figures
    QGridLayout* pages_; // side bar, panels, logo
};

// ---- frmOgg ----------------------------------------------------------------------------
class frmOgg : public SettingsWindow {
    Q_OBJECT
public:
    frmOgg(QWidget* owner, FormatSettingsHost& host);

    ExplorerBar* expOption;
    XPContainer *fraOggBasic, *fraOggVBR, *fraOggQuality;
    QComboBox *ComboSampleRate, *ComboChannels, *cboBitrate, *cboMinBitrate, *cboMaxBitrate;
    QGroupBox *GroupBoxChannels, *ComboOption, *GroupBoxVbr, *GroupBoxQuality;
    QLabel *LabelBitrate, *LabelMinBitrate, *LabelMaxBitrate, *labelOggVBR;
    QList<QLabel*> labelOggQualityLow;
    QCheckBox *CheckVbr, *CheckQuality;
    tarvo::cpvSlider* sliderQuality;

    XPContainer* currentPanel() const;
    void ShowPanel(const QString& key);
    const OggForm& form() const { return form_; }

protected:
    void WriteChoice(convert::OutputChoice& choice) override;

private:
    void UpdateEnabling();
    OggForm form_;
};

// ---- frmAAC, frmAC3 --------------------------------------------------------------------
class frmAAC : public SettingsWindow {
    Q_OBJECT
public:
    frmAAC(QWidget* owner, FormatSettingsHost& host);
    XPContainer* fraAAC;
    QComboBox *ComboSampleRate, *ComboBitrate, *ComboChannels, *ComboType, *ComboContainer;
    QGroupBox* GroupBoxBitrate;
    tarvo::cpvSlider* sliderQuality;

protected:
    void WriteChoice(convert::OutputChoice& choice) override;
};

class frmAC3 : public SettingsWindow {
    Q_OBJECT
public:
    frmAC3(QWidget* owner, FormatSettingsHost& host);
    XPContainer* fraAC3;
    QComboBox *ComboSampleRate, *ComboChannels, *ComboBitrate;
    QGroupBox* GroupBoxBitrate;

protected:
    void WriteChoice(convert::OutputChoice& choice) override;
};

// ---- frmFLAC ---------------------------------------------------------------------------
class frmFLAC : public SettingsWindow {
    Q_OBJECT
public:
    frmFLAC(QWidget* owner, FormatSettingsHost& host);
    XPContainer* fraFLAC;
    QComboBox *ComboSampleRate, *ComboChannels, *ComboBits;
    QGroupBox* GroupBoxLevel;
    tarvo::cpvSlider* sliderLevel;
    QCheckBox* CheckVerify;

protected:
    void WriteChoice(convert::OutputChoice& choice) override;
};

// ---- frmOpus ---------------------------------------------------------------------------
class frmOpus : public SettingsWindow {
    Q_OBJECT
public:
    frmOpus(QWidget* owner, FormatSettingsHost& host);
    XPContainer* fraOpus;
    QSpinBox* UpDownBitrate;
    QComboBox *ComboMode, *ComboApplication;

protected:
    void WriteChoice(convert::OutputChoice& choice) override;
};

// ---- frmAMR, frmVox, frmIMAADPCM -------------------------------------------------------
class frmAMR : public SettingsWindow {
    Q_OBJECT
public:
    frmAMR(QWidget* owner, FormatSettingsHost& host);
    XPContainer* fraAMR;
    QList<QRadioButton*> opSampleRate; // (0) 8 kHz, (1) 16 kHz
    QComboBox* cmbMode;
    QLabel* lblAMR;
    const AmrForm& form() const { return form_; }

protected:
    void WriteChoice(convert::OutputChoice& choice) override;

private:
    void ChooseBand(int band);
    AmrForm form_;
};

class frmVox : public SettingsWindow {
    Q_OBJECT
public:
    frmVox(QWidget* owner, FormatSettingsHost& host);
    XPContainer* fraVOX;
    QComboBox* ComboSampleRate;
    QLabel* lblVOX;

protected:
    void WriteChoice(convert::OutputChoice& choice) override;
};

class frmIMAADPCM : public SettingsWindow {
    Q_OBJECT
public:
    frmIMAADPCM(QWidget* owner, FormatSettingsHost& host);
    XPContainer* fraIMA;
    QComboBox *ComboSampleRate, *ComboChannels;

protected:
    void WriteChoice(convert::OutputChoice& choice) override;
};

// ---- frmWMA, frmAPE --------------------------------------------------------------------
class frmWMA : public SettingsWindow {
    Q_OBJECT
public:
    frmWMA(QWidget* owner, FormatSettingsHost& host);
    XPContainer* fraWMA;
    QComboBox* ComboBoxWMAFormat;

protected:
    void WriteChoice(convert::OutputChoice& choice) override;
};

class frmAPE : public SettingsWindow {
    Q_OBJECT
public:
    frmAPE(QWidget* owner, FormatSettingsHost& host);
    XPContainer* containerAPE;
    QComboBox* cboCompression;
    QLabel *lblCompression, *lblAPE, *lblAPELogo;

protected:
    void WriteChoice(convert::OutputChoice& choice) override;
};

// The settings window of row over owner, not yet shown; nullptr for rows without one.
SettingsWindow* CreateFormatSettingsWindow(QWidget* owner, int row, FormatSettingsHost& host);

} // namespace sonvale::formats
