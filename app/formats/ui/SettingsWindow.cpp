/*
 * Builds the common parts of the format settings windows and opens the window that belongs to a
 * format row. A derived constructor gets the buttons and content_ from SettingsWindow, fills
 * content_ using the build helpers, selects the current values and calls Finish last, which adds
 * the button row, measures the result and places the window. Apply lets the derived WriteChoice
 * edit the host's choice, tells the host and emits Applied; OpenFormatSettings turns that signal
 * into its return value. Panels and the side bar paint themselves, so their layout margins and
 * their painted pixels have to agree.
 */
#include "Build.h"
#include "sonvale/formats/ui/SettingsWindows.h"
#include "sonvale/ui/Fit.h"

#include "brelkit/ClsXPManifest.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/ui/Shell.h"
#include "tarvoslider/cpvSlider.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace sonvale::formats {

namespace build {

QGroupBox* Frame(const QString& caption, QWidget* parent) {
    auto* g = new QGroupBox(caption, parent);
    auto* body = new QVBoxLayout(g);
    body->setContentsMargins(7, 0, 7, 7); // inside the frame's own 3 pixels and its caption
    body->setSpacing(6);
    return g;
}

// The cast is unchecked, so the group box must come from Frame, which installs a QVBoxLayout.
QVBoxLayout* Body(QGroupBox* frame) {
    return static_cast<QVBoxLayout*>(frame->layout());
}

QComboBox* FramedCombo(QGroupBox* frame, const QStringList& items, int width) {
    QComboBox* c = Combo(frame, items);
    if (width > 0) {
        c->setMinimumWidth(width);
        Body(frame)->addWidget(c, 0, Qt::AlignLeft);
    } else {
        Body(frame)->addWidget(c);
    }
    return c;
}

QComboBox* Combo(QWidget* parent, const QStringList& items) {
    auto* c = new QComboBox(parent);
    c->addItems(items);
    // Qt selects the first item when items go into an empty list. Clearing that leaves the list
    // blank until Select sets a real value.
    c->setCurrentIndex(-1);
    return c;
}

QLabel* Label(const QString& text, QWidget* parent) {
    return new QLabel(text, parent);
}

QLabel* Note(const QString& text, QWidget* parent, const QColor& colour) {
    QLabel* l = Label(text, parent);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

QSpinBox* UpDown(QWidget* parent, int min, int max, int step, int width) {
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setFixedWidth(width);
    return s;
}

tarvo::cpvSlider* QualitySlider(QWidget* parent, int max) {
    auto* s = new tarvo::cpvSlider(parent);
    s->setOrientation(tarvo::Horizontal);
    s->setRailStyle(2); // the thin sunken rail
    s->setShowValueTip(true);
    s->setFixedHeight(20);
    s->setMinimumWidth(100);
    s->setMax(max);
    // A page is a tenth of the range but at least one step: max 100 gives 10, while max 5 would
    // give 0 and is raised to 1.
    AddSliderKeys(s, 1, std::max(1, max / 10));
    return s;
}

QVBoxLayout* QualityScale(tarvo::cpvSlider* slider, QLabel* low, QLabel* high) {
    high->setAlignment(Qt::AlignRight);
    auto* ends = new QHBoxLayout;
    ends->setSpacing(12);
    ends->addWidget(low);
    ends->addStretch();
    ends->addWidget(high);
    auto* scale = new QVBoxLayout;
    scale->setContentsMargins(4, 2, 4, 0);
    scale->setSpacing(6);
    scale->addWidget(slider);
    scale->addLayout(ends);
    return scale;
}

// The controls take columns 1 and up, and the column after the last one takes the stretch, so
// spare width collects at the right instead of between them. With two controls those are columns 1
// and 2, and column 3 stretches.
QGridLayout* Line(QLabel* caption, int captionWidth, const QList<QWidget*>& controls, int spacing) {
    auto* line = new QGridLayout;
    line->setHorizontalSpacing(spacing);
    line->setColumnMinimumWidth(0, captionWidth);
    line->addWidget(caption, 0, 0);
    int column = 1;
    for (QWidget* c : controls)
        line->addWidget(c, 0, column++);
    line->setColumnStretch(column, 1);
    return line;
}

QGridLayout* PanelGrid(XPContainer* panel) {
    auto* grid = new QGridLayout(panel);
    // The caption strip painted by XPContainer is 23 pixels high, so a top margin of 34 leaves 11
    // pixels between it and the first row.
    grid->setContentsMargins(10, 34, 10, 10);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    return grid;
}

// The bar spans rows 0 and 1 of column 0. AddPage puts pages into row 0 of column 1 and PagesLogo
// uses row 1, which takes the spare height so that the pages stay at the top.
QGridLayout* Pages(ExplorerBar* bar) {
    auto* pages = new QGridLayout;
    pages->setHorizontalSpacing(8);
    pages->setVerticalSpacing(6);
    pages->setColumnMinimumWidth(0, 176);
    pages->setColumnStretch(1, 1);
    pages->setRowStretch(1, 1);
    pages->addWidget(bar, 0, 0, 2, 1);
    return pages;
}

// All pages go into the same grid cell and nothing here hides one, so the window itself has to
// keep a single page visible.
XPContainer* AddPage(const QString& caption, QWidget* window, QGridLayout* pages) {
    auto* p = new XPContainer(caption, window);
    p->setDesignHeight(306);
    QSizePolicy keep = p->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    p->setSizePolicy(keep);
    pages->addWidget(p, 0, 1);
    return p;
}

void PagesLogo(const QString& text, const QString& badge, QWidget* window, QGridLayout* pages) {
    auto* logo = new QVBoxLayout;
    Logo(text, badge, window, logo);
    logo->addStretch();
    pages->addLayout(logo, 1, 1);
}

QLabel* Badge(const QString& badge, QWidget* parent) {
    QPixmap pic(36, 18);
    pic.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the pixmap before the
        // label takes it.
        QPainter p(&pic);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, 18);
        g.setColorAt(0, QColor(107, 153, 237));
        g.setColorAt(1, QColor(24, 85, 196));
        p.setBrush(g);
        p.setPen(QColor(24, 85, 196));
        // The half pixel offsets put the one pixel outline on pixel centres: it runs from 0.5 to
        // 35.5 inside the 36 pixel width and stays sharp.
        p.drawRoundedRect(QRectF(0.5, 0.5, 35, 17), 4, 4);
        QFont f(QStringLiteral("Tahoma"));
        f.setPixelSize(10);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(QRect(0, 0, 36, 18), Qt::AlignCenter, badge);
    }
    auto* picture = new QLabel(parent);
    picture->setPixmap(pic);
    picture->setFixedSize(36, 18);
    return picture;
}

