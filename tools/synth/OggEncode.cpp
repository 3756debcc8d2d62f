/*
 * Turns PCM samples into an Ogg Vorbis file in memory, and makes sine tones that can serve as its
 * input. EncodeOgg writes the three Vorbis headers, then feeds the samples in chunks through
 * analysis into packets, and the packets into Ogg pages that Append adds to the result.
 */
#include "tools/synth/OggEncode.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdlib>

namespace mSynth
{

namespace
{
// Copies the page at once, because its pointers lead into the stream's own memory, which later
// calls reuse.
void Append(std::vector<uint8_t>& out, const ogg_page& page)
{
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}
} // namespace

std::vector<uint8_t> EncodeOgg(const std::vector<int16_t>& pcm, int channels, int rate,
                               const std::vector<std::pair<std::string, std::string>>& comments,
                               float quality, int serial)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const auto& c : comments)
        vorbis_comment_add_tag(&comment, c.first.c_str(), c.second.c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    ogg_page page;
    // Flushing forces the headers out even on a part-filled page, so the audio starts on a fresh
    // one, as Vorbis requires.
    while (ogg_stream_flush(&stream, &page))
        Append(out, page);

    const long frames = static_cast<long>(pcm.size() / channels);
    long done = 0;
    bool end = false;
    while (!end)
    {
        // With 1000 frames the first pass takes 1000 and the second gets 0, which tells the
        // encoder that the input is over. The last packet then carries the end mark, and its page
        // stops the outer loop. Empty input goes straight to that second case.
        const long n = std::min<long>(4096, frames - done);
        if (n > 0)
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = pcm[(done + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            done += n;
        }
        else
            vorbis_analysis_wrote(&dsp, 0);
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            // No packet is taken here, since the bitrate manager hands them out below.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                {
                    Append(out, page);
                    if (ogg_page_eos(&page)) end = true;
                }
            }
        }
    }

    // Torn down in reverse order of setup, as the encoder state refers to info until it is
    // cleared.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

// The phase comes from the frame index, so rounding does not build up. At 11025 Hz and a rate of
// 44100 the step is a quarter turn, giving 0, amplitude, 0, -amplitude.
std::vector<int16_t> Tone(double hz, int32_t amplitude, int64_t frames, int channels, int rate)
{
    std::vector<int16_t> pcm(static_cast<size_t>(frames) * channels);
    const double step = 2.0 * M_PI * hz / rate;
    for (int64_t i = 0; i < frames; ++i)
    {
        const int16_t v =
            static_cast<int16_t>(std::lround(amplitude * std::sin(step * static_cast<double>(i))));
        for (int c = 0; c < channels; ++c)
            pcm[static_cast<size_t>(i) * channels + c] = v;
    }
    return pcm;
}

} // namespace mSynth
