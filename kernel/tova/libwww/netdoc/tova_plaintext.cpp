// Plain-text parser: text tokens and recognised links under one `pre`.
#include "tova/libwww/netdoc/tova_plaintext.h"

#include "tova/libtova/i18n/tova_i18n_japanese.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tova_charset_ids.h"
#include "tova/libwww/netdoc/tova_html_tables.h"

namespace {

// What a token handler gives back to the reader. The handlers here fail with kNoMem only, since
// adding text or a link can fail just by returning false; kError comes from Dispatch alone, for a
// table entry without a procedure.
enum : int32_t { kOK = 0, kNoMem = 3, kError = 4 };
// Serves twice: the first size of the parser's source buffer and the size of one read in
// ClassProgress.
constexpr int32_t kChunk = 4096;
constexpr int32_t kDocKind = 10;

// The plain-text tokenizer: the parallel tokenizer and its token.
struct TPlainTextTokenizer {
    // Must stay the first member: the class procedures receive a TTokenizer pointer and cast it to
    // this struct and to TParallelTokenizer alike.
    TParallelTokenizer fPara;
    TReaderToken fToken;
};

TPlainTextParser* ParserOf(TContentParser* self) { return reinterpret_cast<TPlainTextParser*>(self); }
const TPlainTextParserClass* ClassOf(const TPlainTextParser* p)
{
    return reinterpret_cast<const TPlainTextParserClass*>(p->fBase.fClass);
}
TPageOutline* Outline(TPlainTextParser* p) { return p->fBase.fOutline; }

int32_t CharSet(TPlainTextParser* p)
{
    // A negative set means none is decided yet; the set worked out from the parser's charset state
    // then stands in.
    const int32_t charset = p->fBase.fCharSetState.fCharSet;
    return charset >= 0 ? charset : TCharSetState_ArchCharSet(&p->fBase.fCharSetState);
}

// Whether the text is converted before it is read: a wide set's is made
// UTF-8, and ISO-2022-JP's, whose runs use ASCII's bytes, Shift_JIS.
bool ReadConverted(TPlainTextParser* p)
{
    const int32_t charset = p->fBase.fCharSetState.fCharSet;
    return CharSet_ReadAs(charset) != charset;
}

// The set the tokens come in.
int32_t TokenCharSet(TPlainTextParser* p)
{
    // TextToken's conversion and the reader must agree on this set. For ISO-2022-JP it is
    // Shift_JIS, because the buffer already holds converted bytes; a set that is read as itself is
    // passed through CharSet, with its fallback.
    return ReadConverted(p) ? CharSet_ReadAs(p->fBase.fCharSetState.fCharSet) : CharSet(p);
}

// ---- Tokenizer class -----------------------------------------------------------------------
TReaderToken* TokenizerToken(TTokenizer* t) { return &reinterpret_cast<TPlainTextTokenizer*>(t)->fToken; }
void TokenizerReset(TTokenizer* t, int32_t charset)
{
    // The set is stored after the token is initialised, so that the initialisation cannot
    // overwrite it. PhoneToken later chooses its narrowing by the token's set.
    TReaderToken_Initialize(TokenizerToken(t));
    TokenizerToken(t)->fCharSet = charset;
}

tova_bool TokenizerInit(TTokenizer* t, const TTokenizerClass* cls)
{
    // The base is set up first, as the recognisers are added to it. They come from the class's
    // table, so `cls` has to be a TPlainTextTokenizerClass. If one cannot be added the base is
    // tidied again, and a failed start leaves nothing half built.
    if (!TParallelTokenizer_Init(t, cls))
        return tova_false;
    const auto* own = reinterpret_cast<const TPlainTextTokenizerClass*>(cls);
    auto* para = reinterpret_cast<TParallelTokenizer*>(t);
    for (int32_t i = 0; i < own->fCount; ++i) {
        const TPlainTextRecognizer& r = own->fRecognizers[i];
        if (!TParallelTokenizer_AddRecognizer(para, r.fID, r.fClass, r.fPriority)) {
            TParallelTokenizer_Tidy(t);
            return tova_false;
        }
    }
    return tova_true;
}

// ---- Tree ----------------------------------------------------------------------------------
tova_pix Append(TPageOutline* outline, tova_pix parent, tova_pix item)
{
    // A nil item, from a failed allocation, is handed back unchained, so a caller tests for
    // failure once, on the result. The last child is looked up on each call, which keeps the items
    // in the order they were added.
    if (item != tova_pix_nil)
        TTree_ChainChildAfter(&outline->fTree, parent, TTree_LastChild(&outline->fTree, parent), item);
    return item;
}

// The page maker reads as far as the open element's content came: its end
// is not there yet. Without the hold it took a pause of the content for the
// end of the page and left out the text after it.
void HoldAtEndOf(TPageOutline* outline, tova_pix open)
{
    // The direction TOVA_UP puts the limit where the element is left, after its children, so text
    // added to it later still falls before the limit.
    outline->fUnreadablePix = open;
    outline->fUnreadableDir = TOVA_UP;
    outline->fFlag |= TOVA_OUTLINE_HOLD_UNREADABLE;
}

// An element of the skeleton or a link: it becomes the current parent, and
// scripts may read up to it.
bool AddElement(TPlainTextParser* p, int32_t token, tova_pix attrs, int32_t offset)
{
    TPageOutline* outline = Outline(p);
    const tova_pix element =
        Append(outline, p->fParent, TPageOutline_NewHTMLElement(outline, HTMLElement_Find(nullptr, token), nullptr, 0,
                                                               attrs, offset));
    if (element == tova_pix_nil)
        return false;
    // Moving the parent down makes consecutive calls nest: two calls in a row give an element and
    // its child. A caller that wants a sibling has to set fParent back itself. On failure above,
    // the parent and the limits are unchanged.
    p->fParent = element;
    outline->fDOMUnreadablePix = element;
    outline->fDOMUnreadableDir = TOVA_DOWN;
    HoldAtEndOf(outline, element);
    return true;
}

bool BuildSkeleton(TPlainTextParser* p)
{
    // Resets the outline and builds root, html, then head and body side by side, with pre inside
    // body. The order of the calls matters, since AddElement puts each element under the one
    // before it.
    TPageOutline* outline = Outline(p);
    const tova_pix root = TPageOutline_Reset(outline, kDocKind);
    if (root == tova_pix_nil)
        return false;
    outline->fSourceOffset = 0;
    p->fParent = root;
    if (!AddElement(p, TOVA_HTML_TAG_HTML, tova_pix_nil, 0) || !AddElement(p, TOVA_HTML_TAG_HEAD, tova_pix_nil, 0))
        return false;
    // Back from head to html; without this step body would become a child of head.
    p->fParent = TTree_Parent(&outline->fTree, p->fParent);
    if (!AddElement(p, TOVA_HTML_TAG_BODY, tova_pix_nil, 0) || !AddElement(p, TOVA_HTML_TAG_PRE, tova_pix_nil, 0))
        return false;
    // Kept apart from fParent, which a link moves for a while: AddLink returns to this element
    // after each link.
    p->fPre = p->fParent;
    return true;
}

// Every open element closed up to the root: the whole tree is readable.
void CloseAll(TPlainTextParser* p)
{
    TPageOutline* outline = Outline(p);
    if (!outline)
        return;
    // Both limits, the page maker's and the scripts', go to the end of the root, and the hold set
    // by HoldAtEndOf is lifted, so the page maker may now take the end of the content for the end
    // of the page.
    const tova_pix root = TPageOutline_Root(outline);
    p->fParent = root;
    outline->fDOMUnreadablePix = root;
    outline->fDOMUnreadableDir = TOVA_UP;
    outline->fUnreadablePix = root;
    outline->fUnreadableDir = TOVA_UP;
    outline->fFlag &= ~TOVA_OUTLINE_HOLD_UNREADABLE;
}

// ---- Handlers ------------------------------------------------------------------------------
int32_t TextToken(TPlainTextParser* p, const TReaderToken* token)
{
    return TPlainTextParser_AddText(p, token->fWhole.s, token->fWhole.len) ? kOK : kNoMem;
}

int32_t Offset(TPlainTextParser* p, const TReaderToken* token)
{
    // The offset is worked out from the token's position, so it must be asked with the token's own
    // text, which lies in the buffer being parsed, and not with a narrowed copy or a built target.
    return TContentParser_SourceOffset(&p->fBase, token->fWhole.s);
}

int32_t URLToken(TPlainTextParser* p, const TReaderToken* token)
{
    // The token's text is both target and visible text, as nothing has to be put before it.
    return TPlainTextParser_AddLink(p, token->fWhole.s, token->fWhole.len, token->fWhole.s, token->fWhole.len,
                                    Offset(p, token))
               ? kOK
               : kNoMem;
}

// A link whose target is the token's text after a scheme it may lack.
int32_t SchemeLink(TPlainTextParser* p, const TReaderToken* token, const char* scheme, const char* target,
                   int32_t target_length, bool has_scheme)
{
    // The target is built in a string of its own while the visible text stays the token's. A
    // number "123" that lacks its scheme gets the target "tel:123" and is still shown as "123".
    TString href = String_NewCS(has_scheme ? "" : scheme);
    if (!href || !TString_AppendSS(href, target, target_length)) {
        if (href)
            tova_std_vhandle_free(href);
        return kNoMem;
    }
    bool added = false;
    {
        // The characters are read straight from the locked string, so it is unlocked and freed
        // only after the link is added.
        const auto* text = static_cast<const char*>(tova_std_vhandle_lock(href));
        added = TPlainTextParser_AddLink(p, text, TString_Length(href), token->fWhole.s, token->fWhole.len,
                                         Offset(p, token));
        tova_std_vhandle_unlock(href);
    }
    tova_std_vhandle_free(href);
    return added ? kOK : kNoMem;
}

// A number may be written in full-width characters: its target is its
// half-width form, the ASCII characters they stand for.
int32_t PhoneToken(TPlainTextParser* p, const TReaderToken* token)
{
    const int32_t charset = token->fCharSet;
    // Only these three sets are narrowed here; in others the token's bytes are used as they are.
    const bool wide = charset == TOVA_CHARSET_SHIFT_JIS || charset == TOVA_CHARSET_EUC_JP || charset == TOVA_CHARSET_UTF_8;
    TTextSlice whole = {token->fWhole.s, token->fWhole.len};
    char* narrow = nullptr;
    int32_t length = token->fWhole.len;
    if (wide) {
        // Narrowing never lengthens a number: its characters each become one byte.
        narrow = static_cast<char*>(tova_std_memory_alloc(token->fWhole.len > 0 ? token->fWhole.len : 1));
        if (!narrow)
            return kNoMem;
        // Narrowing writes into the separate block, so the token's text is unchanged. A full-width
        // digit takes three bytes in UTF-8 and two in Shift_JIS, and becomes one.
        length = charset == TOVA_CHARSET_UTF_8 ? UTF8_NarrowSS(narrow, &whole, charset)
                                               : Japanese_NarrowSS(narrow, &whole, charset);
    }
    const char* number = narrow ? narrow : token->fWhole.s;
    // The scheme is looked for in the narrowed form, the same bytes that become the target.
    const bool scheme = tova_ss_iprefix_cs(number, length, "tel:") || tova_ss_iprefix_cs(number, length, "tel-av:");
    const int32_t made = SchemeLink(p, token, "tel:", number, length, scheme);
    if (narrow)
        tova_std_memory_free(narrow);
    return made;
}

int32_t MailToken(TPlainTextParser* p, const TReaderToken* token)
{
    return SchemeLink(p, token, "mailto:", token->fWhole.s, token->fWhole.len,
                      tova_ss_iprefix_cs(token->fWhole.s, token->fWhole.len, "mailto:"));
}

int32_t Dispatch(TReaderHandler*, TReaderToken* token, void* user)
{
    // The user pointer is the parser that ClassStart gave to TReader_Init. A token whose type has
    // no entry is passed over with kOK, so its text does not reach the outline; an entry with a
    // nil procedure is an error instead.
    auto* p = static_cast<TPlainTextParser*>(user);
    const TPlainTextHandlerTable& table = ClassOf(p)->fHandlers;
    for (int32_t i = 0; i < table.fCount; ++i)
        if (table.fEntries[i].fID == token->fType)
            return table.fEntries[i].fProc ? table.fEntries[i].fProc(p, token) : kError;
    return kOK;
}

const TReaderHandlerClass kHandlerClass = {Dispatch};

// ---- Class procedures ----------------------------------------------------------------------
void Release(TPlainTextParser* p)
{
    // The flag makes a second call do nothing, which matters because suspending and unbinding both
    // end here. The reader and its input go before the tokenizer, since the reader was set up with
    // it.
    if (!p->fBound)
        return;
    TReader_Tidy(&p->fReader);
    TReaderInput_Finalize(&p->fInput);
    if (p->fTokenizer)
        TTokenizer_Delete(p->fTokenizer);
    p->fTokenizer = nullptr;
    TReaderHandler_Tidy(&p->fHandler);
    if (p->fSource)
        tova_std_vhandle_free(p->fSource);
    p->fSource = tova_vhandle_nil;
    p->fSourceLength = 0;
    CharSetPieces_Finalize(&p->fWide);
    p->fBound = tova_false;
}

tova_bool ClassStart(TContentParser* self, const TContentParserClass* base, TContent*, void*, TPageOutline*, tova_bool)
{
    TPlainTextParser* p = ParserOf(self);
    const auto* cls = reinterpret_cast<const TPlainTextParserClass*>(base);
    p->fFlags = 0;
    p->fLinkLimit = cls->fMaxLinks;
    p->fLinks = 0;
    p->fParent = p->fPre = tova_pix_nil;
    // The sets are not known yet; TakeWide sets the converter up again when it meets the real
    // pair.
    CharSetPieces_Initialize(&p->fWide, -1, -1);
    p->fSource = tova_std_vhandle_alloc(kChunk);
    p->fSourceLength = 0;
    // A failed buffer also leaves the tokenizer nil, so the one test below covers both failures.
    // The buffer has to be freed there by hand, because Release does nothing until fBound is set.
    p->fTokenizer = p->fSource ? TTokenizer_New(&cls->fTokenizerClass.fBase.fBase) : nullptr;
    if (!p->fTokenizer) {
        if (p->fSource)
            tova_std_vhandle_free(p->fSource);
        p->fSource = tova_vhandle_nil;
        return tova_false;
    }
    TReaderHandler_Init(&p->fHandler, &kHandlerClass);
    TReader_Init(&p->fReader, p->fTokenizer, &p->fHandler, p);
    // The input starts empty and not ended; ClassParse gives it the text on each turn.
    TReaderInput_Initialize(&p->fInput, nullptr, 0, CharSet(p), tova_false);
    // Set before the skeleton is built, so that Release can undo everything if that fails.
    p->fBound = tova_true;
    if (!Outline(p) || !BuildSkeleton(p)) {
        Release(p);
        return tova_false;
    }
    return tova_true;
}

int32_t ClassParse(TContentParser* self, const char* data, int32_t length, int32_t charset, tova_bool eof,
                   int32_t* out_consumed)
{
    TPlainTextParser* p = ParserOf(self);
    auto* para = reinterpret_cast<TParallelTokenizer*>(p->fTokenizer);
    // Without a preference, or with a negative one, the turn has no limit. Otherwise the tokenizer
    // may collect for half the slice: a slice of 100 gives a collect limit of 50 and a step limit
    // of 100. The limits are set anew on each call, so a changed preference takes effect at the
    // next one.
    const int32_t slice = self->fClass->fTimeSlicePref ? *self->fClass->fTimeSlicePref : -1;
    para->fCollectLimit = slice < 0 ? INT32_MAX : slice / 2;
    para->fStepLimit = slice < 0 ? INT32_MAX : slice;
    // The address is renewed on each call, because the source buffer may have moved when it grew.
    TReaderInput_Update(&p->fInput, data, length, eof);
    p->fInput.fCharSet = charset;
    // Only a finished parse reports its text as consumed. A pause or a wait for more reports 0,
    // and the text stays in the source buffer; a failure reports -1, which ClassProgress tests
    // for, and leaves a flag that stops later turns.
    switch (TReader_Parse(&p->fReader, &p->fInput, slice)) {
    case TOVA_READER_CONTINUE: *out_consumed = 0; return TOVA_E_WOULDBLOCK;
    case TOVA_READER_DONE:
        *out_consumed = length;
        p->fFlags |= TOVA_PLAINTEXT_DONE;
        return TOVA_E_EOF;
    case TOVA_READER_NOMEM: *out_consumed = -1; p->fFlags |= TOVA_PLAINTEXT_NOMEM; return TOVA_E_NOMEM;
    case TOVA_READER_NEEDMORE: *out_consumed = 0; return TOVA_E_IOSLEEP;
    default: *out_consumed = -1; p->fFlags |= TOVA_PLAINTEXT_ERROR; return TOVA_E_GENERIC;
    }
}

// Bytes added at the end of the content read so far; false when memory runs out.
bool TakeBytes(TPlainTextParser* p, const char* data, int32_t length)
{
    if (length <= 0)
        return true;
    // Added in 64 bits, as two 32-bit lengths could overflow; a total past INT32_MAX is refused.
    const int64_t needed = int64_t(p->fSourceLength) + length;
    if (needed > INT32_MAX)
        return false;
    const int32_t room = tova_std_vhandle_size(p->fSource);
    if (needed > room) {
        // At least doubling keeps the number of moves small as content arrives. With room for 4096
        // bytes, 4000 held and 500 coming, 4500 are needed and 8192 are asked for. The cap below
        // cannot fall short of what is needed, since that was checked above.
        const int64_t grown = std::max<int64_t>(needed, int64_t(room) * 2);
        if (!tova_std_vhandle_realloc(p->fSource, int32_t(std::min<int64_t>(grown, INT32_MAX))))
            return false;
    }
    auto* bytes = static_cast<char*>(tova_std_vhandle_lock(p->fSource));
    memcpy(bytes + p->fSourceLength, data, size_t(length));
    tova_std_vhandle_unlock(p->fSource);
    p->fSourceLength = int32_t(needed);
    return true;
}

// A piece of a read-converted set's content, converted, at the end of the
// text; false when memory runs out.
bool TakeWide(TPlainTextParser* p, const char* data, int32_t length)
{
    const int32_t charset = p->fBase.fCharSetState.fCharSet;
    const int32_t target = CharSet_ReadAs(charset);
    // The converter is renewed only when the pair of sets changes. Between pieces of the same set
    // it has to be kept, as a character or a run may be split where one read ends and the next
    // begins.
    if (p->fWide.fSource != charset || p->fWide.fTarget != target) {
        CharSetPieces_Finalize(&p->fWide);
        CharSetPieces_Initialize(&p->fWide, target, charset);
    }
    const char* text = nullptr;
    // A negative result is a failure; zero is not, and TakeBytes accepts it, for a piece may hold
    // only the start of a character.
    const int32_t made = CharSetPieces_Take(&p->fWide, data, length, &text);
    return made >= 0 && TakeBytes(p, text, made);
}

bool ContentEnded(TContent* content)
{
    // Failed content counts as ended too, so that what did arrive is parsed to its end and shown.
    return (TContent_CheckDone(content) & (TOVA_CONTENT_DONE | TOVA_CONTENT_FAILED)) != 0;
}

int32_t ClassProgress(TContentParser* self)
{
    // One turn: decide the set, take in all bytes at hand, then parse. It returns 3 after a
    // failure or without content, 1 when the text is finished, 2 when more bytes are awaited and 0
    // otherwise. The flags are tested first, failures before the done flag, so a finished or
    // failed parser reads nothing more.
    TPlainTextParser* p = ParserOf(self);
    if (p->fFlags & (TOVA_PLAINTEXT_NOMEM | TOVA_PLAINTEXT_ERROR))
        return 3;
    if (p->fFlags & TOVA_PLAINTEXT_DONE)
        return 1;
    TContent* content = self->fContent;
    if (!content)
        return 3;
    const bool ended = ContentEnded(content);
    // The text is read in one set, decided before its first byte is read.
    if (!TContentParser_SniffCharSet(self, ended ? tova_true : tova_false))
        return ended ? 0 : 2;
    // Asked only after the sniffing, which may change the set that the answer depends on.
    const bool wide = ReadConverted(p);
    char chunk[kChunk];
    int32_t got = 0;
    // Reads until nothing more is at hand. Bytes are only added to the source buffer, so the
    // reader sees one continuous text, not separate chunks.
    while ((got = TContentReader_Read(&self->fContentReader, chunk, kChunk)) > 0)
        if (!(wide ? TakeWide(p, chunk, got) : TakeBytes(p, chunk, got))) {
            p->fFlags |= TOVA_PLAINTEXT_NOMEM;
            return 3;
        }
    // Asked again: reading may be what ended the content (a local file's last piece).
    const bool complete =
        ContentEnded(content) && self->fContentReader.fInput.fReadPosition >= TContent_CurrentLength(content);
    // A run the content ends in is ended, so that what it holds is shown (an
    // end converted again makes nothing).
    if (complete && wide) {
        const char* text = nullptr;
        const int32_t made = CharSetPieces_End(&p->fWide, &text);
        if (made < 0 || !TakeBytes(p, text, made)) {
            p->fFlags |= TOVA_PLAINTEXT_NOMEM;
            return 3;
        }
    }
    int32_t consumed = 0;
    // Locked during the whole parse, because the tokens point into it. Nothing may be added to the
    // buffer until it is unlocked.
    const auto* source = static_cast<const char*>(tova_std_vhandle_lock(p->fSource));
    const int32_t result = TContentParser_Parse(self, source, p->fSourceLength, source, TokenCharSet(p),
                                                complete ? tova_true : tova_false, &consumed);
    tova_std_vhandle_unlock(p->fSource);
    if (consumed < 0)
        return 3;
    if (result == TOVA_E_EOF) {
        // The limits are opened before the outline is marked as parsed, so that the mark is not
        // set while part of the tree is still held back.
        CloseAll(p);
        Outline(p)->fFlag |= TOVA_OUTLINE_PARSED;
        return 1;
    }
    return result == TOVA_E_IOSLEEP ? 2 : 0;
}

void ClassStop(TContentParser* self)
{
    TPlainTextParser* p = ParserOf(self);
    // Text added so far stays in the outline and becomes readable. The done flag then makes a
    // later ClassProgress return before it reads, though an earlier failure is still reported as
    // one.
    CloseAll(p);
    p->fFlags |= TOVA_PLAINTEXT_DONE;
}

// Also used for suspending. The outline is not touched, but the tokenizer and the source are gone,
// so ClassStart has to run before the parser can go on.
void ClassUnbind(TContentParser* self) { Release(ParserOf(self)); }

bool Upsert(TPlainTextHandlerTable* table, int32_t id, TPlainTextTokenProc proc)
{
    // Replacing keeps one entry for each id, which Dispatch relies on when it stops at the first
    // match. In a full table a known id can still be replaced; only a new one is refused.
    for (int32_t i = 0; i < table->fCount; ++i)
        if (table->fEntries[i].fID == id) {
            table->fEntries[i].fProc = proc;
            return true;
        }
    if (table->fCount >= TOVA_PLAINTEXT_MAX_IDS)
        return false;
    table->fEntries[table->fCount++] = {id, proc};
    return true;
}

}  // namespace

