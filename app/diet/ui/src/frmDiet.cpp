/*
 * Leads the user through choosing files, an output format and a method, then converts the files
 * and compares their real sizes with a forecast. Page changes go through ShowStep, and reaching
 * the method page triggers the forecast, whose measuring runs on a background thread and is posted
 * back as one batch. StartDiet turns the list and choices into a request, keeps per-item lists of
 * row ids and projected sizes in the run's order, and hands the request to a Job. Item results
 * then fill the result list and running totals by index, and Finish turns these into the results
 * page. Widgets, the cache of measures and the run's counters are touched on the window's thread
 * alone, so none of them is locked.
 */
#include "sonvale/diet/ui/frmDiet.h"
#include "sonvale/text/Text.h"

#include "brelkit/ClsDialogBox.h"
#include "sonvale/common/Ini.h"
#include "sonvale/common/SettingsKeys.h"
#include "sonvale/diet/DietRun.h"
#include "sonvale/ui/FileListWidget.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/MessageIcon.h"
#include "sonvale/ui/OutputFolder.h"
#include "sonvale/ui/Shell.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace sonvale {

namespace {

// Holds the bare failure reason on column 0 of a result row, while the row's tooltip carries the
// same reason inside a longer sentence.
constexpr int kTipRole = Qt::UserRole + 1;

// Leaves a margin of 8 on both sides of the given width. The height of 4 is a default: the pages
// move the label down to 18 so that it clears the group box caption.
QLabel* Heading(const QString& text, QWidget* parent, int width) {
    auto* l = new QLabel(text, parent);
    l->setGeometry(8, 4, width - 16, 22);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// The order of the steps matters: the stack must exist before the pages are added to it, the
// navigation strip reads the stack's geometry, and ShowStep uses the strip's back button. The
// follow rules come last, once the widgets have their starting places.
frmDiet::frmDiet() : ToolWindow(kToolDiet, tr("Sonvale 5.0 - 音乐减肥"), 800, 560) {
    const QRect c = contentRect();
    const int left = fraWork->x(), width = c.right() - 8 - left;
    fraWork->setGeometry(left, c.top() + 8, width, c.height() - 16);
    lblWorkNote->setText(tr("将您的音乐文件变小，取得音质和大小的平衡。"));
    lblWorkNote->setGeometry(16, 22, width - 32, 20);

    // For a work frame of height H the pages are H - 104 high and start at 44, so their last row
    // is H - 61. The strip then begins 8 below that, at H - 53, and its buttons of 28 end at H -
    // 25.
    const int pageWidth = width - 20, pageHeight = fraWork->height() - 48 - 56;
    fraStep = new QStackedWidget(fraWork);
    fraStep->setObjectName(QStringLiteral("fraStep"));
    fraStep->setGeometry(10, 44, pageWidth, pageHeight);
    // the pages in their order (fraStep's index), then the progress panel and the strip under them
    BuildWelcomePage(pageWidth, pageHeight);
    BuildFileListPage(pageWidth, pageHeight);
    BuildOutputPage(pageWidth);
    BuildMethodPage(pageWidth, pageHeight);
    BuildResultsPage(pageWidth, pageHeight);
    BuildProgressPanel(pageWidth);
    BuildNavigationStrip(pageWidth);

    // Loaded once here, since both the projections and StartDiet's per-file forecast work from the
    // same rates.
    wmaRates_ = diet::LoadWmaRates(ShellProgramFolder());
    ShowStep(0);
    SkinForm(this, true);

    SetFollow(lblWorkNote, kFollowWidth);
    SetFollow(fraStep, kFollowAll);
    for (QPushButton* b : {cmdBack, cmdNext, cmdHome})
        SetFollow(b, kFollowBottom);
    SetFollow(cmdTitle, kFollowBottomRight);
    SetFollow(lblGuideTips, kFollowBottomWidth);
    SetFollow(lblDietingTip, kFollowBottomWidth);
    // the folder box was made before the page it sits on: Tab reaches it after the choices
    ChainTabOrder({optChoice[diet::kChoiceCount - 1], labOutPath, cmbOutPath, cmbNewFloder});
    MakeResizable(QSize(600, 420));
    cmdStartDiet->setFocus();
}

// A page's step number is simply its place in the order of calls, so adding or moving a page
// shifts the numbers tested in ShowStep and Next, and kProgressPage too. The stack takes ownership
// of the box.
QGroupBox* frmDiet::AddPage(const QString& caption) {
    auto* p = new QGroupBox(caption);
    fraStep->addWidget(p);
    return p;
}

void frmDiet::BuildWelcomePage(int pageWidth, int pageHeight) {
    // 0: welcome
    QGroupBox* welcome = AddPage(tr("欢迎使用Sonvale 5.0 - 音乐减肥"));
    auto* title = new QLabel(tr("欢迎您使用 Sonvale 5.0 音乐减肥功能！"), welcome);
    title->setObjectName(QStringLiteral("lblWelcomeTitle"));
    title->setGeometry(16, 24, pageWidth - 32, 24);
    auto* w1 = new QLabel(tr("Sonvale 5.0 - 音乐减肥 能够帮助您轻松调整手中的各种音频文件的文件尺寸，"
                             "让您在您的随身听、iPod、音乐手机等随身设备中存储更多的音乐文件，"
                             "尽享欣赏更多音的乐趣！"),
                          welcome);
    w1->setWordWrap(true);
    w1->setGeometry(16, 52, pageWidth - 32, 56);
    auto* w2 = new QLabel(tr("只需简简单单的三步，即可实现音乐文件的减肥：\n\n"
                             "1、添加您要减肥的文件；\n"
                             "2、选择您喜欢的文件减肥方式；\n"
                             "3、减肥成功！\n\n"
                             "还等什么，赶快开始您的音乐减肥之旅吧！"),
                          welcome);
    w2->setObjectName(QStringLiteral("lblWelcome_2"));
    w2->setGeometry(16, 112, pageWidth - 32, 130);
    for (QWidget* l : {static_cast<QWidget*>(title), static_cast<QWidget*>(w1), static_cast<QWidget*>(w2)})
        SetFollow(l, kFollowWidth);
    cmdStartDiet = new QPushButton(tr("开始减肥！"), welcome);
    cmdStartDiet->setObjectName(QStringLiteral("cmdStartDiet"));
    cmdStartDiet->setGeometry(pageWidth - 150, pageHeight - 50, 130, 32);
    // Goes straight to the next step without the checks in Next. The button sits on page 0, where
    // nothing has been chosen yet that could be checked.
    connect(cmdStartDiet, &QPushButton::clicked, this, [this] { ShowStep(GuideStep + 1); });
    SetFollow(cmdStartDiet, kFollowBottomRight);
}

void frmDiet::BuildFileListPage(int pageWidth, int pageHeight) {
    // 1: file list
    QGroupBox* files = AddPage(tr("文件列表"));
    Heading(tr("第一步：请您选择您要减肥的音乐文件："), files, pageWidth)->move(8, 18);
    fraList = new ui::FileListWidget(files);
    fraList->setGeometry(8, 42, pageWidth - 16, pageHeight - 50);
    fraList->SetFolderPicker([](QWidget* owner) { return BrowseForFolder(owner, QString()); });
    fraList->SetFilters(ui::OpenFilesFilters()); // the diet reads what the converter reads
    SetFollow(fraList, kFollowAll);
}

// Builds the format choices, then stacks the tip, the folder box and the skip box below them, each
// placed from the bottom edge of the one before. A change to the number of choices therefore moves
// everything under them.
void frmDiet::BuildOutputPage(int pageWidth) {
    // 2: output choice and folder
    QGroupBox* output = AddPage(tr("设置减肥输出"));
    Heading(tr("第二步：请设置您减肥后的文件的输出方式："), output, pageWidth)->move(8, 18);
    auto* fraChooseOutputType = new QGroupBox(tr("减肥后文件输出格式："), output);
    fraChooseOutputType->setGeometry(8, 42, pageWidth - 16, diet::kChoiceCount * 24 + 28);
    // The order of this table is the meaning of the choice: row i becomes choice i + 1 in the
    // request and in the projections. Captions are only marked for translation here and are looked
    // up by tr when the buttons are made. If kChoiceCount grew past the rows given, the extra ones
    // would hold null pointers.
    static const char* const kChoices[diet::kChoiceCount][2] = {
        {"optKeepOrgType", QT_TR_NOOP("保持源文件格式")},
        {"optToMP3WMA_MP3", QT_TR_NOOP("源文件是MP3、WMA类型的保持不变，其余的转换成MP3")},
        {"optToMP3WMA_WMA", QT_TR_NOOP("源文件是MP3、WMA类型的保持不变，其余的转换成WMA")},
        {"optToMP3", QT_TR_NOOP("全部转换成MP3")},
        {"optToWMA", QT_TR_NOOP("全部转换成WMA")},
        {"optToOGG", QT_TR_NOOP("全部转换成OGG")},
        {"optToAAC", QT_TR_NOOP("全部转换成AAC")},
        {"optToOPUS", QT_TR_NOOP("全部转换成Opus")}};
    grpChoice = new QButtonGroup(this);
    for (int i = 0; i < diet::kChoiceCount; ++i) {
        optChoice[i] = new QRadioButton(tr(kChoices[i][1]), fraChooseOutputType);
        optChoice[i]->setObjectName(QLatin1String(kChoices[i][0]));
        optChoice[i]->setGeometry(12, 22 + i * 24, 420, 22);
        // Ids start at 1 so that an OutputChoice of 0 can mean that nothing has been picked, which
        // Next refuses on this page.
        grpChoice->addButton(optChoice[i], i + 1);
        if (i == 1) { // one recommendation: MP3 plays everywhere
            auto* tip = new QLabel(tr("推荐"), fraChooseOutputType);
            tip->setStyleSheet(QStringLiteral("color:blue;"));
            tip->setGeometry(436, 22 + i * 24, CaptionWidth(tip, 40), 22);
        }
    }
    // idClicked follows a user's click, not setChecked, so code that ticks a choice itself must
    // also set OutputChoice.
    connect(grpChoice, &QButtonGroup::idClicked, this, [this](int id) { OutputChoice = id; });
    // beside the short last choice; album gain counts the files of one folder as one album
    chkReplayGain = new QCheckBox(tr("回放增益"), fraChooseOutputType);
    chkReplayGain->setObjectName(QStringLiteral("chkReplayGain"));
    chkReplayGain->setToolTip(
        tr("写入 ReplayGain 2.0 音量信息：每个文件的音轨增益，以及同一文件夹的专辑增益"));
    chkReplayGain->setGeometry(fraChooseOutputType->width() - 110, 22 + (diet::kChoiceCount - 1) * 24, 100,
                               22);
    auto* formatTip = new QLabel(
        tr("提示：当输出格式与源文件不同时，有可能会造成减肥后的文件比减肥前的文件还大。"), output);
    formatTip->setObjectName(QStringLiteral("lblOutputFormatTip"));
    formatTip->setGeometry(8, fraChooseOutputType->geometry().bottom() + 4, pageWidth - 16, 20);
    // the tool windows' output folder box lives on this page
    fraOutput->setParent(output);
    // Reparented from the base window's layout, the box keeps its path field and buttons, so
    // StartDiet still reads the folder from labOutPath.
    fraOutput->setTitle(tr("减肥后文件输出目录："));
    fraOutput->setGeometry(8, formatTip->geometry().bottom() + 6, pageWidth - 16, 64);
    cmbOutPath->setText(tr("选择"));
    cmbNewFloder->setText(tr("新建"));
    // here the two buttons carry captions beside their icons: as wide as they need
    const int newWidth = cmbNewFloder->sizeHint().width(), pickWidth = cmbOutPath->sizeHint().width();
    // Laid out from right to left: the new-folder button ends 14 short of the frame's right edge,
    // the picker sits 6 before it, and the path field takes what is left.
    cmbNewFloder->setGeometry(pageWidth - 16 - 14 - newWidth, 26, newWidth, 24);
    cmbOutPath->setGeometry(cmbNewFloder->x() - 6 - pickWidth, 26, pickWidth, 24);
    labOutPath->setGeometry(14, 26, cmbOutPath->x() - 8 - 14, 24);
    cmbOutPath->setToolTip(tr("选择输出文件夹"));
    cmbNewFloder->setToolTip(tr("新建文件夹"));
    // Changing a widget's parent hides it, so it has to be shown again explicitly.
    fraOutput->show();
    chkSkipExisting = new QCheckBox(tr("跳过已存在的文件"), output);
    chkSkipExisting->setObjectName(QStringLiteral("chkSkipExisting"));
    chkSkipExisting->setToolTip(
        tr("输出文件夹中已有同名的减肥结果时，不再处理该文件（用于继续上次未完成的减肥）"));
    chkSkipExisting->setGeometry(14, fraOutput->geometry().bottom() + 4, pageWidth - 28, 22);
    SetFollow(fraOutput, kFollowWidth);
    SetFollow(formatTip, kFollowWidth);
}

// Makes four rows, each a button, a projected size beside it and a two-part explanation below. Row
// i stands for method i + 1, the number that StartDiet receives.
void frmDiet::BuildMethodPage(int pageWidth, int pageHeight) {
    // 3: method
    QGroupBox* method = AddPage(tr("选择您想要的压缩方式"));
    Heading(tr("第三步：请选择您喜欢的减肥方式："), method, pageWidth)->move(8, 18);
    static const char* const kMethods[4][3] = {
        {QT_TR_NOOP("音质优先（适用于高音质的音频减肥）"),
         QT_TR_NOOP("保持原始文件的音质不变，并且尽可能的减小文件尺寸"),
         QT_TR_NOOP("适用于大容量的音乐播放器或者硬盘存储音乐的压缩。")},
        {QT_TR_NOOP("音质与尺寸平衡，音质优先（推荐，适用于一般音频文件）"),
         QT_TR_NOOP("减小文件尺寸并且保持较好的音质"),
         QT_TR_NOOP("适用于普通音乐播放器或者容量较大的音乐手机存储音乐的压缩。")},
        {QT_TR_NOOP("音质与尺寸平衡，尺寸优先（适用于音质略差的音频文件）"),
         QT_TR_NOOP("减小文件尺寸，损失部分音质并且尽可能保持音质在不影响欣赏的范围内"),
         QT_TR_NOOP("适用于容量较小的音乐播放器(如掌上电脑)或大部分音乐手机存储音乐的压缩。")},
        {QT_TR_NOOP("尺寸优先（适用于评书、小说等音频文件的减肥）"),
         QT_TR_NOOP("以减小尺寸为主要目的，损失部分音质。"),
         QT_TR_NOOP("适用于不追求音质的文件(如语音文件：评书、小说、广播等)"
                    "、小容量音乐播放器、音乐手机存储音乐的压缩")}};
    // The first button is at 44 and its tip at 74 with a height of rowHeight - 32, so a tip ends
    // at 42 + rowHeight, 2 above the next button.
    const int rowHeight = (pageHeight - 50) / 4;
    // The tips need all the height of a row (the fourth wraps to three lines), so
    // each method's projected size sits beside its button, which is as wide as
    // the longest caption.
    int captionWidth = 0;
    // Measures the translated captions, not the source strings, since their lengths differ from
    // language to language.
    for (const auto& m : kMethods)
        captionWidth = qMax(captionWidth, fontMetrics().horizontalAdvance(tr(m[0])));
    // The cap keeps room for the size label: at its widest the button is pageWidth - 214, which
    // leaves the label pageWidth - 34 - (pageWidth - 214) = 180.
    const int buttonWidth = qMin(captionWidth + 32, pageWidth - 24 - 190);
    for (int i = 0; i < 4; ++i) {
        cmdMethod[i] = new QPushButton(tr(kMethods[i][0]), method);
        cmdMethod[i]->setObjectName(QStringLiteral("cmdMethod%1").arg(i + 1));
        cmdMethod[i]->setStyleSheet(QStringLiteral("text-align:left;padding-left:8px;"));
        cmdMethod[i]->setGeometry(12, 44 + i * rowHeight, buttonWidth, 26);
        lblMethodSize[i] = new QLabel(method);
        lblMethodSize[i]->setObjectName(QStringLiteral("lblM%1Size").arg(i + 1));
        lblMethodSize[i]->setGeometry(12 + buttonWidth + 10, 44 + i * rowHeight, pageWidth - 34 - buttonWidth,
                                      26);
        lblMethodSize[i]->setStyleSheet(QStringLiteral("color:rgb(0,0,160);"));
        auto* tip = new QLabel(tr(kMethods[i][1]) + QLatin1Char('\n') + tr(kMethods[i][2]), method);
        tip->setObjectName(QStringLiteral("lblM%1Tip").arg(i + 1));
        tip->setWordWrap(true);
        tip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        tip->setGeometry(32, 74 + i * rowHeight, pageWidth - 44, rowHeight - 32);
        tip->setStyleSheet(QStringLiteral("color:rgb(96,96,96);"));
        SetFollow(tip, kFollowWidth);
        SetFollow(lblMethodSize[i], kFollowWidth);
        // The row number is captured by value, because the loop variable is gone by the time a
        // button is clicked.
        connect(cmdMethod[i], &QPushButton::clicked, this, [this, i] { StartDiet(i + 1); });
    }
}

// The caption and heading set here are starting texts. Finish replaces both to suit the outcome
// before it shows the page.
void frmDiet::BuildResultsPage(int pageWidth, int pageHeight) {
    // 4: results
    QGroupBox* results = AddPage(tr("减肥成功！"));
    fraResult = results;
    lblResultTip = Heading(tr("恭喜！减肥成功完成。结果如下："), results, pageWidth);
    lblResultTip->setObjectName(QStringLiteral("lblResultTip"));
    lblResultTip->move(8, 18);

    lstResult = new QTreeWidget(results);
    lstResult->setObjectName(QStringLiteral("lstResult"));
    lstResult->setRootIsDecorated(false);
    lstResult->setHeaderLabels(
        {tr("源文件名"), tr("格式"), tr("源尺寸"), tr("减肥后尺寸"), tr("压缩率"), tr("转换后完整路径")});
    const int widths[6] = {123, 40, 62, 77, 54, 247}; // twips over 15
    for (int i = 0; i < 6; ++i)
        lstResult->header()->resizeSection(i, widths[i]);
    // Leaves 86 below the list. The real total starts at pageHeight - 83 and is 18 high, so it
    // ends just above the tip at pageHeight - 60.
    lstResult->setGeometry(8, 42, pageWidth - 16, pageHeight - 42 - 64 - 22);
    lblRealSize = new QLabel(results);
    lblRealSize->setObjectName(QStringLiteral("lblRealSize"));
    lblRealSize->setGeometry(8, lstResult->geometry().bottom() + 4, pageWidth - 16, 18);
    lblRealSize->setStyleSheet(QStringLiteral("color:rgb(0,0,160);"));
    // beside the real total, under the list
    cmdOpenOutput = new QPushButton(tr("打开输出文件夹"), results);
    cmdOpenOutput->setObjectName(QStringLiteral("cmdOpenOutput"));
    // The button must have its final size before the move, as its left edge is worked out from its
    // width.
    cmdOpenOutput->adjustSize();
    cmdOpenOutput->move(pageWidth - 8 - cmdOpenOutput->width(), lblRealSize->y() - 2);
    // The total was first made as wide as the page; it now stops 8 before the button so that the
    // two do not overlap.
    lblRealSize->resize(cmdOpenOutput->x() - 16, lblRealSize->height());
    connect(cmdOpenOutput, &QPushButton::clicked, this, &frmDiet::OpenOutputFolder);
    auto* rateTip = new QLabel(tr("提示：此处的压缩率定义和WinRAR等软件中\"压缩率\"的定义是一样的。"
                                  "\"压缩率\"指的是\"减肥后的文件大小除以减肥前的源文件大小\"。"
                                  "压缩率越小，表示减肥后的文件尺寸越小，减肥效果越好。"),
                               results);
    rateTip->setObjectName(QStringLiteral("lblResultCompressRateTip"));
    rateTip->setWordWrap(true);
    rateTip->setGeometry(8, pageHeight - 60, pageWidth - 16, 54);
    SetFollow(lstResult, kFollowAll);
    SetFollow(lblRealSize, kFollowBottomWidth);
    SetFollow(rateTip, kFollowBottomWidth);
}

void frmDiet::BuildProgressPanel(int pageWidth) {
    // the progress panel takes the pages' place while a run goes
    fraDietProgress = new QGroupBox(tr("正在减肥"));
    fraDietProgress->setObjectName(QStringLiteral("fraDietProgress"));
    // Must be the sixth widget in the stack, because StartDiet shows it by kProgressPage, which is
    // 5.
    fraStep->addWidget(fraDietProgress);
    lblInfo = new QLabel(fraDietProgress);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setGeometry(8, 24, pageWidth - 16, 48);
    lblInfo->setWordWrap(true);
    lblInfo->setAlignment(Qt::AlignCenter);
    auto* alert =
        new QLabel(tr("音乐减肥的速度，主要取决于CPU的运算速度。当然与您要减肥的音频文件的长度也有关系。"
                      "在减肥的时候关闭其余程序可以提高转换速度。"),
                   fraDietProgress);
    alert->setObjectName(QStringLiteral("lblAlert"));
    alert->setWordWrap(true);
    alert->setGeometry(8, 80, pageWidth - 16, 40);
    Label1 = new QLabel(tr("当前文件进度"), fraDietProgress);
    Label1->setGeometry(8, 128, 200, 18);
    prgConvert2 = MakeRunBar(fraDietProgress, "prgConvert2", false);
    prgConvert2->setGeometry(8, 148, pageWidth - 16, 20);
    prgConvert = MakeRunBar(fraDietProgress, "prgConvert", false);
    prgConvert->setGeometry(8, 148, pageWidth - 16, 20);
    prgConvert->raise(); // one full-width file bar shows
    Label2 = new QLabel(tr("批次进度"), fraDietProgress);
    Label2->setGeometry(8, 180, 200, 18);
    prgSelected = MakeRunBar(fraDietProgress, "prgSelected", false);
    prgSelected->setGeometry(8, 200, pageWidth - 16, 20);
    cmdCancel = new QPushButton(tr("取消"), fraDietProgress);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(pageWidth - 16 - 80 + 8, 236, 80, 26);
    connect(cmdCancel, &QPushButton::clicked, this, &frmDiet::CancelDiet);
    chkPauseOnError = new QCheckBox(tr("出错时暂停"), fraDietProgress);
    chkPauseOnError->setObjectName(QStringLiteral("chkPauseOnError"));
    chkPauseOnError->setToolTip(
        tr("每个出错的文件都弹出提示框；不勾选时，出错的文件在列表中标出，减肥结束时一并告诉您"));
    chkPauseOnError->setGeometry(8, 236, 200, 26);
}

// Makes the buttons from one table and lays two labels over the same strip: a hover hint between
// the buttons and a note that replaces the whole strip during a run.
void frmDiet::BuildNavigationStrip(int pageWidth) {
    // navigation strip under the pages
    const int stripTop = fraStep->geometry().bottom() + 8;
    struct Nav {
        QPushButton** button;
        const char* name;
        const char* caption;
    };
    // The table holds the addresses of the members, so the loop can fill in the pointers that the
    // rest of the class uses. They are not valid until this loop has run.
    const Nav nav[4] = {{&cmdBack, "cmdBack", QT_TR_NOOP("返回上一步")},
                        {&cmdNext, "cmdNext", QT_TR_NOOP("下一步")},
                        {&cmdHome, "cmdHome", QT_TR_NOOP("返回音乐减肥欢迎界面")},
                        {&cmdTitle, "cmdTitle", QT_TR_NOOP("返回主界面")}};
    for (int i = 0; i < 4; ++i) {
        auto* b = new QPushButton(tr(nav[i].caption), fraWork);
        b->setObjectName(QLatin1String(nav[i].name));
        b->setGeometry(10 + i * 110, stripTop, i == 2 ? 140 : 100, 28);
        if (i == 3)
            b->move(pageWidth + 10 - 100, stripTop);
        // The hover hint is kept as a property on the button, and eventFilter reads it from there.
        // A further widget gets a hint by setting the property and installing the filter.
        b->setProperty("guideTip", b->text());
        b->installEventFilter(this);
        *nav[i].button = b;
    }
    cmdHome->move(230, stripTop);
    connect(cmdBack, &QPushButton::clicked, this, &frmDiet::Back);
    connect(cmdNext, &QPushButton::clicked, this, &frmDiet::Next);
    connect(cmdHome, &QPushButton::clicked, this, &frmDiet::Home);
    connect(cmdTitle, &QPushButton::clicked, this, &frmDiet::BackToTitle);
    lblGuideTips = new QLabel(fraWork);
    lblGuideTips->setObjectName(QStringLiteral("lblGuideTips"));
    lblGuideTips->setAlignment(Qt::AlignCenter);
    // Fills the gap between the home button, which ends at 370, and the title button at pageWidth
    // - 90, with 10 free on either side.
    lblGuideTips->setGeometry(380, stripTop, pageWidth + 10 - 100 - 390, 28);
    lblDietingTip =
        new QLabel(tr("正在减肥，导航按钮不可用。如想返回主界面或退出，请先点击“取消”按钮。"), fraWork);
    lblDietingTip->setObjectName(QStringLiteral("lblDietingTip"));
    lblDietingTip->setGeometry(10, stripTop, pageWidth, 28);
    lblDietingTip->hide();
}

// The measuring thread holds a bare pointer to this window, and destroying a std::thread that is
// still joinable ends the program. Both kinds of work must therefore be stopped before the members
// go.
frmDiet::~frmDiet() {
    StopRun();
    StopMeasuring();
}

// Only watches: the event is passed on to the base class in every case. Leaving a button is not
// handled, so the last hint stays until another button is entered.
bool frmDiet::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter && watched->property("guideTip").isValid())
        lblGuideTips->setText(watched->property("guideTip").toString());
    return ToolWindow::eventFilter(watched, event);
}

