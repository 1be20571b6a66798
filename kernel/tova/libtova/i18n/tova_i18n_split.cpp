// Text splitting by character set.
#include "tova/libtova/i18n/tova_i18n_split.h"

#include <cstring>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tank/tova_memory.h"

namespace {

// Cuts the rest of a split cursor into a token and a new rest, at a character, a string, a member
// of a set, the edge of a character class or a character count. The searches turn ISO-2022 text
// whole into the token. Those with a delimiter bring it into the text's set, unless a byte search
// serves for Western text, while the others decode character by character. Walks only measure: the
// cursor changes at the end, in one cut that takes the offset, the delimiter's length and the
// mode.
inline int32_t ModeOf(int32_t flags)
{
    // Drop is tested first, so flags 0x3 drop the delimiter; flags with neither bit, such as 0x10,
    // leave it to start the rest.
    if (flags & TOVA_CHARSPLIT_DROP) return TOVA_SPLIT_DROP;
    if (flags & TOVA_CHARSPLIT_WITH_TOKEN) return TOVA_SPLIT_WITH_TOKEN;
    return TOVA_SPLIT_WITH_REST;
}

// The character and set searches report the token's byte length as its character count on the
// strength of this test, so it must hold only where one byte is one character. Id -1 passes
// without a lookup.
inline bool IsWesternOrAny(int32_t id) { return id == -1 || CharSetInfo_GetLangSet(id) == TOVA_I18N_LANGSET_WESTERN; }

inline bool IsISO2022(int32_t id) { return TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(id)) != tova_false; }

// A null or negative rest becomes an empty one, so the loops and pointer sums below can rely on a
// length of zero or more.
inline void Normalize(TSplitCursor* cursor)
{
    if (cursor->fRest.s == nullptr || cursor->fRest.len < 0) cursor->fRest.len = 0;
}

bool IsPrintableAscii(const char* text, int32_t length, int32_t id)
{
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, id);
    return TCharSetScan_IsPrintableAscii(&scan) != tova_false;
}

// The byte functions read their delimiter up to a zero byte; a copy gives the
// slice one, and a delimiter they cannot take (too long, or holding a zero
// byte) goes the character way instead.
bool TerminatedCopy(char (&out)[256], const char* text, int32_t length)
{
    // The longest text taken is 255 bytes, which leaves room for the closing zero. An empty slice
    // passes and gives an empty string, but a null pointer is refused even with length 0.
    if (text == nullptr || length < 0 || length >= int32_t(sizeof(out))) return false;
    if (length > 0 && std::memchr(text, 0, size_t(length)) != nullptr) return false;
    if (length > 0) std::memcpy(out, text, size_t(length));
    out[length] = 0;
    return true;
}

// Offsets are bytes from the start of the rest. fDelim stays 0 unless fFound is set.
struct TWalk {
    int32_t fAt;       // where the cut goes
    int32_t fDelim;    // length of the stopping character
    int32_t fChars;    // characters passed
    bool fFound;
};

// Walks the rest in the text's set until stop(ch) answers true for a valid
// character; invalid sequences are passed without asking.
template <typename Stop>
TWalk Walk(const TSplitCursor* cursor, int32_t id, int32_t flags, Stop stop)
{
    TWalk w = {0, 0, 0, false};
    const char* text = cursor->fRest.s;
    const int32_t length = cursor->fRest.len;
    while (w.fAt < length) {
        TCharSetChar ch;
        // Each character is decoded from a bare offset, with no shift state carried over from the
        // one before; this is why ISO-2022 text must not get here.
        CharSet_DecodeChar(&ch, text + w.fAt, length - w.fAt, id);
        // Zero bytes means that the end cuts the last character off. For UTF-8 bytes 61 62 E3 the
        // walk ends at offset 2, or at 3 with the eat flag; fChars is 2 either way.
        if (ch.fBytes == 0) {
            if (flags & TOVA_CHARSPLIT_EAT_INCOMPLETE) w.fAt = length;
            return w;
        }
        if (ch.fBytes > 0 && stop(&ch)) {
            w.fFound = true;
            w.fDelim = ch.fBytes;
            return w;
        }
        // A negative fBytes is the length of an invalid sequence, which counts as one character.
        // Zero has returned above, so the walk moves on with each turn.
        w.fAt += ch.fBytes < 0 ? -ch.fBytes : ch.fBytes;
        ++w.fChars;
    }
    return w;
}

