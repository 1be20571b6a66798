// Japanese conversions: ISO-2022-JP streams, whole texts, narrowing, line
// breaks (the character conversions are the character layer's, chars/).
#include "tova/libtova/i18n/tova_i18n_japanese.h"

#include <cstring>

#include "tova/libtova/i18n/tova_charset_chars_detail.h"

namespace {

using namespace i18n::japanese_detail;

// A nil output only counts. Otherwise the caller's pointer moves on with the total, so successive
// calls write end to end and both modes give the same length.
inline void Append(char** out, int32_t* total, const uint8_t* bytes, int32_t n)
{
    if (*out != nullptr) {
        std::memcpy(*out, bytes, size_t(n));
        *out += n;
    }
    *total += n;
}

// The character must have a positive length: a negative one would become a huge size in the copy.
// Callers test fBytes first.
inline void AppendChar(char** out, int32_t* total, const TCharSetChar* ch)
{
    Append(out, total, ch->fData, ch->fBytes);
}

// Only the kind and the set code are filled in; ISO2022_MakeEscape derives the bytes and their
// count from them.
void AppendEscape(char** out, int32_t* total, int32_t set_code)
{
    TCharSetChar esc = {};
    esc.fKind = TOVA_CHARKIND_DESIGNATION;
    esc.fExtra = set_code;
    ISO2022_MakeEscape(&esc);
    AppendChar(out, total, &esc);
}

}  // namespace


// ---- Texts ----------------------------------------------------------------------------------

namespace {

// Shift_JIS and EUC-JP pages are converted whole on arrival, so these two walks
// apply the decoding and character rules in one pass over the bytes. They must
// give exactly what decoding each character and applying SJISChar_ToEUCJP or
// EUCJPChar_ToSJIS gives.
inline bool In(uint8_t b, uint8_t lo, uint8_t hi) { return b >= lo && b <= hi; }

// The output of a walk: nothing is written when there is no buffer, only counted.
struct TextWalk {
    const uint8_t* p;
    int32_t n;
    // The next unread byte. A step that answers true must have moved it forward, or WalkText would
    // never end.
    int32_t i;
    uint8_t* out;
    // Both the count and the write position, so a counting walk and a writing walk cannot
    // disagree.
    int32_t total;

