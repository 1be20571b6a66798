// Browser tests: host form controls of 40 x 18 pixels, numbered as they are
// made, which keep the text they were made or set with and give it back, as
// a host's text fields do (a form's data asks each text field for its text).
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <vector>
#include <string>

#include "tova/libplate/pltypes.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser_display.h"
#include "tova/libwww/depot/tova_page_depot_form.h"

namespace host_controls {

inline int32_t gMade = 0;
inline std::map<void*, std::string> gTexts;
// The other properties the page set, control by control, in order.
inline std::vector<std::pair<void*, int32_t>> gRequests;
// The text and background colours and the font each control was last given.
inline std::map<void*, std::pair<uint32_t, uint32_t>> gColors;
inline std::map<void*, void*> gFonts;
inline void* MakeControl(void*, const TPWSControlDesc* spec, int32_t)
{
    void* control = reinterpret_cast<void*>(uintptr_t(0xC00 + ++gMade));
    gTexts[control] = spec && spec->fValue ? std::string(spec->fValue, size_t(spec->fValueLength > 0 ? spec->fValueLength : 0))
                                           : std::string();
    return control;
}
// The size of a control about to be made; the text of one made.
inline int32_t ControlProperty(void* control, TPWSAttribute* value)
{
    if (value->fCode == PWS_ATTR_MEASURE && value->fValue[0]) {
        value->fValue[1] = 40;
        value->fValue[2] = 18;
        return 1;
    }
    const auto kept = gTexts.find(control);
    if (value->fCode != PWS_ATTR_VALUE || kept == gTexts.end()) return 0;
    // The caller frees the text.
    auto* text = static_cast<char*>(tova_std_memory_alloc(int32_t(kept->second.size() + 1)));
    if (!text) return 0;
    memcpy(text, kept->second.c_str(), kept->second.size() + 1);
    TPWSAttribute_SetText(value, text);
    return 1;
}
inline int32_t SetControlProperty(void* control, TPWSAttribute* value)
{
    const auto kept = gTexts.find(control);
    if (value->fCode != PWS_ATTR_VALUE)
        gRequests.emplace_back(control, value->fCode);
    if (value->fCode == PWS_ATTR_COLORS) {
        gColors[control] = {uint32_t(value->fValue[0]), uint32_t(value->fValue[1])};
        return 1;
    }
    if (value->fCode == PWS_ATTR_FONT) {
        gFonts[control] = reinterpret_cast<void*>(value->fValue[0]);
        return 1;
    }
    if (value->fCode != PWS_ATTR_VALUE || kept == gTexts.end()) return 0;
    kept->second = TPWSAttribute_Text(value) ? TPWSAttribute_Text(value) : "";
    return 1;
}
inline void DestroyControl(void*, void* control, int32_t) { gTexts.erase(control); }

// The display words a page's controls are made, asked, set and destroyed through.
inline void Install(TAWSInterface* display)
{
    display->fWords[kAWSSlot_CreateControl] = reinterpret_cast<void*>(MakeControl);
    display->fWords[kAWSSlot_GetControlProperty] = reinterpret_cast<void*>(ControlProperty);
    display->fWords[kAWSSlot_SetControlProperty] = reinterpret_cast<void*>(SetControlProperty);
    display->fWords[kAWSSlot_DestroyControl] = reinterpret_cast<void*>(DestroyControl);
    gMade = 0;
    gTexts.clear();
    gColors.clear();
    gFonts.clear();
}

}  // namespace host_controls
