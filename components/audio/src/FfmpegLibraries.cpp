// FFmpeg's libraries bring in well over a hundred others, and loading them
// took most of a short run's start-up (WAV and APE work, the disc tools, a
// --help). The functions we call are defined here instead: the first call
// opens the libraries, and each function finds its real one once.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "sonvale/audio/AudioFile.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

enum Lib { kAvutil, kAvcodec, kAvformat, kSwresample, kLibCount };

struct Libraries {
    void* handle[kLibCount];
};

const Libraries& Opened() {
    static const Libraries libraries = [] {
        Libraries l{};
        // The names the headers were built against; dependencies first.
        static const char* const names[kLibCount] = {
            "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR),
            "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR),
            "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
            "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR),
        };
        for (int i = 0; i < kLibCount; ++i) {
            l.handle[i] = dlopen(names[i], RTLD_NOW | RTLD_LOCAL);
            if (!l.handle[i]) {
                // As the dynamic loader does when a needed library is missing.
                std::fprintf(stderr, "sonvale: cannot load %s: %s\n", names[i], dlerror());
                std::_Exit(127);
            }
        }
        return l;
    }();
    return libraries;
}

void* Symbol(Lib lib, const char* name) {
    void* f = dlsym(Opened().handle[lib], name);
    if (!f) {
        std::fprintf(stderr, "sonvale: FFmpeg has no %s: %s\n", name, dlerror());
        std::_Exit(127);
    }
    return f;
}

// Attributes such as malloc or warn_unused_result are not part of a type.
#pragma GCC diagnostic ignored "-Wignored-attributes"

// Return and parameter types taken from the headers' own declarations, so a
// definition below cannot differ from the function it stands for.
template <class F> struct Sig;
template <class R, class... A> struct Sig<R(A...)> {
    using Ret = R;
    template <std::size_t I> using Arg = std::tuple_element_t<I, std::tuple<A...>>;
};

} // namespace

