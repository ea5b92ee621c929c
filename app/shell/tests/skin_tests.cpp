/*
 * Checks the custom window frame from its arithmetic up to live windows. The layout and colour
 * functions are called with plain numbers first; then TestSkinned, a small skinned window, counts
 * close and minimise calls while Send feeds synthetic mouse events to its pieces. The positions
 * for a 400 by 300 window are expected both from ComputeSkinLayout and from the live window, so a
 * layout change touches both tests.
 */
#include "TestApp.h"

#include "sonvale/ui/Skin.h"

#include <QLabel>
#include <QMouseEvent>

#include <cstdio>

using namespace sonvale;

namespace {

TEST(SkinLayout, PiecesOfA400By300Window) {
    TestApp();
    const QMap<QString, QRect> r = ComputeSkinLayout(400, 300);
    // The three title buttons stand 20 pixels apart, counted from the right edge: 400 - 22 = 378,
    // then 358 and 338.
    EXPECT_EQ(r[QStringLiteral("imgTitleClose")].topLeft(), QPoint(378, 4));
    EXPECT_EQ(r[QStringLiteral("imgTitleMaxRestore")].left(), 358);
    EXPECT_EQ(r[QStringLiteral("imgTitleMinimize")].left(), 338);
    EXPECT_EQ(r[QStringLiteral("imgTitleRight")].left(), 392);
    EXPECT_EQ(r[QStringLiteral("imgWindowBottom")], QRect(0, 295, 400, 5));
    EXPECT_EQ(r[QStringLiteral("imgTitleMain")].left(), 5);
    // Starting at 5 with a width of 388, the bar covers columns 5 to 392 and so shares column 392
    // with the right title piece, leaving no gap.
    EXPECT_EQ(r[QStringLiteral("imgTitleMain")].width(), 388);
    // The side runs from row 24 to row 283 and the lower left corner starts at 277, so the two
    // overlap by seven rows.
    EXPECT_EQ(r[QStringLiteral("imgWindowLeft")], QRect(0, 24, 5, 260));
    EXPECT_EQ(r[QStringLiteral("imgWindowRight")].topLeft(), QPoint(395, 24));
    EXPECT_EQ(r[QStringLiteral("imgWindowBottomLeft")].topLeft(), QPoint(0, 277));
    EXPECT_EQ(r[QStringLiteral("imgWindowBottomRight")].topLeft(), QPoint(383, 273));
    EXPECT_EQ(r[QStringLiteral("imgTitleIcon")].topLeft(), QPoint(6, 4));
    EXPECT_EQ(r[QStringLiteral("lblTitle")].topLeft(), QPoint(33, 5));
}

// Colours hold red in the lowest byte, so 0x0000ff is red. The alpha is the weight of a, from 0
// (all b) to 255 (all a).
struct BlendCase {
    std::uint32_t a, b;
    int alpha;
    std::uint32_t expected;
};

// Builds a name from letters, digits and underscores, as googletest requires. Names must also be
// unique, so two cases may not share all three inputs.
std::string BlendName(const BlendCase& c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "a%06X_b%06X_alpha%d", unsigned(c.a), unsigned(c.b), c.alpha);
    return buf;
}

// googletest finds this by the argument's type and uses it in failure messages, instead of dumping
// the bytes of the struct.
void PrintTo(const BlendCase& c, std::ostream* os) {
    *os << BlendName(c);
}

class Blend : public ::testing::TestWithParam<BlendCase> {};

TEST_P(Blend, MixesEachChannel) {
    TestApp();
    const BlendCase c = GetParam();
    EXPECT_EQ(BlendColour(c.a, c.b, c.alpha), c.expected);
}

// The small values pin down the rounding: 1 * 128 / 255 = 0.502 must rise to 1, while 10 * 51 /
// 255 is 2 and must stay 2. In the last case the colour cannot be translated and counts as white,
// so each channel is 255 * 128 / 255 = 128, or 0x80.
INSTANTIATE_TEST_SUITE_P(Cases, Blend,
                         ::testing::Values(BlendCase{0xffffff, 0x000000, 128, 0x808080},
                                           BlendCase{0x0000ff, 0xff0000, 255, 0x0000ff},    // all of A
                                           BlendCase{0x0000ff, 0xff0000, 0, 0xff0000},      // all of B
                                           BlendCase{0x000001, 0x000000, 128, 0x000001},    // 0.502 -> 1
                                           BlendCase{0x0000ff, 0x000000, 1, 0x000001},      // exactly 1
                                           BlendCase{0x00000a, 0x000000, 51, 0x000002},     // exactly 2
                                           BlendCase{0x80000063, 0x000000, 128, 0x808080}), // unknown = white
                         [](const ::testing::TestParamInfo<BlendCase>& info) {
                             return BlendName(info.param);
                         });

