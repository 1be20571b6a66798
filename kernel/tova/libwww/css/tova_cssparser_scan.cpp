// CSS parser: the character scanner under the grammar and the lexer, the
// error and trace reports, and the specificity word.
#include <cstring>

#include "tova/libtova/i18n/tova_charset_decode.h"
#include "tova/libwww/css/tova_css_lex.h"

// ---- Specificity -------------------------------------------------------------------------------------

void TCSSParser_SetOrigin(uint32_t* io_specificity, int32_t origin) { *io_specificity = uint32_t(origin & 15) << 24; }

// Elements sit in bits 0-7, classes in 8-15 and ids in 16-23, below the origin at bit 24.
// TCSSParser_SetOrigin overwrites the whole word, so it has to run before any counts are added.
void TCSSParser_AddSpecificity(uint32_t* io_specificity, int32_t ids, int32_t classes, int32_t elements)
{
    const int32_t counts[3] = {elements, classes, ids};
    uint32_t word = *io_specificity;
    for (int32_t i = 0; i < 3; ++i) {
        const int32_t shift = 8 * i;
        int32_t n = int32_t((word >> shift) & 255) + (counts[i] > 0 ? counts[i] : 0);
        // Saturating keeps a field from carrying into its neighbour: 250 classes plus 10 more
        // gives 255, and the ids stay as they were.
        if (n > 255) n = 255;
        word = (word & ~(255u << shift)) | (uint32_t(n) << shift);
    }
    *io_specificity = word;
}

// ---- Characters -------------------------------------------------------------------------------------

int32_t TCSSParser_CharLength(const TCSSParser* parser)
{
    if (parser->fRest <= 0) return 0;
    const uint8_t b = uint8_t(parser->fCursor[0]);
    // ISO-2022-JP builds two-byte characters from bytes below 0x80, so there even an ASCII-looking
    // byte has to go to the decoder.
    if (b < 0x80 && parser->fCharset != TOVA_CHARSET_ISO_2022_JP) return 1;
    const int32_t n = CharSet_CharByteLength(parser->fCursor, parser->fRest, parser->fCharset);
    // A result of zero or less becomes 1, so a scanning loop still moves on past a malformed byte.
    if (n <= 1) return 1;
    return n < parser->fRest ? n : parser->fRest;
}

void TCSSParser_Advance(TCSSParser* parser, int32_t bytes)
{
    // Cursor and rest move by the same amount, so together they keep marking the same end of text;
    // the clamp stops the cursor there.
    if (bytes > parser->fRest) bytes = parser->fRest > 0 ? parser->fRest : 0;
    parser->fCursor += bytes;
    parser->fRest -= bytes;
}

namespace {

void SkipComments(TCSSParser* p)
{
    while (p->fRest >= 2 && p->fCursor[0] == '/' && p->fCursor[1] == '*') {
        int32_t i = 2;
        while (i + 1 < p->fRest && !(p->fCursor[i] == '*' && p->fCursor[i + 1] == '/')) ++i;
        // An unterminated comment runs to the end of the text.
        TCSSParser_Advance(p, i + 1 < p->fRest ? i + 2 : p->fRest);
        TCSSParser_Trace(p, "ParseChar", "Comment", nullptr, -1);
    }
}

void SkipClass(TCSSParser* p, uint32_t mask)
{
    for (;;) {
        SkipComments(p);
        if (p->fRest <= 0 || !(tova_ctype_table[uint8_t(p->fCursor[0])] & mask)) return;
        TCSSParser_Advance(p, 1);
    }
}

}  // namespace

// PEEK returns the byte itself, and its 0 can mean either the end or a zero byte; PEEK_INTO tells
// the two apart. The other modes answer 1 or 0.
int32_t TCSSParser_ParseChar(TCSSParser* parser, int32_t mode, uint8_t* out, uint8_t c, uint32_t class_mask)
{
    SkipComments(parser);
    switch (mode) {
    case TOVA_CSS_SCAN_PEEK:
        return parser->fRest > 0 ? uint8_t(parser->fCursor[0]) : 0;
    case TOVA_CSS_SCAN_MORE:
        return parser->fRest > 0;
    case TOVA_CSS_SCAN_PEEK_INTO:
        if (parser->fRest <= 0) return 0;
        if (out) *out = uint8_t(parser->fCursor[0]);
        return 1;
    case TOVA_CSS_SCAN_TEST:
        SkipClass(parser, TOVA_CTYPE_SPACE);
        return parser->fRest > 0 && uint8_t(parser->fCursor[0]) == c;
    case TOVA_CSS_SCAN_EXPECT:
        SkipClass(parser, TOVA_CTYPE_SPACE);
        // On a mismatch the leading space and comments stay consumed, and just the unexpected byte
        // is left unread.
        if (parser->fRest <= 0 || uint8_t(parser->fCursor[0]) != c) return 0;
        TCSSParser_Advance(parser, 1);
        SkipClass(parser, TOVA_CTYPE_SPACE);
        return 1;
    case TOVA_CSS_SCAN_SKIP:
        SkipClass(parser, class_mask);
        return parser->fRest > 0;
    default:
        TOVA_ASSERT_MSG(false, "unknown scan mode");
        return 0;
    }
}

