// Map definitions: any bytes as a map file, loaded as a map SELECT loads it; then options pair
// every icon with every place (up to 60, past the 50 a table holds), available and not by
// turns, and the choice is drawn, hit at a few points and walked with the cursor keys before
// it ends.
#include "FuzzSupport.h"

#include "app/Input.h"
#include "gfx/PngWriter.h"
#include "spots/Map.h"
#include "spots/SpotTable.h"
#include "stage/Stage.h"
#include "text/Choice.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    mFuzz::FreshGameWithStage();
    static const std::string png = []
    {
        std::vector<uint8_t> bgr(8 * 16 * 3, 0x80);
        return EncodePng(bgr.data(), 8, 16, 8 * 3);
    }();
    // The demo's pictures, and short names for made-up maps.
    for (const char* name : {"map_icon.png", "map_cap_open.png", "map_cap_closed.png", "i.png", "c.png"})
        mFuzz::PutData(std::string("img/") + name, png);
    mFuzz::PutData("map/m.txt", mFuzz::Bytes(data, size));

    if (!BeginChoice("m.txt")) return 0;
    int32_t option = 0;
    for (const auto& icon : mSpots::MapIcons())
        for (const auto& place : mSpots::MapPlaces())
            if (option < 60)
            {
                ++option;
                mSpots::AddMapOption(option, icon.first.c_str(), place.first.c_str(), option % 3 != 0);
            }
    ActivateSpotTables(kSpotsChoice);
    mPlatform::cHeadlessBackend& backend = mFuzz::Backend();
    for (const auto& [x, y] :
         {std::pair{0, 0}, std::pair{150, 200}, std::pair{799, 599}, std::pair{400, 330}})
    {
        backend.pointerX = x;
        backend.pointerY = y;
        PumpMessages(AccelChoosing, false);
        DrawLiveSpotTables();
        PressLiveSpot();
        uint8_t action = 0;
        int32_t chosen = 0;
        ReleaseLiveSpot(action, chosen);
        for (uint8_t key : {ActionLeft, ActionRight, ActionUp, ActionDown})
            NavigateLiveSpots(key); // key is a copy: the action a skip turns it into is dropped
    }
    CancelChoice();
    return 0;
}