    void Put(uint8_t byte)
    {
        if (out) out[total] = byte;
        ++total;
    }
    void Put(uint8_t first, uint8_t second)
    {
        Put(first);
        Put(second);
    }
};

// ASCII passes; `step` takes each other lead byte and answers false where the text
// ends inside a character, which stays for the next part. The bytes written (or
// counted), with the bytes consumed.
template <class Step>
int32_t WalkText(const TCharSetScan* scan, int32_t* out_consumed, char* buffer, Step step)
{
    TextWalk w{reinterpret_cast<const uint8_t*>(scan->fText), scan->fLength, 0, reinterpret_cast<uint8_t*>(buffer), 0};
    while (w.i < w.n) {
        const uint8_t b = w.p[w.i];
        if (b < 0x80) {
            w.Put(b);
            ++w.i;
        } else if (!step(w, b)) {
            break;
        }
    }
    // After a break this is the offset of the lead byte of the cut character, so the caller can
    // offer that character again with more input.
    if (out_consumed != nullptr) *out_consumed = w.i;
    return w.total;
}

int32_t SJISText_ToEUCJP(const TCharSetScan* scan, int32_t* out_consumed, char* buffer)
{
    return WalkText(scan, out_consumed, buffer, [](TextWalk& w, uint8_t b) {
        // Two-byte lead bytes. What lies between the two ranges is half-width katakana, handled
        // further down.
        if (In(b, 0x81, 0x9F) || In(b, 0xE0, 0xFC)) {
            if (w.i + 1 >= w.n) return false;
            const uint8_t t = w.p[w.i + 1];
            // Only the lead byte is dropped; the byte after it is read again on its own. 81 20
            // thus loses the 81 but keeps the space.
            if (!In(t, 0x40, 0xFC) || t == 0x7F) {
                ++w.i;
                return true;
            }
            w.i += 2;
            if (b >= 0xF0) return true;  // user-defined area: no EUC-JP form
            // 82 A0 becomes JIS 24 22, and with the high bits set A4 A2.
            const BytePair j = JISOfSJIS(b, t);
            w.Put(uint8_t(j.first | 0x80), uint8_t(j.second | 0x80));
        } else if (In(b, 0xA1, 0xDF)) {
            // Half-width katakana keeps its byte and gains the 8E prefix, so B1 becomes 8E B1 and
            // the text grows.
            w.Put(0x8E, b);
            ++w.i;
        } else {
            // What remains is 80, A0 and FD to FF, which start no character and vanish.
            ++w.i;
        }
        return true;
    });
}

int32_t EUCJPText_ToSJIS(const TCharSetScan* scan, int32_t* out_consumed, char* buffer)
{
    return WalkText(scan, out_consumed, buffer, [](TextWalk& w, uint8_t b) {
        if (In(b, 0xA1, 0xFE)) {
            if (w.i + 1 >= w.n) return false;
            const uint8_t e2 = w.p[w.i + 1];
            // As in the other direction, a bad second byte costs only the lead, so an ASCII
            // character or line break after a stray byte survives.
            if (!In(e2, 0xA1, 0xFE)) {
                ++w.i;
                return true;
            }
            w.i += 2;
            // The mapping works on 7-bit codes, so the high bits come off first: A4 A2 gives 24 22
            // and then 82 A0.
            const BytePair s = SJISOfJIS(b & 0x7F, e2 & 0x7F);
            w.Put(s.first, s.second);
        } else if (b == 0x8E) {
            if (w.i + 1 >= w.n) return false;
            if (!In(w.p[w.i + 1], 0xA1, 0xDF)) {
                ++w.i;
                return true;
            }
            // The reverse of the 8E prefix: 8E B1 shrinks to the single byte B1.
            w.Put(w.p[w.i + 1]);
            w.i += 2;
        } else if (b == 0x8F) {
            if (w.i + 1 >= w.n) return false;
            // The second byte is judged before the third is asked for, so a wrong one at the very
            // end of the text is skipped at once and not held back as a cut character.
            if (!In(w.p[w.i + 1], 0xA1, 0xFE)) {
                ++w.i;
                return true;
            }
            if (w.i + 2 >= w.n) return false;
            if (!In(w.p[w.i + 2], 0xA1, 0xFE)) {
                // The third byte is kept for a fresh look: 8F B0 41 drops two bytes and still
                // gives the letter 41.
                w.i += 2;
                return true;
            }
            // JIS X 0212 has no Shift_JIS form: an ideographic space.
            w.Put(0x81, 0x40);
            w.i += 3;
        } else {
            // What remains is 80 to 8D, 90 to A0 and FF, dropped without output.
            ++w.i;
        }
        return true;
    });
}

}  // namespace

// The span's length is input and output: the bytes available on entry, the bytes consumed on
// return. Its start is not moved, so the caller advances it.
int32_t Japanese_ConvertSS(char* buffer, TTextSlice* span, int32_t target_id, int32_t source_id)
{
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, span->s, span->len, source_id);
    int32_t consumed = 0;
    const int32_t written = Japanese_ConvertScan(&scan, &consumed, buffer, target_id);
    span->len = consumed;
    return written;
}

