// Character stepping, counting, cutting, copying, case, comparison and the
// exported guess.
#include "tova/libtova/i18n/tova_i18n.h"

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_charset_japanese.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/i18n/tova_charset_unicode.h"

namespace tova2 {

namespace {

// Measured lengths are signed: a negative one marks an invalid character whose bytes must still be
// stepped over, so positions advance by the absolute value.
inline int32_t Abs(int32_t v) { return v < 0 ? -v : v; }

inline int32_t IdOf(const TCharSetText* text) { return text->fCharSetInfo->fBase.fID; }

// Accepts a two-byte character from the classes of both bytes alone, without calling the codec.
// Null masks or fewer than two bytes left give false, and the caller then goes on to the length
// procedure.
bool QuickPair(const uint32_t* masks, const uint8_t* p, int32_t left)
{
    return masks != nullptr && left >= 2 && (CharSet_ByteClass(p[0]) & masks[0]) && (CharSet_ByteClass(p[1]) & masks[1]);
}

// The signed length of the character at the cursor, without decoding it
// where the set allows.
int32_t MeasureAt(TCharSetCursor* c)
{
    const TCharSetText* s = c->fString;
    const int32_t left = s->fLength - c->fPosition;
    // An ISO-2022 length depends on the shift state, so the character has to be decoded. This also
    // fills fChar and fPending and runs fState, which the shortcuts below leave untouched.
    if (!c->fNotISO2022) {
        TCharSetCursor_Decode(c);
        return c->fChar.fBytes;
    }
    // Must come before the byte tests, since p[0] may be read only when something is left.
    if (left <= 0) return 0;
    const auto* p = reinterpret_cast<const uint8_t*>(s->fData + c->fPosition);
    if (c->fAsciiTransparent && p[0] < 0x80) return 1;
    if (QuickPair(c->fMasks, p, left)) return 2;
    // A codec without a length procedure is stepped one byte at a time.
    if (c->fLengthProc == nullptr) return 1;
    int32_t kind = 0;
    return c->fLengthProc(s->fData + c->fPosition, left, &kind);
}

// A null buffer turns the copy into a no-op, so callers can keep adding up offsets just to learn
// the size.
void Copy(char* buffer, int32_t at, const char* from, int32_t n)
{
    if (buffer != nullptr) tova_mem_copy(buffer + at, from, n);
}

void Decode(TI18NChar* out, const char* data, int32_t length, int32_t id)
{
    // No state survives between calls here, so ISO-2022-JP is read from the initial state. Text
    // that starts in the middle of a double-byte run needs a TCharSetDecoder that has already
    // passed its escape.
    if (id == TOVA_CHARSET_ISO_2022_JP) {
        JIS_DecodeFresh(data, length, out);
        return;
    }
    CharSet_IDToCodec(id)->fDecode(data, length, out);
}

// Orders by the first differing unsigned byte, then by length: 41 against 41 42 gives 1 - 2 = -1.
int32_t CompareBytes(const uint8_t* a, int32_t an, const uint8_t* b, int32_t bn)
{
    const int32_t n = an < bn ? an : bn;
    for (int32_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return int32_t(a[i]) - int32_t(b[i]);
    return an - bn;
}

// Joins the first two bytes with the lead byte high, so 88 9F gives 0x889F. A third byte does not
// enter the code, and a single byte stands for itself.
int32_t CodeOf(const TI18NChar* ch)
{
    return ch->fBytes >= 2 ? (int32_t(ch->fData[0]) << 8 | ch->fData[1]) : int32_t(ch->fData[0]);
}

}  // namespace

void TCharSetDecoder_Initialize(TCharSetDecoder* decoder, int32_t id)
{
    decoder->fID = id;
    // A null fDecode is the mark for ISO-2022 that TCharSetDecoder_Decode tests; such sets need
    // fState, which the plain decode procedures do not take.
    decoder->fDecode = TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(id)) ? nullptr : CharSet_IDToCodec(id)->fDecode;
    TISO2022State_Initialize(&decoder->fState, id);
}

// With an ISO-2022 set fState carries over from call to call, so one decoder must be fed the
// characters of one text in order.
void TCharSetDecoder_Decode(TCharSetDecoder* decoder, const char* data, int32_t length, TI18NChar* out)
{
    if (decoder->fDecode == nullptr) JIS_Decode(data, length, out, &decoder->fState);
    else decoder->fDecode(data, length, out);
}

void TCharSetText_Initialize(TCharSetText* text, const char* data, int32_t length, int32_t id)
{
    text->fData = data;
    // Null data or a negative length becomes an empty text, so later code can rely on a length of
    // zero or more.
    text->fLength = data == nullptr || length < 0 ? 0 : length;
    // -1 means not counted yet. TCharSetText_CharCount stores its result here, so whoever changes
    // fData or fLength afterwards must set it back.
    text->fCharCount = -1;
    text->fCharSetInfo = CharSetInfo_IDToInfo(id);
}

// Puts the cursor at the start of the text and copies the set's shortcuts into it. The cursor
// keeps a pointer to the text, which must therefore outlive it.
void TCharSetCursor_Initialize(TCharSetText* text, TCharSetCursor* cursor)
{
    const TCharSetInfo* info = text->fCharSetInfo;
    cursor->fString = text;
    cursor->fPosition = 0;
    cursor->fIndex = 0;
    // fPending is the byte length of the character at the cursor: -1 when not measured yet, 0 at
    // the end.
    cursor->fPending = -1;
    cursor->fNotISO2022 = TCharSetInfo_DoesUseISO2022(info) ? tova_false : tova_true;
    cursor->fAsciiTransparent = (info->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_TRANSPARENT) ? tova_false : tova_true;
    cursor->fMasks = info->fMasks;
    cursor->fLengthProc = CharSet_IDToCodec(info->fBase.fID)->fLength;
    cursor->fChar = {};
    TISO2022State_Initialize(&cursor->fState, info->fBase.fID);
}

// Reads the character at the cursor into fChar without moving. For ISO-2022 the read goes through
// fState, so decode once for each position and then call TCharSetCursor_Next, which reuses the
// length.
void TCharSetCursor_Decode(TCharSetCursor* cursor)
{
    const TCharSetText* s = cursor->fString;
    const int32_t id = IdOf(s);
    const char* at = s->fData + cursor->fPosition;
    const int32_t left = s->fLength - cursor->fPosition;
    if (!cursor->fNotISO2022) JIS_Decode(at, left, &cursor->fChar, &cursor->fState);
    else CharSet_IDToCodec(id)->fDecode(at, left, &cursor->fChar);
    // Overrides whatever the codec reported for empty input, so that a zero length reliably ends
    // the loops built on this.
    if (left <= 0) cursor->fChar.fBytes = 0;
    // Only the size is kept here; the sign that marks an invalid character stays in fChar.fBytes.
    cursor->fPending = Abs(cursor->fChar.fBytes);
}

// Steps over one character, measuring it only if nobody has yet. Returns 0 after a step, the end
// code at a zero length, or the invalid code, and in the last two cases the position stays where
// it was.
int32_t TCharSetCursor_Next(TCharSetCursor* cursor, tova_bool report_invalid)
{
    // A length known from TCharSetCursor_Decode keeps the sign of its record.
    int32_t signed_length = cursor->fPending;
    if (cursor->fPending > 0 && cursor->fChar.fBytes == -cursor->fPending) signed_length = cursor->fChar.fBytes;
    if (cursor->fPending < 0) {
        signed_length = MeasureAt(cursor);
        cursor->fPending = Abs(signed_length);
    }
    // Tested before the move, so the cursor is left in front of the invalid character and
    // fPosition is the length of the valid part.
    if (signed_length < 0 && report_invalid) return TOVA_CHARSET_E_INVALID;
    if (cursor->fPending == 0) return TOVA_CHARSET_E_END;
    cursor->fPosition += cursor->fPending;
    cursor->fIndex += 1;
    // The stored length belonged to the character just passed; keeping it would make the next step
    // reuse it.
    cursor->fPending = -1;
    return 0;
}

// Advances by n characters or n bytes. Read the distance covered from out_count, which both paths
// fill in the unit asked for, and the end or invalid codes from the return value.
int32_t TCharSetCursor_Skip(TCharSetCursor* cursor, int32_t n, int32_t* out_count, tova_bool by_chars,
                            tova_bool stop_at_invalid)
{
    const TCharSetInfo* info = cursor->fString->fCharSetInfo;
    const int32_t w = info->fFixedWidth;
    // With a fixed width the step is plain arithmetic. No byte is looked at, so stop_at_invalid
    // has no effect on this path.
    if (w > 0 && cursor->fNotISO2022) {
        const int32_t left = cursor->fString->fLength - cursor->fPosition;
        // Callers pass 0x7FFFFFFF to mean the whole text, and with a width of 2 that product no
        // longer fits 32 bits.
        const int64_t wanted = by_chars ? int64_t(n) * w : int64_t(n);
        int32_t bytes = int32_t(wanted > left ? left : wanted);
        int32_t result = wanted > left ? TOVA_CHARSET_E_END : 0;
        // Rounds down to whole characters. With w = 2, 5 bytes left and n = 3 characters, 6 bytes
        // are wanted, bytes is 5, whole is 4, the index grows by 2 and the end code is returned.
        const int32_t whole = bytes - bytes % w;
        if (whole != bytes || (result != 0 && left % w != 0)) result = TOVA_CHARSET_E_END;
        cursor->fPosition += whole;
        cursor->fIndex += whole / w;
        cursor->fPending = -1;
        if (out_count != nullptr) *out_count = by_chars ? whole / w : whole;
        return result == 0 ? whole / w : result;
    }
    const int32_t start_index = cursor->fIndex, start_position = cursor->fPosition;
    int32_t result = 0;
    for (;;) {
        // In byte mode the loop ends at the first character boundary at or after n: asking for 3
        // bytes of two-byte characters moves 4. An n of zero or less moves nothing.
        const int32_t done = by_chars ? cursor->fIndex - start_index : cursor->fPosition - start_position;
        if (done >= n) break;
        const int32_t r = TCharSetCursor_Next(cursor, stop_at_invalid);
        if (r != 0) {
            result = r;
            break;
        }
    }
    if (out_count != nullptr)
        *out_count = by_chars ? cursor->fIndex - start_index : cursor->fPosition - start_position;
    return result;
}

// Counts once and keeps the answer in the text. Invalid characters are stepped over and counted
// too, because the walk does not stop at them.
int32_t TCharSetText_CharCount(TCharSetText* text)
{
    if (text->fCharCount >= 0) return text->fCharCount;
    TCharSetCursor c;
    TCharSetCursor_Initialize(text, &c);
    int32_t count = 0;
    TCharSetCursor_Skip(&c, 0x7FFFFFFF, &count, tova_true, tova_false);
    text->fCharCount = count;
    return count;
}

int32_t CharSet_CharCount(const char* data, int32_t length, int32_t id)
{
    TCharSetText t;
    TCharSetText_Initialize(&t, data, length, id);
    return TCharSetText_CharCount(&t);
}

// Skips from the start of the text and returns the other unit: the bytes passed when n counts
// characters, the characters passed when n counts bytes.
int32_t CharSet_SkipChars(TCharSetText* text, int32_t n, int32_t* out_chars, int32_t* out_bytes, tova_bool by_chars)
{
    TCharSetCursor c;
    TCharSetCursor_Initialize(text, &c);
    TCharSetCursor_Skip(&c, n, nullptr, by_chars, tova_false);
    if (out_chars != nullptr) *out_chars = c.fIndex;
    if (out_bytes != nullptr) *out_bytes = c.fPosition;
    return by_chars ? c.fPosition : c.fIndex;
}

int32_t CharSet_ValidPrefix(TCharSetText* text, int32_t* out_chars)
{
    TCharSetCursor c;
    TCharSetCursor_Initialize(text, &c);
    // Stopping at invalid input leaves the cursor in front of the first bad character, so its
    // position is the prefix length. For fixed-width sets TCharSetCursor_Skip checks no bytes, and
    // the prefix is simply all whole characters.
    TCharSetCursor_Skip(&c, 0x7FFFFFFF, nullptr, tova_true, tova_true);
    if (out_chars != nullptr) *out_chars = c.fIndex;
    return c.fPosition;
}

int32_t CharSet_ValidPrefixSS(const char* data, int32_t length, int32_t* out_chars, int32_t id)
{
    TCharSetText t;
    TCharSetText_Initialize(&t, data, length, id);
    return CharSet_ValidPrefix(&t, out_chars);
}

// Splits the slice in cut[0]: the first n characters go to cut[1] and the rest stays in cut[0].
// The caller must supply two slices. If the text has fewer characters, cut[1] takes what there is.
void CharSet_CutChars(tova_slice* cut, int32_t n, int32_t id)
{
    // A rest cut out of an ISO-2022 run would lose the mode that an earlier escape set, so such
    // sets are not allowed here.
    TOVA_ASSERT_MSG(!TCharSetInfo_DoesUseISO2022(CharSetInfo_IDToInfo(id)), "!TCharSetInfo_DoesUseISO2022(s_info)");
    TCharSetText t;
    TCharSetText_Initialize(&t, cut[0].s, cut[0].len, id);
    int32_t bytes = 0;
    CharSet_SkipChars(&t, n, nullptr, &bytes, tova_true);
    // Both results are built from t, which holds the original pointer and length, so cut[0] can be
    // overwritten.
    cut[1].s = t.fData;
    cut[1].len = bytes;
    cut[0].s = t.fData + bytes;
    cut[0].len = t.fLength - bytes;
}

// Visits the valid characters in order and returns the byte position reached. That position
// includes skipped invalid bytes, which fChars and fBytes leave out. Both counters are added to,
// so the caller sets their starting values.
int32_t CharSet_ForEachChar(TCharSetText* text, TCharSetVisitor* visitor, tova_bool stop_at_invalid)
{
    TCharSetCursor c;
    TCharSetCursor_Initialize(text, &c);
    for (;;) {
        TCharSetCursor_Decode(&c);
        const int32_t n = c.fChar.fBytes;
        if (n == 0) break;
        if (n < 0) {
            if (stop_at_invalid) {
                // An invalid first character is reported apart from an empty text: fBytes takes
                // the error code and the return value is the length of the bad character.
                if (c.fPosition == 0) {
                    visitor->fBytes = TOVA_CHARSET_E_INVALID;
                    return c.fPending;
                }
                break;
            }
            // Passes over the bad bytes with the length TCharSetCursor_Decode has just stored,
            // without decoding them again.
            TCharSetCursor_Next(&c, tova_false);
            continue;
        }
        if (visitor->fMode == 1) {
            // In mode 1 a nonzero result ends the walk before the character is counted, so the
            // returned position lies in front of it.
            if (visitor->fProc != nullptr && visitor->fProc(&c.fChar, visitor->fBuffer) != 0) break;
        } else {
            if (visitor->fProc != nullptr) visitor->fProc(&c.fChar, visitor->fBuffer);
            // In the other modes fBuffer is the output and fBytes the write offset, so the valid
            // characters end up packed together. The procedure's result is ignored.
            Copy(static_cast<char*>(visitor->fBuffer), visitor->fBytes, text->fData + c.fPosition, n);
        }
        visitor->fChars += 1;
        visitor->fBytes += n;
        TCharSetCursor_Next(&c, tova_false);
    }
    return c.fPosition;
}

tova_bool CharSet_IsPrintableASCII(TCharSetText* text)
{
    TCharSetCursor c;
    TCharSetCursor_Initialize(text, &c);
    for (;;) {
        TCharSetCursor_Decode(&c);
        // Reaching the end without a failure is success, so an empty text gives true. A character
        // of the control kind fails the next test.
        if (c.fChar.fBytes == 0) return tova_true;
        if (c.fChar.fBytes < 0 || c.fChar.fKind != TOVA_CHARKIND_ASCII) return tova_false;
        TCharSetCursor_Next(&c, tova_false);
    }
}

int32_t CharSet_CopySS(TCharSetText* text, int32_t* out_consumed, char* buffer)
{
    // Without a buffer the whole input length is returned as the room to reserve. The real copy
    // can be shorter, since invalid characters are dropped.
    if (buffer == nullptr) {
        if (out_consumed != nullptr) *out_consumed = text->fLength;
        return text->fLength;
    }
    TCharSetCursor c;
    TCharSetCursor_Initialize(text, &c);
    int32_t written = 0;
    for (;;) {
        const int32_t at = c.fPosition;
        const int32_t signed_length = MeasureAt(&c);
        // Stores the length so that TCharSetCursor_Next does not measure again, which for ISO-2022
        // would run the same bytes through fState twice.
        c.fPending = Abs(signed_length);
        // Invalid characters have a negative length: they are not written, but the step below
        // still counts them as consumed.
        if (signed_length > 0) {
            Copy(buffer, written, text->fData + at, signed_length);
            written += signed_length;
        }
        if (TCharSetCursor_Next(&c, tova_false) != 0) break;
    }
    if (out_consumed != nullptr) *out_consumed = c.fPosition;
    return written;
}

// io_length holds the input length on entry and the bytes consumed on return; the return value is
// the number of bytes written.
int32_t CharSet_CopyValidSS(char* buffer, const char* data, int32_t* io_length, int32_t id)
{
    TCharSetText t;
    TCharSetText_Initialize(&t, data, *io_length, id);
    int32_t consumed = 0;
    const int32_t n = CharSet_CopySS(&t, &consumed, buffer);
    *io_length = consumed;
    return n;
}

int32_t CharSet_CaseSS(TCharSetText* text, int32_t* out_consumed, char* buffer, tova_bool to_upper)
{
    if (buffer == nullptr) {
        if (out_consumed != nullptr) *out_consumed = text->fLength;
        return text->fLength;
    }
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, IdOf(text));
    int32_t written = 0;
    // The character is taken by value, so the case change works on a private record before it is
    // appended.
    const int32_t consumed = CharSet_Walk(&decoder, text->fData, text->fLength, [&](TI18NChar ch, int32_t) {
        TI18NChar_ChangeCase(&ch, to_upper);
        CharSet_AppendChar(buffer, &written, ch);
    });
    if (out_consumed != nullptr) *out_consumed = consumed;
    return written;
}

