// Speech through speech-dispatcher. libspeechd is opened with dlopen on the first text, and
// one thread of ours does all the talking to the service. The library runs in its threaded
// mode: a thread of its own reads the service's replies and hands the end-of-speech and
// cancel notices to our callback, which is all that runs there.
#include "platform/Speech.h"

#include <algorithm>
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
    uint64_t generation = 0; // CancelSpeech calls before this request was queued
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
    decltype(&spd_set_notification_on) notifyOn = nullptr;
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
    // Whether the texts spoken are still being read: from Speak until the service tells that
    // the last of them ended or was cancelled, CancelSpeech, or the service is lost.
    bool inProgress = false;
    uint64_t generation = 0; // CancelSpeech calls so far
    int64_t awaitedId = 0;   // the service's number for the last text said; 0 none
    int64_t lastEndedId = 0; // the highest number whose end or cancel arrived
    bool sayingText = false; // the thread is handing a text to the service
};
sSpeech gSpeech;

// Under the lock: the texts said are over once none is queued and the last one said ended.
void Settle()
{
    if (!gSpeech.inProgress || gSpeech.sayingText || gSpeech.lastEndedId < gSpeech.awaitedId) return;
    for (const sRequest& request : gSpeech.queue)
        if (!request.cancel) return;
    gSpeech.inProgress = false;
}

#if KESTRUNE_HAVE_SPEECHD
// On the library's own thread: a text ended or was cancelled. The service numbers its
// messages in order, so the highest number seen is enough.
void OnSpeechEnded(size_t messageId, size_t, SPDNotificationType)
{
    std::lock_guard<std::mutex> hold(gSpeech.lock);
    gSpeech.lastEndedId = std::max(gSpeech.lastEndedId, int64_t(messageId));
    Settle();
}
#endif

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
            !Lookup(handle, "spd_set_voice_rate", lib.setRate) ||
            !Lookup(handle, "spd_set_notification_on", lib.notifyOn))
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
    gConnection = gLibrary.open2("kestrune", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &why);
    if (!gConnection)
    {
        error = why ? why : "no connection to speech-dispatcher";
        std::free(why);
        return false;
    }
    std::free(why);
    gSettingsSent = false;
    // The callbacks are set before the notices are asked for, so none is missed. A service
    // that refuses them only loses the wait for the end: the engine's own time limit ends it.
    gConnection->callback_end = OnSpeechEnded;
    gConnection->callback_cancel = OnSpeechEnded;
    gLibrary.notifyOn(gConnection, SPD_END);
    gLibrary.notifyOn(gConnection, SPD_CANCEL);
    return true;
}

void Disconnect()
{
    if (gConnection) gLibrary.close(gConnection);
    gConnection = nullptr;
}

// Carries out one request on the connection; false when the connection failed. A text's
// number from the service goes to messageId.
bool Carry(const sRequest& request, int64_t& messageId)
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
    messageId = gLibrary.say(gConnection, SPD_TEXT, request.text.c_str());
    return messageId >= 0;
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
        gSpeech.sayingText = !request.cancel;
        const eSpeechState state = gSpeech.state;
        hold.unlock();

        eSpeechState next = state;
        std::string error;
        int64_t messageId = 0;
#if KESTRUNE_HAVE_SPEECHD
        if (state == eSpeechState::Connecting && !request.cancel)
            next = Connect(error) ? eSpeechState::Ready : eSpeechState::Unavailable;
        if (next == eSpeechState::Ready && !Carry(request, messageId))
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
        gSpeech.sayingText = false;
        // A text cancelled while it was being handed over is not waited for.
        if (messageId > 0 && request.generation == gSpeech.generation) gSpeech.awaitedId = messageId;
        if (next != state)
        {
            gSpeech.state = next;
            if (next == eSpeechState::Unavailable)
            {
                gSpeech.error = error;
                gSpeech.queue.clear();
                gSpeech.inProgress = false;
            }
        }
        Settle();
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
        ++gSpeech.generation;
        gSpeech.inProgress = false;
        gSpeech.awaitedId = 0;
        // Nothing was ever said: nothing to silence, and no reason to connect.
        if (gSpeech.state == eSpeechState::Unused) return;
        gSpeech.queue.clear();
    }
    else
    {
        if (gSpeech.state == eSpeechState::Unused)
        {
            gSpeech.state = eSpeechState::Connecting;
            StartThread();
        }
        gSpeech.inProgress = true;
    }
    request.generation = gSpeech.generation;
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

bool SpeechInProgress()
{
    std::lock_guard<std::mutex> hold(gSpeech.lock);
    return gSpeech.inProgress && gSpeech.state != eSpeechState::Unavailable;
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
    gSpeech.sayingText = false;
    gSpeech.inProgress = false;
    gSpeech.awaitedId = 0;
    gSpeech.lastEndedId = 0;
    gSpeech.state = eSpeechState::Unused;
    gSpeech.error.clear();
}

} // namespace mPlatform
