// HTML parser: the class, start and end, the content input, the parse step, the
// token handler with its tags, and the restart.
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

namespace {

bool EngineStarting(const TTextHTMLParser* parser)
{
    return TPageDepot_ScriptEngineState(TextHTMLParser_Scripts(parser)) == TOVA_PAGEDEPOT_ENGINE_STARTING;
}

}  // namespace

// ---- Parser context ---------------------------------------------------------------------------

TBrowserPane* TextHTMLParser_Pane(const TTextHTMLParser* parser)
{
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return doc ? TNetDoc_Pane(doc) : nullptr;
}

uint32_t TextHTMLParser_PaneOption(const TTextHTMLParser* parser, int32_t word)
{
    const TBrowserPane* pane = TextHTMLParser_Pane(parser);
    return pane && word >= 0 && word < 14 ? pane->fOptionWords[word] : 0;
}

uint32_t TextHTMLParser_FrameOptions(const TTextHTMLParser* parser)
{
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    return cls && cls->fFrameOptions ? *cls->fFrameOptions : 0;
}

TPageScriptContext* TextHTMLParser_Scripts(const TTextHTMLParser* parser)
{
    const TBrowserPane* pane = TextHTMLParser_Pane(parser);
    return pane ? pane->fScriptContext : nullptr;
}

TBrowser* TextHTMLParser_Browser(const TTextHTMLParser* parser)
{
    return TContentParser_Browser(&parser->fBase);
}

const TPageObserverTable* TextHTMLParser_Observers(const TTextHTMLParser* parser)
{
    const TBrowser* browser = TextHTMLParser_Browser(parser);
    return browser ? browser->fPageObservers : nullptr;
}

namespace {

// The sets that keep ASCII as it is are read as they come.
bool Wide(const TTextHTMLParser* parser)
{
    const int32_t charset = parser->fBase.fCharSetState.fCharSet;
    return CharSet_ReadAs(charset) != charset;
}

}  // namespace

int32_t TextHTMLParser_CharSet(const TTextHTMLParser* parser)
{
    const int32_t charset = parser->fBase.fCharSetState.fCharSet;
    if (charset < 0)
        return TOVA_CHARSET_SHIFT_JIS;
    return CharSet_ReadAs(charset);
}

int32_t TextHTMLParser_Offset(TTextHTMLParser* parser, const char* at)
{
    return TContentParser_SourceOffset(&parser->fBase, at);
}

int32_t TextHTMLParser_LineNumber(TTextHTMLParser* parser, const char* at)
{
    if (External(parser) || parser->fLineMark == nullptr || at < parser->fLineMark)
        return parser->fLineBase + 1;
    int32_t lines = 0;
    for (const char* p = parser->fLineMark; p < at; ++p) {
        if (*p == '\n' || (*p == '\r' && !(p + 1 < at && p[1] == '\n')))
            ++lines;
    }
    return parser->fLineBase + lines + 1;
}

uint32_t TextHTMLParser_RawKind(const TTextHTMLParser* parser)
{
    const uint32_t bits = parser->fTokenizer.fFlags & TOVA_XXML_F_RAW_MASK;
    return bits;
}

void TextHTMLParser_SetRawKind(TTextHTMLParser* parser, uint32_t kind, int32_t token)
{
    parser->fTokenizer.fFlags = (parser->fTokenizer.fFlags & ~TOVA_XXML_F_RAW_MASK) | (kind & TOVA_XXML_F_RAW_MASK);
    parser->fRawTextToken = int16_t(kind ? token : -1);
}

// ---- Tags -------------------------------------------------------------------------------------

namespace {

bool HTMLLike(const TxxMLInfo* info) { return info && (info->fFlag & TOVA_xxMLINFO_FLAG_TOKENS); }

const TxxMLInfo* DefaultInfo(TTextHTMLParser* parser)
{
    const TxxMLInfo* info = TContentParser_MLInfo(&parser->fBase, TOVA_xxML_HTML);
    return info;
}


bool DefaultStartTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    parser->fFlag |= TOVA_HTML_PARSER_FLAG_SEENSTARTTAG;
    if (!HTMLLike(parser->fCurrentMLInfo))
        return true;
    // A tag without a name (the strict scan of XHTML gives one for "<>") is text.
    if (token->fName.len <= 0)
        return HandleText(parser, token->fBase.fWhole.s, token->fBase.fWhole.len,
                          TextHTMLParser_Offset(parser, token->fBase.fWhole.s));
    const THTMLElementInfo* element = LookupElement(parser, token->fName.s, token->fName.len);
    if (element == nullptr)
        return true;
    if ((TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_TABLES_OFF) &&
        (element->fFlag & TOVA_HTELEM_PARSER_TABLEPART) && element->fToken.fID != TOVA_HTML_TAG_SCRIPT)
        return true;
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_TREECHANGED;
    const int32_t tag_offset = TextHTMLParser_Offset(parser, token->fBase.fWhole.s);
    parser->fTagEndOffset = tag_offset >= 0 ? tag_offset + token->fBase.fWhole.len : -1;
    const bool unknown = element->fToken.fID < 0;
    if (!TTextHTMLParser_StartTag(parser, element, unknown ? token->fName.s : nullptr, unknown ? token->fName.len : 0,
                                  token->fData.s, token->fData.len, TextHTMLParser_Offset(parser, token->fBase.fWhole.s)))
        return false;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_TREECHANGED) {
        parser->fFlag &= ~TOVA_HTML_PARSER_SKIPFLAGS;
        if (element->fFlag & TOVA_HTELEM_PARSER_SKIPSPACE_START)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACE_START;
        if (element->fFlag & TOVA_HTELEM_PARSER_SKIPNEWLINE)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPNEWLINE;
    }
    return true;
}

bool DefaultEndTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    if (!HTMLLike(parser->fCurrentMLInfo))
        return true;
    const THTMLElementInfo* element = LookupElement(parser, token->fName.s, token->fName.len);
    if (TextHTMLParser_RawKind(parser)) {
        if (element == nullptr || element->fToken.fID != parser->fRawTextToken ||
            TextHTMLParser_RawKind(parser) == TOVA_HTML_RAW_PLAINTEXT)
            return HandleText(parser, token->fBase.fWhole.s, token->fBase.fWhole.len,
                              TextHTMLParser_Offset(parser, token->fBase.fWhole.s));
    } else if (element == nullptr) {
        return true;
    }
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_TREECHANGED;
    const int32_t tag_offset = TextHTMLParser_Offset(parser, token->fBase.fWhole.s);
    parser->fTagEndOffset = tag_offset >= 0 ? tag_offset + token->fBase.fWhole.len : -1;
    if (!TTextHTMLParser_EndTag(parser, element))
        return false;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_TREECHANGED) {
        parser->fFlag &= ~TOVA_HTML_PARSER_SKIPFLAGS;
        if (element->fFlag & TOVA_HTELEM_PARSER_SKIPSPACE_END)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_SKIPSPACE_END;
    }
    return true;
}

