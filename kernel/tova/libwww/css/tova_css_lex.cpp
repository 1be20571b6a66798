// Style-sheet lexer: names, strings, URLs, hashes, numbers with units, the
// important marker, keyword lookups and the value makers.
#include "tova/libwww/css/tova_css_lex.h"

#include <algorithm>
#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libtova/util/tova_www_util.h"

namespace {

// ---- Character classes at an offset from the cursor -----------------------------------------------

uint8_t At(const TCSSParser* p, int32_t off) { return off < p->fRest ? uint8_t(p->fCursor[off]) : 0; }
// At() gives 0 both past the end and for a NUL byte in the text; this is the test that tells the
// two apart.
bool Has(const TCSSParser* p, int32_t off) { return off < p->fRest; }
uint32_t Class(uint8_t b) { return tova_ctype_table[b]; }
bool IsHex(uint8_t b) { return (Class(b) & TOVA_CTYPE_XDIGIT) != 0; }
bool IsLetter(uint8_t b) { return (Class(b) & (TOVA_CTYPE_UPPER | TOVA_CTYPE_LOWER)) != 0; }
bool IsDigit(uint8_t b) { return (Class(b) & TOVA_CTYPE_DIGIT) != 0; }
bool IsSpace(uint8_t b) { return (Class(b) & TOVA_CTYPE_SPACE) != 0; }
bool IsLineBreak(uint8_t b) { return b == '\n' || b == '\r'; }

int32_t CharLengthIn(const char* text, int32_t length, int32_t charset)
{
    return CSSLex_CharLength(text, length, charset);
}

int32_t CharLengthAt(const TCSSParser* p, int32_t off)
{
    return CharLengthIn(p->fCursor + off, p->fRest - off, p->fCharset);
}

// The length of an escape at the offset, 0 when the backslash starts none.
int32_t EscapeLength(const TCSSParser* p, int32_t off)
{
    // A backslash as the last byte escapes nothing, so it can't be part of a name.
    if (At(p, off) != '\\' || !Has(p, off + 1)) return 0;
    const uint8_t next = At(p, off + 1);
    if (IsLineBreak(next)) return 2;
    if (IsHex(next)) {
        // Here n counts the backslash plus the digits, so the loop stops after six digits. One
        // white-space byte after them belongs to the escape: "\41 b" gives 4, for the backslash,
        // two digits and the space, and the "b" is an ordinary name character.
        int32_t n = 1;
        while (n <= 6 && Has(p, off + n) && IsHex(At(p, off + n))) ++n;
        if (Has(p, off + n) && IsSpace(At(p, off + n))) ++n;
        return n;
    }
    // Any other character is taken whole, so that a multibyte character is not split after its
    // first byte. Control characters fall through to 0, and the backslash then starts no escape.
    const int32_t m = CharLengthAt(p, off + 1);
    if (m > 1 || next >= 0x80 || next == ' ' || (Class(next) & (TOVA_CTYPE_UPPER | TOVA_CTYPE_LOWER |
                                                                   TOVA_CTYPE_DIGIT | TOVA_CTYPE_PUNCT)))
        return 1 + m;
    return 0;
}

// The length of a name character (or, with `start`, a name start) at the offset; 0 for none.
int32_t NameCharLength(const TCSSParser* p, int32_t off, bool start, bool* io_escaped)
{
    if (!Has(p, off)) return 0;
    const uint8_t b = At(p, off);
    if (b == '\\') {
        const int32_t n = EscapeLength(p, off);
        // The flag is only ever set here, not cleared, so one escape anywhere in a name is enough
        // to send the whole name through unescaping.
        if (n) *io_escaped = true;
        return n;
    }
    const int32_t m = CharLengthAt(p, off);
    // Bytes from 0x80 up count as name characters even when the charset gives them a length of
    // one.
    if (m > 1 || b >= 0x80 || IsLetter(b) || b == '_') return m;
    if (!start && (IsDigit(b) || b == '-')) return 1;
    return 0;
}

// The length of a name at the cursor: an optional "-", then a name start (or,
// with `any_start`, any name character) and name characters.
int32_t NameLength(const TCSSParser* p, bool any_start, bool* out_escaped)
{
    *out_escaped = false;
    // The optional dash is passed over before the start rule applies, so "-a" is a name of length
    // 2, while "-" alone and "-1" give 0. With any_start, "-1" is a name too.
    int32_t off = At(p, 0) == '-' ? 1 : 0;
    int32_t n = NameCharLength(p, off, !any_start, out_escaped);
    if (!n) return 0;
    off += n;
    while ((n = NameCharLength(p, off, false, out_escaped)) > 0) off += n;
    return off;
}

void Report(TCSSParser* p, const char* token_name, const char* message)
{
    TCSSParser_ReportError(p, "Lex", token_name, message);
}

// Takes a name token's text: in place, or unescaped into the scratch block.
bool TakeName(TCSSParser* p, int32_t length, bool escaped, TCSSToken* out)
{
    // Without escapes the token points into the style sheet itself and costs no memory. Its text
    // then has no NUL after it, so callers must go by the length.
    if (!escaped) {
        out->fText = p->fCursor;
        out->fLength = length;
        TCSSParser_Advance(p, length);
        return true;
    }
    char* text = nullptr;
    int32_t text_length = 0;
    if (CSSLex_Unescape(p->fCursor, length, p->fCharset, &text, &text_length) != 1) return false;
    // The parser has one scratch block, so the text of an earlier escaped name dies here; a caller
    // that needs it longer must store it before lexing the next name. The old block is freed after
    // the new copy succeeds, so running out of memory leaves both the block and the cursor as they
    // were.
    if (p->fIdentBuf) tova_std_memory_free(p->fIdentBuf);
    p->fIdentBuf = text;
    out->fText = text;
    out->fLength = text_length;
    TCSSParser_Advance(p, length);
    return true;
}

// Passes white-space bytes alone; a comment stops it.
void SkipSpace(TCSSParser* p)
{
    while (p->fRest > 0 && IsSpace(At(p, 0))) TCSSParser_Advance(p, 1);
}

// The origin of the current rule sits in bits 24 to 27 of its specificity: 0x02000000 gives 2.
int32_t Origin(const TCSSParser* p) { return int32_t((p->fCurSpecificity >> 24) & 15); }

// Unescaped copy of a token for the value makers; `owned` tells whether to free it.
struct Plain {
    // Points into the style sheet, the scratch block or the owned copy, and is valid while that
    // source lives. fOwned is nil unless a copy was made.
    const char* fText;
    int32_t fLength;
    char* fOwned;
};
// Whether a token's text lies in the scratch block, where a name token that
// held escapes was unescaped already.
bool InScratch(const TCSSParser* p, const TCSSToken* token)
{
    // Unescaping twice would change the text. The name "a\5c 62" is stored in the scratch block as
    // "a\62", and a second pass would turn that into "ab".
    if (!p->fIdentBuf || !token->fText) return false;
    // The token may point into an unrelated block, so the addresses are compared as integers;
    // ordering pointers into different blocks is not defined by the language.
    const uintptr_t start = uintptr_t(p->fIdentBuf), text = uintptr_t(token->fText);
    return text >= start && text + uintptr_t(token->fLength) <= start + strlen(p->fIdentBuf);
}

// On success the caller must pass the result to FreePlain, whichever of the three sources it has.
// On failure, which means no memory, there is nothing to free.
bool MakePlain(TCSSParser* p, const TCSSToken* token, Plain* out)
{
    out->fOwned = nullptr;
    if (InScratch(p, token)) {
        out->fText = token->fText;
        out->fLength = token->fLength;
        return true;
    }
    char* text = nullptr;
    int32_t length = 0;
    const int32_t r = CSSLex_Unescape(token->fText, token->fLength, p->fCharset, &text, &length);
    if (r < 0) return false;
    if (r == 0) {
        out->fText = token->fText;
        out->fLength = token->fLength;
    } else {
        out->fText = out->fOwned = text;
        out->fLength = length;
    }
    return true;
}
void FreePlain(Plain* plain)
{
    if (plain->fOwned) tova_std_memory_free(plain->fOwned);
    // Cleared so that a second call does not free the block again.
    plain->fOwned = nullptr;
}

// A block for a rewritten copy of a text of `length` bytes (never longer) and
// its NUL; without memory nil, with the outputs cleared.
char* NewCopyBlock(int32_t length, char** out_text, int32_t* out_length)
{
    char* out;
    {
        // The inner braces end the memory scope right after the allocation, so that the charge to
        // the dictionary covers this block and nothing later.
        TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
        out = static_cast<char*>(tova_std_memory_alloc(length + 1));
    }
    if (!out) {
        *out_text = nullptr;
        *out_length = 0;
    }
    return out;
}

}  // namespace

