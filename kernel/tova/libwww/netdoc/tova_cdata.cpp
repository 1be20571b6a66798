// Character-data formatter: characters, references and text runs into an output character set.
#include "tova/libwww/netdoc/tova_cdata.h"

#include <cstring>

#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

constexpr uint32_t kDefaultContexts[TOVA_CDATA_CONTEXT_COUNT] = {
    TOVA_CDATA_FOLD_SPACE | TOVA_CDATA_NEWLINE_TO_SPACE,  // 0: text
    0,                                                    // 1: references in content
    TOVA_CDATA_NEWLINE_TO_SPACE,                          // 2
    TOVA_CDATA_KEEP_TAB | TOVA_CDATA_NBSP_BYTE,           // 3
    TOVA_CDATA_KEEP_TAB | TOVA_CDATA_NBSP_BYTE,           // 4
    0,
    0,
    TOVA_CDATA_REPLACE,  // 7: attribute values made into URLs
    0,
    0,
    0,
};

constexpr int32_t kCharSetCP1252 = 6;
constexpr uint32_t kReplacement = 0xFFFD;

bool IsControl(uint32_t c) { return c < 0x20 || c == 0x7F; }
bool IsSpaceOrControl(uint8_t b) { return b <= 0x20 || b == 0x7F; }

bool Strict(uint32_t flags) { return (flags & (TOVA_CDATA_RESOLVE | TOVA_CDATA_LENIENT)) == TOVA_CDATA_RESOLVE; }

int32_t CopyOut(char* out, const char* bytes, int32_t length)
{
    if (out && length > 0)
        memcpy(out, bytes, size_t(length));
    return length;
}

// Converts a text between two character sets; copied when they are the same or
// either is unknown.
int32_t ConvertRun(char* out, const char* text, int32_t length, int32_t target, int32_t source)
{
    if (length <= 0)
        return 0;
    if (target == source || target == TOVA_CHARSET_UNKNOWN || source == TOVA_CHARSET_UNKNOWN)
        return CopyOut(out, text, length);
    TTextSlice span{text, length};
    return CharSet_ConvertSS(out, &span, target, source);
}

// The windows-1252 character of a byte 0x80-0x9F, 0 for the five bytes it leaves undefined.
uint32_t CP1252ToUnicode(uint32_t byte)
{
    const char in = char(byte);
    uint8_t unit[4] = {};
    TTextSlice span{&in, 1};
    const int32_t n = CharSet_ConvertSS(reinterpret_cast<char*>(unit), &span, TOVA_CHARSET_UTF_16BE, kCharSetCP1252);
    return n == 2 ? (uint32_t(unit[0]) << 8) | unit[1] : 0;
}

bool FromCharHook(const TCDataFormatter* self, uint32_t code, int32_t charset, char* out, int32_t* out_length)
{
    if (!self->fClass || !self->fClass->fCharHook)
        return false;
    const char* bytes = nullptr;
    int32_t length = 0;
    if (!self->fClass->fCharHook(code, charset, &bytes, &length))
        return false;
    *out_length = CopyOut(out, bytes, length);
    return true;
}

// One character as UTF-16 big-endian into the output set. A code above U+FFFF is
// a surrogate pair: cutting it to 16 bits would give another character.
// A scalar value in UTF-8 as the converter writes it from UTF-16: the
// references of UTF-8 pages are written without a conversion call.
int32_t WriteUTF8(char* out, uint32_t code)
{
    uint8_t bytes[4];
    int32_t n;
    if (code < 0x80) {
        bytes[0] = uint8_t(code);
        n = 1;
    } else if (code < 0x800) {
        bytes[0] = uint8_t(0xC0 | (code >> 6));
        bytes[1] = uint8_t(0x80 | (code & 0x3F));
        n = 2;
    } else if (code < 0x10000) {
        bytes[0] = uint8_t(0xE0 | (code >> 12));
        bytes[1] = uint8_t(0x80 | ((code >> 6) & 0x3F));
        bytes[2] = uint8_t(0x80 | (code & 0x3F));
        n = 3;
    } else {
        bytes[0] = uint8_t(0xF0 | (code >> 18));
        bytes[1] = uint8_t(0x80 | ((code >> 12) & 0x3F));
        bytes[2] = uint8_t(0x80 | ((code >> 6) & 0x3F));
        bytes[3] = uint8_t(0x80 | (code & 0x3F));
        n = 4;
    }
    if (out)
        memcpy(out, bytes, size_t(n));
    return n;
}

