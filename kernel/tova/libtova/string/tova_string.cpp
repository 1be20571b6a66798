// Strings: creation, whole-text operations and write cookies.
#include "tova/libtova/string/tova_string.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/string/tova_string_case.h"

namespace {

// Added to the block's usable size in TStringCookie_Reserve, so a run of small appends resizes
// once in about 500 bytes instead of at every piece.
constexpr int32_t kGrowStep = 504;  // a growing block gains at least this much

// A string's text for the lifetime of a scope. A nil string is a failed
// check and reads as an empty text.
class TLockedText {
public:
    // The failed check does not end the scope's work: where execution continues, the accessors
    // below stand in for the missing block.
    explicit TLockedText(TString string) : fLocked(string) { TOVA_ASSERT(string); }
    bool Ok() const { return fLocked.get() != nullptr; }
    const char* Text() const { return Ok() ? fLocked.get() : ""; }
    // Nil, not the literal that Text() falls back on, so a writer has to test it and cannot write
    // into constant memory.
    char* Mutable() const { return fLocked.get(); }
    // Measured anew at each call and only up to the first NUL, so callers that need it more than
    // once keep it in a local.
    int32_t Length() const { return Ok() ? tova_strlen(fLocked.get()) : 0; }

private:
    TovaLocked<char, TString> fLocked;
};

// Measure, reserve, write, advance: the shape of every appender. `write`
// takes the output (nil to measure) and returns the bytes.
template <typename Write>
tova_bool Append(TString string, TStringCookie* cookie, Write write)
{
    // The writer runs twice, so it must give the same count both times and must not use up its
    // input on the measuring call. A count of 0 or less is a success that leaves the cookie alone.
    const int32_t n = write(static_cast<char*>(nullptr));
    if (n <= 0)
        return tova_true;
    if (!TStringCookie_Reserve(string, cookie, n))
        return tova_false;
    // The address is formed only now because the reserve may have moved the block.
    const int32_t written = write(cookie->fText + cookie->fOffset);
    TOVA_ASSERT(written == n);
    // The offset never passes the reserved room: with n = 5, a writer reporting 3 advances it by
    // 3, and one reporting 9 by 5.
    cookie->fOffset += written < n ? written : n;
    return tova_true;
}

// As Append, over another string's text. When that is the cookie's own
// string its text is the bytes before the offset (no NUL is there yet) and it
// moves with the reserve, so it is read again after it.
template <typename Write>
tova_bool AppendFromString(TString string, TStringCookie* cookie, TString other, Write write)
{
    if (other == string) {
        // Taken before the append, as the offset marks the end of the source. For "abc" the source
        // is bytes 0 to 2 and the output starts at byte 3, so the two do not overlap.
        const int32_t length = cookie->fOffset;
        return Append(string, cookie,
                      [&](char* buffer) { return write(buffer, static_cast<const char*>(cookie->fText), length); });
    }
    TLockedText source(other);  // locked: the reserve cannot move it
    const char* text = source.Text();
    const int32_t length = source.Length();
    return Append(string, cookie, [&](char* buffer) { return write(buffer, text, length); });
}

// One append through a cookie opened and closed for it.
template <class Text>
tova_bool AppendThroughCookie(TString string, tova_bool (*append)(TString, TStringCookie*, Text), Text text)
{
    TStringCookie cookie;
    TStringCookie_Open(string, &cookie);
    const tova_bool ok = append(string, &cookie, text);
    // Closed after a failed append too: the close puts back the NUL and gives up the lock.
    TStringCookie_Close(string, &cookie);
    return ok;
}

}  // namespace

// ---- Creation ------------------------------------------------------------------------------

TString String_NewSSCase(const char* text, int32_t length, tova_bool lower)
{
    TOVA_ASSERT(length >= 0);
    // INT32_MAX is refused because the byte for the NUL would overflow the size.
    if (length < 0 || length == INT32_MAX)
        return tova_vhandle_nil;
    // The push and pop enclose just the allocation, and the pop comes before the nil test so that
    // both ways out leave the stack balanced.
    tova_memory_push_from(TOVA_MEMFROM_TSTRING);
    const TString string = tova_std_vhandle_alloc(length + 1);
    tova_memory_pop_from();
    if (!string)
        return tova_vhandle_nil;
    TLockedText block(string);
    if (block.Ok())
        TovaString_CopyCase(block.Mutable(), text, length, lower != 0);
    return string;
}

