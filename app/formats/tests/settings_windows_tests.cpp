// The settings windows on the offscreen platform: open with given settings, change controls,
// Apply, and judge a real file made with the applied choice by FFmpeg's ffprobe.
#include "TestSignal.h"
#include "brelkit/MessageService.h"
#include "sonvale/ape/ApeEngine.h"
#include "sonvale/assets/Pictures.h"
#include "sonvale/audio/Wma.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/convert/Routes.h"
#include "sonvale/formats/ui/SettingsWindows.h"
#include "sonvale/text/InEnglish.h"
#include "tarvoslider/cpvSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

using namespace sonvale;
using namespace sonvale::formats;
using convert::OutputChoice;

namespace {

// Creates the application on the first call and returns the same one afterwards, since a process
// may have only one. argc and argv are static because QApplication keeps using them for as long as
// it lives.
QApplication& App() {
    static int argc = 1;
    static char arg0[] = "settings_windows_tests";
    static char* argv[] = {arg0, nullptr};
    static QApplication* app = [] {
        auto* a = new QApplication(argc, argv); // kept: widgets' statics outlive the tests
        // Tests close their windows all the time. Without this, closing the last one would ask the
        // application to quit, which could end the event loop of a later modal run.
        QApplication::setQuitOnLastWindowClosed(false);
        assets::InstallFontSubstitutions();
        return a;
    }();
    return *app;
}

// The folder that stands for the program folder, with the trailing slash that the conversion calls
// are given here. The WMA profile list is also loaded from it.
QString BinDir() {
    return QStringLiteral(SONVALE_TEST_BIN_DIR) + QLatin1Char('/');
}

// Plays the tool window that owns the choice. The settings windows get a reference to it, write
// into it on Apply and then report through ChoiceApplied, which the tests count.
struct TestHost : FormatSettingsHost {
    OutputChoice choice;
    int applied = 0;
    QString labOutInfo;
    convert::OutputChoice& Choice() override { return choice; }
    // The summary is built from the choice at this moment, so it is right only if the window has
    // written every value before it calls. The tests compare labOutInfo to check that order.
    void ChoiceApplied() override {
        ++applied;
        labOutInfo = convert::DescribeChoice(choice, ProgramFolder());
    }
    QString ProgramFolder() const override { return BinDir(); }
    QString ini; // General.ini of the test, not the program folder's
    QString GeneralIniPath() const override { return ini; }
};

// What ffprobe reports for the first stream. If ffprobe does not run or finds no stream, the
// fields keep their empty and zero values, so the comparisons in a test fail without a crash.
struct Probe {
    QString codec, profile, layout;
    int rate = 0, channels = 0;
    qint64 bitrate = 0;
    QString path;
};

// Encodes a one-second tone (1 kHz left, 1.5 kHz right, 44100 Hz stereo) with the choice,
// as a tool window does (ApplyOutputChoice, then ConvertFile), and reads the result back
// with ffprobe.
Probe EncodeAndProbe(const OutputChoice& c, const QTemporaryDir& dir) {
    const QString in = dir.filePath(QStringLiteral("tone.wav"));
    sonvale::testing::WriteFile(
        in, sonvale::testing::WavBytes(sonvale::testing::Tone(44100, 2, 1.0, {1000.0, 1500.0}), 44100, 2));
    // Each encode gets a new session, so nothing set for an earlier format can carry over into
    // this one.
    convert::ConvertSession s;
    s.TempFolder = dir.path() + QLatin1Char('/');
    convert::ApplyOutputChoice(c, s, BinDir());
    Probe p;
    // The name takes its extension from the choice, so switching the AAC container also changes
    // which file is written.
    p.path = dir.filePath(QStringLiteral("out.") + c.Extension());
    // Several tests encode twice into one folder. Removing the earlier output keeps a failed
    // second run from being judged by the first run's file.
    QFile::remove(p.path);
    const convert::ItemResult o = convert::ConvertFile(s, in, p.path);
    // EXPECT and not ASSERT, as ASSERT can only be used in functions that return nothing. After a
    // failure the probe still runs and the reason is in the log.
    EXPECT_EQ(o.state, convert::ItemState::Done) << o.reason.toStdString();
    QProcess ff;
    ff.start(QStringLiteral("ffprobe"),
             {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_streams"),
              QStringLiteral("-of"), QStringLiteral("json"), p.path});
    // Also false when ffprobe could not be started, in which case only the path is filled in.
    if (!ff.waitForFinished(30000))
        return p;
    const QJsonArray streams =
        QJsonDocument::fromJson(ff.readAllStandardOutput()).object()[u"streams"].toArray();
    if (streams.isEmpty())
        return p;
    const QJsonObject st = streams[0].toObject();
    p.codec = st[u"codec_name"].toString();
    p.profile = st[u"profile"].toString();
    p.layout = st[u"channel_layout"].toString();
    // ffprobe writes the sample rate and the bit rate as JSON strings but the channel count as a
    // number, hence the detour through toString here and not in the next line.
    p.rate = st[u"sample_rate"].toString().toInt();
    p.channels = st[u"channels"].toInt();
    p.bitrate = st[u"bit_rate"].toString().toLongLong();
    return p;
}

// Root mean square of a decoded file's first channel, through ffmpeg.
double DecodedRms(const QString& path) {
    QProcess ff;
    // Asks for one channel of raw 16-bit little-endian samples on standard output, so there is no
    // header to skip and each pair of bytes is one sample.
    ff.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-i"),
                                        path, QStringLiteral("-ac"), QStringLiteral("1"),
                                        QStringLiteral("-f"), QStringLiteral("s16le"), QStringLiteral("-")});
    if (!ff.waitForFinished(30000))
        return -1;
    const QByteArray raw = ff.readAllStandardOutput();
    // The bytes are read in place as native 16-bit integers, which matches s16le on a
    // little-endian machine.
    const auto* s = reinterpret_cast<const qint16*>(raw.constData());
    const qsizetype n = raw.size() / 2;
    // Summed as double because integers would not last: two full-scale squares, each 32768 times
    // 32768 or 1073741824, already exceed a 32-bit int.
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(s[i]) * s[i];
    // The result is on the 16-bit scale. No samples gives 0 and a failed run gives -1, so either
    // one fails a check for a minimum level.
    return n ? std::sqrt(sum / double(n)) : 0;
}

