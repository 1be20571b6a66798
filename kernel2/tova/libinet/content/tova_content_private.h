// What the hub, the requests and the contents share inside the module.
#pragma once

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

inline void ContentReleaseURL(TURLString* url)
{
    if (*url)
        TFixedString_Delete(*url);
    *url = tova_handle_nil;
}

inline void ContentFreeString(TString* string)
{
    if (*string)
        tova_std_vhandle_free(*string);
    *string = tova_vhandle_nil;
}

// The cache mode a request loads with: 0x400 takes the origin's, 0 the hub
// default, and a forced hub default replaces any.
uint32_t ContentRequest_EffectiveCacheMode(const TContentRequest* request);

}  // namespace tova2
