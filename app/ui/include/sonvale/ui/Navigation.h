#pragma once
// How a window asks for another main window. The program's shell installs the
// navigator (it alone knows every window); the windows never include the shell.
#include <functional>

class QWidget;

namespace sonvale {

enum class MainWindowKind { Title, CDRip, Convert, Diet, Recorder };

using Navigator = std::function<void(QWidget* from, MainWindowKind to)>;
void SetNavigator(Navigator navigator);

// Goes from one main window to another; without a navigator nothing happens.
void Navigate(QWidget* from, MainWindowKind to);

} // namespace sonvale
