// Byte ranges of the PDF viewer's ranged download: arithmetic on ranges and
// on sorted range lists, and the readers of the response headers that ranged
// fetching depends on (Content-Range, Content-Length, Accept-Ranges and the
// validator date).
#pragma once

#include "tova/libtova/tova_base.h"
#include "tova/libtova/coll/tova_coll_list.h"
#include "tova/libtova/string/tova_string.h"

#include "kernel/tova/noredist/pdf/range/tova_scatter_range.h"

namespace tova2 {

struct TContent;

// {off, len}: covers off up to, not including, off + len. The record and
// its arithmetic are those of the first line's sparse store.
using TByteRange = ::TScatterRange;
// A length that means "up to the end of the document".
inline constexpr int32_t TOVA_INT_MAX = ::TOVA_SCTRANGE_TO_END;

// 1 when they overlap, the overlap in out (when given), (0, 0) otherwise.
tova_bool TByteRange_Intersect(const TByteRange* a, const TByteRange* b, TByteRange* out_or_nil);
void TByteRange_Union(const TByteRange* a, const TByteRange* b, TByteRange* out);
// a - b: the piece before b, then the piece after it; their number.
int32_t TByteRange_Subtract(const TByteRange* a, const TByteRange* b, TByteRange out[2]);

// A list of TByteRange entries in ascending order of offset.
using TByteRangeList = TSpecList;
tova_bool TByteRangeList_Init(TByteRangeList* list);
void TByteRangeList_Tidy(TByteRangeList* list);
TByteRange TByteRangeList_Get(TByteRangeList* list, tova_pix entry);
// Every entry becomes its overlap with the range; those without one go.
void TByteRangeList_Clip(TByteRangeList* list, const TByteRange* range);
// Every entry minus the range; 0 when a split piece cannot be stored.
tova_bool TByteRangeList_Subtract(TByteRangeList* list, const TByteRange* range);
// Merges the range into the entry it reaches or touches, or inserts it in
// order; the entry that holds it, nil without memory.
tova_pix TByteRangeList_Insert(TByteRangeList* list, const TByteRange* range);
int32_t TByteRangeList_Total(TByteRangeList* list);

// "bytes first-last/total": 0, or -5 when "bytes" or a separator is missing
// or a number is not one.
int32_t TContentRange_Parse(const char* text, int32_t length, int32_t* out_first, int32_t* out_last,
                            int32_t* out_total);
// The same over the content's "Content-Range:"; -5 without one.
int32_t TContentRange_Read(const TContent* content, int32_t* out_first, int32_t* out_last, int32_t* out_total);
// "Content-Length:" as a number; -1 absent, empty or not wholly a number.
int32_t TContentLength_Read(const TContent* content);
// Whether "Accept-Ranges:" says "none"; -5 without the header.
int32_t TAcceptRanges_IsNone(const TContent* content, tova_bool* out_none);
// The validator sent back with range requests: Last-Modified, else Date
// (each only when 1 to 128 bytes long), else the current UTC time. 0, -5
// when the clock cannot be read, -6 when the string cannot be made.
int32_t TValidatorDate_Read(const TContent* content, TString* out_string);

// The value of a response header of the kernel's header table (50
// Content-Range, 47 Content-Length, 31 Accept-Ranges, 53 Last-Modified, 2
// Date) in a raw header block; 0 when it is not there.
tova_bool TByteRange_FindHeader(const char* header, int32_t header_length, int32_t id, const char** out_value,
                                int32_t* out_length);
// The same over a content's response; the value stays valid while the
// content's header string does not move (no allocation in between).
tova_bool TByteRange_ContentHeader(const TContent* content, int32_t id, const char** out_value, int32_t* out_length);

inline constexpr int32_t TOVA_HPHDR_ACCEPT_RANGES_ID = 31;
inline constexpr int32_t TOVA_HPHDR_CONTENT_LENGTH_ID = 47;
inline constexpr int32_t TOVA_HPHDR_CONTENT_RANGE_ID = 50;
inline constexpr int32_t TOVA_HPHDR_LAST_MODIFIED_ID = 53;
inline constexpr int32_t TOVA_HPHDR_DATE_ID = 2;

}  // namespace tova2