// Shared ground for the window tests: a temporary folder, a host with a new choice, a recorder for
// message boxes and the one window open at a time. Each test starts from default settings, as
// GoogleTest builds a new fixture for each.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The application must exist before any widget is made.
        App();
        ASSERT_TRUE(dir.isValid());
        host.ini = dir.filePath(QStringLiteral("General.ini"));
        // Message boxes go to the recorder from here on. A real box would wait for a click that
        // never comes.
        brelkit::SetMessageService(&boxes);
    }
    void TearDown() override {
        // The pointer is null if the test has already closed its window, so only one left open is
        // unloaded.
        if (window)
            window->Unload();
        // Unloaded windows are deleted later by the event loop, which does not run here. The
        // deletion is forced now, while the host they refer to still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The recorder is a member of this fixture and is destroyed after TearDown, so the service
        // must let go of it first.
        brelkit::SetMessageService(nullptr);
    }
    // Opens row's window non-modally over nothing.
    template <class W> W* Open(int row) {
        // Opening replaces the window before it, so a pointer from an earlier Open must not be
        // used after this call.
        if (window)
            window->Unload();
        window = CreateFormatSettingsWindow(nullptr, row, host);
        window->show();
        // Checks that the row leads to the expected class. A mismatch is reported and null is
        // returned, so a test that may get null has to check it before use.
        auto* w = qobject_cast<W*>(window.data());
        EXPECT_NE(w, nullptr);
        return w;
    }
    // Cancel and the title-bar close leave the choice as it was.
    template <class W> void ExpectCancelKeeps(int row, const std::function<void(W*)>& change) {
        // Runs the change twice, once ended by the Cancel button and once by the title bar, since
        // the two are separate ways out. change must move at least one control, or the comparison
        // proves nothing.
        for (bool viaClose : {false, true}) {
            // A copy and not a reference, so that a stray write to the host's choice shows as a
            // difference.
            const OutputChoice before = host.choice;
            const int applied = host.applied;
            W* w = Open<W>(row);
            change(w);
            if (viaClose)
                w->TitleClose();
            else
                w->ButtonCancel->click();
            // Runs the pending deletion so that the guarded pointer turns null. From here on w
            // points to a deleted window.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(window.isNull()) << "the window unloads";
            EXPECT_EQ(host.applied, applied);
            EXPECT_EQ(DescribeState(host.choice), DescribeState(before));
        }
    }
    // Flattens the choice into one line, so that two states compare with one check and a failure
    // prints both. Only the fields listed here are compared: a new setting has to be added, or a
    // Cancel that changes it goes unnoticed.
    static QString DescribeState(const OutputChoice& c) {
        const auto& m = c.mp3;
        const auto& p = c.params;
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9 |")
                   .arg(m.SampleRate)
                   .arg(m.Bitrate)
                   .arg(m.Quality)
                   .arg(m.LowpassFreq)
                   .arg(m.Preset)
                   .arg(c.aac.Bitrate)
                   .arg(c.aac.Quality)
                   .arg(c.wmaProfile)
                   .arg(c.apeLevel) +
               QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 %9")
                   .arg(p.OGGQuality)
                   .arg(p.OGGBitrate)
                   .arg(p.AC3Bitrate)
                   .arg(p.AC3Channels)
                   .arg(p.AmrSampleRate)
                   .arg(p.AmrMode)
                   .arg(p.VOXSampleRate)
                   .arg(p.IMAADPCMSampleRate)
                   .arg(p.IMAADPCMChannels) +
               QStringLiteral(" | %1 %2 %3 %4 %5")
                   .arg(c.flac.SampleRate)
                   .arg(c.flac.Channels)
                   .arg(c.flac.Bits)
                   .arg(c.flac.Level)
                   .arg(c.flac.Verify) +
               QStringLiteral(" | %1 %2 %3")
                   .arg(c.opus.Bitrate)
                   .arg(int(c.opus.Mode))
                   .arg(int(c.opus.Application));
    }
    QTemporaryDir dir;
    TestHost host;
    brelkit::RecordingMessageService boxes;
    // A guarded pointer, which Qt sets to null when the window is deleted. ExpectCancelKeeps uses
    // that to see that the window is really gone.
    QPointer<SettingsWindow> window;
};

} // namespace

