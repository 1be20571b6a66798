// The Unicode sets: decoders, the converter among them, the guesser and the
// per-character functions.
//
// The per-character conversions are the first line's (the same bytes and
// kinds); only the set ids differ, so each call is made on a record carrying
// the first line's id and its result is stamped back.
#include "tova/libtova/i18n/tova_charset_unicode.h"

#include "kernel/tova/libtova/tova_charset_ids.h"

namespace tova2 {

namespace {

// With this shift the ids 30 to 36 used here become 32 to 38 on the first line, and subtracting it
// leads back.
constexpr int32_t kFirstLineUnicodeShift = 2;

// The range test relies on the seven Unicode ids lying next to each other, from 30 (UTF-8) to 36
// (UCS-4 little-endian). A new id placed between them would count as Unicode here and in both id
// translations.
inline bool IsUnicode(int32_t id) { return id >= TOVA_CHARSET_UTF_8 && id <= TOVA_CHARSET_UCS_4_LE; }

using TFirstLineProc = void (*)(const ::TCharSetChar* in, ::TCharSetChar* out);

// Carries one character through a first-line conversion of the plain (in, out) form. Conversions
// that take a further argument cannot pass through this pointer type and repeat the same steps in
// their own bodies.
void Bridged(TFirstLineProc proc, const TI18NChar* in, TI18NChar* out)
{
    // The input is const and its id has to change, so the call works on a copy. The copy is
    // complete before the output is written, so `in` and `out` may be the same record here.
    TI18NChar first = *in;
    first.fCharSet = CharSet_FirstLineID(in->fCharSet);
    proc(&first, out);
    // Translates the id the conversion stamped, not the input's, because the result usually
    // belongs to another set.
    out->fCharSet = CharSet_SecondLineID(out->fCharSet);
}

// The set id is a template constant, so each wrapper below keeps the plain decoder signature with
// no id parameter.
template <i18n::TMeasure M, int32_t Id>
void DecodeAs(const char* data, int32_t length, TI18NChar* out)
{
    i18n::Fill(M, Id, data, length, out);
}

template <i18n::TMeasure M>
int32_t LengthOf(const char* data, int32_t length, int32_t* out_kind)
{
    return i18n::Length(M, data, length, out_kind);
}

// Reverses four bytes in place: 01 02 03 04 becomes 04 03 02 01. The id and the length stay as
// they were, so the caller has to restamp the record.
void Reverse4(TI18NChar* ch)
{
    uint8_t* d = ch->fData;
    uint8_t t = d[0];
    d[0] = d[3], d[3] = t;
    t = d[1], d[1] = d[2], d[2] = t;
}

// The source character as the UCS-4 intermediate of the given order.
void ToIntermediate(const TI18NChar& ch, int32_t source, tova_bool big_endian, TI18NChar* wide)
{
    if (source == TOVA_CHARSET_UTF_8) return UTF8_CharToUCS4(&ch, wide, big_endian);
    if (source == TOVA_CHARSET_UTF_16BE || source == TOVA_CHARSET_UTF_16LE)
        return UTF16_CharToUCS4(&ch, wide, big_endian);
    if (source == TOVA_CHARSET_UCS_2 || source == TOVA_CHARSET_UCS_2_LE) return UCS2_CharToUCS4(&ch, wide, big_endian);
    *wide = ch;
    // The source id decides, not the record's own stamp. UCS-4 bytes (35) wanted big-endian
    // compare equal and stay; little-endian ones (36) wanted big-endian differ and are reversed,
    // and the other way round for a little-endian result.
    if ((source == TOVA_CHARSET_UCS_4) != bool(big_endian)) Reverse4(wide);
    // Restamped in both cases, since a little-endian source arrives stamped 35 whatever the order
    // of its bytes.
    wide->fCharSet = big_endian ? TOVA_CHARSET_UCS_4 : TOVA_CHARSET_UCS_4_LE;
}

void FromIntermediate(const TI18NChar& wide, int32_t target, TI18NChar* out)
{
    // The intermediate is little-endian just for a UCS-4 little-endian target, so here and in the
    // two-byte conversion below it is big-endian.
    if (target == TOVA_CHARSET_UTF_8) return UCS4_CharToUTF8(&wide, out);
    // The intermediate was already built in the target's byte order and carries the target's id,
    // so a copy is enough.
    if (target == TOVA_CHARSET_UCS_4 || target == TOVA_CHARSET_UCS_4_LE) {
        *out = wide;
        return;
    }
    UCS4_CharToUCS2(&wide, out, (target == TOVA_CHARSET_UTF_16BE || target == TOVA_CHARSET_UCS_2) ? tova_true : tova_false);
}

}  // namespace

int32_t CharSet_FirstLineID(int32_t id)
{
    // For example, 32 (UTF-16 little-endian here) becomes 34. Translate an id once: the two
    // numberings overlap, and a second pass would shift it again.
    if (IsUnicode(id)) return id + kFirstLineUnicodeShift;
    // Windows-1252 is matched by name on both lines; the remaining ids, -1 included, pass
    // unchanged.
    return id == TOVA_CHARSET_WINDOWS_1252 ? ::TOVA_CHARSET_WINDOWS_1252 : id;
}

int32_t CharSet_SecondLineID(int32_t first_line_id)
{
    if (first_line_id >= ::TOVA_CHARSET_UTF_8 && first_line_id <= ::TOVA_CHARSET_UCS_4_LE)
        return first_line_id - kFirstLineUnicodeShift;
    return first_line_id == ::TOVA_CHARSET_WINDOWS_1252 ? TOVA_CHARSET_WINDOWS_1252 : first_line_id;
}

void UTF8_Decode(const char* data, int32_t length, TI18NChar* out)
{
    i18n::DecodeUTF8As(data, length, out, TOVA_CHARSET_UTF_8);
}
// The pair of template numbers is the byte order of a two-byte unit: 0, 1 for the big-endian sets
// and 1, 0 for the little-endian ones.
void UTF16BE_Decode(const char* d, int32_t n, TI18NChar* out) { DecodeAs<i18n::MeasureUTF16<0, 1>, TOVA_CHARSET_UTF_16BE>(d, n, out); }
void UTF16LE_Decode(const char* d, int32_t n, TI18NChar* out) { DecodeAs<i18n::MeasureUTF16<1, 0>, TOVA_CHARSET_UTF_16LE>(d, n, out); }
void UCS2BE_Decode(const char* d, int32_t n, TI18NChar* out) { DecodeAs<i18n::MeasureUCS2<0, 1>, TOVA_CHARSET_UCS_2>(d, n, out); }
void UCS2LE_Decode(const char* d, int32_t n, TI18NChar* out) { DecodeAs<i18n::MeasureUCS2<1, 0>, TOVA_CHARSET_UCS_2_LE>(d, n, out); }
void UCS4BE_Decode(const char* d, int32_t n, TI18NChar* out) { DecodeAs<i18n::MeasureUCS4<true>, TOVA_CHARSET_UCS_4>(d, n, out); }
void UCS4LE_Decode(const char* d, int32_t n, TI18NChar* out) { DecodeAs<i18n::MeasureUCS4<false>, TOVA_CHARSET_UCS_4>(d, n, out); }
int32_t UTF8_CharLength(const char* d, int32_t n, int32_t* k) { return LengthOf<i18n::MeasureUTF8>(d, n, k); }
int32_t UTF16BE_CharLength(const char* d, int32_t n, int32_t* k) { return LengthOf<i18n::MeasureUTF16<0, 1>>(d, n, k); }
int32_t UTF16LE_CharLength(const char* d, int32_t n, int32_t* k) { return LengthOf<i18n::MeasureUTF16<1, 0>>(d, n, k); }
int32_t UCS2BE_CharLength(const char* d, int32_t n, int32_t* k) { return LengthOf<i18n::MeasureUCS2<0, 1>>(d, n, k); }
int32_t UCS2LE_CharLength(const char* d, int32_t n, int32_t* k) { return LengthOf<i18n::MeasureUCS2<1, 0>>(d, n, k); }
int32_t UCS4BE_CharLength(const char* d, int32_t n, int32_t* k) { return LengthOf<i18n::MeasureUCS4<true>>(d, n, k); }
int32_t UCS4LE_CharLength(const char* d, int32_t n, int32_t* k) { return LengthOf<i18n::MeasureUCS4<false>>(d, n, k); }

// Written out instead of using Bridged because of the byte-order argument.
void UTF8_CharToUCS4(const TI18NChar* in, TI18NChar* out, tova_bool big_endian)
{
    TI18NChar first = *in;
    first.fCharSet = CharSet_FirstLineID(in->fCharSet);
    ::UTF8Char_ToUCS4(&first, out, big_endian);
    out->fCharSet = CharSet_SecondLineID(out->fCharSet);
    // The kind is read from `in` after `out` has been written, so the two must be different
    // records. Without this step a byte-order mark would not be marked as the UCS-4 one.
    if (in->fKind == TOVA_CHARKIND_UTF8_BOM) out->fKind = TOVA_CHARKIND_UCS4_BOM;
}

void UTF16_CharToUCS4(const TI18NChar* in, TI18NChar* out, tova_bool big_endian)
{
    TI18NChar first = *in;
    first.fCharSet = CharSet_FirstLineID(in->fCharSet);
    ::UTF16Char_ToUCS4(&first, out, big_endian);
    out->fCharSet = CharSet_SecondLineID(out->fCharSet);
}

void UCS2_CharToUCS4(const TI18NChar* in, TI18NChar* out, tova_bool big_endian)
{
    TI18NChar first = *in;
    first.fCharSet = CharSet_FirstLineID(in->fCharSet);
    ::UCS2Char_ToUCS4(&first, out, big_endian);
    out->fCharSet = CharSet_SecondLineID(out->fCharSet);
}

// Converts to big-endian UCS-2 first and swaps afterwards when little-endian is asked for: 20 AC
// becomes AC 20, stamped 34.
void UCS4_CharToUCS2(const TI18NChar* in, TI18NChar* out, tova_bool big_endian)
{
    Bridged(::UCS4Char_ToUCS2, in, out);
    // A result that is not exactly two bytes holds no unit to swap and keeps the length and stamp
    // the conversion gave it.
    if (big_endian || out->fBytes != 2) return;
    const uint8_t t = out->fData[0];
    out->fData[0] = out->fData[1];
    out->fData[1] = t;
    out->fCharSet = TOVA_CHARSET_UCS_2_LE;
}

// The target travels as an id, so it has to be translated as well as the record's: 31 goes in as
// 33.
void UCS4_CharToUTF16(const TI18NChar* in, TI18NChar* out, int32_t target)
{
    TI18NChar first = *in;
    first.fCharSet = CharSet_FirstLineID(in->fCharSet);
    ::UCS4Char_ToUTF16(&first, out, CharSet_FirstLineID(target));
    out->fCharSet = CharSet_SecondLineID(out->fCharSet);
}

void UCS4_CharToUTF8(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS4Char_ToUTF8, in, out); }
void UTF8_CharToUCS2(const TI18NChar* in, TI18NChar* out) { Bridged(::UTF8Char_ToUCS2, in, out); }
void UCS2_CharToUTF8(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS2Char_ToUTF8, in, out); }
void UTF16_CharToUCS2(const TI18NChar* in, TI18NChar* out) { Bridged(::UTF16Char_ToUCS2, in, out); }
void UCS2_CharToUTF16BE(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS2Char_ToUTF16BE, in, out); }
void UCS2_CharToUTF16LE(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS2Char_ToUTF16LE, in, out); }
void UCS2_CharToUCS2BE(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS2Char_ToUCS2BE, in, out); }
void UCS2_CharToUCS2LE(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS2Char_ToUCS2LE, in, out); }
void UCS2_CharToUCS4BE(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS2Char_ToUCS4BE, in, out); }
void UCS2_CharToUCS4LE(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS2Char_ToUCS4LE, in, out); }
void UCS4_CharToUCS2BE(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS4Char_ToUCS2BE, in, out); }
void UCS4LE_CharToUCS2BE(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS4LEChar_ToUCS2BE, in, out); }
void Latin1_CharToUCS2(const TI18NChar* in, TI18NChar* out) { Bridged(::Latin1Char_ToUCS2, in, out); }
void CP1252_CharToUCS2(const TI18NChar* in, TI18NChar* out) { Bridged(::CP1252Char_ToUCS2, in, out); }
void UCS2_CharToLatin1(const TI18NChar* in, TI18NChar* out) { Bridged(::UCS2Char_ToLatin1, in, out); }

