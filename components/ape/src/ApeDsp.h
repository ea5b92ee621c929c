#pragma once
// The signal path of APE 3990 for 16-bit audio, shared by the encoder and the
// decoder: each stage has a forward (encode) and an inverse (decode) step that
// must stay exact mirrors, down to every wrap, shift and clamp. All arithmetic
// wraps at 32 bits as the format defines it, done on unsigned values so that
// hostile input cannot reach undefined behaviour.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "ApeSimd.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The range coder's steps are small lambdas that must fold into one loop.
#if defined(__GNUC__)
#define APE_ALWAYS_INLINE __attribute__((always_inline))
#else
#define APE_ALWAYS_INLINE
#endif

namespace sonvale::apelib::detail {

inline std::int32_t Add(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) + std::uint32_t(b));
}
inline std::int32_t Sub(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) - std::uint32_t(b));
}
inline std::int32_t Mul(std::int32_t a, std::int32_t b) {
    return std::int32_t(std::uint32_t(a) * std::uint32_t(b));
}
inline int Sign(std::int32_t v) {
    return (v > 0) - (v < 0);
}

// Frames hold this many blocks (one sample per channel).
inline std::uint32_t BlocksPerFrame(int level) {
    return level == 4000 ? 294912u : 73728u;
}

// Stages 1 and 2: a scaled first-order filter, then an adaptive predictor that
// also looks at the other channel's signal (B; zero for mono).
class Predictor {
public:
    void Reset() { *this = Predictor(); }

    // Encoder over a block: samples s and B inputs other (kHasB false: B is
    // always zero, as for mono) give residuals e.
    template <bool kHasB>
    void EncodeBlock(const std::int32_t* s, const std::int32_t* other, std::int32_t* e, std::size_t n) {
        Regs r = Load();
        for (std::size_t i = 0; i < n; ++i)
            e[i] = Step<kHasB>(r, s[i], kHasB ? other[i] : 0);
        Save(r);
    }

    // Decoder: the residual e and the B input give the sample.
    std::int32_t Decode(std::int32_t e, std::int32_t other) {
        const std::int32_t prediction = Prepare(other);
        const std::int32_t a = Add(e, prediction);
        Adapt(e, a);
        lastS_ = Add(a, Mul(lastS_, 31) >> 5);
        return lastS_;
    }

    // The state as locals while an encoder loop runs.
    struct Regs {
        std::int32_t lastS, lastB;
        std::int32_t a0, a1, a2, a3;
        std::int32_t b0, b1, b2, b3, b4;
        std::int32_t m0, m1, m2, m3, m4, m5, m6, m7, m8;
    };
    Regs Load() const {
        return Regs{lastS_, lastB_, tA_[0], tA_[1], tA_[2], tA_[3], tB_[0], tB_[1], tB_[2], tB_[3],
                    tB_[4], m_[0],  m_[1],  m_[2],  m_[3],  m_[4],  m_[5],  m_[6],  m_[7],  m_[8]};
    }
    void Save(const Regs& r) {
        lastS_ = r.lastS;
        lastB_ = r.lastB;
        tA_[0] = r.a0, tA_[1] = r.a1, tA_[2] = r.a2, tA_[3] = r.a3;
        tB_[0] = r.b0, tB_[1] = r.b1, tB_[2] = r.b2, tB_[3] = r.b3, tB_[4] = r.b4;
        m_[0] = r.m0, m_[1] = r.m1, m_[2] = r.m2, m_[3] = r.m3;
        m_[4] = r.m4, m_[5] = r.m5, m_[6] = r.m6, m_[7] = r.m7, m_[8] = r.m8;
    }
    // Decode() on the state as locals.
    APE_ALWAYS_INLINE static std::int32_t DecodeStep(Regs& r, std::int32_t e, std::int32_t other) {
        const std::int32_t pB = TakeB(r, other);
        const std::int32_t a = Add(e, Add(PartA(r), pB >> 1) >> 10);
        Follow<true>(r, Sign(e), a);
        r.lastS = Add(a, Mul(r.lastS, 31) >> 5);
        return r.lastS;
    }

