// Ogg Vorbis decoding through vorbisfile's callback interface.
#include "platform/Audio.h"

#include <vorbis/vorbisfile.h>

#include <new>

namespace mPlatform
{

// Holds vorbisfile's state by value. Deleting it does not release what the library allocated
// inside; CloseVorbis does that first.
class cVorbisDecoder
{
  public:
    OggVorbis_File file;
};

cVorbisDecoder* OpenVorbis(void* source, const sVorbisCallbacks& callbacks)
{
    // Reading is the one callback required here; without a seek callback vorbisfile treats the
    // source as unseekable.
    if (!callbacks.read) return nullptr;
    cVorbisDecoder* decoder = new (std::nothrow) cVorbisDecoder();
    if (!decoder) return nullptr;
    ov_callbacks cb;
    cb.read_func = callbacks.read;
    cb.seek_func = callbacks.seek;
    cb.close_func = callbacks.close;
    cb.tell_func = callbacks.tell;
    // When opening fails the library does not call the close callback, so the source stays the
    // caller's to close.
    if (ov_open_callbacks(source, &decoder->file, nullptr, 0, cb) < 0)
    {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

void CloseVorbis(cVorbisDecoder* decoder)
{
    if (!decoder) return;
    // Frees the decoding state and calls the close callback if there is one, so it must run before
    // the delete.
    ov_clear(&decoder->file);
    delete decoder;
}

bool VorbisStreamInfo(cVorbisDecoder* decoder, int32_t& channels, int32_t& rate)
{
    if (!decoder) return false;
    vorbis_info* info = ov_info(&decoder->file, -1);
    if (!info) return false;
    channels = info->channels;
    rate = static_cast<int32_t>(info->rate);
    return true;
}

bool VorbisComment(cVorbisDecoder* decoder, const char* tag, std::string& value)
{
    if (!decoder || !tag) return false;
    vorbis_comment* comments = ov_comment(&decoder->file, -1);
    if (!comments) return false;
    // Takes the first entry with this tag. The text belongs to the library, hence the copy into
    // value.
    char* found = vorbis_comment_query(comments, tag, 0);
    if (!found) return false;
    value = found;
    return true;
}

int64_t VorbisPcmTell(cVorbisDecoder* decoder)
{
    return decoder ? ov_pcm_tell(&decoder->file) : -1;
}

int64_t VorbisPcmTotal(cVorbisDecoder* decoder)
{
    return decoder ? ov_pcm_total(&decoder->file, -1) : -1;
}

bool VorbisPcmSeek(cVorbisDecoder* decoder, int64_t frame)
{
    return decoder && ov_pcm_seek(&decoder->file, frame) == 0;
}

// Returns bytes, not frames, and often fewer than asked for, so callers loop; 0 is the end and
// negative values are errors.
int32_t VorbisRead(cVorbisDecoder* decoder, void* buffer, int32_t length, int32_t& section)
{
    if (!decoder) return -1;
    int current = 0;
    // Little-endian, 16-bit words, signed.
    long got = ov_read(&decoder->file, static_cast<char*>(buffer), length, 0, 2, 1, &current);
    section = current;
    return static_cast<int32_t>(got);
}

} // namespace mPlatform
