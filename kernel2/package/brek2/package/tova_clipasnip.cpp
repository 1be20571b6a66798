// Snippet cards: the record, its text form and its two pages.
#include "package/brek2/package/tova_clipasnip.h"

#include <cstring>
#include <initializer_list>

#include "package/brek/clipatext/brek_clipa_text.h"
#include "package/brek2/package/tova_tokenizer_ptext_brek2.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/reader/tova_reader.h"
#include "tova/libtova/util/tova_inet_header.h"

namespace tova2 {

namespace {

constexpr int32_t kTitleLimit = 20;
constexpr int32_t kHeaderTextLimit = 40;
constexpr int32_t kBodyLimit = 100;
constexpr int32_t kLinkTokenLimit = 50;
constexpr char kEmptyCell[] = "<PRE> </PRE>";

bool HasOps(const TClipaSnip* snip) { return snip && snip->fOps; }

// ---- Texts of the table's allocator ----

struct TOwned {
    const TClipaSnipOps* fOps;
    char* fText = nullptr;
    ~TOwned()
    {
        if (fText)
            fOps->fFree(fText);
    }
    char* Take()
    {
        char* t = fText;
        fText = nullptr;
        return t;
    }
};

char* Copy(TClipaSnipAllocateProc allocate, const char* text, int32_t length)
{
    char* copy = static_cast<char*>(allocate(length + 1));
    if (!copy)
        return nullptr;
    if (length > 0)
        std::memcpy(copy, text, size_t(length));
    copy[length] = 0;
    return copy;
}

void Drop(const TClipaSnipOps* ops, TClipaSnipText* text)
{
    if (text->fText)
        ops->fFree(text->fText);
    *text = TClipaSnipText{};
}

void DropCaches(TClipaSnip* snip)
{
    Drop(snip->fOps, &snip->fCachedText);
    Drop(snip->fOps, &snip->fCachedHeader);
    Drop(snip->fOps, &snip->fCachedBody);
}

// Replaces the field with a copy; false without memory (the field kept).
bool Store(TClipaSnip* snip, int32_t field, const char* text, int32_t length)
{
    char* copy = Copy(snip->fOps->fAllocate, text, length);
    if (!copy)
        return false;
    Drop(snip->fOps, &snip->fFields[field]);
    snip->fFields[field] = TClipaSnipText{copy, length};
    return true;
}

bool IsDataField(int32_t field) { return field >= TOVA_CLIPA_FIELD_DATA1 && field <= TOVA_CLIPA_FIELD_DATA3; }

// The value's leading multiple of four characters decoded into the field.
bool StoreDecoded(TClipaSnip* snip, int32_t field, const char* value, int32_t length)
{
    const int32_t usable = length / 4 * 4;
    const int32_t size = tova_base64_decode(value, usable, nullptr, 0, "\r\n", nullptr);
    char* decoded = static_cast<char*>(snip->fOps->fAllocate(size + 1));
    if (!decoded)
        return false;
    const int32_t n = size > 0 ? tova_base64_decode(value, usable, decoded, size, "\r\n", nullptr) : 0;
    decoded[n] = 0;
    Drop(snip->fOps, &snip->fFields[field]);
    snip->fFields[field] = TClipaSnipText{decoded, n};
    return true;
}

bool IEquals(const char* text, int32_t length, const char* word)
{
    return tova_ss_iequal_ss(text, length, word, int32_t(std::strlen(word))) != 0;
}

// ---- Reading lines ----

struct TLine : TBREKClipaLine {
    int32_t fLineLength;
};

// The next CR LF line; false when no whole line is left.
bool ReadLine(const char** at, int32_t* remaining, TLine* line)
{
    const char* start = *at;
    if (!BREKUtil_ClipaReadLine(at, remaining, line))
        return false;
    line->fLineLength = int32_t(*at - start) - 2;
    return true;
}

int32_t ParseInto(TClipaSnip* snip, const char* text, int32_t length)
{
    const char* at = text;
    int32_t remaining = length;
    TLine line;
    if (!ReadLine(&at, &remaining, &line) || line.fLineLength != 5 || std::memcmp(line.fName, "Clipa", 5) != 0)
        return TOVA_CLIPA_E_FORMAT;
    bool ended = false;
    while (!ended && ReadLine(&at, &remaining, &line)) {
        if (line.fLineLength == 0) {
            ended = true;
        } else if (IEquals(line.fName, line.fNameLength, "Version") && !snip->fFields[TOVA_CLIPA_FIELD_VERSION].fText) {
            if (const int32_t r = TClipaSnip_CheckField(line.fValue, line.fValueLength, TOVA_CLIPA_FIELD_VERSION))
                return r;
            if (!Store(snip, TOVA_CLIPA_FIELD_VERSION, line.fValue, line.fValueLength))
                return TOVA_CLIPA_E_NOMEM;
        } else if (IEquals(line.fName, line.fNameLength, "Type") && snip->fKind == TOVA_CLIPA_KIND_NONE) {
            if (const int32_t r = TClipaSnip_CheckField(line.fValue, line.fValueLength, TOVA_CLIPA_FIELD_KIND))
                return r;
            snip->fKind = IEquals(line.fValue, line.fValueLength, "CARD") ? TOVA_CLIPA_KIND_CARD : TOVA_CLIPA_KIND_SNIP;
        }
    }
    static constexpr struct {
        const char* fName;
        int32_t fField;
    } kBody[] = {{"URL", TOVA_CLIPA_FIELD_URL},     {"Data1", TOVA_CLIPA_FIELD_DATA1}, {"Data2", TOVA_CLIPA_FIELD_DATA2},
                 {"Data3", TOVA_CLIPA_FIELD_DATA3}, {"Cat", TOVA_CLIPA_FIELD_CAT}};
    bool closed = false;
    while (ended && !closed && ReadLine(&at, &remaining, &line)) {
        if (line.fLineLength == 0) {
            closed = true;
            continue;
        }
        for (const auto& b : kBody) {
            if (!IEquals(line.fName, line.fNameLength, b.fName) || snip->fFields[b.fField].fText)
                continue;
            const char* value = line.fValue ? line.fValue : "";
            const bool stored = IsDataField(b.fField) ? StoreDecoded(snip, b.fField, value, line.fValueLength)
                                                      : Store(snip, b.fField, value, line.fValueLength);
            if (!stored)
                return TOVA_CLIPA_E_NOMEM;
        }
    }
    if (!snip->fFields[TOVA_CLIPA_FIELD_VERSION].fText || snip->fKind == TOVA_CLIPA_KIND_NONE)
        return TOVA_CLIPA_E_FORMAT;
    if (!snip->fFields[TOVA_CLIPA_FIELD_CARD_BODY].fText) {
        const bool card = snip->fKind == TOVA_CLIPA_KIND_CARD && closed;
        if (!Store(snip, TOVA_CLIPA_FIELD_CARD_BODY, card ? at : "", card ? remaining : 0))
            return TOVA_CLIPA_E_NOMEM;
    }
    for (int32_t field : {TOVA_CLIPA_FIELD_URL, TOVA_CLIPA_FIELD_DATA1, TOVA_CLIPA_FIELD_DATA2, TOVA_CLIPA_FIELD_DATA3,
                          TOVA_CLIPA_FIELD_CAT})
        if (!snip->fFields[field].fText && !Store(snip, field, "", 0))
            return TOVA_CLIPA_E_NOMEM;
    if (!snip->fFields[TOVA_CLIPA_FIELD_DATE].fText &&
        !Store(snip, TOVA_CLIPA_FIELD_DATE, TOVA_CLIPA_NO_DATE, int32_t(sizeof TOVA_CLIPA_NO_DATE - 1)))
        return TOVA_CLIPA_E_NOMEM;
    return 0;
}

// ---- Joining ----

struct TPart {
    const char* fText;
    int32_t fLength;
};
TPart P(const char* text) { return TPart{text, text ? int32_t(std::strlen(text)) : 0}; }
TPart P(const TClipaSnipText& text) { return TPart{text.fText, text.fText ? text.fLength : 0}; }

// A new text of the parts; false without memory.
template <size_t N>
bool Join(const TClipaSnipOps* ops, const TPart (&parts)[N], TClipaSnipText* out)
{
    int32_t total = 0;
    for (const TPart& p : parts)
        total += p.fLength;
    char* text = static_cast<char*>(ops->fAllocate(total + 1));
    if (!text)
        return false;
    int32_t n = 0;
    for (const TPart& p : parts) {
        if (p.fLength > 0)
            std::memcpy(text + n, p.fText, size_t(p.fLength));
        n += p.fLength;
    }
    text[n] = 0;
    *out = TClipaSnipText{text, n};
    return true;
}

}  // namespace

// ---- The table ---------------------------------------------------------------------------

tova_bool ClipaSnipOps_Initialize(TClipaSnipOps* ops, TClipaSnipAllocateProc allocate, TClipaSnipFreeProc free)
{
    if (!ops || !allocate || !free)
        return tova_false;
    *ops = TClipaSnipOps{allocate,           free,
                         TClipaSnip_New,     TClipaSnip_Delete,
                         TClipaSnip_Clear,   TClipaSnip_Parse,
                         TClipaSnip_SetDate, TClipaSnip_SetField,
                         TClipaSnip_GetField, TClipaSnip_Kind,
                         TClipaSnip_ToText,  TClipaSnip_ToHTML,
                         nullptr};
    return tova_true;
}

void ClipaSnipOps_Clear(TClipaSnipOps* ops)
{
    if (ops)
        *ops = TClipaSnipOps{};
}

tova_bool ClipaSnipOps_SetCategoryProc(TClipaSnipOps* ops, TClipaSnipCategoryProc proc)
{
    if (!ops || !proc)
        return tova_false;
    ops->fCategory = proc;
    return tova_true;
}

TClipaSnip* ClipaSnip_New(TClipaSnipOps* ops) { return ops && ops->fNew ? ops->fNew(ops) : nullptr; }

void ClipaSnip_Delete(TClipaSnip* snip)
{
    if (HasOps(snip) && snip->fOps->fClear && snip->fOps->fDelete) {
        snip->fOps->fClear(snip);
        snip->fOps->fDelete(snip);
    }
}

void ClipaSnip_Clear(TClipaSnip* snip)
{
    if (HasOps(snip) && snip->fOps->fClear)
        snip->fOps->fClear(snip);
}

int32_t ClipaSnip_Parse(TClipaSnip* snip, const char* text, int32_t length)
{
    if (!HasOps(snip) || !snip->fOps->fParse || !text || length <= 0)
        return TOVA_CLIPA_E_INVAL;
    return snip->fOps->fParse(snip, text, length);
}

int32_t ClipaSnip_SetField(TClipaSnip* snip, const char* text, int32_t length, int32_t field)
{
    if (!HasOps(snip) || !snip->fOps->fSetField || !snip->fOps->fAllocate || !snip->fOps->fFree || !text ||
        length < 0 || field < 0 || field >= TOVA_CLIPA_FIELD_COUNT)
        return TOVA_CLIPA_E_INVAL;
    return snip->fOps->fSetField(snip, text, length, field);
}

int32_t ClipaSnip_GetField(TClipaSnip* snip, const char** out_text, int32_t field)
{
    if (!HasOps(snip) || !snip->fOps->fGetField || !out_text || field < 0 || field >= TOVA_CLIPA_FIELD_COUNT)
        return TOVA_CLIPA_E_INVAL;
    return snip->fOps->fGetField(snip, out_text, field);
}

int32_t ClipaSnip_SetDate(TClipaSnip* snip, const char* text, int32_t length)
{
    if (!HasOps(snip) || !snip->fOps->fSetDate)
        return TOVA_CLIPA_E_INVAL;
    return snip->fOps->fSetDate(snip, text, length);
}

int32_t ClipaSnip_Kind(const TClipaSnip* snip)
{
    if (!HasOps(snip) || !snip->fOps->fKind)
        return TOVA_CLIPA_E_INVAL;
    return snip->fOps->fKind(snip);
}

int32_t ClipaSnip_ToText(TClipaSnip* snip, const char** out_text)
{
    if (!HasOps(snip) || !snip->fOps->fToText || !out_text)
        return TOVA_CLIPA_E_INVAL;
    return snip->fOps->fToText(snip, out_text);
}

int32_t ClipaSnip_ToHTML(TClipaSnip* snip, const char** out_header, int32_t* out_header_length, const char** out_body,
                         int32_t* out_body_length)
{
    if (!HasOps(snip) || !snip->fOps->fToHTML || !out_header || !out_header_length)
        return TOVA_CLIPA_E_INVAL;
    return snip->fOps->fToHTML(snip, out_header, out_header_length, out_body, out_body_length);
}

// ---- The record ------------------------------------------------------------------------

TClipaSnip* TClipaSnip_New(TClipaSnipOps* ops)
{
    auto* snip = static_cast<TClipaSnip*>(ops->fAllocate(int32_t(sizeof(TClipaSnip))));
    if (!snip)
        return nullptr;
    std::memset(snip, 0, sizeof *snip);
    snip->fOps = ops;
    snip->fKind = TOVA_CLIPA_KIND_NONE;
    return snip;
}

void TClipaSnip_Delete(TClipaSnip* snip) { snip->fOps->fFree(snip); }

void TClipaSnip_Clear(TClipaSnip* snip)
{
    TClipaSnipOps* ops = snip->fOps;
    for (TClipaSnipText& field : snip->fFields)
        Drop(ops, &field);
    DropCaches(snip);
    std::memset(snip, 0, sizeof *snip);
    snip->fOps = ops;
    snip->fKind = TOVA_CLIPA_KIND_NONE;
}

int32_t TClipaSnip_Kind(const TClipaSnip* snip) { return snip->fKind; }

int32_t TClipaSnip_CheckField(const char* value, int32_t length, int32_t field)
{
    if (!value || length < 0)
        return TOVA_CLIPA_E_INVAL;
    switch (field) {
    case TOVA_CLIPA_FIELD_VERSION:
        if (length != 3)
            return TOVA_CLIPA_E_VERSION_LENGTH;
        if (value[0] != '1')
            return TOVA_CLIPA_E_VERSION_MAJOR;
        if (value[1] != '.')
            return TOVA_CLIPA_E_FORMAT;
        return value[2] >= '0' && value[2] <= '9' ? 0 : TOVA_CLIPA_E_VERSION_DIGIT;
    case TOVA_CLIPA_FIELD_KIND:
        return length == 4 && (IEquals(value, 4, "CARD") || IEquals(value, 4, "SNIP")) ? 0 : TOVA_CLIPA_E_KIND;
    default:
        return field > TOVA_CLIPA_FIELD_KIND && field < TOVA_CLIPA_FIELD_COUNT ? 0 : TOVA_CLIPA_E_INVAL;
    }
}

int32_t TClipaSnip_Parse(TClipaSnip* snip, const char* text, int32_t length)
{
    const TClipaSnipOps* ops = snip->fOps;
    if (!ops->fAllocate || !ops->fClear)
        return TOVA_CLIPA_E_GENERIC;
    ops->fClear(snip);
    TOwned copy{ops, Copy(ops->fAllocate, text, length)};
    if (!copy.fText)
        return TOVA_CLIPA_E_NOMEM;
    const int32_t result = ParseInto(snip, copy.fText, length);
    if (result != 0)
        ops->fClear(snip);
    return result;
}

int32_t TClipaSnip_SetField(TClipaSnip* snip, const char* text, int32_t length, int32_t field)
{
    const TClipaSnipOps* ops = snip->fOps;
    TOwned copy{ops, Copy(ops->fAllocate, text, length)};
    if (!copy.fText)
        return TOVA_CLIPA_E_NOMEM;
    if (const int32_t r = TClipaSnip_CheckField(copy.fText, length, field))
        return r;
    if (field == TOVA_CLIPA_FIELD_KIND) {
        snip->fKind = IEquals(copy.fText, length, "CARD") ? TOVA_CLIPA_KIND_CARD : TOVA_CLIPA_KIND_SNIP;
    } else if (IsDataField(field)) {
        if (!StoreDecoded(snip, field, copy.fText, length))
            return TOVA_CLIPA_E_NOMEM;
    } else if (field == TOVA_CLIPA_FIELD_DATE && length == 0) {
        if (!Store(snip, field, TOVA_CLIPA_NO_DATE, int32_t(sizeof TOVA_CLIPA_NO_DATE - 1)))
            return TOVA_CLIPA_E_NOMEM;
    } else {
        Drop(ops, &snip->fFields[field]);
        snip->fFields[field] = TClipaSnipText{copy.Take(), length};
    }
    DropCaches(snip);
    return 0;
}

int32_t TClipaSnip_SetDate(TClipaSnip* snip, const char* text, int32_t length)
{
    if (!text || length <= 0)
        return TOVA_CLIPA_E_INVAL;
    if (!Store(snip, TOVA_CLIPA_FIELD_DATE, text, length))
        return TOVA_CLIPA_E_NOMEM;
    Drop(snip->fOps, &snip->fCachedHeader);
    return 0;
}

int32_t TClipaSnip_GetField(TClipaSnip* snip, const char** out_text, int32_t field)
{
    *out_text = nullptr;
    if (field == TOVA_CLIPA_FIELD_KIND || field == TOVA_CLIPA_FIELD_ALT_HEADER || field < 0 ||
        field >= TOVA_CLIPA_FIELD_COUNT)
        return TOVA_CLIPA_E_INVAL;
    const TClipaSnipText& held = snip->fFields[field];
    if (!held.fText || held.fLength == 0)
        return TOVA_CLIPA_E_EMPTY;
    *out_text = held.fText;
    return held.fLength;
}

int32_t TClipaSnip_ToText(TClipaSnip* snip, const char** out_text)
{
    *out_text = nullptr;
    const TClipaSnipOps* ops = snip->fOps;
    if (snip->fCachedText.fText) {
        *out_text = snip->fCachedText.fText;
        return snip->fCachedText.fLength;
    }
    if (!ops->fAllocate || !ops->fFree || !snip->fFields[TOVA_CLIPA_FIELD_VERSION].fText)
        return TOVA_CLIPA_E_GENERIC;
    TOwned encoded[3] = {{ops}, {ops}, {ops}};
    TClipaSnipText data[3];
    for (int32_t i = 0; i < 3; ++i) {
        const TClipaSnipText& raw = snip->fFields[TOVA_CLIPA_FIELD_DATA1 + i];
        data[i] = TClipaSnipText{};
        if (!raw.fText)
            continue;
        const int32_t size = tova_format_base64(nullptr, raw.fText, raw.fLength, nullptr, 0, nullptr);
        encoded[i].fText = static_cast<char*>(ops->fAllocate(size + 1));
        if (!encoded[i].fText)
            return TOVA_CLIPA_E_NOMEM;
        const int32_t n = tova_format_base64(encoded[i].fText, raw.fText, raw.fLength, nullptr, 0, nullptr);
        encoded[i].fText[n] = 0;
        data[i] = TClipaSnipText{encoded[i].fText, n};
    }
    const TClipaSnipText* f = snip->fFields;
    const TPart parts[] = {P("Clipa\r\nVersion: "), P(f[TOVA_CLIPA_FIELD_VERSION]), P("\r\nType: SNIP\r\n\r\nURL: "),
                           P(f[TOVA_CLIPA_FIELD_URL]), P("\r\nData1: "), P(data[0]), P("\r\nData2: "), P(data[1]),
                           P("\r\nData3: "), P(data[2]), P("\r\nCat: "), P(f[TOVA_CLIPA_FIELD_CAT]), P("\r\n\r\n")};
    if (!Join(ops, parts, &snip->fCachedText))
        return TOVA_CLIPA_E_NOMEM;
    *out_text = snip->fCachedText.fText;
    return snip->fCachedText.fLength;
}

// ---- Text helpers ------------------------------------------------------------------------

char* ClipaSnip_NormalizeText(const TClipaSnipOps* ops, const char* text, int32_t limit, int32_t mode)
{
    if (!ops || !ops->fAllocate || !text || limit < 0)
        return nullptr;
    const auto* in = reinterpret_cast<const uint8_t*>(text);
    const int32_t length = int32_t(std::strlen(text));
    const int32_t n = BREKUtil_ClipaClean(in, length, limit, mode, nullptr);
    char* out = static_cast<char*>(ops->fAllocate(n + 1));
    if (!out)
        return nullptr;
    (void)BREKUtil_ClipaClean(in, length, limit, mode, out);
    out[n] = 0;
    return out;
}

int32_t ClipaSnip_EscapeHTML(const TClipaSnipOps* ops, const char* text, int32_t length, int32_t mode, char** out)
{
    *out = nullptr;
    if (!ops || !ops->fAllocate || !ops->fFree || !text || length < 0)
        return TOVA_CLIPA_E_INVAL;
    char* area = static_cast<char*>(ops->fAllocate(length * 6 + 12));
    if (!area)
        return TOVA_CLIPA_E_NOMEM;
    bool changed = false;
    BREKUtil_ClipaEscape(text, length, mode == 1, area, &changed);
    if (!changed) {
        ops->fFree(area);
        return TOVA_CLIPA_E_EMPTY;
    }
    *out = area;
    return 0;
}

namespace {

bool HasDoubleBlank(const char* text, int32_t length)
{
    for (int32_t i = 0; i + 1 < length; ++i)
        if ((text[i] == ' ' && text[i + 1] == ' ') || (text[i] == '\t' && text[i + 1] == '\t'))
            return true;
    return false;
}

enum : int32_t { kLinkWeb = 1, kLinkPhone = 2, kLinkMail = 4 };

// What the scan writes: the text between tokens escaped, each token a link.
struct TLinkWriter {
    TTokenSink fBase;
    char* fOut;
    int32_t fLength;
};

void Put(TLinkWriter* w, const char* bytes, int32_t n)
{
    if (n > 0)
        std::memcpy(w->fOut + w->fLength, bytes, size_t(n));
    w->fLength += n;
}
void Put(TLinkWriter* w, const char* text) { Put(w, text, int32_t(std::strlen(text))); }

void PutEscaped(TLinkWriter* w, const char* text, int32_t n)
{
    bool changed = false;
    w->fLength += BREKUtil_ClipaEscape(text, n, false, w->fOut + w->fLength, &changed);
}

bool StartsWith(const char* text, int32_t length, const char* prefix)
{
    const int32_t n = int32_t(std::strlen(prefix));
    return length >= n && tova_ss_iequal_ss(text, n, prefix, n);
}

int32_t TakeToken(TTokenSink* sink, TReaderToken* token, void*)
{
    auto* w = reinterpret_cast<TLinkWriter*>(sink);
    const char* s = token->fWhole.s;
    const int32_t n = token->fWhole.len;
    if (token->fID == 0) {
        PutEscaped(w, s, n);
        return TOVA_SINK_TAKEN;
    }
    if (token->fID == kLinkPhone)
        Put(w, StartsWith(s, n, "tel:") || StartsWith(s, n, "tel-av:") ? "<A HREF=\"" : "<A HREF=\"tel:");
    else if (token->fID == kLinkMail)
        Put(w, StartsWith(s, n, "mailto:") ? "<A HREF=\"" : "<A HREF=\"mailto:");
    else
        Put(w, "<A HREF=\"");
    // The target is escaped as well: a quote in the card's text must not end
    // the attribute.
    char target[kLinkTokenLimit * 2 + 8];
    int32_t t = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    for (int32_t i = 0; i < n && t < int32_t(sizeof target);) {
        const char wide = token->fID == kLinkPhone ? BREKUtil_ClipaWideDialChar(p + i, p + n) : 0;
        target[t++] = wide ? wide : s[i];
        i += wide ? 2 : 1;
    }
    PutEscaped(w, target, t);
    Put(w, "\">");
    PutEscaped(w, s, n);
    Put(w, "</A>");
    return TOVA_SINK_TAKEN;
}

struct TLinkScanner {
    TWebAddressRecogniser fWeb{};
    TPhoneNumberRecogniser fPhone{};
    TMailAddressRecogniser fMail{};
    TPlainTextTokenizerClass fClass{};
    bool fReady = false;

