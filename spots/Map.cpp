/*
 * Turns the text lines of a map definition into two dictionaries, then joins one entry of each
 * into a spot of the shared table gChoiceSpots. LoadMap comes first, because it empties the table
 * as well as the dictionaries and would drop spots added before it. AddMapOption then runs for
 * each option and only reads the dictionaries, so one icon or place can serve several options.
 */
#include "spots/Map.h"

#include "res/Bytes.h"
#include "res/Log.h"
#include "res/Params.h"
#include "res/TextBuf.h"
#include "spots/SpotTable.h"

#include <climits>
#include <cstring>
#include <string>

namespace mSpots
{

namespace
{

// Names are compared byte for byte, so "Door" and "door" are two entries, although the keywords
// ICON and PLACE match in either case.
std::map<std::string, cIconNode> gIcons;
std::map<std::string, cPlaceNode> gPlaces;

// Lines longer than this are cut (and reported); no definition needs a tenth of it.
constexpr uint32_t kLineCapacity = 1000; // lines of at most 999 bytes, as every table reads

// Optional blanks, an optional sign and decimal digits; anything else gives 0.
int32_t Number(const char* word)
{
    while (*word == ' ' || *word == '\t')
        ++word;
    bool negative = false;
    if (*word == '+' || *word == '-') negative = *word++ == '-';
    int64_t value = 0;
    // Digits are taken in only while the value still fits 32 bits, so it stays below 22 billion
    // and cannot overflow 64 bits however long the number is. "99999999999" stops at 9999999999
    // and is then clamped to 2147483647; "12px" gives 12.
    for (; *word >= '0' && *word <= '9'; ++word)
        if (value <= INT32_MAX) value = value * 10 + (*word - '0');
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

void ReadDefinition(const char* line)
{
    if (line[0] == ';') return;
    const char* colon = std::strchr(line, ':');
    if (!colon) return;
    // The keyword is everything before the first colon, blanks included, so an indented " ICON:"
    // matches neither keyword and the line is ignored.
    const std::string keyword(line, size_t(colon - line));
    cParams words;
    words.Parse(colon + 1);
    // A name defined twice keeps its first definition: emplace leaves an existing key alone.
    if (EqualsNoCase(keyword.c_str(), "ICON"))
    {
        cIconNode icon;
        icon.frames = Number(words.Item(1));
        icon.image = words.Item(2);
        icon.captionAvailable = words.Item(3);
        icon.captionUnavailable = words.Item(4);
        gIcons.emplace(words.Item(0), std::move(icon));
    }
    else if (EqualsNoCase(keyword.c_str(), "PLACE"))
    {
        cPlaceNode place;
        place.x = Number(words.Item(1));
        place.y = Number(words.Item(2));
        place.caption = words.Item(3);
        place.captionX = Number(words.Item(4));
        place.captionY = Number(words.Item(5));
        gPlaces.emplace(words.Item(0), std::move(place));
    }
}

} // namespace

bool LoadMap(const char* fileName)
{
    ClearMap();
    const std::string name(fileName ? fileName : "");
    cTextBuf text;
    if (!text.Load("map", name.c_str())) return false;

    char line[kLineCapacity];
    for (uint32_t i = 0; text.GetLine(i, line, kLineCapacity); ++i)
    {
        // The buffer holds the cut copy, so the length comes from the whole line: 999 bytes fit
        // beside the terminator, 1000 are reported. The shortened line is still read as a
        // definition.
        if (std::strlen(text.Line(i)) > kLineCapacity - 1)
            LogMessage("map %s: line %u is longer than %u bytes and was cut", name.c_str(), i + 1,
                       kLineCapacity - 1);
        ReadDefinition(line);
    }
    return true;
}

bool AddMapOption(int32_t optionNumber, const char* iconName, const char* placeName, bool available)
{
    const auto icon = gIcons.find(iconName ? iconName : "");
    const auto place = gPlaces.find(placeName ? placeName : "");
    if (icon == gIcons.end() || place == gPlaces.end()) return false;

    const cIconNode& i = icon->second;
    const cPlaceNode& p = place->second;
    // The count tells apart two failures that both leave added false: unchanged, no spot was made;
    // grown, the spot exists and still needs its state and label. In the second case the caller
    // gets false although the icon is on the map.
    const uint32_t before = gChoiceSpots.Count();
    bool added = false;
    if (p.caption.empty())
        added = gChoiceSpots.Add(i.frames, optionNumber, i.image.c_str(), p.x, p.y);
    else if (EqualsNoCase(p.caption.c_str(), "*"))
    {
        const std::string& caption = available ? i.captionAvailable : i.captionUnavailable;
        added = gChoiceSpots.AddWithOverlay(i.frames, optionNumber, i.image.c_str(), p.x, p.y,
                                            caption.c_str(), p.captionX, p.captionY);
    }
    else
        added = gChoiceSpots.AddWithOverlay(i.frames, optionNumber, i.image.c_str(), p.x, p.y,
                                            p.caption.c_str(), p.captionX, p.captionY);
    if (gChoiceSpots.Count() == before)
    {
        LogMessage("map: option %d left out, the map holds %u icons", optionNumber, mSpots_Common::kMaxSpots);
        return false;
    }
    // A spot whose caption did not load is still on the map: it shows its availability too.
    gChoiceSpots.SetEnabled(optionNumber, available);
    // The captions are pictures: self-voicing reads the place's name.
    gChoiceSpots.SetLabel(optionNumber, place->first);
    return added;
}

void ClearMap()
{
    gChoiceSpots.Clear();
    gIcons.clear();
    gPlaces.clear();
}

// The reference is to the live dictionary, so the next LoadMap or ClearMap invalidates any entry
// held from it.
const std::map<std::string, cIconNode>& MapIcons()
{
    return gIcons;
}
const std::map<std::string, cPlaceNode>& MapPlaces()
{
    return gPlaces;
}

} // namespace mSpots
