// Cutting texts at characters of their own character set.
#include "tova/libtova/i18n/tova_i18n_split.h"

#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

// Dropping wins when both mode flags are set; with neither, the delimiter stays with the rest.
// Other flags have no influence.
int32_t ModeOf(int32_t flags)
{
    if (flags & TOVA_I18N_CUT_DROP)
        return TOVA_CUT_DROP;
    if (flags & TOVA_I18N_CUT_WITH_TOKEN)
        return TOVA_CUT_WITH_TOKEN;
    return TOVA_CUT_WITH_REST;
}

// The way back from ModeOf, for the entry points that take a mode. A mode that is neither of the
// two named gives no mode flag, which ModeOf reads as leaving the delimiter with the rest.
int32_t FlagsOf(int32_t mode, tova_bool ignore_case)
{
    const int32_t flags = mode == TOVA_CUT_DROP ? TOVA_I18N_CUT_DROP
                          : mode == TOVA_CUT_WITH_TOKEN ? TOVA_I18N_CUT_WITH_TOKEN
                                                        : 0;
    return flags | (ignore_case ? TOVA_I18N_CUT_IGNORE_CASE : 0);
}

// A negative length counts as an empty rest, so the offsets computed from it never start below
// zero.
int32_t RestLength(const tova_slice* cut) { return cut[TOVA_CUT_REST].len > 0 ? cut[TOVA_CUT_REST].len : 0; }

// Nothing found: the piece ends `at` bytes into the rest.
tova_bool CutNothing(tova_slice* cut, int32_t at, int32_t flags)
{
    const char* data = cut[TOVA_CUT_REST].s;
    // With a rest of 10 bytes and `at` 7, the finish gets the position 7 bytes in, the 3 bytes
    // left, and a delimiter of length 0 that was not found.
    return tova_cut_finish(cut, data + at, RestLength(cut) - at, tova_false, 0, ModeOf(flags));
}

// The whole rest as the piece, all its characters counted.
tova_bool CutWhole(tova_slice* cut, int32_t text_set, int32_t* out_count, int32_t flags)
{
    *out_count = CharSet_CharCount(cut[TOVA_CUT_REST].s, RestLength(cut), text_set);
    // Comes after the count, because finishing the cut changes the slices the count was read from.
    return CutNothing(cut, RestLength(cut), flags);
}

// ISO-2022 texts carry their shift state from character to character: no
// piece of one can be cut out.
bool Refused(tova_slice* cut, int32_t in_charset, int32_t* out_count, int32_t flags)
{
    if (!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_charset)))
        return false;
    // Reached just for an ISO-2022 set, so the condition is false here and the assertion reports
    // the call. If execution goes on, the whole rest becomes the piece and the caller answers "not
    // found".
    TOVA_ASSERT(!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_charset)));
    CutWhole(cut, in_charset, out_count, flags);
    return true;
}

// A delimiter in an ISO-2022 set holds no character out of its shift state:
// refused as such a text is, the check named after the delimiter's set.
bool RefusedDelimiter(tova_slice* cut, int32_t text_set, int32_t delimiter_set, const char* check,
                      int32_t* out_count, int32_t flags)
{
    if (!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(delimiter_set)))
        return false;
    // Calls the reporting function directly, since the message has to name the parameter of the
    // calling function, which a macro here could not spell.
    tovaDebugAssertFailPeer(check, __FILE__, __LINE__, nullptr, nullptr);
    // Counted in the text's set; the delimiter's set plays no part in the piece.
    CutWhole(cut, text_set, out_count, flags);
    return true;
}

// Accepts 20 to 7E. Tabs, line ends and 7F fail, and an empty text passes.
bool Printable7Bit(const char* text, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        if (static_cast<uint8_t>(text[i]) < 0x20 || static_cast<uint8_t>(text[i]) > 0x7E)
            return false;
    return true;
}

// A set whose language set is -1 counts as Western too.
bool Western(int32_t set)
{
    const int32_t langset = CharSetInfo_GetLangSet(set);
    return langset == TOVA_I18N_LANGSET_WESTERN || langset == -1;
}

