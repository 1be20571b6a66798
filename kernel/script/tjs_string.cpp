/*
 * A script string is one block of a 4-byte count, the text and a closing NUL, so n bytes of text
 * take n + 5. No length is stored: readers look for the first NUL, while callers that carry a
 * length of their own use the functions that take one. Building runs from BeginEdit through the
 * appends to EndEdit; the cursor keeps the block locked all that time, except while
 * TJSString_Reserve resizes it. Creating or resizing a block may move others, so source texts are
 * located after such a step.
 */
#include "script/tjs_string.h"

#include <cstring>

#include "script/tjs_number.h"

namespace {

constexpr int32_t kHeader = 4;  // the count before the text

// Keeps the block locked for its own scope; what Count and Text give is good only until it ends.
struct LockedString {
    explicit LockedString(TJSString s) : fS(s), fP(static_cast<char*>(TJSCore_VBlockLock(s))) {}
    ~LockedString() { TJSCore_VBlockUnlock(fS); }
    int32_t& Count() { return *reinterpret_cast<int32_t*>(fP); }
    char* Text() { return fP + kHeader; }
    TJSString fS;
    char* fP;
};

// Only A to Z are folded; other bytes, such as those of two-byte characters, pass unchanged.
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The block size a builder needs for n more bytes.
int64_t Needed(const TJSStringCursor* c, int32_t n) { return int64_t(c->fLength) + c->fTail + n + kHeader + 1; }

// Writes n bytes at the insertion point of a block with room for them.
void Place(TJSStringCursor* c, const char* from, int32_t n)
{
    char* at = c->fText + c->fLength;
    // The tail moves before the new bytes land where it began. With length 2, tail 2 and n 1, two
    // bytes move from offset 2 to 3, the new byte goes to 2 and the length becomes 3.
    if (c->fTail)
        memmove(at + n, at, size_t(c->fTail));
    // memmove, since the source may lie in this same block when a string is appended to itself.
    memmove(at, from, size_t(n));
    c->fLength += n;
}

}  // namespace

TJSString TJSString_New(const char* text, int32_t n)
{
    if (n < 0)
        return 0;
    const TJSString s = TJSCore_VBlockNew(n + kHeader + 1, kTJSCategory_String);
    if (!s)
        return 0;
    LockedString block(s);
    block.Count() = 1;
    if (text)
        memcpy(block.Text(), text, size_t(n));
    else
        memset(block.Text(), 0, size_t(n));
    block.Text()[n] = 0;
    return s;
}

TJSString TJSString_NewCS(const char* text) { return TJSString_New(text, int32_t(strlen(text))); }

namespace {

// A new string of n bytes that `fill` writes; nil when short. The source is
// located only inside `fill`, as creating may move it.
template <typename Fill>
TJSString NewFilled(int32_t n, Fill fill)
{
    const TJSString s = TJSString_New(nullptr, n);
    if (!s)
        return 0;
    // TJSString_New has already set the count and the NUL, so `fill` writes just the n text bytes.
    LockedString block(s);
    fill(block.Text());
    return s;
}

}  // namespace

TJSString TJSString_NewFromFixedString(TJSFixed name)
{
    const int32_t n = TJSCore_FixedLength(name);
    return NewFilled(n, [name, n](char* to) { TJSCore_FixedCopy(name, to, n); });
}

TJSString TJSString_NewFromHandle(TJSVBlock h)
{
    const auto* text = static_cast<const char*>(TJSCore_VBlockLock(h));
    const int32_t size = TJSCore_VBlockSize(h);
    int32_t n = 0;
    // This block has no count in front, so the text starts at its first byte. The bound comes
    // first, so a block without a NUL ends the scan at its size.
    while (n < size && text[n])
        ++n;
    TJSCore_VBlockUnlock(h);
    return NewFilled(n, [h, n](char* to) {
        memcpy(to, TJSCore_VBlockLock(h), size_t(n));
        TJSCore_VBlockUnlock(h);
    });
}

TJSString TJSString_Copy(TJSString s)
{
    // The length runs to the first NUL, so bytes after a NUL inside the text are not copied.
    const int32_t n = TJSList_Length(s);
    return NewFilled(n, [s, n](char* to) {
        LockedString from(s);
        memcpy(to, from.Text(), size_t(n));
    });
}

TJSString TJSString_Retain(TJSString s)
{
    // Release adds its delta, so 1 takes a reference and -1 gives one back.
    TJSString_Release(s, 1);
    return s;
}

int32_t TJSString_Release(TJSString s, int32_t delta)
{
    int32_t count;
    {
        // The inner scope unlocks the block before it may be freed below.
        LockedString block(s);
        count = block.Count() += delta;
    }
    if (count < 1) {
        TJS_ASSERT(count == 0);
        TJSCore_VBlockFree(s);
    }
    return count;
}

