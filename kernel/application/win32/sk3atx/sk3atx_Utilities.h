// Host layer: the Shift_JIS character and token helpers, path splitting,
// decimal parsing and the telephone-link test shared by the host layer and
// the operator glue. Texts are CP932 bytes, zero-terminated.
#pragma once

#include "sk3atx_Text.h"
#include "tova/libtova/tova_base.h"

// A character code: a single byte, or lead byte * 256 + trail byte.
using TMBChar = uint16_t;

int32_t MBChar_InList(TMBChar code, const TMBChar* list);
int32_t MBChar_IsDoubleByte(TMBChar code);
int32_t MBText_IsTrailByteAt(const char* text, int32_t index);
int32_t MBText_IsDoubleByteAt(const char* text, int32_t index);
TMBChar MBText_FirstChar(const char* text);
TMBChar MBText_CharAt(const char* text, int32_t index);
// Appends the character and a NUL to the zero-terminated buffer, which must
// have room for them; the bytes appended (0 for none or code 0).
int32_t MBText_AppendChar(char* buffer, TMBChar code);
// Nil `set`: space, 0xA0, tab, the full-width space, LF, CR and 0x1A.
const char* MBText_SkipSet(const char* text, const TMBChar* set);
// The token after the leading delimiters into `out` (false without memory);
// `*rest` receives the delimiter that ends it, or the end.
bool MBText_Token(TKernelText* out, const char* text, const TMBChar* set, const char** rest);

int32_t MBString_IsTrailByteAt(const TKernelText* string, int32_t index);
int32_t MBString_IsDoubleByteAt(const TKernelText* string, int32_t index);
TMBChar MBString_CharAt(const TKernelText* string, int32_t index);
// Removes the first character and answers its code (0 when empty).
TMBChar MBString_PopChar(TKernelText* string);
// The next token into `out`; the string keeps what follows it.
bool MBString_Token(TKernelText* out, TKernelText* string, const TMBChar* set);

// The text after "://" and one "/" right after it; the text itself when
// there is no "://".
const char* URL_StripScheme(const char* url);

// Paths with "/" or "\" separators and a drive ":"; each result replaces
// what `out` held (false without memory).
bool PathDirectory(const char* path, TKernelText* out);
bool PathTitle(const char* path, TKernelText* out);
bool PathExtension(const char* path, TKernelText* out);
bool PathFileName(const char* path, TKernelText* out);

// 1 and `*out` on success; "," is skipped. See the source for the limits.
int32_t ParseUnsignedDecimal(const char* text, uint32_t* out);
int32_t ParseSignedDecimal(const char* text, int32_t* out);

// 1 when the link text is a callable telephone number ("tel:", bare, or
// "tel-av:" with `allowAV`); `check` is handed to the telephone-URL parse.
int32_t Glue_IsTelLink(const char* text, int32_t length, int32_t check, int32_t allowAV);
