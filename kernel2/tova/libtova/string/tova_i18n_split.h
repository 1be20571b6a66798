// Cutting texts at characters of their own character set.
//
// The cuts of tova_clib_split.h work on bytes; these work on the characters
// of any set but the ISO-2022 ones, over the same cut state, so that a
// delimiter byte inside a double-byte character never cuts it, a delimiter
// given in another set is converted first, and ignoring case also folds
// full-width letters. Plain Western texts with plain delimiters go to the
// byte cuts.
//
// Flags: TOVA_I18N_CUT_DROP gives cut mode 1, else TOVA_I18N_CUT_WITH_TOKEN
// mode 2, else mode 3; TOVA_I18N_CUT_IGNORE_CASE; TOVA_I18N_CUT_TAKE_TAIL
// takes a character the text ends inside into the piece (without it the
// piece stops before it and it stays in the rest); TOVA_I18N_CUT_AT_MEMBER
// (set and class cuts) cuts at a member rather than at a non-member.
//
// Every cut reports the characters of the piece (invalid sequences count as
// one each, a character the text ends inside not at all), and in mode 2 those
// of the match too. An ISO-2022 text is never
// cut: that is reported, the piece is the whole text and nothing is found.
#pragma once

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/string/tova_clib_split.h"

namespace tova2 {

enum : int32_t {
    TOVA_I18N_CUT_DROP = 0x01,
    TOVA_I18N_CUT_WITH_TOKEN = 0x02,
    TOVA_I18N_CUT_AT_MEMBER = 0x08,
    TOVA_I18N_CUT_IGNORE_CASE = 0x10,
    TOVA_I18N_CUT_TAKE_TAIL = 0x20,
};

// Non-zero accepts the character.
using TCharSetClassifier = tova_bool (*)(const TI18NChar* ch);

// At the first occurrence of one character (its bytes in `char_set`); true when found.
tova_bool CharSet_CutAtChar(tova_slice* cut, int32_t text_set, const char* ch, int32_t ch_length, int32_t char_set,
                            int32_t* out_count, int32_t flags);
// At the first occurrence of a string. A string that loses characters on its
// way into the text's set is found nowhere.
tova_bool CharSet_CutAtSS(tova_slice* cut, int32_t text_set, const char* string, int32_t length, int32_t string_set,
                          int32_t* out_count, int32_t flags);
// At the first character that is in the set string or that the classifier
// accepts (TOVA_I18N_CUT_AT_MEMBER); without that flag at
// the first character that is not in it or that the classifier rejects.
tova_bool CharSet_CutAtCharsOf(tova_slice* cut, int32_t text_set, const char* set, int32_t set_length,
                               int32_t set_set, TCharSetClassifier classifier, int32_t* out_count, int32_t flags);
// At the first valid character the classifier accepts (TOVA_I18N_CUT_AT_MEMBER)
// or rejects.
tova_bool CharSet_CutAtClass(tova_slice* cut, int32_t text_set, TCharSetClassifier classifier, int32_t* out_count,
                             int32_t flags);
// At a character given by its code, in mode 1 to 3; the count, or -1 when not found.
int32_t CharSet_CutAtCode(tova_slice* cut, uint32_t code, int32_t text_set, int32_t mode, tova_bool ignore_case);
// At a string in the text's own set; an empty string cuts an empty piece at
// the start (0). The count, or -1 when not found.
int32_t CharSet_CutAtCString(tova_slice* cut, const char* string, int32_t text_set, int32_t mode,
                             tova_bool ignore_case);
// Cuts the first n characters; answers how many were cut.
int32_t CharSet_CutCharsCount(tova_slice* cut, int32_t n, int32_t text_set);
// The string in the text's set: as it is when the sets are equal, or when the
// text's set keeps ASCII and the string is US-ASCII or printable 7-bit text;
// otherwise converted into a block from tova_std_memory_alloc that goes to
// *out_block for the caller to free (nil when none was needed). False only
// when that block cannot be had.
tova_bool CharSet_PrepareSS(const char** io_string, int32_t* io_length, int32_t text_set, int32_t string_set,
                            char** out_block);

}  // namespace tova2
