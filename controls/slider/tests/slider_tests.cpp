/*
 * Checks the slider's mapping and tip geometry as plain functions, and the widget itself by
 * sending it made-up mouse events and reading its value, thumb place and signals. The fixture sees
 * to it that a QApplication exists before any widget does. Several tests share one horizontal
 * setup whose numbers are easy to work out by hand. The last test reaches the slider through Qt's
 * accessibility interface instead of its own methods.
 */
#include "tarvoslider/cpvSlider.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QMouseEvent>

#include <QSignalSpy>
#include <cstdio>
#include <gtest/gtest.h>

using namespace tarvo;

namespace {

// QApplication keeps references to argc and argv for its whole life, so they are static too.
QApplication& App() {
    static int argc = 1;
    static char arg0[] = "slider_tests";
    static char* argv[] = {arg0, nullptr};
    static auto* app = new QApplication(argc, argv); // never destroyed: devices outlive tests
    return *app;
}

class SliderTest : public ::testing::Test {
protected:
    void SetUp() override { App(); }
    // Horizontal, 160 pixels wide, built-in 16-pixel thumb, range 0-9 (the MP3 quality slider).
    void makeMp3Quality(cpvSlider& s) {
        // The thumb can travel 160 - 16 = 144 pixels, which puts neighbouring values 16 pixels
        // apart.
        s.setOrientation(Horizontal);
        s.setRailStyle(2);
        s.resize(160, 16);
        s.setMax(9);
        s.show(); // delivers the pending resize
    }
    // sendEvent runs the handler before it returns, so a test can check the result on the next
    // line. On release no button is held any more, hence NoButton.
    void mouse(cpvSlider& s, QEvent::Type t, QPointF p, Qt::MouseButton b = Qt::LeftButton) {
        QMouseEvent e(t, p, s.mapToGlobal(p), b, t == QEvent::MouseButtonRelease ? Qt::NoButton : b, {});
        QApplication::sendEvent(&s, &e);
    }
};

// One row of the mapping table: the arguments of PositionToValue and the value expected from them.
struct MapCase {
    int orientation;
    double travel;
    double position;
    int min, range;
    int value;
};

// Googletest does not take signs or points in a test name, so the numbers are cut to whole ones
// and min must not be negative.
std::string MapName(const MapCase& c) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s_travel%d_pos%d_min%d_range%d", c.orientation == Horizontal ? "H" : "V",
                  int(c.travel), int(c.position), c.min, c.range);
    return buf;
}

// Googletest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the row.
void PrintTo(const MapCase& c, std::ostream* os) {
    *os << MapName(c);
}

class PositionMapping : public ::testing::TestWithParam<MapCase> {};

TEST_P(PositionMapping, RoundsHalfToEven) {
    const MapCase c = GetParam();
    EXPECT_EQ(PositionToValue(c.orientation, c.travel, c.position, c.min, c.range), c.value);
}

// The rows with 4.5 and 12.5 are the ones that tell rounding to even from rounding up, which would
// give 5 and 13. The last row shows that without travel the result is 0 although min is 3.
INSTANTIATE_TEST_SUITE_P(Cases, PositionMapping,
                         ::testing::Values(MapCase{Horizontal, 144, 72, 0, 9, 4}, // 4.5 -> 4
                                           MapCase{Horizontal, 144, 88, 0, 9, 6}, // 5.5 -> 6
                                           MapCase{Horizontal, 144, 144, 0, 9, 9},
                                           MapCase{Vertical, 100, 100, 0, 10, 0}, // bottom is Min
                                           MapCase{Vertical, 100, 0, 0, 10, 10},
                                           MapCase{Vertical, 100, 25, 5, 10, 12}, // 5 + 7.5 -> 12
                                           MapCase{Horizontal, 0, 0, 3, 9, 0}),   // no travel
                         [](const ::testing::TestParamInfo<MapCase>& info) { return MapName(info.param); });