tova_bool CutWalk(TSplitCursor* cursor, const TWalk& w, int32_t flags, int32_t* out_chars)
{
    const int32_t mode = ModeOf(flags);
    // A delimiter kept with the token is one more character of it: "ab,c" cut at the comma gives 3
    // with the token mode and 2 with the others.
    if (out_chars != nullptr) *out_chars = w.fChars + ((w.fFound && mode == TOVA_SPLIT_WITH_TOKEN) ? 1 : 0);
    return tova_split_cut(cursor, w.fAt, w.fFound ? tova_true : tova_false, w.fDelim, mode);
}

inline void SetOut(int32_t* out, int32_t v)
{
    if (out != nullptr) *out = v;
}

}  // namespace

// The unnamed mode has no effect, since there is no delimiter to place. The token and the count
// are taken before the rest is emptied, and a null rest stays null. The answer is false, as for
// any search without a hit.
tova_bool CharSet_SplitRest(TSplitCursor* cursor, int32_t id, int32_t, int32_t* out_chars)
{
    Normalize(cursor);
    cursor->fToken = cursor->fRest;
    SetOut(out_chars, CharSet_CountChars(cursor->fRest.s, cursor->fRest.len, id));
    cursor->fRest = {cursor->fRest.s == nullptr ? nullptr : cursor->fRest.s + cursor->fRest.len, 0};
    return tova_false;
}

tova_bool CharSet_SplitAtChar(TSplitCursor* cursor, int32_t text_id, const char* ch_bytes, int32_t ch_length,
                              int32_t ch_id, int32_t* out_chars, int32_t flags)
{
    Normalize(cursor);
    TOVA_ASSERT_MSG(!IsISO2022(text_id), "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_charset))");
    TOVA_ASSERT_MSG(!IsISO2022(ch_id), "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_ch_charset))");
    const int32_t mode = ModeOf(flags);
    if (IsISO2022(text_id)) return CharSet_SplitRest(cursor, text_id, mode, out_chars);
    TCharSetChar delim;
    CharSet_DecodeChar(&delim, ch_bytes, ch_length, ch_id);
    // Incomplete (0) and invalid (negative) delimiters are refused before conversion, which
    // overwrites delim; its length is then checked again. A character that the text's set lacks
    // cannot occur in the text, so the whole rest is the token.
    if (delim.fBytes <= 0 || !CharSetChar_Convert(&delim, text_id) || delim.fBytes <= 0)
        return CharSet_SplitRest(cursor, text_id, mode, out_chars);
    // In a single-byte text set the converted delimiter is just fData[0], so a byte search is
    // enough.
    if (IsWesternOrAny(text_id) && (IsWesternOrAny(ch_id) || delim.fKind == TOVA_CHARKIND_ASCII)) {
        const tova_bool found = (flags & TOVA_CHARSPLIT_NOCASE) ? tova_split_at_ichar(cursor, delim.fData[0], mode)
                                                                : tova_split_at_char(cursor, delim.fData[0], mode);
        SetOut(out_chars, cursor->fToken.len);
        return found;
    }
    const int32_t compare = (flags & TOVA_CHARSPLIT_NOCASE) ? TOVA_CHARSET_COMPARE_NOCASE : 0;
    // Comparing whole decoded characters keeps a trail byte from passing for a delimiter: in
    // Shift-JIS the 5C in 83 5C is half of a character, not a backslash.
    const TWalk w = Walk(cursor, text_id, flags,
                         [&](const TCharSetChar* c) { return CharSetChar_Compare(c, &delim, compare) == 0; });
    return CutWalk(cursor, w, flags, out_chars);
}