int32_t WriteCode(char* out, uint32_t code, int32_t charset)
{
    if (code > 0x10FFFF)
        code = kReplacement;
    // A lone surrogate and a leading U+FEFF (taken for a byte-order mark) are
    // the converter's to decide.
    if (charset == TOVA_CHARSET_UTF_8 && (code < 0xD800 || code > 0xDFFF) && code != 0xFEFF)
        return WriteUTF8(out, code);
    char units[4];
    int32_t length;
    if (code <= 0xFFFF) {
        units[0] = char(code >> 8);
        units[1] = char(code);
        length = 2;
    } else {
        const uint32_t v = code - 0x10000;
        const uint32_t high = 0xD800 | (v >> 10);
        const uint32_t low = 0xDC00 | (v & 0x3FF);
        units[0] = char(high >> 8);
        units[1] = char(high);
        units[2] = char(low >> 8);
        units[3] = char(low);
        length = 4;
    }
    return ConvertRun(out, units, length, charset, TOVA_CHARSET_UTF_16BE);
}

// A white-space or control byte of a text run as FormatChar replaces it.
uint8_t ReplaceSpaceByte(uint8_t b, uint32_t flags)
{
    if (b == '\t' && (flags & TOVA_CDATA_KEEP_TAB))
        return b;
    if (b == '\t' || b == '\r' || b == '\n')
        return (flags & TOVA_CDATA_NEWLINE_TO_SPACE) ? ' ' : b;
    if (b != ' ' && (flags & TOVA_CDATA_CONTROL_TO_SPACE))
        return ' ';
    return b;
}

bool ByteWise(int32_t charset)
{
    // Byte rules would split escape sequences and multi-byte units that hold
    // control bytes; such text is converted in one piece.
    const TCharSetInfo* info = CharSetInfo_IDToInfo(charset);
    return charset == TOVA_CHARSET_UNKNOWN ||
           !(info->fFlags & (TOVA_CHARSET_FLAG_ISO2022 | TOVA_CHARSET_FLAG_NOT_ASCII_SAFE));
}

// A text run with the white-space rules; returns the bytes written or a negative code.
// Measuring (out nil) cuts the run as writing does but folds nothing: a
// conversion may drop a control byte or add an escape sequence at a cut, so
// converting the run whole could measure less than its pieces write.
int32_t FormatRun(TCDataFormatter* self, char* out, const char* text, int32_t length, int32_t text_charset,
                  int32_t charset, uint32_t flags)
{
    if (!(flags & (TOVA_CDATA_NEWLINE_TO_SPACE | TOVA_CDATA_CONTROL_TO_SPACE | TOVA_CDATA_FOLD_SPACE)) ||
        !ByteWise(text_charset))
        return ConvertRun(out, text, length, charset, text_charset);
    const bool fold = out && (flags & TOVA_CDATA_FOLD_SPACE);
    int32_t written = 0;
    const auto at = [&] { return out ? out + written : nullptr; };
    int32_t i = 0;
    while (i < length) {
        int32_t j = i;
        if (IsSpaceOrControl(uint8_t(text[i]))) {
            while (j < length && IsSpaceOrControl(uint8_t(text[j])))
                ++j;
            for (int32_t k = i; k < j; ++k) {
                if (fold && self->fWhiteSpace)
                    break;
                self->fWhiteSpace = 1;
                // Converted as the text around it is: a text of no known set is
                // copied, its white space too.
                const char b = char(ReplaceSpaceByte(uint8_t(text[k]), flags));
                const int32_t n = ConvertRun(at(), &b, 1, charset, text_charset);
                if (n < 0)
                    return n;
                written += n;
            }
        } else {
            while (j < length && !IsSpaceOrControl(uint8_t(text[j])))
                ++j;
            self->fWhiteSpace = 0;
            const int32_t n = ConvertRun(at(), text + i, j - i, charset, text_charset);
            if (n < 0)
                return n;
            written += n;
        }
        i = j;
    }
    return written;
}

}  // namespace

// ---- Class and instance ------------------------------------------------------------------------
void CDataFormatterClass_Initialize(TCDataFormatterClass* cls, void* user_data)
{
    cls->fUserData = user_data;
    memcpy(cls->fFlags, kDefaultContexts, sizeof(cls->fFlags));
    cls->fCharHook = nullptr;
    cls->fNamesAnyCase = false;
}