bool RunStartTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    parser->fCurrentMLInfo = DefaultInfo(parser);
    const bool namespaces = (parser->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES) != 0;
    if (namespaces) {
        if (!RecordDeclarations(parser, token))
            return false;
        parser->fCurrentMLInfo = ResolvePrefix(parser, token->fName.s, token->fName.len);
    }
    const tova_pix before = parser->fWriterPix;
    const bool ok = cls && cls->fStartTag ? cls->fStartTag(parser, token) : DefaultStartTag(parser, token);
    if (namespaces) {
        // The declarations belong to the element the tag made (html and head and
        // body declare for the element above them).
        tova_pix owner = parser->fWriterPix != before ? parser->fWriterPix : before;
        const THTMLElementInfo* element = LookupElement(parser, token->fName.s, token->fName.len);
        if (element && HTMLLike(parser->fCurrentMLInfo)) {
            TPageOutline* outline = Outline(parser);
            if (element->fToken.fID == TOVA_HTML_TAG_HTML)
                owner = TPageOutline_Root(outline);
            else if (element->fToken.fID == TOVA_HTML_TAG_BODY || element->fToken.fID == TOVA_HTML_TAG_HEAD) {
                const tova_pix html = TPageOutline_HTMLElement(outline);
                if (html)
                    owner = html;
            }
        }
        OwnDeclarations(parser, owner);
    }
    return ok;
}

bool RunEndTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    parser->fCurrentMLInfo = DefaultInfo(parser);
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_NAMESPACES)
        parser->fCurrentMLInfo = ResolvePrefix(parser, token->fName.s, token->fName.len);
    return cls && cls->fEndTag ? cls->fEndTag(parser, token) : DefaultEndTag(parser, token);
}

// A tag or declaration inside raw text is part of the text.
bool RawAsText(TTextHTMLParser* parser, const TXXMLToken* token)
{
    const uint32_t raw = TextHTMLParser_RawKind(parser);
    if (!raw)
        return false;
    switch (token->fBase.fType) {
    case TOVA_XXML_TOKEN_START_TAG:
    case TOVA_XXML_TOKEN_EMPTY_TAG:
    case TOVA_XXML_TOKEN_PI:
    case TOVA_XXML_TOKEN_DOCTYPE:
    case TOVA_XXML_TOKEN_ERROR:
        return true;
    case TOVA_XXML_TOKEN_REFERENCE:
        return raw != TOVA_HTML_RAW_RCDATA;
    default:
        return false;
    }
}

}  // namespace

tova_bool TextHTMLParser_DefaultCDATA(TTextHTMLParser* parser, TXXMLToken* token)
{
    return HandleCDATA(parser, token, TextHTMLParser_Offset(parser, token->fBase.fWhole.s)) ? tova_true : tova_false;
}

tova_bool TextHTMLParser_DefaultComment(TTextHTMLParser* parser, TXXMLToken* token)
{
    return HandleComment(parser, token, TextHTMLParser_Offset(parser, token->fBase.fWhole.s)) ? tova_true : tova_false;
}

tova_bool TextHTMLParser_DefaultText(TTextHTMLParser* parser, TXXMLToken* token)
{
    return HandleText(parser, token->fName.s, token->fName.len, TextHTMLParser_Offset(parser, token->fBase.fWhole.s))
               ? tova_true
               : tova_false;
}

tova_bool TextHTMLParser_DefaultStartTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    return DefaultStartTag(parser, token) ? tova_true : tova_false;
}

tova_bool TextHTMLParser_DefaultEndTag(TTextHTMLParser* parser, TXXMLToken* token)
{
    return DefaultEndTag(parser, token) ? tova_true : tova_false;
}

namespace {

bool Dispatch(TTextHTMLParser* parser, TXXMLToken* token)
{
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    const int32_t offset = TextHTMLParser_Offset(parser, token->fBase.fWhole.s);
    parser->fTokenAt = token->fBase.fWhole.s;
    if (RawAsText(parser, token))
        return HandleText(parser, token->fBase.fWhole.s, token->fBase.fWhole.len, offset);
    switch (token->fBase.fType) {
    case TOVA_XXML_TOKEN_START_TAG:
        return RunStartTag(parser, token);
    case TOVA_XXML_TOKEN_EMPTY_TAG: {
        if (!RunStartTag(parser, token))
            return false;
        if (!(parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) || (parser->fFlag & TOVA_HTML_PARSER_FLAG_BREAK))
            return true;
        return RunEndTag(parser, token);
    }
    case TOVA_XXML_TOKEN_END_TAG:
        return RunEndTag(parser, token);
    case TOVA_XXML_TOKEN_TEXT:
        return cls && cls->fText ? cls->fText(parser, token) : HandleText(parser, token->fName.s, token->fName.len, offset);
    case TOVA_XXML_TOKEN_REFERENCE:
        return cls && cls->fReference ? cls->fReference(parser, token) : HandleReference(parser, token, offset);
    case TOVA_XXML_TOKEN_PI:
        return cls && cls->fPI ? cls->fPI(parser, token) : HandlePI(parser, token, offset);
    case TOVA_XXML_TOKEN_COMMENT:
        return cls && cls->fComment ? cls->fComment(parser, token) : HandleComment(parser, token, offset);
    case TOVA_XXML_TOKEN_CDATA:
        return cls && cls->fCDATA ? cls->fCDATA(parser, token) : HandleCDATA(parser, token, offset);
    case TOVA_XXML_TOKEN_DOCTYPE:
        return cls && cls->fDoctype ? cls->fDoctype(parser, token) : HandleDoctype(parser, token);
    default:
        // A declaration the tokenizer does not know (<!ELEMENT ...>) is no
        // part of the page.
        return true;
    }
}

int32_t HandleToken(TReaderHandler* handler, TReaderToken* base_token, void*)
{
    TTextHTMLParser* parser = reinterpret_cast<THTMLReaderHandler*>(handler)->fParser;
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    if (EngineStarting(parser))
        return TOVA_HANDLER_STOP;
    if (doc && !(doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE) && (doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING) &&
        !(doc->fFlag & TOVA_NETDOC_PARTIALPARSE) && parser->fBase.fExternalParsingContents < doc->fScriptDepth)
        return TOVA_HANDLER_STOP;
    auto* token = reinterpret_cast<TXXMLToken*>(base_token);
    // Text that may go on in bytes still to come waits for them, so that the
    // content makes the same tree however it arrives.
    if (token->fBase.fType == TOVA_XXML_TOKEN_TEXT && !External(parser) && !TReaderInput_HasEOF(&parser->fInput)) {
        const char* end = TReaderInput_Unread(&parser->fInput) + TReaderInput_UnreadLength(&parser->fInput);
        const char* after = token->fBase.fWhole.s + token->fBase.fWhole.len;
        if (after >= end || (*after != '<' && *after != '&')) {
            parser->fTextWaited = tova_true;
            return TOVA_HANDLER_STOP;
        }
    }
    int32_t result = Dispatch(parser, token) ? TOVA_HANDLER_OK : TOVA_HANDLER_NOMEM;
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_BREAK) {
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_BREAK;
        if (result == TOVA_HANDLER_OK)
            result = TOVA_HANDLER_STOP;
    }
    return result;
}

