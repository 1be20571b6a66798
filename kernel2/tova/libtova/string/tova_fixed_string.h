// Fixed strings: immutable, shared, reference-counted texts.
//
// All fixed strings live in one table of 256 buckets; making a fixed string of
// bytes that one already holds returns that one with one more reference, so
// equal texts are stored once and compare by handle. A bucket is the low byte
// of the text's hash; its chain runs by ascending length, equal lengths in the
// order they were made. The table and the counts are the kernel thread's.
//
// The block's category word names the categories of its last four distinct
// holders: taking a reference under a category it does not name shifts that
// category in.
#pragma once

#include <cstddef>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

using TFixedString = tova_handle;

// A fixed-size handle of length + 13 bytes: this header, then the text and a
// NUL. The text is read with the handle locked and never written.
struct TFixedStringBlock {
    TFixedString fNext;  // the next string of the bucket, nil at the end
    int32_t fLength;
    int32_t fRefCount;
    char fText[1];
};
inline constexpr int32_t TOVA_FIXED_STRING_HEADER = 12;
static_assert(offsetof(TFixedStringBlock, fText) == TOVA_FIXED_STRING_HEADER);

// The shared string of these bytes with one more reference, or a new one; nil
// when memory runs out. A nil text makes a new string of `length` zero bytes
// without looking for one to share.
[[nodiscard]] TFixedString FixedString_NewSS(const char* text, int32_t length);
[[nodiscard]] TFixedString FixedString_NewCS(const char* text);
[[nodiscard]] TFixedString FixedString_NewTS(tova_vhandle string);
// The same handle with one more reference.
TFixedString FixedString_NewFS(TFixedString fixed);
// The text with its first n bytes in ASCII lower case into *out; TOVA_E_OK,
// or TOVA_E_NOMEM with *out nil.
int32_t FixedString_NewLowerHeadSS(const char* text, int32_t length, int32_t n, TFixedString* out);

// The new count; at 0 (or, reported, below) the string leaves its bucket and
// is freed.
int32_t TFixedString_ChangeRefCount(TFixedString fixed, int32_t delta);
int32_t TFixedString_Delete(TFixedString fixed);

int32_t TFixedString_Length(TFixedString fixed);
// The whole hash of the text (the bucket is its low byte).
int32_t TFixedString_HashCode(TFixedString fixed);
tova_bool TFixedString_EqualsSS(TFixedString fixed, const char* text, int32_t length);
tova_bool TFixedString_IEqualsSS(TFixedString fixed, const char* text, int32_t length);

// Writes the text (nil buffer: measures).
int32_t tova_format_fixed_string(char* buffer, TFixedString fixed);

}  // namespace tova2