int32_t Japanese_ConvertScan(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id)
{
    const int32_t source_id = TCharSetScan_ID(scan);
    // ISO-2022-JP into itself matches none of the branches here and reaches the copying loop at
    // the end.
    if (source_id == TOVA_CHARSET_ISO_2022_JP && target_id != TOVA_CHARSET_ISO_2022_JP)
        return ISO2022JP_DecodeText(scan, out_consumed, buffer, target_id);
    if (target_id == TOVA_CHARSET_ISO_2022_JP && source_id != TOVA_CHARSET_ISO_2022_JP)
        return ISO2022JP_EncodeText(scan, out_consumed, buffer);

    if (source_id == TOVA_CHARSET_SHIFT_JIS && target_id == TOVA_CHARSET_EUC_JP)
        return SJISText_ToEUCJP(scan, out_consumed, buffer);
    if (source_id == TOVA_CHARSET_EUC_JP && target_id == TOVA_CHARSET_SHIFT_JIS)
        return EUCJPText_ToSJIS(scan, out_consumed, buffer);

    // Copies characters unchanged and applies no conversion. Invalid bytes are dropped but still
    // count as consumed, and a character cut by the end stays unconsumed.
    TCharSetIterator it;
    TCharSetIterator_Initialize(scan, &it);
    char* out = buffer;
    int32_t total = 0;
    while (it.fByteOffset < scan->fLength) {
        TCharSetIterator_DecodeCurrent(&it);
        const TCharSetChar* ch = &it.fChar;
        if (ch->fBytes == 0) break;
        if (ch->fBytes > 0) AppendChar(&out, &total, ch);
        TCharSetIterator_Next(&it, tova_false);
    }
    if (out_consumed != nullptr) *out_consumed = it.fByteOffset;
    return total;
}

void TISO2022Reading_Initialize(TISO2022Reading* reading)
{
    *reading = TISO2022Reading{};
    TISO2022State_Initialize(&reading->fState, TOVA_CHARSET_ISO_2022_JP);
}

// JIS Roman counts as unshifted along with ASCII, so a text ending in either needs no escape back.
bool TISO2022Reading_Shifted(const TISO2022Reading* reading)
{
    return reading->fState.fInUse != TOVA_ISO2022_ASCII && reading->fState.fInUse != TOVA_ISO2022_JIS_ROMAN;
}

// Decodes one stretch and leaves the shift and the designation history in the reading, so the next
// call goes on where this one stopped. It does not care whether the stretch ends shifted;
// ISO2022JP_DecodeText does.
int32_t ISO2022JP_DecodeRun(TISO2022Reading* reading, const char* text, int32_t length, char* buffer,
                            int32_t target_id, int32_t* out_consumed)
{
    const int32_t replacement_id = target_id == TOVA_CHARSET_EUC_JP ? TOVA_CHARSET_EUC_JP : TOVA_CHARSET_SHIFT_JIS;
    TISO2022Reading& r = *reading;
    char* out = buffer;
    int32_t total = 0;
    int32_t offset = 0;
    // These two are relative to the current call and its buffer, unlike the rest of the reading,
    // so they start again at 0 each time.
    r.fDesignationOffset = 0;
    r.fDesignationTotal = 0;
    while (offset < length) {
        TCharSetChar ch;
        ISO2022JP_DecodeChar(text + offset, length - offset, &ch, &r.fState);
        // An escape or a two-byte character is cut by the end of the stretch; out_consumed stops
        // before it.
        if (ch.fBytes == 0) break;
        if (ch.fBytes < 0) {
            offset += -ch.fBytes;
            continue;
        }
        if (ch.fKind == TOVA_CHARKIND_DESIGNATION) {
            const uint8_t final_byte = ch.fData[ch.fBytes - 1];
            // The byte after ESC tells the width: 24, as in ESC 24 42, designates a two-byte set,
            // while ESC 28 42 returns to ASCII.
            const bool two_byte = ch.fData[1] == 0x24;
            const bool is_ascii = ch.fBytes == 3 && ch.fData[1] == 0x28 && final_byte == 0x42;
            const int32_t form = two_byte ? TISO2022Reading::kTwoByte : TISO2022Reading::kOneByte;
            // A designation that changes nothing leaves a visible mark in the output. The three
            // tests are independent, so one escape can leave several marks: an escape to ASCII
            // directly repeated earns one for following another escape and one for naming the same
            // set again.
            if (!r.fSeenDesignation && is_ascii) CharSet_PutReplacement(&out, &total, replacement_id);
            if (r.fJustDesignated) CharSet_PutReplacement(&out, &total, replacement_id);
            if (r.fForm == form && r.fLastFinal == final_byte) CharSet_PutReplacement(&out, &total, replacement_id);
            r.fForm = form;
            r.fSeenDesignation = true;
            r.fJustDesignated = true;
            r.fLastFinal = final_byte;
            // Remembers where the last escape stood, so that ISO2022JP_DecodeText can give back
            // everything from it on.
            r.fDesignationOffset = offset;
            r.fDesignationTotal = total;
            offset += ch.fBytes;
            continue;
        }
        // Marks a character whose width does not fit the designated set, for instance a one-byte
        // character inside a two-byte run. Before the first designation there is nothing to
        // compare with.
        if (r.fSeenDesignation &&
            (ch.fBytes == 2 ? r.fForm != TISO2022Reading::kTwoByte : r.fForm != TISO2022Reading::kOneByte))
            CharSet_PutReplacement(&out, &total, replacement_id);
        TCharSetChar conv;
        if (target_id == TOVA_CHARSET_EUC_JP) JISChar_ToEUCJP(&ch, &conv);
        else JISChar_ToSJIS(&ch, &conv);
        // Only a character that produced output ends the just-designated condition. After one
        // without a target form, the next escape still counts as following directly.
        if (conv.fBytes > 0) {
            AppendChar(&out, &total, &conv);
            r.fJustDesignated = false;
        }
        offset += ch.fBytes;
    }
    if (out_consumed != nullptr) *out_consumed = offset;
    return total;
}

