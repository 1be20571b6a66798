// Splitting: cutting a slice at a delimiter, front to back or back to front.
//
// The caller sets `fRest` to the whole text; each split reads `fRest` and
// writes both fields. Forward splits leave the piece cut off in `fToken` and
// what follows in `fRest`; backward splits leave the tail after the last
// delimiter in `fToken` and the head before it in `fRest`. Nothing is copied
// and nothing outside `fRest` is read.
#pragma once

#include "tova/libtova/clib/tova_clib_slice.h"

struct TSplitCursor {
    TTextSlice fRest;
    TTextSlice fToken;
};

// Cut modes: where the delimiter goes.
enum : int32_t {
    TOVA_SPLIT_DROP = 1,        // dropped
    TOVA_SPLIT_WITH_TOKEN = 2,  // stays with the token
    TOVA_SPLIT_WITH_REST = 3,   // stays with the rest
};

// A byte predicate: non-zero accepts the byte.
using tova_split_fn = tova_bool (*)(uint8_t byte);

// Front to back; each answers whether a delimiter was found. Without one the
// token is the whole text and the rest is empty.
tova_bool tova_split_at_char(TSplitCursor* cursor, uint8_t byte, int32_t mode);
tova_bool tova_split_at_ichar(TSplitCursor* cursor, uint8_t byte, int32_t mode);
tova_bool tova_split_at_chars(TSplitCursor* cursor, const char* set, int32_t mode);
tova_bool tova_split_at_not_chars(TSplitCursor* cursor, const char* set, int32_t mode);
tova_bool tova_split_at_ctype(TSplitCursor* cursor, uint32_t mask, int32_t mode);
tova_bool tova_split_at_not_ctype(TSplitCursor* cursor, uint32_t mask, int32_t mode);
tova_bool tova_split_at_ctype_or_chars(TSplitCursor* cursor, uint32_t mask, int32_t mode, const char* set);
tova_bool tova_split_at_not_ctype_nor_chars(TSplitCursor* cursor, uint32_t mask, int32_t mode, const char* set);
tova_bool tova_split_at_fn(TSplitCursor* cursor, tova_split_fn predicate, int32_t mode);
tova_bool tova_split_at_not_fn(TSplitCursor* cursor, tova_split_fn predicate, int32_t mode);
// The first occurrence of a pattern shorter than 256 bytes.
tova_bool tova_split_at_cs(TSplitCursor* cursor, const char* pattern, int32_t mode);
tova_bool tova_split_at_ics(TSplitCursor* cursor, const char* pattern, int32_t mode);
// The first CR or LF; CR LF is one delimiter.
tova_bool tova_split_at_eol(TSplitCursor* cursor, int32_t mode);

// Token splits: skip leading delimiters, then take the token; the delimiter
// that ends it stays at the start of the rest. False when only delimiters
// remain (the rest is then emptied and the token left as it was).
tova_bool tova_split_token_ctype(TSplitCursor* cursor, uint32_t mask);
tova_bool tova_split_token_not_ctype(TSplitCursor* cursor, uint32_t mask);
tova_bool tova_split_token_cs(TSplitCursor* cursor, const char* set);
tova_bool tova_split_token_not_cs(TSplitCursor* cursor, const char* set);
tova_bool tova_split_token_fn(TSplitCursor* cursor, tova_split_fn predicate);
tova_bool tova_split_token_not_fn(TSplitCursor* cursor, tova_split_fn predicate);

// Back to front: the last delimiter. Without one the head is empty and the
// token is the whole text.
tova_bool tova_rsplit_at_char(TSplitCursor* cursor, uint8_t byte, int32_t mode);
tova_bool tova_rsplit_at_ichar(TSplitCursor* cursor, uint8_t byte, int32_t mode);
tova_bool tova_rsplit_at_ctype(TSplitCursor* cursor, uint32_t mask, int32_t mode);
tova_bool tova_rsplit_at_not_ctype(TSplitCursor* cursor, uint32_t mask, int32_t mode);
tova_bool tova_rsplit_at_fn(TSplitCursor* cursor, tova_split_fn predicate, int32_t mode);
tova_bool tova_rsplit_at_not_fn(TSplitCursor* cursor, tova_split_fn predicate, int32_t mode);

// The two cuts, for splits of other modules: `at` is the delimiter's offset
// in `fRest` (the end, or for a backward cut the start, when none was found)
// and `length` its length (0 when none was found).
tova_bool tova_split_cut(TSplitCursor* cursor, int32_t at, tova_bool found, int32_t length, int32_t mode);
tova_bool tova_rsplit_cut(TSplitCursor* cursor, int32_t at, tova_bool found, int32_t length, int32_t mode);