TEST(Blend, FollowsTheFormulaRounded) {
    TestApp();
    // Both colours use just the lowest byte, so the result is a plain number. For alpha 128 it is
    // 100.39 + 4.98 = 105.37, rounded to 105.
    for (int alpha : {0, 32, 96, 128, 200, 255}) {
        const double v = alpha * 200 / 255.0 + 10 * (255.0 - alpha) / 255.0;
        EXPECT_EQ(BlendColour(200, 10, alpha), std::uint32_t(std::nearbyint(v))) << alpha;
    }
}

TEST(Blend, SystemColoursAreTranslated) {
    TestApp();
    // The expected value is read from the palette, so the test holds under any theme. The high bit
    // marks a system colour; one without a translation gives -1, and a plain colour passes
    // unchanged.
    const QColor hl = QApplication::palette().color(QPalette::Highlight);
    const std::uint32_t expected =
        std::uint32_t(hl.red()) | std::uint32_t(hl.green()) << 8 | std::uint32_t(hl.blue()) << 16;
    EXPECT_EQ(TranslateColour(0x8000000Du), std::int64_t(expected));
    EXPECT_EQ(TranslateColour(0x80000063u), -1);
    EXPECT_EQ(TranslateColour(0x00123456u), 0x123456);
}

class SkinWindow : public ShellTest {};

class TestSkinned : public SkinnedWindow {
public:
    TestSkinned() : SkinnedWindow(nullptr, 400, 300) {
        // Set before SkinForm, so the caption exists when the frame is built.
        setWindowTitle(QStringLiteral("测试窗口"));
        SkinForm(this, true);
    }
    int closes = 0, minimises = 0;
    // The overrides count and do nothing else, so the window stays open through several clicks.
    void TitleClose() override { ++closes; }
    void TitleMinimize() override { ++minimises; }
};

// Delivers the event directly, so its effects can be checked on the next line. A move names no
// button, and a release names the left one but reports none as still held.
void Send(QWidget* w, QEvent::Type t) {
    const QPointF p(2, 2);
    QMouseEvent e(t, p, w->mapToGlobal(p), t == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, {});
    QApplication::sendEvent(w, &e);
}

TEST_F(SkinWindow, PlacesPiecesCopiesCaptionAndSwapsHoverPictures) {
    TestSkinned w;
    EXPECT_EQ(w.lblTitle->text(), QStringLiteral("测试窗口"));
    EXPECT_EQ(w.imgTitleClose->pos(), QPoint(378, 4));
    EXPECT_EQ(w.imgWindowBottom->geometry(), QRect(0, 295, 400, 5));
    EXPECT_EQ(w.palette().color(QPalette::Window), QColor(222, 222, 222));
    // An empty mask contains no point at all, so the corner check below would prove nothing
    // without this.
    EXPECT_FALSE(w.mask().isEmpty());
    EXPECT_FALSE(w.mask().contains(QPoint(0, 0))); // rounded corner cut off
    EXPECT_TRUE(w.mask().contains(QPoint(200, 150)));

    // No leave events are sent: a move over one piece must itself clear the hot state of the
    // others.
    Send(w.imgTitleClose, QEvent::MouseMove);
    EXPECT_TRUE(w.closeHot());
    EXPECT_FALSE(w.minimizeHot());
    Send(w.imgTitleMinimize, QEvent::MouseMove);
    EXPECT_FALSE(w.closeHot());
    EXPECT_TRUE(w.minimizeHot());
    Send(w.imgTitleMain, QEvent::MouseMove);
    EXPECT_FALSE(w.minimizeHot());

    // Releases without a press are enough, since the title buttons act on release.
    Send(w.imgTitleClose, QEvent::MouseButtonRelease);
    Send(w.imgTitleMinimize, QEvent::MouseButtonRelease);
    Send(w.imgTitleMaxRestore, QEvent::MouseButtonRelease); // no action
    EXPECT_EQ(w.closes, 1);
    EXPECT_EQ(w.minimises, 1);
}

TEST_F(SkinWindow, MissingPieceIsAProgrammingError) {
    TestSkinned w;
    delete w.imgTitleIcon;
    EXPECT_THROW(LayoutSkin(&w), std::logic_error);
}

TEST_F(SkinWindow, MaximisedWindowIsNotDragged) {
    QWidget w;
    w.showMaximized();
    EXPECT_FALSE(DragForm(&w));
}

} // namespace