    // The same numbers as Prepare() and Adapt() below, for one sample.
    template <bool kHasB>
    APE_ALWAYS_INLINE static std::int32_t Step(Regs& r, std::int32_t s, std::int32_t other) {
        const std::int32_t a = Sub(s, Mul(r.lastS, 31) >> 5);
        r.lastS = s;
        const std::int32_t pB = kHasB ? TakeB(r, other) : 0;
        const std::int32_t e = Sub(a, Add(PartA(r), pB >> 1) >> 10);
        Follow<kHasB>(r, Sign(e), a);
        return e;
    }

private:
    // The B input's filtered value joins its window; B's part of the prediction.
    APE_ALWAYS_INLINE static std::int32_t TakeB(Regs& r, std::int32_t other) {
        const std::int32_t b = Sub(other, Mul(r.lastB, 31) >> 5);
        r.lastB = other;
        r.b4 = r.b3;
        r.b3 = r.b2;
        r.b2 = r.b1;
        r.b1 = Sub(b, r.b0);
        r.b0 = b;
        return Add(Add(Add(Mul(r.b0, r.m4), Mul(r.b1, r.m5)), Add(Mul(r.b2, r.m6), Mul(r.b3, r.m7))),
                   Mul(r.b4, r.m8));
    }
    APE_ALWAYS_INLINE static std::int32_t PartA(const Regs& r) {
        return Add(Add(Mul(r.a0, r.m0), Mul(r.a1, r.m1)), Add(Mul(r.a2, r.m2), Mul(r.a3, r.m3)));
    }
    // The weights follow the residual's sign sg; then a joins its window.
    template <bool kHasB> APE_ALWAYS_INLINE static void Follow(Regs& r, int sg, std::int32_t a) {
        r.m0 += Sign(r.a0) * sg;
        r.m1 += Sign(r.a1) * sg;
        r.m2 += Sign(r.a2) * sg;
        r.m3 += Sign(r.a3) * sg;
        if constexpr (kHasB) {
            r.m4 += Sign(r.b0) * sg;
            r.m5 += Sign(r.b1) * sg;
            r.m6 += Sign(r.b2) * sg;
            r.m7 += Sign(r.b3) * sg;
            r.m8 += Sign(r.b4) * sg;
        }
        r.a3 = r.a2;
        r.a2 = r.a1;
        r.a1 = Sub(a, r.a0);
        r.a0 = a;
    }

    std::int32_t Prepare(std::int32_t other) {
        const std::int32_t b = Sub(other, Mul(lastB_, 31) >> 5);
        lastB_ = other;
        tB_[4] = tB_[3];
        tB_[3] = tB_[2];
        tB_[2] = tB_[1];
        tB_[1] = Sub(b, tB_[0]);
        tB_[0] = b;
        std::int32_t pA = 0, pB = 0;
        for (int k = 0; k < 4; ++k)
            pA = Add(pA, Mul(tA_[k], m_[k]));
        for (int k = 0; k < 5; ++k)
            pB = Add(pB, Mul(tB_[k], m_[4 + k]));
        return Add(pA, pB >> 1) >> 10;
    }

    void Adapt(std::int32_t e, std::int32_t a) {
        const int s = Sign(e);
        if (s != 0) {
            for (int k = 0; k < 4; ++k)
                m_[k] = Add(m_[k], Sign(tA_[k]) * s);
            for (int k = 0; k < 5; ++k)
                m_[4 + k] = Add(m_[4 + k], Sign(tB_[k]) * s);
        }
        tA_[3] = tA_[2];
        tA_[2] = tA_[1];
        tA_[1] = Sub(a, tA_[0]);
        tA_[0] = a;
    }

    std::int32_t lastS_ = 0;
    std::int32_t lastB_ = 0;
    std::int32_t tA_[4] = {};
    std::int32_t tB_[5] = {};
    std::int32_t m_[9] = {360, 317, -109, 98, 0, 0, 0, 0, 0};
};

