#include "sonvale/ui/Fit.h"

#include "sonvale/ui/Skin.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace sonvale {

namespace {

const char* const kFollow = "sonvaleFollow";
const char* const kBase = "sonvaleFollowBase";
const char* const kParentBase = "sonvaleFollowParentBase";

// The widget whose growth w follows: its parent, or for a page of a stack the stack (pages
// only get their size when they are first shown).
QWidget* GrowthSource(QWidget* w) {
    QWidget* p = w->parentWidget();
    if (p && qobject_cast<QStackedWidget*>(p->parentWidget()))
        return p->parentWidget();
    return p;
}

// The content of a resizable skinned window: never smaller than its design size (the scroll
// area scrolls below it), and on growth every marked control takes its share.
class FollowArea : public QWidget {
public:
    explicit FollowArea(QWidget* parent) : QWidget(parent) {}

    void RecordDesign() {
        setMinimumSize(size());
        for (QWidget* w : findChildren<QWidget*>()) {
            if (!w->property(kFollow).isValid())
                continue;
            w->setProperty(kBase, w->geometry());
            QWidget* source = GrowthSource(w);
            w->setProperty(kParentBase, source == this ? size() : source->size());
        }
        recorded_ = true;
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QWidget::resizeEvent(e);
        if (!recorded_)
            return;
        // parents come before their children here, so each one's growth is already known
        for (QWidget* w : findChildren<QWidget*>()) {
            const QVariant f = w->property(kFollow);
            if (!f.isValid())
                continue;
            const QRectF share = f.toRectF();
            const QRect base = w->property(kBase).toRect();
            const QSize parentBase = w->property(kParentBase).toSize();
            const QSize now = GrowthSource(w)->size();
            const int dx = std::max(0, now.width() - parentBase.width());
            const int dy = std::max(0, now.height() - parentBase.height());
            w->setGeometry(base.x() + int(std::lround(share.x() * dx)),
                           base.y() + int(std::lround(share.y() * dy)),
                           base.width() + int(std::lround(share.width() * dx)),
                           base.height() + int(std::lround(share.height() * dy)));
        }
    }

private:
    bool recorded_ = false;
};

// Keeps its window at the design size or at what the layout needs, whichever is more.
class ContentGrowth : public QObject {
public:
    ContentGrowth(QWidget* window) : QObject(window), window_(window), design_(window->size()) {}

    void Grow() {
        QLayout* l = window_->layout();
        if (!l)
            return;
        const QSize need = l->totalMinimumSize();
        QSize s(std::max(design_.width(), need.width()), std::max(design_.height(), need.height()));
        // wrapped text needs its lines at the width it gets
        if (l->hasHeightForWidth())
            s.setHeight(std::max(s.height(), l->totalMinimumHeightForWidth(s.width())));
        if (window_->minimumSize() != s || window_->maximumSize() != s)
            window_->setFixedSize(s);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::LayoutRequest)
            Grow();
        return false;
    }

private:
    QWidget* window_;
    QSize design_;
};

} // namespace

void GrowWithContent(QWidget* window) {
    auto* growth = new ContentGrowth(window);
    window->installEventFilter(growth);
    growth->Grow();
}

QGridLayout* ButtonRow(const QList<QAbstractButton*>& buttons, const QSize& design, int spacing) {
    auto* row = new QGridLayout;
    row->setHorizontalSpacing(spacing);
    row->setRowMinimumHeight(0, design.height());
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setMinimumHeight(design.height()); // a height floor leaves the width to the text
        row->setColumnMinimumWidth(i, design.width());
        row->addWidget(buttons[i], 0, i);
    }
    return row;
}

void SettleLayouts(QWidget* w) {
    // a hidden widget gets its resize event only when shown: place each layout's items now,
    // parents before their children, so each works in its final rectangle
    auto settle = [](QWidget* x) {
        if (QLayout* l = x->layout()) {
            l->activate();
            l->setGeometry(x->contentsRect());
        }
    };
    settle(w);
    for (QWidget* c : w->findChildren<QWidget*>())
        if (!c->isWindow())
            settle(c);
}

