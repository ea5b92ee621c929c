// Labels that act as buttons or links (the skinned title bar, the navigation window's links) tell
// assistive technology so, by role, name and press action, as Qt's own buttons do.
#include "sonvale/ui/Skin.h"

#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include <mutex>

namespace sonvale {

namespace {

const char* const kRoleProperty = "sonvaleClickRole";
const char* const kUnavailableProperty = "sonvaleClickUnavailable";

class AccessibleClickLabel : public QAccessibleWidget {
public:
    AccessibleClickLabel(QLabel* l, QAccessible::Role role) : QAccessibleWidget(l, role) {}

    QLabel* label() const { return static_cast<QLabel*>(widget()); }
    bool available() const { return !label()->property(kUnavailableProperty).toBool(); }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        QString name = label()->accessibleName();
        if (name.isEmpty())
            name = label()->text();
        if (name.isEmpty())
            name = label()->toolTip();
        return name;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.disabled = s.disabled || !available();
        if (role() == QAccessible::Link)
            s.linked = true;
        return s;
    }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (available() && label()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action != pressAction() || !available()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // The same press and release a mouse gives, through the same handlers, posted: the click
        // may close this window while the assistive request is still being answered.
        const QPointF centre = label()->rect().center();
        const QPointF global = label()->mapToGlobal(centre);
        QCoreApplication::postEvent(label(), new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(label(), new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                             Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className != QLatin1String("QLabel"))
        return nullptr;
    const QVariant role = object->property(kRoleProperty);
    if (!role.isValid())
        return nullptr;
    return new AccessibleClickLabel(static_cast<QLabel*>(object), QAccessible::Role(role.toInt()));
}

} // namespace

void MarkClickable(QLabel* label, QAccessible::Role role, bool available) {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(&Factory); });
    label->setProperty(kRoleProperty, int(role));
    label->setProperty(kUnavailableProperty, !available);
}

} // namespace sonvale