// Stage 3: a sign-sign adaptive FIR ("NN") filter of order 16-256, run over
// blocks of samples by functions built for each instruction set (NNKernels.cpp).
class NNFilter {
public:
    static constexpr int kWindow = 512;
    struct State {
        std::int16_t* coef;
        std::int16_t* hist;
        std::int16_t* adapt;
        int pos;
        std::int32_t avg;
    };
    using BlockFn = void (*)(State& state, std::int32_t* data, std::size_t n);
    struct Kernels {
        BlockFn encode = nullptr;
        BlockFn decode = nullptr;
    };
    static Kernels PickKernels(int order, int shift, SimdPath path);

    NNFilter(int order, int shift, SimdPath path)
        : order_(order), coef_(order), hist_(kWindow + order), adapt_(kWindow + order),
          kernels_(PickKernels(order, shift, path)) {
        Reset();
    }

    void Reset() {
        std::fill(coef_.begin(), coef_.end(), std::int16_t(0));
        std::fill(hist_.begin(), hist_.end(), std::int16_t(0));
        std::fill(adapt_.begin(), adapt_.end(), std::int16_t(0));
        pos_ = order_;
        avg_ = 0;
    }

    // In place: filter inputs become residuals.
    void EncodeBlock(std::int32_t* data, std::size_t n) { Run(kernels_.encode, data, n); }
    // In place: residuals become filter inputs.
    void DecodeBlock(std::int32_t* data, std::size_t n) { Run(kernels_.decode, data, n); }

    // The buffers and position, for loops that run the filter inline.
    State Get() { return State{coef_.data(), hist_.data(), adapt_.data(), pos_, avg_}; }
    void Set(const State& state) {
        pos_ = state.pos;
        avg_ = state.avg;
    }

private:
    void Run(BlockFn fn, std::int32_t* data, std::size_t n) {
        State state = Get();
        fn(state, data, n);
        Set(state);
    }

    int order_;
    std::vector<std::int16_t> coef_;
    std::vector<std::int16_t> hist_;
    std::vector<std::int16_t> adapt_;
    Kernels kernels_;
    int pos_ = 0;
    std::int32_t avg_ = 0;
};

// The NN filters of one channel at one level, applied in encoder order;
// the decoder runs them backwards.
class NNChain {
public:
    NNChain(int level, SimdPath path) {
        switch (level) {
        case 2000:
            filters_.emplace_back(16, 11, path);
            break;
        case 3000:
            filters_.emplace_back(64, 11, path);
            break;
        case 4000:
            filters_.emplace_back(256, 13, path);
            filters_.emplace_back(32, 10, path);
            break;
        default:
            break;
        }
    }
    void Reset() {
        for (auto& f : filters_)
            f.Reset();
    }
    void EncodeBlock(std::int32_t* data, std::size_t n) {
        for (auto& f : filters_)
            f.EncodeBlock(data, n);
    }
    void DecodeBlock(std::int32_t* data, std::size_t n) {
        for (auto it = filters_.rbegin(); it != filters_.rend(); ++it)
            it->DecodeBlock(data, n);
    }
    std::size_t Size() const { return filters_.size(); }
    NNFilter& Filter(std::size_t k) { return filters_[k]; }
    // The filters' states (encoder order) for a loop that runs them inline, and back.
    void Lend(NNFilter::State* states) {
        for (std::size_t k = 0; k < filters_.size(); ++k)
            states[k] = filters_[k].Get();
    }
    void TakeBack(const NNFilter::State* states) {
        for (std::size_t k = 0; k < filters_.size(); ++k)
            filters_[k].Set(states[k]);
    }

private:
    std::vector<NNFilter> filters_;
};

