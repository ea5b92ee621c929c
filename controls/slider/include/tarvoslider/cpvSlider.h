#pragma once
// Horizontal or vertical slider with a picture thumb and a value tip shown while dragging.
#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <stdexcept>

#if defined(TARVOSLIDER_BUILD)
#define TARVO_EXPORT Q_DECL_EXPORT
#else
#define TARVO_EXPORT Q_DECL_IMPORT
#endif

class QLabel;

namespace tarvo {

// The standard "invalid property value" failure of Value, Min and Max.
class TARVO_EXPORT InvalidPropertyValue : public std::runtime_error {
public:
    InvalidPropertyValue() : std::runtime_error("Invalid property value (380)") {}
    static constexpr int Number = 380;
};

enum Orientation { Horizontal = 0, Vertical = 1 };

// Thumb position along the axis for a value (vertical sliders put Min at the bottom).
TARVO_EXPORT double ValueToPosition(int orientation, double travel, int value, int min, int range);
// Value for a thumb position, rounded half to even; a travel of 0 gives 0.
TARVO_EXPORT int PositionToValue(int orientation, double travel, double position, int min, int range);
// Screen rectangle of the value tip for a thumb at thumbScreen (thumb rect already in screen coordinates).
TARVO_EXPORT QRect ValueTipGeometry(int orientation, const QRect& thumbScreen, const QSize& labelSize);
// The 16 x 16 raised grey knob used when no thumb picture is given.
TARVO_EXPORT QPixmap BuiltInThumb();

class TARVO_EXPORT cpvSlider : public QWidget {
    Q_OBJECT
public:
    explicit cpvSlider(QWidget* parent = nullptr);
    ~cpvSlider() override;

    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& c);
    bool isSliderEnabled() const { return enabled_; }
    void setSliderEnabled(bool e) { enabled_ = e; }
    int Orientation() const { return orientation_; }
    void setOrientation(int o);
    int RailStyle() const { return railStyle_; }
    void setRailStyle(int s);
    bool ShowValueTip() const { return showValueTip_; }
    void setShowValueTip(bool s) { showValueTip_ = s; }
    int Min() const { return min_; }
    void setMin(int v);
    int Max() const { return max_; }
    void setMax(int v);
    int Value() const { return value_; }
    void setValue(int v);
    QPixmap SliderIcon() const { return thumb_; }
    void setSliderIcon(const QPixmap& p);
    QPixmap RailPicture() const { return rail_; }
    void setRailPicture(const QPixmap& p);

    QPointF thumbPosition() const { return thumbPos_; }
    QRect railRect() const { return railRect_; }
    double travel() const;
    bool dragging() const { return dragging_; }
    static QWidget* valueTipWindow();

signals:
    void Click();
    void ArrivedFirst();
    void ArrivedLast();
    void ValueChanged();
    void MouseDown(int shift);
    void MouseUp(int shift);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void layoutSlider();
    void placeThumbForValue();
    void dragTo(QPointF p);
    void updateValueTip();

    QColor backColor_;
    bool enabled_ = true;
    int orientation_ = Vertical;
    int railStyle_ = 0;
    bool showValueTip_ = true;
    int min_ = 0, max_ = 10, value_ = 0;
    int range_ = 10;
    int lastValue_ = 0;
    QPixmap thumb_;
    QPixmap rail_;
    bool dragging_ = false;
    QPointF grab_;
    QPointF thumbPos_;
    QRect railRect_;
    bool inLayout_ = false;
};

} // namespace tarvo