// ---- The parse step -------------------------------------------------------------------------

// Every LF, and every CR not followed by an LF, ends a line. The slice is
// searched for each byte in turn, not stepped through byte by byte.
int32_t CountLineBreaks(const char* text, int32_t length)
{
    int32_t lines = 0;
    const char* end = text + length;
    for (const char* at = text; at < end; ++at) {
        at = static_cast<const char*>(memchr(at, '\n', size_t(end - at)));
        if (!at)
            break;
        ++lines;
    }
    for (const char* at = text; at < end; ++at) {
        at = static_cast<const char*>(memchr(at, '\r', size_t(end - at)));
        if (!at)
            break;
        if (!(at + 1 < end && at[1] == '\n'))
            ++lines;
    }
    return lines;
}

int32_t ParseStep(TTextHTMLParser* parser, const char* data, int32_t length, tova_bool eof, int32_t* out_consumed)
{
    parser->fTextWaited = tova_false;
    if (EngineStarting(parser)) {
        *out_consumed = 0;
        return TOVA_E_WOULDBLOCK;
    }
    const THTMLParserClass* cls = TextHTMLParser_Class(parser);
    const int32_t slice = cls && cls->fBase.fTimeSlicePref ? *cls->fBase.fTimeSlicePref : -1;
    const bool external = External(parser);
    // The tokenizer keeps an open token's progress by content offset: text a
    // script wrote has none, so it is read without that and leaves none behind.
    const bool offsets = !external && parser->fBase.fInternalStart == data;
    if (!offsets)
        XXMLTokenizer_Forget(&parser->fTokenizer);
    TReaderInput_Initialize(&parser->fInput, data, length, TextHTMLParser_CharSet(parser), eof);
    parser->fInput.fBaseOffset = external ? 0 : parser->fContentOffset;
    const char* saved_mark = parser->fLineMark;
    if (!external)
        parser->fLineMark = data;
    // Building the tree reaches the outline's newest pages, the open elements'
    // pages and the content string over and over: they stay locked for the slice.
    TVarBagHold hold;
    hold.fBag = nullptr;
    TOutlineContentHold content;
    content.fOutline = nullptr;
    if (TPageOutline* outline = Outline(parser)) {
        TVarBag_BeginHold(&outline->fTree.fBag, &hold);
        TPageOutline_BeginContentHold(outline, &content);
    }
    // A step nested in another (text a script wrote) keeps the outer step's entry.
    const tova_bool naming_known = parser->fStepNamingKnown;
    const TxxMLSchemaEntry* naming = parser->fStepNaming;
    parser->fStepNaming = DerivedNaming(parser);
    parser->fStepNamingKnown = tova_true;
    const int32_t outcome = TReader_Parse(&parser->fReader, &parser->fInput, slice);
    parser->fStepNaming = naming;
    parser->fStepNamingKnown = naming_known;
    TPageOutline_EndContentHold(&content);
    TVarBag_EndHold(&hold);
    const int32_t read = TReaderInput_Ring(&parser->fInput)->fReadOff;
    int32_t result = TOVA_E_GENERIC;
    switch (outcome) {
    case TOVA_READER_CONTINUE:
        result = TOVA_E_WOULDBLOCK;
        *out_consumed = read;
        break;
    case TOVA_READER_DONE:
        result = TOVA_E_EOF;
        *out_consumed = length;
        break;
    case TOVA_READER_NEEDMORE:
        result = TOVA_E_IOSLEEP;
        *out_consumed = read;
        break;
    case TOVA_READER_NOMEM:
        result = TOVA_E_NOMEM;
        *out_consumed = -1;
        break;
    default:
        *out_consumed = -1;
        break;
    }
    if (!external && *out_consumed > 0 && !(TextHTMLParser_PaneOption(parser, 3) & TOVA_PANE_OPT3_NO_LINES))
        parser->fLineBase += CountLineBreaks(data, *out_consumed);
    if (external)
        parser->fLineMark = saved_mark;
    else
        parser->fLineMark = nullptr;
    TReaderInput_Finalize(&parser->fInput);
    if (!offsets)
        XXMLTokenizer_Forget(&parser->fTokenizer);
    return result;
}

int32_t ClassParse(TContentParser* self, const char* data, int32_t length, int32_t, tova_bool range,
                   int32_t* out_consumed)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    // Written text may continue in a later write; a fragment is whole.
    const tova_bool eof = External(parser) ? range : parser->fInputEnded;
    return ParseStep(parser, data, length, eof, out_consumed);
}

// ---- The content input ----------------------------------------------------------------------

constexpr int32_t kReadStep = 65536;

// No token is open for the pass over pieces.
void ForgetOpenToken(TTextHTMLParser* parser)
{
    parser->fOpenOffset = -1;
    parser->fOpenStops = TXXMLOpenStops{};
    parser->fOpenAhead = 0;
}

void ForgetWide(TTextHTMLParser* parser)
{
    CharSetPieces_Finalize(&parser->fWidePieces);
    CharSetPieces_Initialize(&parser->fWidePieces, -1, -1);
}