QLabel* Logo(const QString& text, const QString& badge, QWidget* parent, QBoxLayout* into) {
    QLabel* l = Label(text, parent);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(64, 64, 64));
    l->setPalette(p);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    line->addWidget(Badge(badge, parent));
    line->addWidget(l);
    line->addStretch();
    into->addLayout(line);
    return l;
}

// For a list of three items, 0 to 2 are selected as given, while 3 or -1 clears the selection. An
// empty list ends up with -1 whatever is passed.
void Select(QComboBox* list, int index) {
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

} // namespace build

// ---- XPContainer ------------------------------------------------------------------------

XPContainer::XPContainer(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption) {
    setAutoFillBackground(false);
}

void XPContainer::setDesignHeight(int height) {
    designHeight_ = height;
    keepDesignHeight();
}

// Takes the larger of the design height and what the layout needs: a design of 92 with content
// needing 120 gives 120. The need comes from the layout and not from the minimum set earlier, so
// the panel can shrink back to its design when the content does.
void XPContainer::keepDesignHeight() {
    // a set minimum is what a layout honours beside the height for a width (wrapped notes);
    // the content may need more than the design
    const int need = layout() ? layout()->totalMinimumSize().height() : 0;
    setMinimumHeight(std::max(designHeight_, need));
}