int32_t TJSString_RefCount(TJSString s) { return LockedString(s).Count(); }
// Only writes the count: setting 0 here does not free the block.
void TJSString_SetRefCount(TJSString s, int32_t n) { LockedString(s).Count() = n; }

const char* TJSList_Lock(TJSString s) { return static_cast<char*>(TJSCore_VBlockLock(s)) + kHeader; }
void TJSString_Unlock(TJSString s) { TJSCore_VBlockUnlock(s); }

const char* TJSString_LockRetain(TJSString s)
{
    char* block = static_cast<char*>(TJSCore_VBlockLock(s));
    // The lock stays held on return; TJSString_UnlockRelease gives back both it and this
    // reference.
    ++*reinterpret_cast<int32_t*>(block);
    return block + kHeader;
}

int32_t TJSString_UnlockRelease(TJSString s, const char* text)
{
    // A located block does not move, so its count sits just before the text.
    int32_t& count = *reinterpret_cast<int32_t*>(const_cast<char*>(text) - kHeader);
    // Kept in a local, because the count cannot be reached through the text once the block is
    // unlocked.
    const int32_t left = --count;
    TJSCore_VBlockUnlock(s);
    if (left < 1) {
        TJS_ASSERT(left == 0);
        TJSCore_VBlockFree(s);
    }
    return left;
}

const char* TJSListContainer_Lock(TJSString s, int32_t* out_length)
{
    // The search stops at the end of the block, the header not counted, even if no NUL is found.
    const char* text = TJSList_Lock(s);
    *out_length = int32_t(strnlen(text, size_t(TJSCore_VBlockSize(s) - kHeader)));
    return text;
}

int32_t TJSList_Length(TJSString s)
{
    int32_t n;
    TJSListContainer_Lock(s, &n);
    TJSString_Unlock(s);
    return n;
}

bool TJSString_Equal(TJSString a, TJSString b)
{
    if (a == b)
        return true;
    // Equal lengths are required before the bytes are compared, so neither text is read beyond its
    // end. Both lengths stop at the first NUL, so texts that differ only after one count as equal.
    const int32_t n = TJSList_Length(a);
    return n == TJSList_Length(b) && TJSString_EqualBytes(a, b, n);
}

bool TJSString_EqualBytes(TJSString a, TJSString b, int32_t n)
{
    if (a == b)
        return true;
    // n is not checked against either block; both must hold at least n bytes of text.
    LockedString x(a);
    LockedString y(b);
    return memcmp(x.Text(), y.Text(), size_t(n)) == 0;
}

bool TJSString_EqualsCS(TJSString s, const char* text)
{
    LockedString block(s);
    return strcmp(block.Text(), text) == 0;
}

bool TJSString_IEqualsCS(TJSString s, const char* text)
{
    LockedString block(s);
    const char* p = block.Text();
    for (; *p && *text; ++p, ++text)
        if (AsciiLower(*p) != AsciiLower(*text))
            return false;
    // The loop ends at the first NUL of either text, so this is true only when both ended
    // together: "abc" against "ab" leaves 'c' against NUL and gives false.
    return *p == *text;
}

int32_t TJSString_Compare(TJSString a, int32_t a_length, TJSString b, int32_t b_length, int32_t charset)
{
    LockedString x(a);
    LockedString y(b);
    return TJSCore_Collate(x.Text(), a_length, y.Text(), b_length, charset);
}

TJSFixed TJSString_ToFixed(TJSString s)
{
    const int32_t n = TJSList_Length(s);
    LockedString block(s);
    return TJSCore_FixedNew(block.Text(), n, kTJSCategory_JS);
}

TJSFixed TJSString_FixedFromInt(int32_t i)
{
    char text[kJSUtil_IntegerTextMax];
    // The inner call writes the digits into text and returns their number before TJSCore_FixedNew
    // reads them.
    return TJSCore_FixedNew(text, JSUtil_IntegerText(i, text), kTJSCategory_JS);
}

int32_t TJSString_Print(char* buf, TJSString s)
{
    const int32_t n = TJSList_Length(s);
    // A nil buf only asks for the length. The copy gets no closing NUL, so the caller must go by
    // the returned length.
    if (buf) {
        LockedString block(s);
        memcpy(buf, block.Text(), size_t(n));
    }
    return n;
}

// ---- Builder ----------------------------------------------------------------------------
void TJSString_BeginEdit(TJSString s, TJSStringCursor* c) { TJSString_BeginEditOf(s, c, TJSList_Length(s)); }

void TJSString_BeginEditOf(TJSString s, TJSStringCursor* c, int32_t length)
{
    // Insertion starts at the end of the text, with no tail behind it.
    c->fLength = length;
    c->fBlockSize = TJSCore_VBlockSize(s);
    c->fText = static_cast<char*>(TJSCore_VBlockLock(s)) + kHeader;
    c->fStep = kTJSString_GrowStep;
    c->fTail = 0;
}