TEST(SliderMath, ValueToPositionAndTipGeometry) {
    EXPECT_DOUBLE_EQ(ValueToPosition(Horizontal, 144, 4, 0, 9), 64);
    EXPECT_DOUBLE_EQ(ValueToPosition(Vertical, 100, 2, 0, 10), 80);
    // label 20 x 13: above a horizontal thumb, left of a vertical one
    EXPECT_EQ(ValueTipGeometry(Horizontal, QRect(100, 200, 16, 16), QSize(20, 13)), QRect(96, 182, 24, 16));
    // Here y is 200 + (16 - 13 - 4) / 2; integer division takes -1 / 2 to 0, so it stays 200.
    EXPECT_EQ(ValueTipGeometry(Vertical, QRect(100, 200, 16, 16), QSize(20, 13)), QRect(74, 200, 24, 16));
}

TEST_F(SliderTest, DefaultsAndLayout) {
    cpvSlider s;
    EXPECT_EQ(s.Orientation(), Vertical);
    EXPECT_EQ(s.Max(), 10);
    EXPECT_EQ(s.Value(), 0);
    EXPECT_TRUE(s.ShowValueTip());
    EXPECT_EQ(s.SliderIcon().size(), QSize(16, 16));
    makeMp3Quality(s);
    EXPECT_EQ(s.height(), 16);
    EXPECT_DOUBLE_EQ(s.travel(), 144);
    // rail strip 4 pixels across, centred on the thumb path
    EXPECT_EQ(s.railRect().left(), 6);
    EXPECT_EQ(s.railRect().top(), 6);
    // 154, which is 6 short of the widget's width, just as the rail's left edge is 6 from the
    // start.
    EXPECT_EQ(s.railRect().right(), 160 + 6 - 16 + 4);
    EXPECT_EQ(s.railRect().bottom(), 10);
}

TEST_F(SliderTest, DragSnapsToValueAndStopsAtTheEnd) {
    cpvSlider s;
    makeMp3Quality(s);
    QSignalSpy changed(&s, &cpvSlider::ValueChanged);
    QSignalSpy last(&s, &cpvSlider::ArrivedLast);
    QSignalSpy up(&s, &cpvSlider::MouseUp);
    QSignalSpy click(&s, &cpvSlider::Click);
    s.setShowValueTip(false);
    mouse(s, QEvent::MouseButtonPress, QPointF(8, 8)); // on the thumb: grab offset (8, 8)
    mouse(s, QEvent::MouseMove, QPointF(80, 8));       // thumb left 72 -> 4.5 -> 4
    EXPECT_EQ(s.Value(), 4);
    EXPECT_DOUBLE_EQ(s.thumbPosition().x(), 64);
    // The tip is shared by the process and only hidden after use, so this holds only while no
    // earlier test has shown one.
    EXPECT_EQ(cpvSlider::valueTipWindow(), nullptr);
    // The thumb's edge would be at 392 and is held at 144. The second move brings the same value,
    // so it adds no signal.
    mouse(s, QEvent::MouseMove, QPointF(400, 8));
    mouse(s, QEvent::MouseMove, QPointF(500, 8));
    EXPECT_EQ(s.Value(), 9);
    EXPECT_DOUBLE_EQ(s.thumbPosition().x(), 144);
    EXPECT_EQ(last.count(), 1);
    // Two changes: 0 to 4, then 4 to 9.
    EXPECT_EQ(changed.count(), 2);
    mouse(s, QEvent::MouseButtonRelease, QPointF(500, 8)); // outside: no Click
    EXPECT_EQ(click.count(), 0);
    EXPECT_EQ(up.count(), 1);
    EXPECT_FALSE(s.dragging());
}

TEST_F(SliderTest, PressBesideThumbCentresItUnderThePointer) {
    cpvSlider s;
    makeMp3Quality(s);
    mouse(s, QEvent::MouseButtonPress, QPointF(120, 8)); // thumb left 112 -> 7
    EXPECT_EQ(s.Value(), 7);
    ASSERT_NE(cpvSlider::valueTipWindow(), nullptr);
    EXPECT_TRUE(cpvSlider::valueTipWindow()->isVisible());
    mouse(s, QEvent::MouseButtonRelease, QPointF(120, 8));
    EXPECT_FALSE(cpvSlider::valueTipWindow()->isVisible());
}

