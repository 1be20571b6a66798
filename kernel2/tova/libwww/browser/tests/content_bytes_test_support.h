// Tests' contents receive their bytes in their load, as loaded contents do.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tova/libwww/browser/tova_browser_pane_neighbours.h"

namespace content_bytes_test {

// The load then holds the first `length` bytes of `text`: bytes that extend
// what it holds are written after it, other bytes replace it (a load that
// holds none starts afresh, without the error of a failed write). False when
// they could not be written (no memory).
// The load gives back what it holds and starts afresh.
inline void Drop(tova2::TContent* content)
{
    tova2::TContentSpec* spec = content->fSpec;
    tova2::TContentCoreSpec_StoreBody(spec->fCore, tova_vhandle_nil, 0);
    spec->fCore->fContentLength = -1;
    tova2::TContentSpec_ChangeFlag(spec, tova2::TOVA_SPEC_ERROR | tova2::TOVA_SPEC_WRITE_OPEN, tova_false);
    spec->fError = 0;
}

inline bool Receive(tova2::TContent* content, const char* text, int32_t length)
{
    tova2::TContentSpec* spec = content->fSpec;
    tova2::TContentCoreSpec* core = spec->fCore;
    int32_t have = tova2::TContent_CurrentLength(content);
    bool extends = have > 0 && have <= length;
    if (extends) {
        const char* bytes = nullptr;
        int32_t held = 0;
        (void)tova2::TContentCoreSpec_LockBody(core, &bytes, &held);
        extends = bytes && std::memcmp(bytes, text, size_t(have)) == 0;
        tova2::TContentCoreSpec_UnlockBody(core);
    }
    if (!extends) {
        Drop(content);
        have = 0;
    }
    return length <= have || tova2::TContent_WriteText(content, text + have, length - have);
}
inline bool Receive(tova2::TContent* content, std::string_view text)
{
    return Receive(content, text.data(), int32_t(text.size()));
}

}  // namespace content_bytes_test
