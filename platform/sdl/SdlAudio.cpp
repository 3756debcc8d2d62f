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
    if (audioOpen) return true;
    // A device left open by CloseAudio is taken up again.
    if (audioDevice == 0)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
        SDL_AudioSpec want{};
        want.freq = kOutputRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &cSdlBackend::AudioCallback;
        // The device outlives this backend (see CloseAudio), so its callback is given a slot
        // of its own that is never freed.
        audioSlot = new std::atomic<cMixer*>(nullptr);
        want.userdata = audioSlot;
        SDL_AudioSpec have{};
        audioDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audioDevice == 0)
        {
            delete audioSlot;
            audioSlot = nullptr;
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
    }
    mixer = std::make_unique<cMixer>();
    SDL_LockAudioDevice(audioDevice);
    audioSlot->store(mixer.get());
    mixerShared.store(mixer.get());
    SDL_UnlockAudioDevice(audioDevice);
    audioOpen = true;
    SDL_PauseAudioDevice(audioDevice, 0);
    return true;
}

void cSdlBackend::PauseAudio(bool paused)
{
    if (audioOpen) SDL_PauseAudioDevice(audioDevice, paused ? 1 : 0);
}

// The mixer is taken from the device and freed; the device itself is paused and stays open
// until the process ends (or OpenAudio takes it up again). Closing it would wait for SDL's
// audio thread to wake from its sleep, up to tens of milliseconds, on every exit.
void cSdlBackend::CloseAudio()
{
    if (!audioOpen) return;
    audioOpen = false;
    SDL_PauseAudioDevice(audioDevice, 1);
    // Under the device's lock no callback runs: after it none can reach the mixer.
    SDL_LockAudioDevice(audioDevice);
    audioSlot->store(nullptr);
    mixerShared.store(nullptr);
    SDL_UnlockAudioDevice(audioDevice);
    mixer.reset();
}

cMixer* cSdlBackend::AudioMixer()
{
    return mixerShared.load();
}

void cSdlBackend::AudioCallback(void* userdata, Uint8* stream, int length)
{
    cMixer* mixer = static_cast<std::atomic<cMixer*>*>(userdata)->load();
    if (mixer)
        mixer->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
    else
        SDL_memset(stream, 0, static_cast<size_t>(length));
}

} // namespace mPlatform