int32_t CharSet_CaseTextSS(char* buffer, const char* data, int32_t* io_length, int32_t id, tova_bool to_upper)
{
    TCharSetText t;
    TCharSetText_Initialize(&t, data, *io_length, id);
    int32_t consumed = 0;
    const int32_t n = CharSet_CaseSS(&t, &consumed, buffer, to_upper);
    *io_length = consumed;
    return n;
}

// Returns the bytes written, or 0 for empty or invalid input. A null buffer gives the size alone.
int32_t CharSet_CaseChar(const char* data, int32_t length, char* buffer, int32_t id, tova_bool to_upper)
{
    TI18NChar ch;
    CharSet_NextChar(&ch, data, length, id);
    if (ch.fBytes <= 0) return 0;
    TI18NChar_ChangeCase(&ch, to_upper);
    Copy(buffer, 0, reinterpret_cast<const char*>(ch.fData), ch.fBytes);
    return ch.fBytes;
}

int32_t CharSet_UpperChar(const char* d, int32_t n, char* buffer, int32_t id) { return CharSet_CaseChar(d, n, buffer, id, tova_true); }
int32_t CharSet_LowerChar(const char* d, int32_t n, char* buffer, int32_t id) { return CharSet_CaseChar(d, n, buffer, id, tova_false); }