void CDataFormatterClass_Finalize(TCDataFormatterClass*) {}

void TCDataFormatter_Init(TCDataFormatter* self, const TCDataFormatterClass* cls, void* user_data)
{
    self->fClass = cls;
    if (cls)
        memcpy(self->fFlags, cls->fFlags, sizeof(self->fFlags));
    else
        memset(self->fFlags, 0, sizeof(self->fFlags));
    self->fResolveHook = nullptr;
    self->fFormatHook = nullptr;
    self->fWhiteSpace = 0;
    self->fUserData = user_data;
}

void TCDataFormatter_Tidy(TCDataFormatter*) {}

uint32_t TCDataFormatter_ContextFlags(const TCDataFormatter* self, int32_t context)
{
    TOVA_ASSERT(context >= 0 && context < TOVA_CDATA_CONTEXT_COUNT);
    if (context < 0 || context >= TOVA_CDATA_CONTEXT_COUNT)
        return 0;
    return self->fFlags[context];
}

// ---- Characters ----------------------------------------------------------------------------------
int32_t TCDataFormatter_FormatChar(TCDataFormatter* self, char* out, uint32_t code, int32_t charset, uint32_t flags)
{
    if (code == 0 && !(flags & TOVA_CDATA_ALLOW_NUL))
        return -1;
    int32_t hooked = 0;
    if (FromCharHook(self, code, charset, out, &hooked))
        return hooked;
    if (code == '\t' && (flags & TOVA_CDATA_KEEP_TAB)) {
        // kept
    } else if (code == '\t' || code == '\r' || code == '\n') {
        if (flags & TOVA_CDATA_NEWLINE_TO_SPACE)
            code = ' ';
    } else if (code == 0xA0) {
        const int32_t langset = CharSetInfo_GetLangSet(charset);
        if (flags & TOVA_CDATA_NBSP_TO_SPACE) {
            code = ' ';
        } else if (langset == TOVA_I18N_LANGSET_WESTERN || langset == TOVA_I18N_LANGSET_UNIVERSAL) {
            // the output holds it
        } else if (flags & TOVA_CDATA_NBSP_BYTE) {
            if (out)
                out[0] = char(0xA0);
            return 1;
        } else {
            code = ' ';
        }
    } else {
        if (code == 0xFEFF && (flags & TOVA_CDATA_REPLACE))
            code = 0x2060;
        if (IsControl(code) && (flags & TOVA_CDATA_CONTROL_TO_SPACE)) {
            code = ' ';
        } else if (code >= 0x80 && code <= 0x9F && (flags & TOVA_CDATA_CP1252)) {
            const uint32_t converted = CP1252ToUnicode(code);
            if (converted == 0) {
                if (!(flags & TOVA_CDATA_REPLACE))
                    return 0;
                code = kReplacement;
            } else {
                if (FromCharHook(self, converted, charset, out, &hooked))
                    return hooked;
                code = converted;
            }
        } else if ((flags & TOVA_CDATA_REPLACE) && ((code >= 0xD800 && code <= 0xDFFF) || code < 0x20)) {
            code = kReplacement;
        }
    }
    return WriteCode(out, code, charset);
}

// ---- References ----------------------------------------------------------------------------------
tova_bool TCDataFormatter_ResolveReference(TCDataFormatter* self, const char* name, int32_t length,
                                           tova_bool terminated, uint32_t* out_code, uint32_t flags)
{
    if (!terminated && (flags & TOVA_CDATA_NEED_SEMICOLON))
        return tova_false;
    uint32_t code = 0;
    const bool exact = Strict(flags) && !(self->fClass && self->fClass->fNamesAnyCase);
    tova_bool found = XXMLTokenizer_ResolveReference(name, length, exact ? tova_true : tova_false, &code);
    if (!found && self->fResolveHook) {
        code = 0;
        found = self->fResolveHook(self, name, length, terminated, &code, flags);
    }
    if (!found || (code == 0 && !(flags & TOVA_CDATA_ALLOW_NUL)))
        return tova_false;
    if (out_code)
        *out_code = code;
    return tova_true;
}

int32_t TCDataFormatter_FormatReference(TCDataFormatter* self, char* out, const char* name, int32_t length,
                                        tova_bool terminated, int32_t charset, uint32_t flags)
{
    if (self->fFormatHook)
        return self->fFormatHook(self, out, name, length, terminated, charset, flags);
    uint32_t code = 0;
    if (!TCDataFormatter_ResolveReference(self, name, length, terminated, &code, flags))
        return -1;
    return TCDataFormatter_FormatChar(self, out, code, charset, flags);
}