// Whether the byte cuts serve: a Western text and a delimiter that is Western
// or plain 7-bit text.
bool ByBytes(int32_t text_set, const char* delimiter, int32_t length, int32_t delimiter_set)
{
    return Western(text_set) && (Western(delimiter_set) || Printable7Bit(delimiter, length));
}

// The byte cuts read their delimiters up to a NUL: a copy gives the slice
// one. A delimiter they cannot take (256 bytes or more, or holding a NUL)
// goes the character way.
bool Terminated(char (&out)[256], const char* text, int32_t length)
{
    // The longest text taken is 255 bytes, which leaves out[255] for the closing NUL. The negative
    // test comes first, before the length is used for searching or copying.
    if (length < 0 || length >= 256 || (length > 0 && tova_mem_find(text, 0, length)))
        return false;
    tova_mem_copy(out, text, length);
    out[length] = 0;
    return true;
}

// Walks the rest character by character to the first valid one that `stop`
// takes, counting the characters passed (invalid sequences one each). A
// character the text ends inside ends the walk; TOVA_I18N_CUT_TAKE_TAIL
// takes it into the piece. Answers whether `stop` took one; *io_at is then
// where it starts and *out_length its bytes, else where the piece ends.
template <class Stop>
bool Walk(const tova_slice* cut, int32_t text_set, int32_t flags, int32_t* io_at, int32_t* out_length,
          int32_t* io_count, Stop stop)
{
    const char* data = cut[TOVA_CUT_REST].s;
    const int32_t length = RestLength(cut);
    int32_t at = *io_at;
    bool found = false;
    while (at < length) {
        TI18NChar ch;
        CharSet_NextChar(&ch, data + at, length - at, text_set);
        if (ch.fBytes == 0) {
            if (flags & TOVA_I18N_CUT_TAKE_TAIL)
                at = length;  // bytes of no whole character: not counted
            break;
        }
        if (ch.fBytes > 0 && stop(ch)) {
            *out_length = ch.fBytes;
            // `at` stays on the first byte of the character found, and that character is not in
            // the count yet.
            found = true;
            break;
        }
        // An invalid sequence reported as -3 moves three bytes on but adds one to the count.
        ++*io_count;
        at += ch.fBytes > 0 ? ch.fBytes : -ch.fBytes;
    }
    *io_at = at;
    return found;
}

// Ends a walk: a single character found counts in mode 2.
template <class Stop>
tova_bool WalkAndCut(tova_slice* cut, int32_t text_set, int32_t* out_count, int32_t flags, Stop stop)
{
    int32_t at = 0, length = 0, count = 0;
    const bool found = Walk(cut, text_set, flags, &at, &length, &count, stop);
    const int32_t mode = ModeOf(flags);
    if (found && mode == TOVA_CUT_WITH_TOKEN)
        ++count;
    *out_count = count;
    // Without a match, `at` is where the walk stopped. If 10 bytes end with two bytes of a
    // three-byte UTF-8 character, it is 8 and those two bytes are left over, or 10 when the tail
    // is to be taken.
    if (!found)
        return CutNothing(cut, at, flags);
    const char* data = cut[TOVA_CUT_REST].s;
    return tova_cut_finish(cut, data + at, RestLength(cut) - at, tova_true, length, mode);
}

// A string prepared in the text's set, its block freed at the end.
struct TPrepared {
    // Starts out as the caller's own string; CharSet_PrepareSS points it at the block when a
    // conversion was needed.
    const char* fText;
    int32_t fLength;
    // Stays nil when the string served as it was, so the destructor then frees nothing. The struct
    // owns the block, and a copy of it would free the same block again.
    char* fBlock = nullptr;
    ~TPrepared()
    {
        if (fBlock)
            tova_std_memory_free(fBlock);
    }
};

}  // namespace

