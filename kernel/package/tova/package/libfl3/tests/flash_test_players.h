// Test aid: animation records made by hand get stand-in players, which
// their pausing and playing go to.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "outside/flashlite3/flashlite3.h"
#include "package/tova/package/libfl3/flash_plugin.h"

class StandInPlayers {
public:
    StandInPlayers(std::initializer_list<TFlashLitePlugin*> records) : fRecords(records)
    {
        for (TFlashLitePlugin* r : fRecords) r->fPlayer = FL_CreatePlayer(fHeap, sizeof fHeap, r, nullptr, 0);
    }
    ~StandInPlayers()
    {
        for (TFlashLitePlugin* r : fRecords) r->fPlayer->fInterface->fDestroy(r->fPlayer);
    }
    StandInPlayers(const StandInPlayers&) = delete;
    StandInPlayers& operator=(const StandInPlayers&) = delete;

private:
    std::vector<TFlashLitePlugin*> fRecords;
    alignas(8) uint8_t fHeap[16] = {};
};
