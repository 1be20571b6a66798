// Composer parser: class set-up, instances, the token dispatch with its text and entity defaults, the run step.
#include "tova/libsk/sk_parser_xxhtml.h"

#include <cstdint>
#include <cstring>

#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libtova/tova_charset_ids.h"

namespace {

// The class flags the composer adds: malformed tags, comments, PIs and
// DOCTYPEs come as error tokens, which reach the text procedure as written.
constexpr uint32_t kComposerTokenizerFlags = TOVA_XXML_F_ERR_PI | TOVA_XXML_F_ERR_TAG | TOVA_XXML_F_ERR_COMMENT |
                                             TOVA_XXML_F_ERR_DOCTYPE;
static_assert(kComposerTokenizerFlags == 0x6C0);

constexpr uint32_t kSkipFlags = TOVA_COMPOSER_SKIP_SPACE_START | TOVA_COMPOSER_SKIP_SPACE_END |
                                TOVA_COMPOSER_SKIP_NEWLINE;

// The plain-text mode the class's user sets. The tokenizer's own switch into
// the text content of a style or script (it then names the element) is no
// plain text: that element's end tag still ends it.
bool PlainText(const TComposerParser* parser)
{
    return (parser->fTokenizer.fFlags & TOVA_XXML_F_RAW_MASK) != 0 && !parser->fTokenizer.fRawName;
}

// The tokenizer shares the resolver: with one it knows the elements whose
// content is text, so that a style's or a script's markup is no markup. An
// element left open by the last input ends with it.
void ShareResolver(TComposerParser* parser)
{
    TXXMLTokenizer* tz = &parser->fTokenizer;
    if (tz->fRawName) {
        tz->fFlags &= ~uint32_t(TOVA_XXML_F_RAW_MASK);
        tz->fRawName = nullptr;
    }
    tz->fPending = tova_false;
    tz->fRawDetect = parser->fResolver && !PlainText(parser) ? 1 : 0;
}

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

TXXMLToken TextToken(const char* text, int32_t length, int32_t charset)
{
    TXXMLToken token{};
    token.fBase.fType = TOVA_XXML_TOKEN_TEXT;
    token.fBase.fCharSet = charset;
    token.fBase.fWhole = TTextSlice{text, length};
    token.fName = token.fBase.fWhole;
    return token;
}

// The bytes a token's text covers: a text token's text, any other token as written.
TTextSlice TokenText(const TXXMLToken* token)
{
    return token->fBase.fType == TOVA_XXML_TOKEN_TEXT ? token->fName : token->fBase.fWhole;
}

int32_t SlotText(TComposerParser* parser, const TXXMLToken* token)
{
    const TComposerParserClass* cls = parser->fClass;
    return cls->fText ? cls->fText(parser, token) : 0;
}

const THTMLElementInfo* FindElement(TComposerParser* parser, const TXXMLToken* token)
{
    const TxxMLSchemaEntry* resolver = parser->fResolver;
    const THTMLElementInfo* element = nullptr;
    if (resolver && resolver->fElementLookup && token->fName.s && token->fName.len > 0)
        element = static_cast<const THTMLElementInfo*>(resolver->fElementLookup(token->fName.s, token->fName.len));
    if (element && parser->fClass->fFilter)
        element = parser->fClass->fFilter(parser, element);
    return element;
}

// The element stack's push: every attribute of the tag against the HTML
// tables, a name they do not know kept as its text.
bool CollectAttributes(TComposerParser* parser, const TXXMLToken* token)
{
    TMarkupTag* tag = &parser->fAttributes;
    TMarkupTag_Reset(tag);
    TXXMLAttrScan scan;
    scan.fCursor = TTextSlice{token->fData.s, token->fData.s ? token->fData.len : 0};
    while (scan.fCursor.len > 0) {
        const int32_t before = scan.fCursor.len;
        if (XXMLTokenizer_ScanAttribute(&scan, tova_true, TOVA_XXML_F_HTML, nullptr, nullptr) != TOVA_XXML_ATTR_OK ||
            scan.fCursor.len >= before)
            break;
        if (scan.fName.len <= 0)
            continue;
        const THTMLAttrInfo* attr = HTMLAttrInfo_GetAny(scan.fName.s, scan.fName.len);
        const bool unknown = attr->fToken.fID < 0;
        if (TMarkupTag_Add(tag, attr, unknown ? scan.fName.s : nullptr, unknown ? scan.fName.len : 0, scan.fValue.s,
                           scan.fValue.len) == TOVA_E_NOMEM)
            return false;
    }
    return true;
}

// The notify slot's answer; an empty slot accepts.
bool Notify(TComposerParser* parser, const THTMLElementInfo* element, bool is_start)
{
    const TComposerParserClass* cls = parser->fClass;
    return !cls->fNotify || cls->fNotify(parser, element, &parser->fAttributes, is_start ? tova_true : tova_false);
}

// An accepted tag sets the spaces its element skips after it.
void NotifyTag(TComposerParser* parser, const THTMLElementInfo* element, bool is_start)
{
    if (Notify(parser, element, is_start))
        parser->fTextFlags |= TOVA_COMPOSER_ACCEPTED;
    if (!(parser->fTextFlags & TOVA_COMPOSER_ACCEPTED))
        return;
    parser->fTextFlags &= ~kSkipFlags;
    if (is_start) {
        if (element->fFlag & TOVA_HTELEM_PARSER_SKIPSPACE_START)
            parser->fTextFlags |= TOVA_COMPOSER_SKIP_SPACE_START;
        if (element->fFlag & TOVA_HTELEM_PARSER_SKIPNEWLINE)
            parser->fTextFlags |= TOVA_COMPOSER_SKIP_NEWLINE;
    } else if (element->fFlag & TOVA_HTELEM_PARSER_SKIPSPACE_END) {
        parser->fTextFlags |= TOVA_COMPOSER_SKIP_SPACE_END;
    }
}

int32_t StartHandling(TComposerParser* parser, const TXXMLToken* token)
{
    const THTMLElementInfo* element = FindElement(parser, token);
    if (!element)
        return 0;
    if (parser->fClass->fStartTag)
        return parser->fClass->fStartTag(parser, token, element);
    parser->fTextFlags &= ~uint32_t(TOVA_COMPOSER_ACCEPTED);
    if (!CollectAttributes(parser, token))
        return TOVA_COMPOSER_E_FAILED;
    NotifyTag(parser, element, true);
    return 0;
}

int32_t EndHandling(TComposerParser* parser, const TXXMLToken* token)
{
    if (PlainText(parser)) {
        const TXXMLToken text = TextToken(token->fBase.fWhole.s, token->fBase.fWhole.len, token->fBase.fCharSet);
        return SlotText(parser, &text);
    }
    parser->fTextFlags &= ~uint32_t(TOVA_COMPOSER_ACCEPTED);
    const THTMLElementInfo* element = FindElement(parser, token);
    if (!element)
        return 0;
    if (parser->fClass->fEndTag)
        return parser->fClass->fEndTag(parser, token, element);
    TMarkupTag_Reset(&parser->fAttributes);
    NotifyTag(parser, element, false);
    return 0;
}

int32_t KindSlot(TComposerParser* parser, TComposerTokenProc proc, const TXXMLToken* token)
{
    return proc ? proc(parser, token) : 0;
}

// ---- Input portions ----------------------------------------------------------------------------

// Plain text reaches the reader a line at a time: empty lines, then one line
// with its break. A CR without LF stays in the line and ends the portion.
int32_t PortionEnd(const char* text, int32_t from, int32_t length)
{
    int32_t at = from;
    while (at < length) {
        if (text[at] == '\n')
            ++at;
        else if (text[at] == '\r' && at + 1 < length && text[at + 1] == '\n')
            at += 2;
        else
            break;
    }
    while (at < length) {
        const char c = text[at++];
        if (c == '\n')
            break;
        if (c == '\r') {
            if (at < length && text[at] == '\n')
                ++at;
            break;
        }
    }
    return at;
}

void FeedPortion(TComposerParser* parser, const char* text)
{
    parser->fFed = PlainText(parser) ? PortionEnd(text, parser->fFed, parser->fLength) : parser->fLength;
    if (parser->fFed > 0 && text[parser->fFed - 1] == '\n')
        parser->fTextFlags |= TOVA_COMPOSER_PORTION_LINE_END;
    else
        parser->fTextFlags &= ~uint32_t(TOVA_COMPOSER_PORTION_LINE_END);
}

bool AtEnd(const TComposerParser* parser) { return parser->fFed >= parser->fLength; }

// Plain text: control bytes but line breaks read as spaces, and a text that
// ends with a line break gets CR LF more in the spare bytes, so that its last
// line is cut like the others.
void PreparePlainText(TComposerParser* parser, char* text)
{
    for (int32_t i = 0; i < parser->fLength; ++i) {
        const auto byte = uint8_t(text[i]);
        if ((byte < 0x20 || byte == 0x7F) && !IsLineBreak(char(byte)))
            text[i] = ' ';
    }
    if (parser->fLength > 0 && IsLineBreak(text[parser->fLength - 1]) &&
        tova_std_handle_size(parser->fText) >= parser->fLength + 3) {
        memcpy(text + parser->fLength, "\r\n", 3);
        parser->fLength += 2;
    }
}

// The reader holds back the line break that ends a portion until more comes:
// it goes to the text procedure before the next portion, so no line is run
// into the next one.
int32_t PassHeldBreak(TComposerParser* parser)
{
    parser->fTextFlags &= ~uint32_t(TOVA_COMPOSER_PORTION_LINE_END);
    const int32_t held = TReaderInput_UnreadLength(&parser->fInput);
    int32_t answer = 0;
    if (held > 0) {
        const TXXMLToken text = TextToken(TReaderInput_Unread(&parser->fInput), held, parser->fCharSet);
        answer = SlotText(parser, &text);
    }
    TRingBuffer_AdvanceRead(TReaderInput_Ring(&parser->fInput), parser->fFed, TOVA_SEEK_SET);
    return answer;
}

// The bytes of an entity's character in the input's charset (or the count
// with a nil output); -1 when there are none to give.
int32_t EncodeEntity(TComposerParser* parser, bool known, bool numeric, uint32_t code, TTextSlice name,
                     tova_bool terminated, char* out)
{
    // Without a charset there is no telling which bytes the character takes.
    if (parser->fCharSet == TOVA_CHARSET_UNKNOWN || (!known && !numeric))
        return -1;
    const uint32_t flags = TCDataFormatter_ContextFlags(&parser->fDecoder, TOVA_CDATA_CONTEXT_REFERENCE);
    if (known)
        return TCDataFormatter_FormatChar(&parser->fDecoder, out, code, parser->fCharSet, flags);
    return TCDataFormatter_FormatReference(&parser->fDecoder, out, name.s, name.len, terminated, parser->fCharSet,
                                           flags);
}

bool Failure(int32_t code) { return code >= TOVA_HANDLER_NOMEM; }

void Fail(TComposerParser* parser, int32_t result)
{
    parser->fState = TOVA_COMPOSER_STATE_FAILED;
    parser->fResult = result;
}

// No input, ended, nothing failed.
void ClearInput(TComposerParser* parser)
{
    if (parser->fText)
        tova_std_handle_free(parser->fText);
    parser->fText = tova_handle_nil;
    parser->fLength = 0;
    parser->fFed = 0;
    parser->fState = TOVA_COMPOSER_STATE_ENDED;
    parser->fResult = 0;
    parser->fTextFlags = 0;
}

void SetInput(TComposerParser* parser, tova_handle text, int32_t length, int32_t charset)
{
    // The same handle again is a new length over the same text, not a new input to free the old one for.
    if (parser->fText && parser->fText != text)
        tova_std_handle_free(parser->fText);
    parser->fText = text;
    parser->fLength = length;
    parser->fFed = 0;
    parser->fCharSet = charset;
    parser->fState = TOVA_COMPOSER_STATE_INPUT;
    parser->fResult = 0;
}

}  // namespace