// Returns the distance to the next character, while out->fBytes keeps the sign: negative when the
// bytes are invalid, 0 when there is no character.
int32_t CharSet_NextChar(TI18NChar* out, const char* data, int32_t length, int32_t id)
{
    Decode(out, data, length, id);
    if (data == nullptr || length <= 0) out->fBytes = 0;
    return Abs(out->fBytes);
}

int32_t CharSet_CharSize(const char* data, int32_t length, int32_t id)
{
    if (data == nullptr || length <= 0) return 0;
    const TCharSetInfo* info = CharSetInfo_IDToInfo(id);
    const auto* p = reinterpret_cast<const uint8_t*>(data);
    // The same order of shortcuts as MeasureAt, for bare bytes without a cursor: ASCII, then the
    // pair masks, then the codec. The result of the last is signed, so callers that step by it
    // need its absolute value.
    if (!(info->fFlags & TOVA_CHARSET_FLAG_NOT_ASCII_TRANSPARENT) && p[0] < 0x80) return 1;
    if (QuickPair(info->fMasks, p, length)) return 2;
    const TI18NLengthProc proc = CharSet_IDToCodec(id)->fLength;
    if (proc == nullptr) return 1;
    int32_t kind = 0;
    return proc(data, length, &kind);
}

void TI18NChar_ChangeCase(TI18NChar* ch, tova_bool to_upper)
{
    if (ch->fBytes <= 0) return;
    if (ch->fKind == TOVA_CHARKIND_ASCII) {
        ch->fData[0] = to_upper ? tova_toupper(ch->fData[0]) : tova_tolower(ch->fData[0]);
        return;
    }
    if (ch->fKind == TOVA_CHARKIND_CONTROL) return;
    const int32_t langset = CharSetInfo_GetLangSet(ch->fCharSet);
    if (langset == TOVA_I18N_LANGSET_JAPANESE) return TI18NChar_JapaneseCase(ch, to_upper);
    if (langset != TOVA_I18N_LANGSET_UNIVERSAL) return;
    const int32_t id = ch->fCharSet;
    // Works on a copy, so a character that cannot make the trip to UTF-8 and back stays as it was.
    TI18NChar utf8 = *ch;
    // In the universal sets only ASCII letters change case: one that reads 61 in UTF-8 becomes 41
    // and is converted back to its own set.
    if (!TI18NChar_Convert(&utf8, TOVA_CHARSET_UTF_8) || utf8.fKind != TOVA_CHARKIND_ASCII) return;
    utf8.fData[0] = to_upper ? tova_toupper(utf8.fData[0]) : tova_tolower(utf8.fData[0]);
    if (TI18NChar_Convert(&utf8, id)) *ch = utf8;
}