int32_t ISO2022JP_DecodeText(TCharSetScan* scan, int32_t* out_consumed, char* buffer, int32_t target_id)
{
    TISO2022Reading reading;
    TISO2022Reading_Initialize(&reading);
    int32_t offset = 0;
    int32_t total = ISO2022JP_DecodeRun(&reading, scan->fText, scan->fLength, buffer, target_id, &offset);
    // ESC 24 42 24 22 without an escape back reports 0 bytes consumed, and the caller has to offer
    // it again from the escape.
    if (TISO2022Reading_Shifted(&reading)) {
        // The text ended while shifted: the tail from the last designation is
        // read again once more input has arrived.
        offset = reading.fDesignationOffset;
        // A counting call keeps the full total, because the writing call does put the tail into
        // the buffer before giving it up, and the buffer must have room for it.
        if (buffer != nullptr) total = reading.fDesignationTotal;
    }
    if (out_consumed != nullptr) *out_consumed = offset;
    return total;
}

// Writes an escape only when the set changes: Shift_JIS 82 A0 82 A2 gives one escape and then 24
// 22 24 24. The mode comes in from the caller and goes back out, so a run can continue over
// several calls; the closing escape is left to ISO2022JP_EncodeBack.
int32_t ISO2022JP_EncodeRun(TCharSetScan* scan, int32_t* io_mode, int32_t* out_consumed, char* buffer)
{
    const bool from_euc = TCharSetScan_ID(scan) == TOVA_CHARSET_EUC_JP;
    TCharSetIterator it;
    TCharSetIterator_Initialize(scan, &it);
    char* out = buffer;
    int32_t total = 0;
    int32_t mode = *io_mode;
    while (it.fByteOffset < scan->fLength) {
        TCharSetIterator_DecodeCurrent(&it);
        const TCharSetChar* ch = &it.fChar;
        if (ch->fBytes == 0) break;
        if (ch->fBytes > 0) {
            TCharSetChar jis;
            if (from_euc) EUCJPChar_ToJIS(ch, &jis);
            else SJISChar_ToJIS(ch, &jis);
            bool write = jis.fBytes > 0;
            if (write && IsAsciiKind(&jis)) {
                // ASCII characters are written in JIS Roman mode too, without an escape between
                // them.
                if (mode != TOVA_ISO2022_ASCII && mode != TOVA_ISO2022_JIS_ROMAN)
                    AppendEscape(&out, &total, TOVA_ISO2022_ASCII), mode = TOVA_ISO2022_ASCII;
            } else if (write && jis.fKind == TOVA_CHARKIND_JIS_KANA) {
                if (mode != TOVA_ISO2022_JIS_KANA)
                    AppendEscape(&out, &total, TOVA_ISO2022_JIS_KANA), mode = TOVA_ISO2022_JIS_KANA;
            } else if (write && jis.fKind == TOVA_CHARKIND_JIS_X0208) {
                // Either two-byte set will do if already in use, but a new designation always
                // names JIS X 0208.
                if (mode != TOVA_ISO2022_JISC6226 && mode != TOVA_ISO2022_JISX0208)
                    AppendEscape(&out, &total, TOVA_ISO2022_JISX0208), mode = TOVA_ISO2022_JISX0208;
            } else {
                // Characters of any other kind are dropped before an escape is written, so they
                // never cause an empty run.
                write = false;
            }
            if (write) AppendChar(&out, &total, &jis);
        }
        TCharSetIterator_Next(&it, tova_false);
    }
    *io_mode = mode;
    if (out_consumed != nullptr) *out_consumed = it.fByteOffset;
    return total;
}