tova_bool TPlainTextParserClass_Initialize(TPlainTextParserClass* cls, void* url_module,
                                           const TCDataFormatterClass* formatter_class,
                                           const TContentSnifferConfig* sniffer_config, const TxxMLSchema* schema,
                                           int32_t* time_slice_pref)
{
    // Has to come first: the handlers below are added by count, which must start at zero.
    std::memset(cls, 0, sizeof(*cls));
    TContentParserClass_Init(&cls->fBase, url_module, formatter_class, sniffer_config, schema, time_slice_pref);
    cls->fBase.fStart = ClassStart;
    cls->fBase.fParse = ClassParse;
    cls->fBase.fUnbind = ClassUnbind;
    cls->fBase.fSuspend = ClassUnbind;
    cls->fBase.fProgress = ClassProgress;
    cls->fBase.fStop = ClassStop;
    cls->fMaxLinks = INT32_MAX;
    // Text is the default kind, and no recogniser is entered here. The handlers below only say
    // what is done with links, numbers and mail; their recognisers are added through
    // TPlainTextTokenizerClass_SetRecognizer.
    TPlainTextTokenizerClass_Initialize(&cls->fTokenizerClass, TOVA_PLAINTEXT_TEXT);
    return TPlainTextParser_SetHandler(&cls->fHandlers, TOVA_PLAINTEXT_TEXT, TextToken) &&
           TPlainTextParser_SetHandler(&cls->fHandlers, TOVA_PLAINTEXT_URL, URLToken) &&
           TPlainTextParser_SetHandler(&cls->fHandlers, TOVA_PLAINTEXT_PHONE, PhoneToken) &&
           TPlainTextParser_SetHandler(&cls->fHandlers, TOVA_PLAINTEXT_MAIL, MailToken);
}