TEST_F(WindowTest, Mp3PanelsControlsAndFilters) {
    host.choice.row = convert::kRowMP3;
    host.choice.mp3.Bitrate = 40; // not offered
    auto* w = Open<frmMP3>(convert::kRowMP3);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("MP3 Lame编码器 格式选项"));
    EXPECT_EQ(w->expOption->itemKeys(), (QStringList{"General", "VBR", "Preset", "Filtering", "Expert"}));
    EXPECT_EQ(w->currentPanel(), w->fraGeneral);
    // 40 kbit/s has no entry, so the list shows no selection and the stored rate appears in the
    // frame's title alone.
    EXPECT_EQ(w->ComboBitrate->currentIndex(), -1);
    EXPECT_EQ(w->GroupBoxBitrate->title(), QStringLiteral("当前比特率： 40 kbit/s"));
    QTest::mouseClick(w->expOption->item(QStringLiteral("Filtering")), Qt::LeftButton);
    EXPECT_EQ(w->currentPanel(), w->fraFiltering);
    // A key without a panel must leave the current one in place, not an empty window.
    w->expOption->Click(QStringLiteral("Nowhere"));
    EXPECT_EQ(w->currentPanel(), w->fraFiltering);

    // "不使用VBR" switches the VBR controls off, "ABR" swaps quality for the ABR rate
    w->ComboVBRCodingMethod->setCurrentIndex(0);
    EXPECT_FALSE(w->UpDownVbrQuality->isEnabled());
    EXPECT_FALSE(w->GroupBoxVbrBitrate->isEnabled());
    w->ComboVBRCodingMethod->setCurrentIndex(5);
    EXPECT_FALSE(w->UpDownVbrQuality->isEnabled());
    EXPECT_TRUE(w->UpDownAbrBitrate->isEnabled());
    // Back to no VBR before encoding. The file then has a constant rate, which the exact check for
    // 64000 further down depends on.
    w->ComboVBRCodingMethod->setCurrentIndex(0);

    // cut what lies above 16000 Hz, mono 22050 Hz at 64 kbit/s, quality by the keyboard
    EXPECT_FALSE(w->UpDownHFiltF->isEnabled());
    w->CheckHFilt->setChecked(true);
    EXPECT_TRUE(w->UpDownHFiltF->isEnabled());
    w->UpDownHFiltF->setValue(16000);
    w->ComboSampleRate->setCurrentIndex(IndexOf(SampleRates(), 22050));
    w->ComboBitrate->setCurrentIndex(IndexOf(BitRates(), 64));
    EXPECT_EQ(w->GroupBoxBitrate->title(), QStringLiteral("当前比特率： 64 kbit/s"));
    w->ComboChannels->setCurrentIndex(0);
    w->sliderQuality->setValue(5);
    // One key press moves the slider by one step, from 5 to 4, through the same path as a user's
    // keyboard.
    QTest::keyClick(w->sliderQuality, Qt::Key_Left);
    EXPECT_EQ(w->sliderQuality->Value(), 4);
    EXPECT_EQ(host.choice.mp3.Quality, 5) << "nothing is written before Apply";
    w->ButtonApply->click();
    EXPECT_EQ(host.applied, 1);
    // The upper cut must arrive as the low-pass, with the high-pass still off at -1. Swapped, the
    // 1 kHz test tone would be filtered away and the level check below would fail.
    EXPECT_EQ(host.choice.mp3.LowpassFreq, 16000);
    EXPECT_EQ(host.choice.mp3.HighpassFreq, -1);
    EXPECT_EQ(host.choice.mp3.Quality, 4);
    // Apply leaves the window open but must have told the host already. Equal texts mean that the
    // choice was complete when ChoiceApplied ran.
    EXPECT_EQ(host.labOutInfo, convert::DescribeChoice(host.choice, BinDir()));
    EXPECT_TRUE(host.labOutInfo.contains(QStringLiteral("22050"))) << host.labOutInfo.toStdString();

    const Probe p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("mp3"));
    EXPECT_EQ(p.rate, 22050);
    EXPECT_EQ(p.channels, 1);
    EXPECT_EQ(p.bitrate, 64000);
    // A 1 kHz tone passes a cut above 16 kHz: the output is not near silence.
    EXPECT_GT(DecodedRms(p.path), 3000.0);

    // Starts from the state just applied and not from the defaults, so it also shows that Cancel
    // does not undo an earlier Apply.
    ExpectCancelKeeps<frmMP3>(convert::kRowMP3, [](frmMP3* m) {
        m->ComboBitrate->setCurrentIndex(0);
        m->sliderQuality->setValue(9);
        m->CheckLFilt->setChecked(true);
    });
}

// The ID3v2 version is one setting for every tool, in General.ini: Cancel
// leaves it, OK stores it, and the window shows what is stored.
TEST_F(WindowTest, Mp3Id3v2VersionIsStoredForEveryTool) {
    auto* w = Open<frmMP3>(convert::kRowMP3);
    QTest::mouseClick(w->expOption->item(QStringLiteral("Expert")), Qt::LeftButton);
    // The list sits on the Expert panel and becomes visible only when that panel is chosen. A
    // hidden control could still be set from code, but a user could not reach it.
    ASSERT_TRUE(w->ComboId3v2->isVisible());
    EXPECT_EQ(w->ComboId3v2->currentText(), QStringLiteral("2.4（默认）"));
    w->ComboId3v2->setCurrentIndex(1);
    w->ButtonCancel->click();
    // After Cancel the key must be missing altogether, not merely hold the default; a missing key
    // reads as an empty string.
    EXPECT_EQ(ReadIniValue(settings::kTags, settings::kId3v2Version, host.ini), QString());

    w = Open<frmMP3>(convert::kRowMP3);
    w->ComboId3v2->setFocus();
    // Chosen by keyboard this time: Down moves from position 0 to 1, and OK must store a selection
    // made that way as well.
    QTest::keyClick(w->ComboId3v2, Qt::Key_Down);
    EXPECT_EQ(w->ComboId3v2->currentIndex(), 1);
    w->ButtonOK->click();
    // Stored as the version digit and not as the position: position 1 is 2.3 and writes 3,
    // position 0 is 2.4 and writes 4.
    EXPECT_EQ(ReadIniValue(settings::kTags, settings::kId3v2Version, host.ini), QStringLiteral("3"));

    w = Open<frmMP3>(convert::kRowMP3);
    // This is a new window, so the text can only come from the ini file that the last OK wrote.
    EXPECT_EQ(w->ComboId3v2->currentText(), QStringLiteral("2.3（兼容车载音响和旧播放器）"));
    w->ComboId3v2->setCurrentIndex(0);
    w->ButtonApply->click();
    // Going back to the default writes it out explicitly; the key is not removed.
    EXPECT_EQ(ReadIniValue(settings::kTags, settings::kId3v2Version, host.ini), QStringLiteral("4"));
}

TEST_F(WindowTest, Mp3PresetButtonAppliesAtOnce) {
    auto* w = Open<frmMP3>(convert::kRowMP3);
    w->opAltPreset[4]->click(); // "Insane"
    // The preset button itself writes the settings and tells the host, so the count below is 1
    // although neither OK nor Apply was used.
    w->cmbAltPreset->click();
    EXPECT_EQ(host.choice.mp3.Preset, 105);
    EXPECT_EQ(host.applied, 1);
    // ASSERT, because the next lines read the first box and must not run on an empty list. The
    // service set in SetUp recorded it without showing it.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("设置完毕，其他参数会根据该预置值自动调整"));
    EXPECT_EQ(boxes.boxes[0].title, QStringLiteral("设置完毕"));
    // The window has to load the settings again after a preset, as SetPreset changes other fields
    // too. Otherwise the lists would show values that are no longer in force.
    EXPECT_EQ(w->ComboSampleRate->currentText().toInt(), host.choice.mp3.SampleRate) << "the preset is shown";
    // the option stays chosen: OK re-applies it and ignores manual edits
    w->ComboSampleRate->setCurrentIndex(0);
    w->ButtonOK->click();
    EXPECT_EQ(host.choice.mp3.Preset, 105);
    // The edit above selected 8000, the first rate in the list. Since the preset option is still
    // chosen, OK must apply the preset and drop that edit.
    EXPECT_NE(host.choice.mp3.SampleRate, 8000);
}