TString String_NewSS(const char* text, int32_t length) { return String_NewSSCase(text, length, tova_false); }

// A nil text becomes length 0 and gives an empty string in a one-byte block.
TString String_NewCS(const char* text) { return String_NewSS(text, text ? tova_strlen(text) : 0); }

TString String_NewTS(TString string)
{
    // Stays locked while the new block is allocated, so the text cannot move before it is copied.
    TLockedText source(string);
    return String_NewCS(source.Text());
}

// ---- Whole-text operations -----------------------------------------------------------------

TString TString_SetSS(TString string, const char* text, int32_t length)
{
    TOVA_ASSERT(length >= 0);
    if (length < 0 || length == INT32_MAX)
        return tova_vhandle_nil;
    // Resized before the lock is taken, so that the block may move. `text` must therefore not
    // point into this string's own block. On nil the caller still owns `string`, so storing the
    // result over the only handle would lose it.
    if (!tova_std_vhandle_realloc(string, length + 1))
        return tova_vhandle_nil;
    TLockedText block(string);
    if (block.Ok())
        TovaString_CopyCase(block.Mutable(), text, length, false);
    return string;
}

TString TString_SetCS(TString string, const char* text)
{
    return TString_SetSS(string, text, text ? tova_strlen(text) : 0);
}

TString TString_SetTS(TString string, TString other)
{
    // Nothing to copy, and going on would resize the block while the source lock below holds it.
    if (other == string)
        return string;
    TLockedText source(other);
    return TString_SetSS(string, source.Text(), source.Length());
}

int32_t TString_Length(TString string) { return TLockedText(string).Length(); }

// A nil string hashes like an empty one.
int32_t TString_Hash(TString string)
{
    TLockedText block(string);
    return tova_ss_hash(block.Text(), block.Length());
}

tova_bool TString_IsBlank(TString string)
{
    TLockedText block(string);
    const char* text = block.Text();
    int32_t length = block.Length();
    // Trims the local pointer and length only; the string keeps its white space. An empty text
    // counts as blank.
    tova_ss_trim(&text, &length);
    return length == 0;
}

tova_bool TString_IsEqualSS(TString string, const char* text, int32_t length)
{
    TLockedText block(string);
    return tova_ss_streq_ss(block.Text(), block.Length(), text, length);
}

tova_bool TString_IsEqualCS(TString string, const char* text)
{
    return TString_IsEqualSS(string, text, tova_strlen(text));
}

tova_bool TString_IsEqualTS(TString string, TString other)
{
    // The other string stays locked until the comparison returns, since its text is passed on as a
    // bare pointer.
    TLockedText block(other);
    return TString_IsEqualSS(string, block.Text(), block.Length());
}

tova_bool TString_IsIEqualSS(TString string, const char* text, int32_t length)
{
    TLockedText block(string);
    return tova_ss_istreq_ss(block.Text(), block.Length(), text, length);
}

tova_bool TString_IsIEqualCS(TString string, const char* text)
{
    TLockedText block(string);
    return tova_ss_istreq_cs(block.Text(), block.Length(), text);
}

tova_bool TString_IsIEqualTS(TString string, TString other)
{
    TLockedText block(other);
    return TString_IsIEqualSS(string, block.Text(), block.Length());
}

int32_t TString_Delete(TString string, int32_t position, int32_t count)
{
    // A negative position or count would move bytes outside the text.
    TOVA_ASSERT(position >= 0 && count >= 0);
    if (position < 0 || count <= 0)
        return 0;
    int32_t removed;
    int32_t remaining;
    {
        TLockedText block(string);
        char* text = block.Mutable();
        const int32_t length = block.Length();
        // Deleting at the very end, position == length, removes nothing.
        if (!text || position >= length)
            return 0;
        // Compared by subtraction because position + count could overflow. For "abcdef", position
        // 1 and count 2, the move takes 6 - 1 - 2 + 1 = 4 bytes, "def" and its NUL, and leaves
        // "adef".
        if (count < length - position) {
            tova_memmove(text + position, text + position + count, length - position - count + 1);
            removed = count;
        } else {
            // The count reaches or passes the end, so cutting is enough: position 4 and count 10
            // on "abcdef" remove 2 bytes.
            text[position] = 0;
            removed = length - position;
        }
        // Kept for the resize, which waits until the scope has released its lock.
        remaining = length - removed;
    }
    (void)tova_std_vhandle_realloc(string, remaining + 1);  // shrinking keeps the text either way
    return removed;
}

