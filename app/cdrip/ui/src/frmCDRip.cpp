/*
 * Runs the CD ripping window: it lists a disc's tracks, finds names for them and hands the
 * selected rows to a background job. RefreshTracks is the hub: it reads toc_ and fills the grid,
 * which from then on holds the names, marks and track artists that StartRip reads back. A name
 * lookup works through a queue of sources, one at a time, and closes in EndLookup. Slow disc and
 * network work runs in DiscWork threads whose results come back to this thread as queued calls.
 * job_ and the running flags keep a rip, an offset search and a hidden-track check from reading
 * the disc together.
 */
#include "sonvale/cdrip/ui/frmCDRip.h"

#include "brelkit/ClsDialogBox.h"
#include "sonvale/cdrip/CueSheet.h"
#include "sonvale/cdrip/MusicBrainzDiscId.h"
#include "sonvale/cdrip/ui/ReadQualityBar.h"
#include "sonvale/cdrip/ui/frmSelectMatch.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/ripper/AccurateRipClient.h"
#include "sonvale/ripper/DiscChoice.h"
#include "sonvale/ripper/OffsetFind.h"
#include "sonvale/ripper/PluginManager.h"
#include "sonvale/ripper/RipRun.h"
#include "sonvale/ripper/RipSettingsStore.h"
#include "sonvale/ripper/TrackRows.h"
#include "sonvale/ripper/VerifyDisc.h"
#include "sonvale/text/Text.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/MessageIcon.h"
#include "sonvale/ui/Navigation.h"
#include "sonvale/ui/OutputFormatPanel.h"
#include "sonvale/ui/Shell.h"
#include "sonvale/ui/TaskBar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace sonvale {

namespace {

// Bar widths: 4785 and 2720 twips side by side, 7505 twips for the WAV route.
constexpr int kTrackBarWidth = 319;
constexpr int kConvertBarWidth = 181;
// The two bars side by side cover the same stretch as the single one, 319 + 181 = 500, so the
// outline stays put when SetBarsForRoute changes the layout.
constexpr int kWholeBarWidth = 500;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

// Weight w of 255 of the highlight over the background, per channel, halves to even.
QColor Blend(const QColor& highlight, const QColor& background, int w) {
    // The weights w and 255 - w add up to 255, so the result stays between the two channels. With
    // w = 96, a highlight of 0 over a background of 255 gives 159; with w = 32 it gives 223, a
    // much fainter tint.
    auto mix = [w](int h, int b) {
        return static_cast<int>(std::nearbyint(w * h / 255.0 + (255 - w) * b / 255.0));
    };
    return QColor(mix(highlight.red(), background.red()), mix(highlight.green(), background.green()),
                  mix(highlight.blue(), background.blue()));
}

// The usual rule's entry of the naming list, and where the choice is kept. The entry is shown
// translated; a choice of it is stored as no template at all.
const char* const kUsualNaming = QT_TRANSLATE_NOOP("sonvale::frmCDRip", "艺术家/专辑/标题 (默认)");
const QString kNamingKey = QStringLiteral("RipNaming");

// Read offsets in samples: drives lie within a few thousand; the search looks that far.
constexpr int kMaxReadOffset = 10000;
// Narrower than the offset box's limits, so an offset found within this range fits the box without
// being clamped. A drive beyond ±3000 needs its value typed in.
constexpr int kOffsetSearchRange = 3000;
constexpr int kNamesSourceWidth = 160;

// Pads to eight digits so checksums line up and can be compared by eye: 0x1A2B becomes 00001A2B.
QString Hex8(uint32_t v) {
    return QStringLiteral("%1").arg(v, 8, 16, QLatin1Char('0')).toUpper();
}

// The AccurateRip cell: the verdict, then what keeps the track from being exact.
QString ProofText(const RipTrackReport& t) {
    // A failed track has no verdict worth showing, so the database status and the exactness are
    // not looked at.
    if (t.failed)
        return frmCDRip::tr("抓取失败");
    QString text;
    switch (t.ar.status) {
    case cdrip::ArStatus::Accurate:
        text = frmCDRip::tr("准确 (可信度 %1, v%2)").arg(t.ar.confidence).arg(t.ar.version);
        break;
    case cdrip::ArStatus::NotAccurate:
        text = frmCDRip::tr("不准确");
        break;
    case cdrip::ArStatus::NotInDatabase:
        text = frmCDRip::tr("数据库中没有");
        break;
    case cdrip::ArStatus::NotChecked:
        text = frmCDRip::tr("未校验");
        break;
    }
    // The remark is added to the database verdict instead of replacing it, so the cell still tells
    // what the database said about a track that is not exact.
    if (!t.Exact())
        text = frmCDRip::tr("%1，不精确").arg(text);
    return text;
}

// Where a track had trouble, the first few stretches in sectors from its start.
QString SpanList(const cdrip::ReadQuality& q, cdrip::TroubleSpan::Kind kind) {
    // Lists up to six stretches of the wanted kind and counts the rest: with eight such stretches
    // six are written out and more ends at 2. Stretches of the other kind are skipped before the
    // count, so they do not add to it. With none of the wanted kind the result is empty, and
    // ProofTip leaves the line out.
    constexpr int kShown = 6;
    QStringList spans;
    int more = 0;
    for (const cdrip::TroubleSpan& s : q.trouble) {
        if (s.kind != kind)
            continue;
        if (spans.size() == kShown) {
            ++more;
            continue;
        }
        // The end is inclusive, hence the minus one: a stretch at sector 120 of 5 sectors reads
        // 120-124, and one of a single sector reads 120.
        spans << (s.count > 1 ? QStringLiteral("%1-%2").arg(s.first).arg(s.first + s.count - 1)
                              : QString::number(s.first));
    }
    QString text = spans.join(frmCDRip::tr("，"));
    if (more > 0)
        text = frmCDRip::tr("%1 等另 %2 处").arg(text, QString::number(more));
    return text;
}

// Behind both cells: the reader's counters, where it had trouble, the CRCs and checksums.
QString ProofTip(const RipTrackReport& t) {
    // For a failed track the tip is the reason alone; the counters and checksums below describe a
    // track that was read to its end.
    if (t.failed)
        return t.failure;
    const cdrip::ReadQuality& q = t.quality;
    QStringList lines;
    lines << frmCDRip::tr("读取 %1 块，重读 %2 次，读取错误 %3 个，跳过 %4 处，抖动修正 %5 次")
                 .arg(q.reads)
                 .arg(q.rereads)
                 .arg(q.readErrors)
                 .arg(q.skips)
                 .arg(q.jitterFixes);
    if (const QString s = SpanList(q, cdrip::TroubleSpan::Kind::Skipped); !s.isEmpty())
        lines << frmCDRip::tr("跳过的扇区（从音轨开头数）：%1").arg(s);
    if (const QString s = SpanList(q, cdrip::TroubleSpan::Kind::Corrected); !s.isEmpty())
        lines << frmCDRip::tr("纠正的扇区（从音轨开头数）：%1").arg(s);
    if (t.tested)
        lines << frmCDRip::tr("测试 CRC %1，复制 CRC %2（%3）")
                     .arg(Hex8(t.testCrc), Hex8(t.copyCrc),
                          t.crcsMatch ? frmCDRip::tr("一致") : frmCDRip::tr("一再读取仍不一致"));
    else
        lines << frmCDRip::tr("复制 CRC %1").arg(Hex8(t.copyCrc));
    lines << frmCDRip::tr("AccurateRip 校验和 v1 %1，v2 %2").arg(Hex8(t.ar.v1), Hex8(t.ar.v2));
    // Adds the database's best confidence to a mismatch, so the user can judge how much weight the
    // contradiction has. With a confidence of 0 there is nothing to weigh and the line is left
    // out.
    if (t.ar.status == cdrip::ArStatus::NotAccurate && t.ar.bestConfidence > 0)
        lines << frmCDRip::tr("数据库中这条音轨的可信度最高为 %1，与这次抓取的不符").arg(t.ar.bestConfidence);
    return lines.join(u'\n');
}

} // namespace

// The result is empty both for the usual rule and for a template that does not pass; StartRip
// tells the two apart by whether why was filled, so its string must be empty before the call. The
// usual entry is compared in its translated and in its source wording, so either text means that
// no template is wanted.
QString frmCDRip::NamingTemplate(QString* why) const {
    const QString text = cboNaming->currentText().trimmed();
    if (text.isEmpty() || text == tr(kUsualNaming) || text == QString::fromUtf8(kUsualNaming))
        return {};
    return ValidNameTemplate(text, why) ? text : QString();
}