// The content input starts again elsewhere (or not at all).
void FreePending(TTextHTMLParser* parser)
{
    XXMLTokenizer_Forget(&parser->fTokenizer);
    if (parser->fPending)
        tova_std_vhandle_free(parser->fPending);
    parser->fPending = tova_vhandle_nil;
    parser->fPendingSize = 0;
    parser->fPendingStart = 0;
    parser->fPendingLength = 0;
    parser->fPendingWritten = 0;
    ForgetOpenToken(parser);
    ForgetWide(parser);
}

// The pending buffer holds at least `size` bytes, `wanted` when it has to grow
// and can; false when memory runs out. Its size is kept, as it is asked for on
// every step of a page arriving in small pieces.
bool GrowPending(TTextHTMLParser* parser, int32_t size, int32_t wanted)
{
    if (parser->fPending && parser->fPendingSize >= size)
        return true;
    TovaMemoryFromScope from(TOVA_MEMFROM_TDOCTREE);
    if (!parser->fPending) {
        parser->fPending = tova_std_vhandle_alloc(size);
        if (!parser->fPending)
            return false;
    } else if (!tova_std_vhandle_realloc(parser->fPending, wanted) &&
               (wanted == size || !tova_std_vhandle_realloc(parser->fPending, size))) {
        return false;
    }
    parser->fPendingSize = tova_std_vhandle_size(parser->fPending);
    return true;
}

// Text inserted into the content input (what a finished script wrote and the
// parser could not take yet) goes before the content bytes already taken.
bool TakeWritten(TTextHTMLParser* parser)
{
    TContentReader* reader = &parser->fBase.fContentReader;
    const int32_t inserted = reader->fInserted ? reader->fInsertedLength - reader->fInsertedOff : 0;
    if (inserted <= 0)
        return true;
    const int32_t unread = parser->fPendingLength - parser->fPendingStart;
    const int32_t size = unread + inserted;
    if (!GrowPending(parser, size, size))
        return false;
    auto* buffer = static_cast<char*>(tova_std_vhandle_lock(parser->fPending));
    memmove(buffer + inserted, buffer + parser->fPendingStart, size_t(unread));
    const int32_t got = TContentReader_Read(reader, buffer, inserted);
    tova_std_vhandle_unlock(parser->fPending);
    TOVA_ASSERT(got == inserted);
    parser->fPendingStart = 0;
    parser->fPendingLength = got + unread;
    parser->fPendingWritten += got;
    return true;
}

bool InputExhausted(TTextHTMLParser* parser);

// Adds text made from a page in a set read converted to the pending bytes;
// false when memory runs out. What a read again has parsed before is made
// again, not parsed again.
bool AddWide(TTextHTMLParser* parser, const char* text, int32_t length)
{
    const int32_t drop = parser->fWideSkip < length ? parser->fWideSkip : length;
    parser->fWideSkip -= drop;
    length -= drop;
    if (length <= 0)
        return true;
    const int32_t size = parser->fPendingLength + length;
    if (!GrowPending(parser, size, size + size / 2))
        return false;
    auto* buffer = static_cast<char*>(tova_std_vhandle_lock(parser->fPending));
    memcpy(buffer + parser->fPendingLength, text + drop, size_t(length));
    tova_std_vhandle_unlock(parser->fPending);
    parser->fPendingLength = size;
    return true;
}

// The content has ended when all of it was read: what the record holds is
// ended (again: an end ended makes nothing). False when memory runs out.
bool EndWide(TTextHTMLParser* parser)
{
    if (!InputExhausted(parser))
        return true;
    const char* text = nullptr;
    const int32_t made = CharSetPieces_End(&parser->fWidePieces, &text);
    return made >= 0 && AddWide(parser, text, made);
}

// Takes up to `want` bytes of a page in a set read converted into the
// pending ones in the set it is read in; false when memory runs out.
bool TakeWide(TTextHTMLParser* parser, int32_t want)
{
    const int32_t charset = parser->fBase.fCharSetState.fCharSet;
    const int32_t target = TextHTMLParser_CharSet(parser);
    TCharSetPieces* pieces = &parser->fWidePieces;
    if (pieces->fSource != charset || pieces->fTarget != target) {
        CharSetPieces_Finalize(pieces);
        CharSetPieces_Initialize(pieces, target, charset);
    }
    auto* raw = static_cast<char*>(tova_std_memory_alloc(want));
    if (raw == nullptr)
        return false;
    const int32_t got = TContentReader_Read(&parser->fBase.fContentReader, raw, want);
    const char* text = nullptr;
    int32_t made = CharSetPieces_Take(pieces, raw, got, &text);
    tova_std_memory_free(raw);
    return made >= 0 && AddWide(parser, text, made) && EndWide(parser);
}

// Takes the next read step of what the content reader has; false when
// memory runs out. One step a call: the content's bytes are in the tank
// already, and a copy of a large page whole would need as much again before
// any of it is parsed. When it read into the pending buffer, the buffer stays
// locked for the step's parse, its address in `out_locked` (else nil): a page
// arriving in small pieces is read into at every step.
bool TakeInput(TTextHTMLParser* parser, char** out_locked)
{
    *out_locked = nullptr;
    TContentReader* reader = &parser->fBase.fContentReader;
    if (!TakeWritten(parser))
        return false;
    const int32_t unread = parser->fPendingLength - parser->fPendingStart;
    if (parser->fPendingStart > 0 && parser->fPendingStart >= unread) {
        // Keep the unread bytes at the front so the buffer does not grow without end.
        auto* buffer = static_cast<char*>(tova_std_vhandle_lock(parser->fPending));
        memmove(buffer, buffer + parser->fPendingStart, size_t(unread));
        tova_std_vhandle_unlock(parser->fPending);
        parser->fPendingStart = 0;
        parser->fPendingLength = unread;
    }
    const int32_t available = parser->fBase.fContent ? TContent_CurrentLength(parser->fBase.fContent) - reader->fInput.fReadPosition : 0;
    const int32_t inserted = reader->fInserted ? reader->fInsertedLength - reader->fInsertedOff : 0;
    int32_t want = available + inserted;
    if (want <= 0)
        return !Wide(parser) || EndWide(parser);
    // Bytes of an open token looked at in place come in whole: the token needs
    // them all before it can end, as when each piece was taken in.
    const int32_t ahead = parser->fOpenAhead - reader->fInput.fReadPosition;
    int32_t step = ahead > 0 && ahead < INT32_MAX - kReadStep ? ahead + kReadStep : kReadStep;
    if (want > step)
        want = step;
    if (Wide(parser))
        return TakeWide(parser, want);
    const int32_t size = parser->fPendingLength + want;
    if (!GrowPending(parser, size, size + size / 2))
        return false;
    auto* buffer = static_cast<char*>(tova_std_vhandle_lock(parser->fPending));
    const int32_t got = TContentReader_Read(reader, buffer + parser->fPendingLength, want);
    parser->fPendingLength += got;
    *out_locked = buffer;
    return true;
}

