#include "program/HeadlessPlay.h"

#include "gfx/PngWriter.h"
#include "platform/Files.h"
#include "platform/Text.h"
#include "res/Bytes.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// The most wheel steps one "wheel N" event turns.
constexpr int32_t kMaxWheelSteps = 1000;

struct sKeyName
{
    const char* name;
    int32_t key;
};

const sKeyName kKeyNames[] = {
    {"Return", mPlatform::KeyReturn},
    {"Enter", mPlatform::KeyReturn},
    {"Escape", mPlatform::KeyEscape},
    {"Space", mPlatform::KeySpace},
    {"Tab", mPlatform::KeyTab},
    {"Backspace", mPlatform::KeyBackspace},
    {"Up", mPlatform::KeyUp},
    {"Down", mPlatform::KeyDown},
    {"Left", mPlatform::KeyLeft},
    {"Right", mPlatform::KeyRight},
    {"PageUp", mPlatform::KeyPageUp},
    {"PageDown", mPlatform::KeyPageDown},
    {"Home", mPlatform::KeyHome},
    {"End", mPlatform::KeyEnd},
    {"Insert", mPlatform::KeyInsert},
    {"Delete", mPlatform::KeyDelete},
    {"Menu", mPlatform::KeyApplication},
    {"KPEnter", mPlatform::KeyPadEnter},
    {"KPPlus", mPlatform::KeyPadPlus},
    {"KPMinus", mPlatform::KeyPadMinus},
    {"KPMultiply", mPlatform::KeyPadMultiply},
    {"KPDivide", mPlatform::KeyPadDivide},
};

// A key name: the table above, F1..F12, KP0..KP9, a letter or a digit.
bool KeyByName(const std::string& name, int32_t& key)
{
    for (const sKeyName& k : kKeyNames)
        if (EqualsNoCase(name.c_str(), k.name))
        {
            key = k.key;
            return true;
        }
    if ((name[0] == 'F' || name[0] == 'f') && name.size() >= 2 && name.size() <= 3)
    {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12 && std::to_string(n) == name.substr(1))
        {
            key = mPlatform::KeyF1 + n - 1;
            return true;
        }
    }
    if (name.size() == 3 && EqualsNoCase(name.c_str(), "KP", 2) && name[2] >= '0' && name[2] <= '9')
    {
        key = mPlatform::KeyPad0 + (name[2] - '0');
        return true;
    }
    if (name.size() == 1)
    {
        const auto c = static_cast<unsigned char>(name[0]);
        if (c >= 'a' && c <= 'z')
            key = c - 'a' + 'A';
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            key = c;
        else
            return false;
        return true;
    }
    return false;
}