// ---- Class -------------------------------------------------------------------------------------

void TComposerParserClass_Initialize(TComposerParserClass* cls)
{
    memset(cls, 0, sizeof(*cls));
    HTMLTokenizer_Initialize(&cls->fTokenizerClass);
    cls->fTokenizerClass.fDefaultFlags |= kComposerTokenizerFlags;
    TReaderHandlerClass_Init(&cls->fHandlerClass, TComposerParser_Dispatch);
    cls->fSchemaRef = &cls->fSchema;
    CDataFormatterClass_Initialize(&cls->fFormatterClass, nullptr);
    TxxMLSchema_Initialize(&cls->fSchema);
    const tova_bool registered = HTMLSchema_Register(&cls->fSchema);
    TOVA_ASSERT_MSG(registered, "p != tova_nil");
    cls->fEntity = TComposerParser_Entity;
    cls->fText = TComposerParser_Text;
    cls->fCreate = TComposerParser_Create;
    cls->fDelete = TComposerParser_Destroy;
    cls->fInitialize = TComposerParser_Initialize;
    cls->fTidy = TComposerParser_Tidy;
    cls->fRun = TComposerParser_Run;
    cls->fTimeSlice = TOVA_COMPOSER_TIME_SLICE;
}

void TComposerParserClass_Finalize(TComposerParserClass* cls)
{
    CDataFormatterClass_Finalize(&cls->fFormatterClass);
    TReaderHandlerClass_Finalize(&cls->fHandlerClass);
    HTMLTokenizer_Finalize(&cls->fTokenizerClass);
}

