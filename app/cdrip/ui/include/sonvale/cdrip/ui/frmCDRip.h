#pragma once
// The CD ripping window: drives (with the disc images of cdrip.ini), the track list, the CDDB
// lookup and the rip run with its proof (AccurateRip, read quality, the drive's read offset).
// The run is a Job on a worker thread; its signals arrive here queued. The offset search and
// the check for a hidden track read the disc on threads of their own, their results queued too.
#include "sonvale/cdrip/CdRip.h"
#include "sonvale/cdrip/ui/frmSelectMatch.h"
#include "sonvale/convert/Job.h"
#include "sonvale/formats/FormatSettings.h"
#include "sonvale/ripper/FreeDb.h"
#include "sonvale/ripper/MusicBrainz.h"
#include "sonvale/ui/ToolWindow.h"

#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QSpinBox;
class QTableWidget;

namespace sonvale {

class cPluginManager;
struct AccurateRipAnswer;
struct OffsetSearch;

namespace ui {
class OutputFormatPanel;
class TaskBar;
} // namespace ui

class frmCDRip : public ToolWindow, public formats::FormatSettingsHost {
    Q_OBJECT
public:
    frmCDRip();
    ~frmCDRip() override;

    // Grid columns.
    enum Column {
        kColSelected,
        kColName,
        kColTrack,
        kColStart,
        kColLength,
        kColSize,
        kColAccurateRip, // the verdict, and "不精确" when a sector was not the disc's
        kColQuality      // the read quality bar
    };
    // A ripped track's AccurateRip and quality cells hold its RipTrackReport here.
    static constexpr int kTrackReportRole = Qt::UserRole + 2;

    // Rebuilds the drive list (drives and images) and lists the first drive's disc.
    void FillDrives();
    // A disc image given to the program (a .cue opened with it): a drive for the
    // rest of the program's run, chosen and listed now.
    void OpenImage(const QString& path);
    // The images opened so, in the order they came.
    static QStringList SessionImages();
    // "打开映像": a CUE sheet or disc image chosen in a file dialog, opened as a drive.
    void ChooseImage();
    // The dialog ChooseImage asks; tests put their own (nullptr: the real one).
    using ImagePicker = std::function<QString(QWidget* owner)>;
    static void SetImagePicker(ImagePicker picker);
    // Lists the disc of the chosen drive again; names typed or looked up are dropped.
    void RefreshTracks();
    void SelectAll();
    void SelectNone();
    void InvertSelection();
    void SetRowSelected(int row, bool selected);
    bool RowSelected(int row) const;
    // The grid's edit request for a cell; typed is the printable key that started it, if any.
    bool EditCell(int row, int column, const QString& typed = QString());

    // "获取唱片信息": asks the sources of the settings in their order
    // (MusicBrainz, then CDDB) until one knows the disc; the user picks among
    // several releases or matches. Runs off this thread; refresh or another
    // drive abandons it.
    void QueryCDDB();
    bool LookupRunning() const;
    // The release the listed names came from, while they do (its ids and cover go into the rip).
    const std::optional<MbRelease>& Release() const { return release_; }
    // The match window while the user chooses, or nullptr.
    frmSelectMatch* MatchWindow() const { return matchWindow_; }

    // "检测偏移": the chosen drive's read offset from a disc the AccurateRip database knows,
    // searched on a worker thread; the spin box takes it, and for a drive it is stored.
    void DetectReadOffset();
    bool DetectingOffset() const { return offsetWork_.running; }
    // Whether the listed disc is still being checked for sound before track 1.
    bool CheckingHiddenTrack() const { return hiddenWork_.running; }

    // "开始抓取" and "取消".
    void StartRip();
    void CancelRip();
    void EnableControls(bool status);
    bool IsRipping() const { return job_ != nullptr; }
    convert::Job* RunningJob() const { return job_; }
    // The lookup command of the listed disc (never shown).
    QString CddbQuery() const { return txtCDDBQuery_; }

    // Leaving during a rip cancels it and waits for it; a lookup is aborted.
    void Unload() override;

    convert::OutputChoice& Choice() override;
    void ChoiceApplied() override;
    QString ProgramFolder() const override;

