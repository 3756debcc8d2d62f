// Movie decoding on FFmpeg: libavformat demuxes, libavcodec decodes, libswscale scales the
// pictures into the frame and libswresample turns the sound into the output's format.
#include "platform/Audio.h"
#include "platform/Movie.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
#include <libavutil/opt.h>
}

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <thread>
#include <vector>

namespace mPlatform
{

namespace
{
// Packets read ahead for one stream while the other waits: bounded by their bytes (a large
// picture is a megabyte) and by their count (each costs a little besides its data).
constexpr size_t kMaxQueuedBytes = 32u << 20;
constexpr size_t kMaxQueuedPackets = 4096;
// The movie's pictures are scaled in slices on up to this many threads.
constexpr int64_t kScalerThreads = 4;
} // namespace

class cMovieDecoder
{
  public:
    ~cMovieDecoder()
    {
        for (AVPacket* p : pictures)
            av_packet_free(&p);
        for (AVPacket* p : sounds)
            av_packet_free(&p);
        av_frame_free(&frame);
        av_frame_free(&scaled);
        sws_freeContext(scaler);
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    AVFormatContext* format = nullptr;
    // The one file the movie library may open (see OpenOnlyTheMovie).
    std::string path;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVFrame* scaled = nullptr; // lends the picture's memory to the scaler
    std::deque<AVPacket*> pictures, sounds;
    size_t queuedBytes = 0;
    size_t queuedBytesPeak = 0;
    bool endOfFile = false;
    bool videoFlushed = false, audioFlushed = false;
    bool videoEnded = false, audioEnded = false;
    std::vector<int16_t> soundQueue; // interleaved stereo, from soundRead on
    size_t soundRead = 0;
    int scaledWidth = 0, scaledHeight = 0;
    int scaleFrom[3] = {0, 0, -1}; // width, height and pixel format the scaler was made for

    // The scaler from the decoded frame's shape to w x h blue-green-red pixels, made again
    // when either changes. It works in slices on a few threads: the same pixels as one.
    bool PrepareScaler(int w, int h)
    {
        const AVFrame* f = frame;
        if (scaler && scaleFrom[0] == f->width && scaleFrom[1] == f->height && scaleFrom[2] == f->format &&
            scaledWidth == w && scaledHeight == h)
            return true;
        sws_freeContext(scaler);
        scaler = sws_alloc_context();
        if (!scaler) return false;
        const unsigned cores = std::thread::hardware_concurrency();
        const int64_t threads = std::clamp<int64_t>(cores, 1, kScalerThreads);
        const bool set = av_opt_set_int(scaler, "srcw", f->width, 0) >= 0 &&
                         av_opt_set_int(scaler, "srch", f->height, 0) >= 0 &&
                         av_opt_set_int(scaler, "src_format", f->format, 0) >= 0 &&
                         av_opt_set_int(scaler, "dstw", w, 0) >= 0 &&
                         av_opt_set_int(scaler, "dsth", h, 0) >= 0 &&
                         av_opt_set_int(scaler, "dst_format", AV_PIX_FMT_BGR24, 0) >= 0 &&
                         av_opt_set_int(scaler, "sws_flags", SWS_BILINEAR, 0) >= 0;
        // Without threads the scaler still works, on this thread alone.
        if (set) av_opt_set_int(scaler, "threads", threads, 0);
        if (!set || sws_init_context(scaler, nullptr, nullptr) < 0)
        {
            sws_freeContext(scaler);
            scaler = nullptr;
            return false;
        }
        scaleFrom[0] = f->width;
        scaleFrom[1] = f->height;
        scaleFrom[2] = f->format;
        scaledWidth = w;
        scaledHeight = h;
        return true;
    }

    // Scales the decoded frame into the w x h pixels at target (rows pitch bytes apart). The
    // scaler takes frames: the target is lent to it as one that owns no memory.
    void Scale(uint8_t* target, int w, int h, int pitch)
    {
        if (!scaled && !(scaled = av_frame_alloc())) return;
        scaled->buf[0] = av_buffer_create(
            target, static_cast<size_t>(h - 1) * pitch + static_cast<size_t>(w) * 3, [](void*, uint8_t*) {},
            nullptr, 0);
        if (!scaled->buf[0]) return;
        scaled->data[0] = target;
        scaled->linesize[0] = pitch;
        scaled->width = w;
        scaled->height = h;
        scaled->format = AV_PIX_FMT_BGR24;
        sws_scale_frame(scaler, scaled, frame);
        av_frame_unref(scaled);
    }

    // Reads one packet into the queue of its stream; false at the end of the file.
    bool Demux()
    {
        if (endOfFile) return false;
        AVPacket* packet = av_packet_alloc();
        if (!packet) return false;
        if (av_read_frame(format, packet) < 0)
        {
            av_packet_free(&packet);
            endOfFile = true;
            return false;
        }
        if (packet->stream_index == videoStream)
            pictures.push_back(packet);
        else if (packet->stream_index == audioStream && audio)
            sounds.push_back(packet);
        else
        {
            av_packet_free(&packet);
            return true;
        }
        queuedBytes += static_cast<size_t>(std::max(packet->size, 0));
        queuedBytesPeak = std::max(queuedBytesPeak, queuedBytes);
        return true;
    }

    // The next decoded frame of a stream; false when the stream has ended.
    bool Receive(AVCodecContext* codec, std::deque<AVPacket*>& queue, bool& flushed, bool& ended)
    {
        // A stream whose packets keep failing must not hold the caller: give up after a while.
        for (int tries = 0; tries < 100000 && !ended; ++tries)
        {
            const int got = avcodec_receive_frame(codec, frame);
            if (got == 0) return true;
            if (got != AVERROR(EAGAIN))
            {
                ended = true;
                break;
            }
            if (queue.empty())
            {
                // The other stream's queue must not grow without bound while this one waits.
                if (queuedBytes < kMaxQueuedBytes && pictures.size() + sounds.size() < kMaxQueuedPackets &&
                    Demux())
                    continue;
                if (!endOfFile) return false;
                if (flushed)
                {
                    ended = true;
                    break;
                }
                avcodec_send_packet(codec, nullptr);
                flushed = true;
                continue;
            }
            AVPacket* packet = queue.front();
            queue.pop_front();
            queuedBytes -= static_cast<size_t>(std::max(packet->size, 0));
            avcodec_send_packet(codec, packet); // a damaged packet is skipped
            av_packet_free(&packet);
        }
        return false;
    }
};

namespace
{

// Returns an opened decoder that the caller must free, or null when the format has no decoder or
// opening fails.
AVCodecContext* OpenCodec(AVStream* stream)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    if (avcodec_parameters_to_context(context, stream->codecpar) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0)
    {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

} // namespace

namespace
{

using tOpen = int (*)(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**);
// The library's own way of opening a name, taken from a fresh context.
std::atomic<tOpen> gLibraryOpen{nullptr};

// Only the movie's own file opens. A playlist or a list of files in its place (HLS, concat,
// DASH, a QuickTime reference) would otherwise name files anywhere on the disk, past the
// checks the movie's own path has had, a FIFO among them that blocks the open for good. A
// context the library makes for such a list has no path of ours and opens nothing.
int OpenOnlyTheMovie(AVFormatContext* s, AVIOContext** pb, const char* url, int flags, AVDictionary** options)
{
    const auto* own = static_cast<const std::string*>(s->opaque);
    const tOpen open = gLibraryOpen.load();
    if (!own || !url || *own != url || (flags & AVIO_FLAG_WRITE) || !open) return AVERROR(EPERM);
    return open(s, pb, url, flags, options);
}

} // namespace

cMovieDecoder* OpenMovie(const char* path)
{
    if (!path || !*path) return nullptr;
    av_log_set_level(AV_LOG_QUIET);
    auto* movie = new cMovieDecoder();
    movie->path = path;
    movie->format = avformat_alloc_context();
    if (!movie->format)
    {
        delete movie;
        return nullptr;
    }
    if (movie->format->io_open && movie->format->io_open != OpenOnlyTheMovie)
        gLibraryOpen.store(movie->format->io_open);
    movie->format->opaque = &movie->path;
    movie->format->io_open = OpenOnlyTheMovie;
    if (avformat_open_input(&movie->format, path, nullptr, nullptr) < 0 ||
        avformat_find_stream_info(movie->format, nullptr) < 0)
    {
        delete movie;
        return nullptr;
    }
    movie->videoStream = av_find_best_stream(movie->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    movie->audioStream = av_find_best_stream(movie->format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (movie->videoStream < 0 || !(movie->video = OpenCodec(movie->format->streams[movie->videoStream])) ||
        !(movie->frame = av_frame_alloc()))
    {
        delete movie;
        return nullptr;
    }
    // A sound that cannot be decoded leaves a silent movie.
    if (movie->audioStream >= 0) movie->audio = OpenCodec(movie->format->streams[movie->audioStream]);
    if (movie->audio)
    {
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // Mono plays at equal level on both sides, as the mixer plays it (the resampler's own
        // mix would put it 3 dB lower).
        static const double kMonoToStereo[2] = {1.0, 1.0};
        if (swr_alloc_set_opts2(&movie->resampler, &stereo, AV_SAMPLE_FMT_S16, kOutputRate,
                                &movie->audio->ch_layout, movie->audio->sample_fmt, movie->audio->sample_rate,
                                0, nullptr) < 0 ||
            (movie->audio->ch_layout.nb_channels == 1 &&
             swr_set_matrix(movie->resampler, kMonoToStereo, 1) < 0) ||
            swr_init(movie->resampler) < 0)
        {
            swr_free(&movie->resampler);
            avcodec_free_context(&movie->audio);
        }
    }
    if (!movie->audio) movie->audioEnded = true;
    return movie;
}

void CloseMovie(cMovieDecoder* movie)
{
    delete movie;
}

bool MovieHasSound(cMovieDecoder* movie)
{
    return movie && movie->audio;
}

void DiscardMovieSound(cMovieDecoder* movie)
{
    if (!movie || !movie->audio) return;
    for (AVPacket* p : movie->sounds)
    {
        movie->queuedBytes -= static_cast<size_t>(std::max(p->size, 0));
        av_packet_free(&p);
    }
    movie->sounds.clear();
    swr_free(&movie->resampler);
    avcodec_free_context(&movie->audio);
    movie->audioEnded = true;
}

bool DecodeMoviePicture(cMovieDecoder* movie, uint8_t* bgr, int width, int height, int pitch, int64_t& timeMs)
{
    if (!movie || !bgr || width <= 0 || height <= 0) return false;
    if (!movie->Receive(movie->video, movie->pictures, movie->videoFlushed, movie->videoEnded)) return false;
    AVFrame* f = movie->frame;
    if (f->width <= 0 || f->height <= 0) return false;

    // The picture keeps its shape (and its pixels' shape) inside the frame.
    double aspect = static_cast<double>(f->width) / f->height;
    if (f->sample_aspect_ratio.num > 0 && f->sample_aspect_ratio.den > 0)
        aspect *= av_q2d(f->sample_aspect_ratio);
    int w = width, h = static_cast<int>(std::lround(width / aspect));
    if (h > height)
    {
        h = height;
        w = static_cast<int>(std::lround(height * aspect));
    }
    w = std::clamp(w, 1, width);
    h = std::clamp(h, 1, height);
    if (!movie->PrepareScaler(w, h)) return false;
    // Black bars around the picture; the scaler writes every pixel of the picture itself.
    const int top = (height - h) / 2, left = (width - w) / 2;
    for (int y = 0; y < height; ++y)
    {
        uint8_t* row = bgr + static_cast<size_t>(y) * pitch;
        if (y < top || y >= top + h)
        {
            std::memset(row, 0, static_cast<size_t>(width) * 3);
            continue;
        }
        std::memset(row, 0, static_cast<size_t>(left) * 3);
        std::memset(row + static_cast<size_t>(left + w) * 3, 0, static_cast<size_t>(width - left - w) * 3);
    }
    movie->Scale(bgr + static_cast<size_t>(top) * pitch + static_cast<size_t>(left) * 3, w, h, pitch);

    const AVRational base = movie->format->streams[movie->videoStream]->time_base;
    const int64_t pts = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
    timeMs = pts != AV_NOPTS_VALUE ? av_rescale_q(pts, base, AVRational{1, 1000}) : 0;
    const int64_t start = movie->format->streams[movie->videoStream]->start_time;
    if (start != AV_NOPTS_VALUE) timeMs -= av_rescale_q(start, base, AVRational{1, 1000});
    av_frame_unref(f);
    return true;
}

// Fills out with up to the requested number of stereo frames and returns how many it wrote.
// Samples left from the last decoded frame go first, then more are decoded. If 1000 are wanted and
// a decoded frame yields 1024, the other 24 wait in soundQueue for the next call.
uint32_t DecodeMovieSound(cMovieDecoder* movie, int16_t* out, uint32_t frames)
{
    if (!movie || !out) return 0;
    uint32_t given = 0;
    while (given < frames)
    {
        const size_t queued = (movie->soundQueue.size() - movie->soundRead) / 2;
        if (queued > 0)
        {
            const size_t n = std::min<size_t>(queued, frames - given);
            std::memcpy(out + given * 2, movie->soundQueue.data() + movie->soundRead, n * 4);
            movie->soundRead += n * 2;
            given += static_cast<uint32_t>(n);
            continue;
        }
        // Only reached once all queued samples are used, so nothing is lost by starting the queue
        // afresh.
        movie->soundQueue.clear();
        movie->soundRead = 0;
        if (!movie->audio || movie->audioEnded) break;
        // Receive also fails when the packet queues are full, so a short count does not by itself
        // mean that the sound has ended.
        if (!movie->Receive(movie->audio, movie->sounds, movie->audioFlushed, movie->audioEnded)) break;
        AVFrame* f = movie->frame;
        // An upper bound that includes samples the resampler still holds. The queue is sized for
        // it and then cut to what was really made; a failed conversion leaves it empty, and the
        // loop moves on to the next frame.
        const int capacity = swr_get_out_samples(movie->resampler, f->nb_samples);
        if (capacity > 0)
        {
            movie->soundQueue.resize(static_cast<size_t>(capacity) * 2);
            uint8_t* target = reinterpret_cast<uint8_t*>(movie->soundQueue.data());
            const int made = swr_convert(movie->resampler, &target, capacity,
                                         const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
            movie->soundQueue.resize(static_cast<size_t>(std::max(made, 0)) * 2);
        }
        av_frame_unref(f);
    }
    return given;
}

size_t MovieQueuedBytesPeak(cMovieDecoder* movie)
{
    return movie ? movie->queuedBytesPeak : 0;
}

// True when the linked libavformat has at least one demuxer; it says nothing about a particular
// file or codec.
bool MoviesSupported()
{
    void* state = nullptr;
    return av_demuxer_iterate(&state) != nullptr;
}

} // namespace mPlatform