bool TJSString_Reserve(TJSString s, TJSStringCursor* c, int32_t n)
{
    // Grows by at least one step, or straight to the size needed if that is more. From a block of
    // 5 with an empty text, n = 10 needs 15 and gets 2045, while n = 3000 needs 3005 and gets
    // exactly that.
    const int64_t needed = Needed(c, n);
    if (needed <= c->fBlockSize)
        return true;
    // Tested in 64 bits, before narrowing. As the old block size is below the needed size here,
    // this also keeps the grown size below from overflowing.
    if (needed > INT32_MAX - c->fStep)
        return false;
    const int32_t grown = c->fBlockSize + c->fStep;
    const int32_t size = int32_t(needed) > grown ? int32_t(needed) : grown;
    // Any pointer into the text taken before this is stale afterwards; callers compute the
    // insertion point after reserving.
    TJSCore_VBlockUnlock(s);
    const bool ok = TJSCore_VBlockResize(s, size);
    if (ok)
        c->fBlockSize = size;
    // Locked again even when the resize failed, so that the cursor stays usable and EndEdit has a
    // lock to give back.
    c->fText = static_cast<char*>(TJSCore_VBlockLock(s)) + kHeader;
    return ok;
}

bool TJSString_AppendBytes(TJSString s, TJSStringCursor* c, const char* bytes, int32_t n)
{
    // Appending nothing succeeds; a negative length is refused.
    if (n <= 0)
        return n == 0;
    if (!TJSString_Reserve(s, c, n))
        return false;
    char* at = c->fText + c->fLength;
    if (c->fTail)
        memmove(at + n, at, size_t(c->fTail));
    // The bytes must come from outside this block: reserving may have moved it, and memcpy allows
    // no overlap.
    memcpy(at, bytes, size_t(n));
    c->fLength += n;
    return true;
}

bool TJSString_AppendByte(TJSString s, TJSStringCursor* c, uint8_t b)
{
    const char byte = char(b);
    return TJSString_AppendBytes(s, c, &byte, 1);
}

bool TJSString_AppendChar(TJSString s, TJSStringCursor* c, uint32_t code)
{
    if (code <= 0xFF)
        return TJSString_AppendByte(s, c, uint8_t(code));
    // A code above 0xFF is written as two bytes, high byte first: 0x8140 gives 81, then 40.
    const char pair[2] = {char(code >> 8), char(code & 0xFF)};
    return TJSString_AppendBytes(s, c, pair, 2);
}

bool TJSString_AppendCS(TJSString s, TJSStringCursor* c, const char* text)
{
    return TJSString_AppendBytes(s, c, text, int32_t(strlen(text)));
}

bool TJSString_AppendFixed(TJSString s, TJSStringCursor* c, TJSFixed name)
{
    const int32_t n = TJSCore_FixedLength(name);
    if (!TJSString_Reserve(s, c, n))
        return false;
    char* at = c->fText + c->fLength;
    // Opens the gap first, since the name is copied straight into the block.
    if (c->fTail)
        memmove(at + n, at, size_t(c->fTail));
    TJSCore_FixedCopy(name, at, n);
    c->fLength += n;
    return true;
}

bool TJSString_AppendString(TJSString s, TJSStringCursor* c, TJSString other)
{
    int32_t n;
    const char* from = TJSListContainer_Lock(other, &n);
    // Mostly the block has room: the text is then copied under the lock its
    // length was read under.
    if (Needed(c, n) <= c->fBlockSize) {
        Place(c, other == s ? c->fText : from, n);
        TJSString_Unlock(other);
        return true;
    }
    // Unlocked before the slow path, which resizes `s` and then locates the other text afresh.
    TJSString_Unlock(other);
    return TJSString_AppendStringOf(s, c, other, n);
}

bool TJSString_AppendStringOf(TJSString s, TJSStringCursor* c, TJSString other, int32_t n)
{
    if (!TJSString_Reserve(s, c, n))
        return false;
    // Reserving may move the other string; read it only now, and it may be `s` itself.
    const char* from = TJSList_Lock(other);
    Place(c, other == s ? c->fText : from, n);
    TJSString_Unlock(other);
    return true;
}

bool TJSString_AppendHexByte(TJSString s, TJSStringCursor* c, uint8_t b)
{
    static const char kHex[] = "0123456789ABCDEF";
    // High digit first: 0x3F gives "3F".
    const char pair[2] = {kHex[b >> 4], kHex[b & 15]};
    return TJSString_AppendBytes(s, c, pair, 2);
}

