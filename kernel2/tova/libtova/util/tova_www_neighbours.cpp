// The browser core's and markup code's services in their simplest working
// form.
#include "tova/libtova/util/tova_www_neighbours.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/util/tova_www_feed.h"

namespace tova2 {

// Supplies small working versions of services the markup utilities call: a pane's character set,
// the loop time, colour names, character references and a byte parser. The reference decoder can
// run without an output buffer to measure a text, then again to write it. The parser routines
// share one record: feeding appends bytes to its document text, ending marks it, and destroying
// frees that text but not the record.
int32_t TBrowserPane_DocCharSet(const TBrowserPane* pane, int32_t which)
{
    if (pane == nullptr || pane->fDocument == nullptr)
        return -1;
    return which == 0 ? pane->fDocument->fCharSet : pane->fDocument->fInternalCharSet;
}

void TBrowserMain_SetLoopLimitTime(int32_t* loop_time, const TBrowserLoopLimit* limit)
{
    *loop_time = limit ? limit->fMilliseconds : 0;
}

// ---- Colour names ----------------------------------------------------------------------

namespace {

// Counts the name's length at compile time, so the table below cannot disagree with its own
// strings.
constexpr TToken ColorToken(const char* name, int16_t id)
{
    int16_t length = 0;
    while (name[length])
        ++length;
    return TToken{name, 0, TOVA_TOKEN_CHAIN_END, id, length};
}

// The ids run from 0 in table order. The tokens are not chained to each other, as the lookup walks
// the whole table.
constexpr TColorNameToken kColorNames[] = {
    {ColorToken("aqua", 0), 0x00FFFF},    {ColorToken("black", 1), 0x000000},  {ColorToken("blue", 2), 0x0000FF},
    {ColorToken("fuchsia", 3), 0xFF00FF}, {ColorToken("gray", 4), 0x808080},   {ColorToken("green", 5), 0x008000},
    {ColorToken("lime", 6), 0x00FF00},    {ColorToken("maroon", 7), 0x800000}, {ColorToken("navy", 8), 0x000080},
    {ColorToken("olive", 9), 0x808000},   {ColorToken("purple", 10), 0x800080}, {ColorToken("red", 11), 0xFF0000},
    {ColorToken("silver", 12), 0xC0C0C0}, {ColorToken("teal", 13), 0x008080}, {ColorToken("white", 14), 0xFFFFFF},
    {ColorToken("yellow", 15), 0xFFFF00},
};

}  // namespace

const TColorNameToken* ColorName_LookupName(const char* name, int32_t length)
{
    if (name == nullptr)
        return nullptr;
    for (const TColorNameToken& entry : kColorNames)
        if (tova_ss_iequal_ss(name, length, entry.fToken.fName, entry.fToken.fLength))
            return &entry;
    return nullptr;
}

// ---- Character references --------------------------------------------------------------

namespace {

// Writes one code into the target set; false when the set cannot hold it.
int32_t PutCode(char* out, int32_t at, uint32_t code, int32_t target)
{
    char bytes[4];
    int32_t n = 0;
    // Codes below 0x80 are one byte in whatever target set is asked for.
    if (code < 0x80) {
        bytes[n++] = char(code);
    } else if (target != TOVA_CHARSET_UTF_8 || code > 0x10FFFF) {
        // Zero bytes means the caller moves on with nothing written, which drops the code.
        return 0;
    } else if (code < 0x800) {
        // Code 0xE9 becomes the two bytes C3 A9.
        bytes[n++] = char(0xC0 | code >> 6);
        bytes[n++] = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // Code 0x20AC becomes the three bytes E2 82 AC.
        bytes[n++] = char(0xE0 | code >> 12);
        bytes[n++] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (code & 0x3F));
    } else {
        bytes[n++] = char(0xF0 | code >> 18);
        bytes[n++] = char(0x80 | ((code >> 12) & 0x3F));
        bytes[n++] = char(0x80 | ((code >> 6) & 0x3F));
        bytes[n++] = char(0x80 | (code & 0x3F));
    }
    // The length is the same with or without an output buffer, so measuring and writing agree.
    if (out)
        tova_mem_copy(out + at, bytes, n);
    return n;
}

}  // namespace

