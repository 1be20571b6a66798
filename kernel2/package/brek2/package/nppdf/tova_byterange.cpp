// Byte ranges, range lists and the range-related response headers.
#include "tova_byterange.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_inet_header.h"
#include "tova/libtova/util/tova_time.h"
#include "tova/libwww/browser/tova_content_standin.h"

namespace tova2 {

namespace {

// Works out overlaps, unions and differences of byte ranges, keeps lists of them in ascending
// order, and turns range-related response headers into numbers or a validator string. The
// single-range functions hand over to the TScatterRange ones, and the list functions apply them
// entry by entry. The header readers share one path: TByteRange_ContentHeader finds the raw value
// inside the content's header string, then ParseDecimal or a comparison reads it. That value is
// borrowed, so it has to be used or copied before anything allocates.
constexpr int32_t kValidatorMax = 128;

// Decimal digits after optional white space, nothing but white space after
// them; false for anything else (a sign included).
bool ParseDecimal(const char* text, int32_t length, int32_t* out)
{
    tova_ss_strip(&text, &length);
    if (length <= 0) return false;
    int64_t value = 0;
    for (int32_t i = 0; i < length; ++i) {
        const uint8_t c = uint8_t(text[i]);
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
        // Checked at each digit, so the 64-bit value cannot overflow however long the text is. On
        // failure out is left alone.
        if (value > INT32_MAX) return false;
    }
    *out = int32_t(value);
    return true;
}

// The first occurrence of the byte at or after `from`, -1 when none.
int32_t IndexOf(const char* text, int32_t length, int32_t from, char byte)
{
    for (int32_t i = from; i < length; ++i)
        if (text[i] == byte) return i;
    return -1;
}

// Where "bytes" begins, ignoring case; -1 when it is not there.
int32_t FindBytesUnit(const char* text, int32_t length)
{
    for (int32_t i = 0; i + 5 <= length; ++i)
        if (tova_ss_iequal_ss(text + i, 5, "bytes", 5)) return i;
    return -1;
}

}  // namespace

tova_bool TByteRange_Intersect(const TByteRange* a, const TByteRange* b, TByteRange* out_or_nil)
{
    // The overlap goes into a local first, so the callee has a real target even when the caller
    // passes none.
    TByteRange common{};
    const bool overlap = ::TScatterRange_Intersect(a, b, &common);
    if (out_or_nil) *out_or_nil = common;
    return overlap;
}

void TByteRange_Union(const TByteRange* a, const TByteRange* b, TByteRange* out) { ::TScatterRange_Union(a, b, out); }

int32_t TByteRange_Subtract(const TByteRange* a, const TByteRange* b, TByteRange out[2])
{
    return ::TScatterRange_Subtract(a, b, out);
}

// ---- Range lists -----------------------------------------------------------------------

tova_bool TByteRangeList_Init(TByteRangeList* list) { return TSpecList_Init(list, int32_t(sizeof(TByteRange))); }

void TByteRangeList_Tidy(TByteRangeList* list) { TMemNode_Done(&list->fBag.fNode); }

TByteRange TByteRangeList_Get(TByteRangeList* list, tova_pix entry)
{
    TByteRange range{};
    TBag_GetSpec(&list->fBag, entry, &range);
    return range;
}

void TByteRangeList_Clip(TByteRangeList* list, const TByteRange* range)
{
    tova_pix entry = list->fHead;
    while (entry) {
        // Taken before the entry may be removed, since its link goes with it.
        const tova_pix next = TList_Next(list, entry);
        const TByteRange item = TByteRangeList_Get(list, entry);
        TByteRange common{};
        if (TByteRange_Intersect(&item, range, &common))
            TBag_SetSpec(&list->fBag, entry, &common);
        else
            TList_RemoveItem(list, entry);
        entry = next;
    }
}

tova_bool TByteRangeList_Subtract(TByteRangeList* list, const TByteRange* range)
{
    tova_pix entry = list->fHead;
    while (entry) {
        // The successor is taken before a split adds a piece, so the new piece is not visited
        // again.
        const tova_pix next = TList_Next(list, entry);
        const TByteRange item = TByteRangeList_Get(list, entry);
        TByteRange pieces[2]{};
        const int32_t count = TByteRange_Subtract(&item, range, pieces);
        if (count == 0) {
            TList_RemoveItem(list, entry);
        } else {
            // The entry keeps the front piece and a second one goes right behind it, which holds
            // the ascending order: 0+100 minus 40+20 becomes 0+40 and 60+40. If the second cannot
            // be stored, this entry is already cut and later ones are untouched.
            TBag_SetSpec(&list->fBag, entry, &pieces[0]);
            if (count == 2 && !TSpecList_AddAfter(list, entry, &pieces[1])) return tova_false;
        }
        entry = next;
    }
    return tova_true;
}

tova_pix TByteRangeList_Insert(TByteRangeList* list, const TByteRange* range)
{
    const int32_t end = iTScatterRange_End(*range);
    // Walks from the back, so a range that belongs near the end is placed after few steps.
    tova_pix entry = TList_LastItem(list);
    while (entry) {
        const TByteRange item = TByteRangeList_Get(list, entry);
        // An entry that ends before the range begins is the one to insert after. The test is
        // strict, so an entry ending exactly at range->off counts as touching: 0+10 and 10+5 merge
        // into 0+15.
        if (iTScatterRange_End(item) < range->off) break;
        if (end >= item.off) {
            TByteRange merged{};
            TByteRange_Union(&item, range, &merged);
            TBag_SetSpec(&list->fBag, entry, &merged);
            return entry;
        }
        entry = TList_PrevItem(list, entry);
    }
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    // Here entry is nil when the list is empty or the range lies before every entry.
    return TSpecList_AddAfter(list, entry, range);
}

int32_t TByteRangeList_Total(TByteRangeList* list)
{
    // Summed in 64 bits and capped, since a few large lengths can pass INT32_MAX.
    int64_t total = 0;
    for (tova_pix entry = list->fHead; entry; entry = TList_Next(list, entry))
        total += TByteRangeList_Get(list, entry).len;
    return total > INT32_MAX ? INT32_MAX : int32_t(total);
}

// ---- Response headers ------------------------------------------------------------------

tova_bool TByteRange_FindHeader(const char* header, int32_t header_length, int32_t id, const char** out_value,
                                int32_t* out_length)
{
    *out_value = nullptr;
    *out_length = 0;
    if (!header || header_length <= 0) return tova_false;
    TInetHeaderCursor cursor{header, header_length, nullptr, 0, nullptr, 0};
    if (!tova_inet_find_http_headerX(&cursor, nullptr, id)) return tova_false;
    *out_value = cursor.fValue;
    *out_length = cursor.fValueLength;
    return tova_true;
}

tova_bool TByteRange_ContentHeader(const TContent* content, int32_t id, const char** out_value, int32_t* out_length)
{
    *out_value = nullptr;
    *out_length = 0;
    const TString header = content ? TContent_HTTPHeader(content) : TString{};
    // A content without a header string gives the same answer as one that lacks the header.
    if (!header) return tova_false;
    // Peeked, not held: the caller reads the value before anything allocates.
    const auto* text = static_cast<const char*>(tova_std_vhandle_lock(header));
    const int32_t length = TString_Length(header);
    const tova_bool found = TByteRange_FindHeader(text, length, id, out_value, out_length);
    tova_std_vhandle_unlock(header);
    return found;
}

int32_t TContentRange_Parse(const char* text, int32_t length, int32_t* out_first, int32_t* out_last,
                            int32_t* out_total)
{
    *out_first = *out_last = *out_total = -1;
    if (!text || length <= 0) return TOVA_E_NOTFOUND;
    const int32_t unit = FindBytesUnit(text, length);
    if (unit < 0) return TOVA_E_NOTFOUND;
    const int32_t from = unit + 5;
    const int32_t dash = IndexOf(text, length, from, '-');
    if (dash < 0) return TOVA_E_NOTFOUND;
    const int32_t slash = IndexOf(text, length, dash + 1, '/');
    if (slash < 0) return TOVA_E_NOTFOUND;
    // Parsed into locals and handed out together at the end, so a failure leaves all three outputs
    // at -1.
    int32_t first = 0;
    int32_t last = 0;
    // A first or last that is not a number ("*" of an unsatisfied range) has
    // no range to take.
    if (!ParseDecimal(text + from, dash - from, &first)) return TOVA_E_NOTFOUND;
    if (!ParseDecimal(text + dash + 1, slash - dash - 1, &last)) return TOVA_E_NOTFOUND;
    int32_t total = -1;
    // "*": the server does not know the length either.
    if (!ParseDecimal(text + slash + 1, length - slash - 1, &total)) total = -1;
    *out_first = first;
    *out_last = last;
    *out_total = total;
    return TOVA_E_OK;
}

int32_t TContentRange_Read(const TContent* content, int32_t* out_first, int32_t* out_last, int32_t* out_total)
{
    *out_first = *out_last = *out_total = -1;
    const char* value = nullptr;
    int32_t length = 0;
    if (!TByteRange_ContentHeader(content, TOVA_HPHDR_CONTENT_RANGE_ID, &value, &length)) return TOVA_E_NOTFOUND;
    return TContentRange_Parse(value, length, out_first, out_last, out_total);
}

int32_t TContentLength_Read(const TContent* content)
{
    const char* value = nullptr;
    int32_t length = 0;
    if (!TByteRange_ContentHeader(content, TOVA_HPHDR_CONTENT_LENGTH_ID, &value, &length)) return -1;
    int32_t number = -1;
    // A length of 0 is a real answer, which is why failure is -1.
    return ParseDecimal(value, length, &number) ? number : -1;
}

int32_t TAcceptRanges_IsNone(const TContent* content, tova_bool* out_none)
{
    *out_none = tova_false;
    const char* value = nullptr;
    int32_t length = 0;
    if (!TByteRange_ContentHeader(content, TOVA_HPHDR_ACCEPT_RANGES_ID, &value, &length)) return TOVA_E_NOTFOUND;
    // The whole trimmed value has to be the word: "None" counts, "bytes, none" does not.
    tova_ss_strip(&value, &length);
    *out_none = tova_ss_iequal_ss(value, length, "none", 4);
    return TOVA_E_OK;
}

int32_t TValidatorDate_Read(const TContent* content, TString* out_string)
{
    *out_string = TString{};
    constexpr int32_t kIds[] = {TOVA_HPHDR_LAST_MODIFIED_ID, TOVA_HPHDR_DATE_ID};
    for (const int32_t id : kIds) {
        const char* value = nullptr;
        int32_t length = 0;
        // An empty or overlong value is passed over for the next header. The cap also keeps the
        // copy below inside its buffer.
        if (!TByteRange_ContentHeader(content, id, &value, &length) || length < 1 || length > kValidatorMax) continue;
        // Copied out first: the string's allocation may move the header.
        char copy[kValidatorMax];
        tova_mem_copy(copy, value, length);
        TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
        *out_string = String_NewSS(copy, length);
        // Lack of memory ends the search here; it does not move on to the next header.
        return *out_string ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    TTimeStamp now{};
    if (!tova_time_current(&now)) return TOVA_E_NOTFOUND;
    TTimeFields fields{};
    tova_time_utcdate(&now, &fields);
    char formatted[64];
    const int32_t n = tova_time_format(formatted, int32_t(sizeof formatted), "%a, %d %b %Y %H:%M:%S GMT", &fields);
    if (n <= 0) return TOVA_E_NOTFOUND;
    TovaMemoryFromScope from(TOVA_MEMFROM_NSPLUGIN_PLUGIN);
    *out_string = String_NewSS(formatted, n);
    return *out_string ? TOVA_E_OK : TOVA_E_NOMEM;
}

}  // namespace tova2
