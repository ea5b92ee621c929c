#pragma once
// The signal path of APE 3990 for 16-bit audio, shared by the encoder and the
// decoder: each stage has a forward (encode) and an inverse (decode) step that
// must stay exact mirrors, down to every wrap, shift and clamp. All arithmetic
// wraps at 32 bits as the format defines it, done on unsigned values so that
// hostile input cannot reach undefined behaviour.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sonvale::apelib::detail {

inline std::int32_t Add(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) + std::uint32_t(b)); }
inline std::int32_t Sub(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) - std::uint32_t(b)); }
inline std::int32_t Mul(std::int32_t a, std::int32_t b) { return std::int32_t(std::uint32_t(a) * std::uint32_t(b)); }
inline int Sign(std::int32_t v) { return (v > 0) - (v < 0); }

// Frames hold this many blocks (one sample per channel).
inline std::uint32_t BlocksPerFrame(int level) { return level == 4000 ? 294912u : 73728u; }

// Stages 1 and 2: a scaled first-order filter, then an adaptive predictor that
// also looks at the other channel's signal (B; zero for mono).
class Predictor {
public:
    void Reset()
    {
        *this = Predictor();
    }

    // Encoder: the sample s and the B input give the residual.
    std::int32_t Encode(std::int32_t s, std::int32_t other)
    {
        const std::int32_t a = Sub(s, Mul(lastS_, 31) >> 5);
        lastS_ = s;
        const std::int32_t prediction = Prepare(other);
        const std::int32_t e = Sub(a, prediction);
        Adapt(e, a);
        return e;
    }

    // Decoder: the residual e and the B input give the sample.
    std::int32_t Decode(std::int32_t e, std::int32_t other)
    {
        const std::int32_t prediction = Prepare(other);
        const std::int32_t a = Add(e, prediction);
        Adapt(e, a);
        lastS_ = Add(a, Mul(lastS_, 31) >> 5);
        return lastS_;
    }

private:
    std::int32_t Prepare(std::int32_t other)
    {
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

    void Adapt(std::int32_t e, std::int32_t a)
    {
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

// Stage 3: a sign-sign adaptive FIR ("NN") filter of order 16-256.
class NNFilter {
public:
    NNFilter(int order, int shift) : order_(order), shift_(shift), coef_(order), hist_(kWindow + order), adapt_(kWindow + order)
    {
        Reset();
    }

    void Reset()
    {
        std::fill(coef_.begin(), coef_.end(), std::int16_t(0));
        std::fill(hist_.begin(), hist_.end(), std::int16_t(0));
        std::fill(adapt_.begin(), adapt_.end(), std::int16_t(0));
        pos_ = order_;
        avg_ = 0;
    }

    std::int32_t Encode(std::int32_t x)
    {
        const std::int32_t dot = Dot();
        const std::int32_t out = Sub(x, Add(dot, std::int32_t(1) << (shift_ - 1)) >> shift_);
        AdaptCoefficients(out);
        Push(x);
        return out;
    }

    std::int32_t Decode(std::int32_t r)
    {
        const std::int32_t dot = Dot();
        const std::int32_t x = Add(r, Add(dot, std::int32_t(1) << (shift_ - 1)) >> shift_);
        AdaptCoefficients(r);
        Push(x);
        return x;
    }

private:
    static constexpr int kWindow = 512;

    std::int32_t Dot() const
    {
        const std::int16_t* h = hist_.data() + pos_ - order_;
        const std::int16_t* c = coef_.data();
#if defined(__SSE2__)
        __m128i acc = _mm_setzero_si128();
        for (int j = 0; j < order_; j += 8) {
            const __m128i hv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + j));
            const __m128i cv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + j));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(hv, cv));
        }
        acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0x4E));
        acc = _mm_add_epi32(acc, _mm_shuffle_epi32(acc, 0xB1));
        return _mm_cvtsi128_si32(acc);
#else
        std::uint32_t sum = 0;
        for (int j = 0; j < order_; ++j)
            sum += std::uint32_t(std::int32_t(c[j]) * std::int32_t(h[j]));
        return std::int32_t(sum);
#endif
    }

    void AdaptCoefficients(std::int32_t direction)
    {
        if (direction == 0)
            return;
        const std::int16_t* d = adapt_.data() + pos_ - order_;
        std::int16_t* c = coef_.data();
#if defined(__SSE2__)
        for (int j = 0; j < order_; j += 8) {
            const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + j));
            __m128i cv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + j));
            cv = direction > 0 ? _mm_sub_epi16(cv, dv) : _mm_add_epi16(cv, dv);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(c + j), cv);
        }
