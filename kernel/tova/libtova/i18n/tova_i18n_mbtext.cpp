// Multi-byte text: scans, the iterator and the operations built on it.
#include "tova/libtova/i18n/tova_i18n_mbtext.h"

#include <cstdint>
#include <cstring>

#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_unicode.h"

namespace {

// Walks text one character at a time and builds counting, measuring, splitting, copying, case
// change and comparison on that walk. A scan holds the text, its length and its character-set
// entry; an iterator points at the scan and keeps an offset, a character index and the size of the
// current character in fCurBytes: -1 not measured yet, 0 incomplete or at the end, otherwise its
// bytes, with fCurInvalid marking a bad sequence. A character is measured or decoded first and
// stepped over second, so the measurement must stand before the offset moves. The lower half works
// on single decoded characters, converting them between sets and through UCS-2 to compare them or
// change their case.
inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

// The signed length of the character at `p` of a plain set (negative: an
// invalid sequence of that many bytes, 0: not complete), as `it` measures.
inline int32_t PlainLength(const TCharSetIterator* it, const char* p, int32_t left)
{
    // The first byte is read without a test, so `left` must be at least 1; both callers check that
    // before they call.
    const uint8_t b0 = uint8_t(p[0]);
    if (it->fAsciiSafe && b0 < 0x80) return 1;
    // A lead and trail pair is settled by the class tables without a call. A lead with a wrong or
    // missing second byte falls through to the set's rule, which can answer with a negative or
    // zero length.
    if (it->fLeadClass && it->fTrailClass && left >= 2 && CharSet_ByteIs(b0, it->fLeadClass) &&
        CharSet_ByteIs(uint8_t(p[1]), it->fTrailClass))
        return 2;
    if (it->fLengthProc != nullptr) {
        int32_t kind = 0;
        return it->fLengthProc(p, left, &kind);
    }
    // With no rule to ask, a byte that forms no pair is a character by itself.
    return 1;
}

// Measures the current character of a plain set (fCurBytes, fCurInvalid).
void MeasureCurrent(TCharSetIterator* it)
{
    // In ISO-2022 text the size of a character depends on the shift in force, so it is found by a
    // full decode that carries it->fState along.
    if (!it->fPlain) {
        TCharSetIterator_DecodeCurrent(it);
        return;
    }
    const TCharSetScan* scan = it->fString;
    const int32_t left = scan->fLength - it->fByteOffset;
    it->fCurInvalid = false;
    // At the end the size becomes 0, the same value as an incomplete character, so Next and
    // Advance answer TOVA_E_WOULDBLOCK for both.
    if (left <= 0) {
        it->fCurBytes = 0;
        return;
    }
    const int32_t r = PlainLength(it, scan->fText + it->fByteOffset, left);
    // The sign is split off here: -2 becomes fCurBytes 2 with fCurInvalid set, so the walk can
    // still step over the bad bytes.
    it->fCurInvalid = r < 0;
    it->fCurBytes = Abs(r);
}

// The length of a character at `q` that a run may take, 0 for anything else.
// UTF-8: ASCII, the two-byte forms as the byte classes take them (C0-DF,
// 80-BF) and the well-formed three-byte forms but the mark, which the rule
// measures as three.
int32_t UTF8Step(const uint8_t* q, const uint8_t* end)
{
    // A result of 0 does not mean invalid. It ends the run and leaves the character to
    // PlainLength, as for a sequence cut off by `end`.
    if (q[0] < 0x80) return 1;
    if (q + 2 <= end && q[0] >= 0xC0 && q[0] <= 0xDF && (q[1] & 0xC0) == 0x80) return 2;
    // E0 needs a second byte of A0 or more, since E0 80 80 would spell a shorter code in three
    // bytes. EF BB BF is left to the set's rule.
    if (q + 3 <= end && q[0] >= 0xE0 && q[0] <= 0xEF && (q[1] & 0xC0) == 0x80 && (q[2] & 0xC0) == 0x80 &&
        !(q[0] == 0xE0 && q[1] < 0xA0) && !(q[0] == 0xEF && q[1] == 0xBB && q[2] == 0xBF))
        return 3;
    return 0;
}

// Shift_JIS: ASCII, the two-byte forms as its byte classes take them (81-9F
// and E0-FC, then 40-7E and 80-FC) and the half-width kana, one byte each.
int32_t SJISStep(const uint8_t* q, const uint8_t* end)
{
    if (q[0] < 0x80) return 1;
    // 83 41 gives 2, and B1 alone gives 1 as kana. A lone 83 at the end gives 0, because the kana
    // range starts at A1, and so goes to the slower measure.
    if (q + 2 <= end && ((q[0] >= 0x81 && q[0] <= 0x9F) || (q[0] >= 0xE0 && q[0] <= 0xFC)) && q[1] >= 0x40 &&
        q[1] <= 0xFC && q[1] != 0x7F)
        return 2;
    if (q[0] >= 0xA1 && q[0] <= 0xDF) return 1;
    return 0;
}

// GB 18030 (no byte classes): ASCII and the two-byte GBK forms.
int32_t GB18030Step(const uint8_t* q, const uint8_t* end)
{
    if (q[0] < 0x80) return 1;
    // The four-byte forms have a second byte of 30 to 39, below the 40 asked for here, so they end
    // the run and go to the set's rule.
    if (q + 2 <= end && q[0] >= 0x81 && q[0] <= 0xFE && q[1] >= 0x40 && q[1] <= 0xFE && q[1] != 0x7F) return 2;
    return 0;
}

// UTF-16LE: a unit that is neither a surrogate nor the mark.
int32_t UTF16LEStep(const uint8_t* q, const uint8_t* end)
{
    // The high half of a unit is its second byte, so the tests look at q[1]: 41 00 is taken as one
    // character, while a unit from D8xx to DBxx, which opens a four-byte pair, ends the run. So
    // does a single odd byte at the end.
    return q + 2 <= end && !(q[1] >= 0xD8 && q[1] <= 0xDB) && !(q[1] == 0xFE && q[0] == 0xFF) ? 2 : 0;
}

// Adds the characters taken to *io_count and returns where the run stopped. Getting `q` back
// unchanged tells WalkPlain that nothing was taken and the character must be measured the general
// way.
template <typename Step>
const uint8_t* TakeRun(const uint8_t* q, const uint8_t* end, int32_t* io_count, Step step)
{
    for (int32_t n; q < end && (n = step(q, end)) > 0; q += n)
        ++*io_count;
    return q;
}

constexpr int32_t kGB18030 = 11;  // the set's id in the character-set table

// Steps a plain set's iterator over every character up to the first that is
// not complete or the end, as Next would one at a time (invalid sequences
// are stepped over), with the runs of ASCII bytes taken in one loop.
void WalkPlain(TCharSetIterator* it)
{
    // Offset and count are kept in locals and written back once at the end. A turn of the loop
    // either moves the offset forward or breaks, which is what makes it finish.
    const char* text = it->fString->fText;
    const int32_t length = it->fString->fLength;
    int32_t offset = it->fByteOffset;
    int32_t count = it->fCharIndex;
    const int32_t id = TCharSetScan_ID(it->fString);
    while (offset < length) {
        // One byte is one character here, so the count grows by the length of the run. Sets that
        // are not ASCII safe skip this, since a byte below 0x80 may be part of a wider unit there.
        if (it->fAsciiSafe && uint8_t(text[offset]) < 0x80) {
            const int32_t start = offset;
            while (offset < length && uint8_t(text[offset]) < 0x80)
                ++offset;
            count += offset - start;
            continue;
        }
        // Runs of the common characters of a few sets, each measured in line
        // exactly as the set's byte classes or rule measure it.
        const uint8_t* p = reinterpret_cast<const uint8_t*>(text) + offset;
        const uint8_t* end = reinterpret_cast<const uint8_t*>(text) + length;
        const uint8_t* q = p;
        // The step functions have to agree with PlainLength on every character they accept;
        // otherwise this walk and a walk by Next would count the same text differently. Other sets
        // leave `q` at `p`.
        if (id == TOVA_CHARSET_SHIFT_JIS) q = TakeRun(p, end, &count, SJISStep);
        else if (id == TOVA_CHARSET_UTF_8) q = TakeRun(p, end, &count, UTF8Step);
        else if (id == kGB18030) q = TakeRun(p, end, &count, GB18030Step);
        else if (id == TOVA_CHARSET_UTF_16LE) q = TakeRun(p, end, &count, UTF16LEStep);
        if (q != p) {
            offset += int32_t(q - p);
            continue;
        }
        const int32_t r = PlainLength(it, text + offset, length - offset);
        // The offset stays in front of an incomplete character, so a caller can keep those bytes
        // until more input comes. An invalid sequence moves on by its size and counts as one
        // character.
        if (r == 0) break;
        offset += Abs(r);
        ++count;
    }
    // The old measurement belongs to the place where the walk began, so it is dropped and the next
    // use measures afresh.
    it->fByteOffset = offset;
    it->fCharIndex = count;
    it->fCurBytes = -1;
    it->fCurInvalid = false;
}

// Needs a measured character: with fCurBytes still at -1 the offset would move back by one byte.
// Resetting it to -1 afterwards makes the next call measure the new place.
inline void StepOver(TCharSetIterator* it)
{
    it->fByteOffset += it->fCurBytes;
    it->fCharIndex += 1;
    it->fCurBytes = -1;
    it->fCurInvalid = false;
}

// Decodes the character at the iterator (measured or not); fChar holds it.
inline const TCharSetChar* DecodeAt(TCharSetIterator* it)
{
    // Decoding also fills fCurBytes and fCurInvalid, so StepOver may follow directly.
    TCharSetIterator_DecodeCurrent(it);
    return &it->fChar;
}

// A nil *out stays nil while *total still grows, so one code path serves both the counting call
// and the writing call.
inline void AppendBytes(char** out, int32_t* total, const uint8_t* bytes, int32_t n)
{
    if (*out != nullptr) {
        std::memcpy(*out, bytes, size_t(n));
        *out += n;
    }
    *total += n;
}

}  // namespace