// Converts between two Unicode sets, decoding one character at a time, widening it to UCS-4 and
// narrowing it to the target. With a nil buffer the same walk just counts, so a sizing call and a
// writing call agree on the length.
int32_t Unicode_Convert(char* buffer, const char* data, int32_t* io_length, int32_t target, int32_t source)
{
    // With equal sets, or one outside Unicode, there is no UCS-4 step; the bytes are handed on
    // under the target's id.
    if (target == source || !IsUnicode(target) || !IsUnicode(source))
        return CharSet_CopyValidSS(buffer, data, io_length, target);
    // Choosing the order from the target lets a UCS-4 target take the intermediate as it is.
    const tova_bool big_endian = target == TOVA_CHARSET_UCS_4_LE ? tova_false : tova_true;
    TCharSetDecoder decoder;
    TCharSetDecoder_Initialize(&decoder, source);
    int32_t total = 0;
    *io_length = CharSet_Walk(&decoder, data, *io_length, [&](const TI18NChar& ch, int32_t) {
        TI18NChar wide, out;
        ToIntermediate(ch, source, big_endian, &wide);
        // A character without a UCS-4 form is left out of the output, yet the walk still counts
        // its bytes as consumed.
        if (wide.fBytes <= 0) return;
        FromIntermediate(wide, target, &out);
        // Adds to the total even without a buffer: C3 A9 from UTF-8 to UCS-4 adds 4 to the total
        // and 2 to the consumed length.
        CharSet_AppendChar(buffer, &total, out);
    });
    return total;
}

