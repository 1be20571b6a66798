// Browser tests: host form controls of 40 x 18 pixels, numbered as they are made.
#pragma once

#include <cstdint>

#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/depot/tova_page_depot_form.h"

namespace host_controls {

inline int32_t gMade = 0;
inline void* MakeControl(void*, const TPageInputControlSpec*, int32_t)
{
    return reinterpret_cast<void*>(uintptr_t(0xC00 + ++gMade));
}
inline int32_t MeasureControl(void*, TBrowserControlValue* value)
{
    if (value->fProperty != 16 || !value->fRecord) return 0;
    value->fIndex = 40;
    value->fSecondIndex = 18;
    return 1;
}
inline void DestroyControl(void*, void*, int32_t) {}

// The three display words a page's controls are made, measured and destroyed through.
inline void Install(TAWSInterface* display)
{
    display->fWords[kAWSSlot_CreateControl] = reinterpret_cast<void*>(MakeControl);
    display->fWords[kAWSSlot_GetControlProperty] = reinterpret_cast<void*>(MeasureControl);
    display->fWords[kAWSSlot_DestroyControl] = reinterpret_cast<void*>(DestroyControl);
    gMade = 0;
}

}  // namespace host_controls