int32_t ISO2022JP_EncodeBack(int32_t* io_mode, char* buffer)
{
    // Once back in ASCII a second call adds nothing, so calling it at the end of any text does no
    // harm to the output.
    if (*io_mode == TOVA_ISO2022_ASCII || *io_mode == TOVA_ISO2022_JIS_ROMAN) return 0;
    *io_mode = TOVA_ISO2022_ASCII;
    int32_t total = 0;
    // The address is that of the local parameter: the caller's pointer does not move, and a nil
    // buffer still just counts.
    AppendEscape(&buffer, &total, TOVA_ISO2022_ASCII);
    return total;
}

int32_t ISO2022JP_EncodeText(TCharSetScan* scan, int32_t* out_consumed, char* buffer)
{
    int32_t mode = TOVA_ISO2022_ASCII;
    const int32_t total = ISO2022JP_EncodeRun(scan, &mode, out_consumed, buffer);
    // The closing escape goes right behind the run. A nil buffer is passed on as nil, since adding
    // the total to it would make it look like a real one.
    return total + ISO2022JP_EncodeBack(&mode, buffer != nullptr ? buffer + total : nullptr);
}


int32_t Japanese_NarrowSS(char* buffer, TTextSlice* span, int32_t id)
{
    // Any other set consumes nothing, which a caller looping until the text is used up must allow
    // for.
    if (id != TOVA_CHARSET_SHIFT_JIS && id != TOVA_CHARSET_EUC_JP) {
        span->len = 0;
        return 0;
    }
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, span->s, span->len, id);
    char* out = buffer;
    int32_t total = 0;
    int32_t offset = 0;
    while (offset < scan.fLength) {
        TCharSetChar ch;
        CharSet_DecodeChar(&ch, scan.fText + offset, scan.fLength - offset, id);
        if (ch.fBytes == 0) break;
        if (ch.fBytes < 0) {
            offset += -ch.fBytes;
            continue;
        }
        offset += ch.fBytes;
        // Narrowing is defined on Shift_JIS characters, so EUC-JP goes there first and each result
        // comes back afterwards.
        TCharSetChar sjis = ch;
        if (id == TOVA_CHARSET_EUC_JP) EUCJPChar_ToSJIS(&ch, &sjis);
        TCharSetChar narrow;
        SJISChar_ToNarrow(&sjis, &narrow);
        if (narrow.fBytes <= 0) continue;
        if (id == TOVA_CHARSET_EUC_JP) {
            // A katakana with its voicing mark is two half-width characters.
            for (int32_t i = 0; i < narrow.fBytes;) {
                TCharSetChar one;
                const int32_t n = narrow.fKind == TOVA_CHARKIND_JIS_X0208 ? 2 : 1;
                CharSet_DecodeChar(&one, reinterpret_cast<const char*>(narrow.fData + i), n, TOVA_CHARSET_SHIFT_JIS);
                // Without progress i would stay put and the loop would not end.
                if (one.fBytes <= 0) break;
                TCharSetChar euc;
                // EUC-JP needs the 8E prefix on each half: narrow bytes B6 DE become 8E B6 8E DE,
                // four bytes for one character of two.
                SJISChar_ToEUCJP(&one, &euc);
                if (euc.fBytes > 0) AppendChar(&out, &total, &euc);
                i += one.fBytes;
            }
        } else {
            AppendChar(&out, &total, &narrow);
        }
    }
    span->len = offset;
    return total;
}

