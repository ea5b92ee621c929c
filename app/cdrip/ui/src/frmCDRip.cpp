#include "sonvale/cdrip/ui/frmCDRip.h"

#include "brelkit/ClsDialogBox.h"
#include "sonvale/cdrip/CueSheet.h"
#include "sonvale/cdrip/ui/frmSelectMatch.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/ripper/DiscChoice.h"
#include "sonvale/ripper/PluginManager.h"
#include "sonvale/ripper/RipRun.h"
#include "sonvale/ripper/TrackRows.h"
#include "sonvale/text/Text.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/MessageIcon.h"
#include "sonvale/ui/Navigation.h"
#include "sonvale/ui/OutputFormatPanel.h"
#include "sonvale/ui/Shell.h"
#include "sonvale/ui/TaskBar.h"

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
#include <QTableWidget>

#include <cmath>
#include <stdexcept>

namespace sonvale {

namespace {

// Bar widths: 4785 and 2720 twips side by side, 7505 twips for the WAV route.
constexpr int kTrackBarWidth = 319;
constexpr int kConvertBarWidth = 181;
constexpr int kWholeBarWidth = 500;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, const QString& tip) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(tip);
    return b;
}

// Weight w of 255 of the highlight over the background, per channel, halves to even.
QColor Blend(const QColor& highlight, const QColor& background, int w) {
    auto mix = [w](int h, int b) {
        return static_cast<int>(std::nearbyint(w * h / 255.0 + (255 - w) * b / 255.0));
    };
    return QColor(mix(highlight.red(), background.red()), mix(highlight.green(), background.green()),
                  mix(highlight.blue(), background.blue()));
}

// The usual rule's entry of the naming list, and where the choice is kept.
const QString kUsualNaming = QStringLiteral("艺术家/专辑/标题 (默认)");
const QString kNamingKey = QStringLiteral("RipNaming");

} // namespace

QString frmCDRip::NamingTemplate(QString* why) const {
    const QString text = cboNaming->currentText().trimmed();
    if (text.isEmpty() || text == kUsualNaming)
        return {};
    return ValidNameTemplate(text, why) ? text : QString();
}

frmCDRip::frmCDRip() : ToolWindow(kToolCDRip, QStringLiteral("Sonvale 5.0 - CD抓轨"), 860, 600) {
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
    connect(cboDrives, &QComboBox::activated, this, &frmCDRip::RefreshTracks);
    connect(cmbSelAll, &QPushButton::clicked, this, &frmCDRip::SelectAll);
    connect(cmbUnSelAll, &QPushButton::clicked, this, &frmCDRip::SelectNone);
    connect(cmbInvSel, &QPushButton::clicked, this, &frmCDRip::InvertSelection);
    connect(cmdQueryCDDB, &QPushButton::clicked, this, &frmCDRip::QueryCDDB);
    connect(cmbRip, &QPushButton::clicked, this, &frmCDRip::StartRip);

    SkinForm(this, true);

    ChainTabOrder({expGuide,    cboDrives,    cmdRefresh,   txtArtist,       txtAlbum,
                   txtCategory, txtEdit,      cboNaming,    cmbSelAll,       cmbUnSelAll,
                   cmbInvSel,   cmdQueryCDDB, grdTracks,    cmdCancel,       fraOutFormat,
                   labOutPath,  cmbOutPath,   cmbNewFloder, chkSkipExisting, cmbRip});
    SetFollow(expGuide, kFollowHeight);
    SetFollow(cmdRefresh, kFollowRight);
    SetFollow(cmdQueryCDDB, kFollowRight);
    SetFollow(grdTracks, kFollowAll);
    SetFollow(fraRip, kFollowAll);
    SetFollow(fraOutFormat, kFollowBottomWidth);
    SetFollow(cmbRip, kFollowBottomRight);
    MakeResizable(QSize(640, 440));
    grdTracks->setFocus();
    if (!plugins_->AddPlugin(kWavWriterProgId))
        qWarning("frmCDRip: the WAV writer plug-in is missing");
    FillDrives();
}