bool XPContainer::event(QEvent* e) {
    // built (polished) or changed since
    if ((e->type() == QEvent::Polish || e->type() == QEvent::LayoutRequest) && designHeight_ > 0)
        keepDesignHeight();
    return QWidget::event(e);
}

// Measures in bold because paintEvent draws the caption in bold. The 16 pixels are the 8 it leaves
// at each side, so a caption 120 pixels wide asks for at least 136.
QSize XPContainer::minimumSizeHint() const {
    QSize s = QWidget::minimumSizeHint().expandedTo(QSize(0, designHeight_));
    // the caption strip shows the whole caption
    QFont f = font();
    f.setBold(true);
    s.setWidth(std::max(s.width(), QFontMetrics(f).horizontalAdvance(caption_) + 16));
    return s;
}

QSize XPContainer::sizeHint() const {
    return minimumSizeHint(); // the design keeps panels at their floor; the window gives the rest
}

// Leaves out the caption strip with the row below it, and the one pixel border elsewhere. A panel
// of 200 by 92 has a body of 198 by 67.
QRect XPContainer::body() const {
    return rect().adjusted(1, 24, -1, -1);
}

void XPContainer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // drawRect with a one pixel pen reaches one pixel past the rectangle at the right and bottom,
    // so it is made smaller here. The border is drawn after both fills, which would otherwise
    // cover it.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(r, QColor(239, 243, 255));
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(24, 85, 196));
    g.setColorAt(1, QColor(107, 153, 237));
    p.fillRect(QRect(0, 0, width(), 23), g);
    p.setPen(QColor(107, 153, 237));
    p.drawRect(r);
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(8, 0, width() - 16, 23), Qt::AlignVCenter | Qt::AlignLeft, caption_);
}

// ---- ExplorerBar ------------------------------------------------------------------------

ExplorerBar::ExplorerBar(QWidget* parent)
    : QWidget(parent), box_(new QVBoxLayout(this)), dark_(24, 85, 196), light_(107, 153, 237),
      itemText_(24, 85, 196), captionText_(Qt::white) {
    // The 8 pixels at the sides are repeated in paintEvent, which draws the group bodies from x 8
    // with a width 16 less than the bar's. Change them together.
    box_->setContentsMargins(8, 8, 8, 0);
    box_->setSpacing(0);
}

// Keeps the colours as well as applying them, because AddGroup and AddItem call this again with
// the kept values to style the labels they have just made.
void ExplorerBar::SetColours(const QColor& dark, const QColor& itemText, const QColor& captionText,
                             const QColor& light) {
    dark_ = dark;
    itemText_ = itemText;
    captionText_ = captionText;
    light_ = light;
    for (const Group& g : groups_) {
        g.header->setStyleSheet(
            QStringLiteral("color:%1;font-weight:bold;padding-left:8px;"
                           "background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 %2,stop:1 %3);")
                .arg(captionText_.name(), dark_.name(), light_.name()));
        for (QLabel* i : g.items)
            i->setStyleSheet(QStringLiteral("color:%1;padding-left:14px;").arg(itemText_.name()));
    }
    update();
}

void ExplorerBar::AddGroup(const QString& key, const QString& caption, const QString& description) {
    auto* h = new QLabel(caption, this);
    h->setObjectName(key);
    h->setToolTip(description);
    groups_.append({key, h, {}});
    SetColours(dark_, itemText_, captionText_, light_);
    relayout();
}