tova_bool TString_InsertSS(TString string, int32_t position, const char* text, int32_t length)
{
    const int32_t old_length = TString_Length(string);
    if (position < 0 || position > old_length || length < 0)
        return tova_false;
    // With no tail to move, this is a plain append.
    if (position == old_length)
        return TString_AppendSS(string, text, length);
    TStringCookie cookie;
    TStringCookie_Open(string, &cookie);
    // A piece of this string's own text (the caller holds it locked) would be
    // half moved away with the tail before it is copied: its place is noted
    // here and its bytes behind the insertion point are read where they went.
    const uintptr_t base = reinterpret_cast<uintptr_t>(cookie.fText);
    const uintptr_t at = reinterpret_cast<uintptr_t>(text);
    // Compared as integers, since ordering pointers into unrelated blocks has no defined result in
    // C++. The offset `from` stays valid when the reserve moves the block, where the pointer would
    // not.
    const bool own = cookie.fText && length > 0 && at >= base && at < base + uintptr_t(old_length);
    const int32_t from = own ? static_cast<int32_t>(at - base) : 0;
    const tova_bool ok = TStringCookie_Reserve(string, &cookie, length);
    if (ok) {
        char* t = cookie.fText;
        // The tail moves without its NUL; closing the cookie writes a new one at the final offset.
        tova_memmove(t + position + length, t + position, old_length - position);
        if (own) {
            // `before` counts the piece's bytes that lie ahead of the insertion point and so
            // stayed in place. Inserting "bcde" (from 1, length 4) at position 3 of "abcdef" gives
            // before = 2: "bc" is copied from byte 1, and "de" from byte 1 + 2 + 4 = 7, where the
            // tail went. The result is "abcbcdedef".
            const int32_t before = from >= position ? 0 : position - from < length ? position - from : length;
            tova_memcpy(t + position, t + from, before);
            tova_memcpy(t + position + before, t + from + before + length, length - before);
        } else {
            tova_memcpy(t + position, text, length);
        }
        // Advanced only on success; after a failed reserve the close ends the text at its old
        // length.
        cookie.fOffset += length;
    }
    TStringCookie_Close(string, &cookie);
    return ok;
}

int32_t TString_RemoveChar(TString string, uint8_t byte)
{
    int32_t kept = 0;
    int32_t removed = 0;
    {
        TLockedText block(string);
        char* text = block.Mutable();
        if (!text)
            return 0;
        // Compacts in place: `kept` never runs ahead of `i`, so no unread byte is overwritten.
        // Removing '-' from "a-b--c" leaves "abc" and returns 3. A zero byte is never found, as
        // the loop ends there.
        for (int32_t i = 0; text[i]; ++i) {
            if (static_cast<uint8_t>(text[i]) == byte)
                ++removed;
            else
                text[kept++] = text[i];
        }
        text[kept] = 0;
    }
    (void)tova_std_vhandle_realloc(string, kept + 1);  // shrinking keeps the text either way
    return removed;
}

tova_bool TString_AppendSS(TString string, const char* text, int32_t length)
{
    TStringCookie cookie;
    TStringCookie_Open(string, &cookie);
    const tova_bool ok = TStringCookie_AppendSS(string, &cookie, text, length);
    TStringCookie_Close(string, &cookie);
    return ok;
}

tova_bool TString_AppendCS(TString string, const char* text)
{
    return TString_AppendSS(string, text, tova_strlen(text));
}

tova_bool TString_AppendTS(TString string, TString other)
{
    // `other` may be `string` itself; the cookie appender handles that case.
    return AppendThroughCookie(string, TStringCookie_AppendTS, other);
}