TEST_F(WindowTest, OggQualityFromKeysAndWheel) {
    host.choice.row = convert::kRowOGG;
    auto* w = Open<frmOgg>(convert::kRowOGG);
    EXPECT_EQ(w->LabelBitrate->text(), QStringLiteral("当前比特率: 128 kbit/s"));
    EXPECT_FALSE(w->GroupBoxQuality->isEnabled());
    w->CheckQuality->setChecked(true);
    EXPECT_FALSE(w->CheckVbr->isEnabled());
    EXPECT_FALSE(w->cboBitrate->isEnabled());
    EXPECT_TRUE(w->sliderQuality->isEnabled());
    // Starts well away from the end, so that the jump to 1000 can only come from the End key.
    w->sliderQuality->setValue(300);
    QTest::keyClick(w->sliderQuality, Qt::Key_End);
    EXPECT_EQ(w->form().quality, 1000) << "a key change counts without a mouse release";
    // A turn of -120 is one notch of a usual wheel towards the user, which must lower the quality
    // by one step, from 1000 to 999.
    QWheelEvent wheel(QPointF(5, 5), w->sliderQuality->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w->sliderQuality, &wheel);
    EXPECT_EQ(w->form().quality, 999);
    w->ComboSampleRate->setCurrentIndex(IndexOf(SampleRates(), 32000));
    // Position 0 is mono, and 32000 is not the tone's own 44100, so the probe below shows that
    // both settings reached the encoder and were not copied from the source.
    w->ComboChannels->setCurrentIndex(0);
    w->ButtonApply->click();
    EXPECT_TRUE(host.choice.params.OGGQualityEnabled);
    EXPECT_EQ(host.choice.params.OGGQuality, 999);
    Probe p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("vorbis"));
    EXPECT_EQ(p.rate, 32000);
    EXPECT_EQ(p.channels, 1);

    // constant 96 kbit/s stereo
    w->CheckQuality->setChecked(false);
    // Unticking quality must give the rate list back, or the constant rate chosen next could not
    // be set by a user.
    EXPECT_TRUE(w->cboBitrate->isEnabled());
    w->cboBitrate->setCurrentIndex(IndexOf(BitRates(), 96));
    EXPECT_EQ(w->LabelBitrate->text(), QStringLiteral("当前比特率: 96 kbit/s"));
    w->ComboSampleRate->setCurrentIndex(IndexOf(SampleRates(), 44100));
    w->ComboChannels->setCurrentIndex(1);
    w->ButtonOK->click();
    // One from Apply and one from OK; a window that reported twice for one button would show here.
    EXPECT_EQ(host.applied, 2);
    p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.rate, 44100);
    EXPECT_EQ(p.channels, 2);
    EXPECT_EQ(p.bitrate, 96000);

    ExpectCancelKeeps<frmOgg>(convert::kRowOGG, [](frmOgg* o) {
        o->CheckQuality->setChecked(true);
        o->sliderQuality->setValue(10);
    });
}

TEST_F(WindowTest, AacShowsAndWritesOnlyOnApply) {
    host.choice.row = convert::kRowAAC;
    // Set before the window opens and different from its usual 128, so a window that showed its
    // own defaults would be caught.
    host.choice.aac.Bitrate = 64;
    host.choice.aac.SampleRate = 22050;
    auto* w = Open<frmAAC>(convert::kRowAAC);
    EXPECT_EQ(w->ComboBitrate->currentText(), QStringLiteral("64")) << "opens with the applied settings";
    EXPECT_EQ(w->GroupBoxBitrate->title(), QStringLiteral("当前比特率: 64 kbit/s"));
    EXPECT_EQ(host.choice.aac.Bitrate, 64) << "opening writes nothing";
    EXPECT_EQ(w->ComboContainer->currentText(), QStringLiteral("ADTS (.aac)"));
    w->ComboSampleRate->setCurrentIndex(IndexOf(SampleRates(), 48000));
    w->ComboChannels->setCurrentIndex(0);
    w->ComboType->setCurrentIndex(1); // "LC"
    w->ComboBitrate->setCurrentIndex(IndexOf(BitRates(), 96));
    w->ButtonApply->click();
    // Apply changes the wording of the title: on opening it read 64 kbit/s, and afterwards it uses
    // the form from AacChosenCaption.
    EXPECT_EQ(w->GroupBoxBitrate->title(), QStringLiteral("当前比特率: 96Kbits"));
    EXPECT_EQ(host.choice.aac.Bitrate, 96);
    Probe p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("aac"));
    EXPECT_EQ(p.profile, QStringLiteral("LC"));
    EXPECT_EQ(p.rate, 48000);
    EXPECT_EQ(p.channels, 1);
    EXPECT_TRUE(p.path.endsWith(QStringLiteral(".aac")));

    // The MP4 container: the name, the file and the summary follow it.
    w->ComboContainer->setCurrentIndex(1);
    w->ButtonApply->click();
    EXPECT_EQ(host.choice.aac.Container, sonvale::audio::AacContainer::M4A);
    // The output is now out.m4a beside the earlier out.aac, so the two results cannot be mixed up.
    p = EncodeAndProbe(host.choice, dir);
    EXPECT_TRUE(p.path.endsWith(QStringLiteral(".m4a")));
    // An MP4 file starts with a four-byte box size followed by the box type, so ftyp is found at
    // bytes 4 to 7. The extension alone would not prove the container.
    EXPECT_EQ(sonvale::testing::ReadAll(p.path).mid(4, 4), QByteArray("ftyp"));
    EXPECT_EQ(p.codec, QStringLiteral("aac"));
    EXPECT_EQ(p.rate, 48000);
    EXPECT_TRUE(convert::DescribeChoice(host.choice, BinDir())
                    .startsWith(QStringLiteral("M4A (MPEG-4 AAC LC), 48000 Hz")));

    ExpectCancelKeeps<frmAAC>(convert::kRowAAC, [](frmAAC* a) {
        a->ComboBitrate->setCurrentIndex(0);
        a->sliderQuality->setValue(500);
        a->ComboContainer->setCurrentIndex(0);
    });
}

