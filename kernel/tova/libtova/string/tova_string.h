// Strings: the kernel's growable NUL-terminated texts in vhandles.
//
// Texts are bytes in whatever character set the caller keeps. Building a text
// piece by piece goes through a write cookie, which keeps the string locked
// and grows it in steps of at least 504 bytes, then shrinks it to fit when
// closed. Suffixes name the text argument: SS pointer and length, CS
// NUL-terminated, TS another string, FS a fixed string.
#pragma once

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/tank/tova_memory.h"

// A vhandle whose block holds the text and a NUL; the block's usable size is
// the capacity.
using TString = tova_vhandle;

// An open cookie's string holds one extra lock, so `fText` stays valid until
// the cookie is closed; nothing else may resize the string meanwhile.
struct TStringCookie {
    char* fText;
    int32_t fOffset;  // text bytes before the write position
};

// ---- Creation: nil when memory runs out ------------------------------------------------
// A nil text gives `length` + 1 zero bytes: an empty text with that capacity.
[[nodiscard]] TString String_NewSSCase(const char* text, int32_t length, tova_bool lower);
[[nodiscard]] TString String_NewSS(const char* text, int32_t length);
[[nodiscard]] TString String_NewCS(const char* text);
[[nodiscard]] TString String_NewTS(TString string);
// Frees a field's string, if it holds one, and leaves the field nil.
inline void String_Release(TString* field)
{
    if (*field)
        tova_std_vhandle_free(*field);
    *field = tova_vhandle_nil;
}
// The text converted from `charset` into the archetype set of its language
// set, which is stored through `out_archetype` when given. Nil when memory
// runs out, when the set has no language set, or when no character-set
// services are registered (tova_string_charset.h).
[[nodiscard]] TString String_NewConvertedSS(const char* text, int32_t length, int32_t charset, int32_t* out_archetype);

// ---- Whole-text operations -------------------------------------------------------------
// The string, or nil with the old text kept when it cannot be resized.
[[nodiscard]] TString TString_SetSS(TString string, const char* text, int32_t length);
[[nodiscard]] TString TString_SetCS(TString string, const char* text);
[[nodiscard]] TString TString_SetTS(TString string, TString other);

int32_t TString_Length(TString string);
int32_t TString_Hash(TString string);
tova_bool TString_IsBlank(TString string);
tova_bool TString_IsEqualSS(TString string, const char* text, int32_t length);
tova_bool TString_IsEqualCS(TString string, const char* text);
tova_bool TString_IsEqualTS(TString string, TString other);
tova_bool TString_IsIEqualSS(TString string, const char* text, int32_t length);
tova_bool TString_IsIEqualCS(TString string, const char* text);
tova_bool TString_IsIEqualTS(TString string, TString other);

// How a string is held and read for its view, THeldText (tova_fixedstring.h).
struct TStringKind {
    using Handle = TString;
    static const char* Lock(TString s) { return static_cast<const char*>(tova_std_vhandle_lock(s)); }
    static void Unlock(TString s) { tova_std_vhandle_unlock(s); }
    static int32_t Length(TString s) { return TString_Length(s); }
};
using TStringText = THeldText<TStringKind>;

// Removes up to `count` bytes at `position`; returns the bytes removed.
int32_t TString_Delete(TString string, int32_t position, int32_t count);
// False, with nothing changed, when `position` lies outside 0 to the length.
[[nodiscard]] tova_bool TString_InsertSS(TString string, int32_t position, const char* text, int32_t length);
// Removes every occurrence of the byte; returns how many.
int32_t TString_RemoveChar(TString string, uint8_t byte);
[[nodiscard]] tova_bool TString_AppendSS(TString string, const char* text, int32_t length);
[[nodiscard]] tova_bool TString_AppendCS(TString string, const char* text);
[[nodiscard]] tova_bool TString_AppendTS(TString string, TString other);
[[nodiscard]] tova_bool TString_AppendFS(TString string, TFixedString fixed);

