// The mail package's collection of the web addresses an HTML mail refers
// to: its walk over an element's attributes, the decoding of character
// entities in a value, and the list of at most 20 addresses and a base.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libtova/util/tova_www_util.h"

namespace tova2 {

inline constexpr int32_t TOVA_URLLIST_MAX = 20;

// The list the mail record keeps; the walker counts the URLs it adds.
struct TMailURLList {
    TFixedString fBase;  // nil none
    TFixedString fURLs[TOVA_URLLIST_MAX];
    uint8_t fMarks[TOVA_URLLIST_MAX];  // 1 once the slot is filled
    int32_t fCount;
};

// The rest of the attribute text and the last attribute's name and value.
using TURLListAttrIterator = TWWWAttrScan;

void TURLList_AttrBegin(const char* text, int32_t length, TURLListAttrIterator* iterator);
// 1 with the next attribute's name and value spans, 0 at the end.
int32_t TURLList_AttrNext(TURLListAttrIterator* iterator);
// With a base (bytes, nil none) the base is replaced: 1, or 0 when memory
// runs out. Otherwise 1 when the URL was added to the next slot, 0 when it
// was not (a full list, a scheme other than http:, a relative address
// without a base, one already held, no memory).
int32_t TURLList_AddURL(TMailURLList* list, const char* base, int32_t base_length, const char* url,
                        int32_t url_length);
// Known one-byte entities become their byte, every other byte is copied;
// the output (as long as the text) is zero-filled first. 1, or 0 when an
// argument is missing.
int32_t TURLList_DecodeEntities(const char* text, int32_t length, char* out, int32_t* out_length);
// Releases the base and the URLs held.
void TMailURLList_Clear(TMailURLList* list);

}  // namespace tova2
