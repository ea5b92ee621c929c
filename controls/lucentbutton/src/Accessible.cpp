// What assistive technology sees of a LucentButton: a push button named by its caption (or its
// tip), with a press action, as Qt's own buttons report themselves.
#include "Accessible.h"

#include "lucentbutton/LucentButton.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QPointer>

#include <mutex>

namespace lucent {

namespace {

class AccessibleLucentButton : public QAccessibleWidget {
public:
    explicit AccessibleLucentButton(LucentButton* b) : QAccessibleWidget(b, QAccessible::PushButton) {}

    LucentButton* button() const { return static_cast<LucentButton*>(widget()); }

    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        QString name = button()->accessibleName();
        if (name.isEmpty())
            name = button()->captionLabel()->text();
        if (name.isEmpty())
            name = button()->toolTip();
        return name;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.disabled = s.disabled || button()->LB_Disabled();
        s.pressed = button()->LB_Pushed();
        return s;
    }

    // The picture and the caption are parts of the one button, not controls of their own.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (!button()->LB_Disabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override {
        if (action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Later, from the event loop, as a real click comes: the click may switch windows and
        // free this button while the assistive request is still being answered.
        QMetaObject::invokeMethod(button(), &LucentButton::click, Qt::QueuedConnection);
    }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("lucent::LucentButton"))
        if (auto* b = qobject_cast<LucentButton*>(object))
            return new AccessibleLucentButton(b);
    return nullptr;
}

} // namespace

void InstallAccessibleFactory() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(&Factory); });
}

} // namespace lucent
