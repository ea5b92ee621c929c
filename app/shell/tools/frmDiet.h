#pragma once
#include "tools/ToolWindow.h"

namespace sonvale {

class frmDiet : public ToolWindow {
    Q_OBJECT
public:
    frmDiet();
};

} // namespace sonvale
