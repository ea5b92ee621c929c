/*
 * Builds the navigation window: a banner, four tool buttons with a description panel each, and a
 * column of text and picture links. The constructor runs the three Build methods first, because
 * the tab order, focus proxies and link handling need their widgets. Rolling over a button swaps
 * the panel and clicking it switches to that tool's window. The links are plain labels, so
 * eventFilter gives them their behaviour: it marks one as hot for the pointer or the keyboard
 * focus, and passes clicks and key presses to ActivateLink. The hot state is kept on each label as
 * a property, not in the window.
 */
#include "brelkit/MessageService.h"
#include "lucentbutton/LucentButton.h"
#include "sonvale/assets/Pictures.h"
#include "sonvale/shell/Windows.h"
#include "sonvale/ui/Fit.h"
#include "sonvale/ui/Shell.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

namespace sonvale {

namespace {

// The resting colour of text links; setLinkHot puts it back when a link cools.
const QColor kLinkColour(51, 122, 231);
// Matches the white background in GroupStyle, on which the tool buttons sit.
const QColor kPanelBase(255, 255, 255);

QFont UiFont(int px, bool bold = false, const QString& family = QStringLiteral("宋体")) {
    QFont f(family);
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

void SetTextColour(QLabel* l, const QColor& c) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
}

// The top margin of 9 pixels leaves room for the title, which is placed from the margin's edge and
// so sits across the border.
QString GroupStyle() {
    return QStringLiteral(
        "QGroupBox{background:#ffffff;border:1px solid rgb(143,170,214);border-radius:5px;margin-top:9px;}"
        "QGroupBox::title{subcontrol-origin:margin;left:10px;padding:0 4px;color:rgb(31,79,158);"
        "font-weight:bold;}");
}

// Holds untranslated source text; each use must pass it through tr(). The panel loop in BuildTools
// puts all three lines through tr(), so none may be left null.
struct Description {
    const char* title;
    const char* lines[3];
};

// shown through tr(); the same words name the tool buttons for a screen reader
const Description kDescriptions[4] = {
    {QT_TRANSLATE_NOOP("sonvale::frmTitle", "CD抓轨(CD压缩器)"),
     {QT_TRANSLATE_NOOP("sonvale::frmTitle", "抓取CD中的音轨到您喜欢的格式，放入您的音乐手机或MP3中欣赏。"),
      QT_TRANSLATE_NOOP("sonvale::frmTitle",
                        "支持CD到WAV、MP3、WMA、OGG、AAC、APE、AC3、AMR、VOX、IMA等格式的转换，"),
      QT_TRANSLATE_NOOP("sonvale::frmTitle",
                        "包括多种流行的手机铃声格式，更支持ACM编码中心，让您能够无限扩展转换格式。")}},
    {QT_TRANSLATE_NOOP("sonvale::frmTitle", "全能音频转换"),
     {QT_TRANSLATE_NOOP("sonvale::frmTitle", "支持多种流行格式以及手机铃声的互相转换，包括："),
      QT_TRANSLATE_NOOP("sonvale::frmTitle",
                        "WAV、MP3、WMA、OGG、AAC、APE、AC3、AMR、VOX、IMA等格式，支持ACM编码中心"
                        "，让您无限扩展支持的格式。"),
      QT_TRANSLATE_NOOP("sonvale::frmTitle", "只需轻点鼠标，即可轻松将音频文件在各种格式之间转换。")}},
    {QT_TRANSLATE_NOOP("sonvale::frmTitle", "音乐减肥"),
     {QT_TRANSLATE_NOOP("sonvale::frmTitle", "还在为您的MP3、手机的存储空间小而发愁么？"),
      QT_TRANSLATE_NOOP(
          "sonvale::frmTitle",
          "Sonvale "
          "5.0的特色功能：音乐减肥让您点点鼠标就能够智能地将您手头的音乐文件变小，取得音质和大小的平衡。"),
      QT_TRANSLATE_NOOP("sonvale::frmTitle", "您以后再也不用为存储空间紧张而发愁了:)")}},
    {QT_TRANSLATE_NOOP("sonvale::frmTitle", "全能录音机"),
     {QT_TRANSLATE_NOOP("sonvale::frmTitle", "Sonvale 5.0 的实用工具：全能录音机"),
      QT_TRANSLATE_NOOP("sonvale::frmTitle",
                        "全能录音机能够将声卡里发出的所有声音录制下来，无论是外来信号，还是电脑通"
                        "过声卡的发声，都可以完完整整的"
                        "轻松录制。"),
      QT_TRANSLATE_NOOP("sonvale::frmTitle",
                        "利用它，您可以录制网页中的手机铃声、将磁带转换成您喜欢的格式等等。")}},
};

} // namespace

frmTitle::frmTitle() : SkinnedWindow(nullptr, 600, 446) {
    mainWindow_ = true;
    setWindowTitle(QStringLiteral("Sonvale 5.0"));
    const QString folder = ShellProgramFolder();

    BuildBanner();
    BuildTools(folder);
    BuildSideLinks();

    // Never shown: it only carries the window icon until the constructor copies the pixmap to
    // imgTitleIcon.
    imgTitleicon_spc = new QLabel(this);
    imgTitleicon_spc->setObjectName(QStringLiteral("imgTitleicon_spc"));
    imgTitleicon_spc->setPixmap(QPixmap::fromImage(assets::WindowIcon()));
    imgTitleicon_spc->hide();

    imgTitle->setFocusPolicy(Qt::StrongFocus);
    // The style sheet's selector finds the label by this name. The dotted border is the banner's
    // only focus mark, since setLinkHot is not used for it.
    imgTitle->setObjectName(QStringLiteral("imgTitle"));
    imgTitle->setStyleSheet(QStringLiteral("QLabel#imgTitle:focus{border:1px dotted rgb(31,79,158);}"));
    imgTitle->setAccessibleName(tr("Sonvale主页"));
    ChainTabOrder({cmdCDRipper, cmdConvert, cmdDiet, cmdRecoder, lblAbout, lblWebServices, lblWebDiscuz,
                   lblUserGuide, lblASPIOpt, imgTitle});
    cmdCDRipper->setFocus(); // the keyboard starts on the first tool
    // a picture beside its text link is the same link: one stop for Tab
    imgAbout->setFocusProxy(lblAbout);
    imgWebDiscuz->setFocusProxy(lblWebDiscuz);
    imgUserGuide->setFocusProxy(lblUserGuide);

    SkinForm(this, true);
    imgTitleIcon->setPixmap(imgTitleicon_spc->pixmap());
    lblTitle->setText(windowTitle());
    CentreWindow(this);
}

void frmTitle::BuildBanner() {
    // banner
    imgTitle = new QLabel(this);
    MarkClickable(imgTitle, QAccessible::Link);
    // 590 is also the width the picture is drawn for, and leaves 5 pixels on either side of the
    // 600-wide window.
    imgTitle->setGeometry(5, 24, 590, 72);
    imgTitle->setPixmap(
        QPixmap::fromImage(assets::BannerPicture(590, tr("全能音频转换 + 音乐减肥 + CD抓轨"))));
    imgTitle->setCursor(Qt::PointingHandCursor);
    imgTitle->setToolTip(web::Address(web::kHomePage));

    lblChoose = new QLabel(tr("请选择您要使用的功能"), this);
    lblChoose->setFont(UiFont(13, true));
    SetTextColour(lblChoose, QColor(31, 79, 158));
    lblChoose->setGeometry(16, 102, 300, 18);
}

// One index ties everything together: button, picture file, label, description and panel i all
// belong to the same tool. A change of order in one array must be made in all of them. The path is
// joined without a separator, so folder has to end in one.
void frmTitle::BuildTools(const QString& folder) {
    // tools
    fraTools = new QGroupBox(tr("工具"), this);
    fraTools->setStyleSheet(GroupStyle());
    fraTools->setGeometry(12, 122, 426, 312);
    // Pointers to the members, so that the loop can fill in the named buttons.
    lucent::LucentButton** buttons[4] = {&cmdCDRipper, &cmdConvert, &cmdDiet, &cmdRecoder};
    const char* images[4] = {"mcdrp", "mconv", "md", "mr"};
    // the words on the tool pictures, as the program folder's files carry them
    const char* labels[4] = {
        QT_TRANSLATE_NOOP("sonvale::frmTitle", "CD抓轨"), QT_TRANSLATE_NOOP("sonvale::frmTitle", "音频转换"),
        QT_TRANSLATE_NOOP("sonvale::frmTitle", "音乐减肥"), QT_TRANSLATE_NOOP("sonvale::frmTitle", "录音机")};
    for (int i = 0; i < 4; ++i) {
        auto* b = new lucent::LucentButton(fraTools, kPanelBase);
        *buttons[i] = b;
        const QString image = QString::fromLatin1(images[i]);
        const QString label = tr(labels[i]);
        // The picture files have their words drawn in, so they serve only while the translated
        // label equals those words. If it does for i = 0, lib/mcdrp.dll is loaded.
        if (label == assets::ToolLabel(image))
            b->LB_LoadIcon(folder + QStringLiteral("lib/%1.dll").arg(image));
        else // another language: the picture is drawn with its translated caption
            b->LB_SetIcon(assets::ToolPicture(image, label));
        b->LB_Position(10, true);
        b->LB_Font(i == 3 ? 7 : 12, QStringLiteral("宋体"));
        b->LB_ForeColour(QColor(0, 0, 0));
        b->move(9 + i * 104, 22);
        b->setCursor(Qt::PointingHandCursor);
        // the pictures carry no caption: the description title names the button
        b->setAccessibleName(tr(kDescriptions[i].title));
        // i is captured by value because the signal comes long after the loop has ended. Nothing
        // here answers the pointer leaving, so the last description stays up.
        connect(b, &lucent::LucentButton::LBRollOver, this, [this, i] { ShowDescription(i); });
    }
    connect(cmdCDRipper, &lucent::LucentButton::LBClick, this, [this] { OpenTool(MainWindowKind::CDRip); });
    connect(cmdConvert, &lucent::LucentButton::LBClick, this, [this] { OpenTool(MainWindowKind::Convert); });
    connect(cmdDiet, &lucent::LucentButton::LBClick, this, [this] { OpenTool(MainWindowKind::Diet); });
    connect(cmdRecoder, &lucent::LucentButton::LBClick, this, [this] { OpenTool(MainWindowKind::Recorder); });

    // The four panels lie on the same spot, so just one may be visible at a time.
    for (int i = 0; i < 4; ++i) {
        auto* panel = new QWidget(fraTools);
        panel->setGeometry(10, 130, 406, 172);
        auto* head = new QLabel(tr(kDescriptions[i].title), panel);
        head->setFont(UiFont(14, true, QStringLiteral("黑体")));
        SetTextColour(head, QColor(31, 79, 158));
        head->setGeometry(0, 0, 406, 22);
        auto* rule = new QFrame(panel);
        rule->setGeometry(0, 24, 406, 1);
        rule->setStyleSheet(QStringLiteral("background:rgb(180,200,232);"));
        int y = 32;
        for (const char* line : kDescriptions[i].lines) {
            auto* l = new QLabel(tr(line), panel);
            l->setFont(UiFont(12));
            l->setWordWrap(true);
            SetTextColour(l, QColor(64, 64, 64));
            const int h = l->heightForWidth(406);
            l->setGeometry(0, y, 406, h);
            y += h + 8;
        }
        // The window opens with the text of the first tool, which also gets the keyboard first.
        panel->setVisible(i == 0);
        fraDescription[std::size_t(i)] = panel;
    }
}

void frmTitle::BuildSideLinks() {
    // side links
    fraAbout = new QGroupBox(tr("关于"), this);
    fraAbout->setStyleSheet(GroupStyle());
    fraAbout->setGeometry(446, 122, 142, 312);
    lblNavigation = new QLabel(tr("导航"), fraAbout);
    lblNavigation->setFont(UiFont(13, true));
    SetTextColour(lblNavigation, QColor(31, 79, 158));
    lblNavigation->setGeometry(14, 20, 110, 18);
    // Makes a text link in the row at y. Mouse tracking is needed because without it a label gets
    // move events only while a button is held down.
    auto link = [this](const QString& text, int y) {
        auto* l = new QLabel(fraAbout);
        MarkClickable(l, QAccessible::Link);
        l->setText(text);
        l->setFont(UiFont(12));
        l->setGeometry(38, y, 100, 18);
        l->setCursor(Qt::PointingHandCursor);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        l->setFocusPolicy(Qt::StrongFocus); // the keyboard follows links as the pointer does
        SetTextColour(l, kLinkColour);
        return l;
    };
    // Makes the 16-pixel picture of a row, one pixel down to centre it beside the 18-pixel text.
    // The "picture" property tells setLinkHot to swap images instead of underlining. Passing
    // isLink as false leaves out only the accessible role; the filter and the hand cursor are
    // still set, so the caller must undo them.
    auto picture = [this](const QString& name, int y, bool isLink = true) {
        auto* l = new QLabel(fraAbout);
        if (isLink)
            MarkClickable(l, QAccessible::Link);
        l->setPixmap(QPixmap::fromImage(assets::LinkPicture(name, false)));
        l->setProperty("picture", name);
        l->setGeometry(16, y + 1, 16, 16);
        l->setCursor(Qt::PointingHandCursor);
        l->setMouseTracking(true);
        l->installEventFilter(this);
        return l;
    };
    imgAbout = picture(QStringLiteral("about"), 50);
    lblAbout = link(tr("关于"), 50);
    // A picture has no text of its own for a screen reader, so it borrows the label's.
    imgAbout->setAccessibleName(lblAbout->text());
    auto* imgService = picture(QStringLiteral("discuz"), 78, false);
    imgService->setPixmap(QPixmap::fromImage(assets::LinkPicture(QStringLiteral("help"), false)));
    imgService->setProperty("picture", QStringLiteral("help"));
    imgService->removeEventFilter(this); // decoration only; the label is the link
    imgService->setCursor(Qt::ArrowCursor);
    lblWebServices = link(tr("客服系统"), 78);
    imgWebDiscuz = picture(QStringLiteral("discuz"), 106);
    lblWebDiscuz = link(tr("音乐社区"), 106);
    imgWebDiscuz->setAccessibleName(lblWebDiscuz->text());
    imgUserGuide = picture(QStringLiteral("userguide"), 134);
    lblUserGuide = link(tr("用户手册"), 134);
    imgUserGuide->setAccessibleName(lblUserGuide->text());

    // Hidden until the pointer reaches imgASPIHelp; moving on to lblASPIOpt hides it again.
    lblASPIHint = new QLabel(tr("当CD抓轨功能不能识别您的光驱或者出现错误时，请您更改本选项"), fraAbout);
    lblASPIHint->setWordWrap(true);
    lblASPIHint->setFont(UiFont(12));
    lblASPIHint->setStyleSheet(QStringLiteral(
        "background:rgb(255,252,224);border:1px solid rgb(214,190,110);color:rgb(90,70,20);padding:3px;"));
    lblASPIHint->setGeometry(8, 176, 126, 92);
    lblASPIHint->hide();
    imgASPIHelp = new QLabel(fraAbout);
    imgASPIHelp->setPixmap(QPixmap::fromImage(assets::LinkPicture(QStringLiteral("help"), false)));
    imgASPIHelp->setGeometry(8, 282, 16, 16);
    imgASPIHelp->setMouseTracking(true);
    imgASPIHelp->installEventFilter(this);
    lblASPIOpt = link(tr("CD抓轨 - ASPI选项"), 282);
    // Starts further left and is wider than link() makes it, to give this longer text more room.
    lblASPIOpt->setGeometry(27, 282, 112, 18);

    // The surroundings are watched too, so that a hot link cools when the pointer moves off it.
    for (QWidget* w : {static_cast<QWidget*>(imgTitle), static_cast<QWidget*>(lblChoose),
                       static_cast<QWidget*>(lblNavigation), static_cast<QWidget*>(fraTools),
                       static_cast<QWidget*>(fraAbout)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
}

// main() turns off quitting on the last closed window, so unloading alone would leave the program
// running.
void frmTitle::TitleClose() {
    Unload();
    EndProgram();
}

// An index outside 0 to 3 hides every panel, and visibleDescription() then gives -1.
void frmTitle::ShowDescription(int index) {
    for (int i = 0; i < 4; ++i)
        fraDescription[std::size_t(i)]->setVisible(i == index);
}

// Asks isHidden() rather than isVisible(), which would be false for every panel while the window
// itself is not shown.
int frmTitle::visibleDescription() const {
    for (int i = 0; i < 4; ++i)
        if (!fraDescription[std::size_t(i)]->isHidden())
            return i;
    return -1;
}

void frmTitle::OpenTool(MainWindowKind kind) {
    SwitchWindow(this, kind);
}

void frmTitle::UserGuideQuestion() {
    AskUserGuide(this);
}

// Both links are disabled while the dialog runs, and eventFilter checks that before it activates
// one. exec() runs its own event loop, in which this window may be destroyed, so members are
// touched afterwards only if self still holds. For the same reason, code that follows ActivateLink
// must not use this window.
void frmTitle::OpenAbout() {
    lblAbout->setEnabled(false);
    imgAbout->setEnabled(false);
    QPointer<frmTitle> self(this);
    auto* about = new frmAbout(this);
    about->exec();
    if (self) {
        lblAbout->setEnabled(true);
        imgAbout->setEnabled(true);
    }
}

void frmTitle::OpenAspiOptions() {
    auto* options = new frmASPIOption(this);
    options->exec();
}

bool frmTitle::linkHot(QLabel* link) const {
    return link->property("hot").toBool();
}

// Does nothing when the state is already right, which spares redrawing the cool links each time
// restoreLinks() runs. A label never marked before has no "hot" property and reads as false.
void frmTitle::setLinkHot(QLabel* link, bool hot) {
    if (link->property("hot").toBool() == hot)
        return;
    link->setProperty("hot", hot);
    const QString picture = link->property("picture").toString();
    if (!picture.isEmpty()) {
        link->setPixmap(QPixmap::fromImage(assets::LinkPicture(picture, hot)));
        return;
    }
    QFont f = link->font();
    f.setUnderline(hot);
    link->setFont(f);
    SetTextColour(link, hot ? QColor(0, 0, 255) : kLinkColour);
}

// Names the same eight labels as the links array in eventFilter; a new link has to go into both,
// or it would stay hot.
void frmTitle::restoreLinks() {
    for (QLabel* l : {lblAbout, lblWebServices, lblWebDiscuz, lblUserGuide, lblASPIOpt, imgAbout,
                      imgWebDiscuz, imgUserGuide})
        setLinkHot(l, false);
}

void frmTitle::mouseMoveEvent(QMouseEvent* e) {
    restoreLinks();
    SkinnedWindow::mouseMoveEvent(e);
}

bool frmTitle::eventFilter(QObject* obj, QEvent* e) {
    QLabel* links[] = {lblAbout,   lblWebServices, lblWebDiscuz, lblUserGuide,
                       lblASPIOpt, imgAbout,       imgWebDiscuz, imgUserGuide};
    const bool isLink = std::find(std::begin(links), std::end(links), obj) != std::end(links);
    if (e->type() == QEvent::MouseMove || e->type() == QEvent::Enter) {
        if (isLink) {
            // Cooling all links first keeps at most one hot, whether the pointer or the focus
            // chose it.
            restoreLinks();
            setLinkHot(static_cast<QLabel*>(obj), true);
            if (obj == lblASPIOpt)
                lblASPIHint->hide();
            return e->type() == QEvent::MouseMove; // not on to the panel, which restores the links
        } else if (obj == imgASPIHelp) {
            lblASPIHint->show();
            return e->type() == QEvent::MouseMove;
        } else if (obj == imgTitle || obj == lblChoose || obj == lblNavigation || obj == fraTools ||
                   obj == fraAbout) {
            restoreLinks();
        }
    } else if (e->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        auto* w = static_cast<QWidget*>(obj);
        // Letting go outside the label cancels the click. A filter sees the event before a
        // disabled widget drops it, so isEnabled() has to be asked here.
        if (w->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint()) && w->isEnabled() &&
            ActivateLink(obj))
            return true;
    } else if (e->type() == QEvent::KeyPress && (isLink || obj == imgTitle)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) &&
            static_cast<QWidget*>(obj)->isEnabled() && ActivateLink(obj))
            return true;
    } else if ((e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) && isLink) {
        // the focused link looks like the one under the pointer
        restoreLinks();
        if (e->type() == QEvent::FocusIn)
            setLinkHot(static_cast<QLabel*>(obj), true);
    }
    return SkinnedWindow::eventFilter(obj, e);
}

// A picture and its text share one action. False means that obj is no link, and eventFilter then
// hands the event on to SkinnedWindow.
bool frmTitle::ActivateLink(QObject* obj) {
    if (obj == lblAbout || obj == imgAbout)
        OpenAbout();
    else if (obj == lblWebServices)
        OpenWebPage(this, web::kServicePage);
    else if (obj == lblWebDiscuz || obj == imgWebDiscuz)
        OpenWebPage(this, web::kCommunityPage);
    else if (obj == imgTitle)
        OpenWebPage(this, web::kHomePage);
    else if (obj == lblUserGuide || obj == imgUserGuide)
        UserGuideQuestion();
    else if (obj == lblASPIOpt)
        OpenAspiOptions();
    else
        return false;
    return true;
}

} // namespace sonvale