int32_t UTF8_NarrowSS(char* buffer, TTextSlice* span, int32_t id)
{
    if (id != TOVA_CHARSET_UTF_8) {
        span->len = 0;
        return 0;
    }
    char* out = buffer;
    int32_t total = 0;
    int32_t offset = 0;
    // A nil text or a negative length is read as empty, giving 0 bytes and 0 consumed.
    const int32_t length = span->s == nullptr || span->len < 0 ? 0 : span->len;
    while (offset < length) {
        TCharSetChar ch;
        CharSet_DecodeChar(&ch, span->s + offset, length - offset, TOVA_CHARSET_UTF_8);
        if (ch.fBytes == 0) break;
        if (ch.fBytes < 0) {
            offset += -ch.fBytes;
            continue;
        }
        offset += ch.fBytes;
        // Zero stands for no narrow form; such a character is consumed without output, as are
        // control characters.
        uint8_t b = 0;
        // The full-width forms EF BC 81 to EF BC BF lie 0x60 above their ASCII codes in the last
        // byte: EF BC 91 gives 31, the digit 1. The minus sign E2 88 92 has no such pattern and is
        // mapped to the hyphen by itself.
        if (ch.fBytes == 1 && ch.fData[0] >= 0x20 && ch.fData[0] <= 0x7E) b = ch.fData[0];
        else if (ch.fBytes == 3 && ch.fData[0] == 0xEF && ch.fData[1] == 0xBC) b = uint8_t(ch.fData[2] - 0x60);
        else if (ch.fBytes == 3 && ch.fData[0] == 0xE2 && ch.fData[1] == 0x88 && ch.fData[2] == 0x92) b = 0x2D;
        if (b != 0) Append(&out, &total, &b, 1);
    }
    span->len = offset;
    return total;
}

// ---- Line breaking --------------------------------------------------------------------------

