#pragma once
// The dialog-box icon of a run's message, the same in every tool window.
#include "sonvale/convert/Job.h"

namespace sonvale::ui {

inline constexpr int kIconError = 41;       // red disc with a white cross
inline constexpr int kIconExclamation = 42; // amber triangle
inline constexpr int kIconInformation = 43;

inline int IconOf(convert::MessageKind kind) {
    switch (kind) {
    case convert::MessageKind::Error:
        return kIconError;
    case convert::MessageKind::Warning:
        return kIconExclamation;
    default:
        return kIconInformation;
    }
}

} // namespace sonvale::ui
