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
