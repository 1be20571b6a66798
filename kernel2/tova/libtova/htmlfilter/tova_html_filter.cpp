#include "tova/libtova/htmlfilter/tova_html_filter.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

constexpr uint32_t kTrim = TOVA_HTML_FILTER_WS_AFTER_START | TOVA_HTML_FILTER_WS_AFTER_END;
constexpr uint32_t kPending = kTrim | TOVA_HTML_FILTER_WS_BREAK;

tova_bool Preformatted(const THTMLTextFilter* self) { return (self->fFlags & TOVA_HTML_FILTER_PREFORMATTED) != 0; }

THTMLToken TextToken(const THTMLToken* from, const char* text, int32_t length)
{
    return THTMLToken{from->fTokenizer, TOVA_HTML_TOKEN_TEXT, text, length, text, length};
}

void Call(THTMLFilterTokenProc proc, THTMLTextFilter* self, const THTMLToken* token)
{
    if (proc) proc(self, token);
}

// The tag as written, handed on as text.
void TagAsText(THTMLTextFilter* self, const THTMLToken* token)
{
    const THTMLToken text = TextToken(token, token->fRaw, token->fRawLength);
    Call(self->fClass->fText, self, &text);
}

void Tag(THTMLTextFilter* self, const THTMLToken* token, tova_bool entering)
{
    const THTMLTextFilterClass* cls = self->fClass;
    const THTMLFilterElement* element = self->fElements ? self->fElements(token->fName, token->fNameLength) : nullptr;
    if (element && cls->fRemapElement) element = cls->fRemapElement(self, element);
    if (element == nullptr) return;
    auto* replaced = entering ? cls->fStartTag : cls->fEndTag;
    if (replaced) return replaced(self, token, element);
    if (entering) THTMLTokenizer_ParseAttributes(&self->fTokenizer);
    // Asked again as the test of whether the tag is taken at all.
    const THTMLFilterElement* accepted = cls->fRemapElement ? cls->fRemapElement(self, element) : element;
    if (accepted == nullptr) return;
    self->fWhiteSpace &= ~TOVA_HTML_FILTER_WS_TAG_HANDLED;
    if (cls->fElementEvent) cls->fElementEvent(self, accepted, self->fUser, entering);
    if (!(self->fWhiteSpace & TOVA_HTML_FILTER_WS_TAG_HANDLED)) return;
    self->fWhiteSpace &= ~kPending;
    const uint32_t flags = accepted->fFlags;
    if (entering && (flags & TOVA_FILTER_ELEMENT_TRIM_AFTER_START)) self->fWhiteSpace |= TOVA_HTML_FILTER_WS_AFTER_START;
    if (entering && (flags & TOVA_FILTER_ELEMENT_DROP_FIRST_BREAK)) self->fWhiteSpace |= TOVA_HTML_FILTER_WS_BREAK;
    if (!entering && (flags & TOVA_FILTER_ELEMENT_TRIM_AFTER_END)) self->fWhiteSpace |= TOVA_HTML_FILTER_WS_AFTER_END;
}

char* InputText(THTMLTextFilter* self)
{
    if (!self->fInputLocked) {
        self->fInputLocked = tova_true;
        return static_cast<char*>(tova_std_handle_lock(self->fInput));
    }
    return const_cast<char*>(self->fTokenizer.fText);
}

void ReleaseInput(THTMLTextFilter* self)
{
    if (!self->fInput) return;
    if (self->fInputLocked) tova_std_handle_unlock(self->fInput);
    tova_std_handle_free(self->fInput);
    self->fInput = tova_handle_nil;
    self->fInputLocked = tova_false;
}

// Preformatted text goes to the tokenizer a line at a time: the end of the
// piece from `from`, after its first non-empty line (with the empty lines
// before it).
int32_t PieceEnd(const char* text, int32_t from, int32_t length)
{
    int32_t at = from;
    while (at < length && (text[at] == '\n' || (text[at] == '\r' && at + 1 < length && text[at + 1] == '\n')))
        at += text[at] == '\r' ? 2 : 1;
    while (at < length && text[at] != '\n') ++at;
    return at < length ? at + 1 : length;
}