namespace {

// Appends what a value printer writes (the length asked first with a nil buffer).
bool AppendPrinted(TJSString s, TJSStringCursor* c, const TJSValue* v, int32_t (*print)(char*, const TJSValue*))
{
    // The printer writes directly at the insertion point and moves nothing, so a tail would be
    // overwritten.
    TJS_ASSERT(c->fTail == 0);
    // A string value's own length counts, so NUL bytes inside it are kept.
    if (v->fKind == JS_PRM_STRING || v->fKind == JS_PRM_RAWSTRING)
        return TJSString_AppendStringOf(s, c, TJSString(v->fWord1), v->fWords.fWord2);
    // The printer runs twice, once to measure and once to write into the room reserved.
    const int32_t n = print(nullptr, v);
    if (!TJSString_Reserve(s, c, n))
        return false;
    c->fLength += print(c->fText + c->fLength, v);
    return true;
}

}  // namespace

bool TJSString_AppendValue(TJSString s, TJSStringCursor* c, const TJSValue* v)
{
    return AppendPrinted(s, c, v, TJSValue_PrintText);
}

bool TJSString_AppendCode(TJSString s, TJSStringCursor* c, const TJSValue* v)
{
    // A string value still comes out as its bare bytes, since AppendPrinted copies it before any
    // printer is asked.
    return AppendPrinted(s, c, v, TJSValue_PrintCode);
}

namespace {

// One value's text for a pair: a string value's own bytes, or what the value
// printer writes, when that fits the piece.
struct PairPiece {
    // False means the printed text is too long for fText; the whole pair then goes through the
    // builder.
    bool Take(const TJSValue* v)
    {
        if (v->fKind == JS_PRM_STRING || v->fKind == JS_PRM_RAWSTRING) {
            // Only the handle is kept, and CopyTo locates the text later, as creating the result
            // may move it.
            fString = TJSString(v->fWord1);
            fIsString = true;
            fLength = v->fWords.fWord2;
            return true;
        }
        if (TJSValue_PrintText(nullptr, v) > kJSUtil_RadixTextMax)
            return false;
        fLength = TJSValue_PrintText(fText, v);
        return true;
    }
    void CopyTo(char* at) const
    {
        if (!fIsString) {
            memcpy(at, fText, size_t(fLength));
            return;
        }
        memcpy(at, TJSList_Lock(fString), size_t(fLength));
        TJSString_Unlock(fString);
    }
    TJSString fString = 0;
    bool fIsString = false;
    int32_t fLength = 0;
    char fText[kJSUtil_RadixTextMax + 1];
};

}  // namespace

TJSString TJSString_NewOfPair(const TJSValue* a, const TJSValue* b, int32_t* length)
{
    // Made at its final size: built by appends, every concatenation grew its
    // block and shrank it again.
    PairPiece first, second;
    if (first.Take(a) && second.Take(b)) {
        // Added in 64 bits, so that two long texts cannot wrap around before the limit is tested.
        const int64_t n = int64_t(first.fLength) + second.fLength;
        if (n > INT32_MAX - kHeader - 1)
            return 0;
        const TJSString s = TJSCore_VBlockNew(int32_t(n) + kHeader + 1, kTJSCategory_String);
        if (!s)
            return 0;
        LockedString block(s);
        // The block comes straight from the core, not from TJSString_New, so the count and the
        // closing NUL are set here.
        block.Count() = 1;
        first.CopyTo(block.Text());
        // For "ab" and "c" the block has 8 bytes: the count at 0, "ab" at 4, "c" at 6 and the NUL
        // at 7.
        second.CopyTo(block.Text() + first.fLength);
        block.Text()[n] = 0;
        *length = int32_t(n);
        return s;
    }
    // Reached when a piece did not fit; nothing has been created yet, so the builder starts from
    // an empty string.
    const TJSString s = TJSString_New(nullptr, 0);
    if (!s)
        return 0;
    TJSStringCursor c;
    TJSString_BeginEdit(s, &c);
    const bool ok = TJSString_AppendValue(s, &c, a) && TJSString_AppendValue(s, &c, b);
    *length = TJSString_EndEdit(s, &c);
    if (!ok) {
        // EndEdit has run even after a failed append, as it gives back the cursor's lock; the only
        // reference then goes, and the block with it.
        TJSString_Release(s, -1);
        return 0;
    }
    return s;
}

int32_t TJSString_EndEdit(TJSString s, TJSStringCursor* c)
{
    // The NUL goes after the tail, not at the insertion point. With length 3 and tail 2 it lands
    // at offset 5, the block shrinks to 10 and 5 is returned.
    const int32_t n = c->fLength + c->fTail;
    c->fText[n] = 0;
    // The cursor can append again only after another BeginEdit.
    c->fText = nullptr;
    TJSCore_VBlockUnlock(s);
    // Shrinking never fails in the core; a refusal only keeps the larger block.
    if (TJSCore_VBlockResize(s, n + kHeader + 1))
        c->fBlockSize = n + kHeader + 1;
    return n;
}