int32_t Unicode_Guess(const char* data, int32_t length, tova_bool force, int32_t* out_confidence)
{
    const auto* b = reinterpret_cast<const uint8_t*>(data);
    // -2 stands until some test below decides.
    int32_t answer = -2, confidence = 0;
    if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        answer = TOVA_CHARSET_UTF_16BE, confidence = 100;
    } else if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        answer = TOVA_CHARSET_UTF_16LE, confidence = 100;
    } else if (length >= 3 && b[0] == 0 && b[1] != 0) {
        // A zero byte before a non-zero one reads as a big-endian unit below 0100, such as 00 41.
        answer = TOVA_CHARSET_UTF_16BE, confidence = 100;
    } else if (length > 0) {
        // Both tallies count bytes, not characters.
        int32_t good = 0, bad = 0, at = 0;
        while (at < length) {
            int32_t kind = 0;
            const int32_t n = UTF8_CharLength(data + at, length - at, &kind);
            // The text ends inside a character; a cut-off tail speaks neither for nor against
            // UTF-8.
            if (n == 0) break;
            if (n < 0) {
                // The byte-order mark is neither good nor bad.
                if (!(n == -3 && b[at] == 0xEF && b[at + 1] == 0xBB && b[at + 2] == 0xBF)) bad -= n;
                // The length is negative here, so subtracting it moves forward.
                at -= n;
                continue;
            }
            // Single-byte characters are no evidence, so a pure ASCII text ends with both tallies
            // at zero and stays undecided.
            if (n > 1) good += n;
            at += n;
        }
        if (bad == 0 && good > 0) {
            answer = TOVA_CHARSET_UTF_8, confidence = 100;
        } else if (bad > 0 && force && bad < good) {
            // With 30 good and 10 bad bytes the confidence is 20 * 100 / 40 = 50. Requiring fewer
            // bad than good bytes keeps it from going negative and the divisor above zero.
            answer = TOVA_CHARSET_UTF_8, confidence = (good - bad) * 100 / (good + bad);
        }
    }
    if (out_confidence != nullptr) *out_confidence = answer == -2 ? 0 : confidence;
    return answer;
}

}  // namespace tova2
