// Speech through the desktop's speech service (speech-dispatcher, reached with libspeechd).
//
// The library is loaded on the first Speak, so a program that never speaks never maps it.
// The calls only queue their work for one speaking thread of this module and return at once:
// connecting (which may start the service) and every exchange with it happen there, so a slow
// or stuck service never holds up a frame loop. Main thread only, apart from that thread.
#pragma once

#include <cstdint>
#include <string>

namespace mPlatform
{

enum class eSpeechState
{
    Unused,      // nothing was spoken yet: the library is not loaded
    Connecting,  // the first text waits for the connection
    Ready,       // connected
    Unavailable, // no library or no service: every later call does nothing
};

// Queues a text (UTF-8) after what is queued or being spoken, in a language ("ja") at a rate
// of -100 (slowest) to 100 (fastest), 0 the service's normal rate.
void Speak(const std::string& utf8, const char* language, int32_t rate);
// Drops the texts still queued and silences the one being spoken.
void CancelSpeech();
// True from a Speak until the service tells that the last text queued has ended or was
// cancelled; false at once after CancelSpeech and while the service is unavailable. A service
// that never tells keeps it true: a caller that waits on it bounds the wait itself.
bool SpeechInProgress();
eSpeechState SpeechState();
// Why the service is unavailable (the library's or the connection's error); empty otherwise.
std::string SpeechError();
// Waits at most ms until the speaking thread has handed every queued request to the service;
// false when it has not by then.
bool FlushSpeech(uint32_t ms);
// Tests: each call waits (at most a few seconds) until the speaking thread has handed its
// request to the service, so that what the service hears follows the calls one by one.
void SetSpeechInStep(bool inStep);
// Ends the connection and the speaking thread (shutdown). The next Speak starts afresh.
void CloseSpeech();

} // namespace mPlatform
