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
    bool lineRead = false;     // the line shown last is being read aloud
    uint32_t lineAt = 0;       // when it was handed to the service
    uint32_t lineLimitMs = 0;  // after this long it counts as read, whatever the service says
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

// True when the text went to the speech service.
bool Say(const std::string& sjis, std::string* spokenUtf8 = nullptr)
{
    NoteSpeechState();
    std::string utf8;
    if (sjis.empty() || !mPlatform::SjisToUtf8(sjis.c_str(), utf8) || utf8.empty()) return false;
    mPlatform::Speak(utf8, "ja", SpeechRateFor(gConfig.textSpeed));
    gAids.spoke = true;
    if (spokenUtf8) *spokenUtf8 = std::move(utf8);
    return true;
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

uint32_t ReadingTimeLimitMs(const std::string& utf8)
{
    // Generous on purpose, about three times the pace of unhurried Japanese speech at the
    // slowest rate the setting offers: it only keeps a silent service from stopping the game.
    size_t characters = 0;
    for (const char ch : utf8)
        if ((uint8_t(ch) & 0xC0) != 0x80) ++characters;
    return uint32_t(5000 + 500 * std::min<size_t>(characters, 1000));
}

void ShowLineAids(const char* name, const char* text, bool speak)
{
    if (gConfig.options == 0) return;
    const std::string line = SpeakerLine(name, text);
    if (OptionOn(kOptionClipboard)) CopyToClipboard(line);
    std::string spoken;
    if (Voicing() && speak && Say(line, &spoken))
    {
        gAids.lineRead = true;
        gAids.lineAt = mPlatform::GetTicks();
        gAids.lineLimitMs = ReadingTimeLimitMs(spoken);
    }
    gAids.focus.clear();
}

bool LineBeingRead(uint32_t now)
{
    if (!gAids.lineRead) return false;
    if (!Voicing() || now - gAids.lineAt >= gAids.lineLimitMs || !mPlatform::SpeechInProgress())
    {
        gAids.lineRead = false;
        NoteSpeechState();
    }
    return gAids.lineRead;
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
    gAids.lineRead = false;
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
