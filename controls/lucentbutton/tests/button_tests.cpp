/*
 * Checks the button at three levels: pixel output of RenderPixels, single steps of FadeTick, and
 * the LucentButton widget itself. The first two work on plain structs and need no application
 * object. The widget tests share a fixture that creates the application and a temporary folder,
 * replace the real mouse position with a cursor probe, and mostly call tick() directly, so that
 * fading does not depend on timing. Mouse events and accessibility actions are then sent to the
 * widget and its signals counted.
 */
#include "TgaBytes.h"
#include "lucentbutton/LucentButton.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lucent;

namespace {

// QApplication keeps references to argc and argv, so both must live as long as it does, hence the
// statics. Qt permits one application object per process, and every test gets this same one.
QApplication& App() {
    static int argc = 1;
    static char arg0[] = "lucentbutton_tests";
    static char* argv[] = {arg0, nullptr};
    static auto* app = new QApplication(argc, argv); // never destroyed: devices outlive tests
    return *app;
}

PixelMap Solid(int w, int h, Bgra p) {
    PixelMap m;
    m.resize(h, w);
    // Picture pixels start at row 1 and column 1, so row 0 and column 0 keep their default value.
    for (int r = 1; r <= h; ++r)
        for (int c = 1; c <= w; ++c)
            m.at(r, c) = p;
    return m;
}

// RenderPixels returns its rows bottom first and counts from 0, unlike the source map: in a 4-wide
// image, x 1 in the second row from the bottom is index 5.
std::size_t At(int w, int x, int yFromBottom) {
    return static_cast<std::size_t>(yFromBottom) * w + x;
}

TEST(LucentRender, DerivedAlphaMakesWhiteTransparentAndBlackOpaque) {
    // The fourth member is 0 in each case, yet the results differ, because the alpha comes from
    // the colour: 255 minus the rounded mean of the three channels.
    EXPECT_EQ(AlphaFromColour(Bgra{255, 255, 255, 0}), 0);
    EXPECT_EQ(AlphaFromColour(Bgra{0, 0, 0, 0}), 255);
    EXPECT_EQ(AlphaFromColour(Bgra{1, 2, 2, 0}), 253); // 5/3 = 1.67 -> 2
}

TEST(LucentRender, InactiveOpaquePixelBlendsWithAlpha159) {
    const PixelMap src = Solid(4, 3, Bgra{0, 0, 0, 255});
    RenderInput in;
    in.source = &src;
    in.width = 4;
    in.height = 3;
    // Transparency is taken off the pixel's own alpha: 255 - 96 = 159.
    in.transparency = 96;
    const auto out = RenderPixels(in);
    // 255 + (0 - 255) / 255 * 159 = 96
    EXPECT_EQ(out[At(4, 1, 1)], (Bgra{96, 96, 96, 96}));
    in.transparency = 0;
    in.hover = true;
    const auto hot = RenderPixels(in);
    EXPECT_EQ(hot[At(4, 1, 1)].r, 0);
    // raised bevel: top and left light (clamped 255), bottom and right dark, corners from the columns
    EXPECT_EQ(hot[At(4, 1, 2)].r, 255);
    // The bevel shifts the white base by 64: 255 - 64 = 191 on the dark sides, while 255 + 64 is
    // clamped to 255 on the light ones.
    EXPECT_EQ(hot[At(4, 1, 0)].r, 191);
    EXPECT_EQ(hot[At(4, 3, 2)].r, 191); // top-right corner: right column colour
    EXPECT_EQ(hot[At(4, 0, 0)].r, 255); // bottom-left corner: left column colour
}

TEST(LucentRender, SunkenBevelWhilePressedOnGreyBase) {
    const PixelMap src = Solid(3, 3, Bgra{0, 0, 0, 0});
    RenderInput in;
    in.source = &src;
    in.width = 3;
    in.height = 3;
    in.base = QColor(128, 128, 128);
    in.hover = true;
    // Direction -1 swaps the light and dark sides, so the grey 128 becomes 128 - 64 = 64 on top
    // and 128 + 64 = 192 at the bottom.
    in.bevelDirection = -1;
    const auto out = RenderPixels(in);
    EXPECT_EQ(out[At(3, 1, 2)].g, 64);  // top line darker
    EXPECT_EQ(out[At(3, 1, 0)].g, 192); // bottom line lighter
    EXPECT_EQ(out[At(3, 1, 1)].g, 128); // transparent centre shows the base
}

TEST(LucentRender, PushedDrawsCheckerAndSunkenBevel) {
    const PixelMap src = Solid(5, 4, Bgra{0, 0, 0, 0});
    RenderInput in;
    in.source = &src;
    in.width = 5;
    in.height = 4;
    in.base = QColor(100, 100, 100);
    in.pushed = true;
    in.transparency = 48;
    const auto out = RenderPixels(in);
    // interior of row 2 (from the top): columns 2,3,4 continue the checker after row 1's 4 flips
    // row 1 signs: -1 +1 -1 +1 +1 ; row 2: -1 +1 -1 +1 +1
    EXPECT_EQ(out[At(5, 1, 2)].r, 132);
    // Counting columns from 0, columns 1 to 3 have the signs +1 -1 +1, and each sign moves the
    // base of 100 by 32: 132, 68, 132. The source has alpha 0, so the checker shows through
    // unchanged.
    EXPECT_EQ(out[At(5, 2, 2)].r, 68);
    EXPECT_EQ(out[At(5, 3, 2)].r, 132);
    EXPECT_EQ(out[At(5, 0, 3)].r, 36);  // sunken: left column base - 64
    EXPECT_EQ(out[At(5, 4, 0)].r, 164); // right column base + 64
}

TEST(LucentRender, DisabledIsGreyWithoutBevel) {
    const PixelMap src = Solid(3, 3, Bgra{0, 0, 255, 255}); // red
    RenderInput in;
    in.source = &src;
    in.width = 3;
    in.height = 3;
    in.transparency = 0;
    in.disabled = true;
    in.hover = true;
    const auto out = RenderPixels(in);
    // Pure red averages to 255 / 3 = 85. The loop includes the border pixels, which proves that
    // hover adds no bevel while the button is disabled.
    for (const Bgra& p : out) {
        EXPECT_EQ(p.r, 85);
        EXPECT_EQ(p.g, 85);
        EXPECT_EQ(p.b, 85);
    }
}

TEST(LucentFade, PointerAwayFadesOutInStepsOf10ThenStops) {
    FadeState s;
    s.transparency = 0;
    s.ticking = true;
    std::vector<int> seen;
    // Ends only once FadeTick clears ticking itself. The last step is cut short, 90 to 96 rather
    // than 100, so the fade stops exactly on the inactive value.
    while (s.ticking) {
        FadeTick(s, false);
        seen.push_back(s.transparency);
    }
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 96}));
    EXPECT_FALSE(s.hover);
}