// Copies plain bytes and replaces references between '&' and ';'. No NUL is added, and the
// capacity of the output is not checked, so a caller measures first with a nil buffer.
int32_t THTMLCharRefDecoder(void*, char* out, const char* text, int32_t length, int32_t, int32_t target_charset,
                            int32_t)
{
    if (length < 0 || (text == nullptr && length > 0))
        return TOVA_E_INVAL;
    static constexpr struct {
        const char* fName;
        char fByte;
    } kEntities[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    int32_t written = 0;
    for (int32_t i = 0; i < length;) {
        if (text[i] != '&') {
            if (out)
                out[written] = text[i];
            ++written, ++i;
            continue;
        }
        int32_t end = i + 1;
        // The semicolon is looked for at most 12 bytes after the '&', so a stray ampersand does
        // not scan the whole text.
        while (end < length && end - i < 12 && text[end] != ';')
            ++end;
        if (end >= length || text[end] != ';') {
            if (i + 1 < length && text[i + 1] == '#')
                return TOVA_E_INVAL;  // a numeric reference without its end
            if (out)
                out[written] = '&';
            // Just the '&' is consumed, so the text after it is read normally: "a & b" comes out
            // unchanged.
            ++written, ++i;
            continue;
        }
        const char* name = text + i + 1;
        const int32_t name_length = end - i - 1;
        if (name_length > 1 && name[0] == '#') {
            // For "&#x41;" the name is "#x41", the digits are "41" read in base 16, and the result
            // is 'A'. Setting bit 0x20 accepts 'X' as well as 'x'.
            const bool hex = (name[1] | 0x20) == 'x';
            const char* digits = name + (hex ? 2 : 1);
            const int32_t count = name_length - (hex ? 2 : 1);
            const char* rest;
            int32_t rest_length;
            tova_bool overflow = tova_false;
            const uint32_t code = tova_ss_parse_ulong(digits, count, &rest, &rest_length, hex ? 16 : 10, &overflow);
            // A numeric reference must have digits, all of them valid and in range. "&#x;" fails
            // here, while "&#;" is too short to get here and is copied as an unknown name.
            if (count == 0 || rest_length != 0 || overflow)
                return TOVA_E_INVAL;
            written += PutCode(out, written, code, target_charset);
            i = end + 1;
            continue;
        }
        bool known = false;
        for (const auto& entity : kEntities)
            if (tova_ss_equal_cs(name, name_length, entity.fName)) {
                if (out)
                    out[written] = entity.fByte;
                ++written;
                known = true;
            }
        // An unknown name is kept as written, with its '&' and ';'.
        if (!known) {
            if (out)
                tova_mem_copy(out + written, text + i, end + 1 - i);
            written += end + 1 - i;
        }
        i = end + 1;
    }
    return written;
}

// ---- HTML parser -----------------------------------------------------------------------

int32_t THTMLParserFeed(THTMLParser* parser, const char* bytes, int32_t length, tova_bool, tova_bool)
{
    // Returns the number of bytes taken, which the wrapper feed adds to its position. A budget
    // below the given length makes it take a part, and the rest must be offered again.
    if (parser->fFailFeed || length < 0)
        return -1;
    const int32_t take = parser->fFeedBudget > 0 && parser->fFeedBudget < length ? parser->fFeedBudget : length;
    if (!parser->fDocumentText)
        parser->fDocumentText = String_NewSS(nullptr, 0);
    if (!parser->fDocumentText)
        return TOVA_E_NOMEM;
    TStringEditor editor;
    TStringEditor_Open(parser->fDocumentText, &editor);
    const tova_bool ok = TStringEditor_InsertSS(parser->fDocumentText, &editor, bytes, take);
    // The editor is closed before the result is looked at, so a failed insert does not leave the
    // string open.
    TStringEditor_Close(parser->fDocumentText, &editor);
    return ok ? take : TOVA_E_NOMEM;
}

void THTMLParserEnd(THTMLParser* parser) { parser->fEnded = tova_true; }

void THTMLParserDestroy(THTMLParser* parser)
{
    if (parser->fDocumentText)
        tova_std_vhandle_free(parser->fDocumentText);
    // Cleared so that a repeated destroy finds nothing to free.
    parser->fDocumentText = tova_vhandle_nil;
    parser->fDestroyed = tova_true;
}

}  // namespace tova2