// Keeps the pointer without copying, so the text must outlive the scan. A nil text or a negative
// length becomes an empty text, which lets the loops trust fLength. fCount -1 means not counted
// yet.
void TCharSetScan_Initialize(TCharSetScan* scan, const char* text, int32_t length, int32_t id)
{
    scan->fText = text;
    scan->fLength = (text == nullptr || length < 0) ? 0 : length;
    scan->fCount = -1;
    scan->fCharSetInfo = CharSetInfo_IDToInfo(id);
}

// The iterator keeps the scan's address, so the scan must stay in place while it is used. Flags,
// classes and the length rule are copied from the set's entry to spare a lookup per character.
void TCharSetIterator_Initialize(TCharSetScan* scan, TCharSetIterator* it)
{
    const TCharSetInfo* info = scan->fCharSetInfo;
    it->fString = scan;
    it->fByteOffset = 0;
    it->fCharIndex = 0;
    it->fCurBytes = -1;
    it->fCurInvalid = false;
    it->fPlain = !TCharSetInfo_DoesUseISO2022(info);
    it->fAsciiSafe = (info->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_SAFE) == 0;
    it->fLeadClass = info->fLeadClass;
    it->fTrailClass = info->fTrailClass;
    it->fLengthProc = CharSetCodec_IDToCodec(info->fBase.fID)->fLength;
    std::memset(&it->fChar, 0, sizeof(it->fChar));
    TISO2022State_Initialize(&it->fState, info->fBase.fID);
}

