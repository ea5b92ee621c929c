// Every window in English, as a user whose desktop has LANG=en_US.UTF-8 sees it: each shown text
// is translated, none is cut off by its control, and no mnemonic repeats within a window.
#include "SettingsHost.h"
#include "TestApp.h"

#include "sonvale/cdrip/ui/frmSelectMatch.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/convert/ui/frmConvert.h"
#include "sonvale/diet/ui/frmDiet.h"
#include "sonvale/formats/ui/SettingsWindows.h"
#include "sonvale/text/InEnglish.h"
#include "sonvale/ui/AcmChooserDialog.h"
#include "sonvale/ui/TextFit.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <memory>

using namespace sonvale;

namespace {

// Declared ahead because the two types need each other: Window's opener takes the fixture, and the
// fixture takes Window as its parameter.
class English;

// One row of the table: a name for the test, how to open the window and how to get rid of it. The
// opener receives the fixture, since some windows need its settings host or its target box.
struct Window {
    const char* name;
    std::function<QWidget*(English&)> open;
    // Plain delete suits the dialogs made with new. The main windows replace it with
    // UnloadWindow().
    std::function<void(QWidget*)> close = [](QWidget* w) { delete w; };
};

// gtest finds this by argument type and prints the window's name in its messages instead of the
// raw bytes of the struct.
void PrintTo(const Window& w, std::ostream* os) {
    *os << w.name;
}

class English : public ShellTest, public ::testing::WithParamInterface<Window> {
public:
    SettingsHost host;
    // Belongs to the fixture and not to the dialog, so it stays valid until the test body has
    // closed the window that points to it.
    std::unique_ptr<QLineEdit> target; // the new-folder dialog's output box

protected:
    void SetUp() override {
        ShellTest::SetUp();
        copyProgramFiles();
        // Whether a text fits depends on the font, so it is set before a window is created and
        // measured.
        QFont font(QStringLiteral("宋体")); // as the program sets it
        font.setPixelSize(12);
        QApplication::setFont(font);
        // Settings go to a file in the test folder, so the windows under test cannot touch the
        // user's own.
        host.ini = folder + QStringLiteral("General.ini");
        target = std::make_unique<QLineEdit>();
    }
    void TearDown() override {
        target.reset();
        ShellTest::TearDown();
    }
};

// One Han character is enough to count as untranslated. Empty texts and names such as "MP3" pass,
// and the pattern is compiled once, on first use.
bool Untranslated(const QString& text) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// Every text a reader meets in the window as it stands: captions, titles, list entries, column
// headers, tips and the names a screen reader speaks.
QStringList ShownTexts(QWidget* window) {
    // The title is taken separately because findChildren() returns the widgets below the window
    // but not the window itself.
    QStringList texts{window->windowTitle()};
    auto header = [&](QAbstractItemModel* m, Qt::Orientation o, int n) {
        for (int i = 0; i < n; ++i)
            texts << m->headerData(i, o).toString();
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Asks whether the widget would show along with its window, so widgets on pages not in
        // front are skipped. Each page therefore has to be opened before its texts can be checked.
        if (!w->isVisibleTo(window))
            continue;
        // Taken from every visible widget, whatever its type. The chain below then adds the text
        // that is particular to that type.
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        if (auto* l = qobject_cast<QLabel*>(w))
            texts << l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            texts << b->text();
        else if (auto* g = qobject_cast<QGroupBox*>(w))
            texts << g->title();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i)
                texts << c->itemText(i);
        else if (auto* t = qobject_cast<QTableWidget*>(w))
            header(t->model(), Qt::Horizontal, t->columnCount());
        else if (auto* t = qobject_cast<QTreeWidget*>(w))
            header(t->model(), Qt::Horizontal, t->columnCount());
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            texts << e->placeholderText();
    }
    return texts;
}

// The three checks do not stop at the first problem, so one run lists all the faulty texts of a
// page along with the window's name.
void ExpectEnglish(QWidget* window, const std::string& what) {
    for (const QString& text : ShownTexts(window))
        EXPECT_FALSE(Untranslated(text)) << what << ": \"" << text.toStdString() << "\"";
    for (const QString& clipped : ClippedTexts(window))
        ADD_FAILURE() << what << ": " << clipped.toStdString();
    for (const QString& repeated : RepeatedMnemonics(window))
        ADD_FAILURE() << what << ": " << repeated.toStdString();
}

// Each page of a window with a side bar, else the window as it is.
void ExpectEnglishOnEveryPage(QWidget* window, const std::string& what) {
    // Windows without a side bar have a single state and are checked once.
    auto* bar = window->findChild<formats::ExplorerBar*>();
    if (!bar) {
        ExpectEnglish(window, what);
        return;
    }
    for (const QString& key : bar->itemKeys()) {
        bar->Click(key);
        // The layout has to come to rest after the page changes, or the sizes measured would be
        // those of the old page.
        Settle();
        ExpectEnglish(window, what + " " + key.toStdString());
    }
}

TEST_P(English, EveryTextTranslatedWholeAndWithItsOwnMnemonic) {
    // Installed before the window is opened, so its captions are made in English, and removed only
    // after close() has run.
    sonvale::testing::InEnglish english;
    ASSERT_TRUE(english.installed());
    QWidget* w = GetParam().open(*this);
    ASSERT_NE(w, nullptr);
    w->show();
    Settle();
    ExpectEnglishOnEveryPage(w, GetParam().name);
    w->hide();
    GetParam().close(w);
}

