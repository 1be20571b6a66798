// The style-sheet lexer: characters, tokens, numbers, token texts and the
// parser's two message channels.
#include <climits>
#include <cstring>

#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/css/tova_cssdict.h"
#include "tova/libwww/css/tova_cssparser.h"

namespace tova2 {

namespace {

// The cast keeps bytes from 0x80 upwards positive where char is signed. The offset is not checked,
// so callers test fRemain first.
uint8_t At(const TCSSParser* p, int32_t off) { return uint8_t(p->fText[off]); }

// Text and remaining length move together, so that fText + fRemain stays the end of the sheet.
// There is no check here: n must not exceed fRemain.
void Advance(TCSSParser* p, int32_t n)
{
    p->fText += n;
    p->fRemain -= n;
}

// The bytes of the character at the text: ASCII bytes are single, others
// ask the set's decoder; an invalid sequence counts as one byte.
int32_t CharLengthIn(const char* text, int32_t remain, int32_t charset)
{
    // The answer is 0 only at the end of the text. Loops rely on this, as any other position gives
    // at least 1 and so guarantees progress.
    if (remain <= 0) return 0;
    if (TCSSClass_Is(uint8_t(*text), TOVA_CSS_CLASS_ASCII)) return 1;
    const int32_t n = CharSet_CharSize(text, remain, charset);
    if (n <= 1) return 1;
    // A character cut off by the end of the text counts only the bytes that are there, so
    // advancing by the answer cannot pass the end.
    return n < remain ? n : remain;
}

int32_t CharLength(const TCSSParser* p) { return CharLengthIn(p->fText, p->fRemain, p->fCharSet); }

bool IsHex(uint8_t b) { return TCSSClass_Is(b, TOVA_CSS_CLASS_DIGIT | TOVA_CSS_CLASS_HEX_LETTER); }

// The byte must already have passed IsHex. Setting bit 0x20 turns capitals into small letters: 'C'
// becomes 'c', which is 2 after 'a' and gives 12.
int32_t HexValue(uint8_t b)
{
    if (b >= '0' && b <= '9') return b - '0';
    return (b | 0x20) - 'a' + 10;
}

// Up to max hexadecimal digits of (text, remain); a backslash and a line end
// between them is skipped without counting. Answers the digits read.
int32_t ReadHex(const char** text, int32_t* remain, int32_t max, uint32_t* out_value)
{
    int32_t digits = 0;
    uint32_t value = 0;
    while (digits < max && *remain > 0) {
        const uint8_t b = uint8_t(**text);
        // The skip needs a byte after the backslash, so a backslash at the very end stops the
        // reading instead of looking past the text.
        if (b == '\\' && *remain > 1 && TCSSClass_Is(uint8_t((*text)[1]), TOVA_CSS_CLASS_LINE_END)) {
            *text += 2;
            *remain -= 2;
            continue;
        }
        if (!IsHex(b)) break;
        value = value * 16 + uint32_t(HexValue(b));
        ++digits;
        ++*text;
        --*remain;
    }
    *out_value = value;
    // Even with 0 digits the caller's text may have moved past skipped line ends. A caller that
    // must be able to step back passes copies, as LexEscape does.
    return digits;
}

bool StartsWith(const TCSSParser* p, const char* text, int32_t n)
{
    return p->fRemain >= n && std::memcmp(p->fText, text, size_t(n)) == 0;
}

void SkipComments(TCSSParser* p)
{
    while (StartsWith(p, "/*", 2)) {
        int32_t i = 2;
        while (i + 1 < p->fRemain && !(p->fText[i] == '*' && p->fText[i + 1] == '/'))
            ++i;
        Advance(p, i + 1 < p->fRemain ? i + 2 : p->fRemain);
        TCSSParser_Trace(p, "Char", "Comment");
    }
}

void SkipWhiteAndComments(TCSSParser* p)
{
    // White space and comments may alternate, so both are tried in turn until neither is found.
    for (;;) {
        SkipComments(p);
        if (p->fRemain <= 0 || !TCSSClass_Is(At(p, 0), TOVA_CSS_CLASS_WHITE)) return;
        Advance(p, 1);
    }
}

// Unlike the function above, this one leaves comments alone. It serves inside url( ) and after
// '!'.
void SkipBlanks(TCSSParser* p)
{
    while (p->fRemain > 0 && TCSSClass_Is(At(p, 0), TOVA_CSS_CLASS_BLANK))
        Advance(p, 1);
}

void Message(const TCSSParser* p, const char* format, const char* a, const char* b)
{
    if (p->fSettings && p->fSettings->fMessageProc) p->fSettings->fMessageProc(format, a, b);
}

// The error flag is set even when nobody listens for messages. The formats name the message first
// and the place second, which is why the two arguments change order on the way to Message.
void SyntaxError(TCSSParser* p, const char* format, const char* where, const char* message)
{
    p->fErrorFlags |= TOVA_CSS_ERROR_SYNTAX;
    Message(p, format, message, where);
    TCSSParser_PrintContext(p);
}

}  // namespace

// ---- Characters -----------------------------------------------------------------------------

uint8_t TCSSParser_PeekChar(TCSSParser* parser) { return CharLength(parser) == 1 ? At(parser, 0) : 0; }

// Only a single-byte character can match, so the first byte of a longer character is never taken
// for c. At the end of the text the length is 0 and nothing is read.
tova_bool TCSSParser_AcceptChar(TCSSParser* parser, uint8_t c)
{
    if (CharLength(parser) != 1 || At(parser, 0) != c) return tova_false;
    Advance(parser, 1);
    return tova_true;
}

// Multi-byte characters are consumed, but the byte found is not: it still stands at the text for
// the caller. It can also be a byte of an invalid sequence, since those count as single.
tova_bool TCSSParser_NextAsciiChar(TCSSParser* parser, uint8_t* out_c)
{
    for (int32_t n = CharLength(parser); n > 1; n = CharLength(parser))
        Advance(parser, n);
    if (parser->fRemain <= 0) return tova_false;
    *out_c = At(parser, 0);
    return tova_true;
}

// The text moves only when all n bytes match, so alternatives can be tried one after another from
// the same place. What follows the match is not looked at: "url" also matches the start of "urls".
tova_bool TCSSParser_LexMatchText(TCSSParser* parser, const char* text, int32_t n, tova_bool exact)
{
    if (parser->fRemain < n) return tova_false;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t a = At(parser, i);
        uint8_t b = uint8_t(text[i]);
        if (!exact) {
            a = TCSSClass_Is(a, TOVA_CSS_CLASS_UPPER) ? uint8_t(a | 0x20) : a;
            b = TCSSClass_Is(b, TOVA_CSS_CLASS_UPPER) ? uint8_t(b | 0x20) : b;
        }
        if (a != b) return tova_false;
    }
    Advance(parser, n);
    return tova_true;
}