void TCharSetIterator_DecodeCurrent(TCharSetIterator* it)
{
    const TCharSetScan* scan = it->fString;
    const int32_t id = scan->fCharSetInfo->fBase.fID;
    const char* p = scan->fText + it->fByteOffset;
    const int32_t left = scan->fLength - it->fByteOffset;
    // A plain set decodes from the bytes alone. ISO-2022 also needs fState, so its characters must
    // be decoded in order from the start of the text.
    if (it->fPlain) CharSetCodec_IDToCodec(id)->fDecode(p, left, &it->fChar);
    else ISO2022JP_DecodeChar(p, left, &it->fChar, &it->fState);
    it->fCurBytes = Abs(it->fChar.fBytes);
    it->fCurInvalid = it->fChar.fBytes < 0;
}

// When it returns TOVA_E_INVAL or TOVA_E_WOULDBLOCK the iterator has not moved and keeps its
// measurement, so CharSet_CopyReplacingInvalid can step over the bad sequence afterwards. Without
// `stop_on_invalid` such a sequence passes as one character.
int32_t TCharSetIterator_Next(TCharSetIterator* it, tova_bool stop_on_invalid)
{
    if (it->fCurBytes == -1) MeasureCurrent(it);
    if (it->fCurInvalid && stop_on_invalid) return TOVA_E_INVAL;
    if (it->fCurBytes == 0) return TOVA_E_WOULDBLOCK;
    StepOver(it);
    return TOVA_E_OK;
}

int32_t TCharSetIterator_Advance(TCharSetIterator* it, int32_t n, int32_t* out_passed, tova_bool by_chars,
                                 tova_bool stop_on_invalid)
{
    if (n <= 0) {
        if (out_passed != nullptr) *out_passed = 0;
        return TOVA_E_OK;
    }
    // Sets of fixed width need no walk: position and index follow from division.
    const int32_t w = it->fString->fCharSetInfo->fCharWidth;
    if (w > 0) {
        const int64_t left = it->fString->fLength - it->fByteOffset;
        // The product is taken in 64 bits because n may be as large as INT32_MAX; for width 2 it
        // would not fit in 32. Once cut to what is left, it fits again.
        int64_t bytes = by_chars ? int64_t(n) * w : int64_t(n);
        if (bytes > left) bytes = left;
        // Rounds down to whole characters. With width 2, 5 bytes left and 3 characters asked,
        // bytes is cut from 6 to 5, whole is 4, two characters are passed and the odd byte gives
        // TOVA_E_WOULDBLOCK.
        const int64_t whole = bytes - bytes % w;
        it->fByteOffset += int32_t(whole);
        it->fCharIndex += int32_t(whole / w);
        it->fCurBytes = -1;
        if (out_passed != nullptr) *out_passed = by_chars ? int32_t(whole / w) : int32_t(whole);
        if (whole != bytes) {
            it->fCurBytes = 0;
            return TOVA_E_WOULDBLOCK;
        }
        return TOVA_E_OK;
    }
    const int32_t left = it->fString->fLength - it->fByteOffset;
    // A stop on invalid input cannot use this path, since WalkPlain passes bad sequences without
    // reporting them.
    if (it->fPlain && !stop_on_invalid && n >= left) {
        // Every remaining character is passed (each takes a byte at least).
        const int32_t start_offset = it->fByteOffset;
        const int32_t start_index = it->fCharIndex;
        WalkPlain(it);
        const int32_t passed = by_chars ? it->fCharIndex - start_index : it->fByteOffset - start_offset;
        if (out_passed != nullptr) *out_passed = passed;
        // For "abc", n = 3 passes 3 and returns TOVA_E_OK though the end is reached; n = 4 also
        // passes 3 but returns TOVA_E_WOULDBLOCK.
        if (passed < n) {
            it->fCurBytes = 0;  // the end, or a character that is not complete
            return TOVA_E_WOULDBLOCK;
        }
        return TOVA_E_OK;
    }
    int32_t passed = 0;
    int32_t result = TOVA_E_OK;
    // Counting by bytes, a character that straddles n is passed whole: n = 3 over two two-byte
    // characters passes 4, so `passed` may end above n.
    while (passed < n) {
        if (it->fCurBytes == -1) MeasureCurrent(it);
        if (it->fCurInvalid && stop_on_invalid) {
            result = TOVA_E_INVAL;
            break;
        }
        if (it->fCurBytes == 0) {
            result = TOVA_E_WOULDBLOCK;
            break;
        }
        passed += by_chars ? 1 : it->fCurBytes;
        StepOver(it);
    }
    if (out_passed != nullptr) *out_passed = passed;
    return result;
}

// Returns the offset where it stopped. A character for which `proc` returns nonzero is not stepped
// over, so the offset points at it, as it does at an incomplete one. The record handed to `proc`
// is the iterator's own and is overwritten by the next decode; a `proc` that wants to keep it must
// copy it.
int32_t CharSet_ForEachChar(TCharSetScan* scan, TCharSetCharProc proc, void* user, tova_bool stop_on_invalid)
{
    TCharSetIterator it;
    TCharSetIterator_Initialize(scan, &it);
    while (it.fByteOffset < scan->fLength) {
        const TCharSetChar* ch = DecodeAt(&it);
        if (ch->fBytes == 0) break;
        if (ch->fBytes < 0) {
            if (stop_on_invalid) break;
            StepOver(&it);
            continue;
        }
        if (proc(ch, user) != 0) break;
        StepOver(&it);
    }
    return it.fByteOffset;
}

