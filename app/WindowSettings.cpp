/*
 * Turns the window settings into text and back, and passes that text through the save folder's
 * file functions. Writing formats first, then stores; reading fetches the bytes, then parses them.
 * Both reading functions reset the caller's settings first, so a false result leaves defaults.
 */
#include "app/WindowSettings.h"

#include "res/SaveFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace
{

const char* const kFileName = "window.000";
// The file is a few lines; anything longer is not ours.
constexpr uint32_t kFileLimit = 512;

// Leaves out untouched on failure. Halving the limits keeps a sum of two parsed values, such as x
// + width, within int32_t: 1073741823 twice is 2147483646.
bool ParseInt(const std::string& text, int32_t& out)
{
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so an old error would reject
    // a good number.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT32_MIN / 2 || v > INT32_MAX / 2) return false;
    out = static_cast<int32_t>(v);
    return true;
}

} // namespace

std::string FormatWindowSettings(const sWindowSettings& settings)
{
    std::string text;
    if (settings.hasPlacement)
    {
        const mPlatform::sWindowRect& r = settings.placement;
        text += "x=" + std::to_string(r.x) + "\n";
        text += "y=" + std::to_string(r.y) + "\n";
        text += "width=" + std::to_string(r.width) + "\n";
        text += "height=" + std::to_string(r.height) + "\n";
    }
    text += std::string("scaling=") + (settings.sharp ? "sharp" : "smooth") + "\n";
    return text;
}

bool ParseWindowSettings(const std::string& text, sWindowSettings& settings)
{
    settings = sWindowSettings{};
    bool any = false;
    // A repeated key sets the same bit again and its last valid value wins. All four give 1 + 2 +
    // 4 + 8 = 15; without height the sum is 7 and the placement is dropped.
    int found = 0; // bits: x, y, width, height
    mPlatform::sWindowRect r;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "scaling" && (value == "sharp" || value == "smooth"))
        {
            settings.sharp = value == "sharp";
            any = true;
            continue;
        }
        const struct
        {
            const char* key;
            int32_t* field;
        } fields[] = {{"x", &r.x}, {"y", &r.y}, {"width", &r.width}, {"height", &r.height}};
        for (int i = 0; i < 4; ++i)
            if (key == fields[i].key && ParseInt(value, *fields[i].field)) found |= 1 << i;
    }
    if (found == 15 && r.width >= kRememberedMinimumWidth && r.height >= kRememberedMinimumHeight)
    {
        settings.hasPlacement = true;
        settings.placement = r;
        any = true;
    }
    return any;
}

bool ReadWindowSettingsFile(sWindowSettings& settings)
{
    settings = sWindowSettings{};
    // The extra zero byte ends the string for strlen even when the content fills all kFileLimit
    // bytes.
    char buffer[kFileLimit + 1] = {};
    if (!ReadSaveFolderFile(kFileName, buffer, kFileLimit)) return false;
    return ParseWindowSettings(std::string(buffer, std::strlen(buffer)), settings);
}

bool WriteWindowSettingsFile(const sWindowSettings& settings)
{
    std::string text = FormatWindowSettings(settings);
    return WriteSaveFolderFile(kFileName, text.data(), static_cast<uint32_t>(text.size()));
}