void frmCDRip::BuildTaskBar(const QRect& c) {
    // the navigation bar
    fraNavigation->hide();
    expGuide = new ui::TaskBar(this);
    expGuide->setGeometry(c.left() + 8, c.top() + 8, 200, c.height() - 16);
    expGuide->setUpdatesEnabled(false);
    const QColor light(201, 218, 245), dark(24, 85, 196), text(Qt::white), hover(107, 153, 237);
    auto group = [&](const char* key, const QString& title, const QString& description) {
        expGuide->AddGroup(QLatin1String(key), title, description);
        expGuide->SetGroupColours(QLatin1String(key), light, dark, text, hover);
    };
    auto item = [&](const char* groupKey, const char* key, const QString& title, const QString& description) {
        expGuide->AddItem(QLatin1String(groupKey), QLatin1String(key), title, description);
    };
    group("TOOLS", QStringLiteral("工具导航"), QStringLiteral("Sonvale 5.0的工具家族"));
    item("TOOLS", "CONVERT", QStringLiteral("全能音频转换"),
         QStringLiteral("音频格式转换工具，支持众多流行格式。"));
    item("TOOLS", "MP3COMPRESS", QStringLiteral("音乐减肥"),
         QStringLiteral("给您的MP3、WMA等格式减肥，让您的手机、播放器装的更多"));
    group("TRACK", QStringLiteral("音轨操作"), QStringLiteral("可以对音轨进行的操作"));
    item("TRACK", "REFRESH", QStringLiteral("刷新音轨列表"), QStringLiteral("刷新当前光驱下的音轨列表"));
    item("TRACK", "OPENIMAGE", QStringLiteral("打开CUE或光盘映像"),
         QStringLiteral("把CUE文件或光盘映像(CUE/BIN、TOC、NRG)当作光驱打开，抓取其中的音轨"));
    item("TRACK", "ALL", QStringLiteral("全选音轨"), QStringLiteral("选择全部的音轨"));
    item("TRACK", "NONE", QStringLiteral("清空选择"), QStringLiteral("清空所有选择的音轨"));
    item("TRACK", "INV", QStringLiteral("反选音轨"), QStringLiteral("反向选择当前选定的音轨"));
    item("TRACK", "FREEDB", QStringLiteral("从FreeDB获取唱片信息"),
         QStringLiteral(
             "从FreeDB数据库获取唱片信息，请确认您已经连接互联网，防火墙已经允许Sonvale访问网络。"));
    group("DO", QStringLiteral("任务"), QStringLiteral("您可以进行的关键操作"));
    item("DO", "RIP", QStringLiteral("抓取选定音轨"), QStringLiteral("开始抓取您选择的音轨"));
    item("DO", "OPENOUT", QStringLiteral("打开输出文件夹"), QStringLiteral("在文件管理器中打开输出文件夹"));
    item("DO", "MAIN", QStringLiteral("主界面"), QStringLiteral("返回Sonvale 5.0的主界面"));
    item("DO", "EXIT", QStringLiteral("退出"), QStringLiteral("退出Sonvale"));
    item("DO", "HELP", QStringLiteral("帮助"), QStringLiteral("遇到什么问题，请参见帮助中心"));
    item("DO", "WEB", QStringLiteral("访问网站"), QStringLiteral("Sonvale主题网站"));
    expGuide->setUpdatesEnabled(true);
    connect(expGuide, &ui::TaskBar::itemClicked, this, &frmCDRip::TaskItem);
}