int32_t TCharSetScan_CharCount(TCharSetScan* scan)
{
    // The count is kept in the scan, so fText and fLength must not change after the first call
    // unless the scan is initialized again.
    if (scan->fCount >= 0) return scan->fCount;
    TCharSetIterator it;
    TCharSetIterator_Initialize(scan, &it);
    const int32_t w = scan->fCharSetInfo->fCharWidth;
    if (w > 0) {
        // A partial character at the end is not counted: 5 bytes of width 2 give 2.
        scan->fCount = scan->fLength / w;
        return scan->fCount;
    }
    if (it.fPlain) {
        WalkPlain(&it);
    } else {
        // Escapes decode as records of their own, so in ISO-2022 text a designation adds to the
        // count as a character does.
        while (TCharSetIterator_Next(&it, tova_false) == TOVA_E_OK) {
        }
    }
    scan->fCount = it.fCharIndex;
    return scan->fCount;
}

int32_t CharSet_CountChars(const char* text, int32_t length, int32_t id)
{
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, id);
    return TCharSetScan_CharCount(&scan);
}

// Stops before the first invalid or incomplete character and returns the bytes up to there. The
// count it hands out covers that part alone and is not stored in fCount, which stands for the
// whole text.
int32_t TCharSetScan_ValidLength(TCharSetScan* scan, int32_t* out_chars)
{
    TCharSetIterator it;
    TCharSetIterator_Initialize(scan, &it);
    while (TCharSetIterator_Next(&it, tova_true) == TOVA_E_OK) {
    }
    if (out_chars != nullptr) *out_chars = it.fCharIndex;
    return it.fByteOffset;
}

int32_t CharSet_BoundaryLength(const char* text, int32_t length, int32_t* out_chars, int32_t id)
{
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, id);
    return TCharSetScan_ValidLength(&scan, out_chars);
}

int32_t TCharSetScan_Measure(TCharSetScan* scan, int32_t n, int32_t* out_chars, int32_t* out_bytes,
                             tova_bool by_chars)
{
    TCharSetIterator it;
    TCharSetIterator_Initialize(scan, &it);
    TCharSetIterator_Advance(&it, n, nullptr, by_chars, tova_false);
    if (out_chars != nullptr) *out_chars = it.fCharIndex;
    if (out_bytes != nullptr) *out_bytes = it.fByteOffset;
    // The result is the unit the caller did not ask by: bytes when n counts characters, characters
    // when n counts bytes.
    return by_chars ? it.fByteOffset : it.fCharIndex;
}

// Cuts the front of fRest off into fToken; both point into the same text. If fRest holds nothing
// but an incomplete character, the token is empty and fRest does not shrink, so a caller's loop
// should also end on an empty token and not just on an empty rest.
int32_t CharSet_SplitUnits(TSplitCursor* cursor, int32_t n, int32_t id, tova_bool by_chars)
{
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, cursor->fRest.s, cursor->fRest.len, id);
    int32_t bytes = 0;
    const int32_t r = TCharSetScan_Measure(&scan, n, nullptr, &bytes, by_chars);
    cursor->fToken.s = cursor->fRest.s;
    cursor->fToken.len = bytes;
    cursor->fRest.s = cursor->fRest.s == nullptr ? nullptr : cursor->fRest.s + bytes;
    // Uses the scan's length and not the cursor's, because a nil text or negative length has been
    // turned into 0 there.
    cursor->fRest.len = scan.fLength - bytes;
    return r;
}

int32_t CharSet_SplitChars(TSplitCursor* cursor, int32_t n, int32_t id)
{
    return CharSet_SplitUnits(cursor, n, id, tova_true);
}

// Returns the characters in the token, where CharSet_SplitChars returns its bytes. In a set of
// varying width the token may be longer than n, since a character is not cut in two.
int32_t CharSet_SplitBytes(TSplitCursor* cursor, int32_t n, int32_t id)
{
    return CharSet_SplitUnits(cursor, n, id, tova_false);
}

tova_bool TCharSetScan_IsPrintableAscii(TCharSetScan* scan)
{
    TCharSetIterator it;
    TCharSetIterator_Initialize(scan, &it);
    while (it.fByteOffset < scan->fLength) {
        const TCharSetChar* ch = DecodeAt(&it);
        // Invalid and incomplete characters have fBytes of 0 or less and fail here along with
        // other kinds. An empty text never enters the loop and answers true.
        if (ch->fBytes <= 0 || ch->fKind != TOVA_CHARKIND_ASCII) return tova_false;
        StepOver(&it);
    }
    return tova_true;
}

// An estimate from the character count, not a trial conversion: 3 characters into a set of at most
// 3 bytes give 9. Invalid sequences are in the count, so they get room as well.
int32_t TCharSetScan_MaxConvertedSize(TCharSetScan* scan, int32_t* out_length, int32_t target_id)
{
    const int32_t max = CharSetInfo_IDToInfo(target_id)->fMaxBytes;
    if (max == 0) return TOVA_E_NOTFOUND;
    if (out_length != nullptr) *out_length = scan->fLength;
    // A size past what the result can carry must not wrap into a small one
    // that a caller would allocate and then write past.
    const int64_t size = int64_t(max) * TCharSetScan_CharCount(scan);
    return size > INT32_MAX ? TOVA_E_NOMEM : int32_t(size);
}

