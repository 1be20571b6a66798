// HTML parser: text and its conversion to the document's set, character
// references, comments, CDATA sections and processing instructions.
#include "tova/libwww/netdoc/tova_html_parser.h"

#include <cstring>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/i18n/tova_i18n_unicode.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_depot_script.h"
#include "tova/libwww/netdoc/tova_html_parser_internal.h"

using namespace tova_html_parser;

// ---- Text -------------------------------------------------------------------------------------

namespace {

// Appends to the current node's last text when it is a plain one, so that text
// arriving in pieces makes the same tree as text arriving whole.
bool ExtendLastText(TTextHTMLParser* parser, const char* text, int32_t length, uint32_t flags)
{
    TPageOutline* outline = Outline(parser);
    const tova_pix last = TTree_LastChild(&outline->fTree, parser->fWriterPix);
    int32_t old_offset = 0;
    int32_t old_length = 0;
    if (last == tova_pix_nil || !TPageOutline_PlainTextRange(outline, last, &old_offset, &old_length))
        return false;
    // A text the progress position has let the readers past (a script left
    // it last, taking away what followed it) may be laid out already and
    // would not be read again: the new text is a node of its own.
    const bool marked = (parser->fFlag & (TOVA_HTML_PARSER_FLAG_PARTIAL | TOVA_HTML_PARSER_FLAG_STOPREADABLE)) ||
                        (outline->fUnreadablePix == last && outline->fUnreadableDir == TOVA_UP);
    if (!marked)
        return false;
    int32_t grown = 0;
    if (TPageOutline_AppendToText(outline, old_offset, old_length, text, length, flags, &grown)) {
        TPageOutline_SetTextRange(outline, last, old_offset, grown, nullptr, nullptr);
        return true;
    }
    const int32_t total = old_length + length;
    // The joined text is copied out of the content string, which may move
    // while the join is stored; most joins are short and need no block.
    char near[256];
    auto* joined = total <= int32_t(sizeof(near)) ? near : static_cast<char*>(tova_std_memory_alloc(total));
    if (joined == nullptr)
        return false;
    const char* base = TPageOutline_LockContent(outline);
    memcpy(joined, base + old_offset, size_t(old_length));
    TPageOutline_UnlockContent(outline);
    memcpy(joined + old_length, text, size_t(length));
    int32_t offset = 0;
    int32_t stored = 0;
    const bool ok = TPageOutline_StoreString(outline, joined, total, flags, &offset, &stored) != 0;
    if (joined != near)
        tova_std_memory_free(joined);
    if (!ok)
        return false;
    int32_t previous_offset = 0;
    int32_t previous_length = 0;
    TPageOutline_SetTextRange(outline, last, offset, stored, &previous_offset, &previous_length);
    TPageOutline_FreeString(outline, previous_offset, previous_length);
    return true;
}

// Text from outside the content (a script's writes, a range) is in the
// archetype set already.
bool ArchetypeText(TTextHTMLParser* parser, const char** io_text, int32_t* io_length, char* stack, char** out_block)
{
    *out_block = nullptr;
    return External(parser) || TContentParser_ArchetypeText(&parser->fBase, TextHTMLParser_CharSet(parser), io_text,
                                                             io_length, stack, out_block);
}

tova_bool InsertArchetypeText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset,
                              int32_t variant);

}  // namespace

tova_bool TextHTMLParser_InsertText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset,
                                    tova_bool, int32_t variant)
{
    char stack[TOVA_ARCHETYPE_STACK_BYTES];
    char* block = nullptr;
    if (variant != TOVA_HTML_TEXT_NBSP && variant != TOVA_HTML_TEXT_SHY &&
        !ArchetypeText(parser, &text, &length, stack, &block))
        return tova_false;
    const tova_bool inserted = InsertArchetypeText(parser, text, length, offset, variant);
    if (block)
        tova_std_memory_free(block);
    return inserted;
}