tova_bool TI18NChar_Convert(TI18NChar* ch, int32_t id)
{
    if (ch->fCharSet == id) return tova_true;
    char bytes[16];
    int32_t length = ch->fBytes > 0 ? ch->fBytes : 0;
    const int32_t n =
        CharSet_TranscodeSS(bytes, reinterpret_cast<const char*>(ch->fData), &length, id, ch->fCharSet);
    TI18NChar out;
    if (n > 0) {
        CharSet_NextChar(&out, bytes, n, id);
    } else if (ch->fBytes > 0 && (ch->fCharSet == TOVA_CHARSET_US_ASCII || ch->fKind == TOVA_CHARKIND_ASCII)) {
        CharSet_NextChar(&out, reinterpret_cast<const char*>(ch->fData), 1, id);
    } else {
        return tova_false;
    }
    // ch is assigned only after this test, so on false the caller still has the original record.
    if (out.fBytes <= 0) return tova_false;
    *ch = out;
    return tova_true;
}

int32_t TI18NChar_Compare(const TI18NChar* a, const TI18NChar* b, int32_t flags)
{
    TI18NChar x = *a, y = *b;
    if (flags & TOVA_CHARSET_CMP_IGNORE_CASE) {
        TI18NChar_ChangeCase(&x, tova_true);
        TI18NChar_ChangeCase(&y, tova_true);
    }
    if (flags & TOVA_CHARSET_CMP_UCS2) {
        // A character with no UCS-2 form is emptied, which makes the comparison below return 0.
        if (!TI18NChar_Convert(&x, TOVA_CHARSET_UCS_2)) x.fBytes = 0;
        if (!TI18NChar_Convert(&y, TOVA_CHARSET_UCS_2)) y.fBytes = 0;
    }
    // Invalid or empty characters give 0, the same as equality, so callers that must tell them
    // apart look at fBytes first, as CharSet_CompareSS does.
    if (x.fBytes <= 0 || y.fBytes <= 0) return 0;
    // Japanese codes are compared as numbers, so single bytes sort before pairs: Shift_JIS B1 is
    // less than 82 A0 here, while a byte comparison would put it after.
    if (CharSetInfo_GetLangSet(x.fCharSet) == TOVA_I18N_LANGSET_JAPANESE &&
        CharSetInfo_GetLangSet(y.fCharSet) == TOVA_I18N_LANGSET_JAPANESE)
        return CodeOf(&x) - CodeOf(&y);
    return CompareBytes(x.fData, x.fBytes, y.fData, y.fBytes);
}