// With a nil buffer both copies below count what they would write: a
// replacement mark or a changed case can be longer than what it replaces.
int32_t CharSet_CopyReplacingInvalid(TCharSetScan* scan, int32_t* out_consumed, char* buffer)
{
    const int32_t id = TCharSetScan_ID(scan);
    TCharSetIterator it;
    TCharSetIterator_Initialize(scan, &it);
    char* out = buffer;
    int32_t total = 0;
    while (it.fByteOffset < scan->fLength) {
        const int32_t start = it.fByteOffset;
        // Asks for all remaining bytes at once, so a valid stretch is found in one call and copied
        // as one block below.
        const int32_t r = TCharSetIterator_Advance(&it, scan->fLength - start, nullptr, tova_false, tova_true);
        AppendBytes(&out, &total, reinterpret_cast<const uint8_t*>(scan->fText + start), it.fByteOffset - start);
        // The iterator stands at the bad sequence with its size still measured. One mark is
        // written for the sequence however many bytes it has, and StepOver then passes it.
        if (r == TOVA_E_INVAL) {
            CharSet_PutReplacement(&out, &total, id);
            StepOver(&it);
            continue;
        }
        // An incomplete character ends the copy. Its bytes are neither written nor counted in
        // *out_consumed, so the caller can present them again with more input.
        if (r != TOVA_E_OK) break;
    }
    if (out_consumed != nullptr) *out_consumed = it.fByteOffset;
    return total;
}

int32_t CharSet_CopyValid(char* buffer, TTextSlice* span, int32_t id)
{
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, span->s, span->len, id);
    // Here a nil buffer asks for an upper bound and leaves the span alone, unlike
    // CharSet_CopyReplacingInvalid, which counts the exact size.
    if (buffer == nullptr) {
        const int32_t max = TCharSetScan_MaxConvertedSize(&scan, nullptr, id);
        return max == TOVA_E_NOTFOUND ? scan.fLength : max;
    }
    int32_t consumed = 0;
    const int32_t written = CharSet_CopyReplacingInvalid(&scan, &consumed, buffer);
    // The span shrinks to what was read, so a caller that needs the incomplete tail must remember
    // the old length.
    span->len = consumed;
    return written;
}

int32_t TCharSetScan_CopyChangeCase(TCharSetScan* scan, int32_t* out_consumed, char* buffer, tova_bool upper)
{
    TCharSetIterator it;
    TCharSetIterator_Initialize(scan, &it);
    char* out = buffer;
    int32_t total = 0;
    while (it.fByteOffset < scan->fLength) {
        TCharSetChar* ch = &it.fChar;
        DecodeAt(&it);
        if (ch->fBytes == 0) break;
        // Invalid sequences are left out of the result without a mark, while an incomplete one
        // ends the loop above and stays unconsumed.
        if (ch->fBytes > 0) {
            // The change is made on a copy, whose size is what gets written. StepOver moves by
            // fCurBytes, the size read, so a character that grows or shrinks does not upset the
            // walk.
            TCharSetChar changed = *ch;
            CharSetChar_ChangeCase(&changed, upper);
            AppendBytes(&out, &total, changed.fData, changed.fBytes);
        }
        StepOver(&it);
    }
    if (out_consumed != nullptr) *out_consumed = it.fByteOffset;
    return total;
}

int32_t CharSet_CopyChangeCase(const char* text, int32_t length, char* buffer, int32_t id, tova_bool upper)
{
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, id);
    return TCharSetScan_CopyChangeCase(&scan, nullptr, buffer, upper);
}

// Returns the size of the changed character, which may differ from the bytes it took in the text,
// so it is no measure for moving on. Invalid or incomplete text gives 0 and writes nothing.
int32_t CharSet_ChangeCaseFirst(const char* text, int32_t length, char* buffer, int32_t id, tova_bool upper)
{
    TCharSetChar ch;
    CharSet_DecodeChar(&ch, text, length, id);
    if (ch.fBytes <= 0) return 0;
    CharSetChar_ChangeCase(&ch, upper);
    if (buffer != nullptr) std::memcpy(buffer, ch.fData, size_t(ch.fBytes));
    return ch.fBytes;
}

int32_t CharSet_UpperCaseFirst(const char* text, int32_t length, char* buffer, int32_t id)
{
    return CharSet_ChangeCaseFirst(text, length, buffer, id, tova_true);
}

int32_t CharSet_LowerCaseFirst(const char* text, int32_t length, char* buffer, int32_t id)
{
    return CharSet_ChangeCaseFirst(text, length, buffer, id, tova_false);
}

// Works in place and may change fBytes. A record with no valid character is left as it is. The
// kinds without case are tested as a range, so the order of the enumeration from
// TOVA_CHARKIND_DESIGNATION to TOVA_CHARKIND_SHIFT_FUNCTION matters here.
void CharSetChar_ChangeCase(TCharSetChar* io_ch, tova_bool upper)
{
    TOVA_ASSERT_MSG(io_ch->fBytes > 0, "inout_ch->fBytes > 0");
    if (io_ch->fBytes <= 0) return;
    if (io_ch->fKind == TOVA_CHARKIND_ASCII) {
        uint8_t& b = io_ch->fData[0];
        if (upper && b >= 'a' && b <= 'z') b = uint8_t(b - 0x20);
        else if (!upper && b >= 'A' && b <= 'Z') b = uint8_t(b + 0x20);
        return;
    }
    // Controls, ISO-2022 designations and shift functions have no case.
    if (io_ch->fKind == TOVA_CHARKIND_CONTROL ||
        (io_ch->fKind >= TOVA_CHARKIND_DESIGNATION && io_ch->fKind <= TOVA_CHARKIND_SHIFT_FUNCTION))
        return;
    CharSetChar_ChangeCaseUnicode(io_ch, upper);
}