void TPlainTextParserClass_Finalize(TPlainTextParserClass* cls)
{
    ParallelTokenizerClass_Finalize(&cls->fTokenizerClass.fBase);
    cls->fTokenizerClass.fCount = 0;
    cls->fHandlers.fCount = 0;
}

void TPlainTextTokenizerClass_Initialize(TPlainTextTokenizerClass* cls, int32_t default_id)
{
    TParallelTokenizerClass* tokenizer = &cls->fBase;
    ParallelTokenizerClass_Initialize(tokenizer, default_id);
    // These follow the base's initialisation, which could otherwise overwrite them. The size has
    // to cover the token kept behind the parallel tokenizer.
    tokenizer->fBase.fObjectSize = int32_t(sizeof(TPlainTextTokenizer));
    tokenizer->fBase.fCurrentToken = TokenizerToken;
    tokenizer->fBase.fReset = TokenizerReset;
    tokenizer->fBase.fInitialize = TokenizerInit;
    cls->fCount = 0;
}

tova_bool TPlainTextTokenizerClass_SetRecognizer(TPlainTextTokenizerClass* cls, int32_t id,
                                                 const TTokenizerClass* recognizer, int32_t priority)
{
    // A tokenizer takes its recognisers from this table when it is initialised, so a change here
    // reaches only those made afterwards.
    for (int32_t i = 0; i < cls->fCount; ++i)
        if (cls->fRecognizers[i].fID == id) {
            cls->fRecognizers[i] = {id, recognizer, priority};
            return tova_true;
        }
    if (cls->fCount >= TOVA_PLAINTEXT_MAX_IDS)
        return tova_false;
    cls->fRecognizers[cls->fCount++] = {id, recognizer, priority};
    return tova_true;
}