// The same measures on the Chinese the windows were drawn for.
TEST_P(English, ChineseAsDrawnFitsToo) {
    QWidget* w = GetParam().open(*this);
    ASSERT_NE(w, nullptr);
    w->show();
    Settle();
    auto* bar = w->findChild<formats::ExplorerBar*>();
    // Without a side bar the list holds one null key, so the body still runs once and no page is
    // clicked.
    for (const QString& key : bar ? bar->itemKeys() : QStringList{QString()}) {
        if (bar) {
            bar->Click(key);
            Settle();
        }
        for (const QString& clipped : ClippedTexts(w))
            ADD_FAILURE() << GetParam().name << " " << key.toStdString() << ": " << clipped.toStdString();
        for (const QString& repeated : RepeatedMnemonics(w))
            ADD_FAILURE() << GetParam().name << " " << key.toStdString() << ": " << repeated.toStdString();
    }
    w->hide();
    GetParam().close(w);
}

// The window gets no parent, so nothing else owns it and the default delete in Window frees it.
QWidget* Settings(English& t, int row) {
    return formats::CreateFormatSettingsWindow(nullptr, row, t.host);
}

// The kind is captured by value, as the opener runs long after this function has returned.
Window Main(const char* name, MainWindowKind kind) {
    return Window{name, [kind](English&) { return LoadMainWindow(kind); },
                  [](QWidget* w) { UnloadWindow(w); }};
}

// A page of the diet's wizard as Next and Back reach it.
Window DietPage(const char* name, int step) {
    return Window{name,
                  [step](English&) {
                      // The cast gives null if the diet window was not loaded. That null is passed
                      // on, and the test's ASSERT_NE reports it.
                      auto* w = qobject_cast<frmDiet*>(LoadMainWindow(MainWindowKind::Diet));
                      if (w)
                          w->ShowStep(step);
                      return static_cast<QWidget*>(w);
                  },
                  [](QWidget* w) { UnloadWindow(w); }};
}

// The progress panel and the note that stands for the navigation while a diet runs.
QWidget* DietRunning(English&) {
    auto* w = qobject_cast<frmDiet*>(LoadMainWindow(MainWindowKind::Diet));
    if (w) {
        // Shows the state of a running diet without starting one: the progress page is brought to
        // the front and the navigation gives way to the note.
        w->fraStep->setCurrentIndex(frmDiet::kProgressPage);
        w->EnableControls(false);
    }
    return w;
}

// The progress panel that covers the list while a batch converts.
QWidget* ConverterRunning(English&) {
    auto* w = qobject_cast<frmConvert*>(LoadMainWindow(MainWindowKind::Convert));
    if (w) {
        // The panel lies over the list, so it is raised as well as shown, or a sibling widget
        // could cover it.
        w->fraRip->show();
        w->fraRip->raise();
    }
    return w;
}

// Each row runs through both tests above, once in English and once in Chinese. The names become
// part of the test names, so they must be unique and made of letters and digits without spaces. A
// new window or wizard page is covered by adding a row here.
INSTANTIATE_TEST_SUITE_P(
    Windows, English,
    ::testing::Values(
        Main("Navigation", MainWindowKind::Title), Main("Converter", MainWindowKind::Convert),
        Window{"ConverterRunning", ConverterRunning, [](QWidget* w) { UnloadWindow(w); }},
        Main("Diet", MainWindowKind::Diet), DietPage("DietFiles", 1), DietPage("DietOutput", 2),
        DietPage("DietMethod", 3), DietPage("DietResults", 4),
        Window{"DietRunning", DietRunning, [](QWidget* w) { UnloadWindow(w); }},
        Main("CdRipper", MainWindowKind::CDRip), Main("Recorder", MainWindowKind::Recorder),
        Window{"NewFolder", [](English& t) -> QWidget* { return new frmNewFolder(nullptr, t.target.get()); }},
        Window{"SelectMatch",
               [](English&) -> QWidget* {
                   // A canned server reply stands in for the network: a status line, two inexact
                   // matches to choose from, and the single dot that ends the list.
                   return new frmSelectMatch(
                       cFreeDbQueryResponse(
                           QStringLiteral("211 Found inexact matches\nrock 1 A / B\njazz 2 C / D\n.\n")),
                       nullptr);
               }},
        Window{"About", [](English&) -> QWidget* { return new frmAbout(nullptr); }},
        Window{"AspiOption", [](English&) -> QWidget* { return new frmASPIOption(nullptr); }},
        Window{"AspiTips", [](English&) -> QWidget* { return new frmASPITips(nullptr); }},
        Window{"AcmChooser",
               [](English&) -> QWidget* {
                   return new ui::AcmChooserDialog(audio::AcmFormatChooser().Formats(), 0, nullptr);
               }},
        Window{"MP3", [](English& t) { return Settings(t, convert::kRowMP3); }},
        Window{"Ogg", [](English& t) { return Settings(t, convert::kRowOGG); }},
        Window{"AAC", [](English& t) { return Settings(t, convert::kRowAAC); }},
        Window{"AC3", [](English& t) { return Settings(t, convert::kRowAC3); }},
        Window{"AMR", [](English& t) { return Settings(t, convert::kRowAMR); }},
        Window{"VOX", [](English& t) { return Settings(t, convert::kRowVOX); }},
        Window{"IMA", [](English& t) { return Settings(t, convert::kRowIMA); }},
        Window{"WMA", [](English& t) { return Settings(t, convert::kRowWMA); }},
        Window{"APE", [](English& t) { return Settings(t, convert::kRowAPE); }},
        Window{"FLAC", [](English& t) { return Settings(t, convert::kRowFLAC); }},
        Window{"Opus", [](English& t) { return Settings(t, convert::kRowOPUS); }}),
    [](const ::testing::TestParamInfo<Window>& info) { return std::string(info.param.name); });

} // namespace