namespace {

// A character of a shifted ISO-2022 run holds its bytes without the escape
// that shifted it, and would read as ASCII on its own: its text is spelt
// with that escape and the return to ASCII around it.
int32_t SpellISO2022(const TCharSetChar* ch, char* out)
{
    // The cap of 8 keeps the result inside the caller's 24-byte buffer. With escapes of three
    // bytes, a JIS X 0208 character takes 3 + 2 + 3 = 8 bytes.
    const int32_t n = ch->fBytes < 8 ? ch->fBytes : 8;
    int32_t set = TOVA_ISO2022_ASCII;
    if (ch->fKind == TOVA_CHARKIND_JIS_X0208) set = TOVA_ISO2022_JISX0208;
    else if (ch->fKind == TOVA_CHARKIND_JIS_KANA) set = TOVA_ISO2022_JIS_KANA;
    if (set == TOVA_ISO2022_ASCII) {
        std::memcpy(out, ch->fData, size_t(n));
        return n;
    }
    TCharSetChar esc = {};
    esc.fKind = TOVA_CHARKIND_DESIGNATION;
    esc.fExtra = set;
    ISO2022_MakeEscape(&esc);
    int32_t at = esc.fBytes;
    std::memcpy(out, esc.fData, size_t(at));
    std::memcpy(out + at, ch->fData, size_t(n));
    at += n;
    // The same record is reused for the way back to ASCII, so its first escape must already have
    // been copied out.
    esc.fExtra = TOVA_ISO2022_ASCII;
    ISO2022_MakeEscape(&esc);
    std::memcpy(out + at, esc.fData, size_t(esc.fBytes));
    return at + esc.fBytes;
}

// The first character of an ISO-2022 text, read past the designations
// before it in one shift state; fBytes 0 when there is none.
void DecodeFirstISO2022(TCharSetChar* out, const char* text, int32_t length)
{
    TISO2022State state;
    TISO2022State_Initialize(&state, TOVA_CHARSET_ISO_2022_JP);
    for (int32_t at = 0; at < length; at += out->fBytes) {
        ISO2022JP_DecodeChar(text + at, length - at, out, &state);
        if (out->fBytes <= 0 || out->fKind != TOVA_CHARKIND_DESIGNATION) return;
    }
    // Reached when the text was empty or held nothing but designations. Without this the record
    // would still show the last designation as if it were a character.
    out->fBytes = 0;
}

bool ConvertRecord(TCharSetChar* io_ch, int32_t target_id)
{
    if (io_ch->fCharSet == target_id) return true;
    if (io_ch->fBytes <= 0) return false;
    const bool from_iso2022 = TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(io_ch->fCharSet));
    const bool to_iso2022 = TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(target_id));
    char in[24];
    TTextSlice text = {reinterpret_cast<const char*>(io_ch->fData), io_ch->fBytes};
    if (from_iso2022) text = {in, SpellISO2022(io_ch, in)};
    char out[16];
    // The converter takes the span by pointer and may shorten it, so both calls get a fresh copy
    // of `text`. For a plain set `text` points into io_ch->fData, so the record must not be
    // written before the second call is done.
    TTextSlice span = text;
    const int32_t need = CharSet_ConvertSS(nullptr, &span, target_id, io_ch->fCharSet);
    int32_t n = 0;
    if (need > 0 && need <= int32_t(sizeof(out))) {
        span = text;
        n = CharSet_ConvertSS(out, &span, target_id, io_ch->fCharSet);
    }
    if (n > 0 && to_iso2022) {
        TCharSetChar first;
        // The converted text opens with the escape that shifts it, so a plain decode would return
        // the designation and not the character.
        DecodeFirstISO2022(&first, out, n);
        if (first.fBytes > 0) {
            *io_ch = first;
            return true;
        }
    } else if (n > 0) {
        CharSet_DecodeChar(io_ch, out, n, target_id);
        return true;
    }
    if (io_ch->fCharSet == 0 || io_ch->fKind == TOVA_CHARKIND_ASCII) {
        // The byte is taken out first because the decode below writes over the record it came
        // from.
        const char first = char(io_ch->fData[0]);
        return CharSet_DecodeChar(io_ch, &first, 1, target_id) > 0 && io_ch->fBytes > 0;
    }
    return false;
}

// True when `converted` is only the mark the target writes for a character
// it lacks (Shift_JIS writes an ideographic space by itself, a replacement
// is written for the others), not the character itself.
bool IsStandIn(const TCharSetChar& original, const TCharSetChar& converted, int32_t target_id)
{
    char mark[4];
    char* at = mark;
    int32_t length = 0;
    const bool iso2022 = TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(target_id));
    if (iso2022) {
        // Shift_JIS's ideographic space, as a character of a shifted run.
        mark[0] = mark[1] = 0x21;
        length = 2;
    } else {
        CharSet_PutReplacement(&at, &length, target_id);
    }
    // The mark's own character.
    int32_t marked = 0x20;
    if (iso2022 || target_id == TOVA_CHARSET_SHIFT_JIS || target_id == TOVA_CHARSET_EUC_JP) marked = 0x3000;
    else if (target_id == TOVA_CHARSET_UTF_8) marked = 0xFFFD;
    // Other bytes than the mark's mean a true conversion. If they match, only the original can
    // tell: U+3000 into Shift_JIS gives the mark and is that very character, while U+0E01 giving
    // the same bytes was replaced.
    if (converted.fBytes != length || std::memcmp(converted.fData, mark, size_t(length)) != 0) return false;
    TCharSetChar unit = original;
    // Calls ConvertRecord and not CharSetChar_Convert, which would come back into this function.
    // If the original has no UCS-2 value, the conversion is let stand.
    if (!ConvertRecord(&unit, TOVA_CHARSET_UCS_2) || unit.fBytes != 2) return false;  // cannot tell
    return (unit.fData[0] << 8 | unit.fData[1]) != marked;
}

}  // namespace

