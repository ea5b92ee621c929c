/*
 * Passes a request to switch windows to one installed callback; with none installed the request is
 * dropped silently.
 */
#include "sonvale/ui/Navigation.h"

#include <utility>

namespace sonvale {

namespace {

Navigator& Current() {
    static Navigator navigator;
    return navigator;
}

} // namespace

void SetNavigator(Navigator navigator) {
    Current() = std::move(navigator);
}

void Navigate(QWidget* from, MainWindowKind to) {
    if (Current())
        Current()(from, to);
}

} // namespace sonvale