bool InputExhausted(TTextHTMLParser* parser)
{
    TContent* content = parser->fBase.fContent;
    if (content == nullptr)
        return true;
    const TContentReader* reader = &parser->fBase.fContentReader;
    const bool complete = (TContent_CheckDone(content) & (TOVA_CONTENT_DONE | TOVA_CONTENT_FAILED)) != 0;
    const bool inserted = reader->fInserted && reader->fInsertedOff < reader->fInsertedLength;
    return complete && !inserted && reader->fInput.fReadPosition >= TContent_CurrentLength(content);
}

// Decides the character set before the first byte is parsed; false while it
// has to wait for more of the content.
bool CharSetDecided(TTextHTMLParser* parser)
{
    if (parser->fBase.fCharSetState.fCharSet >= 0)
        return true;
    return TContentParser_SniffCharSet(&parser->fBase, InputExhausted(parser) ? tova_true : tova_false) != 0;
}

bool ScriptRunning(const TTextHTMLParser* parser)
{
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return doc && (doc->fFlag & TOVA_NETDOC_SCRIPT_RUNNING);
}

// Only more of the content gives more to do: all that came was taken in, and
// what the parser holds is parsed, or is the start of a token it could not
// end (`stuck`, the step's parse having used none of it).
bool InputAwaited(TTextHTMLParser* parser, bool stuck)
{
    const TContent* content = parser->fBase.fContent;
    const TContentReader* reader = &parser->fBase.fContentReader;
    if (content == nullptr || parser->fInputEnded || (parser->fFlag & TOVA_HTML_PARSER_FLAG_RESTART) ||
        ScriptRunning(parser) || (parser->fPendingStart < parser->fPendingLength && !stuck))
        return false;
    if (reader->fInserted && reader->fInsertedOff < reader->fInsertedLength)
        return false;
    return reader->fInput.fReadPosition >= TContent_CurrentLength(content);
}

// Whether the token at the front of the unread bytes is the one the last step
// could not end, and nothing has changed around it since.
bool OpenTokenKept(TTextHTMLParser* parser, int32_t unread)
{
    if (parser->fOpenOffset < 0 || parser->fOpenOffset != parser->fContentOffset || parser->fPendingWritten != 0 ||
        parser->fInputEnded || unread < parser->fOpenSeen || parser->fTokenizer.fFlags != parser->fOpenMode ||
        (parser->fFlag & TOVA_HTML_PARSER_FLAG_RESTART) || ScriptRunning(parser))
        return false;
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    return !(doc && (doc->fFlag & (TOVA_NETDOC_SPECULATIVE_PARSE | TOVA_NETDOC_PARTIALPARSE)));
}

// Whether the step may pass over the unread bytes: the open token is kept and
// the tokenizer finds nothing in the bytes come since that its scan stops at.
bool StillOpen(TTextHTMLParser* parser, const char* data, int32_t unread)
{
    if (!OpenTokenKept(parser, unread))
        return false;
    TXXMLOpenStops stops;
    if (!XXMLTokenizer_OpenStops(&parser->fTokenizer, parser->fOpenOffset, data, parser->fOpenScanned, &stops) ||
        !XXMLTokenizer_PassesOver(&stops, data + parser->fOpenSeen, unread - parser->fOpenSeen))
        return false;
    parser->fOpenSeen = unread;
    parser->fOpenStops = stops;
    return true;
}

// The pass over a piece before it is even taken in: when a step has passed over
// the open token's bytes already, nothing is inserted or ending, and the bytes
// come since cannot end it either, they stay in the content for the step that
// takes them in with the byte that ends it. The step's answer is the one the
// pass after taking them in would give: nothing to do before more comes.
bool PassedInPlace(TTextHTMLParser* parser)
{
    TContent* content = parser->fBase.fContent;
    // Only the parser's own parse sets fOpenStops.
    // The bytes of a page taken in as UTF-8 are not those the token's stops know.
    if (parser->fOpenStops.fShape == 0 || content == nullptr || parser->fBase.fCharSetState.fCharSet < 0 || Wide(parser) ||
        parser->fPendingLength - parser->fPendingStart != parser->fOpenSeen ||
        !OpenTokenKept(parser, parser->fOpenSeen) ||
        (TContent_CheckDone(content) & (TOVA_CONTENT_DONE | TOVA_CONTENT_FAILED)))
        return false;
    TContentReader* reader = &parser->fBase.fContentReader;
    if (reader->fInserted && reader->fInsertedOff < reader->fInsertedLength)
        return false;
    int32_t count = 0;
    const char* more = TContentReader_LockAhead(reader, parser->fOpenAhead, &count);
    const bool passes = XXMLTokenizer_PassesOver(&parser->fOpenStops, more, count);
    if (more) {
        TContentReader_UnlockAhead(reader);
        if (passes)
            parser->fOpenAhead = TContent_CurrentLength(content);
    }
    return passes;
}

// After a step over the content's own bytes (`data`, `unread` of them): the
// token it could not end, after the ones it made. With `stops`, what ends that
// token is noted too, so that the next piece can be passed over in place.
void NoteOpenToken(TTextHTMLParser* parser, int32_t result, int32_t consumed, const char* data, int32_t unread,
                   bool stops)
{
    ForgetOpenToken(parser);
    const bool waits = result == TOVA_E_IOSLEEP || (result == TOVA_E_WOULDBLOCK && parser->fTextWaited);
    if (!waits || consumed < 0 || consumed >= unread || parser->fPendingWritten != 0 || parser->fInputEnded)
        return;
    parser->fOpenOffset = parser->fContentOffset + consumed;
    parser->fOpenScanned = unread - consumed;
    parser->fOpenSeen = unread - consumed;
    parser->fOpenMode = parser->fTokenizer.fFlags;
    TXXMLOpenStops open;
    if (stops &&
        XXMLTokenizer_OpenStops(&parser->fTokenizer, parser->fOpenOffset, data + consumed, parser->fOpenScanned, &open))
        parser->fOpenStops = open;
}