#else
        for (int j = 0; j < order_; ++j)
            c[j] = std::int16_t(direction > 0 ? c[j] - d[j] : c[j] + d[j]);
#endif
    }

    void Push(std::int32_t x)
    {
        const std::int64_t ax = x < 0 ? -std::int64_t(x) : std::int64_t(x);
        std::int16_t d = 0;
        if (ax != 0) {
            const int step = 8 << ((ax > std::int64_t(avg_) * 3) + (ax > std::int64_t(avg_) + avg_ / 3));
            d = std::int16_t(x > 0 ? -step : step);
        }
        adapt_[pos_] = d;
        avg_ = Add(avg_, Sub(std::int32_t(std::uint32_t(ax)), avg_) / 16);
        adapt_[pos_ - 1] = std::int16_t(adapt_[pos_ - 1] >> 1);
        adapt_[pos_ - 2] = std::int16_t(adapt_[pos_ - 2] >> 1);
        adapt_[pos_ - 8] = std::int16_t(adapt_[pos_ - 8] >> 1);
        hist_[pos_] = std::int16_t(x > 32767 ? 32767 : (x < -32768 ? -32768 : x));
        if (++pos_ == int(hist_.size())) {
            std::memmove(hist_.data(), hist_.data() + pos_ - order_, order_ * sizeof(std::int16_t));
            std::memmove(adapt_.data(), adapt_.data() + pos_ - order_, order_ * sizeof(std::int16_t));
            pos_ = order_;
        }
    }

    int order_;
    int shift_;
    std::vector<std::int16_t> coef_;
    std::vector<std::int16_t> hist_;
    std::vector<std::int16_t> adapt_;
    int pos_ = 0;
    std::int32_t avg_ = 0;
};

// The NN filters of one channel at one level, applied in encoder order;
// the decoder runs them backwards.
class NNChain {
public:
    explicit NNChain(int level)
    {
        switch (level) {
        case 2000: filters_.emplace_back(16, 11); break;
        case 3000: filters_.emplace_back(64, 11); break;
        case 4000:
            filters_.emplace_back(256, 13);
            filters_.emplace_back(32, 10);
            break;
        default: break;
        }
    }
    void Reset()
    {
        for (auto& f : filters_)
            f.Reset();
    }
    std::int32_t Encode(std::int32_t x)
    {
        for (auto& f : filters_)
            x = f.Encode(x);
        return x;
    }
    std::int32_t Decode(std::int32_t r)
    {
        for (auto it = filters_.rbegin(); it != filters_.rend(); ++it)
            r = it->Decode(r);
        return r;
    }

private:
    std::vector<NNFilter> filters_;
};

// Overflow symbol model of version 3990 (65536 in total, 63 is the escape).
struct SymbolModel {
    std::uint32_t width[64];
    std::uint32_t cumulative[65];
    SymbolModel()
    {
        static constexpr std::uint32_t head[21] = {19578, 16582, 12257, 7906, 4576, 2366, 1170, 536, 261, 119, 65,
                                                   31,    19,    10,    6,    3,    3,    2,    1,   1,   1};
        std::uint32_t sum = 0;
        for (int i = 0; i < 64; ++i) {
            width[i] = i < 21 ? head[i] : 1;
            cumulative[i] = sum;
            sum += width[i];
        }
        cumulative[64] = sum;
    }
};

inline const SymbolModel& Model()
{
    static const SymbolModel model;
    return model;
}

// Range encoder writing the frame's byte stream in stream order.
class RangeEncoder {
public:
    explicit RangeEncoder(std::vector<std::uint8_t>& out) : out_(out) {}