tova_bool CharSetChar_Convert(TCharSetChar* io_ch, int32_t target_id)
{
    if (io_ch->fCharSet == target_id) return tova_true;
    const TCharSetChar original = *io_ch;
    if (!ConvertRecord(io_ch, target_id)) return tova_false;
    if (IsStandIn(original, *io_ch, target_id)) {
        *io_ch = original;
        return tova_false;
    }
    return tova_true;
}

// Works on copies, because conversion and case change rewrite a record in place. A failed
// conversion also returns -1, so that value alone does not prove that `a` sorts first.
int32_t CharSetChar_Compare(const TCharSetChar* in_a, const TCharSetChar* in_b, int32_t flags)
{
    TCharSetChar a = *in_a;
    TCharSetChar b = *in_b;
    if (flags & TOVA_CHARSET_COMPARE_UNICODE) {
        if (!CharSetChar_Convert(&a, TOVA_CHARSET_UCS_2) || !CharSetChar_Convert(&b, TOVA_CHARSET_UCS_2)) return -1;
    } else if (!CharSetChar_Convert(&b, a.fCharSet)) {
        return -1;
    }
    if (a.fBytes <= 0 || b.fBytes <= 0) return 0;
    if (flags & TOVA_CHARSET_COMPARE_NOCASE) {
        CharSetChar_ChangeCase(&a, tova_false);
        CharSetChar_ChangeCase(&b, tova_false);
    }
    // Japanese codes compare as numbers, so one-byte characters come before two-byte ones: B1 is
    // 177 and 83 41 is 33601. Other sets compare length first and then the bytes in order.
    if (CharSetInfo_GetLangSet(a.fCharSet) == TOVA_I18N_LANGSET_JAPANESE) {
        const int32_t va = a.fBytes == 2 ? (a.fData[0] << 8 | a.fData[1]) : a.fData[0];
        const int32_t vb = b.fBytes == 2 ? (b.fData[0] << 8 | b.fData[1]) : b.fData[0];
        return va - vb;
    }
    if (a.fBytes != b.fBytes) return a.fBytes - b.fBytes;
    for (int32_t i = 0; i < a.fBytes && i < 8; ++i)
        if (a.fData[i] != b.fData[i]) return int32_t(a.fData[i]) - int32_t(b.fData[i]);
    return 0;
}

int32_t CharSet_CompareSS(const char* s, int32_t s_length, int32_t s_id, const char* t, int32_t t_length,
                          int32_t t_id, int32_t* out_matched, int32_t flags)
{
    const TCharSetInfo* s_info = CharSetInfo_IDToInfo(s_id);
    const TCharSetInfo* t_info = CharSetInfo_IDToInfo(t_id);
    TOVA_ASSERT(!TCharSetInfo_DoesUseISO2022(s_info));
    TOVA_ASSERT(!TCharSetInfo_DoesUseISO2022(t_info));
    if (s == nullptr) s_length = 0;
    if (t == nullptr) t_length = 0;
    if (s_length < 0) s_length = 0;
    if (t_length < 0) t_length = 0;
    // Single-byte sets need no decoding and compare as plain bytes. If either text is empty this
    // is skipped, the loop below does not run either, and the difference in length decides.
    if (s_length > 0 && t_length > 0 &&
        ((s_info->fCharWidth == 1 && t_info->fCharWidth == 1) || TCharSetInfo_DoesUseISO2022(s_info) ||
         TCharSetInfo_DoesUseISO2022(t_info))) {
        if (out_matched != nullptr) *out_matched = s_length < t_length ? s_length : t_length;
        return tova_ss_compare(s, s_length, t, t_length, flags & (TOVA_SS_COMPARE_NOCASE | TOVA_SS_COMPARE_PREFIX));
    }
    int32_t si = 0, ti = 0, s_valid = 0, t_valid = 0;
    while (si < s_length && ti < t_length) {
        TCharSetChar a, b;
        CharSet_DecodeChar(&a, s + si, s_length - si, s_id);
        CharSet_DecodeChar(&b, t + ti, t_length - ti, t_id);
        if (a.fBytes > 0) ++s_valid;
        if (b.fBytes > 0) ++t_valid;
        // The two counts are equal at the start of a turn, so they differ here only if one text
        // has a valid character and the other has not; the valid one sorts after. Past this line
        // `a` and `b` are both valid or both not, so testing `a` is enough.
        if (s_valid != t_valid) return s_valid - t_valid;
        if (a.fBytes > 0) {
            // Both offsets move by their own sizes, since the same character may take 2 bytes in
            // one set and 3 in the other.
            si += a.fBytes;
            ti += b.fBytes;
            const int32_t r = CharSetChar_Compare(&a, &b, flags);
            if (r != 0) return r;
            continue;
        }
        if (a.fBytes == 0 || b.fBytes == 0) {
            // A text ends inside a character: the rest is compared as bytes.
            while (si < s_length && ti < t_length) {
                const int32_t d = int32_t(uint8_t(s[si])) - int32_t(uint8_t(t[ti]));
                if (d != 0) return d;
                ++si, ++ti;
            }
            break;
        }
        // Both sequences are invalid here and have no character value, so their bytes decide, then
        // their lengths.
        const int32_t an = -a.fBytes, bn = -b.fBytes;
        for (int32_t i = 0; i < an && i < bn; ++i) {
            const int32_t d = int32_t(uint8_t(s[si + i])) - int32_t(uint8_t(t[ti + i]));
            if (d != 0) return d;
        }
        if (an != bn) return an - bn;
        si += an;
        ti += bn;
    }
    // Written only when no difference was found in the loop; after an early return from it the
    // caller's value is untouched.
    if (out_matched != nullptr) *out_matched = s_valid;
    const int32_t d = (s_length - si) - (t_length - ti);
    if (!(flags & TOVA_CHARSET_COMPARE_PREFIX)) return d;
    // For a prefix match `t` is the prefix: "abc" against "ab" leaves d = 1 and gives 0, while "a"
    // against "ab" leaves -1 and stays a mismatch.
    return d < 0 ? d : 0;
}

