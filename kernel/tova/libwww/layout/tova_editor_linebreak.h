// Line wrapping: the line-breaking classes of characters and the break
// opportunities between them, with the handset's Japanese rules (no line
// begins with closing punctuation or small kana, none ends with opening
// punctuation).
//
// The Japanese rules are kept as Shift_JIS code lists; text of the other
// Japanese encodings is classified by character, after conversion of that
// one character, never by its own bytes.
#pragma once

#include "tova/libtova/tova_base.h"

enum : int32_t {
    TOVA_EDITOR_BREAKCLASS_START = 0,       // nothing placed yet on the line
    TOVA_EDITOR_BREAKCLASS_SPACE = 1,
    TOVA_EDITOR_BREAKCLASS_NARROW = 2,
    TOVA_EDITOR_BREAKCLASS_NARROW_NOEND = 3,    // opening punctuation; also after an inline's start edge
    TOVA_EDITOR_BREAKCLASS_NARROW_NOSTART = 4,  // closing punctuation; also after a glued end edge
    TOVA_EDITOR_BREAKCLASS_WIDE = 5,
    TOVA_EDITOR_BREAKCLASS_WIDE_NOEND = 6,
    TOVA_EDITOR_BREAKCLASS_WIDE_NOSTART = 7,
    TOVA_EDITOR_BREAKCLASS_ATOMIC = 8,  // after an atomic inline, a break-point edge, a float mark or a marker
};

// What the classes of a paragraph's text depend on.
struct TPageEditorBreakRules {
    int32_t fCharset;        // of the text
    tova_bool fKinsoku;      // the Japanese rules apply (pane option)
    tova_bool fWordWrap;     // Latin words stay whole
    tova_bool fBreakAnywhere;
    tova_bool fNowrap;
    tova_bool fPreserveSpaces;
    tova_bool fNoBreakText;  // a text of variant 1: no opportunity inside it
};

// The Japanese class of one character of a Japanese encoding: 1 may not
// begin a line, 2 may not end one, 0 neither (and 0 for other encodings).
int32_t TPageEditor_JapaneseBreakClass(int32_t charset, const uint8_t* bytes, int32_t length);
// Whether a character of that length is wide (double-width) in the charset.
tova_bool TPageEditor_IsWideCharacter(int32_t charset, const uint8_t* bytes, int32_t length);
// The class of one character (newlines are the caller's: they end the line).
int32_t TPageEditor_CharacterBreakClass(const TPageEditorBreakRules* rules, const uint8_t* bytes, int32_t length);
// Whether a line may end between a character of class `previous` and one of
// class `next` (classes 2 to 7 for `next`).
tova_bool TPageEditor_BreakBetween(const TPageEditorBreakRules* rules, int32_t previous, int32_t next);
// Whether a space after a character of class `previous` is a break
// opportunity (the line may end at it, dropping it); after opening
// punctuation it belongs to the following word instead.
tova_bool TPageEditor_BreaksAtSpace(const TPageEditorBreakRules* rules, int32_t previous);