// ---- Cookies ---------------------------------------------------------------------------
void TStringCookie_Open(TString string, TStringCookie* cookie);
// Terminates, unlocks and shrinks the string to fit; returns the length.
int32_t TStringCookie_Close(TString string, TStringCookie* cookie);
// Room for `n` more bytes and the NUL. On failure the cookie stays valid.
[[nodiscard]] tova_bool TStringCookie_Reserve(TString string, TStringCookie* cookie, int32_t n);

// Appenders: false, with the text so far and the cookie unchanged, when the
// string cannot grow.
//
// The caller's writer is called (argument, nil) to measure and
// (argument, buffer) to write; both must give the same count.
using TStringFormatProc = int32_t (*)(void* argument, char* buffer);
[[nodiscard]] tova_bool TStringCookie_AppendFormatted(TString string, TStringCookie* cookie, TStringFormatProc proc,
                                        void* argument);
[[nodiscard]] tova_bool TStringCookie_AppendInt(TString string, TStringCookie* cookie, int32_t value);
[[nodiscard]] tova_bool TStringCookie_AppendChar(TString string, TStringCookie* cookie, uint8_t byte);
[[nodiscard]] tova_bool TStringCookie_AppendSS(TString string, TStringCookie* cookie, const char* text, int32_t length);
[[nodiscard]] tova_bool TStringCookie_AppendCS(TString string, TStringCookie* cookie, const char* text);
[[nodiscard]] tova_bool TStringCookie_AppendTS(TString string, TStringCookie* cookie, TString other);
[[nodiscard]] tova_bool TStringCookie_AppendFS(TString string, TStringCookie* cookie, TFixedString fixed);
// Every run of white space as one blank; with `trim` the ends go first, and a
// non-empty text of white space only gives one blank.
[[nodiscard]] tova_bool TStringCookie_AppendCollapsedSS(TString string, TStringCookie* cookie, const char* text, int32_t length,
                                          tova_bool trim);
[[nodiscard]] tova_bool TStringCookie_AppendRadix(TString string, TStringCookie* cookie, uint32_t number, int32_t radix,
                                    uint8_t pad, int32_t width, tova_bool upper);
// Keeps letters, digits and - _ . ! ~ * ' ( ); every other byte as %hh.
[[nodiscard]] tova_bool TStringCookie_AppendEscapedSS(TString string, TStringCookie* cookie, const char* text, int32_t length,
                                        tova_bool upper);
// Keeps letters, digits and - . _ ~; every other byte as %hh.
[[nodiscard]] tova_bool TStringCookie_AppendStrictEscapedSS(TString string, TStringCookie* cookie, const char* text,
                                              int32_t length, tova_bool upper);
[[nodiscard]] tova_bool TStringCookie_AppendUnescapedSS(TString string, TStringCookie* cookie, const char* text, int32_t length);
[[nodiscard]] tova_bool TStringCookie_AppendHexSS(TString string, TStringCookie* cookie, const void* bytes, int32_t count,
                                    tova_bool upper);
// The text converted from the source set to the target set, in chunks of
// whole characters that each convert to at most about 100 KB; the bytes
// appended are stored through `out_appended` when given (also on failure).
// False when no character-set services are registered.
[[nodiscard]] tova_bool TStringCookie_AppendConvertedSS(TString string, TStringCookie* cookie, const char* text, int32_t length,
                                          int32_t target, int32_t source, int32_t* out_appended);
// The same over another string's text (which may be the cookie's own string).
[[nodiscard]] tova_bool TStringCookie_AppendEscapedTS(TString string, TStringCookie* cookie, TString other, tova_bool upper);
[[nodiscard]] tova_bool TStringCookie_AppendStrictEscapedTS(TString string, TStringCookie* cookie, TString other,
                                              tova_bool upper);
[[nodiscard]] tova_bool TStringCookie_AppendUnescapedTS(TString string, TStringCookie* cookie, TString other);

// ---- Writers over strings (nil buffer: measure) -----------------------------------------
int32_t tova_format_ts(char* buffer, TString string);
int32_t tova_format_fs(char* buffer, TFixedString fixed);