int32_t CharSet_SplitAtCharValue(TSplitCursor* cursor, int32_t value, int32_t id, int32_t mode,
                                 tova_bool ignore_case)
{
    const uint32_t v = uint32_t(value);
    const int32_t width = CharSetInfo_IDToInfo(id)->fCharWidth;
    // A set of fixed width uses that width, up to 4 bytes; otherwise the value takes as few bytes
    // as hold it. 0x82A0 gives two bytes in a variable-width set and four, led by zeros, in a set
    // of width 4.
    int32_t n = width > 0 ? (width > 4 ? 4 : width) : (v < 0x100 ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFF ? 3 : 4);
    const bool little = id == TOVA_CHARSET_UTF_16LE || id == TOVA_CHARSET_UCS_2_LE || id == TOVA_CHARSET_UCS_4_LE;
    char bytes[4];
    for (int32_t i = 0; i < n; ++i) {
        const uint8_t b = uint8_t(v >> (8 * i));
        // The value reads high byte first, except in the little-endian sets: 0x3042 in UCS-2 LE
        // becomes 42 30.
        bytes[little ? i : n - 1 - i] = char(b);
    }
    int32_t flags = mode == 1 ? TOVA_CHARSPLIT_DROP : mode == 2 ? TOVA_CHARSPLIT_WITH_TOKEN : TOVA_CHARSPLIT_WITH_REST;
    if (ignore_case) flags |= TOVA_CHARSPLIT_NOCASE;
    int32_t chars = 0;
    // A delimiter at the very start can give 0 characters, so a miss needs the separate answer -1.
    return CharSet_SplitAtChar(cursor, id, bytes, n, id, &chars, flags) ? chars : -1;
}

namespace {

// Copies to `out` (when given) the characters of the pattern that the
// text's set holds, with its invalid sequences and a cut-off last character;
// answers the bytes kept. Converted whole, a character the set lacks would
// turn into the set's stand-in (a space, an ideographic space) or vanish,
// and the pattern would match what is not there.
int32_t KeepCharactersOf(const char* pattern, int32_t length, int32_t pattern_id, int32_t text_id, char* out)
{
    // Called twice, first without `out` to learn the size, then with a buffer of that size. Both
    // passes make the same decisions, so the second fits exactly.
    int32_t kept = 0;
    for (int32_t at = 0; at < length;) {
        TCharSetChar ch;
        const int32_t n = CharSet_DecodeChar(&ch, pattern + at, length - at, pattern_id);
        // When the decoder gives no positive length, the whole remainder is taken as one step,
        // which ends the loop.
        const int32_t step = n > 0 ? n : length - at;
        // Conversion overwrites its argument, so it is tried on a copy; what gets kept are the
        // pattern's own bytes, still in the pattern's set.
        TCharSetChar converted = ch;
        if (ch.fBytes <= 0 || CharSetChar_Convert(&converted, text_id)) {
            if (out != nullptr) std::memcpy(out + kept, pattern + at, size_t(step));
            kept += step;
        }
        at += step;
    }
    return kept;
}

// The pattern in the text's set. A character the set lacks empties a
// pattern that must match whole; a set of members just loses it.
tova_bool PatternInCharSet(TTextSlice* out_span, const char* pattern, int32_t length, int32_t text_id,
                           int32_t pattern_id, bool members, void** out_block)
{
    *out_block = nullptr;
    if (pattern == nullptr || length < 0) length = 0;
    *out_span = {pattern, length};
    // From here to the filter the span borrows the caller's bytes and *out_block stays null, so
    // there is nothing to free.
    if (text_id == pattern_id) return tova_true;
    const bool text_not_ascii_safe = (CharSetInfo_IDToInfo(text_id)->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_SAFE) != 0;
    // Printable ASCII has the same bytes in both sets here, so conversion is skipped. Sets flagged
    // as not ASCII-safe have to convert even plain letters.
    if (!text_not_ascii_safe && (pattern_id == 0 || IsPrintableAscii(pattern, length, pattern_id))) return tova_true;
    const int32_t kept = KeepCharactersOf(pattern, length, pattern_id, text_id, nullptr);
    char* filtered = nullptr;
    if (kept < length) {
        // For text in Latin-1, a pattern of "a", a kana and "b" becomes empty if it must match
        // whole, but "ab" if it lists members. An empty span is still success: callers test the
        // length.
        if (!members || kept == 0) {
            *out_span = {pattern, 0};
            return tova_true;
        }
        filtered = static_cast<char*>(tova_std_memory_alloc(kept));
        if (filtered == nullptr) return tova_false;
        KeepCharactersOf(pattern, length, pattern_id, text_id, filtered);
        pattern = filtered;
        length = kept;
    }
    TTextSlice span = {pattern, length};
    // The first call has no buffer and only gives the size. The span goes in by pointer, so it is
    // set up afresh for the second call.
    const int32_t size = CharSet_ConvertSS(nullptr, &span, text_id, pattern_id);
    char* block = size > 0 ? static_cast<char*>(tova_std_memory_alloc(size)) : nullptr;
    int32_t n = size;
    if (block != nullptr) {
        span = {pattern, length};
        n = CharSet_ConvertSS(block, &span, text_id, pattern_id);
    }
    // Both conversions read from the filtered copy, so it is freed only now, and ahead of the
    // exits below.
    if (filtered != nullptr) tova_std_memory_free(filtered);
    if (size <= 0) {
        *out_span = {out_span->s, 0};
        return size < 0 ? tova_false : tova_true;
    }
    if (block == nullptr) return tova_false;
    if (n < 0) {
        // *out_block is still null here, so the caller would have no way to free this block.
        tova_std_memory_free(block);
        return tova_false;
    }
    *out_block = block;
    *out_span = {block, n};
    return tova_true;
}

}  // namespace

