#include "text/Choice.h"

#include "res/Params.h"

#include <deque>

namespace
{

struct sChoiceState
{
    std::vector<sChoiceItem> building;
    std::vector<sChoiceItem> shown;
    std::deque<int32_t> picks;
};

sChoiceState gChoice;

} // namespace

bool BeginChoice(const char* arguments)
{
    gChoice.building.clear();
    cParams words;
    words.Parse(arguments);
    return words.Item(0)[0] == '\0';
}

bool AddChoiceItem(int32_t itemNumber, const char* text, bool shown)
{
    if (shown) gChoice.building.push_back({itemNumber, text ? text : ""});
    return true;
}

int32_t WaitChoice()
{
    gChoice.shown = gChoice.building;
    gChoice.building.clear();
    if (gChoice.picks.empty()) return 0;
    const int32_t pick = gChoice.picks.front();
    gChoice.picks.pop_front();
    return pick;
}

void CancelChoice()
{
    gChoice.building.clear();
}

const std::vector<sChoiceItem>& ShownChoiceItems()
{
    return gChoice.shown;
}
void QueueChoicePick(int32_t itemNumber)
{
    gChoice.picks.push_back(itemNumber);
}
void ResetChoices()
{
    gChoice = sChoiceState{};
}