// Brings a string into the text's set. On success the string and length describe usable bytes; a
// non-nil *out_block belongs to the caller, who frees it with tova_std_memory_free. It answers
// false just when the allocation fails.
tova_bool CharSet_PrepareSS(const char** io_string, int32_t* io_length, int32_t text_set, int32_t string_set,
                            char** out_block)
{
    *out_block = nullptr;
    const TCharSetInfo* info = CharSetInfo_IDToInfo(text_set);
    // In a set without ASCII transparency the byte 41 alone is not the letter A, so even a plain
    // ASCII string has to be converted.
    const bool keepsASCII = !(info->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_TRANSPARENT);
    if (text_set == string_set ||
        (keepsASCII && (string_set == TOVA_CHARSET_US_ASCII || Printable7Bit(*io_string, *io_length))))
        return tova_true;
    int32_t consumed = *io_length;
    // The first pass has no buffer and yields the size needed.
    const int32_t n = CharSet_TranscodeSS(nullptr, *io_string, &consumed, text_set, string_set);
    // An error code is negative and turns into size 0: the result is then an empty string, not a
    // failure.
    const int32_t size = n > 0 ? n : 0;
    // The extra byte holds the closing NUL and keeps the request above zero for an empty result.
    char* block = static_cast<char*>(tova_std_memory_alloc(size + 1));
    if (!block)
        return tova_false;
    // The sizing pass stored its consumed length here, so the input length has to be set again
    // before the writing pass.
    consumed = *io_length;
    const int32_t written = size > 0 ? CharSet_TranscodeSS(block, *io_string, &consumed, text_set, string_set) : 0;
    block[written > 0 ? written : 0] = 0;
    *io_string = block;
    *io_length = written > 0 ? written : 0;
    *out_block = block;
    return tova_true;
}

// Cuts at the first occurrence of a single character; just the first character of `ch` is used. It
// is converted to the text's set once, then searched for by byte or by character.
tova_bool CharSet_CutAtChar(tova_slice* cut, int32_t text_set, const char* ch, int32_t ch_length, int32_t char_set,
                            int32_t* out_count, int32_t flags)
{
    if (Refused(cut, text_set, out_count, flags) ||
        RefusedDelimiter(cut, text_set, char_set,
                         "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_char_charset))", out_count, flags))
        return tova_false;
    TI18NChar delimiter;
    CharSet_NextChar(&delimiter, ch, ch_length, char_set);
    // An empty or invalid delimiter, or one the text's set cannot express, cannot occur in the
    // text, so the whole rest is the piece and the answer is "not found".
    if (delimiter.fBytes <= 0 || !TI18NChar_Convert(&delimiter, text_set))
        return CutWhole(cut, text_set, out_count, flags);
    if (ByBytes(text_set, ch, ch_length, char_set)) {
        // The byte comes from the converted delimiter, so it is already in the text's own coding.
        const uint8_t byte = delimiter.fData[0];
        const tova_bool found = (flags & TOVA_I18N_CUT_IGNORE_CASE) ? tova_cut_at_ichar(cut, byte, ModeOf(flags))
                                                                    : tova_cut_at_char(cut, byte, ModeOf(flags));
        *out_count = cut[TOVA_CUT_TOKEN].len;
        return found;
    }
    const int32_t compare = (flags & TOVA_I18N_CUT_IGNORE_CASE) ? TOVA_CHARSET_CMP_IGNORE_CASE : 0;
    return WalkAndCut(cut, text_set, out_count, flags,
                      [&](const TI18NChar& c) { return TI18NChar_Compare(&c, &delimiter, compare) == 0; });
}