// ---- Instances ---------------------------------------------------------------------------------

TComposerParser* TComposerParser_New(const TComposerParserClass* cls)
{
    return cls && cls->fCreate ? cls->fCreate(cls) : nullptr;
}

void TComposerParser_Delete(TComposerParser* parser)
{
    if (parser && parser->fClass->fDelete)
        parser->fClass->fDelete(parser);
}

tova_bool TComposerParser_Init(TComposerParser* parser, void* user)
{
    return parser && parser->fClass->fInitialize ? parser->fClass->fInitialize(parser, user) : tova_false;
}

void TComposerParser_Finish(TComposerParser* parser)
{
    if (parser && parser->fClass->fTidy)
        parser->fClass->fTidy(parser);
}

int32_t TComposerParser_Step(TComposerParser* parser)
{
    return parser && parser->fClass->fRun ? parser->fClass->fRun(parser) : -1;
}

TComposerParser* TComposerParser_Create(const TComposerParserClass* cls)
{
    auto* parser = static_cast<TComposerParser*>(tova_std_memory_zeroalloc(sizeof(TComposerParser)));
    if (parser)
        parser->fClass = cls;
    return parser;
}

void TComposerParser_Destroy(TComposerParser* parser)
{
    // The reader is inside the instance: it goes once the step is over.
    if (parser->fReading) {
        parser->fDeleteAfterStep = tova_true;
        return;
    }
    tova_std_memory_free(parser);
}