frmCDRip::frmCDRip() : ToolWindow(kToolCDRip, tr("Sonvale 5.0 - CD抓轨"), 860, 600) {
    // The two types travel in signal arguments; registering them with Qt's meta-type system lets
    // such signals cross a queued connection as well.
    qRegisterMetaType<cFreeDbQueryResponse>();
    qRegisterMetaType<LookupResult>();
    const QRect c = contentRect();

    plugins_ = std::make_unique<cPluginManager>(
        ShellProgramFolder() + QStringLiteral("plugins/"),
        [this](MessageIcon icon, const sonvale::Message& text, const sonvale::Message& title) {
            Box(Text(text), Text(title),
                icon == MessageIcon::Information ? ui::kIconInformation : ui::kIconExclamation);
        });
    plugins_->SetSelectedPluginIndex(1);

    BuildTaskBar(c);
    // the track selection above, the output row below; the panel of a running rip covers the grid
    const int left = c.left() + 220, width = c.right() - 8 - left;
    // Worked out from the bottom edge upwards: the output frame starts 80 above it, then come a
    // gap of 8 and the format panel of 60. With the bottom at 600 the panel starts at 452, and the
    // track frame above ends 8 before that.
    const int formatTop = c.bottom() - 80 - 8 - 60;
    const QRect gridRect = BuildTrackSelection(c, left, width, formatTop);
    BuildRipPanel(gridRect);
    BuildOutputRow(c, left, width, formatTop);

    // the lookup client and its two-step sequence
    m_cFreeDb = new cFreeDB(this);
    m_cFreeDb->LoadSettings(GeneralIni());
    lookup_ = new cCddbLookup(*m_cFreeDb, this);
    connect(lookup_, &cCddbLookup::matchesFound, this, &frmCDRip::OnMatches);
    connect(lookup_, &cCddbLookup::finished, this, &frmCDRip::OnLookupFinished);

    connect(cmdRefresh, &QPushButton::clicked, this, &frmCDRip::RefreshTracks);
    connect(cmdOpenImage, &QPushButton::clicked, this, &frmCDRip::ChooseImage);
    // activated is sent for the user's own choice, not for changes made by code. FillDrives and
    // OpenImage can therefore clear and refill the box without setting off a refresh per step;
    // they call RefreshTracks themselves once the index is settled.
    connect(cboDrives, &QComboBox::activated, this, &frmCDRip::RefreshTracks);
    connect(cmbSelAll, &QPushButton::clicked, this, &frmCDRip::SelectAll);
    connect(cmbUnSelAll, &QPushButton::clicked, this, &frmCDRip::SelectNone);
    connect(cmbInvSel, &QPushButton::clicked, this, &frmCDRip::InvertSelection);
    connect(cmdQueryCDDB, &QPushButton::clicked, this, &frmCDRip::QueryCDDB);
    connect(cmbRip, &QPushButton::clicked, this, &frmCDRip::StartRip);
    connect(cmdFindOffset, &QPushButton::clicked, this, &frmCDRip::DetectReadOffset);
    // the user's own changes are kept; those the window makes are not changes
    connect(spnReadOffset, &QSpinBox::valueChanged, this, [this](int offset) {
        // The identity is empty for a disc image and for a drive that reports none. Storing is
        // skipped then, since there is no key to find the offset under again.
        if (!driveIdentity_.isEmpty())
            StoreReadOffset(GeneralIni(), driveIdentity_, offset);
    });
    // clicked is not sent by setChecked, so LoadRipOptions can fill the boxes below without
    // writing the same settings straight back.
    for (QCheckBox* option :
         {chkTestAndCopy, chkOverread, chkWriteLog, chkWriteCue, chkWriteM3u, chkSaveCover})
        connect(option, &QCheckBox::clicked, this, &frmCDRip::StoreRipOptions);
    LoadRipOptions();

    SkinForm(this, true);

    ChainTabOrder({expGuide,     cboDrives,      spnReadOffset, cmdFindOffset, cmdRefresh,      txtArtist,
                   txtAlbum,     txtCategory,    txtEdit,       cboNaming,     cmbSelAll,       cmbUnSelAll,
                   cmbInvSel,    chkTestAndCopy, chkOverread,   cmdQueryCDDB,  grdTracks,       cmdCancel,
                   fraOutFormat, labOutPath,     cmbOutPath,    cmbNewFloder,  chkSkipExisting, chkWriteLog,
                   chkWriteCue,  chkWriteM3u,    chkSaveCover,  cmbRip});
    SetFollow(expGuide, kFollowHeight);
    SetFollow(cmdRefresh, kFollowRight);
    SetFollow(cmdOpenImage, kFollowRight);
    SetFollow(lblReadOffset, kFollowRight);
    SetFollow(spnReadOffset, kFollowRight);
    SetFollow(cmdFindOffset, kFollowRight);
    SetFollow(lblDiscNote, kFollowBottomWidth);
    SetFollow(lblNamesSource, kFollowBottomRight);
    SetFollow(cmdQueryCDDB, kFollowRight);
    SetFollow(grdTracks, kFollowAll);
    SetFollow(fraRip, kFollowAll);
    SetFollow(fraOutFormat, kFollowBottomWidth);
    SetFollow(cmbRip, kFollowBottomRight);
    MakeResizable(QSize(640, 440));
    grdTracks->setFocus();
    // A plug-in that does not load is only logged here, and the window still opens for browsing a
    // disc and looking up names. StartRip tells the user when WaveWriter() returns null.
    if (!plugins_->AddPlugin(kWavWriterProgId))
        qWarning("frmCDRip: the WAV writer plug-in is missing");
    // Comes last because it runs RefreshTracks, which uses the grid, the name boxes, the notes and
    // the offset box built above, and may already start the hidden-track thread.
    FillDrives();
}

// The item keys set here are the same strings that TaskItem compares and that EnableControls and
// EnableDiscCommands pass to SetItemEnabled. A key changed in one place has to change in the
// others, or the item stops reacting or is no longer greyed during a rip.
void frmCDRip::BuildTaskBar(const QRect& c) {
    // the navigation bar
    fraNavigation->hide();
    expGuide = new ui::TaskBar(this);
    expGuide->setGeometry(c.left() + 8, c.top() + 8, 200, c.height() - 16);
    // Repainting is held back until the groups and items are in, so the bar is drawn once instead
    // of after each addition.
    expGuide->setUpdatesEnabled(false);
    const QColor light(201, 218, 245), dark(24, 85, 196), text(Qt::white), hover(107, 153, 237);
    auto group = [&](const char* key, const QString& title, const QString& description) {
        expGuide->AddGroup(QLatin1String(key), title, description);
        expGuide->SetGroupColours(QLatin1String(key), light, dark, text, hover);
    };
    auto item = [&](const char* groupKey, const char* key, const QString& title, const QString& description) {
        expGuide->AddItem(QLatin1String(groupKey), QLatin1String(key), title, description);
    };
    group("TOOLS", tr("工具导航"), tr("Sonvale 5.0的工具家族"));
    item("TOOLS", "CONVERT", tr("全能音频转换"), tr("音频格式转换工具，支持众多流行格式。"));
    item("TOOLS", "MP3COMPRESS", tr("音乐减肥"), tr("给您的MP3、WMA等格式减肥，让您的手机、播放器装的更多"));
    group("TRACK", tr("音轨操作"), tr("可以对音轨进行的操作"));
    item("TRACK", "REFRESH", tr("刷新音轨列表"), tr("刷新当前光驱下的音轨列表"));
    item("TRACK", "OPENIMAGE", tr("打开CUE或光盘映像"),
         tr("把CUE文件或光盘映像(CUE/BIN、TOC、NRG)当作光驱打开，抓取其中的音轨"));
    item("TRACK", "ALL", tr("全选音轨"), tr("选择全部的音轨"));
    item("TRACK", "NONE", tr("清空选择"), tr("清空所有选择的音轨"));
    item("TRACK", "INV", tr("反选音轨"), tr("反向选择当前选定的音轨"));
    item("TRACK", "FREEDB", tr("从FreeDB获取唱片信息"),
         tr("从FreeDB数据库获取唱片信息，请确认您已经连接互联网，防火墙已经允许Sonvale访问网络。"));
    group("DO", tr("任务"), tr("您可以进行的关键操作"));
    item("DO", "RIP", tr("抓取选定音轨"), tr("开始抓取您选择的音轨"));
    item("DO", "OPENOUT", tr("打开输出文件夹"), tr("在文件管理器中打开输出文件夹"));
    item("DO", "MAIN", tr("主界面"), tr("返回Sonvale 5.0的主界面"));
    item("DO", "EXIT", tr("退出"), tr("退出Sonvale"));
    item("DO", "HELP", tr("帮助"), tr("遇到什么问题，请参见帮助中心"));
    item("DO", "WEB", tr("访问网站"), tr("Sonvale主题网站"));
    expGuide->setUpdatesEnabled(true);
    connect(expGuide, &ui::TaskBar::itemClicked, this, &frmCDRip::TaskItem);
}