TEST(LucentFade, PointerOverRaisesAlphaTo255) {
    FadeState s;
    s.ticking = true;
    int ticks = 0;
    while (s.transparency > 0) {
        FadeTick(s, true);
        ++ticks;
    }
    EXPECT_EQ(ticks, 10); // 96 -> 86 ... 6 -> 0
    EXPECT_TRUE(s.hover);
    // Still ticking at full opacity, because a later tick has to notice that the pointer has left.
    EXPECT_TRUE(s.ticking);
}

TEST(LucentFade, PushedAndDisabledUseTheirOwnInactiveValue) {
    FadeState pushed;
    pushed.pushed = true;
    pushed.ticking = true;
    FadeTick(pushed, false);
    // Half of the inactive 96, reached in a single tick rather than in steps of 10.
    EXPECT_EQ(pushed.transparency, 48);
    EXPECT_FALSE(pushed.ticking);
    pushed.inactiveTransparency = 99; // 49.5 rounds to the even 50
    // ticking is already false here, yet the value still changes: FadeTick does not look at the
    // flag before it works.
    FadeTick(pushed, false);
    EXPECT_EQ(pushed.transparency, 50);

    FadeState off;
    off.disabled = true;
    off.transparency = 0;
    off.ticking = true;
    // With the pointer over a disabled button the value stays where it is and ticking ends; with
    // the pointer away it jumps from 0 to 96 in one call.
    FadeTick(off, true);
    EXPECT_EQ(off.transparency, 0);
    EXPECT_FALSE(off.ticking);
    FadeTick(off, false);
    EXPECT_EQ(off.transparency, 96);
}

// Googletest builds a new fixture object for each test, so each one gets its own folder, removed
// when the fixture is destroyed.
class ButtonTest : public ::testing::Test {
protected:
    // Runs before the test body, because Qt needs the application object before the first widget
    // is constructed.
    void SetUp() override { App(); }
    QString tga(const QString& name, const TgaSpec& s) {
        const QString p = dir.filePath(name);
        EXPECT_TRUE(WriteFile(p, BuildTga(s)));
        return p;
    }
    QTemporaryDir dir;
};