TEST_F(WindowTest, Ac3OffersWhatEncodes) {
    host.choice.row = convert::kRowAC3;
    auto* w = Open<frmAC3>(convert::kRowAC3);
    EXPECT_EQ(w->ComboSampleRate->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(w->ComboChannels->currentText(), QStringLiteral("立体声 Stereo"));
    EXPECT_EQ(w->ComboBitrate->currentText(), QStringLiteral("192"));
    // findText compares whole entries by default, so 8 does not match a longer number such as 48,
    // and -1 means that the rate is not on offer.
    EXPECT_EQ(w->ComboBitrate->findText(QStringLiteral("8")), -1);
    EXPECT_EQ(w->ComboBitrate->itemText(0), QStringLiteral("32"));
    w->ComboSampleRate->setCurrentIndex(2);
    w->ComboBitrate->setCurrentIndex(0); // the lowest rate on offer must encode
    w->ComboChannels->setCurrentIndex(0);
    w->ButtonOK->click();
    Probe p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("ac3"));
    EXPECT_EQ(p.rate, 48000);
    EXPECT_EQ(p.channels, 1);
    EXPECT_EQ(p.bitrate, 32000);
    // OK has closed the first window, so the second part needs a new one.
    w = Open<frmAC3>(convert::kRowAC3);
    w->ComboChannels->setCurrentIndex(8); // "杜比环绕 Dolby"
    w->ComboBitrate->setCurrentIndex(w->ComboBitrate->findText(QStringLiteral("320")));
    w->ButtonApply->click();
    EXPECT_EQ(host.choice.params.AC3Channels, 9);
    p = EncodeAndProbe(host.choice, dir);
    // The 9 stored above is a channel code. ChannelCodeCount turns it into the number of channels
    // that the file must have.
    EXPECT_EQ(p.channels, audio::ChannelCodeCount(9));
    EXPECT_EQ(p.bitrate, 320000);
    // Cancel after Apply closes the window but does not take back what was applied.
    w->Cancel();
    ExpectCancelKeeps<frmAC3>(convert::kRowAC3, [](frmAC3* a) { a->ComboBitrate->setCurrentIndex(1); });
}

TEST_F(WindowTest, AmrKeepsBandUntilApply) {
    host.choice.row = convert::kRowAMR;
    auto* w = Open<frmAMR>(convert::kRowAMR);
    EXPECT_TRUE(w->opSampleRate[kAmrWide]->isChecked());
    EXPECT_EQ(w->cmbMode->currentText(), QStringLiteral("15.85 kbit/s"));
    w->cmbMode->setCurrentIndex(8);
    // QComboBox sends activated only when a user picks an entry, not for setCurrentIndex, so the
    // test sends it by hand to let the window take note of mode 8.
    emit w->cmbMode->activated(8);
    w->opSampleRate[kAmrNarrow]->click();
    // The band button refills the list: nine wide modes become eight, and the remembered mode 8
    // falls back to the last entry.
    EXPECT_EQ(w->cmbMode->count(), 8);
    EXPECT_EQ(w->cmbMode->currentText(), QStringLiteral("12.20 kbit/s")) << "mode 8 shows as 7";
    EXPECT_EQ(host.choice.params.AmrSampleRate, 16000) << "the band is stored on Apply only";
    w->Cancel();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The extension is derived from the stored rate, so awb shows that the choice is still in the
    // wide band after Cancel.
    EXPECT_EQ(host.choice.Extension(), QStringLiteral("awb"));

    w = Open<frmAMR>(convert::kRowAMR);
    w->opSampleRate[kAmrNarrow]->click();
    // The stored mode 4 is shown in the terms of the narrow band, where it reads 7.40 and not
    // 15.85.
    EXPECT_EQ(w->cmbMode->currentText(), QStringLiteral(" 7.40 kbit/s"));
    w->cmbMode->setCurrentIndex(7);
    w->ButtonOK->click();
    EXPECT_EQ(host.choice.params.AmrSampleRate, 8000);
    EXPECT_EQ(host.choice.params.AmrMode, 7);
    const Probe p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("amr_nb"));
    EXPECT_EQ(p.rate, 8000);
    // the storage format's first frame header names the mode
    const QByteArray bytes = sonvale::testing::ReadAll(p.path);
    // The opening text takes six bytes, so the first frame header is byte 6, and the file must
    // reach beyond it before that byte is read.
    ASSERT_GT(bytes.size(), 7);
    ASSERT_TRUE(bytes.startsWith("#!AMR\n"));
    // The mode is in the four bits above the lowest three. A header of 0x3C, for example, shifted
    // right by 3 gives 7, and the mask drops the top bit.
    EXPECT_EQ((uchar(bytes[6]) >> 3) & 0x0f, 7);
    ExpectCancelKeeps<frmAMR>(convert::kRowAMR, [](frmAMR* a) { a->opSampleRate[kAmrWide]->click(); });
}

TEST_F(WindowTest, VoxAndImaRates) {
    host.choice.row = convert::kRowVOX;
    auto* v = Open<frmVox>(convert::kRowVOX);
    EXPECT_EQ(v->ComboSampleRate->currentText(), QStringLiteral("8000"));
    v->ComboSampleRate->setCurrentIndex(1);
    v->ButtonOK->click();
    EXPECT_EQ(host.choice.params.VOXSampleRate, 11025);
    // VOX has no header for ffprobe to recognise, so only the path is used from the result.
    // EncodeAndProbe fills it in before probing, and the file's size serves as the check.
    Probe p = EncodeAndProbe(host.choice, dir);
    // headerless 4-bit mono: one second at 11025 Hz is about 5513 bytes
    EXPECT_NEAR(double(QFileInfo(p.path).size()), 11025 / 2.0, 200.0);
    ExpectCancelKeeps<frmVox>(convert::kRowVOX, [](frmVox* x) { x->ComboSampleRate->setCurrentIndex(7); });

    host.choice.row = convert::kRowIMA;
    auto* w = Open<frmIMAADPCM>(convert::kRowIMA);
    EXPECT_EQ(w->ComboSampleRate->currentText(), QStringLiteral("44100"));
    EXPECT_EQ(w->ComboChannels->currentIndex(), 1);
    // Rate position 2 is 22050 and channel position 0 is mono. Both differ from the 44100 Hz
    // stereo tone, so the probe proves a real conversion.
    w->ComboSampleRate->setCurrentIndex(2);
    w->ComboChannels->setCurrentIndex(0);
    w->ButtonApply->click();
    EXPECT_EQ(host.choice.params.IMAADPCMSampleRate, 22050);
    EXPECT_EQ(host.choice.params.IMAADPCMChannels, 1);
    p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("adpcm_ima_wav"));
    EXPECT_EQ(p.rate, 22050);
    EXPECT_EQ(p.channels, 1);
    w->Cancel();
    ExpectCancelKeeps<frmIMAADPCM>(convert::kRowIMA,
                                   [](frmIMAADPCM* x) { x->ComboChannels->setCurrentIndex(1); });
}