// Lays out the track frame and returns the grid's rectangle, in the frame's coordinates, so that
// BuildRipPanel can cover exactly that area. The top row is placed from the right edge inwards,
// since the buttons and the offset box have to keep their size whatever the captions measure.
QRect frmCDRip::BuildTrackSelection(const QRect& c, int left, int width, int formatTop) {
    // "音轨选择": drive, disc names, selection commands and the grid
    fraWork->setTitle(tr("音轨选择"));
    fraWork->setGeometry(left, c.top() + 8, width, formatTop - 8 - (c.top() + 8));
    lblWorkNote->hide();
    // a longer (translated) caption takes its room; the box beside it gives it up
    auto label = [this](const QString& t, int x, int y, int w) {
        auto* l = new QLabel(t, fraWork);
        l->setGeometry(x, y, CaptionWidth(l, w), 22);
        return l;
    };
    auto after = [](const QLabel* l) { return l->x() + l->width(); };
    QLabel* lblDrives = label(tr("光驱(&D)"), 10, 24, 56);
    cmdOpenImage = MakeButton(fraWork, "cmdOpenImage", tr("打开映像"),
                              tr("打开CUE文件或光盘映像(CUE/BIN、TOC、NRG)，当作光驱使用"));
    cmdOpenImage->setGeometry(width - 88 - 86, 23, 80, 24);
    cmdRefresh = MakeButton(fraWork, "cmdRefresh", tr("刷新"), tr("刷新当前驱动器中CD的音轨列表"));
    cmdRefresh->setGeometry(width - 88, 23, 78, 24);
    // the drive's read offset, right of the drive box and left of the disc commands
    cmdFindOffset = MakeButton(fraWork, "cmdFindOffset", tr("检测偏移"),
                               tr("用一张AccurateRip数据库中有的CD检测光驱的读取偏移"));
    const int findWidth = CaptionWidth(cmdFindOffset, 76);
    cmdFindOffset->setGeometry(cmdOpenImage->x() - 6 - findWidth, 23, findWidth, 24);
    spnReadOffset = new QSpinBox(fraWork);
    spnReadOffset->setObjectName(QStringLiteral("spnReadOffset"));
    spnReadOffset->setRange(-kMaxReadOffset, kMaxReadOffset);
    spnReadOffset->setToolTip(tr("光驱的读取偏移，单位为采样（每个光驱型号各有其值）。"
                                 "映像没有光驱，偏移为 0"));
    spnReadOffset->setGeometry(cmdFindOffset->x() - 4 - 66, 24, 66, 22);
    lblReadOffset = new QLabel(tr("读取偏移(&O)"), fraWork);
    const int offsetLabelWidth = CaptionWidth(lblReadOffset, 72);
    lblReadOffset->setGeometry(spnReadOffset->x() - 2 - offsetLabelWidth, 24, offsetLabelWidth, 22);
    lblReadOffset->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SetBuddy(lblReadOffset, spnReadOffset);
    // the box's editor takes the focus, so a reader meets the name there too
    if (auto* editor = spnReadOffset->findChild<QLineEdit*>())
        editor->setAccessibleName(spnReadOffset->accessibleName());
    cboDrives = new QComboBox(fraWork);
    cboDrives->setObjectName(QStringLiteral("cboDrives"));
    // The drive box takes what is left between its own label and the offset label. It must be
    // placed after both, because their widths depend on the translated captions; longer captions
    // narrow this box instead of running into it.
    cboDrives->setGeometry(after(lblDrives), 24, lblReadOffset->x() - 6 - after(lblDrives), 22);
    // Splits the row into three equal parts, each holding a label and its box. With a frame 620
    // wide a part is 200: if the artist label ends at 74, its box gets 10 + 200 - 4 - 74 = 132,
    // leaving a gap of 4 before the album label.
    const int third = (width - 20) / 3;
    auto box = [this](const char* name, int x, int y, int w) {
        auto* e = new QLineEdit(fraWork);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x, y, w, 22);
        return e;
    };
    QLabel* lblArtist = label(tr("艺术家(&T)"), 10, 52, 64);
    txtArtist = box("txtArtist", after(lblArtist), 52, 10 + third - 4 - after(lblArtist));
    QLabel* lblAlbum = label(tr("专辑(&A)"), 10 + third, 52, 56);
    txtAlbum = box("txtAlbum", after(lblAlbum), 52, 10 + 2 * third - 4 - after(lblAlbum));
    QLabel* lblCategory = label(tr("分类(&C)"), 10 + 2 * third, 52, 56);
    txtCategory = box("txtCategory", after(lblCategory), 52, 10 + 3 * third - after(lblCategory));
    // the file names: the usual rule or a template, beside the name editor (half the row each)
    const int half = (width - 84) / 2;
    QLabel* lblEdit = label(tr("编辑名称"), 10, 80, 64);
    txtEdit = box("txtEdit", after(lblEdit), 80, 74 + half - after(lblEdit));
    // each box answers to its own label, by Alt+letter and by name
    SetBuddy(lblDrives, cboDrives);
    SetBuddy(lblArtist, txtArtist);
    SetBuddy(lblAlbum, txtAlbum);
    SetBuddy(lblCategory, txtCategory);
    SetBuddy(lblEdit, txtEdit);
    // the three name boxes share the room a wider window gives
    const double share = 1.0 / 3.0;
    SetFollow(cboDrives, kFollowWidth);
    // The first number moves an item by that share of the added width and the third widens it.
    // With 90 pixels more, the artist box grows by 30, the album box moves by 30 and grows by 30,
    // and the category box moves by 60 and grows by 30, so the gaps stay as they were.
    SetFollow(txtArtist, Follow{0, 0, share, 0});
    SetFollow(lblAlbum, Follow{share, 0, 0, 0});
    SetFollow(txtAlbum, Follow{share, 0, share, 0});
    SetFollow(lblCategory, Follow{2 * share, 0, 0, 0});
    SetFollow(txtCategory, Follow{2 * share, 0, share, 0});
    SetFollow(txtEdit, Follow{0, 0, 0.5, 0});
    // The editor is closed until EditCell picks a row for it. The event filter is what ends a
    // rename: it catches Enter, Escape and the loss of focus.
    txtEdit->setEnabled(false);
    txtEdit->installEventFilter(this);
    cmbSelAll = MakeButton(fraWork, "cmbSelAll", tr("全选"), tr("选择全部的音轨"));
    cmbUnSelAll = MakeButton(fraWork, "cmbUnSelAll", tr("全不选"), tr("一个音轨也不选"));
    cmbInvSel = MakeButton(fraWork, "cmbInvSel", tr("反选"), tr("反向选择当前所选音轨"));
    cmdQueryCDDB = MakeButton(fraWork, "cmdQueryCDDB", tr("从FreeDB获取唱片信息"),
                              tr("通过MusicBrainz或FreeDB获取这张唱片的曲目信息"));
    cmbSelAll->setGeometry(10, 108, 70, 24);
    cmbUnSelAll->setGeometry(84, 108, 70, 24);
    cmbInvSel->setGeometry(158, 108, 70, 24);
    cmdQueryCDDB->setGeometry(width - 170, 108, 160, 24);
    cmdQueryCDDB->setEnabled(false);
    // how the tracks are read, between the selection commands and the lookup
    auto option = [this](const char* name, const QString& text, const QString& tip, int x, int y) {
        auto* box = new QCheckBox(text, fraWork);
        box->setObjectName(QLatin1String(name));
        box->setToolTip(tip);
        box->setGeometry(x, y, CaptionWidth(box, 0), 24);
        return box;
    };
    chkTestAndCopy =
        option("chkTestAndCopy", tr("测试与复制"),
               tr("每条音轨读两遍并比较两次的CRC；不一致时再读，仍不一致的音轨标为不精确"), 240, 108);
    chkOverread = option("chkOverread", tr("允许超读"),
                         tr("读取偏移越过光盘末尾时让光驱读入导出区（光驱须支持），否则那些采样为静音"),
                         chkTestAndCopy->geometry().right() + 12, 108);
    QLabel* lblNaming = label(tr("命名(&N)"), 74 + half + 8, 80, 52);
    cboNaming = new QComboBox(fraWork);
    cboNaming->setObjectName(QStringLiteral("cboNaming"));
    cboNaming->setEditable(true);
    // A template typed by the user is used as it stands in the box but is not added to the list,
    // so the list keeps just the entries put in here.
    cboNaming->setInsertPolicy(QComboBox::NoInsert);
    cboNaming->addItem(tr(kUsualNaming));
    for (const char* t : {"%tracknumber% - %title%", "%albumartist%/%album%/%tracknumber% - %title%",
                          "%artist% - %title%", "%album%/%tracknumber% - %artist% - %title%"})
        cboNaming->addItem(QString::fromLatin1(t));
    cboNaming->setToolTip(tr("文件的命名方式。可以选择或输入模板，字段：%tracknumber% %title% %artist% "
                             "%albumartist% %album% %year% %genre%"));
    cboNaming->setGeometry(after(lblNaming), 80, width - 10 - after(lblNaming), 22);
    SetBuddy(lblNaming, cboNaming);
    SetFollow(lblNaming, Follow{0.5, 0, 0, 0});
    SetFollow(cboNaming, Follow{0.5, 0, 0.5, 0});
    const QString stored = ReadIniValue(settings::kGeneral, kNamingKey, GeneralIni());
    // The stored template is checked again before it is shown, since the settings file can hold
    // text that does not pass. In that case, or with nothing stored, the first entry stays chosen,
    // which is the usual rule. The text need not be in the list, as the box is editable.
    if (!stored.isEmpty() && ValidNameTemplate(stored))
        cboNaming->setCurrentText(stored);

    // the grid, and under it the note line
    const QRect gridRect(10, 138, width - 20, fraWork->height() - 146 - 20);
    lblDiscNote = new QLabel(fraWork);
    lblDiscNote->setObjectName(QStringLiteral("lblDiscNote"));
    lblDiscNote->setGeometry(10, gridRect.bottom() + 3, width - 20 - kNamesSourceWidth, 18);
    lblDiscNote->setStyleSheet(QStringLiteral("color:rgb(96,96,96);"));
    lblNamesSource = new QLabel(fraWork);
    lblNamesSource->setObjectName(QStringLiteral("lblNamesSource"));
    lblNamesSource->setGeometry(width - 10 - kNamesSourceWidth, gridRect.bottom() + 3, kNamesSourceWidth, 18);
    lblNamesSource->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblNamesSource->setStyleSheet(QStringLiteral("color:rgb(96,96,96);"));
    // The eight header captions below follow the order of the kCol constants. AddTrackRow relies
    // on it too: it writes six neighbouring cells starting at kColTrack.
    grdTracks = new QTableWidget(0, 8, fraWork);
    grdTracks->setObjectName(QStringLiteral("grdTracks"));
    grdTracks->setGeometry(gridRect);
    grdTracks->setHorizontalHeaderLabels({tr("选择"), tr("曲目名称"), tr("音轨编号"), tr("起始时间"),
                                          tr("音轨长度"), tr("音轨大小 (MB)"), QStringLiteral("AccurateRip"),
                                          tr("读取质量")});
    grdTracks->setFont(QFont(QStringLiteral("Tahoma"), 8));
    grdTracks->setFrameShape(QFrame::NoFrame);
    grdTracks->horizontalHeader()->setHighlightSections(false);
    grdTracks->verticalHeader()->hide();
    grdTracks->setColumnWidth(kColSelected, 45);
    grdTracks->setColumnWidth(kColName, 120);
    grdTracks->setColumnWidth(kColSize, 100);
    grdTracks->setColumnWidth(kColAccurateRip, 150);
    grdTracks->setColumnWidth(kColQuality, 110);
    // A view does not take ownership of its delegate, so the grid is passed as the parent to
    // delete it. The delegate finds its data under kTrackReportRole, which ShowTrackProof sets on
    // this column.
    grdTracks->setItemDelegateForColumn(kColQuality,
                                        new ui::ReadQualityDelegate(kTrackReportRole, grdTracks));
    grdTracks->setEditTriggers(QAbstractItemView::NoEditTriggers); // names are edited in txtEdit
    grdTracks->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTracks->setSelectionMode(QAbstractItemView::SingleSelection);
    const QPalette pal = QApplication::palette();
    // A stronger tint than the one PaintRow gives ticked rows (96 against 32 of 255), so the
    // current row can still be told from the ticked ones around it.
    const QColor gridHighlight = Blend(pal.color(QPalette::Highlight), pal.color(QPalette::Base), 96);
    grdTracks->setStyleSheet(QStringLiteral("QTableWidget{selection-background-color:%1;selection-color:%2;}")
                                 .arg(gridHighlight.name(), pal.color(QPalette::Text).name()));
    grdTracks->installEventFilter(this);
    // Tab leaves the grid; the arrows move inside it
    grdTracks->setTabKeyNavigation(false);
    grdTracks->setAccessibleName(tr("音轨列表"));
    // A single click toggles the tick, while renaming needs a double click, so clicking a name
    // merely to move to its row does not open the editor.
    connect(grdTracks, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column == kColSelected)
            EditCell(row, column);
    });
    connect(grdTracks, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column == kColName)
            EditCell(row, column);
    });
    return gridRect;
}

void frmCDRip::BuildRipPanel(const QRect& gridRect) {
    // the rip panel covers the grid while a rip runs
    fraRip = new QWidget(fraWork);
    fraRip->setObjectName(QStringLiteral("fraRip"));
    fraRip->setGeometry(gridRect);
    fraRip->setAutoFillBackground(true);
    lblInfo = new QLabel(fraRip);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setGeometry(8, 8, gridRect.width() - 16, 44);
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblNote = new QLabel(tr("Sonvale 5.0抓轨时采取安全模式，以保证音质为主，速度较平稳。"
                            "抓取音轨时的速度还要取决于光盘和光驱的情况。"),
                         fraRip);
    lblNote->setGeometry(8, 56, gridRect.width() - 16, 40);
    lblNote->setWordWrap(true);
    lblNote->setStyleSheet(QStringLiteral("color:rgb(96,96,96);"));
    lblTrack = new QLabel(tr("当前音轨进度"), fraRip);
    lblTrack->setGeometry(8, 100, 200, 18);
    prgTrack = MakeRunBar(fraRip, "prgTrack");
    prgConvert = MakeRunBar(fraRip, "prgConvert");
    lblBatch = new QLabel(tr("批次进度"), fraRip);
    lblBatch->setGeometry(8, 148, 200, 18);
    prgSelected = MakeRunBar(fraRip, "prgSelected");
    prgSelected->setGeometry(8, 168, kWholeBarWidth, 20);
    cmdCancel = MakeButton(fraRip, "cmdCancel", tr("取消"), QString());
    // The button ends flush with the bars: it starts at 8 + 500 - 80 = 428 and ends at 508, where
    // the batch bar ends too.
    cmdCancel->setGeometry(8 + kWholeBarWidth - 80, 200, 80, 26);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCDRip::CancelRip);
    // The track and conversion bars were created above without a position; this call gives them
    // one, for the layout with two bars. StartRip calls it again once the output format is known.
    SetBarsForRoute(false);
    fraRip->hide();
}

