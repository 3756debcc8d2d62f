// Speech through speech-dispatcher. libspeechd is opened with dlopen on the first text, and
// one thread of ours does all the talking to the service, in the library's single-threaded
// mode (no thread of the library's own, no callbacks).
#include "platform/Speech.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <dlfcn.h>
#include <mutex>
#include <pthread.h>
#include <thread>

#if KESTRUNE_HAVE_SPEECHD
#include <libspeechd.h>
#endif

namespace mPlatform
{

namespace
{

struct sRequest
{
    bool cancel = false;
    std::string text;
    std::string language;
    int32_t rate = 0;
};

#if KESTRUNE_HAVE_SPEECHD
// The library's entry points, looked up by name.
struct sSpeechLibrary
{
    void* handle = nullptr;
    decltype(&spd_open2) open2 = nullptr;
    decltype(&spd_close) close = nullptr;
    decltype(&spd_say) say = nullptr;
    decltype(&spd_cancel) cancel = nullptr;
    decltype(&spd_set_language) setLanguage = nullptr;
    decltype(&spd_set_voice_rate) setRate = nullptr;
};
#endif

// Everything below is under the lock, except what only the speaking thread touches.
struct sSpeech
{
    std::mutex lock;
    std::condition_variable wake; // a request or the stop arrived
    std::condition_variable idle; // the thread took everything queued
    std::deque<sRequest> queue;
    bool busy = false; // the thread is carrying out a request
    bool stop = false;
    bool running = false; // the thread exists and has not finished
    bool finished = false;
    bool inStep = false;
    eSpeechState state = eSpeechState::Unused;
    std::string error;
    std::thread thread;
};
sSpeech gSpeech;

#if KESTRUNE_HAVE_SPEECHD
// The speaking thread's own: the library and the connection.
sSpeechLibrary gLibrary;
SPDConnection* gConnection = nullptr;
std::string gLanguage;
int32_t gRate = 0;
bool gSettingsSent = false;

template <typename T> bool Lookup(void* handle, const char* name, T& out)
{
    out = reinterpret_cast<T>(dlsym(handle, name));
    return out != nullptr;
}

bool Connect(std::string& error)
{
    if (!gLibrary.handle)
    {
        void* handle = dlopen("libspeechd.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
        {
            const char* why = dlerror();
            error = why ? why : "libspeechd.so.2 cannot be loaded";
            return false;
        }
        sSpeechLibrary lib;
        lib.handle = handle;
        if (!Lookup(handle, "spd_open2", lib.open2) || !Lookup(handle, "spd_close", lib.close) ||
            !Lookup(handle, "spd_say", lib.say) || !Lookup(handle, "spd_cancel", lib.cancel) ||
            !Lookup(handle, "spd_set_language", lib.setLanguage) ||
            !Lookup(handle, "spd_set_voice_rate", lib.setRate))
        {
            error = "libspeechd.so.2 lacks a function it should have";
            dlclose(handle);
            return false;
        }
        gLibrary = lib;
    }
    // No address: the library takes SPEECHD_ADDRESS or the user's own socket, and starts the
    // service there when it is not running yet.
    char* why = nullptr;
    gConnection = gLibrary.open2("kestrune", "main", nullptr, SPD_MODE_SINGLE, nullptr, 1, &why);
    if (!gConnection)
    {
        error = why ? why : "no connection to speech-dispatcher";
        std::free(why);
        return false;
    }
    std::free(why);
    gSettingsSent = false;
    return true;
}

void Disconnect()
{
    if (gConnection) gLibrary.close(gConnection);
    gConnection = nullptr;
}

// Carries out one request on the connection; false when the connection failed.
bool Carry(const sRequest& request)
{
    if (request.cancel) return gLibrary.cancel(gConnection) == 0;
    if (!gSettingsSent || request.language != gLanguage)
    {
        if (gLibrary.setLanguage(gConnection, request.language.c_str()) != 0) return false;
        gLanguage = request.language;
    }
    if (!gSettingsSent || request.rate != gRate)
    {
        if (gLibrary.setRate(gConnection, request.rate) != 0) return false;
        gRate = request.rate;
    }
    gSettingsSent = true;
    return gLibrary.say(gConnection, SPD_TEXT, request.text.c_str()) >= 0;
}
#endif

void SpeakingThread()
{
    std::unique_lock<std::mutex> hold(gSpeech.lock);
    for (;;)
    {
        gSpeech.wake.wait(hold, [] { return gSpeech.stop || !gSpeech.queue.empty(); });
        if (gSpeech.stop) break;
        sRequest request = std::move(gSpeech.queue.front());
        gSpeech.queue.pop_front();
        gSpeech.busy = true;
        const eSpeechState state = gSpeech.state;
        hold.unlock();

        eSpeechState next = state;
        std::string error;
#if KESTRUNE_HAVE_SPEECHD
        if (state == eSpeechState::Connecting && !request.cancel)
            next = Connect(error) ? eSpeechState::Ready : eSpeechState::Unavailable;
        if (next == eSpeechState::Ready && !Carry(request))
        {
            // A service that went away stays away for this run: no reconnecting per line.
            error = "the connection to speech-dispatcher failed";
            Disconnect();
            next = eSpeechState::Unavailable;
        }
#else
        error = "built without speech-dispatcher";
        next = eSpeechState::Unavailable;
#endif

        hold.lock();
        gSpeech.busy = false;
        if (next != state)
        {
            gSpeech.state = next;
            if (next == eSpeechState::Unavailable)
            {
                gSpeech.error = error;
                gSpeech.queue.clear();
            }
        }
        if (gSpeech.queue.empty()) gSpeech.idle.notify_all();
    }
#if KESTRUNE_HAVE_SPEECHD
    hold.unlock();
    Disconnect();
    hold.lock();
#endif
    gSpeech.finished = true;
    gSpeech.idle.notify_all();
}

// Starts the thread with every signal blocked: quit signals go to the main thread, and a
// write to a service that closed its socket fails instead of raising SIGPIPE.
void StartThread()
{
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    gSpeech.thread = std::thread(SpeakingThread);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    gSpeech.running = true;
}

bool Idle()
{
    return !gSpeech.running || gSpeech.finished || (gSpeech.queue.empty() && !gSpeech.busy);
}

void Queue(sRequest request)
{
    std::unique_lock<std::mutex> hold(gSpeech.lock);
    if (gSpeech.state == eSpeechState::Unavailable || gSpeech.stop) return;
    if (request.cancel)
    {
        // Nothing was ever said: nothing to silence, and no reason to connect.
        if (gSpeech.state == eSpeechState::Unused) return;
        gSpeech.queue.clear();
    }
    else if (gSpeech.state == eSpeechState::Unused)
    {
        gSpeech.state = eSpeechState::Connecting;
        StartThread();
    }
    gSpeech.queue.push_back(std::move(request));
    gSpeech.wake.notify_one();
    if (gSpeech.inStep) gSpeech.idle.wait_for(hold, std::chrono::seconds(5), Idle);
}

} // namespace

void Speak(const std::string& utf8, const char* language, int32_t rate)
{
    if (utf8.empty()) return;
    sRequest request;
    request.text = utf8;
    request.language = language ? language : "";
    request.rate = rate < -100 ? -100 : rate > 100 ? 100 : rate;
    Queue(std::move(request));
}

void CancelSpeech()
{
    sRequest request;
    request.cancel = true;
    Queue(std::move(request));
}

eSpeechState SpeechState()
{
    std::lock_guard<std::mutex> hold(gSpeech.lock);
    return gSpeech.state;
}

std::string SpeechError()
{
    std::lock_guard<std::mutex> hold(gSpeech.lock);
    return gSpeech.error;
}

bool FlushSpeech(uint32_t ms)
{
    std::unique_lock<std::mutex> hold(gSpeech.lock);
    return gSpeech.idle.wait_for(hold, std::chrono::milliseconds(ms), Idle);
}

void SetSpeechInStep(bool inStep)
{
    std::lock_guard<std::mutex> hold(gSpeech.lock);
    gSpeech.inStep = inStep;
}

void CloseSpeech()
{
    std::unique_lock<std::mutex> hold(gSpeech.lock);
    if (!gSpeech.running)
    {
        gSpeech.state = eSpeechState::Unused;
        gSpeech.error.clear();
        return;
    }
    gSpeech.stop = true;
    gSpeech.queue.clear();
    gSpeech.wake.notify_one();
    // A service that does not answer must not keep the program from ending: after a short
    // while the thread is left to the process's exit.
    const bool ended =
        gSpeech.idle.wait_for(hold, std::chrono::milliseconds(1000), [] { return gSpeech.finished; });
    hold.unlock();
    if (ended)
        gSpeech.thread.join();
    else
        gSpeech.thread.detach();
    hold.lock();
    gSpeech.running = false;
    gSpeech.finished = false;
    gSpeech.stop = false;
    gSpeech.busy = false;
    gSpeech.state = eSpeechState::Unused;
    gSpeech.error.clear();
}

} // namespace mPlatform
