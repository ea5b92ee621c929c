// The plain dialogs and the settings windows make room for their captions: with every caption
// twice as long (translations run 1.5-2x wider than Chinese) nothing is clipped, covered or
// pushed outside its window.
#include "SettingsHost.h"
#include "TestApp.h"

#include "sonvale/cdrip/ui/frmSelectMatch.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <memory>

using namespace sonvale;

namespace {

// Opens each dialog of a table, checks its geometry as built, doubles its captions and checks
// again. Dialog holds a name and a function that makes the window from the fixture, which supplies
// the settings host and the output box; the two types refer to each other, hence this forward
// declaration. Geometry is valid only after the window is shown and Settle has run the pending
// layout events, so each change is followed by Settle before ExpectRoom measures. Only visible
// controls are measured, so windows with a side bar are taken page by page.
class CaptionRoom;

struct Dialog {
    const char* name;
    // The caller owns the returned window and deletes it.
    std::function<QWidget*(CaptionRoom&)> open;
};

// Found by GoogleTest through the argument's namespace, so a failure prints the dialog's name
// instead of the raw bytes of the struct.
void PrintTo(const Dialog& d, std::ostream* os) {
    *os << d.name;
}

class CaptionRoom : public ShellTest, public ::testing::WithParamInterface<Dialog> {
public:
    // Public because the functions in the dialog table reach it from outside the class. As a
    // fixture member it outlives the window, which is destroyed at the end of the test body.
    SettingsHost host;
    std::unique_ptr<QLineEdit> target; // the new-folder dialog's output box

protected:
    void SetUp() override {
        ShellTest::SetUp();
        // Set after the base set-up, which creates the application, and before a dialog is built.
        // The measured widths depend on this font; a size in pixels keeps them independent of the
        // screen's resolution.
        QFont font(QStringLiteral("宋体")); // as the program sets it
        font.setPixelSize(12);
        QApplication::setFont(font);
        host.ini = folder + QStringLiteral("General.ini");
        target = std::make_unique<QLineEdit>();
    }
    void TearDown() override {
        target.reset();
        ShellTest::TearDown();
    }
};

// What a reader sees as a caption: labels and buttons with text, frame titles; not the pieces of
// a skinned frame, whose title bar belongs to the picture.
bool IsCaption(const QWidget* w) {
    if (SkinnedWindow::IsFramePiece(w))
        return false;
    if (const auto* l = qobject_cast<const QLabel*>(w))
        return !l->text().isEmpty();
    if (const auto* b = qobject_cast<const QAbstractButton*>(w))
        return !b->text().isEmpty();
    if (const auto* g = qobject_cast<const QGroupBox*>(w))
        return !g->title().isEmpty();
    // Input fields end here: they must lie inside their parent and the window, but their contents
    // are not measured as captions.
    return false;
}

void Lengthen(QWidget* window) {
    // Takes in hidden children too, so the captions on side bar pages not now open are doubled in
    // the same pass.
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!IsCaption(w))
            continue;
        if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(l->text() + l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setText(b->text() + b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(g->title() + g->title());
    }
}

// Every shown caption has its text's room and no shown sibling on it; every shown control lies
// inside its parent and the window. Pictures (labels without text) may overhang: the credits
// scroll that way.
void ExpectRoom(QWidget* window, const std::string& what) {
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Child windows are left out because their geometry is in screen coordinates, not their
        // parent's.
        if (!w->isVisible() || w->isWindow() || SkinnedWindow::IsFramePiece(w))
            continue;
        const auto* label = qobject_cast<const QLabel*>(w);
        if (label && label->text().isEmpty())
            continue;
        const std::string name =
            what + " " + w->metaObject()->className() + " \"" +
            w->property(qobject_cast<QGroupBox*>(w) ? "title" : "text").toString().toStdString() + "\"";
        EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << name << " overhangs its parent";
        // Needed besides the parent check: a control can fit its parent while the parent itself
        // hangs over the window's edge.
        EXPECT_TRUE(window->rect().contains(QRect(w->mapTo(window, QPoint(0, 0)), w->size())))
            << name << " lies outside the window";
        if (!IsCaption(w))
            continue;
        if (label && label->wordWrap()) {
            // A wrapped label may be narrower than its text, so what counts is the height the text
            // needs at the present width.
            EXPECT_LE(label->heightForWidth(label->width()), label->height()) << name;
        } else if (qobject_cast<QGroupBox*>(w)) {
            // A group box's minimum size hint takes in the width of its title.
            EXPECT_LE(w->minimumSizeHint().width(), w->width()) << name;
        } else {
            EXPECT_LE(w->sizeHint().width(), w->width()) << name;
            // Only labels are held to their hinted height; buttons are checked for width alone.
            if (label) {
                EXPECT_LE(w->sizeHint().height(), w->height()) << name;
            }
        }
        // Siblings share one coordinate system, so their rectangles compare directly. Pictures
        // count here although the outer loop skips them: a caption under a picture fails.
        // Rectangles that merely touch do not intersect, such as one covering x 0 to 9 and one
        // starting at x 10.
        for (QObject* o : w->parentWidget()->children()) {
            auto* sibling = qobject_cast<QWidget*>(o);
            if (sibling && sibling != w && sibling->isVisible() && !sibling->isWindow() &&
                !SkinnedWindow::IsFramePiece(sibling)) {
                EXPECT_FALSE(sibling->geometry().intersects(w->geometry()))
                    << name << " under " << sibling->metaObject()->className() << " "
                    << sibling->objectName().toStdString();
            }
        }
    }
}