#define SV_ARG(name, i) Sig<decltype(::name)>::Arg<i> a##i
#define SV_P0(n)
#define SV_P1(n) SV_ARG(n, 0)
#define SV_P2(n) SV_P1(n), SV_ARG(n, 1)
#define SV_P3(n) SV_P2(n), SV_ARG(n, 2)
#define SV_P4(n) SV_P3(n), SV_ARG(n, 3)
#define SV_P5(n) SV_P4(n), SV_ARG(n, 4)
#define SV_P6(n) SV_P5(n), SV_ARG(n, 5)
#define SV_P7(n) SV_P6(n), SV_ARG(n, 6)
#define SV_P8(n) SV_P7(n), SV_ARG(n, 7)
#define SV_P9(n) SV_P8(n), SV_ARG(n, 8)
#define SV_A0
#define SV_A1 a0
#define SV_A2 SV_A1, a1
#define SV_A3 SV_A2, a2
#define SV_A4 SV_A3, a3
#define SV_A5 SV_A4, a4
#define SV_A6 SV_A5, a5
#define SV_A7 SV_A6, a6
#define SV_A8 SV_A7, a7
#define SV_A9 SV_A8, a8
#define SV_FF(lib, name, n)                                                                                  \
    Sig<decltype(::name)>::Ret name(SV_P##n(name)) {                                                         \
        static const auto real = reinterpret_cast<decltype(&::name)>(Symbol(lib, #name));                    \
        return real(SV_A##n);                                                                                \
    }

extern "C" {

SV_FF(kAvutil, av_audio_fifo_alloc, 3)
SV_FF(kAvutil, av_audio_fifo_free, 1)
SV_FF(kAvutil, av_audio_fifo_read, 3)
SV_FF(kAvutil, av_audio_fifo_size, 1)
SV_FF(kAvutil, av_audio_fifo_write, 3)
SV_FF(kAvutil, av_channel_layout_copy, 2)
SV_FF(kAvutil, av_channel_layout_from_mask, 2)
SV_FF(kAvutil, av_dict_free, 1)
SV_FF(kAvutil, av_dict_get, 4)
SV_FF(kAvutil, av_dict_set, 4)
SV_FF(kAvutil, av_dict_set_int, 4)
SV_FF(kAvutil, av_frame_alloc, 0)
SV_FF(kAvutil, av_frame_free, 1)
SV_FF(kAvutil, av_frame_get_buffer, 2)
SV_FF(kAvutil, av_frame_unref, 1)
SV_FF(kAvutil, av_free, 1)
SV_FF(kAvutil, av_freep, 1)
SV_FF(kAvutil, av_log_set_level, 1)
SV_FF(kAvutil, av_malloc, 1)
SV_FF(kAvutil, av_opt_set, 4)
SV_FF(kAvutil, av_rescale_q, 3)
SV_FF(kAvutil, av_rescale_rnd, 4)
SV_FF(kAvutil, av_samples_set_silence, 5)
SV_FF(kAvutil, av_strerror, 3)

SV_FF(kAvcodec, av_packet_alloc, 0)
SV_FF(kAvcodec, av_packet_free, 1)
SV_FF(kAvcodec, av_packet_get_side_data, 3)
SV_FF(kAvcodec, av_packet_rescale_ts, 3)
SV_FF(kAvcodec, av_packet_unref, 1)
SV_FF(kAvcodec, avcodec_alloc_context3, 1)
SV_FF(kAvcodec, avcodec_descriptor_get, 1)
SV_FF(kAvcodec, avcodec_find_encoder_by_name, 1)
SV_FF(kAvcodec, avcodec_flush_buffers, 1)
SV_FF(kAvcodec, avcodec_free_context, 1)
SV_FF(kAvcodec, avcodec_open2, 3)
SV_FF(kAvcodec, avcodec_parameters_from_context, 2)
SV_FF(kAvcodec, avcodec_parameters_to_context, 2)
SV_FF(kAvcodec, avcodec_receive_frame, 2)
SV_FF(kAvcodec, avcodec_receive_packet, 2)
SV_FF(kAvcodec, avcodec_send_frame, 2)
SV_FF(kAvcodec, avcodec_send_packet, 2)

SV_FF(kAvformat, av_find_best_stream, 6)
SV_FF(kAvformat, av_interleaved_write_frame, 2)
SV_FF(kAvformat, av_read_frame, 2)
SV_FF(kAvformat, av_seek_frame, 4)
SV_FF(kAvformat, av_write_trailer, 1)
SV_FF(kAvformat, avformat_alloc_output_context2, 4)
SV_FF(kAvformat, avformat_close_input, 1)
SV_FF(kAvformat, avformat_find_stream_info, 2)
SV_FF(kAvformat, avformat_free_context, 1)
SV_FF(kAvformat, avformat_new_stream, 2)
SV_FF(kAvformat, avformat_open_input, 4)
SV_FF(kAvformat, avformat_write_header, 2)
SV_FF(kAvformat, avio_alloc_context, 7)
SV_FF(kAvformat, avio_context_free, 1)
SV_FF(kAvformat, avio_flush, 1)

SV_FF(kSwresample, swr_alloc_set_opts2, 9)
SV_FF(kSwresample, swr_convert, 5)
SV_FF(kSwresample, swr_get_delay, 2)
SV_FF(kSwresample, swr_get_out_samples, 2)
SV_FF(kSwresample, swr_init, 1)

// Answered here without the libraries, so that a run that reads plain WAV and
// writes through an encoder of its own never loads them. Each gives what
// FFmpeg's own gives, and hands anything else to it.

void av_channel_layout_default(AVChannelLayout* layout, int channels) {
    static const uint64_t masks[] = {
        AV_CH_LAYOUT_MONO,         AV_CH_LAYOUT_STEREO,       AV_CH_LAYOUT_2POINT1, AV_CH_LAYOUT_4POINT0,
        AV_CH_LAYOUT_5POINT0_BACK, AV_CH_LAYOUT_5POINT1_BACK, AV_CH_LAYOUT_6POINT1, AV_CH_LAYOUT_7POINT1};
    if (channels >= 1 && channels <= 8) {
        *layout = AVChannelLayout{};
        layout->order = AV_CHANNEL_ORDER_NATIVE;
        layout->nb_channels = channels;
        layout->u.mask = masks[channels - 1];
        return;
    }
    static const auto real = reinterpret_cast<decltype(&::av_channel_layout_default)>(
        Symbol(kAvutil, "av_channel_layout_default"));
    real(layout, channels);
}

int av_channel_layout_compare(const AVChannelLayout* a, const AVChannelLayout* b) {
    if (a->order == AV_CHANNEL_ORDER_NATIVE && b->order == AV_CHANNEL_ORDER_NATIVE)
        return a->nb_channels != b->nb_channels || a->u.mask != b->u.mask ? 1 : 0;
    static const auto real = reinterpret_cast<decltype(&::av_channel_layout_compare)>(
        Symbol(kAvutil, "av_channel_layout_compare"));
    return real(a, b);
}

void av_channel_layout_uninit(AVChannelLayout* layout) {
    if (layout->order != AV_CHANNEL_ORDER_CUSTOM) {
        *layout = AVChannelLayout{};
        return;
    }
    static const auto real =
        reinterpret_cast<decltype(&::av_channel_layout_uninit)>(Symbol(kAvutil, "av_channel_layout_uninit"));
    real(layout);
}

// U8 to S64P, the formats every FFmpeg since 2.x has had in this order.
int av_get_bytes_per_sample(enum AVSampleFormat format) {
    static const int bytes[] = {1, 2, 4, 4, 8, 1, 2, 4, 4, 8, 8, 8};
    if (format >= AV_SAMPLE_FMT_U8 && format <= AV_SAMPLE_FMT_S64P)
        return bytes[format];
    static const auto real =
        reinterpret_cast<decltype(&::av_get_bytes_per_sample)>(Symbol(kAvutil, "av_get_bytes_per_sample"));
    return real(format);
}

int av_sample_fmt_is_planar(enum AVSampleFormat format) {
    if (format >= AV_SAMPLE_FMT_U8 && format <= AV_SAMPLE_FMT_S64P)
        return (format >= AV_SAMPLE_FMT_U8P && format <= AV_SAMPLE_FMT_DBLP) || format == AV_SAMPLE_FMT_S64P;
    static const auto real =
        reinterpret_cast<decltype(&::av_sample_fmt_is_planar)>(Symbol(kAvutil, "av_sample_fmt_is_planar"));
    return real(format);
}

void swr_free(SwrContext** s) {
    if (!s || !*s)
        return;
    static const auto real = reinterpret_cast<decltype(&::swr_free)>(Symbol(kSwresample, "swr_free"));
    real(s);
}

} // extern "C"

namespace sonvale::audio {

void LoadCodecLibraries() {
    Opened();
}

} // namespace sonvale::audio