    void EncodeSymbol(std::uint32_t symbol)
    {
        Normalize();
        const std::uint32_t r = range_ >> 16;
        range_ = r * Model().width[symbol];
        low_ += r * Model().cumulative[symbol];
    }
    void EncodeBits16(std::uint32_t v)
    {
        Normalize();
        range_ >>= 16;
        low_ += range_ * v;
    }
    void EncodeUniform(std::uint32_t b, std::uint32_t total)
    {
        Normalize();
        const std::uint32_t r = range_ / total;
        range_ = r;
        low_ += r * b;
    }
    void Finish()
    {
        Normalize();
        const std::uint32_t t = (low_ >> 23) + 1;
        if (t > 0xFF)
            Flush(std::uint8_t(buffer_ + 1), 0x00);
        else
            Flush(buffer_, 0xFF);
        out_.push_back(std::uint8_t(t & 0xFF));
        out_.push_back(0);
        out_.push_back(0);
        out_.push_back(0);
    }

private:
    void Flush(std::uint8_t first, std::uint8_t pending)
    {
        out_.push_back(first);
        for (; help_ > 0; --help_)
            out_.push_back(pending);
    }
    void Normalize()
    {
        while (range_ <= (1u << 23)) {
            if (low_ < 0x7F800000u) {
                Flush(buffer_, 0xFF);
                buffer_ = std::uint8_t(low_ >> 23);
            } else if (low_ & 0x80000000u) {
                Flush(std::uint8_t(buffer_ + 1), 0x00);
                buffer_ = std::uint8_t(low_ >> 23);
            } else {
                ++help_;
            }
            low_ = (low_ << 8) & 0x7FFFFFFFu;
            range_ <<= 8;
        }
    }

    std::vector<std::uint8_t>& out_;
    std::uint32_t low_ = 0;
    std::uint32_t range_ = 1u << 31;
    std::uint32_t help_ = 0;
    std::uint8_t buffer_ = 0;
};

// Range decoder over one frame's bytes (stream order); reading past the end
// gives zero bytes and marks the frame as overrun.
class RangeDecoder {
public:
    RangeDecoder(const std::uint8_t* data, std::size_t size) : data_(data), size_(size)
    {
        Next(); // the encoder's initial carry byte carries no data
        buffer_ = Next();
        low_ = buffer_ >> 1;
        range_ = 1u << 7;
    }

    std::uint32_t DecodeSymbol()
    {
        Normalize();
        const std::uint32_t r = range_ >> 16;
        const std::uint32_t cf = low_ / r;
        const auto& m = Model();
        std::uint32_t symbol = 0;
        while (symbol < 63 && m.cumulative[symbol + 1] <= cf)
            ++symbol;
        low_ -= r * m.cumulative[symbol];
        range_ = r * m.width[symbol];
        return symbol;
    }
    std::uint32_t DecodeBits16()
    {
        Normalize();
        range_ >>= 16;
        const std::uint32_t v = low_ / range_;
        low_ -= range_ * v;
        return v;
    }
    std::uint32_t DecodeUniform(std::uint32_t total)
    {
        Normalize();
        const std::uint32_t r = range_ / total;
        const std::uint32_t v = low_ / r;
        low_ -= r * v;
        range_ = r;
        return v;
    }
    bool Overrun() const { return pos_ > size_ + 8; }

private:
    std::uint8_t Next() { return pos_ < size_ ? data_[pos_++] : (++pos_, std::uint8_t(0)); }
    void Normalize()
    {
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

    void Encode(RangeEncoder& rc, std::int32_t n)
    {
        const std::uint32_t u = n > 0 ? std::uint32_t(n) * 2u - 1u : 0u - std::uint32_t(n) * 2u;
        const std::uint32_t pivot = std::max<std::uint32_t>(ksum_ >> 5, 1);
        const std::uint32_t overflow = u / pivot;
        const std::uint32_t base = u - overflow * pivot;
        ksum_ += (u + 1) / 2 - ((ksum_ + 16) >> 5);
        if (overflow < 63) {
            rc.EncodeSymbol(overflow);
        } else {
            rc.EncodeSymbol(63);
            rc.EncodeBits16(overflow >> 16);
            rc.EncodeBits16(overflow & 0xFFFF);
        }
        if (pivot < 65536) {
            rc.EncodeUniform(base, pivot);
        } else {
            const int s = BitLength(pivot) - 16;
            rc.EncodeUniform(base >> s, (pivot >> s) + 1);
            rc.EncodeUniform(base & ((1u << s) - 1), 1u << s);
        }
    }

    std::int32_t Decode(RangeDecoder& rc)
    {
        const std::uint32_t pivot = std::max<std::uint32_t>(ksum_ >> 5, 1);
        std::uint32_t overflow = rc.DecodeSymbol();
        if (overflow == 63) {
            overflow = rc.DecodeBits16() << 16;
            overflow |= rc.DecodeBits16();
        }
        std::uint32_t base;
        if (pivot < 65536) {
            base = rc.DecodeUniform(pivot);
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
    static int BitLength(std::uint32_t v)
    {
        int n = 0;
        while (v) {
            ++n;
            v >>= 1;
        }
        return n;
    }
    std::uint32_t ksum_ = 16384;
};

} // namespace sonvale::apelib::detail