tova_bool TCDataFormatter_HTMLEntityHook(TCDataFormatter*, const char* name, int32_t length, tova_bool terminated,
                                         uint32_t* out_code, uint32_t)
{
    return HTMLEntity_Lookup(name, length, terminated, out_code);
}

// ---- Text ----------------------------------------------------------------------------------------
int32_t TCDataFormatter_FormatText(TCDataFormatter* self, char* out, const char* text, int32_t length,
                                   int32_t text_charset, int32_t charset, uint32_t flags)
{
    self->fWhiteSpace = 0;
    if (!text || length <= 0)
        return 0;
    if (!(flags & TOVA_CDATA_RESOLVE))
        return FormatRun(self, out, text, length, text_charset, charset, flags);
    if (!ByteWise(text_charset)) {
        // Bytes of a stateful or multi-byte set may be '&' or ';' inside a character
        // (ISO-2022-JP kana): references are looked for once the text is UTF-8.
        TTextSlice span{text, length};
        const int32_t need = CharSet_ConvertSS(nullptr, &span, TOVA_CHARSET_UTF_8, text_charset);
        if (need <= 0)
            return need;
        char* utf8 = static_cast<char*>(tova_std_memory_alloc(need));
        if (utf8 == nullptr)
            return TOVA_E_NOMEM;
        span = TTextSlice{text, length};
        int32_t result = CharSet_ConvertSS(utf8, &span, TOVA_CHARSET_UTF_8, text_charset);
        if (result >= 0)
            result = TCDataFormatter_FormatText(self, out, utf8, result, TOVA_CHARSET_UTF_8, charset, flags);
        tova_std_memory_free(utf8);
        return result;
    }

    // Only the reference scan of the tokenizer is used: a less-than sign is
    // ordinary text here, so text runs end at the next ampersand alone.
    TXXMLTokenizer scanner{};
    scanner.fFlags = TOVA_XXML_F_RAW_RCDATA | TOVA_XXML_F_STRICT;
    if (Strict(flags))
        scanner.fFlags |= TOVA_XXML_F_ERRORS;
    if (flags & TOVA_CDATA_HTML)
        scanner.fFlags |= TOVA_XXML_F_HTML;
    scanner.fToken.fBase.fCharSet = text_charset;

    int32_t written = 0;
    int32_t at = 0;
    while (at < length) {
        const char* piece = text + at;
        int32_t piece_length = 0;
        int32_t n = 0;
        bool run = true;
        if (*piece == '&') {
            TReaderInput input;
            TReaderInput_Initialize(&input, piece, length - at, text_charset, tova_true);
            TXXMLToken token{};
            const int32_t result = XXMLTokenizer_Tokenize(&scanner.fBase, &input, &token);
            TReaderInput_Finalize(&input);
            if (result != TOVA_TKNZ_E_OK || token.fBase.fWhole.len <= 0)
                return Strict(flags) ? TOVA_E_INVAL : written;
            piece_length = token.fBase.fWhole.len;
            if (token.fBase.fType == TOVA_XXML_TOKEN_REFERENCE) {
                const tova_bool terminated = piece[piece_length - 1] == ';' ? tova_true : tova_false;
                char* to = out ? out + written : nullptr;
                n = TCDataFormatter_FormatReference(self, to, token.fName.s, token.fName.len, terminated, charset,
                                                    flags);
                if (n < 0) {
                    if (Strict(flags))
                        return TOVA_E_INVAL;
                } else {
                    run = false;
                    if (out && n == 1 && IsSpaceOrControl(uint8_t(to[0]))) {
                        if ((flags & TOVA_CDATA_FOLD_SPACE) && self->fWhiteSpace)
                            n = 0;
                        else
                            self->fWhiteSpace = 1;
                    } else if (n > 0) {
                        self->fWhiteSpace = 0;
                    }
                }
            }
        } else {
            const void* amp = memchr(piece + 1, '&', size_t(length - at - 1));
            piece_length = amp ? int32_t(static_cast<const char*>(amp) - piece) : length - at;
        }
        if (run)
            n = FormatRun(self, out ? out + written : nullptr, piece, piece_length, text_charset, charset, flags);
        if (n < 0)
            return n;
        written += n;
        at += piece_length;
    }
    return written;
}