// The meaning of the answer depends on the mode: PEEK gives the byte itself, the others 1 or 0.
// Every mode first passes the comments at the text, so even PEEK can move the parser.
int32_t TCSSParser_ParseChar(TCSSParser* parser, int32_t mode, uint8_t* out_c, uint8_t c, uint32_t class_mask)
{
    SkipComments(parser);
    switch (mode) {
    case TOVA_CSS_CHAR_PEEK:
        return parser->fRemain > 0 ? At(parser, 0) : 0;
    case TOVA_CSS_CHAR_ANY_LEFT:
        return parser->fRemain > 0 ? 1 : 0;
    case TOVA_CSS_CHAR_GET:
        if (parser->fRemain <= 0) return 0;
        *out_c = At(parser, 0);
        return 1;
    // White space is consumed even when c does not follow. The same holds for ACCEPT below, which
    // also clears the white space behind an accepted character.
    case TOVA_CSS_CHAR_LOOK:
        SkipWhiteAndComments(parser);
        return parser->fRemain > 0 && At(parser, 0) == c ? 1 : 0;
    case TOVA_CSS_CHAR_ACCEPT:
        SkipWhiteAndComments(parser);
        if (parser->fRemain <= 0 || At(parser, 0) != c) return 0;
        Advance(parser, 1);
        SkipWhiteAndComments(parser);
        return 1;
    case TOVA_CSS_CHAR_SKIP_CLASS:
        for (;;) {
            SkipComments(parser);
            // Running out of text also counts as success here, so 1 does not mean that a character
            // is left.
            if (parser->fRemain <= 0 || !TCSSClass_Is(At(parser, 0), class_mask)) return 1;
            Advance(parser, 1);
        }
    case TOVA_CSS_CHAR_SKIP_UNTIL:
        while (parser->fRemain > 0) {
            const int32_t n = CharLength(parser);
            if (n > 1) {
                Advance(parser, n);
                return 1;
            }
            const uint8_t b = At(parser, 0);
            if (b == '\\') {
                // A backslash takes the next byte with it, so an escaped stop character does not
                // end the search. If the backslash is the last byte, only that one is passed.
                Advance(parser, parser->fRemain > 1 ? 2 : 1);
                continue;
            }
            // The stop character is not consumed, so the caller can see which member of the class
            // ended the search.
            if (TCSSClass_Is(b, class_mask)) return 1;
            Advance(parser, 1);
            SkipComments(parser);
        }
        return 0;
    default:
        // A string literal is never null, so its negation is false and the assert fires whenever
        // an unknown mode gets here.
        TOVA_ASSERT(!"a known character mode");
        return 0;
    }
}