// The content input's consumer: parses what arrived; the two-bit state.
int32_t FeedContent(TTextHTMLParser* parser)
{
    if (parser->fClosed)
        return TOVA_NETDOC_STATE_DONE;
    // The character set waits for more of the content only while more can come.
    if (!CharSetDecided(parser))
        return InputExhausted(parser) ? TOVA_NETDOC_STATE_MORE : TOVA_NETDOC_STATE_WAITING;
    if (PassedInPlace(parser))
        return TOVA_NETDOC_STATE_WAITING;
    char* locked = nullptr;
    if (!TakeInput(parser, &locked)) {
        TTextHTMLParser_DoCloseAll(parser);
        parser->fClosed = tova_true;
        return TOVA_NETDOC_STATE_FAILED;
    }
    parser->fInputEnded = InputExhausted(parser) ? tova_true : tova_false;
    const int32_t unread = parser->fPendingLength - parser->fPendingStart;
    int32_t consumed = 0;
    if (locked && unread <= 0 && !parser->fInputEnded) {
        tova_std_vhandle_unlock(parser->fPending);
        locked = nullptr;
    }
    if (unread > 0 || parser->fInputEnded) {
        if (!locked && parser->fPending)
            locked = static_cast<char*>(tova_std_vhandle_lock(parser->fPending));
        const char* buffer = locked ? locked : "";
        const char* data = buffer + parser->fPendingStart;
        const int32_t written = parser->fPendingWritten < unread ? parser->fPendingWritten : unread;
        // A parse of one more byte or a few of a long token costs far more than
        // looking at them: a page arriving in small pieces is not parsed again
        // for each piece that cannot end the token.
        const bool own_parse = parser->fBase.fClass && parser->fBase.fClass->fParse == ClassParse &&
                               !(parser->fBase.fOutline && parser->fBase.fOutline->fCharSet < 0);
        const bool pass = own_parse && StillOpen(parser, data, unread);
        const int32_t result = pass ? TOVA_E_IOSLEEP
                                    : TContentParser_Parse(&parser->fBase, data, unread, data + written,
                                                           TextHTMLParser_CharSet(parser), tova_false, &consumed);
        if (!pass)
            NoteOpenToken(parser, result, consumed, data, unread, own_parse);
        if (parser->fPending)
            tova_std_vhandle_unlock(parser->fPending);
        if (result == TOVA_E_NOMEM || result == TOVA_E_GENERIC) {
            TTextHTMLParser_DoCloseAll(parser);
            parser->fClosed = tova_true;
            return TOVA_NETDOC_STATE_FAILED;
        }
        if (parser->fFlag & TOVA_HTML_PARSER_FLAG_RESTART)
            return TOVA_NETDOC_STATE_MORE;
        if (consumed > 0) {
            const int32_t from_script = consumed < parser->fPendingWritten ? consumed : parser->fPendingWritten;
            parser->fPendingWritten -= from_script;
            parser->fPendingStart += consumed;
            parser->fContentOffset += consumed - from_script;
        }
    }
    if (!TextHTMLParser_CheckSpeculation(parser)) {
        TTextHTMLParser_DoCloseAll(parser);
        parser->fClosed = tova_true;
        return TOVA_NETDOC_STATE_FAILED;
    }
    const bool all_consumed = parser->fPendingStart >= parser->fPendingLength;
    const TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    const bool speculative = doc && (doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE);
    if (parser->fInputEnded && all_consumed && !(parser->fFlag & TOVA_HTML_PARSER_FLAG_RESTART) &&
        !ScriptRunning(parser) && !speculative) {
        if (parser->fRewindOffset >= 0) {
            if (TNetDoc* d = TextHTMLParser_NetDoc(parser))
                d->fFlag |= TOVA_NETDOC_REWIND;
            return TOVA_NETDOC_STATE_MORE;
        }
        TTextHTMLParser_DoCloseAll(parser);
        parser->fClosed = tova_true;
        return TOVA_NETDOC_STATE_DONE;
    }
    return InputAwaited(parser, consumed <= 0) ? TOVA_NETDOC_STATE_WAITING : TOVA_NETDOC_STATE_MORE;
}

int32_t ClassProgress(TContentParser* self) { return FeedContent(TextHTMLParser_From(self)); }

// ---- Start, end, restart --------------------------------------------------------------------

void ResetFields(TTextHTMLParser* parser)
{
    parser->fFlag = 0;
    parser->fRawTextToken = -1;
    parser->fTableNests = 0;
    parser->fPreNests = 0;
    parser->fFormPix = tova_pix_nil;
    parser->fPartialRoot = tova_pix_nil;
    parser->fScriptStatePix = tova_pix_nil;
    parser->fSpeculationMarker = tova_pix_nil;
    ForgetOpenToken(parser);
    parser->fTextWaited = tova_false;
    parser->fWideSkip = 0;
}

// The response's Content-Language is the document's language until a meta element names another.
bool TakeResponseLanguage(TTextHTMLParser* parser, TContent* content)
{
    TContentSpec* spec = content ? TContent_Spec(content) : nullptr;
    int32_t offset = 0, length = 0;
    if (!spec || !TContentSpec_FindHTTPHeader(spec, "Content-Language", 16, &offset, &length))
        return true;
    TovaLocked<const char, TString> header(spec->fCoreSpec->fHeader);
    return HTMLHead_SetLanguage(Outline(parser), header.get() + offset, length) != tova_false;
}

// Steps of the start that a restart repeats: the document's language, the
// tree's root and progress position.
bool StartDocument(TTextHTMLParser* parser, TContent* content)
{
    if (!TakeResponseLanguage(parser, content))
        return false;
    TPageOutline* outline = Outline(parser);
    const tova_pix root = TPageOutline_Reset(outline, 10);
    if (root == tova_pix_nil)
        return false;
    outline->fSourceOffset = 0;
    parser->fWriterPix = root;
    TextHTMLParser_RecountOpen(parser);
    SetProgressPosition(parser, root, TOVA_UP);
    parser->fStartedScripts = 0;
    parser->fLineBase = 0;
    parser->fRewindOffset = -1;
    parser->fTitleEndAbsentFrom = -1;
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_TREEREADY;
    return true;
}

