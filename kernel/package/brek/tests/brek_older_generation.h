// The BREK07-2nd record with one of its differences on, for a test to
// stand in where it checks that difference against the master's way.
#pragma once

#include "generation.h"

inline TKernelGeneration OlderWith(bool TKernelGeneration::*difference)
{
    TKernelGeneration record{};
    record.fVersionId = 165;
    record.*difference = true;
    return record;
}