void TCSSParser_SkipMarkupDelimiters(TCSSParser* parser)
{
    static constexpr struct {
        const char* fText;
        int32_t fLength;
    } kDelimiters[] = {{"<!--", 4}, {"-->", 3}, {"<![CDATA[", 9}, {"]]>", 3}};
    // The delimiters may come in any order and number, with white space between them. For "<!--
    // <![CDATA[ p" the first pass takes 4 bytes, the second takes the space and 9 bytes, and the
    // third finds nothing and leaves the text at p.
    while (parser->fRemain > 0) {
        TCSSParser_SkipWhite(parser);
        bool found = false;
        for (const auto& d : kDelimiters)
            if (!found && TCSSParser_LexMatchText(parser, d.fText, d.fLength, tova_true)) found = true;
        if (!found) return;
    }
}

// ---- Tokens ---------------------------------------------------------------------------------

tova_bool TCSSParser_LexEscape(TCSSParser* parser)
{
    // Only the extent of the escape is settled here; its value is worked out later by
    // TCSSParser_Unescape. On failure the backslash may already be consumed, so the caller has to
    // step back.
    if (parser->fRemain <= 0 || At(parser, 0) != '\\') return tova_false;
    Advance(parser, 1);
    // A backslash before a line end joins two lines and counts as a valid escape that yields no
    // character.
    if (parser->fRemain > 0 && TCSSClass_Is(At(parser, 0), TOVA_CSS_CLASS_LINE_END)) {
        Advance(parser, 1);
        return tova_true;
    }
    // The digits are read through copies, because the parser may move over them only once it is
    // clear how the escape ends.
    const char* text = parser->fText;
    int32_t remain = parser->fRemain;
    uint32_t value = 0;
    const int32_t digits = ReadHex(&text, &remain, 6, &value);
    // Six digits are the maximum and need no closing character, so a space behind them is not part
    // of the escape.
    if (digits == 6) {
        Advance(parser, parser->fRemain - remain);
        return tova_true;
    }
    if (digits > 0 && remain > 0 && (TCSSClass_Is(uint8_t(*text), TOVA_CSS_CLASS_WHITE) || *text == '\\')) {
        // A closing white space belongs to the escape, while a backslash starts the next one and
        // stays. For "\41 b" this passes 2 digits and 1 space and leaves the text at b.
        Advance(parser, parser->fRemain - remain + (*text == '\\' ? 0 : 1));
        return tova_true;
    }
    // Otherwise a single byte is taken. For "\41g" that is only the 4, and the rest is then picked
    // up by LexNameChars as ordinary name characters, so the span still covers it all.
    if (parser->fRemain > 0 && TCSSClass_Is(At(parser, 0), TOVA_CSS_CLASS_ASCII | TOVA_CSS_CLASS_HIGH)) {
        Advance(parser, 1);
        return tova_true;
    }
    return tova_false;
}

tova_bool TCSSParser_LexNameChars(TCSSParser* parser, int32_t min_length, TCSSSpan* out_span, uint32_t* inout_flags)
{
    const char* start = parser->fText;
    for (;;) {
        // Multi-byte characters count as name characters in every position, so names in other
        // scripts need no escapes.
        for (int32_t n = CharLength(parser); n > 1; n = CharLength(parser))
            Advance(parser, n);
        if (parser->fRemain <= 0) break;
        if (TCSSClass_Is(At(parser, 0), TOVA_CSS_CLASS_NAME)) {
            Advance(parser, 1);
            continue;
        }
        const char* before = parser->fText;
        if (At(parser, 0) == '\\' && TCSSParser_LexEscape(parser)) {
            *inout_flags |= 1;
            continue;
        }
        // A backslash that starts no valid escape is given back. The length must be restored
        // first, because it is computed from the text pointer that the next line resets.
        parser->fRemain += int32_t(parser->fText - before);
        parser->fText = before;
        break;
    }
    const int32_t length = int32_t(parser->fText - start);
    // The span is the raw text with its backslashes, and it is set on failure as well. Bit 0 of
    // the flags tells the caller that the span still needs unescaping.
    if (out_span) *out_span = TCSSSpan{start, length};
    return length >= min_length && length > 0 ? tova_true : tova_false;
}

