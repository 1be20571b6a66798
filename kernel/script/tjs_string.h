// Script strings: reference-counted byte strings in the page's character set, one
// resizable tank block each (count, text, NUL), and the builder that writes them.
#pragma once

#include <cstdint>

#include "script/tjs_value.h"

// nil when memory is short. A nil text gives n zero bytes.
TJSString TJSString_New(const char* text, int32_t n);
TJSString TJSString_NewCS(const char* text);
TJSString TJSString_NewFromFixedString(TJSFixed name);
// The text of a resizable block up to its first NUL (never past the block).
TJSString TJSString_NewFromHandle(TJSVBlock h);
TJSString TJSString_Copy(TJSString s);

TJSString TJSString_Retain(TJSString s);
// Count + delta; below 1 the block is freed (the count must then be exactly 0).
int32_t TJSString_Release(TJSString s, int32_t delta);
int32_t TJSString_RefCount(TJSString s);
void TJSString_SetRefCount(TJSString s, int32_t n);

// Locks the block and returns the text; the caller ends with TJSString_Unlock.
const char* TJSList_Lock(TJSString s);
// The same, with the text's length into out_length, under the one lock.
const char* TJSListContainer_Lock(TJSString s, int32_t* out_length);
void TJSString_Unlock(TJSString s);
// A reader's reference taken and given back with the block's lock: the count
// changes through the located block, with no lock of its own. UnlockRelease
// takes the text that LockRetain or TJSList_Lock gave, frees the block when
// the count reaches 0 and returns the count.
const char* TJSString_LockRetain(TJSString s);
int32_t TJSString_UnlockRelease(TJSString s, const char* text);
int32_t TJSList_Length(TJSString s);

bool TJSString_Equal(TJSString a, TJSString b);
// Whether the first n bytes of both texts are the same (n may pass NUL bytes,
// which a value's own length counts).
bool TJSString_EqualBytes(TJSString a, TJSString b, int32_t n);
bool TJSString_EqualsCS(TJSString s, const char* text);
bool TJSString_IEqualsCS(TJSString s, const char* text);
// The order of two texts of the given byte lengths (they may hold NUL bytes).
int32_t TJSString_Compare(TJSString a, int32_t a_length, TJSString b, int32_t b_length, int32_t charset);
TJSFixed TJSString_ToFixed(TJSString s);
TJSFixed TJSString_FixedFromInt(int32_t i);
int32_t TJSString_Print(char* buf, TJSString s);

// ---- Builder ----------------------------------------------------------------------------
struct TJSStringCursor {
    char* fText;         // the located text field
    int32_t fBlockSize;  // allocated block size
    int32_t fStep;       // growth step
    int32_t fLength;     // bytes before the insertion point
    int32_t fTail;       // bytes after it, moved right by each append
};
inline constexpr int32_t kTJSString_GrowStep = 2040;

// Every append returns false when the block cannot grow; the text then keeps
// what was written before.
void TJSString_BeginEdit(TJSString s, TJSStringCursor* c);
// The same for a text of a known length (which may pass NUL bytes in it).
void TJSString_BeginEditOf(TJSString s, TJSStringCursor* c, int32_t length);
bool TJSString_Reserve(TJSString s, TJSStringCursor* c, int32_t n);
bool TJSString_AppendByte(TJSString s, TJSStringCursor* c, uint8_t b);
bool TJSString_AppendChar(TJSString s, TJSStringCursor* c, uint32_t code);
bool TJSString_AppendBytes(TJSString s, TJSStringCursor* c, const char* bytes, int32_t n);
bool TJSString_AppendCS(TJSString s, TJSStringCursor* c, const char* text);
bool TJSString_AppendFixed(TJSString s, TJSStringCursor* c, TJSFixed name);
bool TJSString_AppendString(TJSString s, TJSStringCursor* c, TJSString other);
// The same for the first n bytes of other (n may pass NUL bytes inside it).
bool TJSString_AppendStringOf(TJSString s, TJSStringCursor* c, TJSString other, int32_t n);
bool TJSString_AppendHexByte(TJSString s, TJSStringCursor* c, uint8_t b);
bool TJSString_AppendValue(TJSString s, TJSStringCursor* c, const TJSValue* v);
bool TJSString_AppendCode(TJSString s, TJSStringCursor* c, const TJSValue* v);
// Writes the NUL, unlocks, shrinks the block to fit; returns length + tail.
int32_t TJSString_EndEdit(TJSString s, TJSStringCursor* c);

// A new string of the texts of a and b one after the other, as two
// TJSString_AppendValue calls write them, and its length in *length; nil when
// memory is short.
TJSString TJSString_NewOfPair(const TJSValue* a, const TJSValue* b, int32_t* length);
