#pragma once
#include "tools/ToolWindow.h"

namespace sonvale {

class frmConvert : public ToolWindow {
    Q_OBJECT
public:
    frmConvert();
};

} // namespace sonvale
