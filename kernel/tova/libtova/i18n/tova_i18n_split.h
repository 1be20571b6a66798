// Text splitting by character set: the split cursor cut at a character, a
// string, a set of characters, a character class or after n characters, with
// the delimiter brought into the text's set first.
//
// Flags: 1 drops the delimiter, 2 leaves it with the token, otherwise it
// starts the rest; 0x10 ignores case; 0x20 consumes an incomplete character at
// the end (it stays in the rest otherwise); 8 turns the set and class walks
// into "stop at the first character that matches". An ISO-2022 text id makes
// every search give the whole rest as the token and answer false.
#pragma once

#include "tova/libtova/i18n/tova_i18n_mbtext.h"

enum : int32_t {
    TOVA_CHARSPLIT_DROP = 0x1,
    TOVA_CHARSPLIT_WITH_TOKEN = 0x2,
    TOVA_CHARSPLIT_WITH_REST = 0x4,
    TOVA_CHARSPLIT_STOP_AT_MATCH = 0x8,
    TOVA_CHARSPLIT_NOCASE = 0x10,
    TOVA_CHARSPLIT_EAT_INCOMPLETE = 0x20,
};

using TCharSetClassifier = int32_t (*)(const TCharSetChar* ch);

tova_bool CharSet_SplitRest(TSplitCursor* cursor, int32_t id, int32_t mode, int32_t* out_chars);
tova_bool CharSet_SplitAtChar(TSplitCursor* cursor, int32_t text_id, const char* ch, int32_t ch_length,
                              int32_t ch_id, int32_t* out_chars, int32_t flags);
int32_t CharSet_SplitAtCharValue(TSplitCursor* cursor, int32_t value, int32_t id, int32_t mode,
                                 tova_bool ignore_case);
tova_bool CharSet_SplitAtString(TSplitCursor* cursor, int32_t text_id, const char* pattern, int32_t pattern_length,
                                int32_t pattern_id, int32_t* out_chars, int32_t flags);
int32_t CharSet_SplitAtStringCS(TSplitCursor* cursor, const char* pattern, int32_t id, int32_t mode,
                                tova_bool ignore_case);
tova_bool CharSet_SplitAtCharSet(TSplitCursor* cursor, int32_t text_id, const char* set, int32_t set_length,
                                 int32_t set_id, TCharSetClassifier classifier, int32_t* out_chars, int32_t flags);
tova_bool CharSet_SplitAtClass(TSplitCursor* cursor, int32_t id, TCharSetClassifier classifier, int32_t* out_chars,
                               int32_t flags);
int32_t CharSet_SplitNChars(TSplitCursor* cursor, int32_t n, int32_t id);
// The pattern in the text's set: the span is the pattern itself or a block
// the caller frees with tova_std_memory_free (*out_block, nil when none).
// False only when memory runs out.
tova_bool CharSet_PatternToCharSet(TTextSlice* out_span, const char* pattern, int32_t length, int32_t text_id,
                                   int32_t pattern_id, void** out_block);
