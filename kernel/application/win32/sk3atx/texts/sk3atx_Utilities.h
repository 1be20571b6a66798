// Host layer: the Shift_JIS character and token helpers, path splitting,
// decimal parsing, the telephone-link test and the URL and header-date helpers
// shared by the host layer and the operator glue. Texts are CP932 bytes,
// zero-terminated.
#pragma once

#include "application/win32/sk3atx/texts/sk3atx_Text.h"
#include "tova/libinet/util/tova_inet_urlobject.h"
#include "tova/libtova/clib/tova_clib_time.h"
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
// The same marks as offsets into `path`, for cutting it in place: where its
// file name starts, and the "." of its extension (its length without one).
int32_t PathFileNameAt(const char* path);
int32_t PathExtensionAt(const char* path);

// 1 and `*out` on success; "," is skipped. See the source for the limits.
int32_t ParseUnsignedDecimal(const char* text, uint32_t* out);
int32_t ParseSignedDecimal(const char* text, int32_t* out);

// 1 when the link text is a callable telephone number ("tel:", bare, or
// "tel-av:" with `allowAV`); `check` is handed to the telephone-URL parse.
int32_t Glue_IsTelLink(const char* text, int32_t length, int32_t check, int32_t allowAV);

// The "date:" field of an HTTP header block as UTC date fields: TOVA_E_OK,
// TOVA_E_NOTFOUND without the field, TOVA_E_INVAL when it holds no date.
int32_t HTTPHeader_FindDate(const char* headers, int32_t length, TDate* out);
// A new URL object over the fixed string's text, made for a secure page when
// `base` was (nil base: the URL alone); nil on failure. Free it with
// TURLObject_Delete.
TURLObject* URL_FromFixedString(const TURLObject* base, TFixedString text);
// Resolves `relative` against the base URL text under the scheme registry
// `base` and copies at most `size` - 1 bytes and a NUL into `buffer`: the
// full length of the absolute URL, -6 when the base text cannot be stored, or
// the resolver's error (nothing written then).
int32_t URL_ResolveToBuffer(const URLSchemeInfo* base, const char* text, int32_t length, const char* relative,
                            int32_t relative_length, char* buffer, int32_t size);
// An empty URL object; its release drops the URL it holds.
void URLObject_Initialize(TURLObject* object);
void URLObject_Finalize(TURLObject* object);