tova_bool TString_AppendFS(TString string, TFixedString fixed)
{
    return AppendThroughCookie(string, TStringCookie_AppendFS, fixed);
}

// ---- Cookies -------------------------------------------------------------------------------

void TStringCookie_Open(TString string, TStringCookie* cookie)
{
    // This lock is held until TStringCookie_Close, so each open needs its close. If the lock gives
    // nil, the offset is 0 and both the reserve and the close turn back at once.
    cookie->fText = static_cast<char*>(tova_std_vhandle_lock(string));
    cookie->fOffset = cookie->fText ? tova_strlen(cookie->fText) : 0;
}

int32_t TStringCookie_Close(TString string, TStringCookie* cookie)
{
    // Also makes a second close harmless: the pointer is already nil, so the lock is not released
    // twice.
    if (!cookie->fText)
        return 0;
    // Always within the block, since each reserve counts one byte beyond the text. Until this line
    // the text may have no NUL, so TString_Length and the like must wait for the close.
    cookie->fText[cookie->fOffset] = 0;
    // Unlocked before the resize, so that the block may move.
    tova_std_vhandle_unlock(string);
    cookie->fText = nullptr;
    (void)tova_std_vhandle_realloc(string, cookie->fOffset + 1);  // shrink to fit; the text stays either way
    return cookie->fOffset;
}

tova_bool TStringCookie_Reserve(TString string, TStringCookie* cookie, int32_t n)
{
    TOVA_ASSERT(n >= 0);
    if (n < 0 || !cookie->fText)
        return tova_false;
    // Summed in 64 bits, because offset, n and the NUL together can exceed an int32_t.
    const int64_t needed = int64_t(cookie->fOffset) + n + 1;
    const int32_t usable = tova_std_vhandle_size(string);
    if (usable >= needed)
        return tova_true;
    const int64_t grown = int64_t(usable) + kGrowStep;
    // With 16 usable bytes and offset 15, adding 10 needs 26 but grows to 16 + 504 = 520; adding
    // 1000 needs 1016 and gets exactly that.
    const int64_t size = needed > grown ? needed : grown;
    if (size > INT32_MAX)
        return tova_false;
    // Unlocked for the resize so that the block may move; the address is
    // taken again whether or not the resize worked.
    tova_std_vhandle_unlock(string);
    const tova_bool ok = tova_std_vhandle_realloc(string, static_cast<int32_t>(size));
    cookie->fText = static_cast<char*>(tova_std_vhandle_lock(string));
    // After either result, addresses taken from the old `fText` must be formed again.
    return ok;
}

tova_bool TStringCookie_AppendFormatted(TString string, TStringCookie* cookie, TStringFormatProc proc,
                                        void* argument)
{
    return Append(string, cookie, [&](char* buffer) { return proc(argument, buffer); });
}

tova_bool TStringCookie_AppendInt(TString string, TStringCookie* cookie, int32_t value)
{
    return Append(string, cookie, [&](char* buffer) { return tova_format_int(buffer, value); });
}

tova_bool TStringCookie_AppendChar(TString string, TStringCookie* cookie, uint8_t byte)
{
    return Append(string, cookie, [&](char* buffer) { return tova_format_char(buffer, byte); });
}

tova_bool TStringCookie_AppendSS(TString string, TStringCookie* cookie, const char* text, int32_t length)
{
    // `text` must stay put through the reserve. For the cookie's own text, TStringCookie_AppendTS
    // reads the address again after the move.
    return Append(string, cookie, [&](char* buffer) { return tova_format_ss(buffer, text, length); });
}

tova_bool TStringCookie_AppendCS(TString string, TStringCookie* cookie, const char* text)
{
    return Append(string, cookie, [&](char* buffer) { return tova_format_cs(buffer, text); });
}

tova_bool TStringCookie_AppendTS(TString string, TStringCookie* cookie, TString other)
{
    return AppendFromString(string, cookie, other, [](char* buffer, const char* text, int32_t length) {
        return tova_format_ss(buffer, text, length);
    });
}

