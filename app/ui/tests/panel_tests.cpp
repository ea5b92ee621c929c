// The output format panel: row set-up, kept settings, failures and the ACM dialog.
#include "brelkit/MessageService.h"
#include "sonvale/ui/AcmChooserDialog.h"
#include "sonvale/ui/OutputFormatPanel.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace sonvale;
using namespace sonvale::ui;
using namespace sonvale::convert;

namespace {

QApplication& App() {
    // Static, because QApplication holds on to argc and argv after the constructor returns.
    static int argc = 1;
    static char arg0[] = "convert_ui_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

QString BinDir() {
    // The environment variable wins over the folder compiled in, and an empty value counts as not
    // set. The slash is part of the result, as in the path built by hand for the empty folder
    // below.
    const QString env = qEnvironmentVariable("SONVALE_BIN_DIR");
    return (env.isEmpty() ? QStringLiteral(SONVALE_TEST_BIN_DIR) : env) + QStringLiteral("/");
}

// Picks a row the way the drop-down does.
void Choose(OutputFormatPanel& p, int row) {
    // setCurrentIndex alone does not emit activated, which Qt keeps for a user's pick, so the
    // signal is sent by hand after the index has changed.
    p.cboOutFormat->setCurrentIndex(row);
    emit p.cboOutFormat->activated(row);
}

// Runs check on the next modal dialog from the event loop.
void WhenModal(std::function<void(QDialog*)> check) {
    // Call this before the step that opens the dialog, since that step blocks until the dialog
    // closes. The timer lives on the heap because it must outlast this function.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        // Stopped before check runs, so that check is called once even if it lets events through.
        // deleteLater is needed because the timer is still emitting the signal that runs this
        // lambda.
        poll->stop();
        poll->deleteLater();
        check(d);
    });
    poll->start(5);
}

class Panel : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        // Message boxes are recorded in boxes instead of being shown, so a test can count them and
        // read their text without a modal box holding it up.
        brelkit::SetMessageService(&boxes);
    }
    // The service is a member of the fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    void TearDown() override { brelkit::SetMessageService(nullptr); }
    brelkit::RecordingMessageService boxes;
};

struct RowCase {
    int row;
    const char* start; // labOutInfo starts with this
};

class PanelRows : public Panel, public ::testing::WithParamInterface<RowCase> {};

TEST_P(PanelRows, ChoosingARowSetsTheWriterUpAndShowsItsDescription) {
    OutputFormatPanel p(BinDir());
    Choose(p, GetParam().row);
    EXPECT_EQ(p.Choice().row, GetParam().row);
    EXPECT_EQ(p.cboOutFormat->currentIndex(), GetParam().row);
    // A row that was set up without trouble becomes the row to fall back to when a later choice
    // fails or is cancelled.
    EXPECT_EQ(p.PrevFormatIndex(), GetParam().row);
    EXPECT_TRUE(p.labOutInfo->text().startsWith(QString::fromUtf8(GetParam().start)))
        << p.labOutInfo->text().toStdString();
    EXPECT_TRUE(boxes.boxes.empty());
}

// Twelve of the thirteen rows; ACM is left out because choosing it opens a dialog, and it has its
// own tests below. RowText also names each case, so it must give names that are unique and valid
// for the test framework.
INSTANTIATE_TEST_SUITE_P(
    Rows, PanelRows,
    ::testing::Values(RowCase{kRowWAV, "标准WAV格式"}, RowCase{kRowMP3, "MP3 (LAME), 44100 Hz"},
                      RowCase{kRowOGG, "Ogg Vorbis, 44100 Hz"}, RowCase{kRowWMA, "Windows Media Audio 9"},
                      RowCase{kRowAAC, "AAC"}, RowCase{kRowAPE, "Monkey's Audio"},
                      RowCase{kRowAC3, "AC3 (Dolby Digital), 44100 Hz"}, RowCase{kRowAMR, "AMR-WB, 16000 Hz"},
                      RowCase{kRowVOX, "VOX (Dialogic ADPCM), 8000 Hz"},
                      RowCase{kRowIMA, "IMA ADPCM, 44100 Hz"}, RowCase{kRowFLAC, "FLAC (无损), 同源文件"},
                      RowCase{kRowOPUS, "Opus, 48000 Hz, 128 kbit/s, VBR"}),
    [](const ::testing::TestParamInfo<RowCase>& i) { return RowText(i.param.row).toStdString(); });