namespace {

// Whether the nearest open pre-or-table is a pre. The open counts answer
// unless both are open: only then is the chain, which markup may nest
// 100,000 deep, walked up to the nearer of the two.
bool NearestPreOrTableIsPre(TTextHTMLParser* parser)
{
    if (!TextHTMLParser_MayBeOpen(parser, TOVA_HTML_TAG_PRE))
        return false;
    if (!TextHTMLParser_MayBeOpen(parser, TOVA_HTML_TAG_TABLE))
        return true;
    TPageOutline* outline = Outline(parser);
    for (tova_pix at = parser->fWriterPix; at; at = TTree_Parent(&outline->fTree, at)) {
        const int32_t token = TPageOutline_HTMLToken(outline, at);
        if (token == TOVA_HTML_TAG_PRE)
            return true;
        if (token == TOVA_HTML_TAG_TABLE)
            return false;
    }
    return false;
}

tova_bool InsertArchetypeText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset,
                              int32_t variant)
{
    TPageOutline* outline = Outline(parser);
    const uint32_t raw = TextHTMLParser_RawKind(parser);
    uint32_t flags = 0;
    if (raw == TOVA_HTML_RAW_SCRIPT) {
        flags = 1;
    } else if (raw == TOVA_HTML_RAW_PLAINTEXT || raw == TOVA_HTML_RAW_RCDATA) {
        flags = 3;
    } else if (parser->fPreNests > 0 && NearestPreOrTableIsPre(parser)) {
        flags = 3;
    }
    // A title's text is collapsed whatever holds it (only other flags need the look).
    if (flags != 0 && TPageOutline_HTMLToken(outline, parser->fWriterPix) == TOVA_HTML_TAG_TITLE)
        flags = 0;
    if (raw == TOVA_HTML_RAW_RCDATA)
        flags |= 4;
    tova_pix item = tova_pix_nil;
    const int32_t serial = External(parser) ? -1 : offset;
    if (variant == TOVA_HTML_TEXT_NBSP) {
        TextHTMLParser_WillChange(parser);
        item = TPageOutline_AddNbspText(outline, parser->fWriterPix, " ", 1, serial);
    } else if (variant == TOVA_HTML_TEXT_SHY) {
        TextHTMLParser_WillChange(parser);
        item = TPageOutline_AddShyText(outline, parser->fWriterPix, nullptr, 0, serial);
    } else {
        const bool keepsBreaks = (flags & TOVA_OUTLINE_STORE_KEEPSPACE) != 0;
        if (keepsBreaks && parser->fCRTextPix != tova_pix_nil && text[0] == '\n' &&
            TTree_LastChild(&outline->fTree, parser->fWriterPix) == parser->fCRTextPix) {
            ++text;
            --length;
        }
        parser->fCRTextPix = tova_pix_nil;
        if (length <= 0)
            return tova_true;
        const bool endsInCR = keepsBreaks && text[length - 1] == '\r';
        if (ExtendLastText(parser, text, length, flags)) {
            if (endsInCR)
                parser->fCRTextPix = TTree_LastChild(&outline->fTree, parser->fWriterPix);
            return tova_true;
        }
        TextHTMLParser_WillChange(parser);
        item = TPageOutline_AddText(outline, parser->fWriterPix, text, length, flags, serial);
        if (endsInCR)
            parser->fCRTextPix = item;
    }
    if (item == tova_pix_nil)
        return tova_false;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL)
        return tova_true;
    if (!(parser->fFlag & TOVA_HTML_PARSER_FLAG_STOPREADABLE))
        SetProgressPosition(parser, item, TOVA_UP);
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return doc && doc->fMetainfoProc ? TNetDoc_NotifyItem(doc, item, TOVA_NETDOC_NTFY_INSERTED) : tova_true;
}

}  // namespace

namespace {

bool Preformatted(TTextHTMLParser* parser)
{
    if (TextHTMLParser_RawKind(parser))
        return true;
    if (parser->fPreNests <= 0)
        return false;
    if (parser->fTableNests <= 0)
        return true;
    return NearestPreOrTableIsPre(parser);
}

}  // namespace

