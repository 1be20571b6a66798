// The plain-text content parser. The reader input always covers the whole
// content from its first byte and keeps its own position, so every write
// goes on where the last one stopped; the text is never copied but into the
// document's text buffer.
#include "tova/libwww/netdoc/tova_parser_plastictext.h"

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/i18n/tova_charset_japanese.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/netdoc/tova_html_elements.h"

namespace tova2 {

namespace {

// The outline's bit 1: the document is complete.
constexpr uint32_t kOutlineComplete = 0x2;

// This cast and ClassOf's rely on the base record being at the very start of the parser and of its
// class.
TPlasticTextParser* Self(TContentParser* parser) { return reinterpret_cast<TPlasticTextParser*>(parser); }

const TPlasticTextParserClass* ClassOf(const TPlasticTextParser* self)
{
    return reinterpret_cast<const TPlasticTextParserClass*>(self->fBase.fClass);
}

TTree* TreeOf(TPlasticTextParser* self) { return &self->fBase.fOutline->fTree; }

tova_pix Root(TPlasticTextParser* self) { return TreeOf(self)->fRootPix; }

// Sets the outline's writer position just behind a finished item. An open flag of 1, as
// OpenElement sets it, means inside the item instead.
void PlaceWriterAfter(TPlasticTextParser* self, tova_pix item)
{
    self->fBase.fOutline->fReadable = item;
    self->fBase.fOutline->fReadableOpen = 0;
}

// Adds the element as the last child of the current one and makes it current. On failure the
// attribute list still belongs to the caller, who must tidy it. A position of -1 is used for
// elements with no place in the source text.
tova_bool OpenElement(TPlasticTextParser* self, const char* name, tova_pix attrs, int32_t position)
{
    const TElementInfo* info = HTMLElementInfo_Find(name, int32_t(tova_strlen(name)));
    TOVA_ASSERT(info != nullptr);
    if (info == nullptr)
        return tova_false;
    TAttrName element;
    if (!TAttrName_InitKnown(&element, cTova_LangHTML, &info->fToken))
        return tova_false;
    const tova_pix pix = TPageOutline_MakeElement(self->fBase.fOutline, &element, attrs, position);
    // The name is needed only for making the element, so it is tidied before the result is tested,
    // on success and failure alike.
    TAttrName_Tidy(&element);
    if (!pix)
        return tova_false;
    TTree* tree = TreeOf(self);
    TTree_ChainChildAfter(tree, self->fCurrentElement, TTree_LastChild(tree, self->fCurrentElement), pix);
    self->fCurrentElement = pix;
    self->fBase.fOutline->fReadable = pix;
    self->fBase.fOutline->fReadableOpen = 1;
    return tova_true;
}

void CloseElement(TPlasticTextParser* self)
{
    const tova_pix item = self->fCurrentElement;
    const tova_pix parent = TTree_Parent(TreeOf(self), item);
    // The root has no parent, so closing it does nothing and the current element never becomes
    // nil.
    if (!parent)
        return;
    PlaceWriterAfter(self, item);
    self->fCurrentElement = parent;
}

// Climbs from the current element to the root, closing each on the way. It does nothing if set-up
// never got as far as a root, and a second call just finds the root again.
void CloseAll(TPlasticTextParser* self)
{
    if (!self->fBase.fOutline || !self->fCurrentElement)
        return;
    while (self->fCurrentElement != Root(self))
        CloseElement(self);
    PlaceWriterAfter(self, Root(self));
}

// Builds html with an empty head, then body and pre. Only head is closed: html, body and pre stay
// open, so the text and links that follow land inside pre.
tova_bool BuildSkeleton(TPlasticTextParser* self)
{
    self->fCurrentElement = TPageOutline_RootForWriting(self->fBase.fOutline, 0);
    if (!self->fCurrentElement)
        return tova_false;
    if (!OpenElement(self, "html", tova_pix_nil, -1) || !OpenElement(self, "head", tova_pix_nil, -1))
        return tova_false;
    CloseElement(self);
    return OpenElement(self, "body", tova_pix_nil, -1) && OpenElement(self, "pre", tova_pix_nil, -1);
}

// Returns 0 or, when no text item could be made, 3. Empty text succeeds without adding an item.
int32_t AppendText(TPlasticTextParser* self, const char* text, int32_t length)
{
    if (length <= 0)
        return 0;
    const tova_pix item =
        TPageOutline_AddText(self->fBase.fOutline, self->fCurrentElement, text, length, tova_true, tova_false);
    if (!item)
        return 3;
    self->fBase.fOutline->fReadable = item;
    self->fBase.fOutline->fReadableOpen = 1;
    return 0;
}

int32_t SourceOffset(TPlasticTextParser* self, const TReaderToken* token)
{
    // The token must point into the reader's input for the subtraction to hold. With 1000
    // consumed, a base offset of 0 and a token 25 bytes in, the position is 1025.
    return self->fBase.fOutline->fConsumed + self->fInput.fBaseOffset + int32_t(token->fWhole.s - self->fInput.fData);
}

// Puts the token's text inside an anchor to url. Once fMaxLinks anchors exist, further tokens
// still show their text, but as plain text.
int32_t MakeLink(TPlasticTextParser* self, const char* url, int32_t url_length, const TReaderToken* token)
{
    TOVA_ASSERT_MSG(self->fBase.fExternalParsingContents == 0, "self->fBase.fExternalParsingContents == 0");
    tova_bool linked = tova_false;
    if (self->fLinkCount < self->fMaxLinks) {
        TPageOutline* outline = self->fBase.fOutline;
        const tova_pix list = TAttrList_New(outline, 1);
        if (!list)
            return 3;
        const TToken* href = HTMLAttributeInfo_Find("href", 4);
        if (!TAttrList_AppendHTML(list, outline, href, url, url_length)) {
            // Until an element takes the list it is owned here, so both failure paths must release
            // it.
            TAttrList_Tidy(outline, list);
            return 3;
        }
        if (!OpenElement(self, "a", list, SourceOffset(self, token))) {
            TAttrList_Tidy(outline, list);
            return 3;
        }
        ++self->fLinkCount;
        linked = tova_true;
    }
    // The text shown is the token as written, not url, which may have a prefix or narrowed
    // characters.
    const int32_t r = AppendText(self, token->fWhole.s, token->fWhole.len);
    // The anchor is closed even when adding the text failed, so the current element is again the
    // one from before the call.
    if (linked)
        CloseElement(self);
    return r;
}

tova_bool StartsWithIgnoreCase(const char* text, int32_t length, const char* prefix)
{
    const int32_t n = int32_t(tova_strlen(prefix));
    if (length < n)
        return tova_false;
    for (int32_t i = 0; i < n; ++i) {
        // Only the text is lowered, so prefixes must be given in lower case.
        if (::tova_tolower(uint8_t(text[i])) != uint8_t(prefix[i]))
            return tova_false;
    }
    return tova_true;
}

// The link of a token: `prefix` put before its text unless one of `kept` starts it.
int32_t LinkWithPrefix(TPlasticTextParser* self, const char* text, int32_t length, const TReaderToken* token,
                       const char* prefix, const char* const* kept, int32_t kept_count)
{
    // An address that already has its scheme, in any case, is used as it is: TEL:123 gets no
    // second prefix.
    for (int32_t i = 0; i < kept_count; ++i) {
        if (StartsWithIgnoreCase(text, length, kept[i]))
            return MakeLink(self, text, length, token);
    }
    const int32_t n = int32_t(tova_strlen(prefix));
    char* url = static_cast<char*>(tova_std_memory_alloc(n + length + 1));
    if (url == nullptr)
        return 3;
    tova_mem_copy(url, prefix, n);
    tova_mem_copy(url + n, text, length);
    const int32_t r = MakeLink(self, url, n + length, token);
    tova_std_memory_free(url);
    return r;
}

int32_t HandleText(TPlasticTextParser* self, const TReaderToken* token)
{
    return AppendText(self, token->fWhole.s, token->fWhole.len);
}

int32_t HandleWeb(TPlasticTextParser* self, const TReaderToken* token)
{
    return MakeLink(self, token->fWhole.s, token->fWhole.len, token);
}

// In Shift-JIS and EUC-JP, digits may be written full-width, so the address is narrowed first. The
// original token is still passed on, which keeps the visible text as written.
int32_t HandlePhone(TPlasticTextParser* self, const TReaderToken* token)
{
    static const char* const kKept[] = {"tel:", "tel-av:"};
    const int32_t charset = self->fBase.fOutline->fCharSet;
    if (charset != TOVA_CHARSET_SHIFT_JIS && charset != TOVA_CHARSET_EUC_JP)
        return LinkWithPrefix(self, token->fWhole.s, token->fWhole.len, token, "tel:", kKept, 2);
    int32_t used = token->fWhole.len;
    // The first call has no target and only tells the size needed; the second one writes. The
    // length goes in by address, so it is set again between the two.
    const int32_t needed = CharSet_ToHalfWidth(nullptr, token->fWhole.s, &used, charset);
    char* narrow = static_cast<char*>(tova_std_memory_alloc(needed + 1));
    if (narrow == nullptr)
        return 3;
    used = token->fWhole.len;
    const int32_t n = CharSet_ToHalfWidth(narrow, token->fWhole.s, &used, charset);
    const int32_t r = LinkWithPrefix(self, narrow, n, token, "tel:", kKept, 2);
    tova_std_memory_free(narrow);
    return r;
}

int32_t HandleMail(TPlasticTextParser* self, const TReaderToken* token)
{
    static const char* const kKept[] = {"mailto:"};
    return LinkWithPrefix(self, token->fWhole.s, token->fWhole.len, token, "mailto:", kKept, 1);
}

// Finds the handler by token id. A nonzero result from a handler is reported as out of memory; a
// token with no handler counts as taken and leaves nothing in the document.
int32_t SinkToken(TTokenSink* sink, TReaderToken* token, void* user_data)
{
    const auto* table = reinterpret_cast<const TPlasticTextHandlerTable*>(sink->fProcs);
    auto* self = static_cast<TPlasticTextParser*>(user_data);
    for (int32_t i = 0; i < table->fCount; ++i) {
        if (table->fEntries[i].fID == token->fID)
            return table->fEntries[i].fHandler(self, token) == 0 ? TOVA_SINK_TAKEN : TOVA_SINK_NOMEM;
    }
    return TOVA_SINK_TAKEN;
}

// A non-nil class marks a live tokenizer. Clearing it lets this run again without harm, which
// matters because it serves as both the end and the reset proc.
void PlasticTextTidy(TContentParser* parser)
{
    TPlasticTextParser* self = Self(parser);
    if (self->fTokenizer.fBase.fBase.fClass)
        TTokenizer_CallTidy(&self->fTokenizer.fBase.fBase);
    self->fTokenizer.fBase.fBase.fClass = nullptr;
}

tova_bool PlasticTextInitialize(TContentParser* parser, TContent*, TNetDoc*, TPageOutline*)
{
    TPlasticTextParser* self = Self(parser);
    const TPlasticTextParserClass* cls = ClassOf(self);
    self->fFlags = 0;
    self->fMaxLinks = cls->fMaxLinks;
    self->fLinkCount = 0;
    self->fCharSetsSet = tova_false;
    self->fTokenizer = TPlainTextTokenizer{};
    // On failure the class is cleared, so a later tidy does not touch a tokenizer that was never
    // set up.
    if (!TTokenizer_Initialize(&self->fTokenizer.fBase.fBase, &cls->fTokenizer.fBase.fBase)) {
        self->fTokenizer.fBase.fBase.fClass = nullptr;
        return tova_false;
    }
    self->fSink.fProcs = &cls->fHandlers.fProcs;
    TReader_Initialize(&self->fReader, &self->fTokenizer.fBase.fBase, &self->fSink, self);
    // Nil data tells the first write to set the input up instead of extending it.
    TReaderInput_Setup(&self->fInput, nullptr, 0, -1, tova_false);
    self->fBase.fReader.fPosition = 0;
    if (!parser->fOutline || !BuildSkeleton(self)) {
        PlasticTextTidy(parser);
        return tova_false;
    }
    return tova_true;
}

// Returns 0 when the reader wants more, the whole input length at the end, and -1 on failure. The
// reason is left in fFlags, where TPlasticTextParser_Data looks for it.
int32_t PlasticTextWrite(TContentParser* parser, const char* data, int32_t length, int32_t charset, tova_bool eof)
{
    TPlasticTextParser* self = Self(parser);
    const int32_t slice = ClassOf(self)->fTimeSlice;
    // A negative slice means no limits, given as 0. A slice of 100 allows 50 for collecting and
    // 100 in total.
    self->fTokenizer.fBase.fCollectLimit = slice < 0 ? 0 : slice / 2;
    self->fTokenizer.fBase.fTotalLimit = slice < 0 ? 0 : slice;
    // Setting up again would lose the reader's place, so later writes only extend the input to the
    // new data and length.
    if (self->fInput.fData == nullptr)
        TReaderInput_Setup(&self->fInput, data, length, charset, eof);
    else
        TReaderInput_Extend(&self->fInput, data, length, eof);
    self->fInput.fCharSet = charset;
    switch (TReader_ReadInput(&self->fReader, &self->fInput, slice)) {
    case TOVA_READER_CONSUMED:
        return 0;
    case TOVA_READER_END:
        self->fFlags |= TOVA_PLASTICTEXT_F_COMPLETE;
        return self->fInput.fLength;
    case TOVA_READER_NOMEM:
        self->fFlags |= TOVA_PLASTICTEXT_F_NOMEM;
        return -1;
    default:
        self->fFlags |= TOVA_PLASTICTEXT_F_ERROR;
        return -1;
    }
}

int32_t PlasticTextStep(TContentParser* parser)
{
    TContent* content = parser->fContent;
    // No content gives the same result, 3, as a failed parse.
    if (content == nullptr)
        return 3;
    const char* bytes = nullptr;
    int32_t length = 0;
    (void)TContentCoreSpec_LockBody(content->fSpec->fCore, &bytes, &length);
    // The body stays locked during the whole call, since the reader works directly on these bytes.
    const int32_t result = TPlasticTextParser_Data(Self(parser), bytes, length, parser->fCharSetState.fCurrent,
                                                   TContent_CheckDone(content));
    TContentCoreSpec_UnlockBody(content->fSpec->fCore);
    return result;
}

// Ends the document early: open elements are closed and the flag makes later calls of
// TPlasticTextParser_Data return 1 at once. The outline's complete bit is not set here.
void PlasticTextStop(TContentParser* parser)
{
    TPlasticTextParser* self = Self(parser);
    CloseAll(self);
    self->fFlags |= TOVA_PLASTICTEXT_F_COMPLETE;
}

}  // namespace

// Returns 0 while more data is wanted, 1 when the document is complete and 3 on failure. Both end
// states last: later calls repeat the result without reading. Each call must pass the content from
// its first byte, not just the new part.
int32_t TPlasticTextParser_Data(TPlasticTextParser* self, const char* data, int32_t length, int32_t charset,
                                tova_bool eof)
{
    if (self->fFlags & TOVA_PLASTICTEXT_F_COMPLETE)
        return 1;
    if (self->fFlags & (TOVA_PLASTICTEXT_F_NOMEM | TOVA_PLASTICTEXT_F_ERROR))
        return 3;
    // Done once, before the first write can add text to the outline.
    if (!self->fCharSetsSet) {
        TContentParser_SetDocumentCharSets(&self->fBase);
        self->fCharSetsSet = tova_true;
    }
    if (TContentParser_Write(&self->fBase, data, length, charset, eof) < 0)
        return 3;
    if (self->fFlags & TOVA_PLASTICTEXT_F_COMPLETE) {
        // The elements are closed before the outline is marked complete, so a reader that sees the
        // bit finds the writer back at the root.
        CloseAll(self);
        self->fBase.fOutline->fFlag |= kOutlineComplete;
        return 1;
    }
    return 0;
}

tova_bool PlasticTextParser_Initialize(TPlasticTextParserClass* cls, const TXXMLLanguage* ml_entry,
                                       TXXMLSchema* registry)
{
    // The base setup goes first, so that the procs assigned below are the ones that stay.
    ContentParserClass_Setup(&cls->fBase, 0, 0, ml_entry, registry);
    cls->fBase.fInitialize = PlasticTextInitialize;
    cls->fBase.fWrite = PlasticTextWrite;
    cls->fBase.fStep = PlasticTextStep;
    cls->fBase.fStop = PlasticTextStop;
    cls->fBase.fEnd = PlasticTextTidy;
    cls->fBase.fReset = PlasticTextTidy;
    cls->fBase.fCreateElement = nullptr;
    // The defaults set practically no limit on links and none on time. Each parser copies the link
    // limit when it is initialized but reads the time slice at every write.
    cls->fMaxLinks = 0x7FFFFFFF;
    cls->fTimeSlice = -1;
    if (!PlainTextTokenizer_Initialize(&cls->fTokenizer))
        return tova_false;
    cls->fHandlers.fProcs.fToken = SinkToken;
    static const TPlasticTextHandlerEntry kHandlers[] = {
        {TOVA_PLASTICTEXT_TOKEN_TEXT, HandleText},
        {TOVA_PLASTICTEXT_TOKEN_WEB, HandleWeb},
        {TOVA_PLASTICTEXT_TOKEN_PHONE, HandlePhone},
        {TOVA_PLASTICTEXT_TOKEN_MAIL, HandleMail},
    };
    cls->fHandlers.fCount = 0;
    // The entries are copied into the class, so a class can have its own handlers changed without
    // touching the shared table.
    for (const TPlasticTextHandlerEntry& entry : kHandlers)
        cls->fHandlers.fEntries[cls->fHandlers.fCount++] = entry;
    return tova_true;
}

void PlasticTextParser_Finalize(TPlasticTextParserClass* cls)
{
    PlainTextTokenizer_Finalize(&cls->fTokenizer);
    // With a count of 0, SinkToken finds no handler and drops whatever tokens still arrive.
    cls->fHandlers.fCount = 0;
}

}  // namespace tova2