tova_bool TPlainTextParser_SetHandler(TPlainTextHandlerTable* table, int32_t id, TPlainTextTokenProc handler)
{
    return Upsert(table, id, handler) ? tova_true : tova_false;
}

tova_bool TPlainTextParser_AddText(TPlainTextParser* parser, const char* text, int32_t length)
{
    // Empty text is a success, not a failure. Text with content must lie in the buffer being
    // parsed, since its source offset is found from its address.
    if (length <= 0)
        return tova_true;
    // The offset is of the text as it came, before it is made the archetype set's.
    int32_t offset = TContentParser_SourceOffset(&parser->fBase, text);
    // Left in, the mark failed the conversion and the whole first text was lost.
    ContentParser_SkipByteOrderMark(TokenCharSet(parser), &text, &length, &offset);
    // Tested again, as the text may have been nothing but the mark.
    if (length <= 0)
        return tova_true;
    // The converted text may lie in this array or in the allocated block, so the block is freed
    // only after the outline has been given the text.
    char stack[TOVA_ARCHETYPE_STACK_BYTES];
    char* block = nullptr;
    if (!TContentParser_ArchetypeText(&parser->fBase, TokenCharSet(parser), &text, &length, stack, &block))
        return tova_false;
    // Tabs become spaces: the fonts have no letter for a tab, and a text file has no other markup to say where its
    // stops fall than the outline's tab width.
    const bool added = TPageOutline_AddText(Outline(parser), parser->fParent, text, length,
                                            TOVA_OUTLINE_STORE_KEEPSPACE | TOVA_OUTLINE_STORE_EXPANDTABS,
                                            offset) != tova_pix_nil;
    if (block)
        tova_std_memory_free(block);
    return added ? tova_true : tova_false;
}

