// Layout editor: the failure-table matcher of the in-page search.
#include "tova/libwww/layout/tova_editor_find.h"

#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/layout/tova_editor_selection.h"

namespace {

// Finds a pattern in text that arrives in runs, by the Knuth-Morris-Pratt method over characters
// rather than bytes. TPatternInfo_Init builds the failure table once; TMatchInfo_MatchRun only
// reads it and keeps all progress in TMatchInfo, so a match may begin in one run and end in a
// later one. After a find, TMatchInfo_Reset must come before the next call. Whole words are
// checked at the start through the table and the after-word flag, and at the end through the next
// character, which may lie in the next run.
bool IsWordByte(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
// Word characters are single ASCII bytes, so a letter that takes several bytes ends a word just as
// a space does.
bool IsWordChar(const char* c, int32_t n) { return n == 1 && IsWordByte(uint8_t(c[0])); }

// Bytes of the character at the text's start; 0 when it cannot be read. A
// malformed sequence is read as its lead byte alone, as text positions step
// over it: the bytes after it may start characters of their own.
int32_t CharBytes(const char* text, int32_t available, int32_t charset)
{
    if (available <= 0) return 0;
    if (charset < 0) return 1;
    const int32_t n = CharSet_CharByteLength(text, available, charset);
    // A sequence longer than the bytes at hand gives 0, which the matcher reports as an error in
    // text, while in a pattern its lead byte counts as one character.
    return n < 0 ? 1 : n > available ? 0 : n;
}

// Apart from case (when the find ignores it), characters must be the same
// Unicode characters.
bool Same(const char* a, int32_t m, const char* b, int32_t n, int32_t charset, bool fold)
{
    if (m == n) {
        bool same = true;
        for (int32_t i = 0; same && i < n; ++i) same = a[i] == b[i];
        if (same) return true;
    }
    if (!fold || charset < 0) return false;
    TCharSetChar x{}, y{};
    return CharSet_DecodeChar(&x, a, m, charset) > 0 && CharSet_DecodeChar(&y, b, n, charset) > 0 &&
           CharSetChar_Compare(&x, &y, TOVA_CHARSET_COMPARE_NOCASE | TOVA_CHARSET_COMPARE_UNICODE) == 0;
}

bool Folds(const TPatternInfo* p) { return (p->fFindFlags & TOVA_EDITOR_FIND_IGNORECASE) != 0; }
bool WholeWords(const TPatternInfo* p) { return (p->fFindFlags & TOVA_EDITOR_FIND_WHOLEWORD) != 0; }

int32_t FallBack(const TPatternInfo* p, int32_t offset) { return p->fFailure ? p->fFailure[offset] : 0; }
// Only character starts have a count here. Without a table the answer 0 is right because FallBack
// then gives offset 0 as well.
int32_t CharsIn(const TPatternInfo* p, int32_t offset) { return p->fFailure ? p->fFailure[p->fPatternLen + 1 + offset] : 0; }

void Trace(int line) { tovaDebugPrintfPeer("[Trace] %s:%d\n", __FILE__, line); }

}  // namespace

tova_bool TPatternInfo_Init(TPatternInfo* info, const char* pattern, int32_t length, int32_t charset, uint32_t find_flags)
{
    *info = TPatternInfo{0, nullptr, find_flags, pattern, length, charset, 0};
    if (length <= 0) return tova_true;
    // Character starts, in bytes; a byte the set cannot read counts alone.
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
    int32_t* starts = static_cast<int32_t*>(tova_std_memory_alloc(int32_t(sizeof(int32_t)) * (length + 1)));
    if (!starts) return tova_false;
    int32_t chars = 0;
    // In UTF-8 the pattern "aéb" gives the starts 0, 1, 3 and 4, the last being the length, so
    // that bytes_of works for the last character too.
    for (int32_t at = 0; at < length; ++chars) {
        starts[chars] = at;
        const int32_t n = CharBytes(pattern + at, length - at, charset);
        at += n > 0 ? n : 1;
    }
    starts[chars] = length;
    info->fPatternChars = chars;
    auto char_at = [&](int32_t i) { return pattern + starts[i]; };
    auto bytes_of = [&](int32_t i) { return starts[i + 1] - starts[i]; };
    if (IsWordChar(char_at(0), bytes_of(0))) info->fFlags |= TOVA_PATTERN_FIRST_WORD;
    if (IsWordChar(char_at(chars - 1), bytes_of(chars - 1))) info->fFlags |= TOVA_PATTERN_LAST_WORD;
    // The prefix function in characters; the stored table skips, for whole
    // words, a prefix that would restart right after a letter or digit.
    int32_t* pi = static_cast<int32_t*>(tova_std_memory_alloc(int32_t(sizeof(int32_t)) * (chars + 1)));
    if (!pi) {
        tova_std_memory_free(starts);
        return tova_false;
    }
    const bool fold = Folds(info);
    const bool guard = WholeWords(info) && (info->fFlags & TOVA_PATTERN_FIRST_WORD);
    pi[0] = 0;
    if (chars > 0) pi[1] = 0;
    bool any = false;
    // k is the length of the longest proper prefix that ends before character i. For "abab" pi
    // becomes 0, 0, 0, 1, 2.
    for (int32_t i = 1, k = 0; i < chars; ++i) {
        while (k > 0 && !Same(char_at(i), bytes_of(i), char_at(k), bytes_of(k), charset, fold)) k = pi[k];
        if (Same(char_at(i), bytes_of(i), char_at(k), bytes_of(k), charset, fold)) ++k;
        pi[i + 1] = k;
        any = any || k > 0;
    }
    if (any) {
        // The table is indexed by byte offset, as the matcher keeps its place in bytes; entries
        // inside a multi-byte character stay 0 and are not read.
        int32_t* table = static_cast<int32_t*>(tova_std_memory_alloc(int32_t(sizeof(int32_t)) * 2 * (length + 1)));
        if (!table) {
            tova_std_memory_free(pi);
            tova_std_memory_free(starts);
            return tova_false;
        }
        for (int32_t i = 0; i < 2 * (length + 1); ++i) table[i] = 0;
        // With the guard, "abab" loses the prefix "ab" at its end, since the b before it would
        // make the match restart inside a word; "ab ab" keeps it, as a space comes before.
        for (int32_t i = 0; i <= chars; ++i) {
            int32_t k = i > 0 ? pi[i] : 0;
            while (guard && k > 0 && IsWordChar(char_at(i - k - 1), bytes_of(i - k - 1))) k = pi[k];
            table[starts[i]] = starts[k];
            table[length + 1 + starts[i]] = i;
        }
        // The guard may have removed the last entry that was not 0, and a null table means the
        // same as all zeros.
        bool kept = false;
        for (int32_t i = 0; i <= length && !kept; ++i) kept = table[i] != 0;
        if (kept) {
            info->fFailure = table;
            info->fFlags |= TOVA_PATTERN_HAS_TABLE;
        } else {
            tova_std_memory_free(table);
        }
    }
    tova_std_memory_free(pi);
    tova_std_memory_free(starts);
    return tova_true;
}

void TPatternInfo_Finalize(TPatternInfo* info)
{
    if (info->fFailure) tova_std_memory_free(info->fFailure);
    info->fFailure = nullptr;
    info->fFlags &= ~TOVA_PATTERN_HAS_TABLE;
}

tova_bool TMatchInfo_Init(TMatchInfo* info, const TPatternInfo* pattern)
{
    *info = TMatchInfo{};
    // One slot more than the pattern has characters, so even an empty pattern gives a divisor of 1
    // for the ring index.
    info->fSeenRoom = pattern->fPatternChars + 1;
    TovaMemoryFromScope from(TOVA_MEMFROM_TPAGEEDITOR);
    info->fSeen = static_cast<int32_t*>(tova_std_memory_alloc(int32_t(sizeof(int32_t)) * info->fSeenRoom));
    return info->fSeen ? tova_true : tova_false;
}

void TMatchInfo_Finalize(TMatchInfo* info)
{
    if (info->fSeen) tova_std_memory_free(info->fSeen);
    info->fSeen = nullptr;
}

void TMatchInfo_Reset(TMatchInfo* info)
{
    // The word state outlives the reset, and so do the text counters, which index the ring.
    info->fMatchFlag &= TOVA_EDITOR_MATCH_FLAG_AFTER_WORD;
    info->fPatternOffset = 0;
    info->fMatchedLen = 0;
    info->fEndOffset = 0;
}

int32_t TMatchInfo_MatchRun(TMatchInfo* info, const TPatternInfo* pattern, const char* run, int32_t length)
{
    const int32_t plen = pattern->fPatternLen;
    const bool fold = Folds(pattern);
    const bool whole = WholeWords(pattern);
    const bool guard_start = whole && (pattern->fFlags & TOVA_PATTERN_FIRST_WORD);
    const bool guard_end = whole && (pattern->fFlags & TOVA_PATTERN_LAST_WORD);
    int32_t at = 0;
    auto step = [&](int32_t n) {
        // The slot is written before the counters move, so it holds the bytes in front of this
        // character. Older slots may be overwritten, since a fall back looks no further back than
        // the pattern's length.
        info->fSeen[info->fTextChars % info->fSeenRoom] = info->fTextBytes;
        if (IsWordChar(run + at, n))
            info->fMatchFlag |= TOVA_EDITOR_MATCH_FLAG_AFTER_WORD;
        else
            info->fMatchFlag &= ~TOVA_EDITOR_MATCH_FLAG_AFTER_WORD;
        ++info->fTextChars;
        info->fTextBytes += n;
        at += n;
    };
    // The text of the remaining prefix is the text seen since the first
    // character that matches it.
    auto fall_back = [&]() {
        // Pattern "abac" on text "ababac": at the second b, offset 3 falls back to 1, the first
        // character becomes 3 - 1 = 2 and the matched length 3 - 2 = 1. The b is not consumed and
        // is compared again.
        const int32_t to = FallBack(pattern, info->fPatternOffset);
        info->fPatternOffset = to;
        info->fMatchFirstChar = info->fTextChars - CharsIn(pattern, to);
        info->fMatchedLen =
            to == 0 ? 0 : info->fTextBytes - info->fSeen[info->fMatchFirstChar % info->fSeenRoom];
    };
    // An empty run keeps the skip for the next one.
    if ((info->fMatchFlag & TOVA_EDITOR_MATCH_FLAG_SKIP_FIRSTCHAR) && length > 0) {
        info->fMatchFlag &= ~TOVA_EDITOR_MATCH_FLAG_SKIP_FIRSTCHAR;
        {
            const int32_t n = CharBytes(run, length, pattern->fCharset);
            if (n == 0) {
                Trace(__LINE__);
                return TOVA_MATCH_ERROR;
            }
            step(n);
        }
    }
    if (info->fMatchFlag & TOVA_EDITOR_MATCH_FLAG_WORD_CHECK) {
        if (at >= length) return TOVA_MATCH_NOT_YET;
        info->fMatchFlag &= ~TOVA_EDITOR_MATCH_FLAG_WORD_CHECK;
        const int32_t n = CharBytes(run + at, length - at, pattern->fCharset);
        if (!IsWordChar(run + at, n)) return TOVA_MATCH_FOUND_BEFORE;
        // The word goes on, so the whole match is given up for its longest usable prefix, and the
        // loop below reads this character again.
        fall_back();
    }
    while (at < length) {
        const int32_t n = CharBytes(run + at, length - at, pattern->fCharset);
        if (n == 0) {
            Trace(__LINE__);
            return TOVA_MATCH_ERROR;
        }
        const int32_t offset = info->fPatternOffset;
        // No match may begin inside a word, so characters pass until one that is not a letter or
        // digit has cleared the flag.
        if (offset == 0 && guard_start && (info->fMatchFlag & TOVA_EDITOR_MATCH_FLAG_AFTER_WORD)) {
            step(n);
            continue;
        }
        const int32_t m = CharBytes(pattern->fPattern + offset, plen - offset, pattern->fCharset);
        const int32_t pm = m > 0 ? m : 1;
        if (Same(run + at, n, pattern->fPattern + offset, pm, pattern->fCharset, fold)) {
            // Pattern and text advance by their own widths, which can differ when case is ignored.
            info->fPatternOffset += pm;
            info->fMatchedLen += n;
            step(n);
            if (info->fPatternOffset < plen) continue;
            if (!guard_end) {
                info->fEndOffset = at;
                return TOVA_MATCH_FOUND;
            }
            if (at >= length) {
                info->fEndOffset = at;
                info->fMatchFlag |= TOVA_EDITOR_MATCH_FLAG_WORD_CHECK;
                return TOVA_MATCH_NOT_YET;
            }
            const int32_t next = CharBytes(run + at, length - at, pattern->fCharset);
            if (!IsWordChar(run + at, next)) {
                info->fEndOffset = at;
                return TOVA_MATCH_FOUND;
            }
            // For "cat" in "cats" this drops to offset 0, and the s is then passed over as part of
            // a word.
            fall_back();
        } else if (offset > 0) {
            fall_back();
        } else {
            step(n);
        }
    }
    return TOVA_MATCH_NOT_YET;
}