// Does no checking of its own; the callers decide whether the step is allowed. The projections are
// refreshed on every entry to step 3, because the ticked files or the output choice may have
// changed on the earlier pages.
void frmDiet::ShowStep(int step) {
    GuideStep = step;
    fraStep->setCurrentIndex(step);
    cmdBack->setEnabled(step > 0); // nothing lies before the welcome page
    if (step == 3)
        UpdateProjections();
}

// Keeps the cached measures, so a file that is added again unchanged does not have to be measured
// a second time.
void frmDiet::ClearLists() {
    fraList->ClearList();
    lstResult->clear();
    lblRealSize->clear();
}

namespace {

// A changed size or date gives a different key, so stale measures are simply not found. A file
// a.mp3 of 1000 bytes, modified 5 ms after the epoch, gives a.mp3|1000|5.
QString MeasureKey(const QString& path, qint64 bytes, const QDateTime& modified) {
    return path + QLatin1Char('|') + QString::number(bytes) + QLatin1Char('|') +
           QString::number(modified.toMSecsSinceEpoch());
}

} // namespace

// Looks up the size and date held by the list row, without going to the disk. The pointer leads
// into measures_ and is good only until that table changes, so use it at once or copy the value,
// as UpdateProjections does.
const diet::MeasuredFile* frmDiet::Measured(int row) const {
    const ui::FileRow& r = fraList->model()->Row(row);
    auto it = measures_.constFind(MeasureKey(r.path, r.bytes, r.modified));
    return it == measures_.constEnd() ? nullptr : &it.value();
}

