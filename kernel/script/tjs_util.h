// Text utilities of the engine shared by the lexer, the interpreter's messages
// and the built-ins: white space by character set, character codes, and the
// run-time message formatter.
#pragma once

#include <cstdint>

#include "script/tjs_core.h"
#include "script/tjs_value.h"

// Byte length of the white space at text (ASCII tab, VT, FF and space, the
// full-width spaces of Shift_JIS and EUC-JP, the Unicode spaces of UTF-8 and,
// through the character's code, of every other set); 0 when none. CR and LF
// are never white space here.
int32_t JSUtil_IsSpace(const char* text, int32_t length, int32_t charset);
// The same as the BREK08-2nd handsets' lexer knows it: the spaces of
// Shift_JIS, EUC-JP and UTF-8 only, no other set's by its code.
int32_t JSUtil_IsSpaceOlder(const char* text, int32_t length, int32_t charset);
// Moves the cursor past white space (older: as JSUtil_IsSpaceOlder knows it); the bytes skipped.
int32_t JSUtil_SkipSpace(const char** cursor, int32_t* length, int32_t charset, bool older = false);

// Byte length (1 or 2) of the first character and its code, its bytes taken
// big-endian; an empty text gives 0 and code 0.
int32_t JSUtil_CharCode(const char* text, int32_t length, int32_t charset, uint32_t* code);

// Copies `format` with one directive replaced: "%F" the text of the fixed
// string `argument`, "%d" the integer, "%s" the NUL-terminated text, "%%" a
// percent sign; any other directive gives nothing. After that replacement the
// next "%" ends the text. With a nil buffer the length needed; else the length
// written (NUL-terminated), or 0 when the text did not fit; a replacement that
// does not fit is left out and ends the text.
int32_t JSUtil_FormatMessage(char* buffer, int32_t size, const char* format, uintptr_t argument);

// escape and unescape of a text in its character set: a new script string, nil when short.
// The coders' strings may hold NUL bytes (unescape of "%00"): their length
// comes back in *out_length, when asked, and not from the text.
TJSString JSUtil_Escape(const char* text, int32_t length, int32_t charset, int32_t* out_length = nullptr);
TJSString JSUtil_Unescape(const char* text, int32_t length, int32_t charset, int32_t* out_length = nullptr);

// Which single-byte characters the URI coders keep as they are.
using JSUtil_URIKeep = bool (*)(uint8_t c);
enum : int32_t { kJSUtil_URIOk = 0, kJSUtil_URINoMemory = -6, kJSUtil_URIMalformed = -8 };
// Into *out a new script string (only with kJSUtil_URIOk).
int32_t JSUtil_EncodeURI(const char* text, int32_t length, int32_t charset, JSUtil_URIKeep keep, TJSString* out,
                         int32_t* out_length = nullptr);
int32_t JSUtil_DecodeURI(const char* text, int32_t length, int32_t charset, JSUtil_URIKeep reserved, TJSString* out,
                         int32_t* out_length = nullptr);