tova_bool TComposerParser_Initialize(TComposerParser* parser, void* user)
{
    // Asked for by a procedure inside a step: the reader it would start again is reading.
    if (parser->fReading)
        return tova_false;
    const TComposerParserClass* cls = parser->fClass;
    if (!TTokenizer_Init(&parser->fTokenizer.fBase, &cls->fTokenizerClass.fBase))
        return tova_false;
    TReaderHandler_Init(&parser->fHandler.fBase, &cls->fHandlerClass);
    TCDataFormatter_Init(&parser->fDecoder, &cls->fFormatterClass, parser);
    parser->fDecoder.fResolveHook = TCDataFormatter_HTMLEntityHook;
    parser->fAttributes.fEntries = nullptr;
    parser->fAttributes.fParser = nullptr;
    TMarkupTag_Reset(&parser->fAttributes);
    TReader_Init(&parser->fReader, &parser->fTokenizer.fBase, &parser->fHandler.fBase, parser);
    TReaderInput_Initialize(&parser->fInput, "", 0, TOVA_CHARSET_UNKNOWN, tova_false);
    parser->fUser = user;
    parser->fReading = tova_false;
    parser->fTidyAfterStep = tova_false;
    parser->fDeleteAfterStep = tova_false;
    parser->fText = tova_handle_nil;
    ClearInput(parser);
    parser->fSelector = -1;
    parser->fTimeSlice = cls->fTimeSlice;
    parser->fCharSet = TOVA_CHARSET_UNKNOWN;
    parser->fResolver = cls->fResolver ? cls->fResolver(parser, -1, 0) : nullptr;
    return tova_true;
}

void TComposerParser_Tidy(TComposerParser* parser)
{
    if (parser->fReading) {
        parser->fTidyAfterStep = tova_true;
        return;
    }
    parser->fTidyAfterStep = tova_false;
    ClearInput(parser);
    TReaderInput_Finalize(&parser->fInput);
    TReader_Tidy(&parser->fReader);
    TMarkupTag_Reset(&parser->fAttributes);
    TCDataFormatter_Tidy(&parser->fDecoder);
    TReaderHandler_Tidy(&parser->fHandler.fBase);
    TTokenizer_Tidy(&parser->fTokenizer.fBase);
}

tova_bool TComposerParser_SetText(TComposerParser* parser, const char* text, int32_t length, int32_t charset)
{
    // The reader is inside the input: freeing it now would pull it from under the step.
    if (parser->fReading)
        return tova_false;
    if (!text || length < 0)
        length = 0;
    if (length > INT32_MAX - 3)
        return tova_false;
    const tova_handle h = tova_std_handle_alloc(length + 3);
    if (!h)
        return tova_false;
    auto* bytes = static_cast<char*>(tova_std_handle_lock(h));
    if (length > 0)
        memcpy(bytes, text, size_t(length));
    memset(bytes + length, 0, 3);
    tova_std_handle_unlock(h);
    SetInput(parser, h, length, charset);
    return tova_true;
}