// Shows totals only when every checked file has been measured. Otherwise it starts a thread for
// the missing ones and returns, and OnMeasured calls it again with the results. Call it on the
// window's thread.
void frmDiet::UpdateProjections() {
    ui::FileListModel* model = fraList->model();
    QList<diet::MeasuredFile> files;
    QList<QPair<QString, QString>> missing; // key and path
    for (int r : model->CheckedRows()) {
        if (const diet::MeasuredFile* m = Measured(r)) {
            files << *m;
        } else {
            const ui::FileRow& row = model->Row(r);
            missing.append({MeasureKey(row.path, row.bytes, row.modified), row.path});
        }
    }
    if (!missing.isEmpty()) {
        for (QLabel* l : lblMethodSize)
            l->setText(tr("正在计算预计大小……"));
        // If two more files are ticked while three are being measured, those three finish first.
        // OnMeasured then calls back here, finds the two still missing and starts a new thread for
        // them.
        if (measuring_)
            return; // the rest when the running thread hands its files over
        // Assigning to a std::thread that is still joinable would end the program, so an earlier
        // one is joined first.
        if (measurer_.joinable())
            measurer_.join();
        measuring_ = true;
        // A new flag for each thread, shared with it by value: the flag lives as long as either
        // side needs it, and stopping one thread cannot affect a later one.
        measureStop_ = std::make_shared<std::atomic<bool>>(false);
        // reading headers (and counting frames where a container keeps no length) is audio work
        measurer_ = std::thread([this, missing, stop = measureStop_] {
            // The thread works on its own copy of the keys and paths and collects into a local
            // list. It must not touch the model, the widgets or measures_.
            QList<QPair<QString, diet::MeasuredFile>> done;
            for (const auto& [key, path] : missing) {
                // Tested between files, so a stop waits for the file in hand. Nothing is posted
                // after a stop, and the measures made so far are dropped.
                if (*stop)
                    return;
                done.append({key, diet::MeasuredFile{path, QFileInfo(path).size(), diet::Measure(path)}});
            }
            // Queued, so that OnMeasured runs on the window's thread. A direct call would run it
            // on this thread, which would then try to join itself.
            QMetaObject::invokeMethod(
                this, [this, done] { OnMeasured(done); }, Qt::QueuedConnection);
        });
        return;
    }
    // With nothing ticked there is nothing to project: the labels are emptied and projectionsShown
    // is not emitted.
    if (files.isEmpty()) {
        for (QLabel* l : lblMethodSize)
            l->clear();
        return;
    }
    // An unset choice counts as choice 1. StartDiet falls back in the same way, so the sizes shown
    // belong to the run that a method button would start.
    const auto totals = diet::ProjectedTotals(OutputChoice > 0 ? OutputChoice : 1, files, wmaRates_);
    for (int m = 0; m < diet::kMethodCount; ++m)
        lblMethodSize[m]->setText(diet::ProjectionText(totals[static_cast<size_t>(m)]));
    emit projectionsShown();
}