tova_bool ClassStart(TContentParser* self, const TContentParserClass* base_cls, TContent* content, void* netdoc,
                     TPageOutline*, tova_bool)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    const auto* cls = reinterpret_cast<const THTMLParserClass*>(base_cls);
    auto* doc = static_cast<TNetDoc*>(netdoc);
    ResetFields(parser);
    CharSetPieces_Initialize(&parser->fWidePieces, -1, -1);
    parser->fStepNaming = nullptr;
    parser->fStepNamingKnown = tova_false;
    parser->fNamespaces = nullptr;
    parser->fPending = tova_vhandle_nil;
    parser->fPendingSize = 0;
    parser->fPendingStart = parser->fPendingLength = 0;
    parser->fPendingWritten = 0;
    parser->fContentOffset = 0;
    parser->fInputEnded = tova_false;
    parser->fClosed = tova_false;
    parser->fLineMark = nullptr;
    if (doc)
        doc->fFlag |= TOVA_NETDOC_HTML_TREE;
    const int32_t type = TContent_ContentType(content);
    const bool xml_type = cls->fBase.fMIMEInfo && type != TOVA_MIMEID_WAP_XHTML &&
                          MIMEInfo_IDTestFlags(cls->fBase.fMIMEInfo, type, TOVA_MIMEFLAG_XML) != 0;
    if (xml_type) {
        if (cls->fFlags & TOVA_HTML_CLASS_XHTML)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_IS_XHTML;
        if (cls->fFlags & TOVA_HTML_CLASS_NAMESPACES)
            parser->fFlag |= TOVA_HTML_PARSER_FLAG_NAMESPACES;
    } else if (TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_NAMESPACES) {
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_NAMESPACES;
    }
    const bool xhtml = (parser->fFlag & TOVA_HTML_PARSER_FLAG_IS_XHTML) != 0;
    if (!TTokenizer_Init(&parser->fTokenizer.fBase, &cls->fTokenizerClass->fBase))
        return tova_false;
    parser->fTokenizer.fRawDetect = 0;
    if (xhtml)
        parser->fTokenizer.fFlags |= TOVA_XXML_F_STRICT;
    TReaderHandler_Init(&parser->fHandler.fBase, &cls->fHandlerClass);
    parser->fHandler.fParser = parser;
    TReader_Init(&parser->fReader, &parser->fTokenizer.fBase, &parser->fHandler.fBase, parser);
    TReaderInput_Initialize(&parser->fInput, "", 0, -1, tova_false);
    parser->fTag.fEntries = nullptr;
    parser->fTag.fParser = parser;
    TMarkupTag_Reset(&parser->fTag);
    parser->fCurrentMLInfo = DefaultInfo(parser);
    ApplyDocMode(parser, xhtml ? 2 : 0);
    if (cls->fFlags & TOVA_HTML_CLASS_SPECULATIVE)
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_SPECULATIVE;
    if (doc) {
        if (!xhtml) {
            doc->fFlag |= TOVA_NETDOC_DOCWRITE_SUPPORTED;
        } else if (cls->fFlags & TOVA_HTML_CLASS_XHTML_WRITE) {
            doc->fFlag |= TOVA_NETDOC_DOCWRITE_SUPPORTED;
            parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_SPECULATIVE;
        } else {
            doc->fFlag &= ~TOVA_NETDOC_DOCWRITE_SUPPORTED;
        }
    }
    if ((TextHTMLParser_PaneOption(parser, 2) & TOVA_PANE_OPT2_FRAMES_OFF) ||
        (TextHTMLParser_FrameOptions(parser) & TOVA_BROWSER_FRAMES_FLATTEN))
        parser->fFlag |= TOVA_HTML_PARSER_FLAG_WITHOUT_FRAME;
    if (!StartDocument(parser, content)) {
        TMarkupTag_Reset(&parser->fTag);
        return tova_false;
    }
    if (cls->fBase.fReset)
        cls->fBase.fReset(self);
    if (doc && !TNetDoc_BeginMetainfo(doc)) {
        TMarkupTag_Reset(&parser->fTag);
        return tova_false;
    }
    if ((cls->fFlags & TOVA_HTML_CLASS_OLDER_TREE) && !OpenHTMLAndHead(parser)) {
        TMarkupTag_Reset(&parser->fTag);
        return tova_false;
    }
    return tova_true;
}

void EndCommon(TTextHTMLParser* parser)
{
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_RESTART;
    parser->fRewindOffset = -1;
    TMarkupTag_Reset(&parser->fTag);
    DropAllDeclarations(parser);
    FreePending(parser);
}

// The parser leaves its document: the script state a speculative undo would
// return to goes with it (its record goes with the document's tree).
void ClassTidy(TContentParser* self)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    EndCommon(parser);
    parser->fScriptStatePix = tova_pix_nil;
}

// Stopping the document closes the tree with what was read.
void ClassFinish(TContentParser* self)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_RESTART;
    parser->fRewindOffset = -1;
    if (TNetDoc* doc = TextHTMLParser_NetDoc(parser))
        TNetDoc_ClearScripts(doc);
    // What was passed over speculatively stays as read: nothing hides it any more.
    TextHTMLParser_EndSpeculation(parser);
    if (!parser->fClosed) {
        TTextHTMLParser_DoCloseAll(parser);
        parser->fClosed = tova_true;
    }
}

void ClassStop(TContentParser* self) { EndCommon(TextHTMLParser_From(self)); }

const TxxMLSchemaEntry* ClassMLInfo(TContentParser* self, int32_t ml, const TxxMLSchemaEntry* entry)
{
    if (ml == TOVA_xxML_DEFAULT || ml == TOVA_xxML_HTML || ml == TOVA_xxML_XHTML) {
        const TContentParserClass* cls = self->fClass;
        return cls && cls->fSchema ? TxxMLSchema_FindEntry(cls->fSchema, nullptr, TOVA_xxML_HTML, TOVA_xxMLSCHEMA_FIND_KEY)
                                   : nullptr;
    }
    return entry;
}