// Adds a label to each group whose key matches; with an unknown group key nothing is added and no
// error is reported. The item's key is kept as the label's object name, which item, itemKeys and
// ItemClick all read.
void ExplorerBar::AddItem(const QString& groupKey, const QString& key, const QString& caption,
                          const QString& description) {
    for (Group& g : groups_) {
        if (g.key != groupKey)
            continue;
        auto* l = new QLabel(caption, this);
        l->setObjectName(key);
        l->setToolTip(description);
        l->setCursor(Qt::PointingHandCursor);
        l->installEventFilter(this);
        g.items.append(l);
    }
    SetColours(dark_, itemText_, captionText_, light_);
    relayout();
}

// Returns the first match in group order, so a key used in two groups finds only the earlier
// label. Callers have to expect null for an unknown key.
QLabel* ExplorerBar::item(const QString& key) const {
    for (const Group& g : groups_)
        for (QLabel* l : g.items)
            if (l->objectName() == key)
                return l;
    return nullptr;
}

QStringList ExplorerBar::itemKeys() const {
    QStringList keys;
    for (const Group& g : groups_)
        for (QLabel* l : g.items)
            keys << l->objectName();
    return keys;
}

// Rebuilds the whole column after each addition, since a new item may belong to a group in the
// middle. Deleting the layout items frees only the layout's entries and spacers; the labels are
// children of the bar and are added again.
void ExplorerBar::relayout() {
    // headers and items one below the other, as wide as the widest caption needs
    while (QLayoutItem* i = box_->takeAt(0))
        delete i;
    for (const Group& g : groups_) {
        g.header->setFixedHeight(24);
        box_->addWidget(g.header);
        box_->addSpacing(4);
        for (QLabel* l : g.items) {
            l->setFixedHeight(20);
            box_->addWidget(l);
            box_->addSpacing(2);
        }
        box_->addSpacing(12);
    }
    box_->addStretch();
}

// Plain labels have no click signal, so the bar watches its item labels. Enter and Leave change
// the underline and still go on to the label; a left button release is reported as ItemClick and
// stops here.
bool ExplorerBar::eventFilter(QObject* obj, QEvent* e) {
    auto* l = qobject_cast<QLabel*>(obj);
    if (!l)
        return QWidget::eventFilter(obj, e);
    if (e->type() == QEvent::Enter || e->type() == QEvent::Leave) {
        QFont f = l->font();
        f.setUnderline(e->type() == QEvent::Enter);
        l->setFont(f);
    } else if (e->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        emit ItemClick(l->objectName());
        return true;
    }
    return QWidget::eventFilter(obj, e);
}

void ExplorerBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(123, 162, 231));
    g.setColorAt(1, QColor(99, 117, 214));
    p.fillRect(rect(), g);
    // the white bodies under each group's items
    for (const Group& gr : groups_) {
        // A group without items has no body, and last() must not be called on an empty list.
        if (gr.items.isEmpty())
            continue;
        // The body starts just below the header and ends 4 pixels below the last item. In the
        // first group the header fills rows 8 to 31 and a single item rows 36 to 55, so the body
        // starts at 32, is 28 high and ends at 59. The positions come from the layout, so
        // relayout's spacing decides whether the body stays clear of the next header.
        const QRect body(8, gr.header->geometry().bottom() + 1, width() - 16,
                         gr.items.last()->geometry().bottom() - gr.header->geometry().bottom() + 4);
        p.fillRect(body, QColor(214, 223, 247));
        p.setPen(Qt::white);
        p.drawRect(body.adjusted(0, 0, -1, -1));
    }
}

// ---- slider keys ------------------------------------------------------------------------