void frmCDRip::BuildOutputRow(const QRect& c, int left, int width, int formatTop) {
    // "抓取信息": output format, output folder and the rip command
    fraOutFormat = new ui::OutputFormatPanel(ShellProgramFolder(), this);
    fraOutFormat->setGeometry(left, formatTop, width, 60);
    fraOutFormat->setStyleSheet(fraOutput->styleSheet());
    connect(fraOutFormat, &ui::OutputFormatPanel::settingsRequested, this, &frmCDRip::OpenSettings);
    const int outWidth = width - 128;
    fraOutput->setGeometry(left, c.bottom() - 80, outWidth, 72);
    labOutPath->setGeometry(14, 30, outWidth - 28 - 60, 24);
    cmbOutPath->setGeometry(outWidth - 70, 30, 26, 24);
    cmbNewFloder->setGeometry(outWidth - 40, 30, 26, 24);
    chkSkipExisting = new QCheckBox(tr("跳过已存在的文件"), fraOutput);
    chkSkipExisting->setObjectName(QStringLiteral("chkSkipExisting"));
    chkSkipExisting->setToolTip(
        tr("输出文件夹中已有同名的音轨文件时，不再抓取该音轨（用于继续上次未完成的抓取）"));
    chkSkipExisting->setGeometry(14, 54, CaptionWidth(chkSkipExisting, 0), 17);
    // what goes beside the tracks, after it
    int x = chkSkipExisting->geometry().right() + 14;
    auto beside = [this, &x](const char* name, const QString& text, const QString& tip) {
        auto* box = new QCheckBox(text, fraOutput);
        box->setObjectName(QLatin1String(name));
        box->setToolTip(tip);
        box->setGeometry(x, 54, CaptionWidth(box, 0), 17);
        x = box->geometry().right() + 14;
        return box;
    };
    chkWriteLog = beside("chkWriteLog", tr("写入日志"),
                         tr("在第一条音轨的文件夹中写入抓取日志（光驱、偏移、CRC、AccurateRip结果、读取质量，"
                            "末行是上文的SHA-256）"));
    chkWriteCue =
        beside("chkWriteCue", tr("写入 CUE"), tr("在音轨旁写入CUE文件，可以用它把音轨还原成原来的光盘"));
    chkWriteM3u = beside("chkWriteM3u", tr("写入 M3U"), tr("在音轨旁写入M3U播放列表"));
    chkSaveCover = beside("chkSaveCover", tr("保存封面"),
                          tr("唱片信息来自MusicBrainz时，把发行版的封面另存为音轨旁的cover.jpg"
                             "（封面总会写入音轨的标签）"));
    cmbRip = MakeButton(this, "cmbRip", tr("开始抓取"), tr("开始抓取您选择的音轨到指定的文件格式"));
    cmbRip->setGeometry(left + width - 118, c.bottom() - 71, 118, 63);
    cmbRip->setStyleSheet(StartButtonStyle());

    cmbOutPath->setToolTip(tr("选择存放抓取后的音乐文件的文件夹"));
    cmbNewFloder->setToolTip(tr("在当前所选的输出文件夹下建立新的文件夹"));
}

frmCDRip::~frmCDRip() {
    // The threads hold a pointer to this window and references to these members, so they are
    // joined before the members are destroyed. A std::thread destroyed while still joinable would
    // also end the program.
    StopDiscWork(offsetWork_);
    StopDiscWork(hiddenWork_);
    StopDiscWork(namesWork_);
    StopRun();
    // Abort reports finished at once. The connection is cut first, so that OnLookupFinished does
    // not run and touch widgets or emit signals while the window is being destroyed.
    disconnect(lookup_, nullptr, this, nullptr);
    lookup_->Abort();
}

// Hands out the panel's own object by reference, so a change made through it is what StartRip
// later copies into the settings.
convert::OutputChoice& frmCDRip::Choice() {
    return fraOutFormat->Choice();
}

void frmCDRip::ChoiceApplied() {
    fraOutFormat->ChoiceApplied();
}

QString frmCDRip::ProgramFolder() const {
    return ShellProgramFolder();
}

void frmCDRip::OpenSettings(int row) {
    formats::OpenFormatSettings(this, row, *this);
}

void frmCDRip::TaskItem(const QString& key) {
    // Commands common to the tool windows are tried first. The link to the converter comes before
    // the test of job_, so it works during a rip, while the disc and selection commands below are
    // ignored then. A key that matches nothing is ignored.
    if (SharedTaskItem(key))
        return;
    // here "CONVERT" is the link to the converter
    if (key == QLatin1String("CONVERT"))
        Navigate(this, MainWindowKind::Convert);
    else if (job_)
        return; // the track commands leave a running rip alone
    else if (key == QLatin1String("REFRESH"))
        RefreshTracks();
    else if (key == QLatin1String("OPENIMAGE"))
        ChooseImage();
    else if (key == QLatin1String("ALL"))
        SelectAll();
    else if (key == QLatin1String("NONE"))
        SelectNone();
    else if (key == QLatin1String("INV"))
        InvertSelection();
    else if (key == QLatin1String("FREEDB"))
        QueryCDDB();
    else if (key == QLatin1String("RIP"))
        StartRip();
}

// --- drives and the track list

namespace {

// Where a name cell keeps its track's own artist (from a disc image's sheet).
constexpr int kTrackArtistRole = Qt::UserRole + 1;

QStringList& SessionImageList() {
    // A static list lives as long as the program and is shared by every window of this kind, so an
    // image opened once is offered again after the window has been closed and reopened.
    static QStringList images;
    return images;
}

// The drive box is narrow beside the offset; its list opens as wide as the longest name.
void WidenDriveList(QComboBox* box) {
    int widest = 0;
    for (int i = 0; i < box->count(); ++i)
        widest = std::max(widest, box->view()->fontMetrics().horizontalAdvance(box->itemText(i)));
    // The list never opens narrower than the box itself: with a box of 120, a longest name of 250
    // gives 282, and one of 60 gives 92, so 120 is used.
    box->view()->setMinimumWidth(std::max(box->width(), widest + 32));
}

} // namespace

QStringList frmCDRip::SessionImages() {
    return SessionImageList();
}

namespace {

frmCDRip::ImagePicker& Picker() {
    // One replaceable function for the whole program. While it is empty, ChooseImage falls back to
    // the file dialog, so setting an empty picker brings the dialog back.
    static frmCDRip::ImagePicker picker;
    return picker;
}

} // namespace

void frmCDRip::SetImagePicker(ImagePicker picker) {
    Picker() = std::move(picker);
}

void frmCDRip::ChooseImage() {
    if (job_)
        return;
    const QString image =
        Picker() ? Picker()(this)
                 : QFileDialog::getOpenFileName(this, tr("打开CUE或光盘映像"), QString(),
                                                tr("CUE或光盘映像 (*.cue *.toc *.nrg *.CUE *.TOC *.NRG);;"
                                                   "所有文件 (*)"));
    // An empty path means the choice was cancelled; the disc shown so far and its names stay
    // untouched.
    if (!image.isEmpty())
        OpenImage(image);
}

void frmCDRip::OpenImage(const QString& path) {
    if (job_ || offsetWork_.running)
        return;
    // The path is made absolute and cleaned first, so the same file named in two ways is listed
    // once. The search for the new entry below also compares against this form.
    const QString image = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!SessionImageList().contains(image))
        SessionImageList() << image;
    cboDrives->clear();
    drives_ = DriveListFromSettings(ShellProgramFolder(), SessionImageList());
    // Drives count from 1 and box entries from 0, so a match at drive 3 selects entry 2. If the
    // list does not hold the image, the index stays at -1 and RefreshTracks shows its row for no
    // disc chosen.
    int chosen = -1;
    for (int i = 1; i <= drives_.DriveCount(); ++i) {
        cboDrives->addItem(Text(drives_.Drive(i).DriveName()));
        if (drives_.Drive(i).Source().image && drives_.Drive(i).Source().location == image)
            chosen = i - 1;
    }
    cboDrives->setCurrentIndex(chosen);
    WidenDriveList(cboDrives);
    RefreshTracks();
}

void frmCDRip::FillDrives() {
    cboDrives->clear();
    drives_ = DriveListFromSettings(ShellProgramFolder(), SessionImageList());
    for (int i = 1; i <= drives_.DriveCount(); ++i)
        cboDrives->addItem(Text(drives_.Drive(i).DriveName()));
    if (cboDrives->count() > 0)
        cboDrives->setCurrentIndex(0);
    WidenDriveList(cboDrives);
    RefreshTracks();
}

// Rebuilds the window's state for the source chosen in the drive box: first the work belonging to
// the old disc is ended, then the contents are read, then the grid and names are filled. It does
// nothing during a rip or an offset search. toc_ is set again only when a disc was read, and
// StartRip, QueryCDDB and the offset search depend on that.
void frmCDRip::RefreshTracks() {
    if (job_ || offsetWork_.running)
        return;
    // A lookup still under way belongs to the old disc; its answer would otherwise be written over
    // the new disc's rows. An open rename is dropped for the same reason, and the hidden-track
    // check is waited for before the disc is read again.
    AbortLookup();
    EndEdit(false);
    StopDiscWork(hiddenWork_);
    // CheckHiddenTrack had switched these commands off, and the step that switches them back on is
    // discarded when its work is stopped. Without this call they would stay grey.
    EnableDiscCommands(true);
    hiddenNote_.clear();
    lblDiscNote->clear();
    // a new list each time, with the images of cdrip.ini (and those opened) as well
    drives_ = DriveListFromSettings(ShellProgramFolder(), SessionImageList());
    toc_.reset();
    const int index = cboDrives->currentIndex();
    const bool chosen = index >= 0 && index < drives_.DriveCount();
    ShowReadOffset();
    auto noDisc = [this](const QString& why = QString()) {
        grdTracks->setRowCount(0);
        txtCDDBQuery_.clear();
        cmdQueryCDDB->setEnabled(false);
        Box(tr("驱动器中没有CD。") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why), tr("提示"),
            ui::kIconInformation);
    };
    // Stays empty when the drive is not ready, which leads to the message for no disc further
    // down. The drive number is the box index plus one.
    std::optional<cdrip::CdToc> toc;
    if (chosen && drives_.Drive(index + 1).IsReady()) {
        const cdrip::CdDrive& drive = drives_.Drive(index + 1);
        toc = drive.Toc();
        if (toc->DiscPresent() == 0) {
            // a CUE sheet over audio files says which line is wrong
            noDisc(drive.Source().image && cdrip::IsAudioCue(drive.Source().location) ? Text(toc->ReadError())
                                                                                      : QString());
            return;
        }
    }
    txtArtist->clear();
    txtAlbum->clear();
    txtCategory->clear();
    year_.clear();
    release_.reset();
    ShowNamesSource(QString());
    grdTracks->setRowCount(0);
    txtCDDBQuery_.clear();
    if (!chosen) {
        // This row is a notice and not a track: it has no number cell, and toc_ stays empty, so
        // StartRip stops with its message before it reads the row's cells.
        grdTracks->setRowCount(1);
        grdTracks->setItem(0, kColName, new QTableWidgetItem(tr("没有选择CD")));
    } else if (toc) {
        toc_ = toc;
        txtCDDBQuery_ = toc->CddbQueryCommand();
        try {
            for (int i = 1; i <= toc->EntryCount(); ++i) {
                AddTrackRow(toc->Entry(i));
                SetRowSelected(grdTracks->rowCount() - 1, true);
            }
            // the names a disc image's sheet carries; a lookup replaces them
            RipSettings names;
            // These rows and the grid's rows match by position. That holds here because the hidden
            // track's row, which shifts the others down, is inserted later by HiddenTrackChecked.
            std::vector<TrackRow> rows = TrackRowsOf(*toc);
            ApplyDiscText(*toc, names, rows);
            txtArtist->setText(names.artist);
            txtAlbum->setText(names.album);
            txtCategory->setText(names.genre);
            year_ = names.year;
            const cdrip::CdDiscText& text = toc->Text();
            if (!text.performer.isEmpty() || !text.title.isEmpty() || !text.tracks.empty())
                ShowNamesSource(QStringLiteral("CD-Text"));
            for (size_t r = 0; r < rows.size() && int(r) < grdTracks->rowCount(); ++r) {
                grdTracks->item(int(r), kColName)->setText(rows[r].name);
                if (!rows[r].artist.isEmpty())
                    grdTracks->item(int(r), kColName)->setData(kTrackArtistRole, rows[r].artist);
            }
        } catch (const std::overflow_error&) {
            // Rows added before the exception go as well, and toc_ with them, so that a
            // half-filled list cannot be ripped or looked up. This handler stands before the
            // general one because overflow_error is itself a std::exception and would be caught
            // there without the message.
            grdTracks->setRowCount(0);
            toc_.reset();
            Box(tr("检测到超长轨道，不支持超长轨道的抓取"), tr("信息"), ui::kIconInformation);
            return;
        } catch (const std::exception&) {
            grdTracks->setRowCount(0);
            toc_.reset();
            return;
        }
    } else {
        noDisc();
        return;
    }
    EnableLookup();
    // Comes last because it may switch the disc commands off and start reading the disc; the grid
    // must already hold the numbered tracks when the result inserts row 0.
    CheckHiddenTrack();
}

