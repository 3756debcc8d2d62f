// The five accelerator tables that turn key presses into action codes, and the holder object
// that builds them before the entry point runs.
#pragma once

#include "app/Input.h"

#include <cstdint>
#include <vector>

class cStaticObject
{
  public:
    cStaticObject();
    ~cStaticObject() = default;
    cStaticObject(const cStaticObject&) = delete;
    cStaticObject& operator=(const cStaticObject&) = delete;

    // True when the key press translates in one of the set's tables (the first table that
    // translates it ends the search); *code receives the table's code. An entry matches only
    // with exactly its modifiers.
    bool Translate(eAccelSet set, int32_t key, uint32_t mods, uint8_t* code) const;

    // False when a table could not be built: then no key translates at all.
    bool ready = false;

  private:
    struct sAccel
    {
        int32_t key;
        uint32_t mods;
        uint8_t code;
    };
    enum eTable
    {
        TableA,
        TableB,
        TableC,
        TableD,
        TableE,
        TableCount
    };
    bool Lookup(eTable table, int32_t key, uint32_t mods, uint8_t* code) const;

    std::vector<sAccel> tables[TableCount];
};

extern cStaticObject gStaticObject;