// ---- Wide characters ----------------------------------------------------------------------

int32_t WChar_ToBytes(int32_t value, uint8_t* out)
{
    // Writes the value high byte first without leading zeros: 0x8341 becomes 83 41 and returns 2.
    // `out` needs room for 3 bytes, and bits above the low 24 are not written.
    TOVA_ASSERT_MSG(value >= 0x80, "in_wc >= 0x80");
    const uint32_t v = uint32_t(value);
    if (v < 0x100) {
        out[0] = uint8_t(v);
        return 1;
    }
    if (v < 0x10000) {
        out[0] = uint8_t(v >> 8);
        out[1] = uint8_t(v);
        return 2;
    }
    out[0] = uint8_t(v >> 16);
    out[1] = uint8_t(v >> 8);
    out[2] = uint8_t(v);
    return 3;
}

int32_t WChar_ToUnicode(int32_t value, int32_t id)
{
    TOVA_ASSERT_MSG(value >= 0x80, "in_wc >= 0x80");
    uint8_t bytes[4];
    const int32_t n = WChar_ToBytes(value, bytes);
    TCharSetChar ch;
    CharSet_DecodeChar(&ch, reinterpret_cast<const char*>(bytes), n, id);
    // The tests run in this order because a failed decode leaves nothing to convert. -1 is free as
    // the failure value, since two bytes give at most 0xFFFF.
    if (ch.fBytes <= 0 || !CharSetChar_Convert(&ch, TOVA_CHARSET_UCS_2) || ch.fBytes != 2) return -1;
    return ch.fData[0] << 8 | ch.fData[1];
}

namespace {

// One UCS-2 unit, high byte first, as the character converters take it.
TCharSetChar UCS2Char(int32_t ucs2)
{
    TCharSetChar ch = {};
    ch.fCharSet = TOVA_CHARSET_UCS_2;
    ch.fKind = TOVA_CHARKIND_UCS2;
    ch.fBytes = 2;
    ch.fData[0] = uint8_t(ucs2 >> 8);
    ch.fData[1] = uint8_t(ucs2);
    return ch;
}

// A UCS-2 value's character in the set as a big-endian value, -1 for none.
// The stand-in a set writes for a character it lacks (Shift_JIS's
// ideographic space) counts as the character only where asked: a text
// converted into the set holds it, but it is no case partner.
int32_t FromUnicode(int32_t ucs2, int32_t id, bool take_stand_in)
{
    TCharSetChar ch = UCS2Char(ucs2);
    const bool converted = take_stand_in ? ConvertRecord(&ch, id) : CharSetChar_Convert(&ch, id) != tova_false;
    // Three bytes at most keep the value within 0xFFFFFF, so a real character cannot come out
    // negative and be taken for -1.
    if (!converted || ch.fBytes <= 0 || ch.fBytes > 3) return -1;
    int32_t v = 0;
    for (int32_t i = 0; i < ch.fBytes; ++i) v = v << 8 | ch.fData[i];
    return v;
}

}  // namespace

int32_t WChar_FromUnicode(int32_t ucs2, int32_t id)
{
    TOVA_ASSERT_MSG(ucs2 >= 0x80, "in_uc >= 0x80");
    return FromUnicode(ucs2, id, true);
}

int32_t WChar_ChangeCaseUnicode(int32_t ucs2, tova_bool upper)
{
    TOVA_ASSERT_MSG(ucs2 >= 0x80, "in_uc >= 0x80");
    TCharSetChar ch = UCS2Char(ucs2);
    CharSetChar_ChangeCase(&ch, upper);
    return ch.fData[0] << 8 | ch.fData[1];
}

int32_t WChar_ChangeCase(int32_t value, tova_bool upper, int32_t id)
{
    const int32_t u = WChar_ToUnicode(value, id);
    // Covers two cases: -1, where the value has no Unicode form and is returned unchanged, and an
    // ASCII result, which is handled here because WChar_ChangeCaseUnicode asks for 0x80 or more.
    if (u < 0x80) {
        if (u < 0) return value;
        TOVA_ASSERT_MSG(u >= 0x80, "non-ASCII in wchar converted to ASCII in unicode");
        if (upper && u >= 'a' && u <= 'z') return u - 0x20;
        if (!upper && u >= 'A' && u <= 'Z') return u + 0x20;
        return u;
    }
    const int32_t v = WChar_ChangeCaseUnicode(u, upper);
    if (v >= 0x80) {
        const int32_t back = FromUnicode(v, id, false);
        return back < 0 ? value : back;
    }
    // The changed case fell into ASCII, below what the conversion back is meant for, so it is
    // returned as it is.
    return v;
}