tova_bool CharSet_PatternToCharSet(TTextSlice* out_span, const char* pattern, int32_t length, int32_t text_id,
                                   int32_t pattern_id, void** out_block)
{
    return PatternInCharSet(out_span, pattern, length, text_id, pattern_id, false, out_block);
}

tova_bool CharSet_SplitAtString(TSplitCursor* cursor, int32_t text_id, const char* pattern, int32_t pattern_length,
                                int32_t pattern_id, int32_t* out_chars, int32_t flags)
{
    Normalize(cursor);
    TOVA_ASSERT_MSG(!IsISO2022(text_id), "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_charset))");
    TOVA_ASSERT_MSG(!IsISO2022(pattern_id), "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_pattern_charset))");
    const int32_t mode = ModeOf(flags);
    if (IsISO2022(text_id)) return CharSet_SplitRest(cursor, text_id, mode, out_chars);
    char copy[256];
    // The copy is tested last because it is what fills the buffer for the byte search. A pattern
    // of more than 255 bytes, or one with a zero byte, goes on to the character search.
    if (IsWesternOrAny(text_id) &&
        (IsWesternOrAny(pattern_id) || IsPrintableAscii(pattern, pattern_length, pattern_id)) &&
        TerminatedCopy(copy, pattern, pattern_length)) {
        const tova_bool found = (flags & TOVA_CHARSPLIT_NOCASE) ? tova_split_at_ics(cursor, copy, mode)
                                                                : tova_split_at_cs(cursor, copy, mode);
        SetOut(out_chars, CharSet_CountChars(cursor->fToken.s, cursor->fToken.len, text_id));
        return found;
    }
    TTextSlice pat;
    void* block = nullptr;
    // A length of 0 covers both an empty pattern and one with a character that the text's set
    // lacks. Neither can be found, so the whole rest is the token.
    if (!CharSet_PatternToCharSet(&pat, pattern, pattern_length, text_id, pattern_id, &block) || pat.len <= 0) {
        if (block != nullptr) tova_std_memory_free(block);
        return CharSet_SplitRest(cursor, text_id, mode, out_chars);
    }
    TCharSetChar first;
    CharSet_DecodeChar(&first, pat.s, pat.len, text_id);
    // The search jumps between places where the first character occurs, so a pattern that starts
    // with an invalid or incomplete sequence gives it nothing to look for.
    if (first.fBytes <= 0) {
        if (block != nullptr) tova_std_memory_free(block);
        return CharSet_SplitRest(cursor, text_id, mode, out_chars);
    }
    const int32_t nocase = flags & TOVA_CHARSPLIT_NOCASE;
    // Only this copy moves during the search. The caller's cursor keeps the original start, from
    // which the offset of the cut is worked out.
    TSplitCursor work = *cursor;
    int32_t count = 0;
    int32_t delim = 0;
    bool found = false;
    // Each turn jumps to the next place where the first character occurs, compares the whole
    // pattern there and, if it differs, steps over one character. Looking for "ab" in "aab", the
    // hit at 0 fails, the step leads to 1, and the match there gives offset 1 and count 1.
    for (;;) {
        int32_t passed = 0;
        // The mode must be WITH_REST whatever the caller chose, so that the character found starts
        // work.fRest and the comparison begins on it.
        const tova_bool hit = CharSet_SplitAtChar(&work, text_id, reinterpret_cast<const char*>(first.fData),
                                                  first.fBytes, text_id, &passed,
                                                  TOVA_CHARSPLIT_WITH_REST | nocase |
                                                      (flags & TOVA_CHARSPLIT_EAT_INCOMPLETE));
        count += passed;
        if (!hit) break;
        // Prefix comparison, because the text usually goes on after the pattern.
        const int32_t compare = TOVA_CHARSET_COMPARE_PREFIX | (nocase ? TOVA_CHARSET_COMPARE_NOCASE : 0);
        int32_t matched = 0;
        if (CharSet_CompareSS(work.fRest.s, work.fRest.len, text_id, pat.s, pat.len, text_id, &matched, compare) ==
            0) {
            found = true;
            if (mode == TOVA_SPLIT_WITH_TOKEN) count += CharSet_CountChars(pat.s, pat.len, text_id);
            // Ignoring case, the text may spell the pattern in more or fewer
            // bytes (U+0130 for "i"): the delimiter is what the text holds.
            TCharSetScan at_match;
            TCharSetScan_Initialize(&at_match, work.fRest.s, work.fRest.len, text_id);
            delim = TCharSetScan_Measure(&at_match, matched, nullptr, nullptr, tova_true);
            break;
        }
        // Over the character found, by its own length, which need not be the
        // pattern's first character's.
        const int32_t step = CharSet_StepLength(work.fRest.s, work.fRest.len, text_id);
        work.fRest.s += step;
        work.fRest.len -= step;
        ++count;
    }
    // Both pointers run over the same text, so their difference is the number of bytes passed,
    // whether the loop ended in a match or a miss.
    const int32_t at = int32_t(work.fRest.s - cursor->fRest.s);
    if (block != nullptr) tova_std_memory_free(block);
    SetOut(out_chars, count);
    return tova_split_cut(cursor, at, found ? tova_true : tova_false, delim, mode);
}

