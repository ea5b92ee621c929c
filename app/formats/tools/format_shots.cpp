// Saves a picture of every format settings window and page: format_shots <output folder>.
#include "sonvale/assets/Pictures.h"
#include "sonvale/convert/Catalogue.h"
#include "sonvale/formats/ui/SettingsWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>

using namespace sonvale;
using namespace sonvale::formats;

namespace {

// Gives the windows a default choice to show and a program folder to read from. ChoiceApplied does
// nothing because main never applies a window: it shows each one, saves its picture and unloads
// it.
struct ShotHost : FormatSettingsHost {
    convert::OutputChoice choice;
    convert::OutputChoice& Choice() override { return choice; }
    void ChoiceApplied() override {}
    QString ProgramFolder() const override {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
    }
};

void Shot(QWidget* w, const QString& path) {
    w->show();
    // Showing a window posts layout and paint events, and handling those can post more, so several
    // passes run before the grab.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    w->grab().save(path);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    assets::InstallFontSubstitutions();
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    QApplication::setFont(font);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    ShotHost host;

    auto* mp3 = new frmMP3(nullptr, host);
    // Each side bar key is passed to ShowPanel and becomes part of the file name, so two items
    // with the same key would save over one another.
    for (const QString& key : mp3->expOption->itemKeys()) {
        mp3->ShowPanel(key);
        Shot(mp3, out.filePath(QStringLiteral("frmMP3_%1.png").arg(key)));
    }
    mp3->Unload();
    auto* ogg = new frmOgg(nullptr, host);
    for (const QString& key : ogg->expOption->itemKeys()) {
        ogg->ShowPanel(key);
        Shot(ogg, out.filePath(QStringLiteral("frmOgg_%1.png").arg(key)));
    }
    ogg->Unload();
    const std::pair<int, const char*> rows[] = {
        {convert::kRowAAC, "frmAAC"}, {convert::kRowAC3, "frmAC3"},      {convert::kRowAMR, "frmAMR"},
        {convert::kRowVOX, "frmVox"}, {convert::kRowIMA, "frmIMAADPCM"}, {convert::kRowWMA, "frmWMA"},
        {convert::kRowAPE, "frmAPE"}};
    // CreateFormatSettingsWindow returns null for a row it has no case for, so a row can be listed
    // here only if it has one there.
    for (const auto& [row, name] : rows) {
        SettingsWindow* w = CreateFormatSettingsWindow(nullptr, row, host);
        Shot(w, out.filePath(QString::fromLatin1(name) + QStringLiteral(".png")));
        w->Unload();
    }
    QCoreApplication::processEvents();
    return 0;
}