// A number is decimal digits with an optional sign and nothing else (no blanks, no NUL,
// no control bytes before it), within 32 bits.
bool ParseInt(const std::string& word, int32_t& value)
{
    size_t at = 0;
    const bool negative = !word.empty() && word[0] == '-';
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) at = 1;
    if (at == word.size()) return false;
    int64_t v = 0;
    for (; at < word.size(); ++at)
    {
        if (word[at] < '0' || word[at] > '9') return false;
        v = v * 10 + (word[at] - '0');
        if (v > int64_t(INT32_MAX) + 1) return false;
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

// A word as an error shows it: bytes below 0x20 and 0x7F as \xNN, so a message stays on
// its one line whatever the file holds.
std::string Shown(const std::string& word)
{
    std::string out;
    for (const char c : word)
    {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
        {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            out += hex;
        }
        else
            out += c;
    }
    return out;
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// A shot's file name: one plain name ending in ".png", so that a shot stays in its folder.
bool IsShotName(const std::string& name)
{
    if (name.size() < 5 || name[0] == '.' || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos)
        return false;
    return EqualsNoCase(name.c_str() + name.size() - 4, ".png");
}

mPlatform::sEvent MouseEvent(mPlatform::eEventType type, int32_t button, int32_t x, int32_t y)
{
    mPlatform::sEvent ev;
    ev.type = type;
    ev.button = button;
    ev.x = x;
    ev.y = y;
    return ev;
}

} // namespace

bool ParsePlayEvents(const std::string& text, std::vector<sPlayEvent>& events, std::string& error)
{
    events.clear();
    size_t at = 0;
    int32_t lineNumber = 0;
    while (at <= text.size())
    {
        // Lines end at LF, CR LF or a lone CR, so the numbers are those an editor shows.
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        at = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
        ++lineNumber;
        const std::vector<std::string> w = Words(line);
        if (w.empty() || w[0][0] == '#') continue;

        auto fail = [&](const std::string& what)
        {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        };
        sPlayEvent ev;
        ev.sourceLine = lineNumber;
        int32_t time = 0;
        if (!ParseInt(w[0], time) || time < 0)
            return fail("the time \"" + Shown(w[0]) + "\" is not a number of milliseconds");
        ev.at = static_cast<uint32_t>(time);
        if (w.size() < 2) return fail("an event is missing after the time");
        const std::string& verb = w[1];
        const size_t args = w.size() - 2;
        auto point = [&]()
        {
            if (args == 0) return true;
            if (args != 2 || !ParseInt(w[2], ev.x) || !ParseInt(w[3], ev.y) || ev.x < 0 || ev.x > 799 ||
                ev.y < 0 || ev.y > 599)
                return false;
            ev.hasPoint = true;
            return true;
        };
        if (verb == "click" || verb == "rclick")
        {
            ev.verb = verb == "click" ? ePlayVerb::Click : ePlayVerb::RightClick;
            if (!point())
                return fail(verb + " takes no position or an x from 0 to 799 and a y from 0 to 599");
        }
        else if (verb == "move")
        {
            ev.verb = ePlayVerb::Move;
            if (args != 2 || !point()) return fail("move takes an x from 0 to 799 and a y from 0 to 599");
        }
        else if (verb == "key")
        {
            ev.verb = ePlayVerb::Key;
            if (args != 1) return fail("key takes one key name, such as Return or Shift+Right");
            std::string name = w[2];
            for (;;)
            {
                const size_t plus = name.find('+');
                if (plus == std::string::npos || plus + 1 >= name.size()) break;
                const std::string mod = name.substr(0, plus);
                if (EqualsNoCase(mod.c_str(), "Shift"))
                    ev.mods |= mPlatform::ModShift;
                else if (EqualsNoCase(mod.c_str(), "Ctrl"))
                    ev.mods |= mPlatform::ModControl;
                else if (EqualsNoCase(mod.c_str(), "Alt"))
                    ev.mods |= mPlatform::ModAlt;
                else
                    return fail("unknown modifier \"" + Shown(mod) + "\" (Shift, Ctrl or Alt)");
                name = name.substr(plus + 1);
            }
            if (!KeyByName(name, ev.key)) return fail("unknown key \"" + Shown(name) + "\"");
        }
        else if (verb == "wheel")
        {
            ev.verb = ePlayVerb::Wheel;
            if (args != 1 || !ParseInt(w[2], ev.value) || ev.value == 0)
                return fail("wheel takes a number of steps other than 0");
            // Each step is an event of its own: a turn is bounded like a hand's.
            if (ev.value > kMaxWheelSteps || ev.value < -kMaxWheelSteps)
                return fail("wheel takes at most " + std::to_string(kMaxWheelSteps) + " steps either way");
        }
        else if (verb == "ctrl")
        {
            ev.verb = ePlayVerb::Ctrl;
            if (args != 1 || (w[2] != "on" && w[2] != "off")) return fail("ctrl takes on or off");
            ev.value = w[2] == "on" ? 1 : 0;
        }
        else if (verb == "shot")
        {
            ev.verb = ePlayVerb::Shot;
            if (args != 1 || !IsShotName(w[2]))
                return fail("shot takes one file name ending in .png, without folders");
            ev.name = w[2];
        }
        else if (verb == "quit")
        {
            ev.verb = ePlayVerb::Quit;
            if (args != 0) return fail("quit takes nothing");
        }
        else
            return fail("unknown event \"" + Shown(verb) + "\"");
        events.push_back(ev);
    }
    // Events of the same moment keep their order in the file.
    std::stable_sort(events.begin(), events.end(),
                     [](const sPlayEvent& a, const sPlayEvent& b) { return a.at < b.at; });
    return true;
}

bool ReadPlayFile(const std::string& path, std::string& text)
{
    mPlatform::cReadFile file;
    if (!file.Open(path.c_str())) return false;
    text.assign(static_cast<size_t>(file.Size()), '\0');
    size_t got = 0;
    if (!text.empty() && !file.Read(text.data(), text.size(), &got)) return false;
    text.resize(got);
    return true;
}

cPlayBackend::cPlayBackend(const std::vector<sPlayEvent>& events, const std::string& shotFolder)
    : folder(shotFolder)
{
    using mPlatform::eEventType;
    // Frames are paced as on the desktop: loops rest until the next frame of a 60 Hz display,
    // and a frame whose picture cannot have changed is not presented.
    pacedFrames = true;
    // The pointer rests in the middle of the frame until an event moves it.
    int32_t x = 400, y = 300;
    pointerX = x;
    pointerY = y;
    bool quit = false;
    uint32_t last = 0;
    // FNV-1a over what each event does and when.
    uint32_t seed = 2166136261u;
    auto mix = [&seed](int64_t v)
    {
        for (int i = 0; i < 8; ++i)
        {
            seed ^= static_cast<uint8_t>(v >> (8 * i));
            seed *= 16777619u;
        }
    };
    for (const sPlayEvent& ev : events)
    {
        for (int64_t v : {int64_t(ev.at), int64_t(ev.verb), int64_t(ev.x), int64_t(ev.y), int64_t(ev.key),
                          int64_t(ev.mods), int64_t(ev.value)})
            mix(v);
        last = std::max(last, ev.at);
        if (ev.hasPoint)
        {
            x = ev.x;
            y = ev.y;
        }
        switch (ev.verb)
        {
        case ePlayVerb::Click:
        case ePlayVerb::RightClick:
        {
            const int32_t button = ev.verb == ePlayVerb::Click ? mPlatform::MouseLeft : mPlatform::MouseRight;
            if (ev.hasPoint) InjectAt(ev.at, MouseEvent(eEventType::MouseMove, 0, x, y));
            InjectAt(ev.at, MouseEvent(eEventType::MouseDown, button, x, y));
            InjectAt(ev.at, MouseEvent(eEventType::MouseUp, button, x, y));
            break;
        }
        case ePlayVerb::Move:
            InjectAt(ev.at, MouseEvent(eEventType::MouseMove, 0, x, y));
            break;
        case ePlayVerb::Key:
        {
            mPlatform::sEvent key;
            key.type = eEventType::KeyDown;
            key.key = ev.key;
            key.mods = ev.mods;
            InjectAt(ev.at, key);
            key.type = eEventType::KeyUp;
            InjectAt(ev.at, key);
            break;
        }
        case ePlayVerb::Wheel:
        {
            // wheel N is N notches in a row, each its own step.
            mPlatform::sEvent wheel;
            wheel.type = eEventType::MouseWheel;
            wheel.wheel = ev.value > 0 ? 1 : -1;
            wheel.x = x;
            wheel.y = y;
            for (int32_t n = 0; n < std::abs(ev.value); ++n)
                InjectAt(ev.at, wheel);
            break;
        }
        case ePlayVerb::Ctrl:
            ctrlChanges.emplace_back(ev.at, ev.value != 0);
            break;
        case ePlayVerb::Shot:
            shots.push_back({ev.at, ev.name, ev.sourceLine});
            break;
        case ePlayVerb::Quit:
        {
            mPlatform::sEvent close;
            close.type = eEventType::CloseRequest;
            InjectAt(ev.at, close);
            quit = true;
            break;
        }
        }
    }
    playSeed = seed;
    if (!quit)
    {
        mPlatform::sEvent close;
        close.type = eEventType::CloseRequest;
        InjectAt(last + 1000, close);
    }
}

bool cPlayBackend::PollEvent(mPlatform::sEvent& ev)
{
    if (endPump)
    {
        endPump = false;
        return false;
    }
    if (!cHeadlessBackend::PollEvent(ev)) return false;
    endPump = ev.type == mPlatform::eEventType::MouseWheel;
    return true;
}

uint32_t cPlayBackend::ModifierState()
{
    const uint32_t now = GetTicks();
    bool held = false;
    for (const auto& [at, down] : ctrlChanges)
        if (static_cast<int32_t>(now - at) >= 0) held = down;
    return held ? modifiers | mPlatform::ModControl : modifiers;
}

// A shot at time t shows the last frame presented at or before t: the frames that began
// later are not on the screen yet.
void cPlayBackend::TakeShotsBefore(uint32_t now, bool inclusive)
{
    while (nextShot < shots.size())
    {
        const sShot& shot = shots[nextShot];
        const int32_t ahead = static_cast<int32_t>(shot.at - now);
        if (ahead > 0 || (ahead == 0 && !inclusive)) break;
        ++nextShot;
        if (folder.empty()) continue;
        const std::string path = folder + "/" + shot.name;
        const std::string png =
            EncodePng(lastFrame.data(), lastFrameWidth, lastFrameHeight, lastFrameWidth * 3);
        if (png.empty() || !mPlatform::WriteFileReplacing(path.c_str(), png.data(), png.size()))
            failures.push_back(
                "line " + std::to_string(shot.line) + ": " +
                (png.empty() ? shot.name + ": no frame was shown before " + std::to_string(shot.at) + " ms"
                             : path + ": the file cannot be written"));
    }
}

void cPlayBackend::PresentFrame(const uint8_t* bgr, int width, int height, int pitch)
{
    // This frame begins now; shots due before it see the frame before.
    TakeShotsBefore(GetTicks(), false);
    // Paced presentation does not move the clock, so once every shot is taken, or when shots
    // are not written at all, the frame need not be kept.
    if (nextShot >= shots.size() || folder.empty())
    {
        ++framesPresented;
        return;
    }
    cHeadlessBackend::PresentFrame(bgr, width, height, pitch);
}

void cPlayBackend::AddShownLine(const char* line)
{
    std::string utf8;
    if (!mPlatform::SjisToUtf8(line ? line : "", utf8))
    {
        // A line that is not Shift-JIS keeps its ASCII and shows its other bytes as \xNN, so
        // the transcript stays UTF-8.
        utf8.clear();
        for (const char* p = line ? line : ""; *p; ++p)
        {
            const auto b = static_cast<unsigned char>(*p);
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", b);
            utf8 += b < 0x80 ? std::string(1, *p) : std::string(hex);
        }
    }
    transcript.push_back(utf8);
}

bool cPlayBackend::Finish()
{
    TakeShotsBefore(GetTicks(), true);
    // Shots after the end of play show the last frame.
    TakeShotsBefore(UINT32_MAX / 2 + GetTicks(), true);
    return failures.empty();
}
