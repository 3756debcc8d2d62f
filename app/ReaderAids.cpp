#include "app/ReaderAids.h"

#include "platform/Backend.h"
#include "platform/Text.h"
#include "platform/Speech.h"
#include "res/Config.h"
#include "res/Log.h"

#include <algorithm>

namespace
{

struct sAids
{
    bool speechLogged = false; // the missing service has its log entry
    bool spoke = false;        // something may still be being read
    std::string focus;         // the focus last announced
};
sAids gAids;

// 「 and 」 in Shift-JIS.
const char* const kOpenQuote = "\x81\x75";
const char* const kCloseQuote = "\x81\x76";

bool Voicing()
{
    return OptionOn(kOptionSelfVoicing);
}

// One entry in "debug.txt" when the speech service turns out to be missing; the option then
// does nothing for the rest of the run.
void NoteSpeechState()
{
    if (gAids.speechLogged || mPlatform::SpeechState() != mPlatform::eSpeechState::Unavailable) return;
    gAids.speechLogged = true;
    LogMessage("self-voicing: no speech service (%s); nothing is read aloud",
               mPlatform::SpeechError().c_str());
}

void Say(const std::string& sjis)
{
    NoteSpeechState();
    std::string utf8;
    if (sjis.empty() || !mPlatform::SjisToUtf8(sjis.c_str(), utf8) || utf8.empty()) return;
    mPlatform::Speak(utf8, "ja", SpeechRateFor(gConfig.textSpeed));
    gAids.spoke = true;
}

void CopyToClipboard(const std::string& sjis)
{
    std::string utf8;
    if (!mPlatform::SjisToUtf8(sjis.c_str(), utf8)) return;
    mPlatform::Backend().SetClipboardText(utf8.c_str());
}

} // namespace

std::string SpeakerLine(const char* name, const char* text)
{
    std::string body = text ? text : "";
    if (!name || !*name) return body;
    return std::string(name) + kOpenQuote + body + kCloseQuote;
}

int32_t SpeechRateFor(int32_t textSpeed)
{
    return (std::clamp(textSpeed, 0, 10) - 5) * 10;
}

void ShowLineAids(const char* name, const char* text, bool speak)
{
    if (gConfig.options == 0) return;
    const std::string line = SpeakerLine(name, text);
    if (OptionOn(kOptionClipboard)) CopyToClipboard(line);
    if (Voicing() && speak) Say(line);
    gAids.focus.clear();
}

void SpeakReplacing(const std::string& text)
{
    if (!Voicing()) return;
    StopReading();
    Say(text);
    gAids.focus.clear();
}

void AnnounceFocus(const std::string& text)
{
    if (!Voicing() || text == gAids.focus) return;
    gAids.focus = text;
    if (text.empty()) return;
    StopReading();
    Say(text);
}

void TakeFocusSilently(const std::string& text)
{
    gAids.focus = text;
}

void StopReading()
{
    if (!gAids.spoke) return;
    gAids.spoke = false;
    mPlatform::CancelSpeech();
    NoteSpeechState();
}

void ToggleSelfVoicing()
{
    const bool on = !Voicing();
    if (!on) StopReading();
    SetOption(kOptionSelfVoicing, on);
    gAids.focus.clear();
}

void ToggleClipboardLines()
{
    SetOption(kOptionClipboard, !OptionOn(kOptionClipboard));
}

void ShutdownReaderAids()
{
    mPlatform::CloseSpeech();
    gAids = sAids{};
}
