#pragma once
// Opening web pages and the flat look of combo, check and text boxes.
#include "brelkit/Export.h"

#include <QColor>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace brelkit {

// Border colours (red, green, blue).
inline const QColor kBorderNormal(127, 157, 185);
inline const QColor kBorderHot(176, 208, 240);
inline const QColor kBorderDisabled(192, 168, 136); // also while a combo's list is shown
inline const QColor kBorderComboOuter(80, 104, 128);

enum class XPKind { Combo, Check, Text };

// State to paint: 3 disabled, 2 list shown (combo) or pressed (check), 1 focused/hot, 0 normal.
BRELKIT_EXPORT int XPState(XPKind kind, bool disabled, bool dropped, bool focused, bool hot, bool pressed);
// Border colour for a state; hot only uses the hot colour when hotLineColor is set.
BRELKIT_EXPORT QColor XPBorderColour(int state, bool hot, bool hotLineColor);
// Glyphs: 1100-1400 combo button (14 x 17), 2000-2302 check box (13 x 13).
BRELKIT_EXPORT QPixmap XPGlyph(int id);

class ClsXPStyle;

// Opens URLs; tests put their own so no browser starts.
using UrlOpener = std::function<void(QWidget* owner, const QString& url)>;
BRELKIT_EXPORT void SetUrlOpener(UrlOpener opener);
// Only web and mail addresses are opened: a settings value must not run a program or open a local file.
BRELKIT_EXPORT bool IsOpenableUrl(const QString& url);

class BRELKIT_EXPORT ClsXPManifest {
public:
    ClsXPManifest();
    ~ClsXPManifest();
    ClsXPManifest(const ClsXPManifest&) = delete;
    ClsXPManifest& operator=(const ClsXPManifest&) = delete;

    void OpenBrowser(QWidget* IpHwnd, const QString& IpHomePage);
    // Wraps the window's controls with a new painter; returns the number of painters.
    int DrawXPCtl(QWidget* IpForm, bool HotLineColor, bool HaveComboBox, bool HaveCheckBox, bool HaveTextBox);
    int painterCount() const { return int(painters_.size()); }
    const ClsXPStyle* painter(int i) const { return painters_.at(std::size_t(i)).get(); }

private:
    std::vector<std::unique_ptr<ClsXPStyle>> painters_;
};

// One painter per DrawXPCtl call: the wrappers of one window's controls.
class BRELKIT_EXPORT ClsXPStyle {
public:
    ClsXPStyle();
    ~ClsXPStyle();
    void DrawXPControl(QWidget* MyForm, bool HotLineStd, bool HaveComboBox, bool HaveCheckBox,
                       bool HaveTextBox);
    int comboCount() const;
    int checkCount() const;
    int textCount() const;
    struct Wrapper;

private:
    std::vector<std::unique_ptr<Wrapper>> wrappers_;
};

// The library-wide hot-line flag (set by the last DrawXPCtl call).
BRELKIT_EXPORT bool HotLineStd();
// State of a wrapped control, for tests: -1 when the control is not wrapped.
BRELKIT_EXPORT int WrappedState(QWidget* control);
BRELKIT_EXPORT bool WrappedHot(QWidget* control);

} // namespace brelkit