int32_t CharSet_CompareSS(const char* a, int32_t a_length, int32_t a_id, const char* b, int32_t b_length,
                          int32_t b_id, int32_t* out_chars, int32_t flags)
{
    const TCharSetInfo* ai = CharSetInfo_IDToInfo(a_id);
    const TCharSetInfo* bi = CharSetInfo_IDToInfo(b_id);
    // Single-byte sets need no decoding, and ISO-2022 text has no stateless step from character to
    // character, so both go to a plain byte comparison that gets just the fold and prefix flags.
    if ((a_length > 0 && b_length > 0 && ai->fFixedWidth == 1 && bi->fFixedWidth == 1) ||
        TCharSetInfo_DoesUseISO2022(ai) || TCharSetInfo_DoesUseISO2022(bi)) {
        if (out_chars != nullptr) *out_chars = a_length < b_length ? a_length : b_length;
        return tova_ss_compare_ss(a, a_length, b, b_length, flags & (TOVA_SS_COMPARE_FOLD | TOVA_SS_COMPARE_PREFIXED));
    }
    int32_t ap = 0, bp = 0, a_chars = 0, b_chars = 0;
    bool by_bytes = false;
    int32_t result = 0;
    while (ap < a_length && bp < b_length) {
        TI18NChar x, y;
        CharSet_NextChar(&x, a + ap, a_length - ap, a_id);
        CharSet_NextChar(&y, b + bp, b_length - bp, b_id);
        if (x.fBytes == 0 || y.fBytes == 0) {
            // One text ends inside a character: its bytes decide.
            result = tova_ss_compare_ss(a + ap, a_length - ap, b + bp, b_length - bp,
                                        flags & (TOVA_SS_COMPARE_FOLD | TOVA_SS_COMPARE_PREFIXED));
            // Marks both texts as used up, so that a result of 0 is not changed by the leftover
            // lengths below.
            ap = a_length, bp = b_length;
            break;
        }
        const bool xv = x.fBytes > 0, yv = y.fBytes > 0;
        if (xv) ++a_chars;
        if (yv) ++b_chars;
        // The counts were equal until this pair, so the difference is 1 or -1: the text with the
        // valid character is the greater one.
        if (xv != yv && !by_bytes) {
            result = a_chars - b_chars;
            break;
        }
        // Once both texts are invalid at the same step, the remaining characters are compared by
        // their raw bytes, up to 8 of each.
        if (!xv && !yv) by_bytes = true;
        int32_t r;
        if (by_bytes)
            r = CompareBytes(x.fData, Abs(x.fBytes) > 8 ? 8 : Abs(x.fBytes), y.fData, Abs(y.fBytes) > 8 ? 8 : Abs(y.fBytes));
        else
            r = TI18NChar_Compare(&x, &y, flags);
        // Each side advances by its own length, because the same character may take a different
        // number of bytes in the two sets.
        ap += Abs(x.fBytes);
        bp += Abs(y.fBytes);
        if (r != 0) {
            result = r;
            break;
        }
    }
    if (out_chars != nullptr) *out_chars = a_chars;
    if (result != 0) return result;
    const int32_t a_left = a_length - ap, b_left = b_length - bp;
    // Here the texts agree as far as the shorter one goes. With the prefix flag "abc" against "ab"
    // leaves 1 and 0 and counts as equal; "ab" against "abc" still gives -1.
    if ((flags & TOVA_CHARSET_CMP_PREFIX) && a_left >= b_left) return 0;
    return a_left - b_left;
}

int32_t CharSet_Guess(int32_t langset, const char* data, int32_t length, tova_bool force, int32_t* out_confidence)
{
    return CharSet_GuessDispatch(langset, data, length, force, out_confidence);
}

int32_t CharSet_GuessDispatch(int32_t langset, const char* data, int32_t length, tova_bool force,
                              int32_t* out_confidence)
{
    if (langset == TOVA_I18N_LANGSET_JAPANESE) return CharSet_GuessJapanese(data, length, force, out_confidence);
    if (langset == TOVA_I18N_LANGSET_UNIVERSAL) return Unicode_Guess(data, length, force, out_confidence);
    // -1 means no guesser for this language set, and out_confidence is left unwritten. The
    // Japanese guesser uses -2 for "could not decide".
    return -1;
}

}  // namespace tova2
