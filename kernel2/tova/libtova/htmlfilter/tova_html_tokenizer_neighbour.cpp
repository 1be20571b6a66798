#include "tova/libtova/htmlfilter/tova_html_tokenizer_neighbour.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_charset_transcode.h"
#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/reader/tova_tokenizer_xxml.h"

namespace tova2 {

namespace {

tova_bool IsNameByte(uint8_t byte) { return tova_ss_digit_value(byte) >= 0 || byte == '-' || byte == ':' || byte == '_'; }
tova_bool IsLetter(uint8_t byte) { return tova_ss_digit_value(byte) >= 10; }

// The end of `close` from `from` on, or -1 when it is not in the text.
int32_t Find(const char* text, int32_t from, int32_t length, const char* close)
{
    const int32_t n = tova_strlen(close);
    for (int32_t at = from; at + n <= length; ++at)
        if (tova_ss_prefix_cs(text + at, length - at, close)) return at + n;
    return -1;
}

// The token at the position; false when it runs over the available end of a
// text that goes on.
tova_bool Read(const THTMLTokenizer* self, THTMLToken* token)
{
    const char* text = self->fText;
    const int32_t length = self->fLength;
    const int32_t at = self->fPosition;
    *token = THTMLToken{const_cast<THTMLTokenizer*>(self), TOVA_HTML_TOKEN_TEXT, text + at, 0, text + at, 0};
    if (at >= length) return tova_false;
    auto markup = [&](int32_t type, int32_t name_from, const char* close) {
        int32_t end = Find(text, name_from, length, close);
        int32_t body_end = end - tova_strlen(close);
        if (end < 0) {
            if (!self->fWhole) return tova_false;
            end = body_end = length;  // an unclosed one runs to the end of the text
        }
        token->fType = type;
        token->fName = text + name_from;
        token->fNameLength = body_end - name_from;
        token->fRawLength = end - at;
        return tova_true;
    };
    const uint8_t first = uint8_t(text[at]);
    const int32_t left = length - at;
    if (first == '<') {
        if (left < 2 && !self->fWhole) return tova_false;
        const uint8_t next = left > 1 ? uint8_t(text[at + 1]) : 0;
        if (next == '!') {
            if (left < 9 && !self->fWhole) return tova_false;
            if (tova_ss_prefix_cs(text + at, left, "<!--")) return markup(TOVA_HTML_TOKEN_COMMENT, at + 4, "-->");
            if (tova_ss_prefix_cs(text + at, left, "<![CDATA[")) return markup(TOVA_HTML_TOKEN_CDATA, at + 9, "]]>");
            return markup(TOVA_HTML_TOKEN_DECLARATION, at + 2, ">");
        }
        if (next == '?') return markup(TOVA_HTML_TOKEN_INSTRUCTION, at + 2, ">");
        const tova_bool end_tag = next == '/';
        const int32_t name_at = at + (end_tag ? 2 : 1);
        if (name_at < length && IsLetter(uint8_t(text[name_at]))) {
            if (!markup(end_tag ? TOVA_HTML_TOKEN_END_TAG : TOVA_HTML_TOKEN_START_TAG, name_at, ">")) return tova_false;
            int32_t name = 0;
            while (name < token->fNameLength && IsNameByte(uint8_t(token->fName[name]))) ++name;
            if (!end_tag && token->fRawLength >= 3 && text[at + token->fRawLength - 2] == '/')
                token->fType = TOVA_HTML_TOKEN_EMPTY_TAG;
            token->fNameLength = name;
            return tova_true;
        }
        if (end_tag && name_at >= length && !self->fWhole) return tova_false;
    } else if (first == '&') {
        int32_t end = at + 1;
        if (end < length && text[end] == '#') ++end;
        const int32_t name_at = at + 1;
        while (end < length && IsNameByte(uint8_t(text[end]))) ++end;
        if (end >= length && !self->fWhole) return tova_false;
        const int32_t name_length = end - name_at;
        if (name_length > (text[name_at] == '#' ? 1 : 0)) {
            token->fType = TOVA_HTML_TOKEN_CHAR_REF;
            token->fName = text + name_at;
            token->fNameLength = name_length;
            token->fRawLength = end - at + (end < length && text[end] == ';' ? 1 : 0);
            return tova_true;
        }
    }
    // Text runs to the next byte that may begin markup.
    int32_t end = at + 1;
    while (end < length && text[end] != '<' && text[end] != '&') ++end;
    token->fNameLength = end - at;
    token->fRawLength = end - at;
    return tova_true;
}

const THTMLFilterElement kElements[] = {
    {"address", 1, 0x6000},  {"blockquote", 2, 0x6000}, {"br", 3, 0x2000},  {"center", 4, 0x6000},
    {"dd", 5, 0x6000},       {"div", 6, 0x6000},        {"dl", 7, 0x6000},  {"dt", 8, 0x6000},
    {"h1", 9, 0x6000},       {"h2", 10, 0x6000},        {"h3", 11, 0x6000}, {"h4", 12, 0x6000},
    {"h5", 13, 0x6000},      {"h6", 14, 0x6000},        {"hr", 15, 0x6000}, {"li", 16, 0x6000},
    {"ol", 17, 0x6000},      {"p", 18, 0x6000},         {"pre", 19, 0x10000}, {"table", 20, 0x6000},
    {"td", 21, 0x6000},      {"th", 22, 0x6000},        {"title", 23, 0x6000}, {"tr", 24, 0x6000},
    {"ul", 25, 0x6000},      {"a", 26, 0},              {"b", 27, 0},       {"body", 28, 0x6000},
    {"font", 29, 0},         {"head", 30, 0x6000},      {"html", 31, 0x6000}, {"i", 32, 0},
    {"img", 33, 0},          {"span", 34, 0},           {"style", 35, 0x6000}, {"script", 36, 0x6000},
};

}  // namespace

void THTMLTokenizer_Bind(THTMLTokenizer* self, THTMLTokenDispatch dispatch, void* owner)
{
    *self = THTMLTokenizer{};
    self->fDispatch = dispatch;
    self->fOwner = owner;
}

void THTMLTokenizer_SetInput(THTMLTokenizer* self, const char* text, int32_t available, tova_bool whole)
{
    self->fText = text;
    self->fLength = available;
    self->fPosition = 0;
    self->fWhole = whole;
}

void THTMLTokenizer_Extend(THTMLTokenizer* self, int32_t available, tova_bool whole)
{
    self->fLength = available;
    self->fWhole = whole;
}

namespace {

// The recogniser above as a class of the reader framework, and the sink that
// hands its tokens to the owner's dispatch.
struct TFilterTokenizer {
    TTokenizer fBase;
    TReaderToken fToken;
    THTMLTokenizer* fOwner;
    THTMLToken fFound;
};

TReaderToken* FilterCurrentToken(TTokenizer* tokenizer) { return &reinterpret_cast<TFilterTokenizer*>(tokenizer)->fToken; }

void FilterReset(TTokenizer* tokenizer, int32_t charset)
{
    TReaderToken* token = FilterCurrentToken(tokenizer);
    TReaderToken_Init(token);
    token->fCharSet = charset;
}

int32_t FilterScan(TTokenizer* tokenizer, TReaderInput* input)
{
    auto* self = reinterpret_cast<TFilterTokenizer*>(tokenizer);
    self->fOwner->fPosition = input->fPosition;
    if (!Read(self->fOwner, &self->fFound))
        return TOVA_TKNZ_E_TOOSHORT;
    self->fToken.fID = self->fFound.fType;
    self->fToken.fWhole = tova_slice{self->fFound.fRaw, self->fFound.fRawLength};
    return TOVA_TKNZ_OK;
}

int32_t FilterDispatch(TTokenSink*, TReaderToken*, void* user_data)
{
    auto* self = static_cast<TFilterTokenizer*>(user_data);
    THTMLTokenizer* owner = self->fOwner;
    owner->fCurrent = self->fFound;
    // The dispatch peeks at what follows the token.
    owner->fPosition = int32_t(self->fFound.fRaw + self->fFound.fRawLength - owner->fText);
    owner->fAttributeCount = -1;
    if (owner->fDispatch)
        owner->fDispatch(&owner->fCurrent);
    return TOVA_SINK_TAKEN;
}

const TTokenSinkProcs kFilterSinkProcs = {FilterDispatch};

}  // namespace

int32_t THTMLTokenizer_Run(THTMLTokenizer* self, int32_t budget)
{
    TTokenizerClass cls;
    TTokenizerClass_Setup(&cls, uint32_t(sizeof(TFilterTokenizer)), FilterCurrentToken, FilterScan, FilterReset,
                          nullptr, nullptr);
    TFilterTokenizer tokenizer{};
    TTokenizer_Initialize(&tokenizer.fBase, &cls);
    tokenizer.fOwner = self;
    TTokenSink sink{&kFilterSinkProcs};
    TReader reader;
    TReader_Initialize(&reader, &tokenizer.fBase, &sink, &tokenizer);
    TReaderInput input;
    TReaderInput_Setup(&input, self->fText, self->fLength, -1, self->fWhole);
    input.fPosition = self->fPosition;
    TReader_ReadInput(&reader, &input, budget);
    self->fPosition = input.fPosition;
    // Stopped with a readable token left: the time ran out.
    return THTMLTokenizer_NextKind(self) >= 0 ? TOVA_HTML_RUN_BUDGET : TOVA_HTML_RUN_DONE;
}

int32_t THTMLTokenizer_NextKind(const THTMLTokenizer* self)
{
    THTMLToken token;
    return Read(self, &token) ? token.fType : -1;
}

tova_bool THTMLTokenizer_ParseAttributes(THTMLTokenizer* self)
{
    const THTMLToken& tag = self->fCurrent;
    if (tag.fType != TOVA_HTML_TOKEN_START_TAG && tag.fType != TOVA_HTML_TOKEN_EMPTY_TAG) return tova_false;
    const char* text = tag.fName + tag.fNameLength;
    int32_t length = int32_t(tag.fRaw + tag.fRawLength - text);
    int32_t count = 0;
    for (;;) {
        tova_ss_skip_white(&text, &length);
        if (length <= 0 || *text == '>' || *text == '/') break;
        while (length > 0 && *text != '=' && *text != '>' && uint8_t(*text) > ' ') ++text, --length;
        ++count;
        if (length > 0 && *text == '=') {
            ++text, --length;
            const char quote = length > 0 && (*text == '"' || *text == '\'') ? *text : 0;
            if (quote) ++text, --length;
            while (length > 0 && (quote ? *text != quote : uint8_t(*text) > ' ' && *text != '>')) ++text, --length;
            if (quote && length > 0) ++text, --length;
        }
    }
    self->fAttributeCount = count;
    return tova_true;
}

int32_t THTMLTokenizer_CharRefCode(const THTMLToken* token)
{
    uint32_t code = 0;
    if (XXMLRecogniser_ResolveBuiltin(token->fName, token->fNameLength, &code))
        return code <= 0x10FFFF ? int32_t(code) : -1;
    const THTMLEntity* entity = HTMLEntity_Lookup(token->fName, token->fNameLength);
    return entity ? int32_t(entity->fCode) : -1;
}

int32_t THTMLTokenizer_CodeToBytes(uint32_t code, int32_t set, char* buffer, int32_t size)
{
    // A measuring run gives only a bound; one character with its shifts fits here.
    const char ucs4[4] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    char bytes[64];
    int32_t consumed = 4;
    const int32_t length = CharSet_TranscodeSS(bytes, ucs4, &consumed, set, TOVA_CHARSET_UCS_4);
    if (length <= 0 || length > size) return -1;
    tova_mem_copy(buffer, bytes, length);
    return length;
}

void THTMLTokenizer_Reset(THTMLTokenizer* self) { THTMLTokenizer_Bind(self, self->fDispatch, self->fOwner); }

const THTMLFilterElement* cTova_FilterElements(const char* name, int32_t length)
{
    for (const THTMLFilterElement& element : kElements)
        if (tova_ss_iequal_ss(name, length, element.fName, tova_strlen(element.fName))) return &element;
    return nullptr;
}

}  // namespace tova2