    bool Begin()
    {
        WebAddressRecogniser_Initialize(&fWeb);
        fWeb.fMaxLength = kLinkTokenLimit;
        PhoneNumberRecogniser_Initialize(&fPhone);
        TBrek2MailTokenizer_Initialize(&fMail);
        fMail.fMaxLength = kLinkTokenLimit;
        fMail.fFlags = TOVA_MAIL_F_ANY_PARAMETER;
        if (!TPhoneNumberRecogniser_AddScheme(&fPhone, "tel-av:") || !PlainTextTokenizer_Initialize(&fClass))
            return false;
        fReady = true;
        return TPlainTextTokenizer_SetRecogniser(&fClass, kLinkWeb, &fWeb.fBase, kLinkTokenLimit) &&
               TPlainTextTokenizer_SetRecogniser(&fClass, kLinkPhone, &fPhone.fBase, kLinkTokenLimit) &&
               TPlainTextTokenizer_SetRecogniser(&fClass, kLinkMail, &fMail.fBase, kLinkTokenLimit);
    }
    ~TLinkScanner()
    {
        if (fReady)
            PlainTextTokenizer_Finalize(&fClass);
    }
};

}  // namespace

int32_t ClipaSnip_LinkText(const TClipaSnipOps* ops, const char* text, int32_t length, char** out)
{
    *out = nullptr;
    if (!ops || !ops->fAllocate || !ops->fFree || !text || length < 0)
        return TOVA_CLIPA_E_INVAL;
    TLinkScanner scanner;
    if (!scanner.Begin())
        return TOVA_CLIPA_E_NOMEM;
    TTokenizer* tokenizer = TTokenizer_New(&scanner.fClass.fBase.fBase);
    if (!tokenizer)
        return TOVA_CLIPA_E_NOMEM;
    // Each byte escapes to at most six; a link adds its start, its target and its end.
    TOwned area{ops, static_cast<char*>(ops->fAllocate(length * 16 + 64))};
    if (!area.fText) {
        TTokenizer_Delete(tokenizer);
        return TOVA_CLIPA_E_NOMEM;
    }
    static const TTokenSinkProcs kProcs = {TakeToken};
    TLinkWriter writer{{&kProcs}, area.fText, 0};
    TReader reader;
    TReader_Initialize(&reader, tokenizer, &writer.fBase, nullptr);
    TReaderInput input;
    TReaderInput_Setup(&input, text, length, TOVA_CHARSET_SHIFT_JIS, tova_true);
    int32_t r = TOVA_READER_CONSUMED;
    for (int32_t guard = 0; r == TOVA_READER_CONSUMED && guard <= length + 1; ++guard)
        r = TReader_ReadInput(&reader, &input, -1);
    TTokenizer_Delete(tokenizer);
    if (r == TOVA_READER_NOMEM)
        return TOVA_CLIPA_E_NOMEM;
    if (r != TOVA_READER_END)
        return TOVA_CLIPA_E_GENERIC;
    if (writer.fLength == length && !HasDoubleBlank(text, length))
        return TOVA_CLIPA_E_EMPTY;
    area.fText[writer.fLength] = 0;
    *out = area.Take();
    return 0;
}

// ---- Pages -------------------------------------------------------------------------------

namespace {

// The helper's text, or a copy of the input it left unchanged; nil without memory.
char* Escaped(const TClipaSnipOps* ops, const char* text, int32_t mode)
{
    char* out = nullptr;
    const int32_t r = ClipaSnip_EscapeHTML(ops, text, int32_t(std::strlen(text)), mode, &out);
    if (r == TOVA_CLIPA_E_EMPTY)
        return Copy(ops->fAllocate, text, int32_t(std::strlen(text)));
    return r == 0 ? out : nullptr;
}

// The text normalised and escaped; nil without memory.
char* NormalizedEscaped(const TClipaSnipOps* ops, const char* text, int32_t limit)
{
    TOwned normal{ops, ClipaSnip_NormalizeText(ops, text, limit, 0)};
    return normal.fText ? Escaped(ops, normal.fText, 0) : nullptr;
}

bool Present(const TClipaSnipText& text) { return text.fText && text.fLength > 0; }

bool MakeHeader(TClipaSnip* snip, const TClipaSnipStyle& style)
{
    const TClipaSnipOps* ops = snip->fOps;
    const TClipaSnipText* f = snip->fFields;
    TOwned icon{ops};
    if (style.fIcon) {
        const TPart parts[] = {P("<img src=\""), P(style.fIcon), P("\"></td>\r\n")};
        TClipaSnipText cell;
        if (!Join(ops, parts, &cell))
            return false;
        icon.fText = cell.fText;
    }
    TClipaSnipText bodyTag{};
    const bool colour = style.fHeaderColor, image = style.fHeaderImage;
    const TPart tagParts[] = {P("<body"), P(colour ? " bgcolor=\"" : ""), P(style.fHeaderColor), P(colour ? "\"" : ""),
                              P(image ? " background=\"" : ""), P(style.fHeaderImage), P(image ? "\"" : ""), P(">")};
    if (!Join(ops, tagParts, &bodyTag))
        return false;
    TOwned tag{ops, bodyTag.fText};
    TOwned title{ops};
    if (Present(f[TOVA_CLIPA_FIELD_DATA3]) &&
        !(title.fText = NormalizedEscaped(ops, f[TOVA_CLIPA_FIELD_DATA3].fText, kTitleLimit)))
        return false;
    const char* source = Present(f[TOVA_CLIPA_FIELD_DATA1])        ? f[TOVA_CLIPA_FIELD_DATA1].fText
                         : f[TOVA_CLIPA_FIELD_ALT_HEADER].fText ? f[TOVA_CLIPA_FIELD_ALT_HEADER].fText
                                                                    : "";
    TOwned normal{ops, ClipaSnip_NormalizeText(ops, source, kHeaderTextLimit, 0)};
    if (!normal.fText)
        return false;
    char lines[kHeaderTextLimit + 1];
    std::memset(lines, ' ', sizeof lines);
    std::memcpy(lines, normal.fText, std::strlen(normal.fText));
    lines[BREKUtil_ClipaFitTwoLines(lines, kHeaderTextLimit)] = 0;
    TOwned text{ops, Escaped(ops, lines, 0)};
    if (!text.fText)
        return false;
    const TPart parts[] = {P("<html>"), P("<head>"), P("<title>"), P("</title>"), P("</head>"), P(tag.fText),
                           P("<div>"), P("<table border=\"0\" width=\"240\" height=\"101\">"), P("<tr>"),
                           P("<td width=\"23\" height=\"7\"></td>"), P("<td width=\"2\"></td>"),
                           P("<td width=\"20\"></td>"), P("<td width=\"5\"></td>"), P("<td width=\"5\"></td>"),
                           P("<td width=\"160\"></td>"), P("<td width=\"10\"></td>"), P("<td width=\"15\"></td>"),
                           P("</tr>"), P("<tr>"), P("<td height=\"1\"></td>"), P("<td colspan=\"2\""),
                           P(" rowspan=\"2\">"), P(icon.fText), P("</td>"), P("<td></td>"), P("<td colspan=\"4\">"),
                           P("<font size=\"2\"><PRE>"), P(title.fText ? title.fText : kEmptyCell), P("</PRE></font>"),
                           P("</td>"), P("<td colspan=\"1\"></td>"), P("</tr>"), P("<tr>"), P("<td></td>"),
                           P("<td></td>"), P("<td colspan=\"3\" align=\"right\">"), P("<font size=\"2\">"),
                           P(Present(f[TOVA_CLIPA_FIELD_DATE]) ? f[TOVA_CLIPA_FIELD_DATE].fText : kEmptyCell),
                           P("</font>"), P("</td>"), P("<td></td>"), P("</tr>"), P("<tr>"),
                           P("<td height=\"2\" colspan=\"8\"></td>"), P("</tr>"), P("<tr>"),
                           P("<td colspan=\"2\"></td>"), P("<td colspan=\"5\">"), P("<PRE>"), P(text.fText),
                           P("</PRE>"), P("</td>"), P("<td colspan=\"2\"></td>"), P("</tr>"), P("<tr>"),
                           P("<td height=\"5\" colspan=\"8\"></td>"), P("</tr>"), P("</table>"), P("</div>"),
                           P("</body>"), P("</html>")};
    return Join(ops, parts, &snip->fCachedHeader);
}

// -1 when the link scan fails, -6 without memory, else 0.
int32_t MakeBody(TClipaSnip* snip, const TClipaSnipStyle& style)
{
    const TClipaSnipOps* ops = snip->fOps;
    const TClipaSnipText& data2 = snip->fFields[TOVA_CLIPA_FIELD_DATA2];
    TOwned normal{ops, ClipaSnip_NormalizeText(ops, Present(data2) ? data2.fText : "\r\n\r\n\r\n\r\n", kBodyLimit, 2)};
    if (!normal.fText)
        return TOVA_CLIPA_E_NOMEM;
    TOwned linked{ops};
    const int32_t r = ClipaSnip_LinkText(ops, normal.fText, int32_t(std::strlen(normal.fText)), &linked.fText);
    if (r != 0 && r != TOVA_CLIPA_E_EMPTY)
        return r;
    const char* text = linked.fText ? linked.fText : normal.fText;
    TOwned broken{ops, ClipaSnip_NormalizeText(ops, text, 2 * int32_t(std::strlen(text)), 1)};
    if (!broken.fText)
        return TOVA_CLIPA_E_NOMEM;
    const bool colour = style.fBodyColor, image = style.fBodyImage;
    const TPart parts[] = {P("<html>\r\n"), P("<head>"), P("</head>\r\n"), P("<body"),
                           P(colour ? " bgcolor=\"" : ""), P(style.fBodyColor), P(colour ? "\"" : ""),
                           P(image ? " background=\"" : ""), P(style.fBodyImage), P(image ? "\"" : ""), P(">"),
                           P("<div>"), P("<table border=\"0\" width=\"240\">"), P("<tr>"), P("<td width=\"16\"></td>"),
                           P("<td width=\"214\">"), P("<PRE>"), P(broken.fText), P("</PRE>"), P("</td>"),
                           P("<td width=\"10\"></td>"), P("</tr>"), P("</table>"), P("</div>"), P("</body>\r\n"),
                           P("</html>\r\n")};
    return Join(ops, parts, &snip->fCachedBody) ? 0 : TOVA_CLIPA_E_NOMEM;
}

}  // namespace

int32_t TClipaSnip_ToHTML(TClipaSnip* snip, const char** out_header, int32_t* out_header_length,
                          const char** out_body, int32_t* out_body_length)
{
    const TClipaSnipOps* ops = snip->fOps;
    if (!snip->fFields[TOVA_CLIPA_FIELD_VERSION].fText || !ops->fCategory || !ops->fAllocate || !ops->fFree)
        return TOVA_CLIPA_E_GENERIC;
    TClipaSnipStyle style{};
    const TClipaSnipText& cat = snip->fFields[TOVA_CLIPA_FIELD_CAT];
    const int32_t styled = ops->fCategory(cat.fText, cat.fText ? cat.fLength : 0, &style);
    // What the procedure gave is this operation's to free, even when it failed.
    TOwned kept[5] = {{ops, style.fIcon},
                      {ops, style.fHeaderColor},
                      {ops, style.fHeaderImage},
                      {ops, style.fBodyColor},
                      {ops, style.fBodyImage}};
    if (styled != 0)
        return TOVA_CLIPA_E_GENERIC;
    if (!snip->fCachedHeader.fText && !MakeHeader(snip, style))
        return TOVA_CLIPA_E_NOMEM;
    const bool wantBody = out_body && out_body_length;
    if (wantBody && !snip->fCachedBody.fText)
        if (const int32_t r = MakeBody(snip, style))
            return r;
    *out_header = snip->fCachedHeader.fText;
    *out_header_length = snip->fCachedHeader.fLength;
    if (wantBody) {
        *out_body = snip->fCachedBody.fText;
        *out_body_length = snip->fCachedBody.fText ? snip->fCachedBody.fLength : 0;
    }
    return 0;
}

}  // namespace tova2