void frmCDRip::AddTrackRow(const cdrip::CdTocEntry& entry, int at) {
    const double megabytes = entry.ByteSize() / 1048576.0; // may throw before the row exists
    // A negative position appends the row; the hidden track passes 0 and pushes the others down.
    const int row = at < 0 ? grdTracks->rowCount() : at;
    grdTracks->insertRow(row);
    auto* mark = new QTableWidgetItem;
    mark->setTextAlignment(Qt::AlignCenter);
    grdTracks->setItem(row, kColSelected, mark);
    grdTracks->setItem(
        row, kColName,
        new QTableWidgetItem(QStringLiteral("Track %1").arg(entry.Number(), 2, 10, QLatin1Char('0'))));
    // One text per column from kColTrack on. The last two are empty and wait for the AccurateRip
    // verdict and the quality bar of a rip. The size counts 1048576 bytes to the megabyte:
    // 31752000 bytes show as 30.28 MB.
    const QStringList values{QString::number(entry.Number()),
                             entry.StartText(),
                             entry.LengthText(),
                             QString::number(megabytes, 'f', 2) + QStringLiteral(" MB"),
                             QString(),
                             QString()};
    for (int i = 0; i < values.size(); ++i) {
        auto* cell = new QTableWidgetItem(values[i]);
        cell->setForeground(QColor(128, 128, 128));
        grdTracks->setItem(row, kColTrack + i, cell);
    }
}

bool frmCDRip::RowSelected(int row) const {
    const QTableWidgetItem* mark = grdTracks->item(row, kColSelected);
    // The selection is the value -1 under UserRole; the tick is only its display. A row without a
    // mark cell, or with no value in it, counts as not selected.
    return mark && mark->data(Qt::UserRole).toInt() == -1;
}

void frmCDRip::SetRowSelected(int row, bool selected) {
    QTableWidgetItem* mark = grdTracks->item(row, kColSelected);
    if (!mark) {
        mark = new QTableWidgetItem;
        mark->setTextAlignment(Qt::AlignCenter);
        grdTracks->setItem(row, kColSelected, mark);
    }
    // Updates are held back while the mark and the row's cells change, so the row is redrawn once.
    // The value has to be set before PaintRow, which reads it back through RowSelected.
    grdTracks->setUpdatesEnabled(false);
    mark->setData(Qt::UserRole, selected ? -1 : 0);
    mark->setText(selected ? QStringLiteral("✔") : QString());
    PaintRow(row);
    grdTracks->setUpdatesEnabled(true);
}

// Tints the row by its selection and fills gaps with empty cells on the way. ShowTrackProof relies
// on the second part, since it uses the row's cells right after this call. An empty brush gives an
// unselected row its normal background back.
void frmCDRip::PaintRow(int row) {
    const QPalette pal = QApplication::palette();
    const bool selected = RowSelected(row);
    const QColor back = Blend(pal.color(QPalette::Highlight), pal.color(QPalette::Base), 32);
    for (int col = 0; col < grdTracks->columnCount(); ++col) {
        QTableWidgetItem* cell = grdTracks->item(row, col);
        if (!cell) {
            cell = new QTableWidgetItem;
            grdTracks->setItem(row, col, cell);
        }
        cell->setBackground(selected ? QBrush(back) : QBrush());
    }
}

void frmCDRip::SelectAll() {
    // Takes in the hidden track's row too, although that row is added unselected; its track is
    // then ripped like the others.
    for (int r = 0; r < grdTracks->rowCount(); ++r)
        SetRowSelected(r, true);
}

void frmCDRip::SelectNone() {
    for (int r = 0; r < grdTracks->rowCount(); ++r)
        SetRowSelected(r, false);
}

void frmCDRip::InvertSelection() {
    for (int r = 0; r < grdTracks->rowCount(); ++r)
        SetRowSelected(r, !RowSelected(r));
}

// Returns true just when a rename has begun; toggling a tick returns false. Without typed text the
// current name is loaded and selected, ready to be replaced or corrected. With typed text, the key
// pressed in the grid becomes the start of the new name.
bool frmCDRip::EditCell(int row, int column, const QString& typed) {
    if (job_ || row < 0 || row >= grdTracks->rowCount())
        return false;
    if (column == kColSelected) {
        SetRowSelected(row, !RowSelected(row));
        return false;
    }
    if (column != kColName)
        return false;
    // editRow_ marks the rename as running and names the row EndEdit writes to. It is kept apart
    // from the grid's current row, which may move meanwhile.
    editRow_ = row;
    grdTracks->setCurrentCell(row, kColName);
    if (typed.isEmpty()) {
        const QTableWidgetItem* cell = grdTracks->item(row, kColName);
        txtEdit->setText(cell ? cell->text() : QString());
        txtEdit->selectAll();
    } else {
        txtEdit->setText(typed);
        txtEdit->setCursorPosition(typed.size());
    }
    // The order matters: a disabled widget cannot take the focus, so the editor is enabled first.
    txtEdit->setEnabled(true);
    txtEdit->setFocus();
    return true;
}

void frmCDRip::EndEdit(bool commit) {
    if (editRow_ < 0)
        return;
    const int row = editRow_;
    // Cleared before the editor is disabled, because disabling the focused box takes its focus
    // away and the event filter then calls EndEdit(true) again. That inner call finds -1 and
    // returns; otherwise Escape would still save the typed text.
    editRow_ = -1;
    if (commit && row < grdTracks->rowCount()) {
        if (QTableWidgetItem* cell = grdTracks->item(row, kColName))
            cell->setText(txtEdit->text());
    }
    txtEdit->setEnabled(false);
}