tova_bool TCSSParser_LexIdent(TCSSParser* parser, TCSSSpan* out_span)
{
    uint32_t flags = 0;
    // A failure here means that no byte was consumed, so the fallback to a quoted string below
    // starts at the same place.
    if (TCSSParser_LexNameChars(parser, 1, out_span, &flags))
        return (flags & 1) ? TCSSParser_UnescapedSpan(parser, out_span) : tova_true;
    // Outside strict mode a quoted string may stand for an identifier. Its span excludes the
    // quotes and keeps any escapes unresolved.
    if (parser->fSettings && (parser->fSettings->fFlags & TOVA_CSS_SETTINGS_STRICT)) return tova_false;
    return TCSSParser_LexTokenString(parser, out_span);
}

tova_bool TCSSParser_LexTokenString(TCSSParser* parser, TCSSSpan* out_span)
{
    if (CharLength(parser) != 1 || (At(parser, 0) != '"' && At(parser, 0) != '\'')) return tova_false;
    const uint8_t quote = At(parser, 0);
    Advance(parser, 1);
    const char* start = parser->fText;
    bool escaped = false;
    while (parser->fRemain > 0) {
        const int32_t n = CharLength(parser);
        // Longer characters are passed whole, since in some character sets a trailing byte can
        // equal a backslash or another ASCII byte and would be misread as an escape.
        if (n > 1) {
            Advance(parser, n);
            escaped = false;
            continue;
        }
        const uint8_t b = At(parser, 0);
        if (b == quote && !escaped) {
            *out_span = TCSSSpan{start, int32_t(parser->fText - start)};
            Advance(parser, 1);
            return tova_true;
        }
        // A backslash escapes the next character unless it is itself escaped. After two
        // backslashes the flag is off again, so a quote behind them closes the string.
        escaped = b == '\\' && !escaped;
        Advance(parser, 1);
    }
    TCSSParser_LexError(parser, "TokenString", "Close quotation \" or ' is required");
    return tova_false;
}

tova_bool TCSSParser_LexTokenURL(TCSSParser* parser, TCSSSpan* out_span)
{
    // With this setting only the spellings "url" and "URL" are accepted; otherwise any mix of
    // cases will do.
    if (parser->fSettings && (parser->fSettings->fFlags & TOVA_CSS_SETTINGS_LITERAL_URL)) {
        if (!TCSSParser_LexMatchText(parser, "url", 3, tova_true) && !TCSSParser_LexMatchText(parser, "URL", 3, tova_true))
            return tova_false;
    } else if (!TCSSParser_LexMatchText(parser, "url", 3, tova_false)) {
        return tova_false;
    }
    SkipBlanks(parser);
    // A false answer does not restore the text: "url" is already consumed at this point, so a
    // caller with another reading in mind has to save its place beforehand.
    if (!TCSSParser_AcceptChar(parser, '(')) return tova_false;
    SkipBlanks(parser);
    const uint8_t first = TCSSParser_PeekChar(parser);
    if (first == '"' || first == '\'') {
        TCSSSpan span{};
        if (!TCSSParser_LexTokenString(parser, &span)) return tova_false;
        SkipBlanks(parser);
        // Anything other than the bracket after the closing quote falls through to the error at
        // the end of the function.
        if (TCSSParser_AcceptChar(parser, ')')) {
            *out_span = span;
            return tova_true;
        }
    } else {
        const char* start = parser->fText;
        while (parser->fRemain > 0) {
            const int32_t n = CharLength(parser);
            const uint8_t b = At(parser, 0);
            if (n == 1 && b == ')') {
                const char* end = parser->fText;
                Advance(parser, 1);
                while (start < end && TCSSClass_Is(uint8_t(*start), TOVA_CSS_CLASS_BLANK))
                    ++start;
                // Blanks before the bracket are trimmed, so "url( a.png )" yields "a.png", the
                // same as without the spaces.
                while (end > start && TCSSClass_Is(uint8_t(end[-1]), TOVA_CSS_CLASS_BLANK))
                    --end;
                *out_span = TCSSSpan{start, int32_t(end - start)};
                return tova_true;
            }
            // An escaped byte is passed together with its backslash, so "\)" does not close the
            // address. The span keeps the backslash for later unescaping.
            Advance(parser, n == 1 && b == '\\' && parser->fRemain > 1 ? 2 : n);
        }
    }
    TCSSParser_LexError(parser, "TokenURL", "URI string shold be closed by ')'");
    return tova_false;
}

// The span holds the name without the '#'. If no name follows, the '#' stays consumed and the
// syntax flag is set.
tova_bool TCSSParser_LexTokenHash(TCSSParser* parser, TCSSSpan* out_span)
{
    if (!TCSSParser_AcceptChar(parser, '#')) return tova_false;
    uint32_t flags = 0;
    if (!TCSSParser_LexNameChars(parser, 1, out_span, &flags)) {
        TCSSParser_LexError(parser, "TokenHash", "nmchar is required");
        return tova_false;
    }
    return (flags & 1) ? TCSSParser_UnescapedSpan(parser, out_span) : tova_true;
}