TEST_F(Panel, OpensOnMp3) {
    OutputFormatPanel p(BinDir());
    EXPECT_EQ(p.cboOutFormat->count(), 13);
    EXPECT_EQ(p.cboOutFormat->itemText(6), "ACM");
    EXPECT_EQ(p.cboOutFormat->itemText(11), "FLAC");
    EXPECT_EQ(p.cboOutFormat->currentText(), "MP3");
    EXPECT_EQ(p.Choice().row, kRowMP3);
    EXPECT_TRUE(p.labOutInfo->text().startsWith("MP3 (LAME)"));
    EXPECT_TRUE(p.labOutInfo->isReadOnly());
    EXPECT_EQ(p.cmbConfig->text(), "格式设置");
}

// What a settings window applied stays when the user switches rows and back.
struct KeptCase {
    int row;
    // Edits the panel's live choice in place, the way a settings window would; the panel shows
    // nothing new until ChoiceApplied is called.
    std::function<void(OutputChoice&)> change;
    const char* shows;
};
class PanelKeeps : public Panel, public ::testing::WithParamInterface<KeptCase> {};

// The description stands in for the settings: it is noted after the change, must differ while MP3
// is on, and must come back word for word. A case for MP3 itself would fail at the middle step,
// because the row would not change.
TEST_P(PanelKeeps, SettingsSurviveAChangeOfRow) {
    OutputFormatPanel p(BinDir());
    Choose(p, GetParam().row);
    GetParam().change(p.Choice());
    ASSERT_TRUE(p.ChoiceApplied());
    const QString applied = p.labOutInfo->text();
    EXPECT_TRUE(applied.contains(QString::fromUtf8(GetParam().shows))) << applied.toStdString();
    Choose(p, kRowMP3);
    EXPECT_NE(p.labOutInfo->text(), applied);
    Choose(p, GetParam().row);
    EXPECT_EQ(p.labOutInfo->text(), applied);
}

// Each value differs from what the row starts with, or its text would prove nothing. AMR, for
// example, opens as AMR-WB at 16000 Hz, and 8000 Hz turns the description into AMR-NB.
INSTANTIATE_TEST_SUITE_P(
    Rows, PanelKeeps,
    ::testing::Values(KeptCase{kRowOGG, [](OutputChoice& c) { c.params.OGGBitrate = 192; }, "192"},
                      KeptCase{kRowAC3, [](OutputChoice& c) { c.params.AC3Bitrate = 384; }, "384"},
                      KeptCase{kRowVOX, [](OutputChoice& c) { c.params.VOXSampleRate = 11025; }, "11025 Hz"},
                      KeptCase{kRowIMA, [](OutputChoice& c) { c.params.IMAADPCMSampleRate = 22050; },
                               "22050 Hz"},
                      KeptCase{kRowAMR, [](OutputChoice& c) { c.params.AmrSampleRate = 8000; }, "AMR-NB"}),
    [](const ::testing::TestParamInfo<KeptCase>& i) { return RowText(i.param.row).toStdString(); });

TEST_F(Panel, ARowThatCannotBeSetUpKeepsThePreviousOne) {
    QTemporaryDir empty; // no "WAVStream.dll": the WMA engine has no profiles
    OutputFormatPanel p(empty.path() + QStringLiteral("/"));
    // OGG is picked first so that going back to it can be told from falling back to MP3, the row
    // the panel opens on.
    Choose(p, kRowOGG);
    const QString before = p.labOutInfo->text();
    Choose(p, kRowWMA);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_TRUE(boxes.boxes[0].text.contains("WMA"));
    EXPECT_EQ(p.Choice().row, kRowOGG);
    EXPECT_EQ(p.cboOutFormat->currentIndex(), kRowOGG);
    EXPECT_EQ(p.PrevFormatIndex(), kRowOGG);
    EXPECT_EQ(p.labOutInfo->text(), before);
}

TEST_F(Panel, ConfigureAsksForTheRowsSettingsWindow) {
    OutputFormatPanel p(BinDir());
    QSignalSpy asked(&p, &OutputFormatPanel::settingsRequested);
    p.cmbConfig->click();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0][0].toInt(), kRowMP3);
    Choose(p, kRowWAV);
    p.cmbConfig->click(); // WAV has no settings
    EXPECT_EQ(asked.size(), 1);
}