int32_t CSSLex_CharLength(const char* text, int32_t length, int32_t charset)
{
    // For a length above 0 the result lies between 1 and that length, and the scanning loops
    // depend on it: they move forward at each step and do not run past the end.
    if (length <= 0) return 0;
    const uint8_t b = uint8_t(text[0]);
    // In ISO-2022-JP the bytes of two-byte characters are below 0x80 as well, so that charset
    // can't take the short way for ASCII.
    if (b < 0x80 && charset != TOVA_CHARSET_ISO_2022_JP) return 1;
    const int32_t n = CharSet_CharByteLength(text, length, charset);
    // An answer of zero or less from the charset code becomes one byte, which keeps a loop over
    // malformed text moving.
    if (n <= 1) return 1;
    return n < length ? n : length;
}

// ---- Unescaping ---------------------------------------------------------------------------------------

int32_t CSSLex_Unescape(const char* text, int32_t length, int32_t charset, char** out_text, int32_t* out_length)
{
    *out_text = const_cast<char*>(text);
    *out_length = length;
    // Looks for a backslash before allocating. The length test matters in charsets such as
    // Shift_JIS, where the second byte of a character can have the value of a backslash. When none
    // is found the result is 0 and the outputs are the input itself, which the caller must not
    // free.
    bool any = false;
    for (int32_t i = 0; i < length;) {
        const int32_t n = CharLengthIn(text + i, length - i, charset);
        if (n == 1 && text[i] == '\\') {
            any = true;
            break;
        }
        i += n;
    }
    if (!any) return 0;
    // An escape never grows: a code of three bytes takes at least four.
    char* out = NewCopyBlock(length, out_text, out_length);
    if (!out) return TOVA_E_NOMEM;
    int32_t o = 0;
    for (int32_t i = 0; i < length;) {
        const int32_t n = CharLengthIn(text + i, length - i, charset);
        if (n > 1 || text[i] != '\\') {
            memcpy(out + o, text + i, size_t(n));
            o += n;
            i += n;
            continue;
        }
        ++i;  // the backslash
        // A lone backslash at the end is dropped.
        if (i >= length) break;
        const uint8_t next = uint8_t(text[i]);
        // An escaped line break vanishes, which joins the two lines of a continued string.
        if (IsLineBreak(next)) {
            ++i;
            continue;
        }
        if (IsHex(next)) {
            uint32_t code = 0;
            int32_t digits = 0;
            while (digits < 6 && i < length && IsHex(uint8_t(text[i]))) {
                const uint8_t d = uint8_t(text[i]);
                // Setting bit 0x20 folds a capital hex letter to its small form: "C" becomes "c",
                // and 'c' - 'a' + 10 is 12.
                code = code * 16 + uint32_t(IsDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
                ++digits;
                ++i;
            }
            // The code's own bytes, most significant first: never converted.
            if (code >= 65536) out[o++] = char(code >> 16);
            // Six digits fit in 24 bits, so three bytes are enough. "\20ac" is written as the two
            // bytes 0x20 0xAC and "\41" as the single byte 0x41.
            if (code >= 256) out[o++] = char(code >> 8);
            out[o++] = char(code);
            if (i < length && IsSpace(uint8_t(text[i]))) ++i;
            continue;
        }
        // The backslash is gone and the character after it is copied whole, so that an escaped
        // quote or backslash becomes plain text.
        const int32_t m = CharLengthIn(text + i, length - i, charset);
        memcpy(out + o, text + i, size_t(m));
        o += m;
        i += m;
    }
    // The length is then measured up to the first NUL, so an escape with the code 0 ends the text:
    // "a\0 b" gives a length of 1. A result of 1 hands the block over to the caller.
    out[o] = 0;
    *out_text = out;
    *out_length = int32_t(strlen(out));
    return 1;
}

int32_t CSSLex_StripComments(const char* text, int32_t length, int32_t charset, char** out_text,
                             int32_t* out_length)
{
    *out_text = const_cast<char*>(text);
    *out_length = length;
    bool any = false;
    // A rough search by bytes, which may also hit a pair inside a string; the copy below decides
    // properly. If there is no pair, the text is returned as it stands, trailing white space
    // included, while a copy has that white space cut off.
    for (int32_t i = 0; i + 1 < length && !any; ++i) any = text[i] == '/' && text[i + 1] == '*';
    if (!any) return 0;
    char* out = NewCopyBlock(length, out_text, out_length);
    if (!out) return TOVA_E_NOMEM;
    int32_t o = 0;
    // Holds the quote that opened the current string, or 0 outside strings. The other quote and a
    // comment opener are plain text while it is set.
    uint8_t quote = 0;
    for (int32_t i = 0; i < length;) {
        int32_t n = CharLengthIn(text + i, length - i, charset);
        const uint8_t b = uint8_t(text[i]);
        if (n == 1) {
            if (b == '\\' && i + 1 < length) {
                // An escaped byte neither opens a comment nor closes a string.
                n = 1 + CharLengthIn(text + i + 1, length - i - 1, charset);
            } else if (quote) {
                if (b == quote) quote = 0;
            } else if (b == '"' || b == '\'') {
                quote = b;
            } else if (b == '/' && i + 1 < length && text[i + 1] == '*') {
                int32_t end = i + 2;
                while (end + 1 < length && !(text[end] == '*' && text[end + 1] == '/')) ++end;
                i = std::min(end + 2, length);  // an unterminated comment runs to the end
                continue;
            }
        }
        memcpy(out + o, text + i, size_t(n));
        o += n;
        i += n;
    }
    while (o > 0 && IsSpace(uint8_t(out[o - 1]))) --o;
    out[o] = 0;
    *out_text = out;
    *out_length = o;
    return 1;
}

// ---- Position-level operations ----------------------------------------------------------------------

uint8_t TCSSParser_LexPeekChar(TCSSParser* parser)
{
    // A multibyte character answers 0, like the end of the text, so that its first byte can't be
    // mistaken for an ASCII character.
    if (parser->fRest <= 0 || CharLengthAt(parser, 0) > 1) return 0;
    return At(parser, 0);
}

tova_bool TCSSParser_LexChar(TCSSParser* parser, uint8_t c)
{
    // Asking for 0 is refused, as it would otherwise match at the end of the text and advance
    // beyond it.
    if (TCSSParser_LexPeekChar(parser) != c || c == 0) return tova_false;
    TCSSParser_Advance(parser, 1);
    return tova_true;
}

tova_bool TCSSParser_LexPrefix(TCSSParser* parser, const char* text, int32_t length)
{
    // The length is checked first so that memcmp stays inside the text. Nothing is checked about
    // what follows, so a longer word with this beginning matches too.
    if (parser->fRest < length || memcmp(parser->fCursor, text, size_t(length)) != 0) return tova_false;
    TCSSParser_Advance(parser, length);
    return tova_true;
}

tova_bool TCSSParser_LexPrefixI(TCSSParser* parser, const char* text, int32_t length)
{
    if (parser->fRest < length || !tova_ss_iprefix_ss(parser->fCursor, parser->fRest, text, length))
        return tova_false;
    TCSSParser_Advance(parser, length);
    return tova_true;
}

void TCSSParser_LexSkipMarkers(TCSSParser* parser)
{
    static constexpr struct {
        const char* fText;
        int32_t fLength;
    } kMarkers[] = {{"<!--", 4}, {"-->", 3}, {"<![CDATA[", 9}, {"]]>", 3}};
    // Markers and white space may alternate, so the list is tried again from the top after each
    // match. The loop ends at the first position where none of them fits.
    for (;;) {
        TCSSParser_SkipSpace(parser);
        bool any = false;
        for (const auto& m : kMarkers)
            if (TCSSParser_LexPrefix(parser, m.fText, m.fLength)) {
                any = true;
                break;
            }
        if (!any) return;
    }
}

// ---- Token operations ---------------------------------------------------------------------------------

tova_bool TCSSParser_LexTokenIdent(TCSSParser* parser, TCSSToken* out)
{
    bool escaped = false;
    const int32_t n = NameLength(parser, (parser->fLeniency & TOVA_CSS_LENIENT_ANY_NAME_START) != 0, &escaped);
    // A failure of TakeName leaves the cursor at the name, so the code below may still look at the
    // same byte.
    if (n > 0 && TakeName(parser, n, escaped, out)) return tova_true;
    const uint8_t b = At(parser, 0);
    if ((parser->fLeniency & TOVA_CSS_LENIENT_STRING_AS_IDENT) && (b == '"' || b == '\'')) {
        // A string without its closing quote sends the cursor to the end of the text. The mark
        // lets this method fail without having consumed anything.
        const TCSSParserMark s = TCSSParser_Mark(parser);
        TCSSToken string;
        if (TCSSParser_LexTokenString(parser, &string)) {
            char* text = nullptr;
            int32_t length = 0;
            const int32_t r = CSSLex_Unescape(string.fText, string.fLength, parser->fCharset, &text, &length);
            if (r == 0) {
                *out = string;
                return tova_true;
            }
            if (r == 1) {
                // An unescaped string takes over the scratch block just as an escaped name does,
                // and ends the life of the previous one. A string without escapes stays a pointer
                // into the style sheet.
                if (parser->fIdentBuf) tova_std_memory_free(parser->fIdentBuf);
                parser->fIdentBuf = text;
                *out = {text, length};
                return tova_true;
            }
        }
        TCSSParser_Rewind(parser, s);
    }
    return tova_false;
}

namespace {

// The token of a table's entry; nil for none.
template <typename Entry>
const TToken* TokenOf(const Entry* entry)
{
    return entry ? &entry->fToken : nullptr;
}

}  // namespace

const TToken* TCSSParser_LexKeyword(TCSSParser* parser, int32_t kind)
{
    if (kind < TOVA_CSS_LEX_PROPERTY || kind > TOVA_CSS_LEX_FONT_FUNCTION) {
        TOVA_ASSERT_MSG(false, "keyword table kind outside 1-13");
        return nullptr;
    }
    TCSSToken name;
    // The name is consumed even if the table does not hold it. A caller that wants to try
    // something else afterwards must set a mark first, as TCSSParser_LexAtKeyword does.
    if (!TCSSParser_LexTokenIdent(parser, &name)) return nullptr;
    const char* t = name.fText;
    const int32_t n = name.fLength;
    switch (kind) {
    case TOVA_CSS_LEX_PROPERTY:
        return TokenOf(CSSToken_FindProperty(t, n));
    case TOVA_CSS_LEX_VALUE:
    case TOVA_CSS_LEX_FONT_VALUE: {
        // Both kinds share one table and differ in the usage bit, so a known keyword in the wrong
        // place is treated like an unknown one: "all" is found as a font value but not as an
        // ordinary value.
        const TCSSValueKeyword* e = TCSSParser_FindValueKeyword(parser, t, n);
        const uint8_t usage = kind == TOVA_CSS_LEX_VALUE ? TOVA_CSS_KEYWORD_VALUE : TOVA_CSS_KEYWORD_FONT_FACE;
        return e && (e->fUsage & usage) ? &e->fToken : nullptr;
    }
    case TOVA_CSS_LEX_FUNCTION:
    case TOVA_CSS_LEX_FONT_FUNCTION: {
        const TCSSFunctionKeyword* e = CSSKeyword_FindFunction(t, n);
        const uint8_t usage = kind == TOVA_CSS_LEX_FUNCTION ? TOVA_CSS_FUNCTION_VALUE : TOVA_CSS_FUNCTION_FONT_FACE;
        return e && (e->fUsage & usage) ? &e->fToken : nullptr;
    }
    case TOVA_CSS_LEX_SYSTEM_COLOR:
        return TokenOf(CSSSystemColor_Lookup(t, n));
    case TOVA_CSS_LEX_PSEUDO:
        return TokenOf(CSSToken_FindPseudo(t, n));
    case TOVA_CSS_LEX_COLOR:
        return TokenOf(CSSColorName_Lookup(t, n));
    case TOVA_CSS_LEX_UNIT:
        return TokenOf(CSSKeyword_FindUnit(t, n));
    case TOVA_CSS_LEX_EXTENSION:
        return CSSKeyword_FindExtension(t, n);
    case TOVA_CSS_LEX_AT_RULE:
        return CSSKeyword_FindAtRule(t, n);
    case TOVA_CSS_LEX_MEDIA:
        return TokenOf(CSSKeyword_FindMedia(t, n));
    // The range check at the top leaves font-face descriptors as the one kind that gets here.
    default:
        return CSSKeyword_FindFontDescriptor(t, n);
    }
}

tova_bool TCSSParser_LexTokenString(TCSSParser* parser, TCSSToken* out)
{
    const uint8_t quote = At(parser, 0);
    if (parser->fRest <= 0 || (quote != '"' && quote != '\'')) return tova_false;
    int32_t i = 1;
    while (Has(parser, i)) {
        const int32_t n = CharLengthAt(parser, i);
        const uint8_t b = At(parser, i);
        if (n == 1 && b == quote) {
            // The token excludes the quotes and keeps its escapes; unescaping is left to whoever
            // uses the text. A line break inside the quotes does not end the string.
            out->fText = parser->fCursor + 1;
            out->fLength = i - 1;
            TCSSParser_Advance(parser, i + 1);
            return tova_true;
        }
        // A backslash keeps the character after it from closing the string.
        i += n == 1 && b == '\\' && Has(parser, i + 1) ? 1 + CharLengthAt(parser, i + 1) : n;
    }
    // An unclosed string swallows the rest of the text, so lexing can't resume in the middle of
    // it.
    TCSSParser_Advance(parser, parser->fRest);
    Report(parser, "TokenString", "Close quotation \" or ' is required");
    return tova_false;
}

tova_bool TCSSParser_LexTokenURL(TCSSParser* parser, TCSSToken* out)
{
    const TCSSParserMark start = TCSSParser_Mark(parser);
    // This is the one failure that leaves the cursor in place. Later failures have consumed at
    // least "url(", and callers can tell the cases apart by the cursor.
    if (!TCSSParser_LexPrefixI(parser, "url(", 4)) return tova_false;
    SkipSpace(parser);
    const uint8_t b = At(parser, 0);
    if (parser->fRest > 0 && (b == '"' || b == '\'')) {
        if (!TCSSParser_LexTokenString(parser, out)) return tova_false;
        SkipSpace(parser);
        if (!TCSSParser_LexChar(parser, ')')) {
            Report(parser, "TokenURL", "URI string shold be closed by ')'");
            return tova_false;
        }
        return tova_true;
    }
    int32_t i = 0;
    // An unquoted URL runs to the first closing parenthesis that has no backslash before it, so
    // white space inside is kept. The trim below removes what stands before the parenthesis, and
    // "url()" gives an empty text and succeeds.
    while (Has(parser, i)) {
        const int32_t n = CharLengthAt(parser, i);
        const uint8_t c = At(parser, i);
        if (n == 1 && c == ')') {
            const char* text = parser->fCursor;
            int32_t length = i;
            tova_ss_trim(&text, &length);
            out->fText = text;
            out->fLength = length;
            TCSSParser_Advance(parser, i + 1);
            return tova_true;
        }
        i += n == 1 && c == '\\' && Has(parser, i + 1) ? 1 + CharLengthAt(parser, i + 1) : n;
    }
    (void)start;
    TCSSParser_Advance(parser, parser->fRest);
    Report(parser, "TokenURL", "URI string shold be closed by ')'");
    return tova_false;
}

tova_bool TCSSParser_LexTokenHash(TCSSParser* parser, TCSSToken* out)
{
    if (!TCSSParser_LexChar(parser, '#')) return tova_false;
    bool escaped = false;
    int32_t off = At(parser, 0) == '-' ? 1 : 0;
    // The start rule is off, so a hash may begin with a digit, as the color "#123" does.
    int32_t n = NameCharLength(parser, off, false, &escaped);
    if (!n) {
        Report(parser, "TokenHash", "nmchar is required");
        // The "#" stays consumed after this failure, which lets a caller treat it as a delimiter
        // without advancing again.
        return tova_false;
    }
    off += n;
    while ((n = NameCharLength(parser, off, false, &escaped)) > 0) off += n;
    // Unlike a name token, the hash keeps its escapes and points into the style sheet even when it
    // has some.
    out->fText = parser->fCursor;
    out->fLength = off;
    TCSSParser_Advance(parser, off);
    return tova_true;
}

tova_bool TCSSParser_LexTokenImportant(TCSSParser* parser, tova_bool peek)
{
    if (TCSSParser_LexPeekChar(parser) != '!') return tova_false;
    const TCSSParserMark start = TCSSParser_Mark(parser);
    TCSSParser_Advance(parser, 1);
    while (parser->fRest > 0 && (Class(At(parser, 0)) & TOVA_CTYPE_WHITE)) TCSSParser_Advance(parser, 1);
    const bool found = TCSSParser_LexPrefix(parser, "important", 9) != 0;
    if (!found) Report(parser, "TokenImportant", "no \"important\" after '!'");
    // Peeking goes back to the "!" whether or not the word was found, but a missing word is still
    // reported. Without peek, a failed match leaves the cursor behind the "!" and its white space.
    if (peek) TCSSParser_Rewind(parser, start);
    return found;
}

tova_bool TCSSParser_LexAtKeyword(TCSSParser* parser, const TToken* at_rule)
{
    const TCSSParserMark start = TCSSParser_Mark(parser);
    // Compares table addresses, so at_rule must come from the at-rule table itself. After a
    // mismatch the cursor returns to the "@", and the caller can test for one rule after another.
    if (TCSSParser_LexChar(parser, '@') && at_rule && TCSSParser_LexKeyword(parser, TOVA_CSS_LEX_AT_RULE) == at_rule)
        return tova_true;
    TCSSParser_Rewind(parser, start);
    return tova_false;
}

namespace {

// The unit named at the cursor (its letters' length), nil for none.
const TCSSUnitKeyword* UnitAt(TCSSParser* parser, int32_t* out_length)
{
    // Counts letters without moving the cursor, so the caller can still refuse the unit. An escape
    // ends the count.
    int32_t n = 0;
    while (Has(parser, n) && IsLetter(At(parser, n))) ++n;
    *out_length = n;
    return CSSKeyword_FindUnit(parser->fCursor, n);
}

// A unit the class denies is refused in author sheets and style attributes.
bool UnitDenied(const TCSSParser* parser, const TCSSUnitKeyword* unit)
{
    // The unit id is the index into the class's list. Sheets of other origins may use a unit that
    // the class denies to authors.
    const int32_t origin = Origin(parser);
    return parser->fClass && parser->fClass->fUnitDenied[unit->fToken.fID] &&
           (origin == TOVA_CSS_STYLE_TYPE_AUTHOR || origin == TOVA_CSS_STYLE_TYPE_STYLEATTR);
}

}  // namespace

tova_bool TCSSLexer_Number(TCSSParser* parser, int32_t* out_kind, int32_t* out_value)
{
    bool negative = false;
    for (uint8_t c = TCSSParser_LexPeekChar(parser); c == '+' || c == '-'; c = TCSSParser_LexPeekChar(parser)) {
        // This form accepts a run of signs in which a minus flips the result and a plus leaves it:
        // "--5" is 5 and "+-5" is -5.
        negative = c == '-' ? !negative : negative;
        TCSSParser_Advance(parser, 1);
    }
    // The running value stops growing past 83886 (83886 * 256 still fits in
    // 24 bits), and the whole part is then cut to what 16 bits hold.
    int32_t integer = 0;
    int32_t digits = 0;
    while (parser->fRest > 0 && IsDigit(At(parser, 0))) {
        integer = integer > 83886 ? integer : integer * 10 + (At(parser, 0) - '0');
        ++digits;
        TCSSParser_Advance(parser, 1);
    }
    if (negative) integer = -integer;
    integer = integer > 32767 ? 32767 : integer < -32768 ? -32768 : integer;
    if (TCSSParser_LexPeekChar(parser) != '.') {
        // Neither a digit nor a point was found. Signs already read stay consumed.
        if (!digits) return tova_false;
        *out_kind = TOVA_CSS_KIND_INTEGER;
        *out_value = integer * 256;
        return tova_true;
    }
    TCSSParser_Advance(parser, 1);
    int32_t hundredths = 0;
    for (int32_t places = 0; parser->fRest > 0 && IsDigit(At(parser, 0)); ++places) {
        // Two decimals count and the others are read but dropped. "1.5" gives (100 + 50) * 256 /
        // 100 = 384, and "1.255" gives 125 * 256 / 100 = 320.
        if (places < 2) hundredths += (At(parser, 0) - '0') * (places == 0 ? 10 : 1);
        TCSSParser_Advance(parser, 1);
    }
    *out_kind = TOVA_CSS_KIND_REAL;
    *out_value = (integer * 100 + (negative ? -hundredths : hundredths)) * 256 / 100;
    return tova_true;
}

tova_bool TCSSLexer_Dimension(TCSSParser* parser, int32_t* out_unit, int32_t* out_value, int32_t* out_kind)
{
    int32_t value = 0;
    if (!TCSSLexer_Number(parser, out_kind, &value)) return tova_false;
    *out_unit = TOVA_CSS_UNIT_NONE;
    *out_value = value;
    if (TCSSParser_LexChar(parser, '%')) {
        *out_kind = TOVA_CSS_KIND_PERCENT;
        return tova_true;
    }
    // A number without a unit is labelled an integer even if it has a fraction;
    // OlderNumberToRecord recognises the fraction again from the value's remainder by 256.
    if (parser->fRest <= 0 || !IsLetter(At(parser, 0))) {
        *out_kind = TOVA_CSS_KIND_INTEGER;
        return tova_true;
    }
    int32_t n = 0;
    const TCSSUnitKeyword* unit = UnitAt(parser, &n);
    // The number has been consumed at this point, so callers that want it without its unit must go
    // back and read it again.
    if (!unit || UnitDenied(parser, unit)) return tova_false;
    const int32_t id = unit->fToken.fID;
    TCSSParser_Advance(parser, n);
    // Absolute lengths are kept in inches, angles in degrees, times in ms
    // and frequencies in Hz; every division truncates toward zero.
    struct Conversion {
        int32_t fKind;  // the result's kind: a unit's kind is its id, 2 that of px and of plain numbers
        int32_t fMultiplier;
        int32_t fDivisor;
    };
    // Indexed by unit id, so the rows must keep that order. "2.54cm" arrives as 650 steps of 1/256
    // and becomes 650 * 100 / 256 = 253, just under one inch of 256. The product is formed in 64
    // bits because a large value times 14668 does not fit in 32.
    static constexpr Conversion kConversions[TOVA_CSS_UNIT_COUNT] = {
        {TOVA_CSS_UNIT_EM, 1, 1},      {TOVA_CSS_UNIT_EX, 1, 1},    {TOVA_CSS_UNIT_PX, 1, 1},
        {TOVA_CSS_KIND_INTEGER, 1, 1}, {TOVA_CSS_KIND_INTEGER, 100, 256}, {TOVA_CSS_KIND_INTEGER, 10, 256},
        {TOVA_CSS_KIND_INTEGER, 1, 72}, {TOVA_CSS_KIND_INTEGER, 1, 6}, {TOVA_CSS_UNIT_DEG, 1, 1},
        {TOVA_CSS_UNIT_DEG, 14668, 256}, {TOVA_CSS_UNIT_DEG, 230, 256}, {TOVA_CSS_UNIT_MS, 1, 1},
        {TOVA_CSS_UNIT_MS, 1000, 1},   {TOVA_CSS_UNIT_HZ, 1, 1},    {TOVA_CSS_UNIT_HZ, 1000, 1},
    };
    const Conversion& c = kConversions[id];
    *out_unit = id;
    *out_kind = c.fKind;
    *out_value = int32_t(int64_t(value) * c.fMultiplier / c.fDivisor);
    return tova_true;
}

namespace {

// A number of the older form in the master's record: thousandths of the
// value that the 1/256 steps give, so that what the handsets truncate stays
// truncated; absolute lengths (in inches) as the points the style store keeps.
void OlderNumberToRecord(int32_t unit, int32_t kind, int32_t value, TCSSNumber* out)
{
    static constexpr int32_t kRecordKind[TOVA_CSS_UNIT_COUNT] = {
        TOVA_CSS_KIND_LENGTH, TOVA_CSS_KIND_LENGTH, TOVA_CSS_KIND_LENGTH, TOVA_CSS_KIND_LENGTH, TOVA_CSS_KIND_LENGTH,
        TOVA_CSS_KIND_LENGTH, TOVA_CSS_KIND_LENGTH, TOVA_CSS_KIND_LENGTH, TOVA_CSS_KIND_ANGLE,  TOVA_CSS_KIND_ANGLE,
        TOVA_CSS_KIND_ANGLE,  TOVA_CSS_KIND_TIME,   TOVA_CSS_KIND_TIME,   TOVA_CSS_KIND_FREQUENCY,
        TOVA_CSS_KIND_FREQUENCY,
    };
    // The converted absolute lengths come with the integer kind, so the unit id is needed to tell
    // them from plain numbers.
    const bool inches = kind == TOVA_CSS_KIND_INTEGER && unit >= TOVA_CSS_UNIT_IN && unit <= TOVA_CSS_UNIT_PC;
    // A plain number with a fraction stays a real for the properties that take numbers.
    out->fKind = unit != TOVA_CSS_UNIT_NONE ? kRecordKind[unit]
                 : kind == TOVA_CSS_KIND_INTEGER && value % 256 ? TOVA_CSS_KIND_REAL
                                                                : kind;
    out->fUnit = unit == TOVA_CSS_UNIT_NONE ? (kind == TOVA_CSS_KIND_PERCENT ? TOVA_CSS_UNIT_NONE : TOVA_CSS_UNIT_PX)
                 : inches                  ? TOVA_CSS_UNIT_PT
                 : unit == TOVA_CSS_UNIT_S || unit == TOVA_CSS_UNIT_MS ? TOVA_CSS_UNIT_MS
                 : unit == TOVA_CSS_UNIT_KHZ                           ? TOVA_CSS_UNIT_HZ
                 : unit >= TOVA_CSS_UNIT_DEG && unit <= TOVA_CSS_UNIT_GRAD ? TOVA_CSS_UNIT_DEG
                                                                            : unit;
    // Inches turn into thousandths of a point, 72 points to the inch: the 253 steps of "2.54cm"
    // give 71156. Otherwise 256 steps make 1000, so "1.3" was cut to 332 steps and yields 1296,
    // not 1300.
    out->fThousandths = int32_t(int64_t(value) * (inches ? 72000 : 1000) / 256);
    out->fInteger = out->fThousandths / 1000;
    // A px dimension carries its value in fInteger alone. A plain number is also labelled px but
    // keeps its thousandths, which is why the original unit is tested too.
    if (out->fUnit == TOVA_CSS_UNIT_PX && unit != TOVA_CSS_UNIT_NONE) out->fThousandths = 0;
}

}  // namespace

tova_bool TCSSParser_LexNumber(TCSSParser* parser, TCSSNumber* out)
{
    if (CSSLex_OlderValues(parser)) {
        int32_t kind = 0, value = 0;
        if (!TCSSLexer_Number(parser, &kind, &value)) return tova_false;
        OlderNumberToRecord(TOVA_CSS_UNIT_NONE, kind, value, out);
        return tova_true;
    }
    bool negative = false;
    const uint8_t sign = TCSSParser_LexPeekChar(parser);
    // One sign is accepted here, unlike the older form, so "--5" fails at the second one.
    if (sign == '+' || sign == '-') {
        negative = sign == '-';
        TCSSParser_Advance(parser, 1);
        if (parser->fRest <= 0) return tova_false;
    }
    int32_t integer = 0;
    int32_t digits = 0;
    while (parser->fRest > 0 && IsDigit(At(parser, 0))) {
        const int32_t d = At(parser, 0) - '0';
        // Tests before multiplying, so the sum can't overflow. Once at the largest number the
        // value stays there, and the remaining digits are still consumed.
        integer = integer > (TOVA_CSS_LARGEST_NUMBER - d) / 10 ? TOVA_CSS_LARGEST_NUMBER : integer * 10 + d;
        ++digits;
        TCSSParser_Advance(parser, 1);
    }
    int32_t kind = TOVA_CSS_KIND_INTEGER;
    int32_t fraction = 0;
    if (TCSSParser_LexPeekChar(parser) == '.') {
        TCSSParser_Advance(parser, 1);
        kind = TOVA_CSS_KIND_REAL;
        int32_t places = 0;
        while (parser->fRest > 0 && IsDigit(At(parser, 0))) {
            // Three decimals count and shorter fractions are padded: "1.5" gives 500 and "1.2345"
            // gives 234.
            if (places < 3) {
                fraction = fraction * 10 + (At(parser, 0) - '0');
                ++places;
            }
            TCSSParser_Advance(parser, 1);
        }
        for (; places < 3; ++places) fraction *= 10;
    } else if (digits == 0) {
        return tova_false;
    }
    // The whole part is capped so that adding up to 999 still fits in 32 bits: 2147482000 + 999 is
    // below 2147483647. fInteger is stored without this cap.
    int32_t thousandths = integer >= 2147483 ? 2147482000 : integer * 1000;
    thousandths += fraction;
    out->fKind = kind;
    // The sign is applied to both fields separately. "-0.5" has fInteger 0, so its sign survives
    // in fThousandths alone.
    out->fInteger = negative ? -integer : integer;
    out->fThousandths = negative ? -thousandths : thousandths;
    out->fUnit = TOVA_CSS_UNIT_PX;
    return tova_true;
}

tova_bool TCSSParser_LexDimension(TCSSParser* parser, TCSSNumber* out)
{
    if (CSSLex_OlderValues(parser)) {
        int32_t unit = TOVA_CSS_UNIT_NONE, value = 0, kind = 0;
        if (!TCSSLexer_Dimension(parser, &unit, &value, &kind)) return tova_false;
        OlderNumberToRecord(unit, kind, value, out);
        return tova_true;
    }
    if (!TCSSParser_LexNumber(parser, out)) return tova_false;
    // Marks the place right behind the number, so that white space skipped in search of a unit can
    // be given back.
    const TCSSParserMark after_number = TCSSParser_Mark(parser);
    bool skipped = false;
    if (parser->fLeniency & TOVA_CSS_LENIENT_SPACE_BEFORE_UNIT) {
        SkipSpace(parser);
        skipped = parser->fCursor != after_number.fCursor;
    }
    if (TCSSParser_LexChar(parser, '%')) {
        out->fKind = TOVA_CSS_KIND_PERCENT;
        out->fUnit = TOVA_CSS_UNIT_NONE;
        return tova_true;
    }
    if (parser->fRest <= 0 || !IsLetter(At(parser, 0))) {
        if (skipped) TCSSParser_Rewind(parser, after_number);
        return tova_true;  // a number alone is a px value of its own kind
    }
    int32_t n = 0;
    const TCSSUnitKeyword* unit = UnitAt(parser, &n);
    if (!unit) {
        // A word that touches the number must be a unit, so "10foo" fails. A word behind skipped
        // white space may be the next value, so in "10 solid" the number stands alone and the
        // cursor returns to the space.
        if (!skipped) return tova_false;
        TCSSParser_Rewind(parser, after_number);
        return tova_true;
    }
    const int32_t id = unit->fToken.fID;
    if (UnitDenied(parser, unit)) return tova_false;
    TCSSParser_Advance(parser, n);
    out->fKind = unit->fClass;
    const int32_t th = out->fThousandths;
    struct Conversion {
        int32_t fUnit;
        int32_t fMultiplier;
        int32_t fDivisor;
    };
    // Indexed by unit id. Absolute lengths become points, angles degrees, times milliseconds and
    // frequencies hertz: "1in" is 1000 * 72 = 72000 thousandths, and "2.54cm" is 2540 * 7200 /
    // 254, also 72000.
    static constexpr Conversion kConversions[TOVA_CSS_UNIT_COUNT] = {
        {TOVA_CSS_UNIT_EM, 1, 1},   {TOVA_CSS_UNIT_EX, 1, 1},     {TOVA_CSS_UNIT_PX, 1, 1},
        {TOVA_CSS_UNIT_PT, 72, 1},  {TOVA_CSS_UNIT_PT, 7200, 254}, {TOVA_CSS_UNIT_PT, 720, 254},
        {TOVA_CSS_UNIT_PT, 1, 1},   {TOVA_CSS_UNIT_PT, 12, 1},    {TOVA_CSS_UNIT_DEG, 1, 1},
        {TOVA_CSS_UNIT_DEG, 573, 10}, {TOVA_CSS_UNIT_DEG, 9, 10}, {TOVA_CSS_UNIT_MS, 1, 1},
        {TOVA_CSS_UNIT_MS, 1000, 1}, {TOVA_CSS_UNIT_HZ, 1, 1},    {TOVA_CSS_UNIT_HZ, 1000, 1},
    };
    const Conversion& c = kConversions[id];
    out->fUnit = c.fUnit;
    // px values are whole: "1.5px" leaves fInteger at 1 and drops the rest.
    if (id == TOVA_CSS_UNIT_PX) {
        out->fThousandths = 0;
        return tova_true;
    }
    // Units that are stored as written keep both fields from the number lexer; for the others
    // fInteger has to be derived again from the converted value.
    if (c.fMultiplier != 1 || c.fDivisor != 1) {
        out->fThousandths = WWWUtil_MulDiv(th, c.fMultiplier, c.fDivisor);
        out->fInteger = out->fThousandths / 1000;
    }
    return tova_true;
}

tova_bool TCSSParser_LexHashColor(TCSSParser* parser, const TCSSToken* text, uint8_t* out_kind, uint32_t* out_value)
{
    const bool bare = (parser->fLeniency & TOVA_CSS_LENIENT_BARE_HEX) != 0;
    uint32_t value = 0;
    int32_t count = 0;
    auto digit = [&](uint8_t d) {
        value = value * 16 + uint32_t(IsDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
        ++count;
    };
    // A given text must consist of hex digits and escaped line breaks to its last byte. Without
    // one the digits are read at the cursor and reading stops at the first other character, which
    // is left for the caller.
    if (text) {
        int32_t i = 0;
        while (i < text->fLength) {
            const uint8_t b = uint8_t(text->fText[i]);
            if (IsHex(b)) {
                digit(b);
                ++i;
            } else if (b == '\\' && i + 1 < text->fLength && IsLineBreak(uint8_t(text->fText[i + 1]))) {
                i += 2;
            } else {
                return tova_false;
            }
        }
    } else {
        // The "#" is tried before the leniency is looked at, so it is consumed when present even
        // if bare digits are allowed.
        if (!TCSSParser_LexChar(parser, '#') && !bare) return tova_false;
        for (;;) {
            const uint8_t b = At(parser, 0);
            if (parser->fRest > 0 && IsHex(b)) {
                digit(b);
                TCSSParser_Advance(parser, 1);
            } else if (b == '\\' && Has(parser, 1) && IsLineBreak(At(parser, 1))) {
                TCSSParser_Advance(parser, 2);
            } else {
                break;
            }
        }
    }
    if (count == 3) {
        // A digit is doubled by multiplying with 17: "#abc" has r = 10, and 10 * 17 = 170 = 0xAA,
        // so the color is 0xAABBCC.
        const uint32_t r = (value >> 8) & 15, g = (value >> 4) & 15, b = value & 15;
        *out_kind = TOVA_STYLE_COLOR_HEX3;
        *out_value = (r * 17) << 16 | (g * 17) << 8 | (b * 17);
        return tova_true;
    }
    // With bare digits allowed, other counts pass too: "1234" becomes 0x001234, and of more than
    // six digits the last six remain.
    if (count == 6 || (count > 0 && bare)) {
        *out_kind = TOVA_STYLE_COLOR_HEX6;
        *out_value = value & 0xFFFFFF;
        return tova_true;
    }
    return tova_false;
}

// ---- Value makers ---------------------------------------------------------------------------------------

tova_bool TCSSParser_LexStoreString(TCSSParser* parser, const TCSSToken* text, uint32_t* out_offset,
                                    uint32_t* out_length)
{
    Plain plain;
    if (!MakePlain(parser, text, &plain)) return tova_false;
    // The append reads the plain text, so the copy may be freed only after it.
    const tova_bool ok = TCSSDict_PoolAppend(TCSSParser_Dict(parser), plain.fText, plain.fLength, out_offset);
    *out_length = ok ? uint32_t(plain.fLength) : 0;
    FreePlain(&plain);
    return ok;
}

TFixedString TCSSParser_LexFixedString(TCSSParser* parser, const TCSSToken* text)
{
    Plain plain;
    if (!MakePlain(parser, text, &plain)) return tova_handle_nil;
    TFixedString fs;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
        fs = FixedString_NewSS(plain.fText, plain.fLength);
    }
    FreePlain(&plain);
    // The string is handed to the dictionary, whose answer is returned; a string that could not be
    // made gives nil without asking it.
    return fs ? TCSSDict_KeepString(TCSSParser_Dict(parser), fs, 0) : tova_handle_nil;
}

TURLString TCSSParser_LexURLValue(TCSSParser* parser, const TCSSToken* text)
{
    Plain plain;
    if (!MakePlain(parser, text, &plain)) return tova_handle_nil;
    TURLString url = tova_handle_nil;
    int32_t url_charset = 0;
    const TCSSParserOwner* owner = parser->fOwner;
    int32_t r;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
        // Without a charset of its own for URLs, the parser uses that of the style sheet.
        const int32_t sent = parser->fURLCharset != TOVA_CHARSET_UNKNOWN ? parser->fURLCharset : parser->fCharset;
        r = WWWUtil_MakeURL(&url, plain.fText, plain.fLength, parser->fCharset, sent, parser->fBaseURL,
                            owner ? owner->fSchemes : nullptr, &url_charset);
    }
    FreePlain(&plain);
    if (r != TOVA_E_OK || !url) {
        // A URL may come back together with an error code. Its reference is dropped here so that
        // it does not leak.
        if (url) TFixedString_AddRefCount(url, -1);
        return tova_handle_nil;
    }
    return TCSSDict_KeepString(TCSSParser_Dict(parser), url, 1);
}