tova_bool TStringCookie_AppendFS(TString string, TStringCookie* cookie, TFixedString fixed)
{
    // Locked across the reserve, so the text cannot move under the copy.
    TovaLocked<char, TFixedString> block(fixed);
    // A nil fixed string fails the append, whereas an empty one succeeds and adds nothing.
    if (!block.get())
        return tova_false;
    const TFixedStringHeader* header = reinterpret_cast<const TFixedStringHeader*>(block.get());
    const char* text = block.get() + TOVA_FIXEDSTRING_TEXT;
    // The length comes from the header, so the text is not scanned for its NUL.
    const int32_t length = header->fLength;
    return Append(string, cookie, [&](char* buffer) { return tova_format_ss(buffer, text, length); });
}

tova_bool TStringCookie_AppendCollapsedSS(TString string, TStringCookie* cookie, const char* text, int32_t length,
                                          tova_bool trim)
{
    return Append(string, cookie,
                  [&](char* buffer) { return tova_format_collapse_space(buffer, text, length, trim); });
}

tova_bool TStringCookie_AppendRadix(TString string, TStringCookie* cookie, uint32_t number, int32_t radix,
                                    uint8_t pad, int32_t width, tova_bool upper)
{
    return Append(string, cookie, [&](char* buffer) {
        return tova_format_padded_radix(buffer, number, radix, pad, width, upper);
    });
}

tova_bool TStringCookie_AppendEscapedSS(TString string, TStringCookie* cookie, const char* text, int32_t length,
                                        tova_bool upper)
{
    return Append(string, cookie, [&](char* buffer) { return tova_format_url_escape(buffer, text, length, upper); });
}

tova_bool TStringCookie_AppendStrictEscapedSS(TString string, TStringCookie* cookie, const char* text,
                                              int32_t length, tova_bool upper)
{
    return Append(string, cookie, [&](char* buffer) { return tova_format_uri_escape(buffer, text, length, upper); });
}

tova_bool TStringCookie_AppendUnescapedSS(TString string, TStringCookie* cookie, const char* text, int32_t length)
{
    return Append(string, cookie, [&](char* buffer) { return tova_format_unescape(buffer, text, length); });
}

tova_bool TStringCookie_AppendHexSS(TString string, TStringCookie* cookie, const void* bytes, int32_t count,
                                    tova_bool upper)
{
    return Append(string, cookie, [&](char* buffer) { return tova_format_hex(buffer, bytes, count, upper); });
}

tova_bool TStringCookie_AppendEscapedTS(TString string, TStringCookie* cookie, TString other, tova_bool upper)
{
    // For the cookie's own string the escaped copy follows the original: "a b" becomes "a ba%20b".
    return AppendFromString(string, cookie, other, [upper](char* buffer, const char* text, int32_t length) {
        return tova_format_url_escape(buffer, text, length, upper);
    });
}

tova_bool TStringCookie_AppendStrictEscapedTS(TString string, TStringCookie* cookie, TString other,
                                              tova_bool upper)
{
    return AppendFromString(string, cookie, other, [upper](char* buffer, const char* text, int32_t length) {
        return tova_format_uri_escape(buffer, text, length, upper);
    });
}

tova_bool TStringCookie_AppendUnescapedTS(TString string, TStringCookie* cookie, TString other)
{
    return AppendFromString(string, cookie, other, [](char* buffer, const char* text, int32_t length) {
        return tova_format_unescape(buffer, text, length);
    });
}

// ---- Writers over strings --------------------------------------------------------------------

int32_t tova_format_ts(char* buffer, TString string)
{
    // Locked for this call alone, so the string must not change between the measuring and the
    // writing call. A nil string writes as an empty text.
    TLockedText block(string);
    return tova_format_ss(buffer, block.Text(), block.Length());
}

int32_t tova_format_fs(char* buffer, TFixedString fixed)
{
    TovaLocked<char, TFixedString> block(fixed);
    // Nil counts as 0 bytes here, where TStringCookie_AppendFS reports failure.
    if (!block.get())
        return 0;
    const TFixedStringHeader* header = reinterpret_cast<const TFixedStringHeader*>(block.get());
    return tova_format_ss(buffer, block.get() + TOVA_FIXEDSTRING_TEXT, header->fLength);
}