tova_bool TCSSParser_LexTokenImportant(TCSSParser* parser)
{
    if (!TCSSParser_AcceptChar(parser, '!')) return tova_false;
    SkipBlanks(parser);
    // The word must be in small letters, as the comparison is exact. Blanks between it and the '!'
    // are allowed, comments are not.
    if (TCSSParser_LexMatchText(parser, "important", 9, tova_true)) return tova_true;
    TCSSParser_LexError(parser, "TokenImportant", "no \"important\" after '!'");
    return tova_false;
}

tova_bool TCSSParser_LexAtKeyword(TCSSParser* parser, const TToken* expected_entry)
{
    const char* text = parser->fText;
    const int32_t remain = parser->fRemain;
    TCSSSpan span{};
    if (TCSSParser_AcceptChar(parser, '@') && TCSSParser_LexIdent(parser, &span) &&
        TCSSTables_Lookup(TOVA_CSS_LEX_AT_KEYWORD, span.fText, span.fLength) == expected_entry && expected_entry)
        return tova_true;
    parser->fText = text;
    parser->fRemain = remain;
    return tova_false;
}

// Nil can mean no identifier, an unknown word, or a word not allowed in this class. In the last
// two cases the identifier has been consumed and is not given back.
const TToken* TCSSParser_LexKeyword(TCSSParser* parser, int32_t lookup_class)
{
    TCSSSpan span{};
    if (lookup_class == TOVA_CSS_LEX_NONE || !TCSSParser_LexIdent(parser, &span)) return nullptr;
    const TToken* entry = TCSSTables_Lookup(lookup_class, span.fText, span.fLength);
    if (!entry) return nullptr;
    // Words for ordinary values and for font faces are told apart by a flag on the entry. The
    // casts below take the token for the start of a larger keyword record, so each must fit the
    // lookup class of its case.
    uint8_t need = 0;
    uint8_t flags = 0;
    switch (lookup_class) {
    case TOVA_CSS_LEX_VALUE:
    case TOVA_CSS_LEX_FONT_VALUE:
        need = lookup_class == TOVA_CSS_LEX_VALUE ? TOVA_CSS_KEYWORD_VALUE : TOVA_CSS_KEYWORD_FONT_FACE;
        flags = reinterpret_cast<const TCSSValueKeyword*>(entry)->fFlags;
        break;
    case TOVA_CSS_LEX_FUNCTION:
    case TOVA_CSS_LEX_FONT_FUNCTION:
        need = lookup_class == TOVA_CSS_LEX_FUNCTION ? TOVA_CSS_FUNCTION_VALUE : TOVA_CSS_FUNCTION_FONT_FACE;
        flags = reinterpret_cast<const TCSSFunctionKeyword*>(entry)->fFlags;
        break;
    default:
        return entry;
    }
    return (flags & need) ? entry : nullptr;
}

// The value is a fixed-point number, 256 for each whole unit, so 1.5 is 384. On failure any signs
// already read stay consumed.
tova_bool TCSSParser_LexNumber(TCSSParser* parser, int32_t* out_kind, int32_t* out_value)
{
    bool negative = false;
    while (parser->fRemain > 0 && (At(parser, 0) == '+' || At(parser, 0) == '-')) {
        // Each minus flips the sign and a plus changes nothing, so "--5" is read as 5.
        negative = At(parser, 0) == '-' ? !negative : negative;
        Advance(parser, 1);
    }
    // The running value stops at 83886, whose 256-fold still fits 24 bits.
    int32_t integer = 0;
    bool digits = false;
    while (parser->fRemain > 0 && TCSSClass_Is(At(parser, 0), TOVA_CSS_CLASS_DIGIT)) {
        integer = integer * 10 + (At(parser, 0) - '0');
        integer = integer > 83886 ? 83886 : integer;
        digits = true;
        Advance(parser, 1);
    }
    // The whole part ends at 32767. Larger numbers are held there rather than refused, and the
    // scaling by 100 and then by 256 below stays within 32 bits.
    integer = integer > 32767 ? 32767 : integer;
    int32_t hundredths = 0;
    int32_t kind = TOVA_CSS_KIND_INTEGER;
    if (parser->fRemain > 0 && At(parser, 0) == '.') {
        Advance(parser, 1);
        kind = TOVA_CSS_KIND_REAL;
        for (int32_t place = 0; parser->fRemain > 0 && TCSSClass_Is(At(parser, 0), TOVA_CSS_CLASS_DIGIT); ++place) {
            // Two decimal places count, and further digits are passed without rounding. In ".07"
            // the second digit adds 7, in ".7" the first adds 70.
            if (place < 2) hundredths += (At(parser, 0) - '0') * (place == 0 ? 10 : 1);
            Advance(parser, 1);
        }
    } else if (!digits) {
        return tova_false;
    }
    // For "-1.25" this gives 125, then -125, and -125 * 256 / 100 is -320. The division cuts
    // towards zero, so 0.33 becomes 84 and not 84.48.
    int32_t h = integer * 100 + hundredths;
    h = negative ? -h : h;
    *out_kind = kind;
    *out_value = h * 256 / 100;
    return tova_true;
}

