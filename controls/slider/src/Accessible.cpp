// What assistive technology sees of a cpvSlider: a slider with its value, minimum and maximum,
// which it may also set, as Qt's own QSlider reports itself.
#include "Accessible.h"

#include "tarvoslider/cpvSlider.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

#include <algorithm>
#include <mutex>

namespace tarvo {

namespace {

class AccessibleSlider : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleSlider(cpvSlider* s) : QAccessibleWidget(s, QAccessible::Slider) {}

    cpvSlider* slider() const { return static_cast<cpvSlider*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return QString::number(slider()->Value());
        QString s = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && s.isEmpty())
            s = slider()->toolTip();
        return s;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.disabled = s.disabled || !slider()->isSliderEnabled();
        return s;
    }

    QVariant currentValue() const override { return slider()->Value(); }
    void setCurrentValue(const QVariant& value) override {
        // Out of range is the slider's own "invalid property value"; an assistive request is clamped.
        slider()->setValue(std::clamp(value.toInt(), slider()->Min(), slider()->Max()));
    }
    QVariant maximumValue() const override { return slider()->Max(); }
    QVariant minimumValue() const override { return slider()->Min(); }
    QVariant minimumStepSize() const override { return 1; }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    if (className == QLatin1String("tarvo::cpvSlider"))
        if (auto* s = qobject_cast<cpvSlider*>(object))
            return new AccessibleSlider(s);
    return nullptr;
}

} // namespace

void InstallAccessibleFactory() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(&Factory); });
}

} // namespace tarvo