tova_bool TPlainTextParser_AddLink(TPlainTextParser* parser, const char* target, int32_t target_length,
                                   const char* text, int32_t length, int32_t source_offset)
{
    // Past the limit the text is still added, only without a link: with a limit of 2, a third
    // address appears as plain text.
    if (parser->fLinks < parser->fLinkLimit) {
        TOutlineAttrBuilder builder;
        if (!TOutlineAttrBuilder_Begin(&builder, Outline(parser), 1))
            return tova_false;
        const bool added = TOutlineAttrBuilder_AddHTML(&builder, HTMLAttribute_Find(nullptr, TOVA_HTML_ATTR_HREF),
                                                       nullptr, 0, target, target_length) != 0;
        tova_pix attrs = tova_pix_nil;
        // The builder is ended on failure as well, then with nil, so that no attribute list is
        // asked for.
        TOutlineAttrBuilder_End(&builder, added ? &attrs : nullptr);
        if (!added || !AddElement(parser, TOVA_HTML_TAG_A, attrs, source_offset < 0 ? 0 : source_offset))
            return tova_false;
        // Counted once the element is in the tree, even if its text then fails.
        ++parser->fLinks;
        const bool text_added = TPlainTextParser_AddText(parser, text, length);
        // Done whether or not the text was added. AddElement made the link the parent and moved
        // the hold to its end; left so, the text after the link would become part of it.
        parser->fParent = parser->fPre;
        HoldAtEndOf(Outline(parser), parser->fPre);
        return text_added ? tova_true : tova_false;
    }
    return TPlainTextParser_AddText(parser, text, length);
}
