#include "screens/Rollback.h"

#include "app/SystemHooks.h"
#include "screens/SaveSlots.h"

#include <cstring>
#include <deque>
#include <vector>

namespace mRollback
{

namespace
{

struct sRollback
{
    // Oldest first; pages[cursor] is the page being read, the ones after it were stepped
    // back from.
    std::deque<std::vector<uint8_t>> pages;
    size_t cursor = 0;
    // A step restored pages[cursor]: the next page start is that page played again.
    bool replaying = false;
};

sRollback gRollback;

// Two pages are the same place of the story when their script, sound, stage and variable
// blocks agree; the backlog of a replayed page may hold its lines in other ring slots.
bool SamePlace(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    return std::memcmp(a.data(), b.data(), kBodyBacklog) == 0;
}

bool Step(int32_t direction)
{
    return direction < 0 ? StepBack() : StepForward();
}

void Restore(size_t index)
{
    gRollback.cursor = index;
    gRollback.replaying = true;
    ApplyGameBody(gRollback.pages[index].data());
}

} // namespace

void Install()
{
    gSystemHooks.pageStarted = NotePageStart;
    gSystemHooks.choiceMade = ForgetForward;
    gSystemHooks.stepPage = Step;
    gSystemHooks.storyStarted = Clear;
}

void NotePageStart()
{
    std::vector<uint8_t> page(kSlotBodyBytes);
    CaptureGameBody(page.data());
    sRollback& r = gRollback;
    // A restored page replays from its start, which comes here again as it was kept.
    const bool replayed = r.replaying;
    r.replaying = false;
    if (!r.pages.empty() && (replayed || SamePlace(r.pages[r.cursor], page)))
    {
        r.pages[r.cursor] = std::move(page);
        return;
    }
    // Reading on into the page stepped back from keeps the pages after it.
    if (r.cursor + 1 < r.pages.size() && SamePlace(r.pages[r.cursor + 1], page))
    {
        ++r.cursor;
        return;
    }
    if (!r.pages.empty()) r.pages.resize(r.cursor + 1);
    r.pages.push_back(std::move(page));
    if (r.pages.size() > static_cast<size_t>(kPagesBack) + 1) r.pages.pop_front();
    r.cursor = r.pages.size() - 1;
}

void ForgetForward()
{
    if (!gRollback.pages.empty()) gRollback.pages.resize(gRollback.cursor + 1);
}

bool StepBack()
{
    if (!CanStepBack()) return false;
    Restore(gRollback.cursor - 1);
    return true;
}

bool StepForward()
{
    if (gRollback.cursor + 1 >= gRollback.pages.size()) return false;
    Restore(gRollback.cursor + 1);
    return true;
}

bool ReplayPage()
{
    if (gRollback.pages.empty()) return false;
    Restore(gRollback.cursor);
    return true;
}

bool CanStepBack()
{
    return !gRollback.pages.empty() && gRollback.cursor > 0;
}

int32_t PagesBack()
{
    return gRollback.pages.empty() ? 0 : static_cast<int32_t>(gRollback.cursor);
}

int32_t PagesForward()
{
    return gRollback.pages.empty() ? 0 : static_cast<int32_t>(gRollback.pages.size() - 1 - gRollback.cursor);
}

void Clear()
{
    gRollback = sRollback{};
}

} // namespace mRollback