TFixedString TCSSParser_LexStoreName(TCSSParser* parser, const TCSSToken* text, uint32_t* out_offset,
                                     uint32_t* out_length)
{
    Plain plain;
    if (!MakePlain(parser, text, &plain)) return tova_handle_nil;
    TFixedString fs = tova_handle_nil;
    // Remembered so that the appended text can be taken back if the string can't be made. The
    // outputs may have been written by then, so callers must judge success by the returned string.
    const int32_t pool_length = TCSSParser_Dict(parser)->fStringPoolLength;
    if (TCSSDict_PoolAppend(TCSSParser_Dict(parser), plain.fText, plain.fLength, out_offset)) {
        *out_length = uint32_t(plain.fLength);
        TovaMemoryFromScope from(TOVA_MEMFROM_TCSSDICT);
        fs = FixedString_NewSSCase(plain.fText, plain.fLength,
                                   (parser->fLeniency & TOVA_CSS_LENIENT_FOLD_NAMES) ? tova_true : tova_false);
        if (fs) fs = TCSSDict_KeepString(TCSSParser_Dict(parser), fs, 0);
        // A name that could not be made takes its text back out of the pool.
        if (!fs) TCSSParser_Dict(parser)->fStringPoolLength = pool_length;
    }
    FreePlain(&plain);
    return fs;
}