// Overflow symbol model of version 3990 (65536 in total, 63 is the escape).
struct SymbolModel {
    std::uint32_t width[64];
    std::uint32_t cumulative[65];
    // cumulative[1..16] ^ 0x8000: unsigned 16-bit bounds as signed ones, for
    // comparing a value with all of them at once.
    alignas(16) std::int16_t firstBounds[16];
    SymbolModel() {
        static constexpr std::uint32_t head[21] = {
            19578, 16582, 12257, 7906, 4576, 2366, 1170, 536, 261, 119, 65, 31, 19, 10, 6, 3, 3, 2, 1, 1, 1};
        std::uint32_t sum = 0;
        for (int i = 0; i < 64; ++i) {
            width[i] = i < 21 ? head[i] : 1;
            cumulative[i] = sum;
            sum += width[i];
        }
        cumulative[64] = sum;
        for (int i = 0; i < 16; ++i)
            firstBounds[i] = std::int16_t(std::uint16_t(cumulative[i + 1] ^ 0x8000u));
    }
};

inline const SymbolModel& Model() {
    static const SymbolModel model;
    return model;
}

// Range coder and residual coding of one frame: Y residuals use ksumY (state
// 1), X residuals ksumX (state 0). A value type, so that a loop can copy it
// into locals where the byte stores cannot force it back to memory.
struct ResidualEncoder {
    explicit ResidualEncoder(std::vector<std::uint8_t>& bytes) : out(&bytes), used(bytes.size()) {}

    // Room for one block's bytes (at most 20) and the pending ones.
    APE_ALWAYS_INLINE void Reserve() {
        constexpr std::size_t kBlockRoom = 64;
        if (out->size() - used < kBlockRoom + help)
            out->resize(std::max<std::size_t>(out->size() * 2, used + kBlockRoom + help) + 4096);
        p = out->data();
    }

    APE_ALWAYS_INLINE void Code(std::uint32_t& ksum, std::int32_t v) {
        // 2v - 1 for v > 0, else -2v; without a branch, as the sign is as good as random.
        const std::uint32_t mask = std::uint32_t(v >> 31);
        const std::uint32_t u = ((std::uint32_t(v) ^ mask) - mask) * 2u - std::uint32_t(v > 0);
        const std::uint32_t pivot = std::max<std::uint32_t>(ksum >> 5, 1);
        const std::uint32_t overflow = u / pivot;
        const std::uint32_t base = u - overflow * pivot;
        ksum += (u + 1) / 2 - ((ksum + 16) >> 5);
        const std::uint32_t symbol = overflow < 63 ? overflow : 63;
        const auto& model = Model();
        Normalize();
        const std::uint32_t r = range >> 16;
        range = r * model.width[symbol];
        low += r * model.cumulative[symbol];
        if (symbol == 63) {
            Bits16(overflow >> 16);
            Bits16(overflow & 0xFFFF);
        }
        if (pivot < 65536) {
            Uniform(base, pivot);
        } else {
            const int shift = 16 - __builtin_clz(pivot);
            Uniform(base >> shift, (pivot >> shift) + 1);
            Uniform(base & ((1u << shift) - 1), 1u << shift);
        }
    }

    // The closing bytes; the stream is then complete in *out.
    void Finish() {
        Reserve();
        Normalize();
        const std::uint32_t t = (low >> 23) + 1;
        if (t > 0xFF)
            Flush(std::uint8_t(buffer + 1), 0x00);
        else
            Flush(buffer, 0xFF);
        p[used++] = std::uint8_t(t & 0xFF);
        p[used++] = 0;
        p[used++] = 0;
        p[used++] = 0;
        out->resize(used);
    }

    std::uint32_t ksumX = 16384, ksumY = 16384;

private:
    APE_ALWAYS_INLINE void Flush(std::uint8_t first, std::uint8_t pending) {
        p[used++] = first;
        for (; help > 0; --help)
            p[used++] = pending;
    }
    APE_ALWAYS_INLINE void Normalize() {
        while (range <= (1u << 23)) {
            // The next byte and, above it, the carry. A byte of 0xFF without
            // a carry waits until it is known whether a carry reaches it;
            // otherwise the carry goes into the held byte and turns the
            // waiting 0xFF bytes into 0x00 by arithmetic, not a branch: it
            // is set too often for one to be predicted.
            const std::uint32_t top = low >> 23;
            if (top != 0xFF) {
                const std::uint32_t carry = top >> 8;
                Flush(std::uint8_t(buffer + carry), std::uint8_t(0xFF + carry));
                buffer = std::uint8_t(top);
            } else {
                ++help;
            }
            low = (low << 8) & 0x7FFFFFFFu;
            range <<= 8;
        }
    }
    APE_ALWAYS_INLINE void Bits16(std::uint32_t v) {
        Normalize();
        range >>= 16;
        low += range * v;
    }
    APE_ALWAYS_INLINE void Uniform(std::uint32_t b, std::uint32_t total) {
        Normalize();
        const std::uint32_t r = range / total;
        range = r;
        low += r * b;
    }

