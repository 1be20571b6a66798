// Line wrapping: character classes and the break opportunities between them.
#include "tova/libwww/layout/tova_editor_linebreak.h"

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/i18n/tova_i18n_japanese.h"

namespace {

// The three encodings that ToShiftJIS can bring to one form, so a single set of Shift_JIS break
// rules serves them all.
bool Japanese(int32_t charset)
{
    return charset == TOVA_CHARSET_SHIFT_JIS || charset == TOVA_CHARSET_EUC_JP || charset == TOVA_CHARSET_ISO_2022_JP;
}

// One character of a Japanese encoding as its Shift_JIS bytes; false when it has none.
bool ToShiftJIS(int32_t charset, const uint8_t* bytes, int32_t length, TCharSetChar* out)
{
    TCharSetChar in{};
    in.fCharSet = charset;
    // The count is capped at the size of fData, so a longer sequence is cut instead of written
    // past the array.
    in.fBytes = length < int32_t(sizeof(in.fData)) ? length : int32_t(sizeof(in.fData));
    for (int32_t i = 0; i < in.fBytes; ++i) in.fData[i] = bytes[i];
    // ASCII and control bytes are the same in all three encodings, so they skip the converters,
    // which are called only for two-byte characters.
    if (length == 1 && bytes[0] < 0x80) {
        in.fKind = bytes[0] < 0x20 || bytes[0] == 0x7F ? TOVA_CHARKIND_CONTROL : TOVA_CHARKIND_ASCII;
        *out = in;
        return true;
    }
    if (charset == TOVA_CHARSET_EUC_JP) {
        // In EUC-JP the lead byte 0x8E announces one half-width katakana. It must be tested first,
        // since 0x8E is below 0xA1 and would fail the kanji test.
        if (length == 2 && bytes[0] == 0x8E) in.fKind = TOVA_CHARKIND_JIS_KANA;
        else if (length == 2 && bytes[0] >= 0xA1 && bytes[1] >= 0xA1) in.fKind = TOVA_CHARKIND_JIS_X0208;
        else return false;  // JIS X 0212 and the rest lie outside the rules
        EUCJPChar_ToSJIS(&in, out);
        // A conversion that yields no bytes counts as having no Shift_JIS form, and the caller
        // then treats the character as free.
        return out->fBytes > 0;
    }
    if (charset == TOVA_CHARSET_ISO_2022_JP) {
        // Inside the text the designations are gone: two bytes are a JIS X 0208 character.
        if (length != 2) return false;
        in.fKind = TOVA_CHARKIND_JIS_X0208;
        JISChar_ToSJIS(&in, out);
        return out->fBytes > 0;
    }
    *out = in;
    return true;
}

// Opportunities by previous class (rows 0 to 8) and new class (2 to 7):
// 'y' always, 'w' without word-wrap, 'a' without word-wrap or when breaking anywhere, '-' never.
constexpr const char* kBetween[9] = {
    "------",  // 0 line start
    "------",  // 1 space
    "aw-yy-",  // 2
    "-w--y-",  // 3
    "awwyyy",  // 4
    "yy-yy-",  // 5
    "-y--y-",  // 6
    "yyyyyy",  // 7
    "yyyyyy",  // 8
};

}  // namespace

// Null or empty input, another charset and a character without a Shift_JIS form all give
// TOVA_LINEBREAK_FREE, so a failure here never forbids a break.
int32_t TPageEditor_JapaneseBreakClass(int32_t charset, const uint8_t* bytes, int32_t length)
{
    if (!Japanese(charset) || !bytes || length < 1) return TOVA_LINEBREAK_FREE;
    TCharSetChar sjis{};
    if (!ToShiftJIS(charset, bytes, length, &sjis)) return TOVA_LINEBREAK_FREE;
    return SJIS_LineBreakClass(reinterpret_cast<const char*>(sjis.fData), sjis.fBytes);
}