namespace tova_html_parser {

bool HandleText(TTextHTMLParser* parser, const char* text, int32_t length, int32_t offset)
{
    // Taken as text, the mark opened the body before the head and drew an ideographic space on a line of its own.
    ContentParser_SkipByteOrderMark(TextHTMLParser_CharSet(parser), &text, &length, &offset);
    if (!Preformatted(parser) &&
        (parser->fFlag & (TOVA_HTML_PARSER_FLAG_SKIPSPACE_START | TOVA_HTML_PARSER_FLAG_SKIPSPACE_END))) {
        parser->fFlag &= ~(TOVA_HTML_PARSER_FLAG_SKIPSPACE_START | TOVA_HTML_PARSER_FLAG_SKIPSPACE_END);
        while (length > 0 && IsSpace(uint8_t(*text))) {
            ++text;
            --length;
            if (offset >= 0)
                ++offset;
        }
    } else if (parser->fFlag & TOVA_HTML_PARSER_FLAG_SKIPNEWLINE) {
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_SKIPNEWLINE;
        if (length >= 2 && text[0] == '\r' && text[1] == '\n') {
            text += 2;
            length -= 2;
        } else if (length >= 1 && IsLineBreak(uint8_t(text[0]))) {
            ++text;
            --length;
        }
    }
    if (length <= 0)
        return true;
    return TTextHTMLParser_TextInsert(parser, text, length, offset, AllSpace(text, length) ? tova_true : tova_false,
                                      TOVA_HTML_TEXT_PLAIN) != 0;
}

bool HandleReference(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset)
{
    parser->fFlag &= ~TOVA_HTML_PARSER_SKIPFLAGS;
    const TTextSlice raw = token->fBase.fWhole;
    const bool terminated = raw.len > 0 && raw.s[raw.len - 1] == ';';
    uint32_t code = 0;
    TCDataFormatter* formatter = &parser->fBase.fFormatter;
    // Names match exactly: the formatter's own predefined names are strict too.
    const uint32_t flags = (TCDataFormatter_ContextFlags(formatter, TOVA_CDATA_CONTEXT_REFERENCE) | TOVA_CDATA_RESOLVE) &
                           ~uint32_t(TOVA_CDATA_LENIENT);
    const bool resolved = TCDataFormatter_ResolveReference(formatter, token->fName.s, token->fName.len,
                                                           terminated ? tova_true : tova_false, &code, flags) != 0;
    if (resolved && code == 160)
        return TTextHTMLParser_TextInsert(parser, " ", 1, offset, tova_false, TOVA_HTML_TEXT_NBSP) != 0;
    if (resolved && code == 173)
        return TTextHTMLParser_TextInsert(parser, "-", 1, offset, tova_false, TOVA_HTML_TEXT_SHY) != 0;
    char buffer[32];
    int32_t length = -1;
    // A package's reference procedure writes the reference its own way.
    if (resolved && formatter->fFormatHook) {
        const int32_t charset = TextHTMLParser_CharSet(parser);
        const auto write = [&](char* out) {
            return formatter->fFormatHook(formatter, out, token->fName.s, token->fName.len,
                                          terminated ? tova_true : tova_false, charset, flags);
        };
        const int32_t needed = write(nullptr);
        length = needed > 0 && needed <= int32_t(sizeof(buffer)) ? write(buffer) : needed == 0 ? 0 : -1;
        return length < 0 ? HandleText(parser, raw.s, raw.len, offset) : HandleText(parser, buffer, length, offset);
    }
    if (resolved)
        code = Pictogram_ReferenceCode(token->fName.s, token->fName.len, TextHTMLParser_CharSet(parser), code);
    if (resolved) {
        const int32_t charset = TextHTMLParser_CharSet(parser);
        const int32_t needed = TCDataFormatter_FormatChar(formatter, nullptr, code, charset, flags);
        if (needed == 0)
            length = 0;
        else if (needed > 0 && needed <= int32_t(sizeof(buffer)))
            length = TCDataFormatter_FormatChar(formatter, buffer, code, charset, flags);
    }
    // A character the page's set has no form for (a code above U+FFFF, a
    // kanji outside EUC-JP) is dropped, as the same character written out
    // would be; only a reference that names nothing, or one too long for the
    // buffer, stays as its text.
    if (length < 0)
        return HandleText(parser, raw.s, raw.len, offset);
    return HandleText(parser, buffer, length, offset);
}

}  // namespace tova_html_parser

namespace {

bool InIframe(const TTextHTMLParser* parser)
{
    return (parser->fFlag & TOVA_HTML_PARSER_FLAG_INIFRAME) && !(parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML);
}

// What comments and CDATA sections share: dropped inside an iframe (HTML), the
// raw text itself inside raw text (not XHTML); false in *out_go_on when that
// handled them.
bool LiteralPrelude(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset, bool* out_go_on)
{
    *out_go_on = false;
    if (InIframe(parser))
        return true;
    if (TextHTMLParser_RawKind(parser) && !(parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML))
        return HandleText(parser, token->fBase.fWhole.s, token->fBase.fWhole.len, offset);
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_SKIPNEWLINE;
    *out_go_on = true;
    return true;
}

// A comment or CDATA item appended to the current node; its notice outside a range parse.
bool Appended(TTextHTMLParser* parser, tova_pix item)
{
    if (item == tova_pix_nil)
        return false;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL)
        return true;
    return TNetDoc_NotifyItem(TextHTMLParser_NetDoc(parser), item, TOVA_NETDOC_NTFY_INSERTED) != 0;
}

}  // namespace

