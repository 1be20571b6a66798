// The text rules of both kernel lines' snippet cards: how a card's texts
// are cleaned and escaped for its pages, the one-byte form of a full-width
// dial character, and where the header page's two lines of text end.
// Texts are Shift_JIS bytes; nothing here allocates.
#pragma once

#include <cstdint>

// At most `limit` bytes of the text (of `length` bytes), into `out` when
// given; the length. A two-byte character is copied whole when two bytes of
// room are left, a printable byte is copied, any other byte becomes a blank.
// A CR LF: mode 0 one blank, 1 "<BR>" (counted as two bytes), 2 kept.
int32_t BREKUtil_ClipaClean(const uint8_t* text, int32_t length, int32_t limit, int32_t mode, char* out);
// The text with its markup characters as references, wrapped in <PRE> and
// </PRE> when `pre`, into `out` (room for six bytes a byte, 11 more and a
// NUL); the length. *changed: a character was replaced or, with `pre`, the
// text holds two blanks or two tabs in a row.
int32_t BREKUtil_ClipaEscape(const char* text, int32_t length, bool pre, char* out, bool* changed);
// The one-byte form of the full-width dial character at `at` (0-9 # * + - ( ) . and
// the full-width blank), 0 for any other.
char BREKUtil_ClipaWideDialChar(const uint8_t* at, const uint8_t* end);
// The 40 bytes of the header text shown as two lines of 20 columns: the
// length to keep so that no two-byte character is split by a line's end.
int32_t BREKUtil_ClipaFitTwoLines(const char* text, int32_t length);

// One "Name: value" line of a card's text record: the name is the text
// before the first ": ", the value the rest of the line; a line without
// ": " is all name (value nil).
struct TBREKClipaLine {
    const char* fName;
    int32_t fNameLength;
    const char* fValue;
    int32_t fValueLength;
};
// The line from *at up to its CR LF, *at and *remaining moved past it;
// false at the end or on a last line without CR LF.
bool BREKUtil_ClipaReadLine(const char** at, int32_t* remaining, TBREKClipaLine* line);
