// Snippet cards as the host holds them: the card module with the tank as
// its memory, and the colour set a card's pictures are drawn in.
#pragma once

#include "package/brekutil/brekutil_clipa.h"

// The procedures of the host's cards: tank memory, the image procedure as
// set by the card renderer (none until then).
TClipaProcs* ClipaHost_Procs();
// A record over the host's procedures (nil without memory).
TClipaRecord* ClipaHost_NewRecord();

// The colour set of a card's pictures: 1 for version 1.0; from 1.1 on the
// Color-ID when it is one digit, else 1.
int32_t ClipaCard_Colour(const char* version, const char* colourId);
int32_t ClipaViewer_Colour(const TClipaRecord* record);