TEST_F(WindowTest, FlacLevelBitsAndFormat) {
    host.choice.row = convert::kRowFLAC;
    auto* w = Open<frmFLAC>(convert::kRowFLAC);
    // Position 0 of these lists means as in the source file and is the default, unlike the windows
    // above, where the first entry is an actual rate.
    EXPECT_EQ(w->ComboSampleRate->currentIndex(), 0) << "the source's rate";
    EXPECT_EQ(w->ComboChannels->currentIndex(), 0) << "the source's channels";
    EXPECT_EQ(w->ComboBits->currentText(), QStringLiteral("同源文件")) << "the source's depth";
    EXPECT_EQ(w->sliderLevel->Value(), 5);
    EXPECT_FALSE(w->CheckVerify->isChecked());
    // the keys move the level and the caption follows
    w->sliderLevel->setFocus();
    // End goes to the highest level, 8, so this also checks the upper limit of the slider.
    QTest::keyClick(w->sliderLevel, Qt::Key_End);
    EXPECT_EQ(w->sliderLevel->Value(), 8);
    EXPECT_EQ(w->GroupBoxLevel->title(), QStringLiteral("压缩级别: 8"));
    // Position 2 is 24 bits; position 0 keeps the depth of the source.
    w->ComboBits->setCurrentIndex(2);
    w->CheckVerify->click();
    w->ButtonApply->click();
    EXPECT_EQ(host.choice.flac.Level, 8);
    EXPECT_EQ(host.choice.flac.Bits, 24);
    EXPECT_TRUE(host.choice.flac.Verify);
    EXPECT_EQ(host.labOutInfo, QStringLiteral("FLAC (无损), 同源文件, 同源文件, 24 位, 压缩级别 8"));
    Probe p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("flac"));
    // Rate and channels were left at the source's, so the file must repeat the tone's 44100 Hz and
    // two channels.
    EXPECT_EQ(p.rate, 44100);
    EXPECT_EQ(p.channels, 2);
    EXPECT_TRUE(p.path.endsWith(QLatin1String(".flac")));

    // The position comes from the FLAC list, which is not the shared SampleRates, and indexOf
    // returns a wider type than the combo box takes, hence the cast.
    w->ComboSampleRate->setCurrentIndex(int(FlacSampleRates().indexOf(22050)));
    w->ComboChannels->setCurrentIndex(1);
    w->ButtonOK->click();
    EXPECT_EQ(host.choice.flac.SampleRate, 22050);
    EXPECT_EQ(host.choice.flac.Channels, 1);
    p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.rate, 22050);
    EXPECT_EQ(p.channels, 1);

    // shown again as applied
    w = Open<frmFLAC>(convert::kRowFLAC);
    EXPECT_EQ(w->ComboSampleRate->currentText(), QStringLiteral("22050"));
    EXPECT_EQ(w->ComboChannels->currentText(), QStringLiteral("单声道"));
    EXPECT_EQ(w->sliderLevel->Value(), 8);
    EXPECT_TRUE(w->CheckVerify->isChecked());
    w->Cancel();
    ExpectCancelKeeps<frmFLAC>(convert::kRowFLAC, [](frmFLAC* x) {
        x->ComboBits->setCurrentIndex(0);
        x->sliderLevel->setValue(1);
        // A click toggles. Verify was applied as true, so this turns it off and gives Cancel a
        // real change to discard.
        x->CheckVerify->click();
    });
}

TEST_F(WindowTest, OpusBitrateModeAndApplication) {
    host.choice.row = convert::kRowOPUS;
    auto* w = Open<frmOpus>(convert::kRowOPUS);
    EXPECT_EQ(w->UpDownBitrate->value(), 128);
    EXPECT_EQ(w->ComboMode->currentIndex(), 0);
    EXPECT_EQ(w->ComboApplication->currentIndex(), 0);
    // typed past the end: the box keeps to 6-510
    w->UpDownBitrate->selectAll();
    // Keys go through the spin box's own input check, which setValue would bypass. The test asks
    // only that the value stays within the limit, not which of the typed digits were taken.
    QTest::keyClicks(w->UpDownBitrate, QStringLiteral("999"));
    EXPECT_LE(w->UpDownBitrate->value(), 510);
    w->UpDownBitrate->setValue(64);
    // Position 2 is CBR, which makes the size of the file predictable for the check at the end.
    w->ComboMode->setCurrentIndex(2);
    w->ComboApplication->setCurrentIndex(1);
    w->ButtonOK->click();
    EXPECT_EQ(host.choice.opus.Bitrate, 64);
    EXPECT_EQ(host.choice.opus.Mode, audio::OpusMode::CBR);
    EXPECT_EQ(host.choice.opus.Application, audio::OpusApplication::Voip);
    EXPECT_EQ(host.labOutInfo, QStringLiteral("Opus, 48000 Hz, 64 kbit/s, CBR, 语音"));
    const Probe p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("opus"));
    // Opus output is at 48000 here although the tone has 44100, so the rate is a property of the
    // format and the window has no list for it.
    EXPECT_EQ(p.rate, 48000);
    EXPECT_EQ(p.channels, 2);
    // One second at 64000 bits a second is 8000 bytes. The margin of a quarter, 2000 bytes, leaves
    // room for the container and the encoder's padding.
    EXPECT_NEAR(double(QFileInfo(p.path).size()), 64000 / 8.0, 64000 / 8.0 * 0.25);
    ExpectCancelKeeps<frmOpus>(convert::kRowOPUS, [](frmOpus* x) {
        x->UpDownBitrate->setValue(300);
        x->ComboMode->setCurrentIndex(0);
    });
}