// Cuts at the first occurrence of a string. The character way looks for the string's first
// character with CharSet_CutAtChar and compares the whole string at each hit.
tova_bool CharSet_CutAtSS(tova_slice* cut, int32_t text_set, const char* string, int32_t length, int32_t string_set,
                          int32_t* out_count, int32_t flags)
{
    if (Refused(cut, text_set, out_count, flags) ||
        RefusedDelimiter(cut, text_set, string_set,
                         "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_ss_charset))", out_count, flags))
        return tova_false;
    const int32_t mode = ModeOf(flags);
    const bool ignoreCase = flags & TOVA_I18N_CUT_IGNORE_CASE;
    char copy[256];
    // The copy is made just when the byte way applies; if it cannot be made, the search goes on
    // below character by character.
    if (ByBytes(text_set, string, length, string_set) && Terminated(copy, string, length)) {
        const tova_bool found = ignoreCase ? tova_cut_at_ics(cut, copy, mode) : tova_cut_at_cs(cut, copy, mode);
        *out_count = CharSet_CharCount(cut[TOVA_CUT_TOKEN].s, cut[TOVA_CUT_TOKEN].len, text_set);
        return found;
    }
    TPrepared prepared{string, length};
    TI18NChar first;
    // An empty string, or one with nothing left after conversion, has no first character to look
    // for and counts as not found.
    if (!CharSet_PrepareSS(&prepared.fText, &prepared.fLength, text_set, string_set, &prepared.fBlock) ||
        CharSet_NextChar(&first, prepared.fText, prepared.fLength, text_set) <= 0 || first.fBytes <= 0)
        return CutWhole(cut, text_set, out_count, flags);
    // The conversion drops what the text's set lacks; what is left of the
    // string would match where the string is not.
    if (prepared.fBlock && CharSet_CharCount(prepared.fText, prepared.fLength, text_set) <
                               CharSet_CharCount(string, length, string_set))
        return CutWhole(cut, text_set, out_count, flags);

    // The caller's slices stay untouched until the final cut; `at` and `count` are kept relative
    // to the start of the rest.
    const char* data = cut[TOVA_CUT_REST].s;
    const int32_t total = RestLength(cut);
    const int32_t compare = TOVA_CHARSET_CMP_PREFIX | (ignoreCase ? TOVA_CHARSET_CMP_IGNORE_CASE : 0);
    // Leaving out the mode flags makes the inner cut keep the delimiter with its rest, so that
    // rest begins at the candidate.
    const int32_t firstFlags = flags & (TOVA_I18N_CUT_IGNORE_CASE | TOVA_I18N_CUT_TAKE_TAIL);  // mode 3
    int32_t at = 0;
    int32_t count = 0;
    for (;;) {
        // A fresh pair of slices for each round, as the inner cut changes them.
        tova_slice rest[2] = {{data + at, total - at}, {nullptr, 0}};
        int32_t before = 0;
        const tova_bool found =
            CharSet_CutAtChar(rest, text_set, prepared.fText, first.fBytes, text_set, &before, firstFlags);
        count += before;
        if (!found) {
            *out_count = count;
            // The inner piece ends where the search gave up, before an incomplete tail or after it
            // depending on the flag; its end is turned back into an offset into the whole rest.
            return CutNothing(cut, int32_t(rest[TOVA_CUT_TOKEN].s + rest[TOVA_CUT_TOKEN].len - data), flags);
        }
        at = int32_t(rest[TOVA_CUT_REST].s - data);
        // The text side runs to the end of the rest, so the comparison has to accept a prefix.
        if (CharSet_CompareSS(data + at, total - at, text_set, prepared.fText, prepared.fLength, text_set, nullptr,
                              compare) == 0)
            break;
        // After a mismatch the search moves on by one character, not by the string's length, so
        // overlapping starts are found. Looking for "aab" in the UTF-8 text "aaab", offset 0 fails
        // and offset 1 matches with a count of 1.
        at += CharSet_CharSize(data + at, total - at, text_set);
        ++count;
    }
    if (mode == TOVA_CUT_WITH_TOKEN)
        count += CharSet_CharCount(prepared.fText, prepared.fLength, text_set);
    *out_count = count;
    // The delimiter's length is the prepared one, in the text's set, which may differ from the
    // length passed in.
    return tova_cut_finish(cut, data + at, total - at, tova_true, prepared.fLength, mode);
}

