// What the browser's image hook found out about a content's data, kept with
// the content so that the hook runs once per content.
#pragma once

#include "tova/libtova/string/tova_fixed_string.h"

namespace tova2 {

inline constexpr int32_t TOVA_IMAGEINFO_UNFILLED = -2;

// 20 plain bytes, copied as such: of two copies exactly one owns the name and
// the data (the content's), the other is only read.
struct TContentImageInfo {
    int32_t fKind;        // what the hook found; TOVA_IMAGEINFO_UNFILLED until it has filled the record
    TFixedString fName;   // owned, nil when none
    tova_handle fData;    // owned, nil when none
    int32_t fValues[2];   // the hook's; 0 until then
};
static_assert(sizeof(TContentImageInfo) == 20);

// The word the hook handed back beside the record.
struct TContentImageKey {
    int32_t fValue;
};
static_assert(sizeof(TContentImageKey) == 4);

// Unfilled, nothing owned; answers 1.
int32_t TContentImageInfo_Initialize(TContentImageInfo* info);
// Frees the data and lets go of the name; the words stay as they are.
void TContentImageInfo_Tidy(TContentImageInfo* info);
// A new initialised record, nil when memory runs out.
[[nodiscard]] TContentImageInfo* TContentImageInfo_New();
void TContentImageInfo_Delete(TContentImageInfo* info);
// A new companion, its word not yet set; nil when memory runs out.
[[nodiscard]] TContentImageKey* TContentImageKey_New();
void TContentImageKey_Delete(TContentImageKey* key);

}  // namespace tova2