tova_bool TPageEditor_IsWideCharacter(int32_t charset, const uint8_t* bytes, int32_t length)
{
    // Width is judged by byte count. In UTF-8 a two-byte accented letter stays narrow and a
    // three-byte kana is wide; elsewhere two bytes are already wide.
    const int32_t narrow_limit = charset == TOVA_CHARSET_UTF_8 ? 2 : 1;
    if (length > narrow_limit) return tova_true;
    // Half-width katakana take the wide rules in Shift_JIS.
    return charset == TOVA_CHARSET_SHIFT_JIS && length == 1 && bytes[0] >= 0x7F ? tova_true : tova_false;
}

int32_t TPageEditor_CharacterBreakClass(const TPageEditorBreakRules* rules, const uint8_t* bytes, int32_t length)
{
    const bool wide = TPageEditor_IsWideCharacter(rules->fCharset, bytes, length);
    // A space or control byte loses its space class when the text may not break or keeps its
    // spaces, and then behaves like a letter.
    if (!wide && length == 1 && (bytes[0] <= 0x20 || bytes[0] == 0x7F))
        return rules->fNoBreakText || rules->fPreserveSpaces ? TOVA_EDITOR_BREAKCLASS_NARROW : TOVA_EDITOR_BREAKCLASS_SPACE;
    // This comes before the wide test below, so even a kanji in no-break text is classed as
    // narrow.
    if (rules->fNoBreakText) return TOVA_EDITOR_BREAKCLASS_NARROW;
    // Breaking anywhere overrides the Japanese start and end restrictions, and without wrapping
    // they have no use, so the lookup is skipped.
    const bool rules_apply = rules->fKinsoku && !rules->fBreakAnywhere && !rules->fNowrap;
    const int32_t japanese = rules_apply ? TPageEditor_JapaneseBreakClass(rules->fCharset, bytes, length) : 0;
    if (wide)
        return japanese == TOVA_LINEBREAK_NOT_AT_START ? TOVA_EDITOR_BREAKCLASS_WIDE_NOSTART
               : japanese == TOVA_LINEBREAK_NOT_AT_END ? TOVA_EDITOR_BREAKCLASS_WIDE_NOEND
                                                       : TOVA_EDITOR_BREAKCLASS_WIDE;
    return japanese == TOVA_LINEBREAK_NOT_AT_START ? TOVA_EDITOR_BREAKCLASS_NARROW_NOSTART
           : japanese == TOVA_LINEBREAK_NOT_AT_END ? TOVA_EDITOR_BREAKCLASS_NARROW_NOEND
                                                   : TOVA_EDITOR_BREAKCLASS_NARROW;
}

tova_bool TPageEditor_BreakBetween(const TPageEditorBreakRules* rules, int32_t previous, int32_t next)
{
    // The checks keep the column within the six characters of a row. A next class of 0 or 1 has no
    // column and gives no break; fNowrap overrides even 'y'.
    if (rules->fNowrap || previous < 0 || previous > 8 || next < 2 || next > 7) return tova_false;
    switch (kBetween[previous][next - 2]) {
    case 'y': return tova_true;
    case 'w': return rules->fWordWrap ? tova_false : tova_true;
    // For example, previous 2 and next 2 read 'a': with word-wrap on, the break is allowed only if
    // fBreakAnywhere is set.
    case 'a': return !rules->fWordWrap || rules->fBreakAnywhere ? tova_true : tova_false;
    default: return tova_false;
    }
}

// Answers for a break at a space, which the table has no column for. Word-wrap plays no part here.
tova_bool TPageEditor_BreaksAtSpace(const TPageEditorBreakRules* rules, int32_t previous)
{
    if (rules->fNowrap) return tova_false;
    switch (previous) {
    case TOVA_EDITOR_BREAKCLASS_NARROW:
    case TOVA_EDITOR_BREAKCLASS_NARROW_NOSTART:
    case TOVA_EDITOR_BREAKCLASS_WIDE:
    case TOVA_EDITOR_BREAKCLASS_WIDE_NOSTART:
    case TOVA_EDITOR_BREAKCLASS_ATOMIC: return tova_true;
    // Classes that may not end a line land here, so a space after them gives no break. So does a
    // previous space: in a run of spaces only the first can offer one.
    default: return tova_false;
    }
}
