#pragma once
// The APE engine the conversion routes use, built on cMACAudioSimple.
#include "sonvale/interfaces/ApeEngine.h"

namespace sonvale::ape {

// The process-wide engine; install it with sonvale::SetApeEngine().
ApeEngine& DefaultApeEngine();

} // namespace sonvale::ape