// The enabled flag is tested on the press alone: no drag begins, yet the release inside the widget
// still counts as a click.
TEST_F(SliderTest, DisabledSliderDoesNotDragButClicks) {
    cpvSlider s;
    makeMp3Quality(s);
    s.setSliderEnabled(false);
    QSignalSpy click(&s, &cpvSlider::Click);
    mouse(s, QEvent::MouseButtonPress, QPointF(120, 8));
    mouse(s, QEvent::MouseButtonRelease, QPointF(120, 8));
    EXPECT_EQ(s.Value(), 0);
    EXPECT_EQ(click.count(), 1);
}

TEST_F(SliderTest, PropertyRulesAndErrors) {
    cpvSlider s;
    QSignalSpy changed(&s, &cpvSlider::ValueChanged);
    QSignalSpy first(&s, &cpvSlider::ArrivedFirst);
    s.setValue(0); // already the value: no event
    EXPECT_EQ(changed.count(), 0);
    s.setValue(2);
    EXPECT_EQ(changed.count(), 1);
    // Refused before anything is stored, so the value is still 2 afterwards.
    EXPECT_THROW(s.setValue(11), InvalidPropertyValue);
    EXPECT_THROW(s.setValue(-1), InvalidPropertyValue);
    EXPECT_EQ(s.Value(), 2);

    s.setMin(5); // value follows the new minimum
    EXPECT_EQ(s.Value(), 5);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(first.count(), 1);
    // Equal limits are refused as well: 10 is the maximum here, and 5 in the next line is the
    // minimum. Neither limit changes.
    EXPECT_THROW(s.setMin(10), InvalidPropertyValue);
    EXPECT_THROW(s.setMax(5), InvalidPropertyValue);
    EXPECT_EQ(s.Min(), 5);
    EXPECT_EQ(s.Max(), 10);

    s.setValue(7);
    s.setMax(6); // leaves the value above the new maximum
    EXPECT_EQ(s.Value(), 7);
    EXPECT_EQ(s.Max(), 6);
}

TEST_F(SliderTest, VerticalSliderPutsMinAtTheBottom) {
    cpvSlider s;
    // With the built-in thumb 16 high, 116 leaves a travel of 100, so Min lies at y 100 and Max at
    // 0. The position is right only after show() has delivered the resize.
    s.resize(16, 116);
    s.show();
    EXPECT_DOUBLE_EQ(s.thumbPosition().y(), 100);
    s.setValue(10);
    EXPECT_DOUBLE_EQ(s.thumbPosition().y(), 0);
}

} // namespace

namespace {

// A screen reader reads a slider's value and range and may move it, as it does with QSlider.
TEST_F(SliderTest, TellsAssistiveTechnologyItsValueAndRange) {
    cpvSlider s;
    makeMp3Quality(s);
    s.setMax(20);
    s.setMin(5);
    // Set last, because setMin has just moved the value to 5.
    s.setValue(12);
    s.setToolTip(QStringLiteral("品质"));
    // Qt keeps and owns the interface, so the test must not delete it.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&s);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Slider);
    // No accessible name was set, so the tooltip stands in for it.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("品质"));
    QAccessibleValueInterface* value = iface->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toInt(), 12);
    EXPECT_EQ(value->minimumValue().toInt(), 5);
    EXPECT_EQ(value->maximumValue().toInt(), 20);
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("12"));

    QSignalSpy changed(&s, &cpvSlider::ValueChanged);
    value->setCurrentValue(7);
    EXPECT_EQ(s.Value(), 7);
    EXPECT_EQ(changed.count(), 1);
    // setValue(99) called directly would throw; the accessible interface clamps first.
    value->setCurrentValue(99); // kept inside the range rather than failing
    EXPECT_EQ(s.Value(), 20);
    EXPECT_EQ(value->currentValue().toInt(), 20);
}

} // namespace