    std::vector<std::uint8_t>* out;
    std::size_t used;
    std::uint8_t* p = nullptr;
    std::uint32_t low = 0, range = 1u << 31, help = 0;
    std::uint8_t buffer = 0;
};

// Residuals of a frame coded one stage after the other (mono, pseudo-stereo).
inline void EncodeResiduals(const std::int32_t* rx, std::size_t n, std::vector<std::uint8_t>& out) {
    ResidualEncoder rc(out);
    for (std::size_t i = 0; i < n; ++i) {
        rc.Reserve();
        rc.Code(rc.ksumX, rx[i]);
    }
    rc.Finish();
}

// A stereo frame through every stage in one loop: the predictors, the NN
// filters and the range coder form independent chains that the processor
// overlaps. The loop is built per instruction set (NNKernels.cpp).
struct StereoFrameJob {
    const std::int32_t* x; // x[-1] is readable (the first block's "last X")
    const std::int32_t* y;
    std::size_t n;
    Predictor* predY;
    Predictor* predX;
    NNFilter::State nnY[2]; // the level's filters in encoder order
    NNFilter::State nnX[2];
    ResidualEncoder* coder;
};
using StereoFrameFn = void (*)(StereoFrameJob& job);
StereoFrameFn PickStereoFrameFn(int level, SimdPath path);

// Range decoder over one frame's bytes (stream order); reading past the end
// gives zero bytes and marks the frame as overrun.
class RangeDecoder {
public:
    RangeDecoder(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {
        Next(); // the encoder's initial carry byte carries no data
        buffer_ = Next();
        low_ = buffer_ >> 1;
        range_ = 1u << 7;
    }

    APE_ALWAYS_INLINE std::uint32_t DecodeSymbol() {
        Normalize();
        const std::uint32_t r = range_ >> 16;
        const std::uint32_t cf = low_ / r;
        const auto& m = Model();
        std::uint32_t symbol = 0;
#if defined(__SSE2__)
        // The symbol is as good as random, so a search that branches on each
        // bound mispredicts about once a value. Compare with the first 16
        // bounds at once instead: bit k of the mask says cumulative[k + 1] >
        // cf, and the lowest such k is the symbol. Past them (a few values in
        // ten thousand) the search below goes on.
        const __m128i c =
            _mm_set1_epi16(std::int16_t(std::uint16_t(std::min<std::uint32_t>(cf, 0xFFFF) ^ 0x8000u)));
        const __m128i above0 =
            _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(m.firstBounds)), c);
        const __m128i above1 =
            _mm_cmpgt_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(m.firstBounds + 8)), c);
        const unsigned above = unsigned(_mm_movemask_epi8(_mm_packs_epi16(above0, above1)));
        symbol = unsigned(__builtin_ctz(above | 0x10000u));
#endif
        while (symbol < 63 && m.cumulative[symbol + 1] <= cf)
            ++symbol;
        low_ -= r * m.cumulative[symbol];
        range_ = r * m.width[symbol];
        return symbol;
    }
    APE_ALWAYS_INLINE std::uint32_t DecodeBits16() {
        Normalize();
        range_ >>= 16;
        const std::uint32_t v = low_ / range_;
        low_ -= range_ * v;
        return v;
    }
    // DecodeUniform(total) given inverse = 2^63 / total + 1 for a total below
    // 2^31: n * inverse >> 63 is n / total for every 32-bit n (the product's
    // error, below n / 2^63 < 1 / total, cannot cross an integer).