tova_bool TCSSParser_LexDimension(TCSSParser* parser, int32_t* out_kind, int32_t* out_value, int32_t* out_unit)
{
    int32_t kind = 0;
    int32_t value = 0;
    if (!TCSSParser_LexNumber(parser, &kind, &value)) return tova_false;
    *out_unit = TOVA_CSS_UNIT_PX;
    if (TCSSParser_AcceptChar(parser, '%')) {
        *out_kind = TOVA_CSS_KIND_PERCENT;
        *out_value = value;
        return tova_true;
    }
    const int32_t n = CharLength(parser);
    // A plain number ends at the end of the text or before a single byte that cannot be in a name.
    // A multi-byte character is taken for the start of a unit, which the table must then know.
    if (n == 0 || (n == 1 && !TCSSClass_Is(At(parser, 0), TOVA_CSS_CLASS_NAME))) {
        *out_kind = kind;
        *out_value = value;
        return tova_true;
    }
    TCSSSpan span{};
    uint32_t flags = 0;
    TCSSParser_LexNameChars(parser, 1, &span, &flags);
    const TCSSUnitKeyword* unit = TCSSUnit_Find(span.fText, span.fLength);
    // An unknown unit fails the whole dimension, with the number and the name already consumed.
    if (!unit) return tova_false;
    const int32_t id = unit->fToken.fID;
    // Switched-off units apply to author sheets alone, so user and built-in sheets keep the full
    // set.
    if (parser->fOrigin == TOVA_CSS_ORIGIN_AUTHOR && parser->fSettings && parser->fSettings->fUnitDisabled[id])
        return tova_false;
    // The products below are formed in 64 bits, as a scaled value times the resolution or 1000 can
    // exceed 32.
    const int64_t dpi = parser->fDPI;
    int64_t v = value;
    int32_t result_unit = id;
    // Absolute lengths become pixels and stay 256-fold. At 96 dpi, 12pt is 3072 * 96 / 72 = 4096,
    // or 16 pixels. Centimetres use 100/256 in place of 1/2.54, so 1cm gives 9600, or 37.5 pixels.
    // Units without a case keep their value and their own id.
    switch (id) {
    case TOVA_CSS_UNIT_IN: v = v * dpi; result_unit = TOVA_CSS_UNIT_PX; break;
    case TOVA_CSS_UNIT_CM: v = v * dpi * 100 / 256; result_unit = TOVA_CSS_UNIT_PX; break;
    case TOVA_CSS_UNIT_MM: v = v * dpi * 10 / 256; result_unit = TOVA_CSS_UNIT_PX; break;
    case TOVA_CSS_UNIT_PT: v = v * dpi / 72; result_unit = TOVA_CSS_UNIT_PX; break;
    case TOVA_CSS_UNIT_PC: v = v * dpi / 6; result_unit = TOVA_CSS_UNIT_PX; break;
    case TOVA_CSS_UNIT_RAD: v = v * 14668 / 256; result_unit = TOVA_CSS_UNIT_DEG; break;
    case TOVA_CSS_UNIT_GRAD: v = v * 230 / 256; result_unit = TOVA_CSS_UNIT_DEG; break;
    case TOVA_CSS_UNIT_S: v = v * 1000; result_unit = TOVA_CSS_UNIT_MS; break;
    case TOVA_CSS_UNIT_KHZ: v = v * 1000; result_unit = TOVA_CSS_UNIT_HZ; break;
    default: break;
    }
    // A large number of seconds or kilohertz would leave 32 bits: hold it at the edge.
    v = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v;
    *out_kind = unit->fClass;
    *out_value = int32_t(v);
    *out_unit = result_unit;
    return tova_true;
}

// The span itself shrinks from the front, so repeated calls read one group after another: "ff8000"
// with a maximum of 2 gives 0xff, 0x80 and 0.
int32_t TCSSParser_LexHexDigits(TCSSSpan* span, int32_t max_digits, uint32_t* out_value)
{
    return ReadHex(&span->fText, &span->fLength, max_digits, out_value);
}