int32_t CharSet_SplitAtStringCS(TSplitCursor* cursor, const char* pattern, int32_t id, int32_t mode,
                                tova_bool ignore_case)
{
    Normalize(cursor);
    // The length stops at the first zero byte, so the pattern must not hold one inside a
    // character.
    const int32_t length = pattern == nullptr ? 0 : int32_t(std::strlen(pattern));
    // An empty pattern counts as found at once: the token is empty, the answer is 0 and the rest
    // does not move.
    if (length == 0) {
        cursor->fToken = {cursor->fRest.s, 0};
        return 0;
    }
    int32_t flags = mode == 1 ? TOVA_CHARSPLIT_DROP : mode == 2 ? TOVA_CHARSPLIT_WITH_TOKEN : TOVA_CHARSPLIT_WITH_REST;
    if (ignore_case) flags |= TOVA_CHARSPLIT_NOCASE;
    int32_t chars = 0;
    return CharSet_SplitAtString(cursor, id, pattern, length, id, &chars, flags) ? chars : -1;
}

tova_bool CharSet_SplitAtCharSet(TSplitCursor* cursor, int32_t text_id, const char* set, int32_t set_length,
                                 int32_t set_id, TCharSetClassifier classifier, int32_t* out_chars, int32_t flags)
{
    Normalize(cursor);
    TOVA_ASSERT_MSG(!IsISO2022(text_id), "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_charset))");
    TOVA_ASSERT_MSG(!IsISO2022(set_id), "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_set_charset))");
    const int32_t mode = ModeOf(flags);
    if (IsISO2022(text_id)) return CharSet_SplitRest(cursor, text_id, mode, out_chars);
    // With the flag the cut goes before the first member, without it before the first character
    // that is not one. For the set "abc" and the text "abxa" that is offset 0 with the flag and 2
    // without.
    const bool stop_at_match = (flags & TOVA_CHARSPLIT_STOP_AT_MATCH) != 0;
    char copy[256];
    if (IsWesternOrAny(text_id) && (IsWesternOrAny(set_id) || IsPrintableAscii(set, set_length, set_id)) &&
        TerminatedCopy(copy, set, set_length)) {
        const tova_bool found = stop_at_match ? tova_split_at_chars(cursor, copy, mode)
                                              : tova_split_at_not_chars(cursor, copy, mode);
        SetOut(out_chars, cursor->fToken.len);
        return found;
    }
    TTextSlice members;
    void* block = nullptr;
    // Passing true for members keeps the rest of the set when the text's set lacks some of it;
    // only a set with nothing left gives up the search.
    if (!PatternInCharSet(&members, set, set_length, text_id, set_id, true, &block) || members.len <= 0) {
        if (block != nullptr) tova_std_memory_free(block);
        return CharSet_SplitRest(cursor, text_id, mode, out_chars);
    }
    const int32_t nocase = flags & TOVA_CHARSPLIT_NOCASE;
    // Looks the character up by searching the set for it with a throwaway cursor, started afresh
    // each time. Its bytes are already in the text's set, as the members are, and ignoring case
    // works as in any character search.
    auto is_member = [&](const TCharSetChar* c) {
        TSplitCursor in_set = {members, {members.s, 0}};
        return CharSet_SplitAtChar(&in_set, text_id, reinterpret_cast<const char*>(c->fData), c->fBytes, text_id,
                                   nullptr, TOVA_CHARSPLIT_WITH_REST | nocase) != tova_false;
    };
    const TWalk w = Walk(cursor, text_id, flags, [&](const TCharSetChar* c) {
        // The classifier widens the set when stopping at a match, since either test stops the
        // walk. When skipping it narrows the set, since both must hold for the walk to go on.
        if (stop_at_match) return is_member(c) || (classifier != nullptr && classifier(c) != 0);
        return !(is_member(c) && (classifier == nullptr || classifier(c) != 0));
    });
    // The members may lie in this block and the walk reads them for each valid character, so it is
    // freed only after the walk.
    if (block != nullptr) tova_std_memory_free(block);
    return CutWalk(cursor, w, flags, out_chars);
}