#if defined(__SIZEOF_INT128__)
    APE_ALWAYS_INLINE std::uint32_t DecodeUniformBy(std::uint64_t inverse) {
        Normalize();
        const std::uint32_t r = std::uint32_t((static_cast<unsigned __int128>(range_) * inverse) >> 63);
        const std::uint32_t v = low_ / r;
        low_ -= r * v;
        range_ = r;
        return v;
    }
#endif
    APE_ALWAYS_INLINE std::uint32_t DecodeUniform(std::uint32_t total) {
        Normalize();
        const std::uint32_t r = range_ / total;
        const std::uint32_t v = low_ / r;
        low_ -= r * v;
        range_ = r;
        return v;
    }
    APE_ALWAYS_INLINE bool Overrun() const {
        return pos_ > size_ + 8;
    }

private:
    APE_ALWAYS_INLINE std::uint8_t Next() {
        return pos_ < size_ ? data_[pos_++] : (++pos_, std::uint8_t(0));
    }
    APE_ALWAYS_INLINE void Normalize() {
        while (range_ <= (1u << 23)) {
            low_ = (low_ << 8) | ((std::uint32_t(buffer_) << 7) & 0xFF);
            buffer_ = Next();
            low_ |= buffer_ >> 1;
            range_ <<= 8;
        }
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint32_t low_ = 0;
    std::uint32_t range_ = 0;
    std::uint8_t buffer_ = 0;
};

// Adaptive Rice-like coding of one channel's residuals (its own ksum).
class ResidualCoder {
public:
    void Reset() { ksum_ = 16384; }

    APE_ALWAYS_INLINE std::int32_t Decode(RangeDecoder& rc) {
        const std::uint32_t pivot = std::max<std::uint32_t>(ksum_ >> 5, 1);
        std::uint32_t overflow = rc.DecodeSymbol();
        if (overflow == 63) {
            overflow = rc.DecodeBits16() << 16;
            overflow |= rc.DecodeBits16();
        }
        std::uint32_t base;
        if (pivot < 65536) {
            // The range's division by pivot through a reciprocal worked out
            // beside the symbol's decoding: a multiply where the chain from
            // one value to the next would wait for a divide.
#if defined(__SIZEOF_INT128__)
            base = rc.DecodeUniformBy((std::uint64_t(1) << 63) / pivot + 1);
#else
            base = rc.DecodeUniform(pivot);
#endif
        } else {
            const int s = BitLength(pivot) - 16;
            const std::uint32_t hi = rc.DecodeUniform((pivot >> s) + 1);
            const std::uint32_t lo = rc.DecodeUniform(1u << s);
            base = (hi << s) + lo;
        }
        const std::uint32_t u = base + overflow * pivot;
        ksum_ += (u + 1) / 2 - ((ksum_ + 16) >> 5);
        return (u & 1) ? std::int32_t((u >> 1) + 1) : std::int32_t(0u - (u >> 1));
    }

private:
    static int BitLength(std::uint32_t v) {
        int n = 0;
        while (v) {
            ++n;
            v >>= 1;
        }
        return n;
    }
    std::uint32_t ksum_ = 16384;
};

// A stereo frame's decoding with every stage in one loop: the range decoder's
// chain (divisions, one value after the other) overlaps the NN filters' and
// predictors' work on the blocks before. Built per instruction set.
struct StereoDecodeJob {
    RangeDecoder* rc;
    ResidualCoder* coderY;
    ResidualCoder* coderX;
    Predictor* predY;
    Predictor* predX;
    NNFilter::State nnY[2]; // the level's filters in encoder order
    NNFilter::State nnX[2];
    std::uint8_t* out; // 16-bit little-endian PCM, two channels
    std::size_t blocks;
};
// False when the stream ran out before the last block.
using StereoDecodeFn = bool (*)(StereoDecodeJob& job);
StereoDecodeFn PickStereoDecodeFn(int level, SimdPath path);

} // namespace sonvale::apelib::detail