void FitOnScreen(QWidget* w, QScreen* screen, const QRect& around) {
    if (!screen)
        screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    if (w->screen() != screen)
        w->setScreen(screen);
    // too large: as small as the area allows (a window that may shrink scrolls its content)
    QSize want = w->size().boundedTo(area.size()).expandedTo(w->minimumSize());
    // a content that now scrolls up and down wants its scroll bar's width besides
    if (want.height() < w->height())
        want.setWidth(
            std::min(area.width(), want.width() + w->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2));
    if (want != w->size() && w->minimumSize() != w->maximumSize())
        w->resize(want);
    // the frame is what must fit; before the first show it is the window's own size
    const QRect frame = w->frameGeometry();
    const QSize margins = frame.size() - w->size();
    const QSize outer = w->size() + margins;
    const QRect centreOn = around.isValid() ? around : area;
    QPoint topLeft = centreOn.center() - QPoint(outer.width() / 2, outer.height() / 2);
    topLeft.setX(
        std::clamp(topLeft.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width())));
    topLeft.setY(
        std::clamp(topLeft.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height())));
    w->move(topLeft);
}

void SetFollow(QWidget* w, Follow f) {
    w->setProperty(kFollow, QRectF(f.x, f.y, f.w, f.h));
}

void SetBuddy(QLabel* label, QWidget* input) {
    label->setBuddy(input);
    QString name = label->text();
    // "光驱(&D)" names the box "光驱"; a lone "&D" marker becomes "D"
    static const QRegularExpression bracketed(QStringLiteral("\\(&.\\)"));
    name.remove(bracketed);
    name.remove(QLatin1Char('&'));
    name = name.trimmed();
    if (name.endsWith(u'：') || name.endsWith(u':'))
        name.chop(1);
    input->setAccessibleName(name);
}

int CaptionWidth(const QWidget* caption, int designWidth) {
    return std::max(designWidth, caption->sizeHint().width());
}

void ChainTabOrder(const QList<QWidget*>& widgets) {
    if (widgets.isEmpty())
        return;
    QWidget* window = widgets.front()->window();
    // the window's chain as it stands, then each entry's part of it
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            chain << w;
    QList<QWidget*> ordered;
    for (QWidget* entry : widgets)
        for (QWidget* w : chain)
            if ((w == entry || entry->isAncestorOf(w)) && !ordered.contains(w))
                ordered << w;
    for (qsizetype i = 0; i + 1 < ordered.size(); ++i)
        QWidget::setTabOrder(ordered[i], ordered[i + 1]);
}

void SkinnedWindow::MakeResizable(const QSize& minimum) {
    if (scroll_)
        return;
    const QRect c = contentRect();
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("scrContent"));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus); // Tab goes to the controls; the area follows the focus
    scroll_->setWidgetResizable(true);
    scroll_->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll_->viewport()->setAutoFillBackground(false);
    auto* area = new FollowArea(scroll_->viewport());
    area->setObjectName(QStringLiteral("fraContent"));
    area->setAutoFillBackground(false);
    area->resize(c.size());
    // everything but the frame pieces moves into the area, in the same places
    const QObjectList kids = children();
    for (QObject* o : kids) {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || w == scroll_ || w->isWindow() || IsFramePiece(w))
            continue;
        const bool explicitlyHidden = w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden();
        const QRect g = w->geometry();
        w->setParent(area);
        w->setGeometry(g.translated(-c.topLeft()));
        w->setVisible(!explicitlyHidden);
    }
    area->RecordDesign();
    scroll_->setWidget(area);
    scroll_->setGeometry(c);
    scroll_->lower();
    setMinimumSize(minimum.boundedTo(size()));
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    MarkClickable(imgTitleMaxRestore);
    imgTitleMaxRestore->setToolTip(tr("最大化"));
    imgWindowBottomRight->setCursor(Qt::SizeFDiagCursor);
}

void SkinnedWindow::ToggleMaximized() {
    if (!isResizable())
        return;
    // the window system may report the state later: our own record decides
    if (normal_.isValid()) {
        setWindowState(windowState() & ~Qt::WindowMaximized);
        setGeometry(normal_);
        normal_ = QRect();
        imgTitleMaxRestore->setToolTip(tr("最大化"));
        return;
    }
    normal_ = geometry();
    setWindowState(windowState() | Qt::WindowMaximized);
    // without a window manager nothing else would size the window
    if (QScreen* s = screen())
        setGeometry(s->availableGeometry());
    imgTitleMaxRestore->setToolTip(tr("还原"));
}

void CentreWindow(QWidget* w, QWidget* owner) {
    if (owner && owner->isVisible())
        FitOnScreen(w, owner->window()->screen(), owner->window()->frameGeometry());
    else
        FitOnScreen(w, owner ? owner->window()->screen() : nullptr);
}

} // namespace sonvale