tova_bool CharSet_CutAtCharsOf(tova_slice* cut, int32_t text_set, const char* set, int32_t set_length,
                               int32_t set_set, TCharSetClassifier classifier, int32_t* out_count, int32_t flags)
{
    if (Refused(cut, text_set, out_count, flags) ||
        RefusedDelimiter(cut, text_set, set_set,
                         "!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(in_set_charset))", out_count, flags))
        return tova_false;
    const bool atMember = flags & TOVA_I18N_CUT_AT_MEMBER;
    char copy[256];
    if (ByBytes(text_set, set, set_length, set_set) && Terminated(copy, set, set_length)) {
        const int32_t mode = ModeOf(flags);
        const tova_bool found = atMember ? tova_cut_at_chars(cut, copy, mode) : tova_cut_at_not_chars(cut, copy, mode);
        *out_count = cut[TOVA_CUT_TOKEN].len;
        return found;
    }
    TPrepared prepared{set, set_length};
    if (!CharSet_PrepareSS(&prepared.fText, &prepared.fLength, text_set, set_set, &prepared.fBlock))
        return CutWhole(cut, text_set, out_count, flags);
    // Without mode or tail flags the inner search just answers whether the character occurs.
    const int32_t memberFlags = flags & TOVA_I18N_CUT_IGNORE_CASE;
    // The roles are swapped here: each character of the text becomes the delimiter that is
    // searched for in the prepared set.
    return WalkAndCut(cut, text_set, out_count, flags, [&](const TI18NChar& c) {
        tova_slice members[2] = {{prepared.fText, prepared.fLength}, {nullptr, 0}};
        int32_t ignored = 0;
        const bool member = CharSet_CutAtChar(members, text_set, reinterpret_cast<const char*>(c.fData), c.fBytes,
                                              text_set, &ignored, memberFlags);
        // The classifier widens the set: a character stops the walk if it is listed or classified.
        // With a nil classifier the list alone decides.
        if (atMember)
            return member || (classifier && classifier(&c));
        return !member || (classifier && !classifier(&c));
    });
}

tova_bool CharSet_CutAtClass(tova_slice* cut, int32_t text_set, TCharSetClassifier classifier, int32_t* out_count,
                             int32_t flags)
{
    if (Refused(cut, text_set, out_count, flags))
        return tova_false;
    const bool atMember = flags & TOVA_I18N_CUT_AT_MEMBER;
    return WalkAndCut(cut, text_set, out_count, flags,
                      [&](const TI18NChar& c) { return (classifier(&c) != 0) == atMember; });
}

// Takes the delimiter as a number whose bytes are its coding in the text's set, and spells those
// bytes out for CharSet_CutAtChar.
int32_t CharSet_CutAtCode(tova_slice* cut, uint32_t code, int32_t text_set, int32_t mode, tova_bool ignore_case)
{
    const int32_t width = CharSetInfo_IDToInfo(text_set)->fFixedWidth;
    int32_t n;
    // Capped at 4, the size of the byte array and of the code itself.
    if (width > 0)
        n = width < 4 ? width : 4;
    else
        n = code <= 0xFF ? 1 : code <= 0xFFFF ? 2 : code <= 0xFFFFFF ? 3 : 4;
    const bool little =
        text_set == TOVA_CHARSET_UCS_2_LE || text_set == TOVA_CHARSET_UCS_4_LE || text_set == TOVA_CHARSET_UTF_16LE;
    char bytes[4];
    // For 82A0 with two bytes the shifts are 8 and 0, giving 82 A0; for a little-endian set they
    // are 0 and 8, giving A0 82.
    for (int32_t i = 0; i < n; ++i)
        bytes[i] = static_cast<char>(code >> (8 * (little ? i : n - 1 - i)));
    int32_t count = 0;
    const tova_bool found =
        CharSet_CutAtChar(cut, text_set, bytes, n, text_set, &count, FlagsOf(mode, ignore_case));
    // 0 means the delimiter stood at the very start; -1 means it was not found, though a piece has
    // been cut all the same.
    return found ? count : -1;
}

int32_t CharSet_CutAtCString(tova_slice* cut, const char* string, int32_t text_set, int32_t mode,
                             tova_bool ignore_case)
{
    // An empty string is found at once: the piece is empty and the rest keeps its full length.
    // CharSet_CutAtSS has no such case, so it has to be settled before the call.
    if (!*string) {
        tova_cut_finish(cut, cut[TOVA_CUT_REST].s, RestLength(cut), tova_true, 0, mode);
        return 0;
    }
    int32_t count = 0;
    const tova_bool found =
        CharSet_CutAtSS(cut, text_set, string, tova_strlen(string), text_set, &count, FlagsOf(mode, ignore_case));
    return found ? count : -1;
}

int32_t CharSet_CutCharsCount(tova_slice* cut, int32_t n, int32_t text_set)
{
    CharSet_CutChars(cut, n, text_set);
    // Counts the piece actually cut, because the rest may hold fewer than `n` characters.
    return CharSet_CharCount(cut[TOVA_CUT_TOKEN].s, cut[TOVA_CUT_TOKEN].len, text_set);
}

}  // namespace tova2