void frmDiet::OnMeasured(const QList<QPair<QString, diet::MeasuredFile>>& files) {
    if (measurer_.joinable())
        measurer_.join(); // its last act was to post this
    measuring_ = false;
    for (const auto& [key, file] : files)
        measures_.insert(key, file);
    // On other pages the measures just wait in the table, and the next ShowStep(3) picks them up.
    if (GuideStep == 3)
        UpdateProjections();
}

// Blocks until the thread has left its current file. It may be called repeatedly, or when nothing
// was ever measured, as Unload and the destructor between them require.
void frmDiet::StopMeasuring() {
    if (measureStop_)
        *measureStop_ = true;
    if (measurer_.joinable())
        measurer_.join();
    measuring_ = false;
}

// Refuses to move during a run or while the current page lacks its answer. Step 3 is never left
// from here, since only a method button leads on to the results.
void frmDiet::Next() {
    if (job_)
        return;
    const QString tip = tr("提示");
    // Asks for rows in the list, not for ticked ones; a list with nothing ticked is turned down
    // later by StartDiet.
    if (GuideStep == 1 && fraList->model()->rowCount() == 0) {
        Box(tr("您还没有添加您要减肥的音乐文件"), tip, 43);
        return;
    }
    if (GuideStep == 2 && OutputChoice == 0) {
        Box(tr("请您选择一种输出格式"), tip, 43);
        return;
    }
    if (GuideStep == 3) {
        Box(tr("请您选择一种减肥方式"), tip, 43); // only a method button starts the run
        return;
    }
    // Going on from the results begins a fresh round, so the file list is emptied too. Step 4
    // gives 5 below, which wraps to the welcome page.
    if (GuideStep == 4)
        ClearLists();
    const int step = GuideStep + 1;
    ShowStep(step > 3 ? 0 : step);
}