tova_bool CharSet_SplitAtClass(TSplitCursor* cursor, int32_t id, TCharSetClassifier classifier, int32_t* out_chars,
                               int32_t flags)
{
    Normalize(cursor);
    const int32_t mode = ModeOf(flags);
    // Without a classifier there is nothing to test, so the whole rest becomes the token.
    if (IsISO2022(id) || classifier == nullptr) return CharSet_SplitRest(cursor, id, mode, out_chars);
    const bool stop_at_match = (flags & TOVA_CHARSPLIT_STOP_AT_MATCH) != 0;
    const TWalk w = Walk(cursor, id, flags, [&](const TCharSetChar* c) {
        const bool accepted = classifier(c) != 0;
        // With a classifier for digits, "12a" is cut at offset 2, or at 0 with the stop flag.
        return stop_at_match ? accepted : !accepted;
    });
    return CutWalk(cursor, w, flags, out_chars);
}

int32_t CharSet_SplitNChars(TSplitCursor* cursor, int32_t n, int32_t id)
{
    Normalize(cursor);
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, cursor->fRest.s, cursor->fRest.len, id);
    int32_t chars = 0, bytes = 0;
    // Turns a count of characters into the bytes to cut at: the first 2 characters of "éab" in
    // UTF-8 take 3 bytes.
    TCharSetScan_Measure(&scan, n, &chars, &bytes, tova_true);
    // There is no delimiter here, so its length is 0 and nothing is dropped between token and
    // rest.
    tova_split_cut(cursor, bytes, tova_false, 0, TOVA_SPLIT_DROP);
    return chars;
}