void Prepare(THTMLTextFilter* self)
{
    if (self->fClass->fPrepare) self->fClass->fPrepare(self);
    char* text = InputText(self);
    int32_t length = self->fInputLength;
    int32_t available = length;
    if (Preformatted(self)) {
        // A line break is CR LF or LF; a CR alone is a control byte like the others.
        for (int32_t at = 0; at < length; ++at) {
            const tova_bool line_break =
                text[at] == '\n' || (text[at] == '\r' && at + 1 < length && text[at + 1] == '\n');
            if (uint8_t(text[at]) < 0x20 && !line_break) text[at] = ' ';
        }
        if (length > 0 && text[length - 1] == '\n') {
            text[length++] = '\r';
            text[length++] = '\n';
            self->fInputLength = length;
        }
        available = PieceEnd(text, 0, length);
    }
    THTMLTokenizer_SetInput(&self->fTokenizer, text, available, available == length);
    self->fFed = available;
    self->fState = TOVA_HTML_FILTER_FEED;
}

}  // namespace

void THTMLTextFilter_StartTag(THTMLTextFilter* self, const THTMLToken* token) { Tag(self, token, tova_true); }

void THTMLTextFilter_EndTag(THTMLTextFilter* self, const THTMLToken* token)
{
    if (Preformatted(self)) return TagAsText(self, token);
    Tag(self, token, tova_false);
}

void THTMLTextFilter_CharRef(THTMLTextFilter* self, const THTMLToken* token)
{
    const int32_t code = THTMLTokenizer_CharRefCode(token);
    if (code == 160) {
        const THTMLToken space = TextToken(token, " ", 1);
        return Call(self->fClass->fOutputText, self, &space);
    }
    char bytes[TOVA_HTML_FILTER_CHARREF_ROOM];
    const int32_t length =
        code < 0 ? -1 : THTMLTokenizer_CodeToBytes(uint32_t(code), self->fCharSet, bytes, TOVA_HTML_FILTER_CHARREF_ROOM);
    if (length <= 0) return TagAsText(self, token);
    const THTMLToken text = TextToken(token, bytes, length);
    Call(self->fClass->fText, self, &text);
}

void THTMLTextFilter_Text(THTMLTextFilter* self, const THTMLToken* token)
{
    const char* text = token->fName;
    int32_t length = token->fNameLength;
    if (self->fWhiteSpace & kTrim) {
        self->fWhiteSpace &= ~kTrim;
        if (!Preformatted(self)) tova_ss_skip_white(&text, &length);
    } else if (self->fWhiteSpace & TOVA_HTML_FILTER_WS_BREAK) {
        self->fWhiteSpace &= ~TOVA_HTML_FILTER_WS_BREAK;
        if (length >= 2 && text[0] == '\r' && text[1] == '\n') {
            text += 2, length -= 2;
        } else if (length >= 1 && (text[0] == '\r' || text[0] == '\n')) {
            ++text, --length;
        }
    }
    if (length <= 0) return;
    const THTMLToken left = TextToken(token, text, length);
    Call(self->fClass->fOutputText, self, &left);
}

void THTMLTextFilter_Dispatch(const THTMLToken* token)
{
    auto* self = static_cast<THTMLTextFilter*>(token->fTokenizer->fOwner);
    const THTMLTextFilterClass* cls = self->fClass;
    switch (token->fType) {
    case TOVA_HTML_TOKEN_START_TAG:
    case TOVA_HTML_TOKEN_EMPTY_TAG: return THTMLTextFilter_StartTag(self, token);
    case TOVA_HTML_TOKEN_END_TAG: return THTMLTextFilter_EndTag(self, token);
    case TOVA_HTML_TOKEN_CHAR_REF: return Call(cls->fCharRef, self, token);
    case TOVA_HTML_TOKEN_COMMENT: return Call(cls->fToken5, self, token);
    case TOVA_HTML_TOKEN_DECLARATION: return Call(cls->fToken6, self, token);
    case TOVA_HTML_TOKEN_INSTRUCTION: return Call(cls->fToken7, self, token);
    case TOVA_HTML_TOKEN_CDATA: return Call(cls->fToken8, self, token);
    default: return Call(cls->fText, self, token);
    }
}

int32_t THTMLTextFilter_NextTokenKind(const THTMLTextFilter* self) { return THTMLTokenizer_NextKind(&self->fTokenizer); }