QRect frmCDRip::BuildTrackSelection(const QRect& c, int left, int width, int formatTop) {
    // "音轨选择": drive, disc names, selection commands and the grid
    fraWork->setTitle(QStringLiteral("音轨选择"));
    fraWork->setGeometry(left, c.top() + 8, width, formatTop - 8 - (c.top() + 8));
    lblWorkNote->hide();
    // a longer (translated) caption takes its room; the box beside it gives it up
    auto label = [this](const QString& t, int x, int y, int w) {
        auto* l = new QLabel(t, fraWork);
        l->setGeometry(x, y, CaptionWidth(l, w), 22);
        return l;
    };
    auto after = [](const QLabel* l) { return l->x() + l->width(); };
    QLabel* lblDrives = label(QStringLiteral("光驱(&D)"), 10, 24, 56);
    cboDrives = new QComboBox(fraWork);
    cboDrives->setObjectName(QStringLiteral("cboDrives"));
    cboDrives->setGeometry(after(lblDrives), 24, width - 96 - 86 - after(lblDrives), 22);
    cmdOpenImage = MakeButton(fraWork, "cmdOpenImage", QStringLiteral("打开映像"),
                              QStringLiteral("打开CUE文件或光盘映像(CUE/BIN、TOC、NRG)，当作光驱使用"));
    cmdOpenImage->setGeometry(width - 88 - 86, 23, 80, 24);
    cmdRefresh = MakeButton(fraWork, "cmdRefresh", QStringLiteral("刷新"),
                            QStringLiteral("刷新当前驱动器中CD的音轨列表"));
    cmdRefresh->setGeometry(width - 88, 23, 78, 24);
    const int third = (width - 20) / 3;
    auto box = [this](const char* name, int x, int y, int w) {
        auto* e = new QLineEdit(fraWork);
        e->setObjectName(QLatin1String(name));
        e->setGeometry(x, y, w, 22);
        return e;
    };
    QLabel* lblArtist = label(QStringLiteral("艺术家(&T)"), 10, 52, 64);
    txtArtist = box("txtArtist", after(lblArtist), 52, 10 + third - 4 - after(lblArtist));
    QLabel* lblAlbum = label(QStringLiteral("专辑(&A)"), 10 + third, 52, 56);
    txtAlbum = box("txtAlbum", after(lblAlbum), 52, 10 + 2 * third - 4 - after(lblAlbum));
    QLabel* lblCategory = label(QStringLiteral("分类(&C)"), 10 + 2 * third, 52, 56);
    txtCategory = box("txtCategory", after(lblCategory), 52, 10 + 3 * third - after(lblCategory));
    // the file names: the usual rule or a template, beside the name editor (half the row each)
    const int half = (width - 84) / 2;
    QLabel* lblEdit = label(QStringLiteral("编辑名称"), 10, 80, 64);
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
    SetFollow(txtArtist, Follow{0, 0, share, 0});
    SetFollow(lblAlbum, Follow{share, 0, 0, 0});
    SetFollow(txtAlbum, Follow{share, 0, share, 0});
    SetFollow(lblCategory, Follow{2 * share, 0, 0, 0});
    SetFollow(txtCategory, Follow{2 * share, 0, share, 0});
    SetFollow(txtEdit, Follow{0, 0, 0.5, 0});
    txtEdit->setEnabled(false);
    txtEdit->installEventFilter(this);
    cmbSelAll = MakeButton(fraWork, "cmbSelAll", QStringLiteral("全选"), QStringLiteral("选择全部的音轨"));
    cmbUnSelAll =
        MakeButton(fraWork, "cmbUnSelAll", QStringLiteral("全不选"), QStringLiteral("一个音轨也不选"));
    cmbInvSel =
        MakeButton(fraWork, "cmbInvSel", QStringLiteral("反选"), QStringLiteral("反向选择当前所选音轨"));
    cmdQueryCDDB = MakeButton(fraWork, "cmdQueryCDDB", QStringLiteral("从FreeDB获取唱片信息"),
                              QStringLiteral("通过FreeDB获取这张唱片的曲目信息"));
    cmbSelAll->setGeometry(10, 108, 70, 24);
    cmbUnSelAll->setGeometry(84, 108, 70, 24);
    cmbInvSel->setGeometry(158, 108, 70, 24);
    cmdQueryCDDB->setGeometry(width - 170, 108, 160, 24);
    cmdQueryCDDB->setEnabled(false);
    QLabel* lblNaming = label(QStringLiteral("命名(&N)"), 74 + half + 8, 80, 52);
    cboNaming = new QComboBox(fraWork);
    cboNaming->setObjectName(QStringLiteral("cboNaming"));
    cboNaming->setEditable(true);
    cboNaming->setInsertPolicy(QComboBox::NoInsert);
    cboNaming->addItem(kUsualNaming);
    for (const char* t : {"%tracknumber% - %title%", "%albumartist%/%album%/%tracknumber% - %title%",
                          "%artist% - %title%", "%album%/%tracknumber% - %artist% - %title%"})
        cboNaming->addItem(QString::fromLatin1(t));
    cboNaming->setToolTip(
        QStringLiteral("文件的命名方式。可以选择或输入模板，字段：%tracknumber% %title% %artist% "
                       "%albumartist% %album% %year% %genre%"));
    cboNaming->setGeometry(after(lblNaming), 80, width - 10 - after(lblNaming), 22);
    SetBuddy(lblNaming, cboNaming);
    SetFollow(lblNaming, Follow{0.5, 0, 0, 0});
    SetFollow(cboNaming, Follow{0.5, 0, 0.5, 0});
    const QString stored = ReadIniValue(settings::kGeneral, kNamingKey, GeneralIni());
    if (!stored.isEmpty() && ValidNameTemplate(stored))
        cboNaming->setCurrentText(stored);

    const QRect gridRect(10, 138, width - 20, fraWork->height() - 146);
    grdTracks = new QTableWidget(0, 6, fraWork);
    grdTracks->setObjectName(QStringLiteral("grdTracks"));
    grdTracks->setGeometry(gridRect);
    grdTracks->setHorizontalHeaderLabels({QStringLiteral("选择"), QStringLiteral("曲目名称"),
                                          QStringLiteral("音轨编号"), QStringLiteral("起始时间"),
                                          QStringLiteral("音轨长度"), QStringLiteral("音轨大小 (MB)")});
    grdTracks->setFont(QFont(QStringLiteral("Tahoma"), 8));
    grdTracks->setFrameShape(QFrame::NoFrame);
    grdTracks->horizontalHeader()->setHighlightSections(false);
    grdTracks->verticalHeader()->hide();
    grdTracks->setColumnWidth(kColSelected, 45);
    grdTracks->setColumnWidth(kColName, 120);
    grdTracks->setColumnWidth(kColSize, 100);
    grdTracks->setEditTriggers(QAbstractItemView::NoEditTriggers); // names are edited in txtEdit
    grdTracks->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdTracks->setSelectionMode(QAbstractItemView::SingleSelection);
    const QPalette pal = QApplication::palette();
    const QColor gridHighlight = Blend(pal.color(QPalette::Highlight), pal.color(QPalette::Base), 96);
    grdTracks->setStyleSheet(QStringLiteral("QTableWidget{selection-background-color:%1;selection-color:%2;}")
                                 .arg(gridHighlight.name(), pal.color(QPalette::Text).name()));
    grdTracks->installEventFilter(this);
    // Tab leaves the grid; the arrows move inside it
    grdTracks->setTabKeyNavigation(false);
    grdTracks->setAccessibleName(QStringLiteral("音轨列表"));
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
    lblNote = new QLabel(QStringLiteral("Sonvale 5.0抓轨时采取安全模式，以保证音质为主，速度较平稳。"
                                        "抓取音轨时的速度还要取决于光盘和光驱的情况。"),
                         fraRip);
    lblNote->setGeometry(8, 56, gridRect.width() - 16, 40);
    lblNote->setWordWrap(true);
    lblNote->setStyleSheet(QStringLiteral("color:rgb(96,96,96);"));
    lblTrack = new QLabel(QStringLiteral("当前音轨进度"), fraRip);
    lblTrack->setGeometry(8, 100, 200, 18);
    prgTrack = MakeRunBar(fraRip, "prgTrack");
    prgConvert = MakeRunBar(fraRip, "prgConvert");
    lblBatch = new QLabel(QStringLiteral("批次进度"), fraRip);
    lblBatch->setGeometry(8, 148, 200, 18);
    prgSelected = MakeRunBar(fraRip, "prgSelected");
    prgSelected->setGeometry(8, 168, kWholeBarWidth, 20);
    cmdCancel = MakeButton(fraRip, "cmdCancel", QStringLiteral("取消"), QString());
    cmdCancel->setGeometry(8 + kWholeBarWidth - 80, 200, 80, 26);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCDRip::CancelRip);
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
    chkSkipExisting = new QCheckBox(QStringLiteral("跳过已存在的文件"), fraOutput);
    chkSkipExisting->setObjectName(QStringLiteral("chkSkipExisting"));
    chkSkipExisting->setToolTip(
        QStringLiteral("输出文件夹中已有同名的音轨文件时，不再抓取该音轨（用于继续上次未完成的抓取）"));
    chkSkipExisting->setGeometry(14, 54, outWidth - 28, 17);
    cmbRip = MakeButton(this, "cmbRip", QStringLiteral("开始抓取"),
                        QStringLiteral("开始抓取您选择的音轨到指定的文件格式"));
    cmbRip->setGeometry(left + width - 118, c.bottom() - 71, 118, 63);
    cmbRip->setStyleSheet(StartButtonStyle());

    cmbOutPath->setToolTip(QStringLiteral("选择存放抓取后的音乐文件的文件夹"));
    cmbNewFloder->setToolTip(QStringLiteral("在当前所选的输出文件夹下建立新的文件夹"));
}