TEST_F(WindowTest, WmaProfiles) {
    host.choice.row = convert::kRowWMA;
    auto* w = Open<frmWMA>(convert::kRowWMA);
    // Loads the profiles separately from the same folder that the host gives the window, so the
    // list on screen is checked against the file itself.
    audio::WmaProfileList list;
    list.Load(audio::WmaProfileFile(BinDir()));
    // The start choice is profile 6, shown at position 5, so a shorter list would make the check
    // below meaningless.
    ASSERT_GE(list.Count(), 6);
    ASSERT_EQ(w->ComboBoxWMAFormat->count(), list.Count());
    EXPECT_EQ(w->ComboBoxWMAFormat->currentIndex(), 5);
    // the first profile whose rate differs from the source's, to see the writer follow it
    int pick = 0;
    for (int i = 1; i <= list.Count(); ++i)
        if (list.Profiles()[i - 1].sampleRate != 44100)
            pick = i;
    // pick counts profiles from 1, so 0 means that no profile has another rate than 44100. The
    // combo box position and the index into Profiles() are both one lower.
    ASSERT_GT(pick, 0);
    w->ComboBoxWMAFormat->setCurrentIndex(pick - 1);
    w->ButtonOK->click();
    EXPECT_EQ(host.choice.wmaProfile, pick);
    const audio::WmaProfile& want = list.Profiles()[pick - 1];
    EXPECT_TRUE(host.labOutInfo.contains(QStringLiteral("%1 kbit/s").arg(want.bitrate)))
        << host.labOutInfo.toStdString();
    const Probe p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("wmav2"));
    EXPECT_EQ(p.rate, want.sampleRate);
    EXPECT_EQ(p.channels, want.channels);
    // Allows 15 percent either way: a 64 kbit/s profile may measure between 54400 and 73600, as
    // such a short file does not meet its rate exactly.
    EXPECT_NEAR(double(p.bitrate), want.bitrate * 1000.0, want.bitrate * 150.0);
    ExpectCancelKeeps<frmWMA>(convert::kRowWMA, [](frmWMA* x) { x->ComboBoxWMAFormat->setCurrentIndex(0); });
}

TEST_F(WindowTest, ApeLevelLastsAcrossCancel) {
    // The engine is set for the whole process and not for this window, so it is put in place
    // before the encode and taken out again at the end of the test.
    SetApeEngine(&ape::DefaultApeEngine());
    host.choice.row = convert::kRowAPE;
    auto* w = Open<frmAPE>(convert::kRowAPE);
    EXPECT_EQ(w->cboCompression->currentText(), QStringLiteral("普通压缩(Normal)"));
    w->cboCompression->setCurrentIndex(3);
    w->ButtonApply->click();
    EXPECT_EQ(host.choice.apeLevel, 4000);
    w->Cancel();
    // Lets the first window go completely before the second opens, so the level shown next can
    // only come from the stored choice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // opened again, the applied level is the one shown and the one in force
    w = Open<frmAPE>(convert::kRowAPE);
    EXPECT_EQ(w->cboCompression->currentText(), QStringLiteral("极高压缩比(Extra High)"));
    ExpectCancelKeeps<frmAPE>(convert::kRowAPE, [](frmAPE* x) { x->cboCompression->setCurrentIndex(0); });
    EXPECT_EQ(host.choice.apeLevel, 4000);
    const Probe p = EncodeAndProbe(host.choice, dir);
    EXPECT_EQ(p.codec, QStringLiteral("ape"));
    EXPECT_EQ(p.rate, 44100);
    EXPECT_EQ(p.channels, 2);
    // the header's compression level: the descriptor's length (at 8) leads to the header
    const QByteArray b = sonvale::testing::ReadAll(p.path);
    // Makes sure that the fixed offsets read below, up to byte 11, lie inside the file.
    ASSERT_GT(b.size(), 64);
    ASSERT_TRUE(b.startsWith("MAC "));
    // Puts the 32-bit length together from bytes 8 to 11, lowest first, whatever the byte order of
    // the machine. Each byte is widened before the shift, because a byte of 128 or more shifted by
    // 24 would overflow a signed int.
    const quint32 descriptor = quint32(uchar(b[8])) | quint32(uchar(b[9])) << 8 |
                               quint32(uchar(b[10])) << 16 | quint32(uchar(b[11])) << 24;
    ASSERT_LT(qsizetype(descriptor) + 2, b.size());
    // The level is the first two bytes of the header, low byte first: 4000 is stored as 160 and
    // 15, and 160 + 15 * 256 = 4000.
    EXPECT_EQ(int(uchar(b[descriptor])) | int(uchar(b[descriptor + 1])) << 8, 4000);
    SetApeEngine(nullptr);
}

namespace {

// The settings window a modal run shows now, if any.
SettingsWindow* ShownSettingsWindow() {
    // topLevelWidgets also lists hidden windows, such as one still being built or one awaiting
    // deletion, so visibility decides.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* s = qobject_cast<SettingsWindow*>(w); s && s->isVisible())
            return s;
    return nullptr;
}

// Runs answer inside the modal run; a window still open after it is unloaded, so no run hangs.
void WhileModal(const std::function<void(SettingsWindow*)>& answer) {
    // polled: the window runs pending events while it is built, before it is shown
    auto* poll = new QTimer;
    // WhileModal must be called before the modal run starts. It only sets the timer going and
    // returns; the ticks arrive inside the event loop of the modal window.
    poll->setInterval(10);
    // answer is captured by value because WhileModal has returned long before the first tick. What
    // the callback itself captures by reference has to outlive the modal run.
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (SettingsWindow* w = ShownSettingsWindow()) {
            // Stopped before answer runs, since answer may process events and another tick would
            // then call it a second time.
            poll->stop();
            poll->deleteLater();
            answer(w);
        }
    });
    poll->start();
    // The timer is also the context of this shot: once it is deleted the shot is dropped and
    // cannot close a window of a later test. If no window turns up within five seconds, the
    // polling ends here.
    QTimer::singleShot(5000, poll, [poll] {
        poll->deleteLater();
        if (SettingsWindow* w = ShownSettingsWindow())
            w->Unload();
    });
}

} // namespace