int32_t ClassCreateElement(TContentParser* self, const char* name, int32_t length, uint32_t, tova_pix* out_item)
{
    *out_item = tova_pix_nil;
    if (name == nullptr || length <= 0)
        return TOVA_E_INVAL;
    const THTMLElementInfo* element = LookupElement(TextHTMLParser_From(self), name, length);
    if (element == nullptr)
        return TOVA_E_INVAL;
    TPageOutline* outline = self->fOutline;
    const bool unknown = element->fToken.fID < 0;
    const tova_pix item =
        TPageOutline_NewHTMLElement(outline, element, unknown ? name : nullptr, unknown ? length : 0, tova_pix_nil, -1);
    if (item == tova_pix_nil)
        return TOVA_E_NOMEM;
    TTree_ChainChildBefore(&outline->fTree, outline->fUnchainRoot, tova_pix_nil, item);
    *out_item = item;
    return 0;
}

// Rewind: the restart after a charset switch, or the re-read after a title that
// the input left open.
int32_t ClassRewind(TContentParser* self)
{
    TTextHTMLParser* parser = TextHTMLParser_From(self);
    TNetDoc* doc = TextHTMLParser_NetDoc(parser);
    TPageOutline* outline = Outline(parser);
    if (parser->fFlag & TOVA_HTML_PARSER_FLAG_RESTART) {
        parser->fFlag &= ~TOVA_HTML_PARSER_FLAG_RESTART;
        TextHTMLParser_EndSpeculation(parser);
        if (doc)
            TNetDoc_ClearScripts(doc);
        TPageDepot_NotifyPaneReset(TextHTMLParser_Observers(parser), TextHTMLParser_Pane(parser), 0);
        if (doc)
            TNetDoc_EndMetainfo(doc);
        DropAllDeclarations(parser);
        HTMLHead_ForgetTree(parser);
        if (!TPageOutline_Reinitialize(outline))
            return TOVA_E_NOMEM;
        const uint32_t kept = parser->fFlag & (TOVA_HTML_PARSER_FLAG_CHARSETFIXED | TOVA_HTML_PARSER_FLAG_HASBASE |
                                               TOVA_HTML_PARSER_FLAG_IS_XHTML | TOVA_HTML_PARSER_FLAG_NAMESPACES);
        ResetFields(parser);
        parser->fFlag = kept;
        TextHTMLParser_SetRawKind(parser, 0, -1);
        ApplyDocMode(parser, (kept & TOVA_HTML_PARSER_FLAG_IS_XHTML) ? 2 : 0);
        if (!StartDocument(parser, parser->fBase.fContent))
            return TOVA_E_NOMEM;
        if (TBrowserPane* pane = TextHTMLParser_Pane(parser))
            TBrowserPane_SetTitle(pane, nullptr, 0, -1);
        TextHTMLParser_ReadAgainFrom(parser, 0);
        return 0;
    }
    // While speculating, a rewind is asked only to undo what was read past the
    // started script (an open title's rewind waits for the speculation's end):
    // a title the speculative part left open goes with the rest of that part.
    if (doc && (doc->fFlag & TOVA_NETDOC_SPECULATIVE_PARSE))
        return TextHTMLParser_UndoSpeculation(parser);
    if (parser->fRewindOffset < 0)
        return TOVA_E_GENERIC;
    // An unterminated title: its text is dropped and what followed its start tag
    // is read again as markup.
    const int32_t offset = parser->fRewindOffset;
    parser->fRewindOffset = -1;
    parser->fTitleEndAbsentFrom = offset;
    tovaDebugPrintfPeer("[Trace] %s:%d\n", "tova_html_parser", __LINE__);
    const tova_pix title = parser->fWriterPix;
    TOVA_ASSERT(TPageOutline_HTMLToken(outline, title) == TOVA_HTML_TAG_TITLE);
    TextHTMLParser_WillChange(parser);
    for (tova_pix child = TTree_FirstChild(&outline->fTree, title); child;) {
        const tova_pix next = TTree_Next(&outline->fTree, child);
        TPageOutline_DeleteItem(outline, child);
        child = next;
    }
    HTMLHead_TitleEnd(parser, title);
    TTextHTMLParser_Close(parser, 1);
    TextHTMLParser_ReadAgainFrom(parser, offset);
    return 0;
}

}  // namespace

void TextHTMLParser_ReadAgainFrom(TTextHTMLParser* parser, int32_t offset)
{
    FreePending(parser);
    parser->fContentOffset = offset;
    Outline(parser)->fSourceOffset = offset;
    parser->fInputEnded = tova_false;
    // The offsets of a page taken in as UTF-8 are not those of its bytes.
    const bool wide = Wide(parser);
    parser->fWideSkip = wide ? offset : 0;
    parser->fBase.fContentReader.fInput.fReadPosition = wide ? 0 : offset;
}

void TextHTMLParser_PreStart(TContentParser* self)
{
    TCDataFormatter* formatter = &self->fFormatter;
    formatter->fResolveHook = TCDataFormatter_HTMLEntityHook;
    for (uint32_t& flags : formatter->fFlags)
        flags |= TOVA_CDATA_CP1252;
}

void TextHTMLParser_Initialize(THTMLParserClass* cls, const TXXMLTokenizerClass* tokenizer_class, void* url_module,
                               const TCDataFormatterClass* formatter_class,
                               const TContentSnifferConfig* sniffer_config, const TxxMLSchema* schema,
                               int32_t* time_slice_pref)
{
    memset(cls, 0, sizeof(*cls));
    TContentParserClass_Init(&cls->fBase, url_module, formatter_class, sniffer_config, schema, time_slice_pref);
    cls->fBase.fStart = ClassStart;
    cls->fBase.fParse = ClassParse;
    cls->fBase.fUnbind = ClassTidy;
    cls->fBase.fProgress = ClassProgress;
    cls->fBase.fStop = ClassFinish;
    cls->fBase.fSuspend = ClassStop;
    cls->fBase.fRewind = ClassRewind;
    cls->fBase.fPreStart = TextHTMLParser_PreStart;
    cls->fBase.fMLInfo = ClassMLInfo;
    cls->fBase.fCreateElement = ClassCreateElement;
    cls->fBase.fScriptSource = HTMLHead_ScriptSource;
    cls->fTokenizerClass = tokenizer_class;
    TReaderHandlerClass_Init(&cls->fHandlerClass, HandleToken);
    cls->fFlags = TOVA_HTML_CLASS_XHTML_WRITE;
    TextHTMLParser_InitializeRange(cls);
}

void TextHTMLParser_Finalize(THTMLParserClass* cls) { TReaderHandlerClass_Finalize(&cls->fHandlerClass); }
