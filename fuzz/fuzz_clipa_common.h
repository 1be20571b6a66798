// Fuzz targets of the snippet cards: card procedures over counted memory.
#pragma once

#include <cstdint>

#include "package/brekutil/brekutil_clipa.h"

// Procedures whose every buffer is its own allocation, so that the sanitizer
// sees any read past a field; the count of live buffers tells a leak.
TClipaProcs* FuzzClipa_Procs();
int32_t FuzzClipa_LiveBuffers();
// Aborts unless the record's text form reads back to the same text.
void FuzzClipa_CheckRoundTrip(TClipaRecord* record);
