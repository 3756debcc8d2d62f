/*
 * Builds five lookup tables once, in a global object's constructor, and afterwards only reads them
 * to turn a key press into an action code. Translate is the way in: it brings the key and
 * modifiers into the form the rows use, then asks Lookup for one table after another until one
 * answers. The accelerator set decides which tables are asked, after the one common to all sets.
 * The ready flag joins the two halves, since tables may be half filled when memory runs out.
 */
#include "app/Accel.h"

#include <initializer_list>
#include <new>

using namespace mPlatform;

cStaticObject gStaticObject;

namespace
{

// Rows are compared for equality, so a bit outside these three would stop every match; Translate
// drops such bits first.
constexpr uint32_t kModMask = ModShift | ModControl | ModAlt;

// A modifier key's own press carries its own modifier bit; the tables name the key itself.
uint32_t OwnModifier(int32_t key)
{
    switch (key)
    {
    case KeyShift:
        return ModShift;
    case KeyControl:
        return ModControl;
    case KeyAlt:
        return ModAlt;
    default:
        return 0;
    }
}

} // namespace

cStaticObject::cStaticObject()
{
    // The global is constructed before the entry point, where no caller could catch std::bad_alloc
    // and the program would end; the failure becomes a state instead.
    try
    {
        struct sRow
        {
            eTable table;
            int32_t key;
            uint32_t mods;
            uint8_t code;
        };
        const std::initializer_list<sRow> rows = {
            // A: every set.
            {TableA, KeyApplication, 0, ActionPopupMenu},
            {TableA, KeySpace, 0, kRawSpace},
            {TableA, KeyAlt, 0, kRawAlt},
            // B: reading and choosing.
            {TableB, KeyEscape, 0, ActionConfig},
            {TableB, KeyPadPlus, 0, ActionConfig},
            {TableB, KeyTab, 0, ActionHideWindow},
            {TableB, KeyPadMinus, 0, ActionHideWindow},
            {TableB, KeyBackspace, 0, ActionBacklog},
            {TableB, KeyInsert, 0, ActionQuickSave},
            {TableB, KeyPad0, 0, ActionQuickSave},
            {TableB, KeyHome, 0, ActionSaveScreen},
            {TableB, KeyPad0 + 7, 0, ActionSaveScreen},
            {TableB, KeyEnd, 0, ActionLoadScreen},
            {TableB, KeyPad0 + 1, 0, ActionLoadScreen},
            {TableB, KeyPadMultiply, 0, ActionAutoMode},
            {TableB, KeyDown, ModShift, ActionAutoMode},
            {TableB, KeyPadDivide, 0, ActionSkipMode},
            {TableB, KeyRight, ModShift, ActionSkipMode},
            {TableB, KeyEnd, ModShift, ActionNextChoice},
            {TableB, KeyHome, ModShift, ActionTitle},
            // C: reading.
            {TableC, KeyReturn, 0, ActionDecide},
            {TableC, KeyDown, 0, ActionDecide},
            {TableC, KeyPad0 + 2, 0, ActionDecide},
            {TableC, KeyUp, 0, ActionBacklog},
            {TableC, KeyPageUp, 0, ActionBacklog},
            {TableC, KeyPad0 + 8, 0, ActionBacklog},
            {TableC, KeyPad0 + 9, 0, ActionBacklog},
            {TableC, KeyLeft, 0, ActionLeft},
            {TableC, KeyPad0 + 4, 0, ActionLeft},
            {TableC, KeyRight, 0, ActionRight},
            {TableC, KeyPad0 + 6, 0, ActionRight},
            // D: choosing.
            {TableD, KeyReturn, 0, ActionDecide},
            {TableD, KeyPageUp, 0, ActionBacklog},
            {TableD, KeyPad0 + 9, 0, ActionBacklog},
            {TableD, KeyLeft, 0, ActionLeft},
            {TableD, KeyPad0 + 4, 0, ActionLeft},
            {TableD, KeyRight, 0, ActionRight},
            {TableD, KeyPad0 + 6, 0, ActionRight},
            {TableD, KeyUp, 0, ActionUp},
            {TableD, KeyPad0 + 8, 0, ActionUp},
            {TableD, KeyDown, 0, ActionDown},
            {TableD, KeyPad0 + 2, 0, ActionDown},
            // E: system screens.
            {TableE, KeyReturn, 0, ActionDecide},
            {TableE, KeyEscape, 0, ActionCancel},
            {TableE, KeyBackspace, 0, ActionCancel},
            {TableE, KeyTab, 0, ActionCancel},
            {TableE, KeyLeft, 0, ActionLeft},
            {TableE, KeyPad0 + 4, 0, ActionLeft},
            {TableE, KeyRight, 0, ActionRight},
            {TableE, KeyPad0 + 6, 0, ActionRight},
            {TableE, KeyUp, 0, ActionUp},
            {TableE, KeyPad0 + 8, 0, ActionUp},
            {TableE, KeyDown, 0, ActionDown},
            {TableE, KeyPad0 + 2, 0, ActionDown},
            {TableE, KeyPageUp, 0, ActionPageUp},
            {TableE, KeyPad0 + 9, 0, ActionPageUp},
            {TableE, KeyPageDown, 0, ActionPageDown},
            {TableE, KeyPad0 + 3, 0, ActionPageDown},
        };
        for (const sRow& row : rows)
            tables[row.table].push_back({row.key, row.mods, row.code});
        // Relies on the twelve function keys having consecutive values: i = 4 maps KeyF1 + 4 to
        // kRawFunctionKey + 4.
        for (int i = 0; i < 12; ++i)
            tables[TableA].push_back({KeyF1 + i, 0, static_cast<uint8_t>(kRawFunctionKey + i)});
        // Set last, once every row is in, so a partly filled table is never searched.
        ready = true;
    }
    catch (const std::bad_alloc&)
    {
        ready = false;
    }
}

bool cStaticObject::Lookup(eTable table, int32_t key, uint32_t mods, uint8_t* code) const
{
    for (const sAccel& a : tables[table])
    {
        // Equality, not containment: Shift+End passes over the plain KeyEnd row and matches the
        // one with ModShift. *code is written on a match only.
        if (a.key == key && a.mods == mods)
        {
            *code = a.code;
            return true;
        }
    }
    return false;
}

bool cStaticObject::Translate(eAccelSet set, int32_t key, uint32_t mods, uint8_t* code) const
{
    if (!ready) return false;
    // The keypad's Enter is the Return key to the tables.
    if (key == KeyPadEnter) key = KeyReturn;
    // An Alt press arriving with ModAlt is reduced to 0 and so matches the KeyAlt row. With Shift
    // held too, ModShift remains and that row no longer matches.
    mods = mods & kModMask & ~OwnModifier(key);
    if (Lookup(TableA, key, mods, code)) return true;
    switch (set)
    {
    case AccelReading:
        // Shift+Down is ActionAutoMode from B; plain Down misses B and becomes ActionDecide in C.
        // The || stops at the first hit, so a later table cannot overwrite *code.
        return Lookup(TableB, key, mods, code) || Lookup(TableC, key, mods, code);
    case AccelChoosing:
        return Lookup(TableB, key, mods, code) || Lookup(TableD, key, mods, code);
    case AccelScreen:
        // B is left out here, so Escape gives ActionCancel and not B's ActionConfig.
        return Lookup(TableE, key, mods, code);
    }
    return false;
}