bool frmCDRip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtEdit) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                // The row is noted first because EndEdit resets editRow_. Enter then moves to the
                // next name, so a list can be renamed downwards; on the last row the current cell
                // stays where it is.
                const int row = editRow_;
                EndEdit(true);
                if (row >= 0 && row + 1 < grdTracks->rowCount())
                    grdTracks->setCurrentCell(row + 1, kColName);
                return true;
            }
            if (key->key() == Qt::Key_Escape) {
                EndEdit(false);
                return true;
            }
        } else if (event->type() == QEvent::FocusOut) {
            // a click elsewhere keeps what was typed, as Enter does; only Escape drops it
            EndEdit(true);
        }
    } else if (watched == grdTracks && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const int row = grdTracks->currentRow(), column = grdTracks->currentColumn();
        // Space toggles the tick just as a click does, so tracks can be chosen from the keyboard
        // alone.
        if (column == kColSelected && key->key() == Qt::Key_Space) {
            EditCell(row, column);
            return true;
        }
        if (column == kColName) {
            const QString t = key->text();
            if (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                EditCell(row, column);
                return true;
            }
            // Typing a printable character on a name starts the rename with it. Control characters
            // do not: Backspace (8) fails the test against 32, and Delete (127) is not printable.
            if (!t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).isPrint()) {
                EditCell(row, column, t);
                return true;
            }
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

// --- the lookup of the disc's names

bool frmCDRip::LookupRunning() const {
    // Covers the whole sequence of sources, including the time a match window is open, whereas
    // lookup_->Running() speaks for the CDDB part alone.
    return namesLookup_;
}

void frmCDRip::EnableLookup() {
    // The button follows four conditions, so this is called again after a change to one of them. A
    // query equal to kNoDiscQuery describes no disc and cannot be sent.
    cmdQueryCDDB->setEnabled(!job_ && !namesLookup_ && !txtCDDBQuery_.isEmpty() &&
                             txtCDDBQuery_ != QLatin1String(cdrip::kNoDiscQuery));
}

void frmCDRip::ShowNamesSource(const QString& source) {
    // The source is remembered apart from the label, because QueryCDDB overwrites the label with
    // its progress text and EndLookup puts the remembered source back.
    namesSource_ = source;
    lblNamesSource->setText(source.isEmpty() ? QString() : tr("来源：%1").arg(source));
    lblNamesSource->setToolTip(source.isEmpty() ? QString()
                                                : Text(Message(MessageCode::NamesFrom, {source})));
}

void frmCDRip::QueryCDDB() {
    if (job_ || namesLookup_ || !toc_ || txtCDDBQuery_.isEmpty() ||
        txtCDDBQuery_ == QLatin1String(cdrip::kNoDiscQuery))
        return; // one lookup at a time
    // The flag is set before EnableLookup, which reads it to grey the button. The list of sources
    // is copied here, so a settings change during the lookup does not alter its order.
    namesLookup_ = true;
    sourcesLeft_ = LoadNameLookupSettings(GeneralIni()).sources;
    sourceNotes_.clear();
    EnableLookup();
    lblNamesSource->setText(tr("正在查询…"));
    AskNextSource();
}

// Takes one source off the queue and asks it. A source that finds nothing, or fails, leaves a note
// and leads back here, until a source answers or the queue is empty.
void frmCDRip::AskNextSource() {
    if (sourcesLeft_.isEmpty()) {
        // no source knows the disc: the names stay, and the box says why
        LookupResult none;
        QStringList texts;
        // nothingFound holds only if at least one source answered and each of them said it does
        // not know the disc. With one such answer and one failed request it is false, and
        // EndLookup shows the warning icon instead of the information one.
        bool notFound = true;
        for (const SourceNote& n : sourceNotes_) {
            texts << n.text;
            notFound = notFound && n.notFound;
        }
        none.nothingFound = notFound && !sourceNotes_.empty();
        none.message = texts.join(u'\n');
        EndLookup(none);
        return;
    }
    const QString source = sourcesLeft_.takeFirst();
    // The CDDB client answers through OnMatches and OnLookupFinished. A source with another name
    // is asked as MusicBrainz, on a thread of its own.
    if (source == kSourceCddb) {
        lookup_->Start(txtCDDBQuery_);
        return;
    }
    const NameLookupSettings settings = LoadNameLookupSettings(GeneralIni());
    MbQuery q;
    q.server = settings.musicBrainzServer;
    q.discId = cdrip::MusicBrainzDiscId(*toc_);
    q.toc = cdrip::MusicBrainzToc(*toc_);
    q.trackCount = toc_->EntryCount();
    q.timeoutMs = m_cFreeDb->TimeoutMs;
    // The query is copied into the thread, so the request does not depend on toc_ or the widgets.
    // The returned function runs back on this thread, where OnReleases may change the grid.
    StartDiscWork(namesWork_, [this, q](const convert::StopFlag& stop) -> std::function<void()> {
        MbAnswer answer = FetchMusicBrainz(q, &stop);
        return [this, answer = std::move(answer)] { OnReleases(answer); };
    });
}

void frmCDRip::OnReleases(const MbAnswer& answer) {
    // An answer for a lookup that has already ended is dropped, so it cannot alter names the user
    // now sees as final.
    if (!namesLookup_)
        return;
    if (answer.kind != MbAnswer::Kind::Found) {
        sourceNotes_.push_back({Text(answer.note), answer.kind == MbAnswer::Kind::NotFound});
        AskNextSource();
        return;
    }
    // A single release is taken without a question; the window is opened for a real choice.
    if (answer.releases.size() == 1) {
        TakeRelease(answer.releases.front());
        return;
    }
    auto* dlg = new frmSelectMatch(answer.releases, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    matchWindow_ = dlg;
    // The releases are copied into the handler because the answer is gone by the time the user
    // decides. open() below returns at once, and the lookup stays running until this handler has
    // been called.
    connect(dlg, &QDialog::finished, this, [this, dlg, releases = answer.releases] {
        if (matchWindow_ == dlg)
            matchWindow_ = nullptr;
        // The choice counts from 1: the second release arrives as 2 and is element 1. A 0 means
        // cancelled, and that ends the lookup without asking the remaining sources.
        const int chosen = dlg->SelectedMatch();
        if (chosen >= 1 && chosen <= int(releases.size())) {
            TakeRelease(releases[size_t(chosen - 1)]);
        } else {
            LookupResult cancelled;
            cancelled.cancelled = true;
            EndLookup(cancelled);
        }
    });
    dlg->open();
}

// Writes a release's names into the boxes and the grid and keeps the release for the rip. The rows
// are first read from the grid, so a name that ApplyRelease leaves alone is written back
// unchanged.
void frmCDRip::TakeRelease(const MbRelease& release) {
    RipSettings names;
    std::vector<TrackRow> rows;
    for (int r = 0; r < grdTracks->rowCount(); ++r)
        rows.push_back(TrackRow{true, grdTracks->item(r, kColTrack)->text().toInt(),
                                grdTracks->item(r, kColName)->text(), QString()});
    ApplyRelease(release, names, rows);
    txtArtist->setText(names.artist);
    txtAlbum->setText(names.album);
    // A release without a genre leaves the category as it is, so a value typed by the user or
    // taken from the disc is not wiped.
    if (!release.genre.isEmpty())
        txtCategory->setText(names.genre);
    year_ = names.year;
    for (size_t r = 0; r < rows.size(); ++r)
        if (QTableWidgetItem* cell = grdTracks->item(int(r), kColName)) {
            cell->setText(rows[r].name);
            // An empty value removes the artist an earlier source had set for this track; without
            // that, StartRip would pick the old one up.
            cell->setData(kTrackArtistRole, rows[r].artist.isEmpty() ? QVariant() : QVariant(rows[r].artist));
        }
    release_ = release;
    LookupResult found;
    found.ok = true;
    found.artist = names.artist;
    found.album = names.album;
    found.category = names.genre;
    found.discId = release.id;
    // The hidden track has number 0 and is left out, so the first title reported belongs to track
    // 1.
    for (const TrackRow& row : rows)
        if (row.trackNumber >= 1)
            found.titles.push_back(row.name);
    // Has to come before EndLookup, which shows whatever source was remembered last.
    ShowNamesSource(QStringLiteral("MusicBrainz"));
    EndLookup(found);
}

// The common end of a lookup, whether it found names, failed or was cancelled. The flag and the
// queue are cleared before the button is updated and the signal sent, so a receiver can start the
// next lookup. A cancelled lookup shows no box, and neither does a failure without a message.
void frmCDRip::EndLookup(const LookupResult& result) {
    CloseMatchWindow();
    namesLookup_ = false;
    sourcesLeft_.clear();
    ShowNamesSource(namesSource_);
    if (!result.ok && !result.cancelled && !result.message.isEmpty())
        Box(result.message, tr("信息"), result.nothingFound ? ui::kIconInformation : ui::kIconExclamation);
    EnableLookup();
    emit lookupFinished(result);
}

void frmCDRip::CloseMatchWindow() {
    if (matchWindow_) {
        // an abandoned lookup takes its question away
        frmSelectMatch* dlg = matchWindow_;
        matchWindow_ = nullptr;
        // Closing a dialog emits finished, and the handler would treat that as the user's cancel
        // and end the lookup a second time. It is disconnected first; the dialog then deletes
        // itself on close.
        disconnect(dlg, &QDialog::finished, this, nullptr);
        dlg->close();
    }
}

void frmCDRip::AbortLookup() {
    if (!namesLookup_)
        return;
    sourcesLeft_.clear();
    StopDiscWork(namesWork_); // the request sees the stop within 50 ms
    if (lookup_->Running()) {
        lookup_->Abort(); // finished follows at once, cancelled, and ends the lookup
        return;
    }
    // Reached when no CDDB request is running: a MusicBrainz request has just been stopped, or its
    // list of releases was open. No signal will report the end in that case, so it is reported
    // here.
    LookupResult cancelled;
    cancelled.cancelled = true;
    EndLookup(cancelled);
}

void frmCDRip::OnMatches(const cFreeDbQueryResponse& query) {
    auto* dlg = new frmSelectMatch(query, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    matchWindow_ = dlg;
    connect(dlg, &QDialog::finished, this, [this, dlg] {
        if (matchWindow_ == dlg)
            matchWindow_ = nullptr;
        // The answer goes back to the client unchanged, with 0 for a cancel. The grid changes only
        // when OnLookupFinished gets the result.
        lookup_->Choose(dlg->SelectedMatch());
    });
    dlg->open();
}

void frmCDRip::OnLookupFinished(const LookupResult& result) {
    CloseMatchWindow();
    if (result.ok) {
        txtArtist->setText(result.artist);
        txtAlbum->setText(result.album);
        txtCategory->setText(result.category);
        // titles beyond the last row have nowhere to go; a hidden track's row has none
        const int first = RowOfTrack(0) == 0 ? 1 : 0;
        // With a hidden track in row 0, first is 1, so the first title lands in row 1, the row of
        // track 1. Without one, it lands in row 0. The loop stops at whichever ends first, the
        // titles or the rows.
        for (int i = 0; i < static_cast<int>(result.titles.size()) && first + i < grdTracks->rowCount(); ++i)
            if (QTableWidgetItem* cell = grdTracks->item(first + i, kColName))
                cell->setText(result.titles[size_t(i)]);
        // the lookup's artist is the disc's: a disc image's track performers go
        for (int i = 0; i < grdTracks->rowCount(); ++i)
            if (QTableWidgetItem* cell = grdTracks->item(i, kColName))
                cell->setData(kTrackArtistRole, QVariant());
        // An earlier MusicBrainz release no longer fits these names. If it stayed, StartRip would
        // add its ids and cover to files named after the CDDB entry.
        release_.reset();
        ShowNamesSource(QStringLiteral("CDDB"));
        EndLookup(result);
        return;
    }
    // A cancel ends the whole lookup, while a failure below is noted and the next source is asked.
    if (result.cancelled || !namesLookup_) {
        EndLookup(result);
        return;
    }
    sourceNotes_.push_back({result.message, result.nothingFound});
    AskNextSource();
}

// --- the rip run

void frmCDRip::EnableControls(bool status) {
    // Called with false when a rip starts and with true from Finish. The commands that touch the
    // disc itself go through EnableDiscCommands, since they must also wait for the offset search
    // and the hidden-track check.
    cmbRip->setEnabled(status);
    fraOutFormat->SetControlsEnabled(status);
    cmbOutPath->setEnabled(status);
    cmbNewFloder->setEnabled(status);
    labOutPath->setReadOnly(!status);
    // the disc and its list may not change under a running rip
    EnableDiscCommands(status && !offsetWork_.running && !hiddenWork_.running);
    for (QCheckBox* option :
         {chkTestAndCopy, chkOverread, chkWriteLog, chkWriteCue, chkWriteM3u, chkSaveCover})
        option->setEnabled(status);
    cmbSelAll->setEnabled(status);
    cmbUnSelAll->setEnabled(status);
    cmbInvSel->setEnabled(status);
    cboNaming->setEnabled(status);
    chkSkipExisting->setEnabled(status);
    grdTracks->setEnabled(status);
    for (const char* key : {"ALL", "NONE", "INV", "FREEDB"})
        expGuide->SetItemEnabled(QLatin1String(key), status);
    // The batch bar says nothing new with a single track, so it appears from two tracks on.
    // runTracks_ must therefore be counted before this call.
    const bool many = !status && runTracks_ > 1;
    prgSelected->setVisible(many);
    lblBatch->setVisible(many);
    EnableLookup();
}

// WAV output uses one full-width bar. The other formats get two, so that the reading and the
// converting of a track can be followed separately; OnProgress decides which of them moves.
void frmCDRip::SetBarsForRoute(bool wav) {
    if (wav) {
        prgTrack->setGeometry(8, 120, kWholeBarWidth, 20);
        prgConvert->hide();
        prgTrack->raise();
    } else {
        prgTrack->setGeometry(8, 120, kTrackBarWidth, 20);
        prgConvert->setGeometry(8 + kTrackBarWidth, 120, kConvertBarWidth, 20);
        prgConvert->show();
        prgConvert->raise();
    }
}

// Checks the conditions from the cheapest up and leaves with a message at the first that fails, so
// the window is not locked for a rip that cannot begin. Then it gathers the settings, clears the
// old proof of the selected rows and starts the job. The job runs on after this method has
// returned.
void frmCDRip::StartRip() {
    if (job_ || offsetWork_.running || hiddenWork_.running)
        return; // one rip at a time, and nothing else reading the disc
    // A name still being typed is saved to the grid first, because the rows below are read from
    // there.
    EndEdit(true);
    if (grdTracks->rowCount() == 0) {
        Box(tr("没有可供您抓取的音轨"), tr("提醒"), ui::kIconInformation);
        return;
    }
    const int index = cboDrives->currentIndex();
    // Asks the drive again although the grid is filled, since the disc can have been taken out
    // after the last refresh.
    if (!toc_ || index < 0 || index >= drives_.DriveCount() || !drives_.Drive(index + 1).IsReady()) {
        // say why, and where a disc without a drive can come from
        const QString why =
            drives_.DriveCount() == 0 ? tr("没有找到光驱。") : tr("所选的光驱中没有可以抓取的CD。");
        Box(tr("%1\n请放入CD后点击“刷新”，或点击“打开映像”打开一个CUE文件或光盘映像。").arg(why), tr("提醒"),
            ui::kIconInformation);
        return;
    }
    const cdrip::CdDrive& drive = drives_.Drive(index + 1);
    std::vector<TrackRow> rows;
    for (int r = 0; r < grdTracks->rowCount(); ++r) {
        TrackRow row;
        row.selected = RowSelected(r);
        row.trackNumber = grdTracks->item(r, kColTrack)->text().toInt();
        row.name = grdTracks->item(r, kColName)->text();
        row.artist = grdTracks->item(r, kColName)->data(kTrackArtistRole).toString();
        rows.push_back(row);
    }
    // Counted here for the batch bar: EnableControls shows it by this number and OnItemFinished
    // divides by it.
    runTracks_ = 0;
    for (const TrackRow& r : rows)
        runTracks_ += r.selected ? 1 : 0;
    if (runTracks_ == 0) {
        Box(tr("您还没有选择要抓取的音轨"), tr("提醒"), ui::kIconInformation);
        return;
    }
    QString namingError;
    const QString naming = NamingTemplate(&namingError);
    // An empty template alone is no error, as it stands for the usual rule; the filled reason is
    // what marks a bad one. The choice is stored only after passing this test.
    if (!namingError.isEmpty()) {
        Box(tr("文件命名模板无效：%1").arg(namingError), tr("提醒"), ui::kIconExclamation);
        cboNaming->setFocus();
        return;
    }
    WriteIniValue(settings::kGeneral, kNamingKey, naming, GeneralIni());
    plugins_->SetSelectedPluginIndex(1);
    IWaveDataWriter* writer = plugins_->WaveWriter();
    if (!writer) {
        Box(tr("在抓取音轨的过程中出现错误: 没有可用的WAV写入插件"), QString(), ui::kIconExclamation);
        return;
    }
    // the server and the drive's name from the settings, the rest as the window shows it
    RipSettings settings;
    // Loads the stored values first; the assignments after it overwrite them with what the window
    // shows. Put later, this call could undo the user's choices.
    LoadSecureRipSettings(GeneralIni(), drive, settings);
    settings.readOffset = spnReadOffset->value();
    settings.testAndCopy = chkTestAndCopy->isChecked();
    settings.overread = chkOverread->isChecked();
    settings.writeLog = chkWriteLog->isChecked();
    settings.writeCue = chkWriteCue->isChecked();
    settings.writeM3u = chkWriteM3u->isChecked();
    settings.outputFolder = labOutPath->text();
    if (!settings.outputFolder.endsWith(QLatin1Char('/')))
        settings.outputFolder += QLatin1Char('/');
    settings.choice = fraOutFormat->Choice();
    settings.programFolder = ShellProgramFolder();
    settings.artist = txtArtist->text();
    settings.album = txtAlbum->text();
    settings.genre = txtCategory->text();
    settings.replayGain = fraOutFormat->ReplayGain();
    settings.id3v2Version =
        settings::Id3v2VersionFrom(ReadIniValue(settings::kTags, settings::kId3v2Version, GeneralIni()));
    settings.year = year_;
    settings.namesSource = namesSource_;
    ApplyCoverSettings(LoadNameLookupSettings(GeneralIni()), settings);
    // Set after ApplyCoverSettings, so the state of the check box wins over the stored one.
    settings.cover.saveFile = chkSaveCover->isChecked();
    if (release_) {
        // the release's ids, disc number and cover; the names are the boxes' as typed
        settings.discTags = ReleaseDiscTags(*release_);
        // The cover and the tags are tied to this exact release, and the source text now carries
        // its id in place of the plain name set above. Tags are found by track number and not by
        // row, as a hidden track shifts the rows.
        settings.cover.releaseId = release_->id;
        settings.namesSource = QStringLiteral("MusicBrainz release %1").arg(release_->id);
        for (TrackRow& row : rows)
            row.tags = ReleaseTrackTags(*release_, row.trackNumber);
    }
    settings.nameTemplate = naming;
    settings.skipExisting = chkSkipExisting->isChecked();

    // this run's proof replaces the last one's
    for (int r = 0; r < grdTracks->rowCount(); ++r)
        if (RowSelected(r))
            for (int col : {kColAccurateRip, kColQuality})
                if (QTableWidgetItem* cell = grdTracks->item(r, col)) {
                    // Rows that are not part of this run keep the proof of an earlier one.
                    // Removing the report also makes the quality column fall back to the standard
                    // painting.
                    cell->setText(QString());
                    cell->setToolTip(QString());
                    cell->setData(kTrackReportRole, QVariant());
                }
    lblInfo->clear();
    prgTrack->setValue(0);
    prgConvert->setValue(0);
    prgSelected->setValue(0);
    SetBarsForRoute(settings.choice.row == convert::kRowWAV);
    cmdCancel->setEnabled(true);
    fraRip->show();
    fraRip->raise();
    // The controls are locked before the job starts, so the grid and the disc cannot change under
    // it. Finish unlocks them again.
    EnableControls(false);
    StartRun(new convert::Job(RipWork(writer, *toc_, std::move(rows), settings), this));
}

void frmCDRip::CancelRip() {
    if (!job_)
        return;
    // This only asks the job to stop. job_ stays set until the job has really ended, so a new rip
    // cannot start before then, and the button is greyed against a second press.
    job_->Cancel();
    // the controls come back when the job has returned
    cmdCancel->setEnabled(false);
    prgTrack->setValue(0);
    prgConvert->setValue(0);
}

void frmCDRip::OnStatus(const sonvale::Message& text) {
    lblInfo->setText(Text(text));
}

void frmCDRip::OnProgress(const convert::JobProgress& p) {
    // Progress sent before the job noticed the cancel can still arrive. It is ignored, so the bars
    // CancelRip has set to 0 do not jump up again.
    if (job_ && job_->IsCancelled())
        return;
    // From stage 2 on the percentage belongs to the conversion, so the reading bar is held full.
    // Before that it belongs to the reading, and the conversion bar waits at 0.
    if (p.stage >= 2) {
        prgTrack->setValue(100); // the reading is done
        prgConvert->setValue(p.percent);
    } else {
        prgTrack->setValue(p.percent);
        prgConvert->setValue(0);
    }
    if (p.itemCount > 0)
        prgSelected->setValue(qRound(100.0 * p.item / p.itemCount));
}

void frmCDRip::OnMessage(const convert::JobMessage& m) {
    Box(Text(m.text), Text(m.title), ui::IconOf(m.kind));
}

void frmCDRip::OnItemFinished(int index, const convert::ItemResult& result) {
    ShowTrackProof(result.detail);
    prgTrack->setValue(0);
    prgConvert->setValue(0);
    // The index counts from 0, so one is added for the track just finished: index 2 of 4 tracks
    // gives 75. With no tracks counted the division is skipped.
    if (runTracks_ > 0)
        prgSelected->setValue(qRound(100.0 * (index + 1) / runTracks_));
}

void frmCDRip::OnFinished(const convert::JobOutcome& outcome) {
    // A run that has nothing to sum up yields no value here, and no box is shown.
    if (const auto summary = RipSummary(outcome))
        OnMessage(*summary);
    ToolWindow::OnFinished(outcome);
}

void frmCDRip::Finish(const convert::JobOutcome& outcome) {
    // The run is ended first because EnableControls finishes with EnableLookup, which looks at
    // job_ to decide about the lookup button.
    EndRun();
    prgTrack->setValue(0);
    prgConvert->setValue(0);
    fraRip->hide();
    EnableControls(true);
    // the proof lies right of the tracks' own columns: brought into view
    for (int r = 0; r < grdTracks->rowCount(); ++r)
        if (QTableWidgetItem* cell = grdTracks->item(r, kColQuality);
            cell && cell->data(kTrackReportRole).isValid()) {
            // Scrolls to the first row with a report and stops there; that may be a row whose
            // proof comes from an earlier run.
            grdTracks->scrollToItem(cell);
            break;
        }
    emit ripFinished(outcome);
}

void frmCDRip::Unload() {
    // Background work is stopped and waited for before the base class unloads the window. The
    // lookup goes through AbortLookup, because its CDDB request and an open match window have to
    // end along with its thread.
    StopDiscWork(offsetWork_);
    StopDiscWork(hiddenWork_);
    StopRun();
    AbortLookup();
    fraRip->hide();
    ToolWindow::Unload();
}

// --- the proof of a rip

int frmCDRip::RowOfTrack(int number) const {
    // Searches by the number shown, since a hidden track moves the others: track 5 is in row 4
    // without it and in row 5 with it. Empty cells are passed over because an empty text converts
    // to 0 and would be taken for the hidden track.
    for (int r = 0; r < grdTracks->rowCount(); ++r)
        if (const QTableWidgetItem* cell = grdTracks->item(r, kColTrack); cell && !cell->text().isEmpty())
            if (cell->text().toInt() == number)
                return r;
    return -1;
}

void frmCDRip::ShowTrackProof(const QVariant& report) {
    // The detail of a finished item holds a report just when its track was processed; other
    // contents leave the row as it is.
    if (!report.canConvert<RipTrackReport>())
        return; // skipped, cancelled, or a run that never began
    const RipTrackReport t = report.value<RipTrackReport>();
    const int row = RowOfTrack(t.number);
    if (row < 0)
        return;
    PaintRow(row); // makes the cells
    const QString tip = ProofTip(t);
    QTableWidgetItem* verdict = grdTracks->item(row, kColAccurateRip);
    verdict->setText(ProofText(t));
    // Red wins over green: a track the database confirms is still shown red if it is not exact.
    // Green needs both, and an exact track that the database does not know, or that was not
    // checked, keeps the normal colour.
    const bool contradicted = t.failed || !t.Exact() || t.ar.status == cdrip::ArStatus::NotAccurate;
    if (contradicted)
        verdict->setForeground(QColor(192, 0, 0));
    else if (t.ar.status == cdrip::ArStatus::Accurate)
        verdict->setForeground(QColor(0, 128, 0));
    else
        verdict->setForeground(QBrush());
    QTableWidgetItem* quality = grdTracks->item(row, kColQuality);
    // Both cells get the report and the same tip. The delegate draws the bar from the one in the
    // quality column, and Finish looks there for the row to scroll to.
    for (QTableWidgetItem* cell : {verdict, quality}) {
        cell->setData(kTrackReportRole, report);
        cell->setToolTip(tip);
    }
}

// --- the read offset and the options

void frmCDRip::ShowReadOffset() {
    const int index = cboDrives->currentIndex();
    // Starts from the state for no drive. An image has no offset of its own, so the box shows 0
    // and is locked; a real drive gets the value stored under its identity, or 0 if there is none.
    driveIdentity_.clear();
    offsetEditable_ = false;
    if (index >= 0 && index < drives_.DriveCount() && !drives_.Drive(index + 1).Source().image) {
        offsetEditable_ = true;
        driveIdentity_ = drives_.Drive(index + 1).Identity();
    }
    // Without the blocker, showing the value would count as a change by the user and be stored for
    // the drive straight away.
    const QSignalBlocker quiet(spnReadOffset);
    spnReadOffset->setValue(offsetEditable_ ? StoredReadOffset(GeneralIni(), driveIdentity_).value_or(0) : 0);
    // The drive box serves as the sign that the disc commands are free. While they are locked by
    // running work, the offset stays locked too.
    spnReadOffset->setEnabled(offsetEditable_ && cboDrives->isEnabled());
}

void frmCDRip::LoadRipOptions() {
    RipSettings options;
    LoadSecureRipOptions(GeneralIni(), options);
    chkTestAndCopy->setChecked(options.testAndCopy);
    chkOverread->setChecked(options.overread);
    chkWriteLog->setChecked(options.writeLog);
    chkWriteCue->setChecked(options.writeCue);
    chkWriteM3u->setChecked(options.writeM3u);
    chkSaveCover->setChecked(LoadNameLookupSettings(GeneralIni()).saveCover);
}

void frmCDRip::StoreRipOptions() {
    RipSettings options;
    options.testAndCopy = chkTestAndCopy->isChecked();
    options.overread = chkOverread->isChecked();
    options.writeLog = chkWriteLog->isChecked();
    options.writeCue = chkWriteCue->isChecked();
    options.writeM3u = chkWriteM3u->isChecked();
    StoreSecureRipOptions(GeneralIni(), options);
    // The cover option lives with the lookup settings. They are loaded whole and written back with
    // that one value changed, so the others survive, and nothing is written if it is the same.
    NameLookupSettings lookup = LoadNameLookupSettings(GeneralIni());
    if (lookup.saveCover != chkSaveCover->isChecked()) {
        lookup.saveCover = chkSaveCover->isChecked();
        StoreNameLookupSettings(GeneralIni(), lookup);
    }
}

void frmCDRip::EnableDiscCommands(bool free) {
    for (QWidget* c :
         std::initializer_list<QWidget*>{cboDrives, cmdRefresh, cmdOpenImage, cmdFindOffset, cmbRip})
        c->setEnabled(free);
    // The offset box needs a real drive as well as free commands, so unlocking the commands does
    // not open it for an image.
    spnReadOffset->setEnabled(free && offsetEditable_);
    for (const char* key : {"REFRESH", "OPENIMAGE", "RIP"})
        expGuide->SetItemEnabled(QLatin1String(key), free);
}

// --- work on the disc off this thread

void frmCDRip::StartDiscWork(DiscWork& work,
                             std::function<std::function<void()>(const convert::StopFlag&)> body) {
    // An earlier run is stopped and joined first; assigning to a std::thread that is still
    // joinable would end the program. The work object must outlive the thread, which holds a
    // reference to it, and that is why the destructor stops its work.
    StopDiscWork(work);
    // The number ties a result to its run. If this run gets 2, StopDiscWork raises the counter to
    // 3, and a result already queued with 2 is discarded when it arrives.
    const int generation = ++work.generation;
    // Each run gets its own flag, shared with its thread, so setting up a new run cannot clear the
    // stop of an older one.
    work.stop = std::make_shared<convert::StopFlag>(false);
    work.running = true;
    // The body runs on the thread and touches no widget; what it returns runs here.
    work.thread = std::thread([this, &work, generation, body = std::move(body), stop = work.stop] {
        std::function<void()> then = body(*stop);
        // The call is queued to the window's thread, so the result may touch widgets there. If the
        // window is destroyed first, Qt drops the call.
        QMetaObject::invokeMethod(
            this,
            [&work, generation, then = std::move(then)] {
                if (work.generation != generation)
                    return; // stopped or replaced since
                if (work.thread.joinable())
                    work.thread.join(); // its last act was to post this
                // Cleared before the result is handled, because the handler may start new work on
                // the same object, as OnReleases does when it asks the next source, or test the
                // flag to decide which commands are free.
                work.running = false;
                then();
            },
            Qt::QueuedConnection);
    });
}

void frmCDRip::StopDiscWork(DiscWork& work) {
    // Blocks the calling thread until the work has returned. With nothing started, the flag and
    // the thread are both skipped, so the call is harmless before the first run.
    if (work.stop)
        *work.stop = true;
    // A database request in flight ends within its time limit, the offset search between tracks
    // and the hidden-track check when it has read the region before track 1.
    if (work.thread.joinable())
        work.thread.join();
    work.running = false;
    // The thread may have posted its result just before it was joined. Raising the number makes
    // that queued call return without acting.
    ++work.generation;
}

// --- the hidden track

void frmCDRip::CheckHiddenTrack() {
    // Most discs end here: without a region that could hide a track, nothing is read, and the
    // signal hiddenTrackChecked is not sent.
    if (!toc_ || !toc_->HiddenTrack())
        return;
    // reading the region before track 1 may take a drive a few seconds
    EnableDiscCommands(false);
    lblDiscNote->setText(tr("正在检查音轨 1 之前是否藏有声音……"));
    // The contents and the offset are copied on this thread, since the check must not read the
    // spin box or toc_ from its own. The stop flag is not used, so stopping this work waits for
    // the reading to finish.
    StartDiscWork(hiddenWork_,
                  [this, toc = *toc_, offset = spnReadOffset->value()](const convert::StopFlag&) {
                      const bool found = HasHiddenTrack(toc, offset);
                      return std::function<void()>([this, found] { HiddenTrackChecked(found); });
                  });
}

void frmCDRip::HiddenTrackChecked(bool found) {
    // Stays off if a rip is running by now; Finish switches the commands on in that case.
    EnableDiscCommands(!job_);
    lblDiscNote->clear();
    const std::optional<cdrip::CdTocEntry> hidden = toc_ ? toc_->HiddenTrack() : std::nullopt;
    // Three things are needed: sound was found, the disc still has such a region, and no row
    // carries number 0 yet, so the track is not listed twice.
    if (found && hidden && RowOfTrack(0) < 0) {
        if (editRow_ >= 0)
            ++editRow_; // the row being renamed moves down with the rest
        // Inserting at 0 moves the other rows down, so from here on a row is no longer its track
        // number minus one. The row is left unselected, and the user has to tick it to have it
        // ripped.
        AddTrackRow(*hidden, 0);
        grdTracks->item(0, kColName)->setText(tr("隐藏音轨"));
        SetRowSelected(0, false);
        // The text is kept because the offset search borrows the note line and puts it back
        // afterwards. At 75 sectors a second, a region of 1500 sectors is reported as 20.0
        // seconds.
        hiddenNote_ = tr("音轨 1 之前藏有 %1 秒的声音（隐藏音轨）：勾选“隐藏音轨”一行就把它抓成音轨 0。")
                          .arg(hidden->SectorCount() / double(cdrip::kSectorsPerSecond), 0, 'f', 1);
        lblDiscNote->setText(hiddenNote_);
    }
    emit hiddenTrackChecked(found);
}

// --- the read offset search

void frmCDRip::DetectReadOffset() {
    // The search reads the same disc as a rip or a hidden-track check, so it waits for neither and
    // simply does not start beside them.
    if (job_ || offsetWork_.running || hiddenWork_.running)
        return;
    if (!toc_ || toc_->EntryCount() == 0) {
        Box(tr("没有可以检测偏移的CD。\n请放入一张CD后点击“刷新”，或打开一个光盘映像。"), tr("检测偏移"),
            ui::kIconInformation);
        return;
    }
    EndEdit(true);
    AbortLookup();
    // the server as the command line asks it: the one set, else the public one
    const QString server = AccurateRipServerFor(GeneralIni(), cdrip::DiscSource{});
    EnableDiscCommands(false);
    lblDiscNote->setText(tr("正在检测读取偏移……"));
    // The contents and the server name are copied into the thread. The request comes first, with a
    // limit of 15 seconds, and tracks are read only if the database knows the disc and no stop was
    // asked for. Otherwise search stays without an offset, and OffsetSearched picks its message by
    // the kind of answer.
    StartDiscWork(offsetWork_, [this, toc = *toc_, server](const convert::StopFlag& stop) {
        const cdrip::AccurateRipDisc ids = AccurateRipIdsOf(toc);
        const AccurateRipAnswer answer = FetchAccurateRip(ids, server, 15000, &stop); // closing does not wait
        OffsetSearch search;
        if (answer.kind == AccurateRipAnswer::Kind::Found && !stop)
            search = FindReadOffset(toc, ids, answer.pressings, kOffsetSearchRange, &stop);
        return std::function<void()>([this, answer, search] { OffsetSearched(answer, search); });
    });
}

void frmCDRip::OffsetSearched(const AccurateRipAnswer& answer, const OffsetSearch& search) {
    EnableDiscCommands(true);
    // The progress note gives way to the hidden-track note it had covered, or to an empty line if
    // there was none.
    lblDiscNote->setText(hiddenNote_);
    const QString title = tr("检测偏移");
    if (search.offset) {
        const int offset = *search.offset;
        {
            // The blocker keeps the box from storing the value by itself. The one write is the
            // explicit one below, made when the drive has an identity.
            const QSignalBlocker quiet(spnReadOffset);
            spnReadOffset->setValue(offset);
        }
        // The sign is always written, so 30 reads +30 and cannot be mistaken for a value whose
        // minus was lost.
        QString text = tr("读取偏移：%1 采样（%2 条音轨吻合）")
                           .arg(QString::asprintf("%+d", offset))
                           .arg(search.tracksMatched);
        // Three cases follow: a drive with an identity has the offset stored for later rips, an
        // image never stores it, and a drive that reports no model keeps it in the box. In the
        // last two it is lost with the next refresh, which sets the box anew.
        if (!driveIdentity_.isEmpty()) {
            StoreReadOffset(GeneralIni(), driveIdentity_, offset);
            text += u'\n' + tr("已为光驱 %1 保存，以后抓取时使用。").arg(driveIdentity_);
        } else if (!offsetEditable_) {
            text += u'\n' + tr("映像没有光驱，这个偏移不保存，只用于这次抓取。");
        } else {
            text += u'\n' + tr("这个光驱没有报出型号，偏移只用于这次抓取。");
        }
        Box(text, title, ui::kIconInformation);
    } else if (answer.kind == AccurateRipAnswer::Kind::NotInDatabase) {
        Box(tr("AccurateRip数据库中没有这张CD，无法用它检测偏移。\n请换一张数据库中有的CD（常见的"
               "正版CD）再试。"),
            title, ui::kIconInformation);
    } else if (answer.kind == AccurateRipAnswer::Kind::Failed) {
        Box(tr("没有得到AccurateRip数据库的回答，无法检测偏移：\n%1").arg(Text(answer.note)), title,
            ui::kIconExclamation);
    } else {
        // The database knew the disc, but no offset in the range searched was accepted. The counts
        // of tracks tried and matched show how near the search came.
        Box(tr("在 ±%1 采样之内没有找到与数据库吻合的读取偏移（试了 %2 条音轨，最多 %3 条吻合）。")
                .arg(kOffsetSearchRange)
                .arg(search.tracksTried)
                .arg(search.tracksMatched),
            title, ui::kIconExclamation);
    }
    // Sent after each of the outcomes above, so a listener learns that the search is over even if
    // it found nothing.
    emit offsetSearchFinished();
}

} // namespace sonvale