tova_bool TComposerParser_SetTextHandle(TComposerParser* parser, tova_handle text, int32_t length, int32_t charset)
{
    if (parser->fReading || !text || length < 0 || tova_std_handle_size(text) < length)
        return tova_false;
    SetInput(parser, text, length, charset);
    return tova_true;
}

void TComposerParser_SetSelector(TComposerParser* parser, int32_t selector)
{
    parser->fSelector = selector;
    if (parser->fClass->fResolver)
        parser->fResolver = parser->fClass->fResolver(parser, selector, 0);
}

// ---- Tokens ------------------------------------------------------------------------------------

int32_t TComposerParser_Dispatch(TReaderHandler*, TReaderToken* base, void* user)
{
    auto* parser = static_cast<TComposerParser*>(user);
    const TComposerParserClass* cls = parser->fClass;
    const auto* token = reinterpret_cast<const TXXMLToken*>(base);
    int32_t answer = 0;
    switch (base->fType) {
    case TOVA_XXML_TOKEN_START_TAG:
    case TOVA_XXML_TOKEN_EMPTY_TAG: answer = StartHandling(parser, token); break;
    case TOVA_XXML_TOKEN_END_TAG: answer = EndHandling(parser, token); break;
    case TOVA_XXML_TOKEN_REFERENCE: answer = KindSlot(parser, cls->fEntity, token); break;
    case TOVA_XXML_TOKEN_PI: answer = KindSlot(parser, cls->fPI, token); break;
    case TOVA_XXML_TOKEN_COMMENT: answer = KindSlot(parser, cls->fComment, token); break;
    case TOVA_XXML_TOKEN_CDATA: answer = KindSlot(parser, cls->fCData, token); break;
    case TOVA_XXML_TOKEN_DOCTYPE: answer = KindSlot(parser, cls->fDoctype, token); break;
    default: answer = SlotText(parser, token); break;
    }
    // A procedure that failed stops the run: going on would report a
    // conversion that lost text as done.
    return Failure(answer) ? answer : 0;
}

int32_t TComposerParser_Text(TComposerParser* parser, const TXXMLToken* token)
{
    const TTextSlice whole = TokenText(token);
    const char* text = whole.s;
    int32_t length = text ? whole.len : 0;
    if (parser->fTextFlags & (TOVA_COMPOSER_SKIP_SPACE_START | TOVA_COMPOSER_SKIP_SPACE_END)) {
        if (!PlainText(parser)) {
            // White space is the space and every control byte, as the
            // kernel's slice helpers skip it.
            tova_ss_skip_space(&text, &length);
            if (length == 0)
                return 0;
        }
        parser->fTextFlags &= ~uint32_t(TOVA_COMPOSER_SKIP_SPACE_START | TOVA_COMPOSER_SKIP_SPACE_END);
    } else if (parser->fTextFlags & TOVA_COMPOSER_SKIP_NEWLINE) {
        if (length >= 2 && text[0] == '\r' && text[1] == '\n') {
            text += 2;
            length -= 2;
        } else if (length >= 1 && IsLineBreak(text[0])) {
            ++text;
            --length;
        }
        parser->fTextFlags &= ~uint32_t(TOVA_COMPOSER_SKIP_NEWLINE);
    }
    if (length <= 0 || !parser->fClass->fTextOut)
        return 0;
    const TXXMLToken out = TextToken(text, length, token->fBase.fCharSet);
    return parser->fClass->fTextOut(parser, &out) ? 0 : TOVA_COMPOSER_E_FAILED;
}

tova_bool TComposerParser_PeekToken(TComposerParser* parser, TXXMLToken* token)
{
    return parser->fReading ? XXMLTokenizer_PeekToken(&parser->fTokenizer.fBase, &parser->fInput, token) : tova_false;
}