namespace tova_html_parser {

bool HandleComment(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset)
{
    bool go_on = false;
    const bool ok = LiteralPrelude(parser, token, offset, &go_on);
    if (!go_on)
        return ok;
    TextHTMLParser_WillChange(parser);
    return Appended(parser, TPageOutline_AddComment(Outline(parser), parser->fWriterPix, token->fName.s,
                                                    token->fName.len, External(parser) ? -1 : offset));
}

bool HandleCDATA(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset)
{
    bool go_on = false;
    const bool ok = LiteralPrelude(parser, token, offset, &go_on);
    if (!go_on)
        return ok;
    TPageOutline* outline = Outline(parser);
    const uint32_t raw = TextHTMLParser_RawKind(parser);
    uint32_t flags = 0;
    if (TPageOutline_HTMLToken(outline, parser->fWriterPix) == TOVA_HTML_TAG_TITLE || raw == TOVA_HTML_RAW_SCRIPT)
        flags = 1;
    else if (raw == TOVA_HTML_RAW_PLAINTEXT || raw == TOVA_HTML_RAW_RCDATA || parser->fPreNests > 0)
        flags = 3;
    if (raw == TOVA_HTML_RAW_RCDATA)
        flags |= 4;
    TextHTMLParser_WillChange(parser);
    return Appended(parser, TPageOutline_AddCDATA(outline, parser->fWriterPix, token->fName.s, token->fName.len,
                                                  flags, External(parser) ? -1 : offset));
}

}  // namespace tova_html_parser

namespace {

bool NamesEqual(const TTextHTMLParser* parser, const char* a, int32_t a_length, const char* b)
{
    return (parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) ? tova_ss_streq_cs(a, a_length, b) != 0
                                                            : tova_ss_istreq_cs(a, a_length, b) != 0;
}

}  // namespace

namespace tova_html_parser {

bool HandlePI(TTextHTMLParser* parser, const TXXMLToken* token, int32_t offset)
{
    if (InIframe(parser))
        return true;
    parser->fFlag &= ~TOVA_HTML_PARSER_SKIPFLAGS;
    TPageOutline* outline = Outline(parser);
    if (NamesEqual(parser, token->fName.s, token->fName.len, "xml")) {
        if ((parser->fFlag & (TOVA_HTML_PARSER_FLAG_PARTIAL | TOVA_HTML_PARSER_FLAG_CHARSETFIXED)) ||
            TextHTMLParser_TreeReady(parser))
            return true;
        TTextSlice encoding{nullptr, 0};
        if (!XXMLTokenizer_ScanXMLDecl(token->fData.s, token->fData.len, tova_false, nullptr, &encoding, nullptr) ||
            encoding.s == nullptr)
            return true;
        if (const TCharSetInfo* info = CharSetInfo_FindByName(encoding.s, encoding.len))
            (void)TextHTMLParser_SwitchCharSet(parser, info->fBase.fID);
        return true;
    }
    if (!(parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML))
        return true;
    TextHTMLParser_WillChange(parser);
    const tova_pix item = TPageOutline_AddPI(outline, parser->fWriterPix, token->fName.s, token->fName.len,
                                             token->fData.s, token->fData.len, External(parser) ? -1 : offset);
    if (item == tova_pix_nil)
        return false;
    if (!(parser->fFlag & TOVA_HTML_PARSER_FLAG_PARTIAL) &&
        !TNetDoc_NotifyItem(TextHTMLParser_NetDoc(parser), item, TOVA_NETDOC_NTFY_INSERTED))
        return false;
    if (NamesEqual(parser, token->fName.s, token->fName.len, "xml-stylesheet"))
        return HTMLHead_StyleSheetPI(parser, item, token->fData.s, token->fData.len) != 0;
    return true;
}

}  // namespace tova_html_parser