// Unlike Next and Home this keeps the lists, so from the results the user can go back to step 3
// and try another method on the same files.
void frmDiet::Back() {
    if (job_)
        return;
    ShowStep(qMax(0, GuideStep - 1));
}

void frmDiet::Home() {
    if (job_)
        return;
    ClearLists();
    ShowStep(0);
}

void frmDiet::EnableControls(bool status) {
    for (QPushButton* b : {cmdBack, cmdNext, cmdHome, cmdTitle})
        b->setVisible(status);
    lblDietingTip->setVisible(!status);
    lblGuideTips->setVisible(status);
    // the list and the way out on the left may not change under a running diet
    fraNavigation->setEnabled(status);
    fraList->setEnabled(status);
    labOutPath->setReadOnly(!status);
}

// Takes a method from 1 to 4. Everything that can refuse the run comes first, so a refusal leaves
// the previous results and the counters as they were.
void frmDiet::StartDiet(int method) {
    if (job_)
        return; // one run at a time
    ui::FileListModel* model = fraList->model();
    const QList<int> rows = model->CheckedRows();
    if (rows.isEmpty()) {
        Box(tr("您还没有勾选要减肥的音乐文件。"), tr("提示"), 43);
        return;
    }
    QString out = labOutPath->text();
    // An empty answer means that the folder can be used; any other text is the reason shown to the
    // user.
    if (const QString problem = PrepareOutputFolder(out); !problem.isEmpty()) {
        Box(problem, tr("输出文件夹"), ui::kIconError);
        return;
    }

    diet::DietRequest request;
    runIds_.clear();
    runProjected_.clear();
    const int choice = OutputChoice > 0 ? OutputChoice : 1;
    // The request gets every row with its tick, but the run's own lists get ticked rows only. With
    // A and C ticked and B not, the request has three entries while runIds_ is A, C, so item index
    // 1 is C.
    for (int r = 0; r < model->rowCount(); ++r) {
        request.entries << diet::DietEntry{model->Row(r).path, model->IsChecked(r), model->Row(r).subdir};
        if (model->IsChecked(r)) {
            runIds_ << model->Row(r).id;
            // A run does not wait for measuring. A file without measures is stored as -1, which
            // later withdraws the projected total.
            const diet::MeasuredFile* m = Measured(r);
            runProjected_ << (m ? diet::ProjectFile(choice, method, *m, wmaRates_) : -1);
        }
    }
    runReal_ = {};
    runProjectedSum_ = 0;
    runProjectionKnown_ = true;
    request.choice = choice;
    request.method = method;
    request.outFolder = out;
    request.programFolder = ShellProgramFolder();
    request.jobs = 1;
    // Read from the settings at each start, so a changed preference applies to the next run
    // without reopening the window.
    request.id3v2Version =
        settings::Id3v2VersionFrom(ReadIniValue(settings::kTags, settings::kId3v2Version, GeneralIni()));
    request.replayGain =
        chkReplayGain->isChecked() ? convert::ReplayGainMode::Album : convert::ReplayGainMode::Off;
    request.skipExisting = chkSkipExisting->isChecked();

    Cancelled = false;
    lstResult->clear();
    lblRealSize->clear();
    EnableControls(false);
    lblInfo->clear();
    const bool many = model->rowCount() > 1;
    prgSelected->setVisible(many);
    Label2->setVisible(many);
    prgSelected->setValue(0);
    prgConvert->setValue(0);
    prgConvert2->setValue(0);
    // CancelDiet may have disabled the button during the previous run.
    cmdCancel->setEnabled(true);
    // Set on the stack directly, not through ShowStep: GuideStep stays at 3, as the progress panel
    // is not a step of the wizard.
    fraStep->setCurrentIndex(kProgressPage);

    // Started last, when the bars, lists and totals that its signals feed have been reset.
    StartRun(new convert::Job(diet::DietWork(request), this), chkPauseOnError->isChecked());
}

