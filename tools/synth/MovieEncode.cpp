/*
 * Encodes generated pictures, and a sine tone when one is asked for, into an AVI file through
 * FFmpeg. WriteMovie sets up the streams and encoders and writes the header, then for each picture
 * fills an RGB buffer, converts it to YUV, encodes it and follows it with the matching stretch of
 * sound. The FFmpeg objects shared by these steps live in sWriter, whose Send carries frames
 * through an encoder into the file. Both streams must exist before the header is written.
 */
#include "tools/synth/MovieEncode.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <filesystem>
#include <vector>

namespace mSynth
{

namespace
{

struct sWriter
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    AVPacket* packet = av_packet_alloc();
    // Runs on every return from WriteMovie, so the early ones need no cleanup of their own. The
    // file handle is closed before the format context that points to it goes; the streams belong
    // to that context and are freed with it.
    ~sWriter()
    {
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format)
        {
            if (format->pb) avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }

    // One frame can yield no packet or several, so the encoder is emptied after each. A null frame
    // tells it that input is over and brings out what it held back. The one packet serves both
    // streams, because the interleaved write takes over its contents and leaves it blank.
    bool Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame)
    {
        if (avcodec_send_frame(codec, frame) < 0) return false;
        while (avcodec_receive_packet(codec, packet) == 0)
        {
            // The muxer may pick another time base for the stream when the header is written, so
            // encoder ticks are converted here.
            av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    }
};

} // namespace

bool WriteMovie(const std::string& path, const sMovieSpec& spec)
{
    av_log_set_level(AV_LOG_QUIET);
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    sWriter w;
    if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0 || !w.packet)
        return false;

    const AVCodec* videoCodec = avcodec_find_encoder(spec.mjpeg ? AV_CODEC_ID_MJPEG : AV_CODEC_ID_MPEG4);
    if (!videoCodec) return false;
    w.videoStream = avformat_new_stream(w.format, nullptr);
    w.video = avcodec_alloc_context3(videoCodec);
    if (!w.videoStream || !w.video) return false;
    w.video->width = spec.width;
    w.video->height = spec.height;
    // One tick is one picture, which lets the picture's index serve as its timestamp: at 10
    // pictures a second, index 5 is shown at 0.5 s.
    w.video->time_base = AVRational{1, spec.framesPerSecond};
    w.video->framerate = AVRational{spec.framesPerSecond, 1};
    w.video->pix_fmt = AV_PIX_FMT_YUV420P;
    w.video->gop_size = 10;
    w.video->bit_rate = 400000;
    if (spec.mjpeg)
    {
        // Fine quantisation: every picture a large one.
        w.video->strict_std_compliance = FF_COMPLIANCE_UNOFFICIAL;
        w.video->bit_rate = 0;
        w.video->flags |= AV_CODEC_FLAG_QSCALE;
        w.video->global_quality = FF_QP2LAMBDA * 2;
    }
    if (w.format->oformat->flags & AVFMT_GLOBALHEADER) w.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(w.video, videoCodec, nullptr) < 0) return false;
    avcodec_parameters_from_context(w.videoStream->codecpar, w.video);
    w.videoStream->time_base = w.video->time_base;

    if (spec.toneHz > 0)
    {
        const AVCodec* audioCodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
        w.audioStream = avformat_new_stream(w.format, nullptr);
        w.audio = audioCodec ? avcodec_alloc_context3(audioCodec) : nullptr;
        if (!w.audioStream || !w.audio) return false;
        w.audio->sample_fmt = AV_SAMPLE_FMT_S16;
        w.audio->sample_rate = 44100;
        AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO, stereo = AV_CHANNEL_LAYOUT_STEREO;
        av_channel_layout_copy(&w.audio->ch_layout, spec.toneChannels == 1 ? &mono : &stereo);
        w.audio->time_base = AVRational{1, 44100};
        if (avcodec_open2(w.audio, audioCodec, nullptr) < 0) return false;
        avcodec_parameters_from_context(w.audioStream->codecpar, w.audio);
        w.audioStream->time_base = w.audio->time_base;
    }

    if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
    if (avformat_write_header(w.format, nullptr) < 0) return false;

    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = spec.width;
    picture->height = spec.height;
    av_frame_get_buffer(picture, 0);
    SwsContext* converter = sws_getContext(spec.width, spec.height, AV_PIX_FMT_RGB24, spec.width, spec.height,
                                           AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // Reused for every picture without clearing, so a painter that draws only part of it still
    // finds the previous picture in the rest.
    std::vector<uint8_t> rgb(static_cast<size_t>(spec.width) * spec.height * 3);
    AVFrame* sound = av_frame_alloc();
    const int soundPerPicture = 44100 / spec.framesPerSecond;
    int64_t soundDone = 0;
    // From here a failure clears ok instead of returning, since the converter and the two frames
    // are freed by hand at the end.
    bool ok = converter != nullptr;
    for (int i = 0; i < spec.frames && ok; ++i)
    {
        if (spec.painter)
            spec.painter(i, rgb.data(), spec.width, spec.height);
        else
        {
            uint8_t c[3] = {128, 128, 128};
            if (spec.colour) spec.colour(i, c);
            for (size_t p = 0; p < rgb.size(); p += 3)
            {
                rgb[p] = c[0];
                rgb[p + 1] = c[1];
                rgb[p + 2] = c[2];
            }
        }
        // The encoder may still hold a reference to the last picture; the frame then gets a new
        // buffer, so the conversion does not overwrite pixels in use.
        av_frame_make_writable(picture);
        const uint8_t* source[1] = {rgb.data()};
        const int stride[1] = {spec.width * 3};
        sws_scale(converter, source, stride, 0, spec.height, picture->data, picture->linesize);
        picture->pts = i;
        if (spec.mjpeg) picture->quality = w.video->global_quality;
        ok = w.Send(w.video, w.videoStream, picture);

        if (w.audio && ok && (spec.soundPictures < 0 || i < spec.soundPictures))
        {
            sound->format = AV_SAMPLE_FMT_S16;
            sound->sample_rate = 44100;
            av_channel_layout_copy(&sound->ch_layout, &w.audio->ch_layout);
            sound->nb_samples = soundPerPicture;
            av_frame_get_buffer(sound, 0);
            int16_t* s = reinterpret_cast<int16_t*>(sound->data[0]);
            const int channels = w.audio->ch_layout.nb_channels;
            for (int k = 0; k < soundPerPicture; ++k)
            {
                // Time runs on from the samples already sent, so the wave has no jump between
                // pictures: at 10 pictures a second each takes 4410 samples, and picture 1 starts
                // at t = 0.1.
                const double t = static_cast<double>(soundDone + k) / 44100;
                const int16_t v = static_cast<int16_t>(
                    std::lround(spec.toneAmplitude * std::sin(2 * M_PI * spec.toneHz * t)));
                for (int c = 0; c < channels; ++c)
                    s[channels * k + c] = v;
            }
            sound->pts = soundDone;
            soundDone += soundPerPicture;
            ok = w.Send(w.audio, w.audioStream, sound);
            av_frame_unref(sound);
        }
    }
    // Both encoders are drained before the trailer, which must come after the last packet.
    ok = ok && w.Send(w.video, w.videoStream, nullptr);
    if (w.audio && ok) ok = w.Send(w.audio, w.audioStream, nullptr);
    if (ok) ok = av_write_trailer(w.format) == 0;
    sws_freeContext(converter);
    av_frame_free(&picture);
    av_frame_free(&sound);
    return ok;
}

} // namespace mSynth