// The cursor stays on the byte found, so the caller has to consume it before asking again. White
// space counts as significant.
tova_bool TCSSParser_NextSignificantChar(TCSSParser* parser, tova_bool skip_strings, uint8_t* out)
{
    for (;;) {
        SkipComments(parser);
        if (parser->fRest <= 0) return tova_false;
        const uint8_t b = uint8_t(parser->fCursor[0]);
        if (skip_strings) {
            TCSSToken token;
            if (b == '"' || b == '\'') {
                TCSSParser_LexTokenString(parser, &token);
                continue;
            }
            if (b == 'u' || b == 'U') {
                // An unclosed url("...") stops past its string: what follows is the next byte to judge.
                const int32_t rest = parser->fRest;
                // When the URL lexer fails without consuming anything, as the fRest comparison
                // shows, the u falls through and is returned as an ordinary byte.
                if (TCSSParser_LexTokenURL(parser, &token) || parser->fRest != rest) continue;
            }
        }
        const int32_t n = TCSSParser_CharLength(parser);
        // In charsets such as Shift_JIS a trail byte can equal a backslash or a brace, so a
        // multi-byte character is passed over whole.
        if (n > 1) {
            TCSSParser_Advance(parser, n);
            continue;
        }
        // An escaped character is not returned, so "\}" cannot pass for a closing brace. After a
        // final backslash the second advance moves by 0.
        if (b == '\\') {
            TCSSParser_Advance(parser, 1);
            TCSSParser_Advance(parser, TCSSParser_CharLength(parser));
            continue;
        }
        if (out) *out = b;
        return tova_true;
    }
}

// ---- Reports ------------------------------------------------------------------------------------------

void TCSSParser_ReportError(TCSSParser* parser, const char* family, const char* construct, const char* message)
{
    // The flag is set before the printer is checked, so an error is recorded even when nothing can
    // be printed.
    parser->fFlags |= TOVA_CSS_PARSER_ERROR;
    if (!parser->fDebugPrint) return;
    parser->fDebugPrint("Syntax Error \"%s\" in TCSSParser_%s%s(): at,", message, family, construct);
    TCSSParser_ReportContext(parser);
}

void TCSSParser_ReportContext(TCSSParser* parser)
{
    if (!parser->fDebugPrint) return;
    // The longest line is a tab, 15 bytes before, 3 for the quoted byte, 14 after, a newline and
    // the terminator: 35 bytes. Widening either context has to keep the sum within 48.
    char line[48];
    int32_t n = 0;
    line[n++] = '\t';
    int32_t before = parser->fTextStart ? int32_t(parser->fCursor - parser->fTextStart) : 0;
    if (before > 15) before = 15;
    if (before < 0) before = 0;
    memcpy(line + n, parser->fCursor - before, size_t(before));
    n += before;
    line[n++] = '\'';
    if (parser->fRest > 0) line[n++] = parser->fCursor[0];
    line[n++] = '\'';
    int32_t after = parser->fRest - 1;
    if (after > 14) after = 14;
    if (after > 0) {
        memcpy(line + n, parser->fCursor + 1, size_t(after));
        n += after;
    }
    line[n++] = '\n';
    line[n] = 0;
    parser->fDebugPrint("%s", line);
}

void TCSSParser_Trace(TCSSParser* parser, const char* construct, const char* what, const char* text, int32_t length)
{
    if (!parser->fDebugPrint) return;
    // A negative length means there is no token text. It is tested first, so a null text passed
    // with -1 is not printed as tova_nil.
    if (length < 0)
        parser->fDebugPrint("GetToken TCSSParser_Parse%s(): %s\n", construct, what);
    else if (!text)
        parser->fDebugPrint("GetToken TCSSParser_Parse%s(): %s = tova_nil\n", construct, what);
    else if (CSSLex_OlderValues(parser))
        // The older handsets' form, with the token's length; the text is still
        // bounded by it, as a token is no string of its own.
        parser->fDebugPrint("GetToken TCSSParser_Parse%s(): %s = %.*s(%d)\n", construct, what, int(length), text,
                            int(length));
    else
        parser->fDebugPrint("GetToken TCSSParser_Parse%s(): %s = %.*s\n", construct, what, int(length), text);
}