// ---- Token text -----------------------------------------------------------------------------

tova_bool TCSSParser_Unescape(const TCSSSpan* span, int32_t charset, char** out_text, int32_t* out_length)
{
    // True means that a new copy was made, which the caller must free. False leaves two cases: the
    // original text when there was nothing to unescape, or nil when memory ran out.
    const char* text = span->fText;
    int32_t remain = span->fLength;
    if (!text || remain <= 0 || !std::memchr(text, '\\', size_t(remain))) {
        *out_text = const_cast<char*>(text);
        *out_length = remain > 0 ? remain : 0;
        return tova_false;
    }
    // An escape never yields more bytes than it takes.
    char* copy = static_cast<char*>(tova_std_memory_alloc(remain + 1));
    if (!copy) {
        *out_text = nullptr;
        *out_length = 0;
        return tova_false;
    }
    int32_t used = 0;
    while (remain > 0) {
        const int32_t n = CharLengthIn(text, remain, charset);
        // Longer characters are copied whole, so a trailing byte that equals a backslash is not
        // taken for an escape.
        if (n > 1 || *text != '\\') {
            std::memcpy(copy + used, text, size_t(n));
            used += n;
            text += n;
            remain -= n;
            continue;
        }
        ++text;
        --remain;
        // A lone backslash at the end of the span is dropped.
        if (remain <= 0) break;
        uint32_t v = 0;
        const int32_t digits = ReadHex(&text, &remain, 6, &v);
        if (digits > 0) {
            copy[used++] = char(v & 0xFF);
            if (v > 0xFF) copy[used++] = char(v >> 8 & 0xFF);
            if (v > 0xFFFF) copy[used++] = char(v >> 16 & 0xFF);
            // The space that closes a short escape is part of it and is not copied: "\41 b"
            // becomes "Ab". After six digits a space is text.
            if (digits < 6 && remain > 0 && *text == ' ') {
                ++text;
                --remain;
            }
        } else if (*text == '\n') {
            ++text;
            --remain;
        } else {
            // Before any other character the backslash just disappears, and the character is
            // copied whole, however many bytes it has.
            const int32_t m = CharLengthIn(text, remain, charset);
            std::memcpy(copy + used, text, size_t(m));
            used += m;
            text += m;
            remain -= m;
        }
    }
    // The length is measured up to the first zero byte, so an escape of value 0 ends the text
    // there.
    copy[used] = 0;
    *out_text = copy;
    *out_length = int32_t(std::strlen(copy));
    return tova_true;
}

// The parser keeps only the latest copy, in fEscapedText. A span unescaped earlier becomes invalid
// at the next call that makes a copy, so its text must be used or stored before then.
tova_bool TCSSParser_UnescapedSpan(TCSSParser* parser, TCSSSpan* inout_span)
{
    char* text = nullptr;
    int32_t length = 0;
    if (!TCSSParser_Unescape(inout_span, parser->fCharSet, &text, &length)) return text ? tova_true : tova_false;
    // The old copy is freed only after the new one is made, as the incoming span might itself
    // point into it.
    if (parser->fEscapedText) tova_std_memory_free(parser->fEscapedText);
    parser->fEscapedText = text;
    *inout_span = TCSSSpan{text, length};
    return tova_true;
}

namespace {

// Calls back with the unescaped text of a span and frees the copy afterwards.
template <typename F>
auto WithUnescaped(const TCSSParser* parser, const TCSSSpan* span, F&& f) -> decltype(f("", 0))
{
    char* text = nullptr;
    int32_t length = 0;
    const bool copied = TCSSParser_Unescape(span, parser->fCharSet, &text, &length);
    // Nil text for a span that is not empty means that the copy could not be allocated. The
    // callback is then skipped and a zero value returned, which the callers treat as failure.
    if (!text && span->fLength > 0) return decltype(f("", 0)){};
    // The text lives only for the duration of the call, so the callback must not keep the pointer.
    // It gets "" and never nil for an empty span.
    auto result = f(text ? text : "", length);
    if (copied) tova_std_memory_free(text);
    return result;
}

}  // namespace

TFixedString TCSSParser_SpanToString(TCSSParser* parser, const TCSSSpan* span)
{
    const TFixedString s =
        WithUnescaped(parser, span, [](const char* text, int32_t length) { return FixedString_NewSS(text, length); });
    // The string counts only once the dictionary has registered its id as a resource; if that
    // fails, the caller gets nil.
    return s && TCSSDict_RegisterResource(&parser->fDict, s.fId, TOVA_CSS_RESOURCE_STRING) ? s : tova_handle_nil;
}