frmCDRip::~frmCDRip() {
    StopRun();
    disconnect(lookup_, nullptr, this, nullptr);
    lookup_->Abort();
}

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
    static QStringList images;
    return images;
}

} // namespace

QStringList frmCDRip::SessionImages() {
    return SessionImageList();
}

namespace {

frmCDRip::ImagePicker& Picker() {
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
    const QString image = Picker()
                              ? Picker()(this)
                              : QFileDialog::getOpenFileName(
                                    this, QStringLiteral("打开CUE或光盘映像"), QString(),
                                    QStringLiteral("CUE或光盘映像 (*.cue *.toc *.nrg *.CUE *.TOC *.NRG);;"
                                                   "所有文件 (*)"));
    if (!image.isEmpty())
        OpenImage(image);
}

void frmCDRip::OpenImage(const QString& path) {
    if (job_)
        return;
    const QString image = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (!SessionImageList().contains(image))
        SessionImageList() << image;
    cboDrives->clear();
    drives_ = DriveListFromSettings(ShellProgramFolder(), SessionImageList());
    int chosen = -1;
    for (int i = 1; i <= drives_.DriveCount(); ++i) {
        cboDrives->addItem(Text(drives_.Drive(i).DriveName()));
        if (drives_.Drive(i).Source().image && drives_.Drive(i).Source().location == image)
            chosen = i - 1;
    }
    cboDrives->setCurrentIndex(chosen);
    RefreshTracks();
}

void frmCDRip::FillDrives() {
    cboDrives->clear();
    drives_ = DriveListFromSettings(ShellProgramFolder(), SessionImageList());
    for (int i = 1; i <= drives_.DriveCount(); ++i)
        cboDrives->addItem(Text(drives_.Drive(i).DriveName()));
    if (cboDrives->count() > 0)
        cboDrives->setCurrentIndex(0);
    RefreshTracks();
}

void frmCDRip::RefreshTracks() {
    if (job_)
        return;
    AbortLookup();
    EndEdit(false);
    // a new list each time, with the images of cdrip.ini (and those opened) as well
    drives_ = DriveListFromSettings(ShellProgramFolder(), SessionImageList());
    toc_.reset();
    const int index = cboDrives->currentIndex();
    const bool chosen = index >= 0 && index < drives_.DriveCount();
    auto noDisc = [this](const QString& why = QString()) {
        grdTracks->setRowCount(0);
        txtCDDBQuery_.clear();
        cmdQueryCDDB->setEnabled(false);
        Box(QStringLiteral("驱动器中没有CD。") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why),
            QStringLiteral("提示"), ui::kIconInformation);
    };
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
    grdTracks->setRowCount(0);
    txtCDDBQuery_.clear();
    if (!chosen) {
        grdTracks->setRowCount(1);
        grdTracks->setItem(0, kColName, new QTableWidgetItem(QStringLiteral("没有选择CD")));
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
            std::vector<TrackRow> rows = TrackRowsOf(*toc);
            ApplyDiscText(*toc, names, rows);
            txtArtist->setText(names.artist);
            txtAlbum->setText(names.album);
            txtCategory->setText(names.genre);
            year_ = names.year;
            for (size_t r = 0; r < rows.size() && int(r) < grdTracks->rowCount(); ++r) {
                grdTracks->item(int(r), kColName)->setText(rows[r].name);
                if (!rows[r].artist.isEmpty())
                    grdTracks->item(int(r), kColName)->setData(kTrackArtistRole, rows[r].artist);
            }
        } catch (const std::overflow_error&) {
            grdTracks->setRowCount(0);
            toc_.reset();
            Box(QStringLiteral("检测到超长轨道，不支持超长轨道的抓取"), QStringLiteral("信息"),
                ui::kIconInformation);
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
}

void frmCDRip::AddTrackRow(const cdrip::CdTocEntry& entry) {
    const double megabytes = entry.ByteSize() / 1048576.0; // may throw before the row exists
    const int row = grdTracks->rowCount();
    grdTracks->insertRow(row);
    auto* mark = new QTableWidgetItem;
    mark->setTextAlignment(Qt::AlignCenter);
    grdTracks->setItem(row, kColSelected, mark);
    grdTracks->setItem(
        row, kColName,
        new QTableWidgetItem(QStringLiteral("Track %1").arg(entry.Number(), 2, 10, QLatin1Char('0'))));
    const QStringList values{QString::number(entry.Number()), entry.StartText(), entry.LengthText(),
                             QString::number(megabytes, 'f', 2) + QStringLiteral(" MB")};
    for (int i = 0; i < values.size(); ++i) {
        auto* cell = new QTableWidgetItem(values[i]);
        cell->setForeground(QColor(128, 128, 128));
        grdTracks->setItem(row, kColTrack + i, cell);
    }
}

bool frmCDRip::RowSelected(int row) const {
    const QTableWidgetItem* mark = grdTracks->item(row, kColSelected);
    return mark && mark->data(Qt::UserRole).toInt() == -1;
}

void frmCDRip::SetRowSelected(int row, bool selected) {
    QTableWidgetItem* mark = grdTracks->item(row, kColSelected);
    if (!mark) {
        mark = new QTableWidgetItem;
        mark->setTextAlignment(Qt::AlignCenter);
        grdTracks->setItem(row, kColSelected, mark);
    }
    grdTracks->setUpdatesEnabled(false);
    mark->setData(Qt::UserRole, selected ? -1 : 0);
    mark->setText(selected ? QStringLiteral("✔") : QString());
    PaintRow(row);
    grdTracks->setUpdatesEnabled(true);
}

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

bool frmCDRip::EditCell(int row, int column, const QString& typed) {
    if (job_ || row < 0 || row >= grdTracks->rowCount())
        return false;
    if (column == kColSelected) {
        SetRowSelected(row, !RowSelected(row));
        return false;
    }
    if (column != kColName)
        return false;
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
    txtEdit->setEnabled(true);
    txtEdit->setFocus();
    return true;
}

void frmCDRip::EndEdit(bool commit) {
    if (editRow_ < 0)
        return;
    const int row = editRow_;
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
            if (!t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).isPrint()) {
                EditCell(row, column, t);
                return true;
            }
        }
    }
    return ToolWindow::eventFilter(watched, event);
}

