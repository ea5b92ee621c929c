/*
 * Picks the vector instruction level for the filters. A forced level in gForced wins, and
 * otherwise a default applies that is worked out once from the processor and the environment. As
 * that default is kept in a static, changing the variable after the first ActiveSimdPath call has
 * no effect.
 */
#include "ApeSimd.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace sonvale::apelib::detail {

namespace {

// -1: not forced.
std::atomic<int> gForced{-1};

SimdPath DefaultPath() {
    SimdPath best = SimdPath::Generic;
    if (SimdPathSupported(SimdPath::Avx2))
        best = SimdPath::Avx2;
    else if (SimdPathSupported(SimdPath::Sse41))
        best = SimdPath::Sse41;
    if (const char* env = std::getenv("SONVALE_APE_SIMD")) {
        // Enum order is the ranking, so the variable can only lower the choice: "avx2" on an
        // SSE4.1 processor leaves Sse41, and an unknown name changes nothing.
        for (SimdPath p : {SimdPath::Generic, SimdPath::Sse41, SimdPath::Avx2})
            if (std::strcmp(env, SimdPathName(p)) == 0 && int(p) < int(best))
                best = p;
    }
    return best;
}

} // namespace

const char* SimdPathName(SimdPath path) {
    switch (path) {
    case SimdPath::Sse41:
        return "sse4.1";
    case SimdPath::Avx2:
        return "avx2";
    case SimdPath::Generic:
        break;
    }
    return "generic";
}

bool SimdPathSupported(SimdPath path) {
#if defined(__x86_64__) || defined(__i386__)
    switch (path) {
    case SimdPath::Sse41:
        return __builtin_cpu_supports("sse4.1");
    case SimdPath::Avx2:
        return __builtin_cpu_supports("avx2");
    case SimdPath::Generic:
        return true;
    }
    return false;
#else
    return path == SimdPath::Generic;
#endif
}

SimdPath ActiveSimdPath() {
    static const SimdPath byDefault = DefaultPath();
    const int forced = gForced.load(std::memory_order_relaxed);
    return forced >= 0 ? SimdPath(forced) : byDefault;
}

void ForceSimdPath(std::optional<SimdPath> path) {
    // An unsupported path stores -1, so it clears any earlier forcing.
    gForced.store(path && SimdPathSupported(*path) ? int(*path) : -1, std::memory_order_relaxed);
}

} // namespace sonvale::apelib::detail