TEST_F(ButtonTest, LoadsImageSizesItselfAndShowsWhiteAsBase) {
    LucentButton b(nullptr, QColor(200, 210, 220));
    // A point far off the button keeps the machine's real mouse from causing a hover.
    b.setCursorProbe([] { return QPoint(-10000, -10000); });
    TgaSpec s{2, 24, 0, 6, 5, {}, QByteArray(6 * 5 * 3, char(255)), {}};
    ASSERT_TRUE(b.LB_LoadIcon(tga("w.tga", s)));
    EXPECT_EQ(b.size(), QSize(6, 5));
    b.tick();
    // White pixels get a derived alpha of 0, so the base colour shows unmixed.
    EXPECT_EQ(b.renderedImage().pixel(2, 2), qRgb(200, 210, 220));

    // a failed load keeps the previous image and size
    EXPECT_FALSE(b.LB_LoadIcon(dir.filePath(QStringLiteral("missing.tga"))));
    EXPECT_EQ(b.size(), QSize(6, 5));

    b.LB_Caption(QStringLiteral("音乐"));
    // The caption widens the button: picture width, label width and 3 more pixels.
    EXPECT_EQ(b.width(), 6 + b.captionLabel()->width() + 3);
}

TEST_F(ButtonTest, PictureInMemoryShowsAsTheSameTgaFileDoes) {
    // 3 x 2, top row first, each pixel its own colour and alpha
    const QRgb pixels[2][3] = {{qRgba(10, 20, 30, 255), qRgba(200, 100, 50, 128), qRgba(255, 255, 255, 0)},
                               {qRgba(0, 0, 0, 255), qRgba(90, 180, 240, 64), qRgba(30, 60, 90, 200)}};
    QImage picture(3, 2, QImage::Format_ARGB32);
    QByteArray body; // the file holds the bottom row first
    for (int y = 1; y >= 0; --y)
        for (int x = 0; x < 3; ++x) {
            picture.setPixel(x, y, pixels[y][x]);
            body.append(char(qBlue(pixels[y][x])));
            body.append(char(qGreen(pixels[y][x])));
            body.append(char(qRed(pixels[y][x])));
            body.append(char(qAlpha(pixels[y][x])));
        }
    // Descriptor 8 with depth 32 makes the loader read a fourth byte per pixel, so both buttons
    // start from the same alpha values.
    const TgaSpec s{2, 32, 8, 3, 2, {}, body, {}};
    LucentButton fromFile(nullptr, QColor(200, 210, 220)), fromPicture(nullptr, QColor(200, 210, 220));
    for (LucentButton* b : {&fromFile, &fromPicture})
        b->setCursorProbe([] { return QPoint(-10000, -10000); });
    ASSERT_TRUE(fromFile.LB_LoadIcon(tga("p.tga", s)));
    ASSERT_TRUE(fromPicture.LB_SetIcon(picture));
    EXPECT_EQ(fromPicture.size(), QSize(3, 2));
    for (bool hover : {false, true}) {
        for (LucentButton* b : {&fromFile, &fromPicture}) {
            // b and hover are captured by value because the probe is called after this loop step
            // has ended. The inside point is mapped to global coordinates at each call.
            b->setCursorProbe(
                [hover, b] { return hover ? b->mapToGlobal(QPoint(1, 1)) : QPoint(-10000, -10000); });
            // A full fade from 96 takes 10 ticks, so 40 leave both buttons settled before their
            // images are compared.
            for (int i = 0; i < 40; ++i)
                b->tick();
        }
        EXPECT_EQ(fromPicture.renderedImage(), fromFile.renderedImage()) << "hover " << hover;
    }
    // A null image is refused, and the earlier picture's size stays.
    EXPECT_FALSE(fromPicture.LB_SetIcon(QImage()));
    EXPECT_EQ(fromPicture.size(), QSize(3, 2));
}

TEST_F(ButtonTest, ClickAndRollOverEventsRespectDisabled) {
    LucentButton b;
    b.setCursorProbe([] { return QPoint(-10000, -10000); });
    QSignalSpy click(&b, &LucentButton::LBClick);
    QSignalSpy roll(&b, &LucentButton::LBRollOver);
    const QPointF p(3, 3);
    // The right button is used, so the test also shows that a click is not tied to the left one.
    // The release event lists no held buttons, as Qt reports the state after the change.
    QMouseEvent press(QEvent::MouseButtonPress, p, b.mapToGlobal(p), Qt::RightButton, Qt::RightButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, p, b.mapToGlobal(p), Qt::RightButton, {}, {});
    QMouseEvent move(QEvent::MouseMove, p, b.mapToGlobal(p), Qt::NoButton, {}, {});
    QApplication::sendEvent(&b, &move);
    QApplication::sendEvent(&b, &press);
    QApplication::sendEvent(&b, &release);
    EXPECT_EQ(click.count(), 1);
    EXPECT_EQ(roll.count(), 1);
    b.setLB_Disabled(true);
    QApplication::sendEvent(&b, &press);
    QApplication::sendEvent(&b, &release);
    EXPECT_EQ(click.count(), 1);
}

} // namespace

