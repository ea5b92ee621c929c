#pragma once

namespace lucent {

// Makes LucentButton known to assistive technology as a push button; safe to call often.
void InstallAccessibleFactory();

} // namespace lucent