namespace {

// Moves a slider by keys and wheel as an event filter. The slider is its parent, so the filter
// goes away with it and slider_ stays valid. Returning true keeps a handled event from the slider
// itself; false lets it through.
class SliderKeys : public QObject {
public:
    SliderKeys(tarvo::cpvSlider* s, int step, int page) : QObject(s), slider_(s), step_(step), page_(page) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (!slider_->isEnabled())
            return false;
        int to = slider_->Value();
        if (e->type() == QEvent::KeyPress) {
            switch (static_cast<QKeyEvent*>(e)->key()) {
            case Qt::Key_Left:
            case Qt::Key_Down:
                to -= step_;
                break;
            case Qt::Key_Right:
            case Qt::Key_Up:
                to += step_;
                break;
            case Qt::Key_PageDown:
                to -= page_;
                break;
            case Qt::Key_PageUp:
                to += page_;
                break;
            case Qt::Key_Home:
                to = slider_->Min();
                break;
            case Qt::Key_End:
                to = slider_->Max();
                break;
            // Other keys pass on, so Tab, Enter and Escape keep their usual work in the window.
            default:
                return false;
            }
        } else if (e->type() == QEvent::Wheel) {
            // Only the direction counts: a small touchpad movement and a full wheel notch both
            // give one step. A purely sideways scroll has no vertical part and is passed on.
            const int delta = static_cast<QWheelEvent*>(e)->angleDelta().y();
            if (delta == 0)
                return false;
            to += delta > 0 ? step_ : -step_;
        } else {
            return false;
        }
        // With a maximum of 100, Page Up by 10 from 95 asks for 105 and lands on 100. The event is
        // consumed even when the value is already at its end.
        slider_->setValue(std::clamp(to, slider_->Min(), slider_->Max()));
        return true;
    }

private:
    tarvo::cpvSlider* slider_;
    int step_, page_;
};

} // namespace

// Strong focus lets the slider be reached by Tab and by click; without focus it would get no key
// events for the filter to see.
void AddSliderKeys(tarvo::cpvSlider* slider, int step, int pageStep) {
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->installEventFilter(new SliderKeys(slider, step, pageStep));
}

// ---- SettingsWindow ---------------------------------------------------------------------

SettingsWindow::SettingsWindow(QWidget* owner, FormatSettingsHost& host, const QString& caption, int width,
                               int height)
    : SkinnedWindow(owner, width, height), host_(host) {
    setWindowTitle(caption);
    // The buttons exist from here on but are in no layout until Finish places them, because the
    // derived window's content has to come above them.
    ButtonOK = new QPushButton(tr("确定"), this);
    ButtonCancel = new QPushButton(tr("取消"), this);
    ButtonApply = new QPushButton(tr("应用"), this);
    ButtonOK->setDefault(true);
    connect(ButtonOK, &QPushButton::clicked, this, &SettingsWindow::OK);
    connect(ButtonCancel, &QPushButton::clicked, this, &SettingsWindow::Cancel);
    connect(ButtonApply, &QPushButton::clicked, this, &SettingsWindow::Apply);
    // inside the frame (5 pixels at the sides and bottom, the title bar's 24 at the top) with
    // the design's room around the content
    content_ = new QVBoxLayout(this);
    content_->setContentsMargins(12, 34, 12, 14);
    content_->setSpacing(6);
}

namespace {

// The caption a reader sees for an input: its frame's title, the label on its
// row just left of it, or else its panel's caption. Screen readers otherwise hear a list's current item.
QString CaptionOf(const QWidget* input) {
    // The ampersand marks the shortcut letter and is not meant to be read out, so "(&C)" becomes
    // "(C)".
    if (const auto* frame = qobject_cast<const QGroupBox*>(input->parentWidget()))
        return QString(frame->title()).remove(QLatin1Char('&'));
    const QRect r = input->geometry();
    const QLabel* best = nullptr;
    for (const QLabel* l : input->parentWidget()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
        const QRect lr = l->geometry();
        // Two spans share a row when each starts above the other's end: an input from 40 to 59
        // matches a label from 42 to 57, but not one from 70 to 85.
        const bool sameRow = lr.top() < r.bottom() && r.top() < lr.bottom();
        // The label may reach up to 4 pixels into the input and still count as left of it. Badges
        // are labels that hold a picture and no text, so they are skipped.
        if (!sameRow || lr.right() > r.left() + 4 || l->text().isEmpty())
            continue;
        // Of several labels on the row, the one reaching furthest right is the nearest to the
        // input.
        if (!best || lr.right() > best->geometry().right())
            best = l;
    }
    if (best)
        return QString(best->text()).remove(QLatin1Char('&'));
    if (const auto* panel = qobject_cast<const XPContainer*>(input->parentWidget()))
        return panel->caption();
    return {};
}

} // namespace

