#pragma once
// Driving a window with the keyboard alone, as a user without a mouse does.
#include "lucentbutton/LucentButton.h"
#include "sonvale/ui/Skin.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace keyboard {

inline QString Describe(QWidget* w) {
    QString name = w->objectName();
    if (name.isEmpty())
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            name = b->text();
    if (name.isEmpty())
        name = QString::fromLatin1(w->metaObject()->className());
    return name;
}

// Shows the window and gives it the keyboard.
inline void Activate(QWidget* w) {
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w, 3000));
}

// What Tab should reach: every visible, enabled button, link and input (the frame's own
// title-bar pictures aside: the window manager's keys stand for them).
inline QList<QWidget*> Operable(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(c) || qobject_cast<lucent::LucentButton*>(c) ||
                             qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) ||
                             qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QSlider*>(c) ||
                             qobject_cast<QAbstractItemView*>(c) ||
                             (qobject_cast<QLabel*>(c) && c->property("sonvaleClickRole").isValid());
        if (!control || !c->isVisibleTo(window) || !c->isEnabled() || c->focusProxy() ||
            sonvale::SkinnedWindow::IsFramePiece(c) || qobject_cast<QHeaderView*>(c))
            continue;
        // the parts of compound controls that they focus themselves (a view's viewport, a box's editor)
        QWidget* p = c->parentWidget();
        if (qobject_cast<QAbstractItemView*>(p) || qobject_cast<QComboBox*>(p) ||
            (p && qobject_cast<QAbstractItemView*>(p->parentWidget())))
            continue;
        out << c;
    }
    return out;
}

// Presses Tab until the focus comes back to where it started; the widgets it passed, in order.
inline QList<QWidget*> TabRound(QWidget* window, int limit = 200) {
    QList<QWidget*> seen;
    QWidget* start = QApplication::focusWidget();
    if (!start) {
        QTest::keyClick(window, Qt::Key_Tab);
        start = QApplication::focusWidget();
    }
    if (!start)
        return seen;
    seen << start;
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        if (!now || now == start)
            break;
        seen << now;
    }
    return seen;
}

// Every Operable control of the window is reached by Tab, and Tab comes round again.
inline void ExpectTabReachesAll(QWidget* window, const char* where) {
    const QList<QWidget*> round = TabRound(window);
    ASSERT_FALSE(round.isEmpty()) << where << ": Tab gives no focus";
    EXPECT_LT(round.size(), 200) << where << ": Tab never comes round";
    for (QWidget* c : Operable(window)) {
        // a group of option buttons is one stop, as a grid is: the arrows move inside it
        bool reached = round.contains(c);
        if (auto* option = qobject_cast<QRadioButton*>(c); option && option->autoExclusive())
            for (QWidget* r : round)
                reached =
                    reached || (qobject_cast<QRadioButton*>(r) && r->parentWidget() == c->parentWidget());
        EXPECT_TRUE(reached) << where << ": Tab never reaches " << qPrintable(Describe(c));
    }
}

// Return and Space press the focused button: what a click does, with the button's own work
// taken off so that nothing opens or leaves.
inline void ExpectKeysPress(QWidget* button, const char* where) {
    int clicks = 0;
    auto* lucent = qobject_cast<lucent::LucentButton*>(button);
    auto* plain = qobject_cast<QAbstractButton*>(button);
    ASSERT_TRUE(lucent || plain) << where;
    if (lucent) {
        QObject::disconnect(lucent, &lucent::LucentButton::LBClick, nullptr, nullptr);
        QObject::connect(lucent, &lucent::LucentButton::LBClick, [&clicks] { ++clicks; });
    } else {
        QObject::disconnect(plain, &QAbstractButton::clicked, nullptr, nullptr);
        QObject::connect(plain, &QAbstractButton::clicked, [&clicks] { ++clicks; });
    }
    button->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(button->hasFocus()) << where << ": " << qPrintable(Describe(button));
    const bool pushButton = lucent || qobject_cast<QPushButton*>(button);
    if (pushButton) {
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(clicks, 1) << where << ": Return does not press " << qPrintable(Describe(button));
        clicks = 0;
    }
    if (plain && plain->isCheckable() && !plain->autoExclusive())
        plain->setChecked(false);
    QTest::keyClick(button, Qt::Key_Space);
    EXPECT_EQ(clicks, 1) << where << ": Space does not press " << qPrintable(Describe(button));
    QObject::disconnect(button, nullptr, nullptr, nullptr);
}

// The label's text without its mnemonic marker, as a user reads it.
inline QString Plain(QString text) {
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// No label shows a literal "&": each one with a mnemonic has an input that Alt+letter focuses.
inline void ExpectMnemonicsWork(QWidget* window, const char* where) {
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(window) || l->textFormat() == Qt::RichText)
            continue;
        const int amp = l->text().indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= l->text().size())
            continue;
        ASSERT_NE(l->buddy(), nullptr)
            << where << ": \"" << qPrintable(l->text()) << "\" shows its & as text";
        if (!l->buddy()->isEnabled())
            continue;
        const QChar letter = l->text().at(amp + 1).toUpper();
        window->setFocus();
        QTest::keyClick(window, letter.toLatin1(), Qt::AltModifier);
        EXPECT_TRUE(l->buddy()->hasFocus()) << where << ": Alt+" << letter.toLatin1() << " does not reach "
                                            << qPrintable(Describe(l->buddy()));
    }
}

// Every input a user can see says, by its own name, what it holds: its label's text when it
// has one; two boxes never share a name.
inline void ExpectInputsNamed(QWidget* window, const char* where) {
    QHash<QString, QWidget*> names;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        const bool input = qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) ||
                           qobject_cast<QAbstractSpinBox*>(c) || qobject_cast<QSlider*>(c) ||
                           qobject_cast<QAbstractItemView*>(c);
        // a view's header and a box's own list are parts of their control
        if (!input || !c->isVisibleTo(window) || qobject_cast<QComboBox*>(c->parentWidget()) ||
            qobject_cast<QHeaderView*>(c))
            continue;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(c);
        ASSERT_NE(iface, nullptr);
        const QString name = iface->text(QAccessible::Name);
        EXPECT_FALSE(name.trimmed().isEmpty()) << where << ": " << qPrintable(Describe(c)) << " has no name";
        const bool box = qobject_cast<QComboBox*>(c);
        for (QLabel* l : window->findChildren<QLabel*>()) {
            if (l->buddy() != c)
                continue;
            if (!box) {
                EXPECT_EQ(name, Plain(l->text())) << where << ": " << qPrintable(Describe(c));
                continue;
            }
            // here a drop-down list's name is its text: its label names it by a relation
            bool labelled = false;
            for (const auto& r : iface->relations(QAccessible::Label))
                labelled = labelled || r.first->object() == l;
            EXPECT_TRUE(labelled) << where << ": " << qPrintable(Describe(c))
                                  << " is not labelled by its label";
        }
        if (qobject_cast<QLineEdit*>(c)) {
            EXPECT_FALSE(names.contains(name))
                << where << ": " << qPrintable(Describe(c)) << " and "
                << qPrintable(Describe(names.value(name))) << " are both \"" << qPrintable(name) << "\"";
            names.insert(name, c);
        }
    }
}

} // namespace keyboard