TURLString TCSSParser_SpanToURL(TCSSParser* parser, const TCSSSpan* span)
{
    const TURLString url = WithUnescaped(parser, span, [parser](const char* text, int32_t length) {
        TURLString out{};
        int32_t charset = 0;
        const URLSchemeInfo* schemes = parser->fOwner ? parser->fOwner->fSchemes : nullptr;
        // The text is resolved against the parser's base in the character set of the sheet. A
        // negative answer is turned into an empty URL, which then skips the registration below.
        return WWWUtil_ResolveURL(parser->fBase, text, length, parser->fCharSet, schemes, nullptr, &out, &charset) >= 0
                   ? out
                   : TURLString{};
    });
    return url && TCSSDict_RegisterResource(&parser->fDict, url.fId, TOVA_CSS_RESOURCE_URL) ? url : TURLString{};
}

tova_bool TCSSParser_SpanToSelectorText(TCSSParser* parser, const TCSSSpan* span, TCSSTextRef* out_ref)
{
    // When the copy for unescaping fails, the append does not run: the answer is false and out_ref
    // is left as it was.
    return WithUnescaped(parser, span, [parser, out_ref](const char* text, int32_t length) {
        return TCSSDict_AppendSelectorText(&parser->fDict, text, length, out_ref);
    });
}

// ---- Messages -------------------------------------------------------------------------------

void TCSSParser_PrintContext(TCSSParser* parser)
{
    if (!parser->fText || !parser->fSettings || !parser->fSettings->fMessageProc) return;
    // Room for a tab, 15 bytes before the position, the current byte between two quotes, 14 bytes
    // after it and the closing zero.
    char line[1 + 15 + 3 + 14 + 1];
    int32_t n = 0;
    line[n++] = '\t';
    // The distance from the start of the text limits how far back the loop reads, so an error near
    // the beginning does not reach in front of the sheet. Without a known start nothing before the
    // position is shown.
    const int32_t before = parser->fTextStart ? int32_t(parser->fText - parser->fTextStart) : 0;
    for (int32_t i = before < 15 ? before : 15; i > 0; --i)
        line[n++] = parser->fText[-i];
    line[n++] = '\'';
    if (parser->fRemain > 0) line[n++] = parser->fText[0];
    line[n++] = '\'';
    for (int32_t i = 1; i <= 14 && i < parser->fRemain; ++i)
        line[n++] = parser->fText[i];
    line[n] = 0;
    // The line goes in as an argument and not as the format, because text from the sheet may
    // contain percent signs.
    parser->fSettings->fMessageProc("%s", line);
}

void TCSSParser_LexError(TCSSParser* parser, const char* where, const char* message)
{
    SyntaxError(parser, "Syntax Error \"%s\" in TCSSParser_Lex%s(): at,", where, message);
}

void TCSSParser_ParseError(TCSSParser* parser, const char* where, const char* message)
{
    SyntaxError(parser, "Syntax Error \"%s\" in TCSSParser_Parse%s(): at,", where, message);
}

// Traces go out on the same message procedure as errors but leave the error flags alone.
void TCSSParser_Trace(TCSSParser* parser, const char* where, const char* what)
{
    Message(parser, "GetToken TCSSParser_Parse%s(): %s", where, what);
}

void TCSSParser_TraceSpan(TCSSParser* parser, const char* where, const char* what, const TCSSSpan* span)
{
    if (!parser->fSettings || !parser->fSettings->fMessageProc) return;
    // The span may sit inside the sheet: a copy is made NUL-terminated for the call.
    char text[256];
    // At most 255 bytes are copied, and a negative length counts as 0. The message still reports
    // the full length of the span, so a shortened text can be recognised.
    const int32_t n = span->fLength < int32_t(sizeof text) - 1 ? span->fLength : int32_t(sizeof text) - 1;
    std::memcpy(text, span->fText, size_t(n > 0 ? n : 0));
    text[n > 0 ? n : 0] = 0;
    parser->fSettings->fMessageProc("GetToken TCSSParser_Parse%s(): %s = %s(%d)", where, what, text, span->fLength);
}

void TCSSParser_TraceToken(TCSSParser* parser, const char* where, const char* what, const TToken* entry)
{
    if (!parser->fSettings || !parser->fSettings->fMessageProc) return;
    // The name is read only from an existing entry; a failed lookup is traced as "tova_nil".
    if (entry) parser->fSettings->fMessageProc("GetToken TCSSParser_Parse%s(): %s = %s", where, what, entry->fName);
    else parser->fSettings->fMessageProc("GetToken TCSSParser_Parse%s(): %s = tova_nil", where, what);
}

}  // namespace tova2
