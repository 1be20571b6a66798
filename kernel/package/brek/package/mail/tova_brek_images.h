// The inline-image addresses of a received HTML mail that the older handsets'
// receive session fetches one by one after the mail itself.
#pragma once

#include <cstdint>

#include "tova/libtova/string/tova_fixedstring.h"

inline constexpr int32_t BREK_MAIL_IMAGE_CAPACITY = 20;

// Cleared to zero as a whole before first use.
struct TBREKMailImageList {
    int32_t fCount;  // 0 to BREK_MAIL_IMAGE_CAPACITY
    TFixedString fBase;  // what a relative address is appended to; nil: none
    TFixedString fURL[BREK_MAIL_IMAGE_CAPACITY];  // in document order, no two alike
    int32_t fFetch[BREK_MAIL_IMAGE_CAPACITY];  // 1 fetch, 0 skip
    int32_t fBaseTaken;  // a base element has set fBase
};

// Releases every address and the base; the list is empty again.
void TBREKMailImageList_Clear(TBREKMailImageList* list);
// The base becomes the address up to and including its last slash (the whole
// address without one). 0, or -6 without memory (the old base stays).
int32_t TBREKMailImageList_SetBase(TBREKMailImageList* list, const char* url, int32_t length);
// Collects the src addresses of the img elements of an HTML body. 0, or -6
// when memory ran out (what was collected stays).
int32_t TBREKMailImageList_Scan(TBREKMailImageList* list, const char* html, int32_t length);
// Address i (nil outside the list) and its fetch flag (0 outside).
TFixedString TBREKMailImageList_URL(const TBREKMailImageList* list, int32_t index);
int32_t TBREKMailImageList_Flag(const TBREKMailImageList* list, int32_t index);
void TBREKMailImageList_Skip(TBREKMailImageList* list, int32_t index);