int32_t TComposerParser_Entity(TComposerParser* parser, const TXXMLToken* token)
{
    const TTextSlice name = token->fName;
    const TTextSlice whole = token->fBase.fWhole;
    const tova_bool terminated = whole.len > 0 && whole.s[whole.len - 1] == ';' ? tova_true : tova_false;
    const bool numeric = name.len > 0 && name.s[0] == '#';
    uint32_t code = 0;
    // A nil name would be read as an entity number by the lookup.
    const bool known =
        !numeric && name.s && name.len > 0 && HTMLEntity_Lookup(name.s, name.len, terminated, &code);
    if (known && code == 0xA0) {
        if (!parser->fClass->fTextOut)
            return 0;
        const TXXMLToken space = TextToken(" ", 1, parser->fCharSet);
        return parser->fClass->fTextOut(parser, &space) ? 0 : TOVA_COMPOSER_E_FAILED;
    }
    // A name the decoder refuses (unknown, or without the semicolon it needs)
    // stays as written, and so does a character the charset cannot hold.
    char bytes[TOVA_COMPOSER_ENTITY_BYTES];
    const int32_t need = EncodeEntity(parser, known, numeric, code, name, terminated, nullptr);
    const int32_t n = need > 0 && need <= TOVA_COMPOSER_ENTITY_BYTES
                          ? EncodeEntity(parser, known, numeric, code, name, terminated, bytes)
                          : -1;
    const TXXMLToken text = n > 0 && n <= need ? TextToken(bytes, n, parser->fCharSet)
                                               : TextToken(whole.s, whole.len, parser->fCharSet);
    return SlotText(parser, &text);
}

// ---- Run step ----------------------------------------------------------------------------------

int32_t TComposerParser_Run(TComposerParser* parser)
{
    const TComposerParserClass* cls = parser->fClass;
    switch (parser->fState) {
    case TOVA_COMPOSER_STATE_INPUT: {
        if (!parser->fText)
            return -1;
        if (cls->fBeforeInput)
            cls->fBeforeInput(parser);
        // The procedure may have set other text, or finished the parser and left none.
        if (!parser->fText)
            return -1;
        ShareResolver(parser);
        auto* text = static_cast<char*>(tova_std_handle_lock(parser->fText));
        if (PlainText(parser))
            PreparePlainText(parser, text);
        parser->fFed = 0;
        parser->fTextFlags &= ~uint32_t(TOVA_COMPOSER_PORTION_LINE_END);
        FeedPortion(parser, text);
        // Another input starts at offset 0 again: what the tokenizer kept of the last one must go.
        XXMLTokenizer_Forget(&parser->fTokenizer);
        TTokenizer_Reset(&parser->fTokenizer.fBase, parser->fCharSet);
        TReaderInput_Finalize(&parser->fInput);
        TReaderInput_Initialize(&parser->fInput, text, parser->fFed, parser->fCharSet, AtEnd(parser));
        tova_std_handle_unlock(parser->fText);
        parser->fState = TOVA_COMPOSER_STATE_RUNNING;
        [[fallthrough]];
    }
    case TOVA_COMPOSER_STATE_RUNNING: {
        // A procedure of the class stepping from inside the step: the reader is busy.
        if (parser->fReading)
            return -1;
        // The tank may have moved the text since the last step.
        auto* text = static_cast<char*>(tova_std_handle_lock(parser->fText));
        TReaderInput_Update(&parser->fInput, text, parser->fFed, AtEnd(parser));
        parser->fReading = tova_true;
        const int32_t answer = TReader_Parse(&parser->fReader, &parser->fInput, parser->fTimeSlice);
        int32_t result = -2;
        if (answer == TOVA_READER_NEEDMORE) {
            if (PlainText(parser) && (parser->fTextFlags & TOVA_COMPOSER_PORTION_LINE_END) &&
                Failure(PassHeldBreak(parser))) {
                Fail(parser, TOVA_E_NOMEM);
                result = -1;
            } else if (!AtEnd(parser)) {
                FeedPortion(parser, text);
                TReaderInput_Update(&parser->fInput, text, parser->fFed, AtEnd(parser));
            }
        } else if (answer == TOVA_READER_CONTINUE) {
            // The slice is over with input left: the next step goes on with it.
        } else if (answer == TOVA_READER_DONE) {
            parser->fState = TOVA_COMPOSER_STATE_ENDED;
        } else {
            Fail(parser, answer == TOVA_READER_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC);
            result = -1;
        }
        tova_std_handle_unlock(parser->fText);
        parser->fReading = tova_false;
        if (parser->fTidyAfterStep)
            TComposerParser_Tidy(parser);
        if (parser->fDeleteAfterStep)
            TComposerParser_Destroy(parser);
        return result;
    }
    case TOVA_COMPOSER_STATE_ENDED:
        if (cls->fAtEnd)
            cls->fAtEnd(parser);
        return 0;
    default: return parser->fResult;
    }
}