THTMLTextFilter* THTMLTextFilter_Make(const THTMLTextFilterClass* cls)
{
    auto* self = static_cast<THTMLTextFilter*>(tova_std_memory_alloc(TOVA_HTML_FILTER_INSTANCE_SIZE));
    if (self == nullptr) return nullptr;
    tova_mem_fill(self, 0, TOVA_HTML_FILTER_INSTANCE_SIZE);
    self->fClass = cls;
    return self;
}

void THTMLTextFilter_Free(THTMLTextFilter* self) { tova_std_memory_free(self); }

void THTMLTextFilter_Initialize(THTMLTextFilter* self, intptr_t user)
{
    THTMLTokenizer_Bind(&self->fTokenizer, THTMLTextFilter_Dispatch, self);
    self->fElements = cTova_FilterElements;
    self->fUser = user;
    self->fState = TOVA_HTML_FILTER_DONE;
    THTMLTextFilter_SetOption(self, self->fOptionValue);
}

void THTMLTextFilter_Tidy(THTMLTextFilter* self)
{
    ReleaseInput(self);
    THTMLTokenizer_Reset(&self->fTokenizer);
}

tova_bool THTMLTextFilter_SetInput(THTMLTextFilter* self, const char* text, int32_t length, intptr_t user)
{
    ReleaseInput(self);
    if (length < 0) length = 0;
    self->fInput = tova_std_handle_zeroalloc(length + 3);
    if (!self->fInput) return tova_false;
    if (text != nullptr) {
        tova_mem_copy(tova_std_handle_lock(self->fInput), text, length);
        tova_std_handle_unlock(self->fInput);
    }
    self->fInputLength = length;
    self->fFed = 0;
    self->fUser = user;
    self->fWhiteSpace = 0;
    self->fResult = 0;
    self->fState = TOVA_HTML_FILTER_PREPARE;
    return tova_true;
}

void THTMLTextFilter_SetOption(THTMLTextFilter* self, int32_t value)
{
    self->fOptionValue = value;
    self->fOption = self->fClass->fOption ? self->fClass->fOption(self) : 0;
    self->fTokenizer.fOption = self->fOption;
}

int32_t THTMLTextFilter_Step(THTMLTextFilter* self)
{
    switch (self->fState) {
    case TOVA_HTML_FILTER_PREPARE:
        Prepare(self);
        return TOVA_E_WOULDBLOCK;
    case TOVA_HTML_FILTER_FEED: {
        const int32_t run = THTMLTokenizer_Run(&self->fTokenizer, self->fClass->fStepBudget);
        if (run == TOVA_HTML_RUN_BUDGET) return TOVA_E_WOULDBLOCK;
        if (run == TOVA_HTML_RUN_DONE && self->fFed < self->fInputLength) {
            self->fFed = PieceEnd(self->fTokenizer.fText, self->fFed, self->fInputLength);
            THTMLTokenizer_Extend(&self->fTokenizer, self->fFed, self->fFed == self->fInputLength);
            return TOVA_E_WOULDBLOCK;
        }
        if (run != TOVA_HTML_RUN_DONE) {
            self->fState = TOVA_HTML_FILTER_FAILED;
            self->fResult = run == TOVA_HTML_RUN_NOMEM ? TOVA_E_NOMEM : TOVA_E_GENERIC;
            return self->fResult;
        }
        self->fState = TOVA_HTML_FILTER_DONE;
        return TOVA_E_WOULDBLOCK;
    }
    case TOVA_HTML_FILTER_DONE:
        if (self->fClass->fDone) self->fClass->fDone(self);
        return TOVA_E_OK;
    default: return self->fResult;
    }
}

void THTMLTextFilter_InitClass(THTMLTextFilterClass* cls)
{
    *cls = THTMLTextFilterClass{};
    cls->fCharRef = THTMLTextFilter_CharRef;
    cls->fText = THTMLTextFilter_Text;
    cls->fMake = THTMLTextFilter_Make;
    cls->fFree = THTMLTextFilter_Free;
    cls->fInitialize = THTMLTextFilter_Initialize;
    cls->fTidy = THTMLTextFilter_Tidy;
    cls->fStep = THTMLTextFilter_Step;
    cls->fStepBudget = TOVA_HTML_FILTER_BASE_BUDGET;
}

}  // namespace tova2