void frmDiet::OnStatus(const sonvale::Message& text) {
    // the label's two lines are joined by a carriage return, which a label does not break on
    lblInfo->setText(Text(text).replace(QLatin1Char('\r'), QLatin1Char('\n')));
}

void frmDiet::CancelDiet() {
    if (!job_)
        return;
    // Set before the job is told, so that messages still arriving from the run no longer raise
    // boxes in OnMessage.
    Cancelled = true;
    job_->Cancel();
    // navigation comes back only when the job has returned
    cmdCancel->setEnabled(false);
}

// The batch bar counts items, so item 3 of 8 gives 37.5, shown as 38. The guard keeps an empty
// count from being divided by.
void frmDiet::OnProgress(const convert::JobProgress& p) {
    prgConvert->setValue(p.ItemPercent());
    if (p.itemCount > 0)
        prgSelected->setValue(qRound(100.0 * p.item / p.itemCount));
}

void frmDiet::OnMessage(const convert::JobMessage& m) {
    // a bad file is marked in the lists and told in the final box, unless a box for each is wanted
    ShowRunMessage(m, !Cancelled && chkPauseOnError->isChecked(), !Cancelled);
}

// Adds one finished item to the result list and, if it was really converted, to the totals. The
// index counts the run's items, not list rows, and must match the order in which StartDiet filled
// runIds_ and runProjected_.
void frmDiet::OnItemFinished(int index, const convert::ItemResult& result) {
    prgConvert->setValue(0);
    prgConvert2->setValue(0);
    // The index starts at 0, so the second of three items gives 100 * 2 / 3, shown as 67.
    if (!runIds_.isEmpty())
        prgSelected->setValue(qRound(100.0 * (index + 1) / runIds_.size()));
    if (result.state == convert::ItemState::Cancelled && result.output.isEmpty())
        return; // skipped after a cancel: never started, no row
    // A byte count of zero or less is passed on as -1, the mark for an unknown size.
    diet::DietRow row = diet::ResultRow(result.input, result.output, result.bytes > 0 ? result.bytes : -1);
    // a kept or skipped source says so in its row
    const bool skipped = result.state == convert::ItemState::Skipped;
    // Skipped is tested first, so an item that is both skipped and kept is described as skipped.
    const QString note = skipped       ? Text(diet::SkippedText())
                         : result.kept ? Text(diet::KeptText())
                                       : QString();
    if (!note.isEmpty())
        row.outputPath = note + QStringLiteral("  ") + row.outputPath;
    auto* item = new QTreeWidgetItem(
        lstResult, {row.name, row.type, row.sourceSize, row.newSize, row.rate, row.outputPath});
    if (!note.isEmpty())
        for (int c = 0; c < 6; ++c)
            item->setToolTip(c, note);

    for (int c = 1; c <= 3; ++c)
        item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    if (result.state == convert::ItemState::Failed) {
        const QString why = tr("减肥失败：%1").arg(result.reason);
        // A failure's tooltip replaces the note set above, so the reason is what the user sees on
        // every column.
        item->setData(0, kTipRole, result.reason);
        for (int c = 0; c < 6; ++c) {
            item->setForeground(c, QColor(200, 0, 0));
            item->setToolTip(c, why);
        }
        // The row is found by its id, not its position, since the run's index leaves out unticked
        // rows.
        fraList->model()->MarkFailed(runIds_.value(index), result.reason);
    }
    const QFileInfo output(result.output);
    // Skipped, failed and cancelled items stay out of the totals, so the sizes before and after
    // cover the same files.
    if (result.state == convert::ItemState::Done && (result.bytes > 0 || output.exists())) {
        runReal_.before += QFileInfo(result.input).size();
        runReal_.after += result.bytes > 0 ? result.bytes : output.size();
        ++runReal_.files;
        // One unknown projection makes the flag false for the rest of the run. With 3000, -1 and
        // 2000 the sum becomes 4999, but Finish then passes -1 in its place.
        const qint64 projected = runProjected_.value(index, -1);
        runProjectionKnown_ = runProjectionKnown_ && projected >= 0;
        runProjectedSum_ += projected;
    }
}