TEST_F(WindowTest, EveryListAndNumberIsNamedAfterItsCaption) {
    for (int row : {convert::kRowMP3, convert::kRowOGG, convert::kRowAAC, convert::kRowAC3, convert::kRowAMR,
                    convert::kRowVOX, convert::kRowIMA, convert::kRowWMA, convert::kRowAPE, convert::kRowFLAC,
                    convert::kRowOPUS}) {
        // Opened through the base class, so one loop can serve every format that has a window;
        // each Open unloads the window of the row before.
        auto* w = Open<SettingsWindow>(row);
        ASSERT_NE(w, nullptr) << row;
        for (QWidget* input : w->findChildren<QWidget*>()) {
            if (!qobject_cast<QComboBox*>(input) && !qobject_cast<QSpinBox*>(input))
                continue;
            const QString name = input->accessibleName();
            // An input without a name has nothing to be identified by, so the message gives its
            // class, its parent and its position in the window.
            EXPECT_FALSE(name.isEmpty()) << "row " << row << ": " << input->metaObject()->className()
                                         << " in " << input->parentWidget()->metaObject()->className()
                                         << " at " << input->geometry().x() << "," << input->geometry().y();
            if (const auto* frame = qobject_cast<QGroupBox*>(input->parentWidget())) {
                // The title may hold an ampersand that marks the shortcut letter, which a screen
                // reader should not read out. remove changes the string in place, so it works on a
                // copy.
                EXPECT_EQ(name, QString(frame->title()).remove('&')) << "row " << row;
            }
        }
    }
}

TEST_F(WindowTest, EntryPointAnswersWhetherApplied) {
    // WAV and ACM open no window here, so the call returns at once and needs no WhileModal.
    EXPECT_FALSE(OpenFormatSettings(nullptr, convert::kRowWAV, host));
    EXPECT_FALSE(OpenFormatSettings(nullptr, convert::kRowACM, host));
    bool modal = false;
    // Has to be set up before OpenFormatSettings, which does not return until the window has
    // closed.
    WhileModal([&modal](SettingsWindow* w) {
        modal = w->isModal();
        auto* ima = qobject_cast<frmIMAADPCM*>(w);
        // ASSERT leaves only this callback and not the test; the checks after the run then fail on
        // their own.
        ASSERT_NE(ima, nullptr);
        ima->ComboChannels->setCurrentIndex(0);
        ima->ButtonOK->click();
    });
    EXPECT_TRUE(OpenFormatSettings(nullptr, convert::kRowIMA, host));
    EXPECT_TRUE(modal);
    EXPECT_EQ(host.choice.params.IMAADPCMChannels, 1);
    // Only the IMA run applied anything; the two rows without a window must not have reported to
    // the host.
    EXPECT_EQ(host.applied, 1);
    WhileModal([](SettingsWindow* w) { w->ButtonCancel->click(); });
    EXPECT_FALSE(OpenFormatSettings(nullptr, convert::kRowVOX, host));
    WhileModal([](SettingsWindow* w) {
        // The answer depends on whether anything was applied and not on how the window was closed,
        // so closing by the title bar still counts as true here.
        w->ButtonApply->click(); // applied, then closed by the title bar
        w->TitleClose();
    });
    EXPECT_TRUE(OpenFormatSettings(nullptr, convert::kRowAPE, host));
    // IMA and APE make two; the cancelled VOX run in between adds nothing.
    EXPECT_EQ(host.applied, 2);
}

// The windows show their lists in the reader's language but keep values, not words: a choice
// made with the Chinese lists opens and is written back unchanged in English.
TEST_F(WindowTest, InEnglishEveryWindowWritesBackTheChoiceItShowed) {
    // A reference to the host's own choice, so the windows opened below write into the very values
    // that are compared.
    OutputChoice& c = host.choice;
    c.mp3.SampleRate = 32000;
    c.mp3.Bitrate = 192;
    c.mp3.Quality = 3;
    c.mp3.LowpassFreq = 16000;
    c.mp3.Channels = 1;
    c.aac.Bitrate = 96;
    c.aac.Quality = 250;
    // Not the start value, like AMR mode 2 below: a list that failed to find the stored value and
    // fell back to its default would change the text compared at the end.
    c.wmaProfile = 3;
    c.apeLevel = ape::CompressionEntries()[0].level;
    c.params.OGGBitrate = 160;
    c.params.OGGQuality = 600;
    c.params.AC3Bitrate = 192;
    c.params.AC3Channels = 1;
    c.params.AmrSampleRate = 16000;
    c.params.AmrMode = 2;
    c.params.VOXSampleRate = 11025;
    c.params.IMAADPCMSampleRate = 22050;
    c.params.IMAADPCMChannels = 1;
    c.flac.SampleRate = 48000;
    c.flac.Channels = 1;
    c.flac.Bits = 24;
    c.flac.Level = 7;
    c.flac.Verify = true;
    c.opus.Bitrate = 96;
    c.opus.Mode = audio::OpusMode::CBR;
    c.opus.Application = audio::OpusApplication::Voip;
    const QString before = DescribeState(c);
    // Kept separately because DescribeState does not include the MP3 channels.
    const int mp3Channels = c.mp3.Channels;

    // English is in force while this object lives, so it must be created before the first window
    // builds its lists.
    sonvale::testing::InEnglish english;
    ASSERT_TRUE(english.installed());
    for (int row : {convert::kRowMP3, convert::kRowOGG, convert::kRowWMA, convert::kRowAAC, convert::kRowAPE,
                    convert::kRowAC3, convert::kRowAMR, convert::kRowVOX, convert::kRowIMA, convert::kRowFLAC,
                    convert::kRowOPUS}) {
        SettingsWindow* w = Open<SettingsWindow>(row);
        ASSERT_NE(w, nullptr);
        EXPECT_FALSE(w->ButtonCancel->text().contains(QStringLiteral("取消")))
            << "row " << row << " in English";
        // every list shows the stored value (a list matched by its words would show none)
        for (const QComboBox* list : w->findChildren<QComboBox*>())
            EXPECT_GE(list->currentIndex(), 0)
                << "row " << row << " " << list->accessibleName().toStdString();
        // OK with nothing changed writes the whole form back, so a position that was read wrongly
        // while showing ends up as a changed value.
        w->ButtonOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Checked after each window, so a failure names the row. As the line covers all formats,
        // it also catches a window that writes into another format's settings.
        EXPECT_EQ(DescribeState(c), before) << "row " << row;
    }
    EXPECT_EQ(c.mp3.Channels, mp3Channels);
}