// --- the CDDB lookup

bool frmCDRip::LookupRunning() const {
    return lookup_->Running();
}

void frmCDRip::EnableLookup() {
    cmdQueryCDDB->setEnabled(!job_ && !lookup_->Running() && !txtCDDBQuery_.isEmpty() &&
                             txtCDDBQuery_ != QLatin1String(cdrip::kNoDiscQuery));
}

void frmCDRip::QueryCDDB() {
    if (job_ || lookup_->Running() || txtCDDBQuery_.isEmpty() ||
        txtCDDBQuery_ == QLatin1String(cdrip::kNoDiscQuery))
        return; // one lookup at a time
    cmdQueryCDDB->setEnabled(false);
    lookup_->Start(txtCDDBQuery_);
}

void frmCDRip::AbortLookup() {
    if (lookup_->Running())
        lookup_->Abort(); // finished follows at once, cancelled
}

void frmCDRip::OnMatches(const cFreeDbQueryResponse& query) {
    auto* dlg = new frmSelectMatch(query, this);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    matchWindow_ = dlg;
    connect(dlg, &QDialog::finished, this, [this, dlg] {
        if (matchWindow_ == dlg)
            matchWindow_ = nullptr;
        lookup_->Choose(dlg->SelectedMatch());
    });
    dlg->open();
}

