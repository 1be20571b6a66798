// What a player reads of a media resource when it binds it.
#pragma once

#include <cstdint>

struct TlMedia;

struct TlMediaView {
    const uint8_t* data;
    uint32_t length;
    bool empty;
};

TlMediaView Tl_MediaView(const TlMedia* media);

// What a melody says of itself: the texts of items 1 to 4 and 6 (each at
// most 255 bytes, zero-terminated, indexed by item) and the number of 3D
// sources it asks for. False for data that is no melody.
struct TlMelodyFacts {
    char texts[7][256];
    int32_t sources3D;
};
bool Tl_MelodyFacts(const uint8_t* data, uint32_t length, TlMelodyFacts& out);
