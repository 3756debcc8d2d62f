// The map form of a choice: icons placed on the stage picture, one per option of the SELECT,
// built from a map definition file of the folder "map". The file declares icons (an image
// with its frames and two hover captions) and places (a position and a caption placement);
// each option puts one icon on one place as a spot of the choice table, whose id is the
// option's number.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace mSpots
{

struct cIconNode
{
    std::string image;
    std::string captionAvailable;
    std::string captionUnavailable;
    int32_t frames = 0;
};

struct cPlaceNode
{
    int32_t x = 0, y = 0;
    // Empty: no caption; "*": the icon's caption for the option's availability; else an image.
    std::string caption;
    int32_t captionX = 0, captionY = 0;
};

// Empties the dictionaries and the choice table, then reads map\<fileName>. False when the
// file cannot be read (the dictionaries stay empty).
bool LoadMap(const char* fileName);
// Turns one option into a spot of the choice table: the icon on the place, disabled when the
// option is not available. False when the icon or the place is not defined, the table is
// full or a picture did not load.
bool AddMapOption(int32_t optionNumber, const char* iconName, const char* placeName, bool available);
// Empties the choice table and both dictionaries.
void ClearMap();

// The definitions as loaded (tests).
const std::map<std::string, cIconNode>& MapIcons();
const std::map<std::string, cPlaceNode>& MapPlaces();

} // namespace mSpots
