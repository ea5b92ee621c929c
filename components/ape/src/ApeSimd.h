#pragma once
// Which vector instructions the NN filters use. The best the processor has is
// chosen at run time; SONVALE_APE_SIMD=generic|sse4.1|avx2 caps the choice
// and tests force each path in turn.
#include <optional>

namespace sonvale::apelib::detail {

enum class SimdPath { Generic, Sse41, Avx2 };

const char* SimdPathName(SimdPath path);
bool SimdPathSupported(SimdPath path);
// The path new encoders and decoders use.
SimdPath ActiveSimdPath();
// Test hook: forces a path (it must be supported), or back to the default with nullopt.
void ForceSimdPath(std::optional<SimdPath> path);

} // namespace sonvale::apelib::detail