// Each page of a window with a side bar, else the window as it is.
void ExpectRoomOnEveryPage(QWidget* window, const std::string& what) {
    auto* bar = window->findChild<formats::ExplorerBar*>();
    if (!bar) {
        ExpectRoom(window, what);
        return;
    }
    for (const QString& key : bar->itemKeys()) {
        // Switches the page as a user's click would; the controls of the other pages stay
        // invisible and are skipped until their turn.
        bar->Click(key);
        Settle();
        ExpectRoom(window, what + " " + key.toStdString());
    }
}

TEST_P(CaptionRoom, CaptionsTwiceAsLongFitInside) {
    std::unique_ptr<QWidget> w(GetParam().open(*this));
    ASSERT_NE(w, nullptr);
    w->show();
    Settle();
    // Checked before lengthening, so the prefix in a failure tells a layout that was already too
    // tight from one that cannot grow.
    ExpectRoomOnEveryPage(w.get(), "as built:");
    Lengthen(w.get());
    Settle();
    ExpectRoomOnEveryPage(w.get(), "twice as long:");
    w->hide();
}

QWidget* Settings(CaptionRoom& t, int row) {
    return formats::CreateFormatSettingsWindow(nullptr, row, t.host);
}

// The last argument turns each name into part of a test name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, CaptionRoom,
    ::testing::Values(
        Dialog{"NewFolder",
               [](CaptionRoom& t) -> QWidget* { return new frmNewFolder(nullptr, t.target.get()); }},
        Dialog{"SelectMatch",
               [](CaptionRoom&) -> QWidget* {
                   // A made-up server reply with two inexact matches, rock and jazz, closed by the
                   // line with a single dot, gives the window a list to show without a lookup.
                   return new frmSelectMatch(
                       cFreeDbQueryResponse(
                           QStringLiteral("211 Found inexact matches\nrock 1 A / B\njazz 2 C / D\n.\n")),
                       nullptr);
               }},
        Dialog{"About", [](CaptionRoom&) -> QWidget* { return new frmAbout(nullptr); }},
        Dialog{"AspiOption", [](CaptionRoom&) -> QWidget* { return new frmASPIOption(nullptr); }},
        Dialog{"AspiTips", [](CaptionRoom&) -> QWidget* { return new frmASPITips(nullptr); }},
        Dialog{"MP3", [](CaptionRoom& t) { return Settings(t, convert::kRowMP3); }},
        Dialog{"Ogg", [](CaptionRoom& t) { return Settings(t, convert::kRowOGG); }},
        Dialog{"AAC", [](CaptionRoom& t) { return Settings(t, convert::kRowAAC); }},
        Dialog{"AC3", [](CaptionRoom& t) { return Settings(t, convert::kRowAC3); }},
        Dialog{"AMR", [](CaptionRoom& t) { return Settings(t, convert::kRowAMR); }},
        Dialog{"VOX", [](CaptionRoom& t) { return Settings(t, convert::kRowVOX); }},
        Dialog{"IMA", [](CaptionRoom& t) { return Settings(t, convert::kRowIMA); }},
        Dialog{"WMA", [](CaptionRoom& t) { return Settings(t, convert::kRowWMA); }},
        Dialog{"APE", [](CaptionRoom& t) { return Settings(t, convert::kRowAPE); }}),
    [](const ::testing::TestParamInfo<Dialog>& info) { return std::string(info.param.name); });

} // namespace
