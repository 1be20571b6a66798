// A host display that keeps what the browser asked of it: the call, the
// host pane and the rectangle (and source origin) each slot was given.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tova/libwww/browser/tova_aws_display.h"
#include "tova/libwww/browser/tova_browser_display.h"

namespace browser_display_test {

using namespace tova2;

struct HostCall {
    std::string fName;
    uintptr_t fPane;
    TRect fRect;
    int32_t fX = 0, fY = 0;  // a source origin, a scroll or a font value
};
inline std::vector<HostCall> gHostCalls;
inline TRect gHostClip{0, 0, 50, 50};  // what the host's clip query answers
inline int gContext;                   // the context the host hands out

inline void Note(const char* name, CDisplayPane* pane, const TRect* rect = nullptr, int32_t x = 0, int32_t y = 0)
{
    gHostCalls.push_back({name, reinterpret_cast<uintptr_t>(pane), rect ? *rect : TRect{}, x, y});
}

inline TAWSDisplayProcs MakeHostDisplay()
{
    TAWSDisplayProcs d{};
    auto put = [&](int32_t slot, auto proc) { d.fSlots[slot] = reinterpret_cast<void*>(proc); };
    put(kDisplay_GetContext, +[](CDisplayPane* p) {
        Note("begin", p);
        return reinterpret_cast<TDisplayContext*>(&gContext);
    });
    put(kDisplay_ReleaseContext, +[](CDisplayPane* p, TDisplayContext*) { Note("end", p); });
    put(kDisplay_DrawText, +[](CDisplayPane* p, TDisplayContext*, CSK3Font*, const char*, int32_t, int32_t, int32_t x,
                               int32_t y, int32_t w, int32_t h, TColor) {
        const TRect r{x, y, w, h};
        Note("text", p, &r);
    });
    put(kDisplay_FillRect,
        +[](CDisplayPane* p, TDisplayContext*, const TRect* r, TColor color) { Note("fill", p, r, int32_t(color)); });
    put(kDisplay_DrawPixelMap, +[](CDisplayPane* p, TDisplayContext*, const TWWWPixelMap*, const TRect* r, int32_t x,
                                   int32_t y) { Note("image", p, r, x, y); });
    put(kDisplay_TilePixelMap, +[](CDisplayPane* p, TDisplayContext*, tova_handle, const TRect* r, int32_t x, int32_t y,
                                   tova_bool, tova_bool) { Note("tile", p, r, x, y); });
    put(kDisplay_Invalidate, +[](CDisplayPane* p, const TRect* r) { Note("invalidate", p, r); });
    put(kDisplay_RepaintNow, +[](CDisplayPane* p) { Note("repaint", p); });
    put(kDisplay_DrawBorders, +[](CDisplayPane* p, TDisplayContext*, const TRect* r, const TRect*, const TColor*,
                                  const int32_t*) { Note("polygon", p, r); });
    put(kDisplay_GetClip, +[](void* p, TDisplayContext*, TRect* out) {
        *out = gHostClip;
        Note("query clip", static_cast<CDisplayPane*>(p), out);
    });
    put(kDisplay_SetClip,
        +[](void* p, TDisplayContext*, const TRect* r) { Note("set clip", static_cast<CDisplayPane*>(p), r); });
    put(kDisplay_FocusRect,
        +[](void* p, TDisplayContext*, const TRect* r) { Note("focus", static_cast<CDisplayPane*>(p), r); });
    put(kDisplay_DrawListMarker,
        +[](CDisplayPane* p, TDisplayContext*, int32_t, const TRect* r, TColor) { Note("shape", p, r); });
    put(kDisplay_Scroll, +[](CDisplayPane* p, TDisplayContext*, const TRect* r, int32_t dx, int32_t dy) {
        Note("scroll", p, r, dx, dy);
    });
    return d;
}
inline const TAWSDisplayProcs kHostDisplay = MakeHostDisplay();
// The same host without a scroll operation: moves redraw.
inline const TAWSDisplayProcs kHostDisplayNoScroll = [] {
    TAWSDisplayProcs d = MakeHostDisplay();
    d.fSlots[kDisplay_Scroll] = nullptr;
    return d;
}();
// The rectangle the host was last asked to invalidate (empty for none).
inline TRect LastInvalidated()
{
    TRect last{};
    for (const HostCall& call : gHostCalls)
        if (call.fName == "invalidate")
            last = call.fRect;
    return last;
}
inline int Calls(const char* name)
{
    int n = 0;
    for (const HostCall& call : gHostCalls)
        n += call.fName == name;
    return n;
}

}  // namespace browser_display_test