// Call this once, at the end of a derived constructor: it appends the stretch and the buttons to
// content_, and controls added later would land below them, unmeasured and without an accessible
// name.
void SettingsWindow::Finish(bool xpControls) {
    // the three buttons at the bottom right, below whatever room the design leaves
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addLayout(ButtonRow({ButtonOK, ButtonCancel, ButtonApply}, QSize(75, 24), 8));
    content_->addStretch();
    content_->addSpacing(6);
    content_->addLayout(buttons);
    ensurePolished(); // the panels measure their built content
    GrowWithContent(this);
    SettleLayouts(this); // the captions of the inputs below are found by position
    // Names set by a window itself are kept; only lists and spin boxes without one get the caption
    // found beside them.
    for (QWidget* input : findChildren<QWidget*>()) {
        if ((qobject_cast<QComboBox*>(input) || qobject_cast<QSpinBox*>(input)) &&
            input->accessibleName().isEmpty())
            input->setAccessibleName(CaptionOf(input));
    }

    SkinForm(this, xpControls);
    // on its owner, but always whole on the owner's screen
    if (QWidget* owner = parentWidget())
        FitOnScreen(this, owner->window()->screen(), owner->window()->frameGeometry());
    else
        FitOnScreen(this);
}

// The choice is written before the host is told, so ChoiceApplied already sees the new values. The
// window stays open and can be applied again.
void SettingsWindow::Apply() {
    WriteChoice(host_.Choice());
    host_.ChoiceApplied();
    emit Applied();
}

// Apply has to come first, because unloading ends the window.
void SettingsWindow::OK() {
    Apply();
    Unload();
}

// ---- entry point ------------------------------------------------------------------------

SettingsWindow* CreateFormatSettingsWindow(QWidget* owner, int row, FormatSettingsHost& host) {
    // Returns null for a row without a settings window, which callers have to check. A new format
    // needs its case here to be reachable through OpenFormatSettings.
    switch (row) {
    case convert::kRowMP3:
        return new frmMP3(owner, host);
    case convert::kRowOGG:
        return new frmOgg(owner, host);
    case convert::kRowWMA:
        return new frmWMA(owner, host);
    case convert::kRowAAC:
        return new frmAAC(owner, host);
    case convert::kRowAPE:
        return new frmAPE(owner, host);
    case convert::kRowAC3:
        return new frmAC3(owner, host);
    case convert::kRowAMR:
        return new frmAMR(owner, host);
    case convert::kRowVOX:
        return new frmVox(owner, host);
    case convert::kRowIMA:
        return new frmIMAADPCM(owner, host);
    case convert::kRowFLAC:
        return new frmFLAC(owner, host);
    case convert::kRowOPUS:
        return new frmOpus(owner, host);
    default:
        return nullptr;
    }
}

bool OpenFormatSettings(QWidget* parent, int row, FormatSettingsHost& host) {
    // The window may be gone by the time exec returns. QPointer turns null in that case, so the
    // check after exec does not touch a deleted object.
    QPointer<SettingsWindow> w = CreateFormatSettingsWindow(parent, row, host);
    if (!w)
        return false;
    // The window deletes itself when it unloads; the answer lives out here.
    bool applied = false;
    // The lambda refers to the local flag, which is alive for as long as exec keeps this function
    // waiting.
    QObject::connect(w, &SettingsWindow::Applied, [&applied] { applied = true; });
    w->setWindowModality(Qt::ApplicationModal);
    w->exec();
    if (w)
        w->deleteLater();
    // True once Apply or OK has run, even if the window was then closed with Cancel.
    return applied;
}

} // namespace sonvale::formats