namespace {

// Both ends are included. A code is a single byte or a Shift_JIS pair with the lead byte on top,
// so one-byte and two-byte characters share a table without clashing.
struct TCodeRange {
    uint16_t fFirst, fLast;
};

// Characters that may not begin a line, such as the closing bracket 29 and the ideographic comma
// 8141. The lookup goes through every range, so their order does not affect the result.
constexpr TCodeRange kNotAtStart[] = {
    {0x21, 0x21}, {0x25, 0x25}, {0x29, 0x29}, {0x2C, 0x2C}, {0x2E, 0x2E}, {0x3A, 0x3B}, {0x3F, 0x3F},
    {0x5D, 0x5D}, {0x7D, 0x7D}, {0xA1, 0xA1}, {0xA3, 0xA5}, {0xA7, 0xB0}, {0x8141, 0x814B}, {0x8152, 0x8155},
    {0x8158, 0x8158}, {0x815B, 0x815B}, {0x8166, 0x8166}, {0x8168, 0x8168}, {0x816A, 0x816A}, {0x816C, 0x816C},
    {0x816E, 0x816E}, {0x8170, 0x8170}, {0x8172, 0x8172}, {0x8174, 0x8174}, {0x8176, 0x8176}, {0x8178, 0x8178},
    {0x817A, 0x817A}, {0x818B, 0x818E}, {0x8191, 0x8191}, {0x8193, 0x8193}, {0x81F1, 0x81F1}, {0x829F, 0x829F},
    {0x82A1, 0x82A1}, {0x82A3, 0x82A3}, {0x82A5, 0x82A5}, {0x82A7, 0x82A7}, {0x82C1, 0x82C1}, {0x82E1, 0x82E1},
    {0x82E3, 0x82E3}, {0x82E5, 0x82E5}, {0x82EC, 0x82EC}, {0x8340, 0x8340}, {0x8342, 0x8342}, {0x8344, 0x8344},
    {0x8346, 0x8346}, {0x8348, 0x8348}, {0x8362, 0x8362}, {0x8383, 0x8383}, {0x8385, 0x8385}, {0x8387, 0x8387},
    {0x838E, 0x838E}, {0x8395, 0x8396},
};

// Characters that may not end a line, such as the opening brackets 28 and 8169.
constexpr TCodeRange kNotAtEnd[] = {
    {0x24, 0x24},     {0x28, 0x28},     {0x5B, 0x5C},     {0x7B, 0x7B},     {0xA2, 0xA2},     {0x8165, 0x8165},
    {0x8167, 0x8167}, {0x8169, 0x8169}, {0x816B, 0x816B}, {0x816D, 0x816D}, {0x816F, 0x816F}, {0x8171, 0x8171},
    {0x8173, 0x8173}, {0x8175, 0x8175}, {0x8177, 0x8177}, {0x8179, 0x8179}, {0x818F, 0x8190}, {0x8192, 0x8192},
};

// The older table: the standard one without "%" (0x25), "$" (0x24) and "\\"
// (0x5C), and with the horizontal bar 0x815C where a line may not begin.
constexpr TCodeRange kSignsFreeNotAtStart[] = {{0x815C, 0x815C}};
constexpr uint32_t kSignsFree[] = {0x24, 0x25, 0x5C};

// Shared by the whole program: a change of table shows in every later call of SJIS_LineBreakClass.
int32_t gLineBreakTable = TOVA_LINEBREAK_TABLE_STANDARD;

template <size_t N>
bool InRanges(const TCodeRange (&ranges)[N], uint32_t code)
{
    for (const TCodeRange& r : ranges)
        if (code >= r.fFirst && code <= r.fLast) return true;
    return false;
}

}  // namespace

int32_t SJIS_LineBreakClass(const char* text, int32_t length)
{
    TOVA_ASSERT_MSG(length >= 1, "in_len >= 1");
    if (text == nullptr || length < 1) return TOVA_LINEBREAK_FREE;
    // The length must be that of one character. With 2 or more the first two bytes are joined, so
    // 82 9F becomes 829F; an ASCII letter passed together with its neighbour would be looked up as
    // a pair.
    const uint32_t code = length == 1 ? uint8_t(text[0]) : (uint32_t(uint8_t(text[0])) << 8 | uint8_t(text[1]));
    // The exceptions come before the standard tables, which hold all three signs and would
    // otherwise answer for them. Every other code goes on to the standard lookup.
    if (gLineBreakTable == TOVA_LINEBREAK_TABLE_SIGNS_FREE) {
        for (const uint32_t sign : kSignsFree)
            if (code == sign) return TOVA_LINEBREAK_FREE;
        if (InRanges(kSignsFreeNotAtStart, code)) return TOVA_LINEBREAK_NOT_AT_START;
    }
    if (InRanges(kNotAtStart, code)) return TOVA_LINEBREAK_NOT_AT_START;
    if (InRanges(kNotAtEnd, code)) return TOVA_LINEBREAK_NOT_AT_END;
    return TOVA_LINEBREAK_FREE;
}

void SJIS_SetLineBreakTable(int32_t table)
{
    // An unknown value selects the standard table, so the variable only ever holds one of the two.
    gLineBreakTable = table == TOVA_LINEBREAK_TABLE_SIGNS_FREE ? table : TOVA_LINEBREAK_TABLE_STANDARD;
}
