/*
 * Draws a side bar of titled groups holding link-like buttons, each known by a key. Groups must be
 * added before their items, since AddItem looks the group up by key. A click on a button, by the
 * user or through Click, comes out as itemClicked with that button's key. Group colours live in
 * style sheets, which are rebuilt when the colours change or an item is added.
 */
#include "sonvale/ui/TaskBar.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace sonvale::ui {

TaskBar::TaskBar(QWidget* parent) : QWidget(parent), layout_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("expGuide"));
    layout_->setContentsMargins(10, 10, 10, 10);
    layout_->setSpacing(12);
    // This stretch stays the last entry and pushes the groups to the top.
    layout_->addStretch(1);
}

void TaskBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(239, 244, 252));
    g.setColorAt(1, QColor(224, 234, 250));
    p.fillRect(rect(), g);
}

void TaskBar::AddGroup(const QString& key, const QString& title, const QString& description) {
    Group g;
    g.box = new QWidget(this);
    g.box->setObjectName(QStringLiteral("group_") + key);
    auto* v = new QVBoxLayout(g.box);
    v->setContentsMargins(0, 0, 0, 6);
    v->setSpacing(0);
    g.header = new QLabel(title, g.box);
    g.header->setToolTip(description);
    g.header->setMinimumHeight(25);
    v->addWidget(g.header);
    g.items = new QVBoxLayout;
    g.items->setContentsMargins(10, 6, 6, 0);
    g.items->setSpacing(2);
    v->addLayout(g.items);
    // Inserts before the closing stretch: with two groups present the count is 3, so the new box
    // goes in at index 2.
    layout_->insertWidget(layout_->count() - 1, g.box);
    // Must come before SetGroupColours, which finds the group through the map.
    groups_.insert(key, g);
    SetGroupColours(key, QColor(107, 153, 237), QColor(24, 85, 196), Qt::white, QColor(107, 153, 237));
}

// Replaces the header and box styles and then restyles the buttons, because the hover colour is
// part of each button's own sheet. The header fades from dark at the left to light at the right.
void TaskBar::SetGroupColours(const QString& key, const QColor& light, const QColor& dark, const QColor& text,
                              const QColor& hover) {
    Group& g = groups_[key];
    g.header->setStyleSheet(
        QStringLiteral("QLabel{font-weight:bold;padding-left:8px;color:%1;border-top-left-radius:5px;"
                       "border-top-right-radius:5px;background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                       "stop:0 %2,stop:1 %3);}")
            .arg(text.name(), dark.name(), light.name()));
    // The selector must match the object name given in AddGroup. Naming the box keeps the rounded
    // background off the widgets inside it.
    g.box->setStyleSheet(
        QStringLiteral("#group_%1{background:rgb(214,223,247);border-radius:5px;}").arg(key));
    g.hover = hover;
    Restyle(key);
}

// Goes over all buttons in the group, as the sheet carries the group's hover colour. It therefore
// has to run again for each new item.
void TaskBar::Restyle(const QString& key) {
    const Group& g = groups_[key];
    for (int i = 0; i < g.items->count(); ++i)
        if (auto* b = qobject_cast<QPushButton*>(g.items->itemAt(i)->widget()))
            b->setStyleSheet(
                QStringLiteral("QPushButton{border:none;background:transparent;color:rgb(33,93,198);"
                               "text-align:left;padding:3px 0;}"
                               "QPushButton:hover{color:%1;text-decoration:underline;}"
                               "QPushButton:disabled{color:rgb(150,160,180);}")
                    .arg(g.hover.name()));
}

// The group must exist already: the map lookup would otherwise create a blank entry that has no
// layout to add to. Item keys share one map across all groups, so a key should be used once in the
// whole bar.
void TaskBar::AddItem(const QString& group, const QString& key, const QString& title,
                      const QString& description) {
    Group& g = groups_[group];
    auto* b = new QPushButton(g.box);
    b->setObjectName(key);
    b->setText(title);
    b->setToolTip(description);
    b->setStatusTip(description);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    g.items->addWidget(b);
    items_.insert(key, b);
    order_ << key;
    // The key is captured by value, because the argument is gone by the time the button is
    // clicked.
    connect(b, &QPushButton::clicked, this, [this, key] { emit itemClicked(key); });
    Restyle(group);
}

void TaskBar::SetItemEnabled(const QString& key, bool enabled) {
    if (QPushButton* b = items_.value(key))
        b->setEnabled(enabled);
}

// Takes the same path as a mouse click. An unknown key or a disabled item does nothing.
void TaskBar::Click(const QString& key) {
    if (QPushButton* b = items_.value(key); b && b->isEnabled())
        b->click();
}

} // namespace sonvale::ui