namespace {

TEST_F(ButtonTest, PointerFoundInsideByADirectTickStillFadesOutWhenItLeaves) {
    LucentButton b;
    QPoint pointer(-10000, -10000);
    // Captured by reference, so assigning to pointer later moves the simulated mouse.
    b.setCursorProbe([&] { return pointer; });
    TgaSpec s{2, 24, 0, 4, 4, {}, QByteArray(4 * 4 * 3, char(0)), {}};
    ASSERT_TRUE(b.LB_LoadIcon(tga("k.tga", s)));
    while (b.ticking())
        b.tick(); // settles away from the pointer; the timer stops
    EXPECT_FALSE(b.ticking());
    pointer = b.mapToGlobal(QPoint(1, 1));
    b.tick(); // e.g. the layout after the window is shown
    EXPECT_TRUE(b.hover());
    // The direct tick that finds the pointer inside must start ticking again; otherwise nothing
    // would notice the pointer leaving and the button would stay lit.
    EXPECT_TRUE(b.ticking());
    pointer = QPoint(-10000, -10000);
    // The limit of 20 is above the 10 ticks of a full fade, so a button that never settles fails
    // the checks below instead of hanging the run.
    for (int i = 0; i < 20 && b.ticking(); ++i)
        b.tick();
    EXPECT_FALSE(b.hover());
    EXPECT_EQ(b.transparency(), 96);
    EXPECT_FALSE(b.ticking());
}

} // namespace

namespace {

// One row of the name test: the three possible sources of the name as UTF-8 text, and the one that
// must win.
struct NameCase {
    const char* accessibleName;
    const char* caption;
    const char* tip;
    const char* expected;
};

class ButtonAccessibility : public ButtonTest, public ::testing::WithParamInterface<NameCase> {};

// A screen reader meets a push button named like Qt's own: the set name first, then the caption, then the
// tip.
TEST_P(ButtonAccessibility, ReportsAPushButtonWithItsName) {
    const NameCase& c = GetParam();
    QWidget window;
    // The window is the parent and deletes the button when it goes out of scope.
    auto* b = new LucentButton(&window);
    b->setAccessibleName(QString::fromUtf8(c.accessibleName));
    b->LB_Caption(QString::fromUtf8(c.caption));
    b->LB_Tooltip(QString::fromUtf8(c.tip));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(b);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::PushButton);
    EXPECT_EQ(iface->text(QAccessible::Name), QString::fromUtf8(c.expected));
    EXPECT_EQ(iface->childCount(), 0) << "picture and caption are parts of the button";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&window)->indexOfChild(iface), 0);
}

// The rows add sources in rising priority: the tip alone, then the caption over the tip, then the
// set name over both. The first row has a caption and a tip, the second only a tip.
INSTANTIATE_TEST_SUITE_P(Names, ButtonAccessibility,
                         ::testing::Values(NameCase{"", "音乐", "提示", "音乐"},
                                           NameCase{"", "", "提示", "提示"},
                                           NameCase{"全能音频转换", "音乐", "提示", "全能音频转换"}));

TEST_F(ButtonTest, PressActionClicksLikeTheMouseAndNotWhenDisabled) {
    LucentButton b;
    b.setCursorProbe([] { return QPoint(-10000, -10000); });
    QSignalSpy click(&b, &LucentButton::LBClick);
    QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(&b)->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // wait() returns true only for a signal that arrives while it runs, so this also requires the
    // click to come through the event loop after doAction has returned.
    EXPECT_TRUE(click.wait(1000));
    EXPECT_EQ(click.count(), 1);

    b.setLB_Disabled(true);
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&b)->state().disabled);
    EXPECT_FALSE(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
    actions->doAction(QAccessibleActionInterface::pressAction());
    // A click queued by mistake would show up only after events are processed, so the count is
    // read after this call.
    QCoreApplication::processEvents();
    EXPECT_EQ(click.count(), 1);
}

} // namespace