void frmCDRip::OnLookupFinished(const LookupResult& result) {
    if (matchWindow_) {
        // an aborted lookup takes its question away
        frmSelectMatch* dlg = matchWindow_;
        matchWindow_ = nullptr;
        disconnect(dlg, &QDialog::finished, this, nullptr);
        dlg->close();
    }
    if (result.ok) {
        txtArtist->setText(result.artist);
        txtAlbum->setText(result.album);
        txtCategory->setText(result.category);
        // titles beyond the last row have nowhere to go
        for (int i = 0; i < static_cast<int>(result.titles.size()) && i < grdTracks->rowCount(); ++i)
            if (QTableWidgetItem* cell = grdTracks->item(i, kColName))
                cell->setText(result.titles[size_t(i)]);
        // the lookup's artist is the disc's: a disc image's track performers go
        for (int i = 0; i < grdTracks->rowCount(); ++i)
            if (QTableWidgetItem* cell = grdTracks->item(i, kColName))
                cell->setData(kTrackArtistRole, QVariant());
    } else if (!result.cancelled && !result.message.isEmpty()) {
        Box(result.message, QStringLiteral("信息"),
            result.nothingFound ? ui::kIconInformation : ui::kIconExclamation);
    }
    EnableLookup();
    emit lookupFinished(result);
}