TEST_F(Panel, CancellingTheAcmDialogGoesBackToThePreviousRow) {
    OutputFormatPanel p(BinDir());
    Choose(p, kRowWAV);
    // Counts the calls of the check, so the test cannot pass without the dialog having come up.
    int shown = 0;
    WhenModal([&](QDialog* d) {
        ++shown;
        auto* dlg = qobject_cast<AcmChooserDialog*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_GT(dlg->cboFormatTag->count(), 1);
        dlg->cmdCancel->click();
    });
    Choose(p, kRowACM);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(p.cboOutFormat->currentIndex(), kRowWAV);
    EXPECT_EQ(p.Choice().row, kRowWAV);
    EXPECT_EQ(p.labOutInfo->text(), "标准WAV格式");
    EXPECT_EQ(p.PrevFormatIndex(), kRowWAV);
}

TEST_F(Panel, PickingAnAcmFormatInTheDialogSetsItUp) {
    OutputFormatPanel p(BinDir());
    WhenModal([](QDialog* d) {
        auto* dlg = qobject_cast<AcmChooserDialog*>(d);
        ASSERT_NE(dlg, nullptr);
        // The codec comes first because changing it refills cboAttributes with that codec's
        // formats; the attribute text is then looked up in the new list.
        dlg->cboFormatTag->setCurrentIndex(dlg->cboFormatTag->findText("Microsoft ADPCM"));
        dlg->cboAttributes->setCurrentIndex(dlg->cboAttributes->findText("22050 Hz, 单声道"));
        dlg->cmdOK->click();
    });
    Choose(p, kRowACM);
    ASSERT_EQ(p.Choice().row, kRowACM);
    ASSERT_TRUE(p.Choice().acm.has_value());
    EXPECT_EQ(p.Choice().acm->codec, "adpcm_ms");
    EXPECT_EQ(p.Choice().acm->sampleRate, 22050);
    EXPECT_EQ(p.Choice().acm->channels, 1);
    EXPECT_TRUE(p.labOutInfo->text().startsWith("ACM: Microsoft ADPCM, 22050 Hz"))
        << p.labOutInfo->text().toStdString();
    EXPECT_EQ(p.PrevFormatIndex(), kRowMP3); // the ACM row never becomes the row to go back to

    // "格式设置" asks again; a cancel there changes nothing
    int current = -2;
    p.SetAcmPicker([&](QWidget*, const QList<audio::AcmFormat>& formats, int cur) {
        current = cur;
        EXPECT_EQ(formats[cur].codec, "adpcm_ms");
        return -1;
    });
    p.cmbConfig->click();
    EXPECT_GE(current, 0);
    EXPECT_EQ(p.Choice().row, kRowACM);
    EXPECT_EQ(p.Choice().acm->codec, "adpcm_ms");
}

TEST_F(Panel, AcmDialogListsEachCodecOnceWithItsAttributes) {
    audio::AcmFormatChooser chooser;
    const auto& formats = chooser.Formats();
    ASSERT_FALSE(formats.isEmpty());
    // The position in the format list is not fixed, so the entry is found by codec, rate and
    // channel count.
    int ima = -1;
    for (int i = 0; i < formats.size(); ++i)
        if (formats[i].codec == "adpcm_ima_wav" && formats[i].sampleRate == 44100 && formats[i].channels == 2)
            ima = i;
    ASSERT_GE(ima, 0);
    AcmChooserDialog dlg(formats, ima, nullptr);
    EXPECT_EQ(dlg.cboFormatTag->currentText(), "IMA ADPCM");
    EXPECT_EQ(dlg.cboAttributes->currentText(), "44100 Hz, 立体声");
    EXPECT_EQ(dlg.ChosenIndex(), ima);
    QStringList codecs;
    for (int i = 0; i < dlg.cboFormatTag->count(); ++i)
        codecs << dlg.cboFormatTag->itemData(i).toString();
    // removeDuplicates returns how many entries it took out, so 0 means that no codec is listed
    // twice.
    EXPECT_EQ(codecs.removeDuplicates(), 0);
    // another codec lists only its own formats
    dlg.cboFormatTag->setCurrentIndex(dlg.cboFormatTag->findData("pcm_alaw"));
    for (int i = 0; i < dlg.cboAttributes->count(); ++i)
        EXPECT_EQ(formats[dlg.cboAttributes->itemData(i).toInt()].codec, "pcm_alaw");
    // ChosenIndex and the item data of cboAttributes both count in the full format list, not in
    // the shorter list on show, so either can index formats directly.
    EXPECT_EQ(formats[dlg.ChosenIndex()].codec, "pcm_alaw");
}

} // namespace
