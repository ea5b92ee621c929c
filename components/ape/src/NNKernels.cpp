// The NN filter block functions, built once per instruction set. The set is
// switched per function (not per file) so that inline helpers from headers are
// never compiled with instructions the processor may lack.
#include "ApeDsp.h"
#include "ApeSimd.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define APE_NN_X86 1
#endif

namespace sonvale::apelib::detail {

namespace nn_generic {
#define APE_NN_SIMD 0
#include "NNKernelBody.inc"
#undef APE_NN_SIMD
} // namespace nn_generic

#if defined(APE_NN_X86)

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("sse4.1"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("sse4.1")
#endif
namespace nn_sse41 {
#define APE_NN_SIMD 1
#include "NNKernelBody.inc"
#undef APE_NN_SIMD
} // namespace nn_sse41
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace nn_avx2 {
#define APE_NN_SIMD 2
#include "NNKernelBody.inc"
#undef APE_NN_SIMD
} // namespace nn_avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif

// The same call in the namespace built for the path.
#if defined(APE_NN_X86)
#define APE_NN_ON_PATH(path, call)                                                                           \
    ((path) == SimdPath::Avx2 ? nn_avx2::call : (path) == SimdPath::Sse41 ? nn_sse41::call : nn_generic::call)
#else
#define APE_NN_ON_PATH(path, call) ((void)(path), nn_generic::call)
#endif

NNFilter::Kernels NNFilter::PickKernels(int order, int shift, SimdPath path) {
    return APE_NN_ON_PATH(path, Pick(order, shift));
}

StereoFrameFn PickStereoFrameFn(int level, SimdPath path) {
    return APE_NN_ON_PATH(path, PickStereo(level));
}

StereoDecodeFn PickStereoDecodeFn(int level, SimdPath path) {
    return APE_NN_ON_PATH(path, PickStereoDecode(level));
}

} // namespace sonvale::apelib::detail