// --- the rip run

void frmCDRip::EnableControls(bool status) {
    cmbRip->setEnabled(status);
    fraOutFormat->SetControlsEnabled(status);
    cmbOutPath->setEnabled(status);
    cmbNewFloder->setEnabled(status);
    labOutPath->setReadOnly(!status);
    // the disc and its list may not change under a running rip
    cboDrives->setEnabled(status);
    cmdRefresh->setEnabled(status);
    cmdOpenImage->setEnabled(status);
    cmbSelAll->setEnabled(status);
    cmbUnSelAll->setEnabled(status);
    cmbInvSel->setEnabled(status);
    cboNaming->setEnabled(status);
    chkSkipExisting->setEnabled(status);
    grdTracks->setEnabled(status);
    for (const char* key : {"REFRESH", "OPENIMAGE", "ALL", "NONE", "INV", "FREEDB", "RIP"})
        expGuide->SetItemEnabled(QLatin1String(key), status);
    const bool many = !status && runTracks_ > 1;
    prgSelected->setVisible(many);
    lblBatch->setVisible(many);
    EnableLookup();
}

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

void frmCDRip::StartRip() {
    if (job_)
        return; // one rip at a time
    EndEdit(true);
    if (grdTracks->rowCount() == 0) {
        Box(QStringLiteral("没有可供您抓取的音轨"), QStringLiteral("提醒"), ui::kIconInformation);
        return;
    }
    const int index = cboDrives->currentIndex();
    if (!toc_ || index < 0 || index >= drives_.DriveCount() || !drives_.Drive(index + 1).IsReady()) {
        // say why, and where a disc without a drive can come from
        const QString why = drives_.DriveCount() == 0 ? QStringLiteral("没有找到光驱。")
                                                      : QStringLiteral("所选的光驱中没有可以抓取的CD。");
        Box(why + QStringLiteral("\n请放入CD后点击“刷新”，或点击“打开映像”打开一个CUE文件或光盘映像。"),
            QStringLiteral("提醒"), ui::kIconInformation);
        return;
    }
    std::vector<TrackRow> rows;
    for (int r = 0; r < grdTracks->rowCount(); ++r) {
        TrackRow row;
        row.selected = RowSelected(r);
        row.trackNumber = grdTracks->item(r, kColTrack)->text().toInt();
        row.name = grdTracks->item(r, kColName)->text();
        row.artist = grdTracks->item(r, kColName)->data(kTrackArtistRole).toString();
        rows.push_back(row);
    }
    runTracks_ = 0;
    for (const TrackRow& r : rows)
        runTracks_ += r.selected ? 1 : 0;
    if (runTracks_ == 0) {
        Box(QStringLiteral("您还没有选择要抓取的音轨"), QStringLiteral("提醒"), ui::kIconInformation);
        return;
    }
    QString namingError;
    const QString naming = NamingTemplate(&namingError);
    if (!namingError.isEmpty()) {
        Box(QStringLiteral("文件命名模板无效：") + namingError, QStringLiteral("提醒"), ui::kIconExclamation);
        cboNaming->setFocus();
        return;
    }
    WriteIniValue(settings::kGeneral, kNamingKey, naming, GeneralIni());
    plugins_->SetSelectedPluginIndex(1);
    IWaveDataWriter* writer = plugins_->WaveWriter();
    if (!writer) {
        Box(QStringLiteral("在抓取音轨的过程中出现错误: ") + QStringLiteral("没有可用的WAV写入插件"),
            QString(), ui::kIconExclamation);
        return;
    }
    RipSettings settings;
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
    settings.nameTemplate = naming;
    settings.skipExisting = chkSkipExisting->isChecked();

    lblInfo->clear();
    prgTrack->setValue(0);
    prgConvert->setValue(0);
    prgSelected->setValue(0);
    SetBarsForRoute(settings.choice.row == convert::kRowWAV);
    cmdCancel->setEnabled(true);
    fraRip->show();
    fraRip->raise();
    EnableControls(false);
    StartRun(new convert::Job(RipWork(writer, *toc_, std::move(rows), settings), this));
}

void frmCDRip::CancelRip() {
    if (!job_)
        return;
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
    if (job_ && job_->IsCancelled())
        return;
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

void frmCDRip::OnItemFinished(int index, const convert::ItemResult&) {
    prgTrack->setValue(0);
    prgConvert->setValue(0);
    if (runTracks_ > 0)
        prgSelected->setValue(qRound(100.0 * (index + 1) / runTracks_));
}

void frmCDRip::OnFinished(const convert::JobOutcome& outcome) {
    if (const auto summary = RipSummary(outcome))
        OnMessage(*summary);
    ToolWindow::OnFinished(outcome);
}

void frmCDRip::Finish(const convert::JobOutcome& outcome) {
    EndRun();
    prgTrack->setValue(0);
    prgConvert->setValue(0);
    fraRip->hide();
    EnableControls(true);
    emit ripFinished(outcome);
}

void frmCDRip::Unload() {
    StopRun();
    AbortLookup();
    fraRip->hide();
    ToolWindow::Unload();
}

} // namespace sonvale