// Closes the run, then shows its real total and results page before opening a box, so the marked
// rows are already in place behind it. dietFinished comes last, after the box.
void frmDiet::Finish(const convert::JobOutcome& outcome) {
    EndRun();
    runIds_.clear();
    runProjected_.clear();
    // the files that came out, against the projection of the same files
    if (runReal_.files > 0)
        lblRealSize->setText(diet::ActualText(runReal_, runProjectionKnown_ ? runProjectedSum_ : -1));
    else
        lblRealSize->clear();
    // "全部减肥完成" only when it is so
    if (outcome.Success() && !Cancelled)
        lblInfo->setText(Text(diet::DietDoneText()));

    const diet::DietResultTexts texts = diet::ResultTexts(outcome);
    fraResult->setTitle(Text(texts.caption));
    lblResultTip->setText(Text(texts.heading));
    // Cleared only now, because the done text above depends on whether the user cancelled.
    Cancelled = false;
    EnableControls(true);
    prgSelected->setValue(0);
    prgSelected->hide();
    prgConvert->setValue(0);
    prgConvert2->setValue(0);
    // Moves GuideStep from 3 to 4, so that Back leads to the methods and Next to a new round.
    ShowStep(4);
    // said once per run: in the failure box, or in a box of its own
    const QString tagNote = Text(convert::TagsNotKeptText(outcome.formsWithoutTags));
    if (outcome.Failed() > 0)
        Box(tr("减肥结束, %1 个文件减肥成功, %2 个文件减肥失败。\n失败的文件在结果列表中以红色标出。")
                    .arg(outcome.Done())
                    .arg(outcome.Failed()) +
                FailureLines(outcome) + (tagNote.isEmpty() ? QString() : QLatin1Char('\n') + tagNote),
            tr("减肥结束"), 42);
    else if (!tagNote.isEmpty())
        Box(tagNote, tr("减肥结束"), 43);
    emit dietFinished(outcome);
}

// Both kinds of work end before the base class unloads the window, so no thread is left using it.
// This can wait for the file being measured.
void frmDiet::Unload() {
    StopRun();
    StopMeasuring();
    ToolWindow::Unload();
}

} // namespace sonvale
