#pragma once

namespace tarvo {

// Makes cpvSlider known to assistive technology as a slider with its value and range; safe to
// call often.
void InstallAccessibleFactory();

} // namespace tarvo
