/*
 * Declares the CD ripping window, which adds a constructor to ToolWindow.
 */
#pragma once
#include "tools/ToolWindow.h"

namespace sonvale {

class frmCDRip : public ToolWindow {
    Q_OBJECT
public:
    frmCDRip();
};

} // namespace sonvale