    ui::TaskBar* expGuide;
    QComboBox* cboDrives;
    // How the files are named: the usual rule first, then common templates; editable.
    QComboBox* cboNaming;
    QCheckBox* chkSkipExisting; // "跳过已存在的文件": a track whose output is there already is left alone
    // The template chosen ("" for the usual rule); empty too when the text is no valid template.
    QString NamingTemplate(QString* why = nullptr) const;
    QPushButton *cmdRefresh, *cmdOpenImage;
    // The chosen drive's read offset in samples (an image has none: 0, disabled) and its search.
    QLabel* lblReadOffset;
    QSpinBox* spnReadOffset;
    QPushButton* cmdFindOffset;
    // How a rip reads and what it writes beside its tracks; kept in General.ini's Rip section.
    QCheckBox *chkTestAndCopy, *chkOverread, *chkWriteLog, *chkWriteCue, *chkWriteM3u;
    // The release's cover saved beside the tracks as cover.jpg; kept in General.ini's Lookup section.
    QCheckBox* chkSaveCover;
    // Under the grid: what the disc holds beyond its tracks, and a search under way.
    QLabel* lblDiscNote;
    // Where the names came from ("唱片信息来自 MusicBrainz"), or "正在查询…" while a lookup runs.
    QLabel* lblNamesSource;
    QLineEdit *txtArtist, *txtAlbum, *txtCategory, *txtEdit;
    QPushButton *cmbSelAll, *cmbUnSelAll, *cmbInvSel, *cmdQueryCDDB;
    QTableWidget* grdTracks;
    ui::OutputFormatPanel* fraOutFormat;
    QPushButton* cmbRip;
    QWidget* fraRip;
    QLabel *lblInfo, *lblNote, *lblTrack, *lblBatch;
    QProgressBar *prgTrack, *prgConvert, *prgSelected;
    QPushButton* cmdCancel;

signals:
    // A lookup has ended and its box (if any) was answered.
    void lookupFinished(const sonvale::LookupResult& result);
    // A rip has returned and its final box was answered.
    void ripFinished(const sonvale::convert::JobOutcome& outcome);
    // The offset search has ended and its box was answered.
    void offsetSearchFinished();
    // The listed disc was checked for a hidden track (its row is there when found).
    void hiddenTrackChecked(bool found);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's steps.
    void BuildTaskBar(const QRect& c);
    QRect BuildTrackSelection(const QRect& c, int left, int width, int formatTop); // the grid's place
    void BuildRipPanel(const QRect& gridRect);
    void BuildOutputRow(const QRect& c, int left, int width, int formatTop);
    void TaskItem(const QString& key);
    void OpenSettings(int row);
    void AddTrackRow(const cdrip::CdTocEntry& entry, int at = -1);
    void PaintRow(int row);
    int RowOfTrack(int number) const; // -1 when the grid has no such track
    void ShowTrackProof(const QVariant& report);
    // The chosen drive's offset in the spin box, and the options from General.ini.
    void ShowReadOffset();
    void LoadRipOptions();
    void StoreRipOptions();
    // Work on the disc off this thread: the result's continuation comes back queued and runs
    // only if the work was not stopped or replaced meanwhile.
    struct DiscWork {
        std::thread thread;
        std::shared_ptr<convert::StopFlag> stop;
        bool running = false;
        int generation = 0;
    };
    void StartDiscWork(DiscWork& work, std::function<std::function<void()>(const convert::StopFlag&)> body);
    static void StopDiscWork(DiscWork& work);
    void CheckHiddenTrack();
    void HiddenTrackChecked(bool found);
    void OffsetSearched(const AccurateRipAnswer& answer, const OffsetSearch& search);
    // While a rip or a search reads the disc, the disc stays and nothing else reads it.
    void EnableDiscCommands(bool free);
    void EnableLookup();
    void AbortLookup();
    void OnMatches(const cFreeDbQueryResponse& query);
    void OnLookupFinished(const LookupResult& result);
    // The lookup's steps over its sources.
    void AskNextSource();
    void OnReleases(const MbAnswer& answer);
    void TakeRelease(const MbRelease& release);
    void EndLookup(const LookupResult& result);
    void CloseMatchWindow();
    void ShowNamesSource(const QString& source);
    void EndEdit(bool commit);
    void SetBarsForRoute(bool wav);
    void OnStatus(const sonvale::Message& text) override;
    void OnProgress(const convert::JobProgress& progress) override;
    void OnMessage(const convert::JobMessage& message) override;
    void OnItemFinished(int index, const convert::ItemResult& result) override;
    void OnFinished(const convert::JobOutcome& outcome) override;
    void Finish(const convert::JobOutcome& outcome) override;
    QPair<QString, QString> RunWords() const override { return {tr("抓取"), tr("音轨")}; }

    std::unique_ptr<cPluginManager> plugins_;
    cdrip::CdDriveList drives_;
    std::optional<cdrip::CdToc> toc_;
    QString txtCDDBQuery_;
    QString driveIdentity_;       // the chosen drive's vendor, model, revision; empty for an image
    bool offsetEditable_ = false; // a drive is chosen (an image has no offset)
    QString hiddenNote_;          // the note line's word on a hidden track
    DiscWork offsetWork_, hiddenWork_, namesWork_;
    QString year_; // from a disc image's sheet; the window shows no year
    cFreeDB* m_cFreeDb;
    cCddbLookup* lookup_;
    QPointer<frmSelectMatch> matchWindow_;
    bool namesLookup_ = false; // a lookup is under way (any source)
    QStringList sourcesLeft_;  // the sources it has still to ask
    struct SourceNote {
        QString text;
        bool notFound; // the source answered and does not know the disc
    };
    std::vector<SourceNote> sourceNotes_; // why the sources asked so far named nothing
    std::optional<MbRelease> release_;
    QString namesSource_; // the source of the listed names, empty: none (or typed)
    int editRow_ = -1;
    int runTracks_ = 0;
};

} // namespace sonvale
