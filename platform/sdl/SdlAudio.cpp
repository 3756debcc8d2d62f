// The desktop backend's audio device: one output stream that the mixer fills from SDL's audio
// thread.
#include "platform/sdl/SdlBackend.h"
#include "platform/Audio.h"
#include "platform/audio/Mixer.h"

#include <SDL.h>

#include <memory>

namespace mPlatform
{

// One output stream, 44100 Hz, 16 bits, stereo, exactly: SDL converts it for the device.
bool cSdlBackend::OpenAudio()
{
    if (audioDevice != 0) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    mixer = std::make_unique<cMixer>();
    SDL_AudioSpec want{};
    want.freq = kOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &cSdlBackend::AudioCallback;
    want.userdata = mixer.get();
    SDL_AudioSpec have{};
    audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audioDevice == 0)
    {
        mixer.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mixerShared.store(mixer.get());
    SDL_PauseAudioDevice(audioDevice, 0);
    return true;
}

void cSdlBackend::PauseAudio(bool paused)
{
    if (audioDevice != 0) SDL_PauseAudioDevice(audioDevice, paused ? 1 : 0);
}

void cSdlBackend::CloseAudio()
{
    if (audioDevice == 0) return;
    mixerShared.store(nullptr);
    SDL_CloseAudioDevice(audioDevice);
    audioDevice = 0;
    mixer.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

cMixer* cSdlBackend::AudioMixer()
{
    return mixerShared.load();
}

void cSdlBackend::AudioCallback(void* userdata, Uint8* stream, int length)
{
    static_cast<cMixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream),
                                        static_cast<uint32_t>(length) / 4);
}

} // namespace mPlatform
