// The markup token recogniser: one scan per token kind over the bytes at the
// front of the input, each answering complete, more data, or error.
#include "tova/libtova/reader/tova_tokenizer_xxml.h"

#include "tova/libtova/reader/tova_reader.h"

namespace tova2 {

namespace {

constexpr bool IsWhite(uint8_t c) { return c <= 0x20 || c == 0x7F; }
constexpr bool IsAlpha(uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsHex(uint8_t c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
constexpr bool IsNameStart(uint8_t c) { return IsAlpha(c) || c == ':' || c == '_'; }
constexpr bool IsName(uint8_t c) { return IsNameStart(c) || IsDigit(c) || c == '-' || c == '.'; }

// One step's view of the input.
struct Scan {
    uint32_t fMode;
    const char* fS;
    int32_t fN;
    bool fEnd;
    TXXMLToken* fToken;
    uint32_t* fState;
    int32_t* fError;

    uint8_t At(int32_t i) const { return uint8_t(fS[i]); }
    bool Strict() const { return (fMode & TOVA_XXML_MODE_STRICT) != 0; }
    bool XmlSyntax() const { return (fMode & TOVA_XXML_MODE_XML) != 0; }
    bool Html() const { return (fMode & TOVA_XXML_MODE_HTML) != 0; }
    bool Content() const { return (fMode & TOVA_XXML_CONTENT_MODES) != 0; }
    // Data ran out at `i`: more is needed, or, at the end, the construct is malformed.
    bool Out(int32_t i) const { return i >= fN; }
};

tova_slice Slice(const char* s, int32_t from, int32_t to) { return tova_slice{s + from, to - from}; }

void Complete(Scan& sc, int32_t kind, int32_t length)
{
    sc.fToken->fKind = kind;
    sc.fToken->fWhole = Slice(sc.fS, 0, length);
}

// Text from the front; with `lead` the first byte is text whatever it is.
int32_t Text(Scan& sc, bool lead)
{
    const bool plain = (sc.fMode & TOVA_XXML_MODE_PLAINTEXT) != 0;
    const bool amp_is_text = plain || (sc.fMode & TOVA_XXML_MODE_RAWTEXT) != 0;
    int32_t i = lead ? 1 : 0;
    int32_t after_break = 0;
    for (; i < sc.fN; ++i) {
        const uint8_t c = sc.At(i);
        if ((c == '<' && !plain) || (c == '&' && !amp_is_text))
            break;
        if (c == '\n') {
            after_break = i + 1;
        } else if (c == '\r') {
            if (i + 1 < sc.fN) {
                if (sc.At(i + 1) == '\n')
                    ++i;
                after_break = i + 1;
            }
            // A CR at the very end may be the first half of CR LF: it waits.
        }
    }
    int32_t length = i;
    if (i >= sc.fN && !sc.fEnd)
        length = after_break;
    if (length <= 0)
        return TOVA_XXML_MORE;
    Complete(sc, TOVA_XXML_TOKEN_TEXT, length);
    sc.fToken->fName = sc.fToken->fWhole;
    return TOVA_XXML_OK;
}

// Malformed markup ending at `at`: an error token in strict mode or with the
// kind's recovery bit, else the same bytes read as text.
int32_t Fail(Scan& sc, int32_t code, int32_t at, uint32_t recover)
{
    if (sc.Strict() || (sc.fMode & recover)) {
        Complete(sc, TOVA_XXML_TOKEN_ERROR, at < 1 ? 1 : (at > sc.fN ? sc.fN : at));
        *sc.fError = code;
        *sc.fState |= TOVA_XXML_STATE_ERROR;
        return TOVA_XXML_ERROR;
    }
    return Text(sc, true);
}

// Ran out of data at `at`.
int32_t Short(Scan& sc, int32_t code, uint32_t recover)
{
    return sc.fEnd ? Fail(sc, code, sc.fN, recover) : TOVA_XXML_MORE;
}

int32_t Find(const Scan& sc, int32_t from, const char* pattern)
{
    const int32_t m = tova_strlen(pattern);
    for (int32_t i = from; i + m <= sc.fN; ++i)
        if (tova_mem_compare(sc.fS + i, pattern, m) == 0)
            return i;
    return -1;
}

int32_t Reference(Scan& sc)
{
    TOVA_ASSERT_MSG(sc.fN > 0 && sc.fS[0] == '&', "in_len > 0 && in_s[0] == TOVA_C('&')");
    if (sc.fMode & (TOVA_XXML_MODE_PLAINTEXT | TOVA_XXML_MODE_RAWTEXT))
        return Text(sc, true);
    constexpr uint32_t kRecover = TOVA_XXML_RECOVER_REFERENCE;
    int32_t i = 1;
    int32_t code = TOVA_XXML_ERR_ENTITYREF;
    if (sc.Out(i))
        return Short(sc, TOVA_XXML_ERR_REFERENCE, kRecover);
    if (sc.At(1) == '#') {
        code = TOVA_XXML_ERR_CHARREF;
        i = 2;
        if (sc.Out(i))
            return Short(sc, code, kRecover);
        const bool hex = sc.At(2) == 'x' || sc.At(2) == 'X';
        if (hex && sc.Out(++i))
            return Short(sc, code, kRecover);
        const int32_t digits = i;
        while (i < sc.fN && (hex ? IsHex(sc.At(i)) : IsDigit(sc.At(i))))
            ++i;
        if (i == digits)
            return Fail(sc, code, i < sc.fN && sc.At(i) == ';' ? i + 1 : i, kRecover);
    } else if (IsNameStart(sc.At(1))) {
        i = 2;
        while (i < sc.fN && IsName(sc.At(i)))
            ++i;
    } else {
        return Fail(sc, TOVA_XXML_ERR_REFERENCE, sc.At(1) == ';' ? 2 : 1, kRecover);
    }
    if (sc.Out(i) && !sc.fEnd)
        return TOVA_XXML_MORE;
    const bool semicolon = i < sc.fN && sc.At(i) == ';';
    if (!semicolon && sc.Strict())
        return Fail(sc, code, i, kRecover);
    Complete(sc, TOVA_XXML_TOKEN_REFERENCE, semicolon ? i + 1 : i);
    sc.fToken->fName = Slice(sc.fS, 1, i);
    return TOVA_XXML_OK;
}

// The closing quote of a value opening at `at`, or -1.
int32_t QuoteEnd(const Scan& sc, int32_t at)
{
    const uint8_t quote = sc.At(at);
    for (int32_t i = at + 1; i < sc.fN; ++i)
        if (sc.At(i) == quote)
            return i;
    return -1;
}

bool SlashClose(const Scan& sc, int32_t i) { return sc.At(i) == '/' && i + 1 < sc.fN && sc.At(i + 1) == '>'; }

int32_t Tag(Scan& sc)
{
    const bool end_tag = sc.At(1) == '/';
    const int32_t kind = end_tag ? TOVA_XXML_TOKEN_END_TAG : TOVA_XXML_TOKEN_START_TAG;
    const int32_t code = end_tag ? TOVA_XXML_ERR_ETAG : TOVA_XXML_ERR_STAG;
    constexpr uint32_t kRecover = TOVA_XXML_RECOVER_TAG;
    const int32_t name_at = end_tag ? 2 : 1;
    int32_t i = name_at;
    for (; i < sc.fN; ++i) {
        const uint8_t c = sc.At(i);
        if (IsWhite(c) || c == '>')
            break;
        if (c == '/' && (i + 1 >= sc.fN || sc.At(i + 1) == '>'))
            break;
    }
    if (sc.Out(i) || (sc.At(i) == '/' && sc.Out(i + 1)))
        return Short(sc, code, kRecover);
    int32_t name_end = i;
    bool valid = name_end > name_at && (!sc.Strict() || IsNameStart(sc.At(name_at)));
    for (int32_t k = name_at; valid && k < name_end; ++k)
        valid = IsName(sc.At(k));
    if (!valid) {
        if (sc.Strict() || (sc.Html() && end_tag && sc.Content()))
            return Fail(sc, code, name_end, kRecover);
        name_end = name_at;  // the tag goes on with an empty name
    }
    const int32_t attrs = i;
    bool slash = false;
    bool quoted_last = false;
    for (;;) {
        const int32_t before = i;
        while (i < sc.fN && IsWhite(sc.At(i)))
            ++i;
        if (sc.Out(i))
            return Short(sc, code, kRecover);
        if (sc.At(i) == '>')
            break;
        if (sc.At(i) == '/') {
            if (sc.Out(i + 1))
                return Short(sc, code, kRecover);
            if (sc.At(i + 1) == '>') {
                slash = true;
                break;
            }
            if (sc.Strict())
                return Fail(sc, TOVA_XXML_ERR_ATTRIBUTE, i + 1, kRecover);
            ++i;  // a stray slash between HTML attributes
            continue;
        }
        if (sc.Strict() && end_tag)
            return Fail(sc, code, i, kRecover);
        if (sc.Strict() && quoted_last && i == before)
            return Fail(sc, TOVA_XXML_ERR_ATTRIBUTE, i, kRecover);  // no space after a value
        const int32_t attr_name = i;
        while (i < sc.fN && !IsWhite(sc.At(i)) && sc.At(i) != '=' && sc.At(i) != '>' && !SlashClose(sc, i))
            ++i;
        if (sc.Out(i) || (sc.At(i) == '/' && sc.Out(i + 1)))
            return Short(sc, code, kRecover);
        if (sc.Strict()) {
            bool ok = IsNameStart(sc.At(attr_name));
            for (int32_t k = attr_name + 1; ok && k < i; ++k)
                ok = IsName(sc.At(k));
            if (!ok)
                return Fail(sc, TOVA_XXML_ERR_ATTRIBUTE, i, kRecover);
        }
        int32_t after = i;
        while (after < sc.fN && IsWhite(sc.At(after)))
            ++after;
        if (sc.Out(after))
            return Short(sc, code, kRecover);
        quoted_last = false;
        if (sc.At(after) != '=') {
            if (sc.Strict())
                return Fail(sc, TOVA_XXML_ERR_ATTRIBUTE, after, kRecover);
            continue;  // an attribute without a value
        }
        i = after + 1;
        while (i < sc.fN && IsWhite(sc.At(i)))
            ++i;
        if (sc.Out(i))
            return Short(sc, code, kRecover);
        if (sc.At(i) == '"' || sc.At(i) == '\'') {
            const int32_t close = QuoteEnd(sc, i);
            if (close < 0)
                return Short(sc, code, kRecover);
            i = close + 1;
            quoted_last = true;
        } else {
            if (sc.Strict())
                return Fail(sc, TOVA_XXML_ERR_ATTRIBUTE, i, kRecover);
            while (i < sc.fN && !IsWhite(sc.At(i)) && sc.At(i) != '>')
                ++i;
            if (sc.Out(i))
                return Short(sc, code, kRecover);
        }
    }
    int32_t token_kind = kind;
    if (slash && sc.XmlSyntax()) {
        if (end_tag) {
            if (sc.Strict())
                return Fail(sc, code, i + 2, kRecover);
        } else {
            token_kind = TOVA_XXML_TOKEN_EMPTY_TAG;
        }
    }
    Complete(sc, token_kind, i + (slash ? 2 : 1));
    sc.fToken->fName = Slice(sc.fS, name_at, name_end);
    sc.fToken->fData = Slice(sc.fS, attrs, i);
    return TOVA_XXML_OK;
}

int32_t Instruction(Scan& sc)
{
    TOVA_ASSERT_MSG(sc.fN > 1 && sc.fS[0] == '<' && sc.fS[1] == '?',
                    "in_len > 1 && in_s[0] == TOVA_C('<') && in_s[1] == TOVA_C('?')");
    int32_t content_end = 0;
    int32_t whole = 0;
    if (sc.XmlSyntax()) {
        const int32_t close = Find(sc, 2, "?>");
        if (close < 0)
            return Short(sc, TOVA_XXML_ERR_PI, TOVA_XXML_RECOVER_PI);
        content_end = close;
        whole = close + 2;
    } else {
        const int32_t close = Find(sc, 2, ">");
        if (close < 0)
            return Short(sc, TOVA_XXML_ERR_PI, TOVA_XXML_RECOVER_PI);
        content_end = close > 2 && sc.At(close - 1) == '?' ? close - 1 : close;
        whole = close + 1;
    }
    int32_t target_end = 2;
    while (target_end < content_end && !IsWhite(sc.At(target_end)))
        ++target_end;
    if (sc.Strict() && target_end == 2)
        return Fail(sc, TOVA_XXML_ERR_PI, whole, TOVA_XXML_RECOVER_PI);
    int32_t data = target_end;
    while (data < content_end && IsWhite(sc.At(data)))
        ++data;
    Complete(sc, TOVA_XXML_TOKEN_PI, whole);
    sc.fToken->fName = Slice(sc.fS, 2, target_end);
    sc.fToken->fData = Slice(sc.fS, data, content_end);
    return TOVA_XXML_OK;
}

int32_t Comment(Scan& sc)
{
    const int32_t close = Find(sc, 4, "-->");
    if (close >= 0) {
        Complete(sc, TOVA_XXML_TOKEN_COMMENT, close + 3);
        sc.fToken->fName = Slice(sc.fS, 4, close);
        return TOVA_XXML_OK;
    }
    if (!sc.fEnd)
        return TOVA_XXML_MORE;
    if (!sc.Strict()) {
        if (sc.fMode & TOVA_XXML_MODE_RAWTEXT)
            return Text(sc, true);
        const int32_t gt = Find(sc, 4, ">");
        if (gt >= 0) {
            Complete(sc, TOVA_XXML_TOKEN_COMMENT, gt + 1);
            sc.fToken->fName = Slice(sc.fS, 4, gt);
            return TOVA_XXML_OK;
        }
    }
    return Fail(sc, TOVA_XXML_ERR_COMMENT, sc.fN, TOVA_XXML_RECOVER_COMMENT);
}

int32_t CData(Scan& sc)
{
    const int32_t close = Find(sc, 9, "]]>");
    if (close >= 0) {
        Complete(sc, TOVA_XXML_TOKEN_CDATA, close + 3);
        sc.fToken->fName = Slice(sc.fS, 9, close);
        return TOVA_XXML_OK;
    }
    if (!sc.fEnd)
        return TOVA_XXML_MORE;
    if (sc.Strict() || (sc.fMode & TOVA_XXML_RECOVER_CDATA))
        return Fail(sc, TOVA_XXML_ERR_CDEND, sc.fN, TOVA_XXML_RECOVER_CDATA);
    Complete(sc, TOVA_XXML_TOKEN_CDATA, sc.fN);
    sc.fToken->fName = Slice(sc.fS, 9, sc.fN);
    return TOVA_XXML_OK;
}

bool Keyword(const Scan& sc, int32_t at, const char* word)
{
    const int32_t m = tova_strlen(word);
    if (at + m > sc.fN)
        return false;
    return sc.Strict() ? tova_ss_equal_ss(sc.fS + at, m, word, m) : tova_ss_iequal_ss(sc.fS + at, m, word, m);
}

// A quoted literal at `*io`: 1 read, 0 malformed, -1 ran out.
int32_t Literal(const Scan& sc, int32_t* io, tova_slice* out)
{
    int32_t i = *io;
    if (i >= sc.fN)
        return -1;
    if (sc.At(i) != '"' && sc.At(i) != '\'')
        return 0;
    const int32_t close = QuoteEnd(sc, i);
    if (close < 0)
        return -1;
    *out = Slice(sc.fS, i + 1, close);
    *io = close + 1;
    return 1;
}

int32_t Doctype(Scan& sc)
{
    constexpr uint32_t kRecover = TOVA_XXML_RECOVER_DOCTYPE;
    TXXMLToken* t = sc.fToken;
    int32_t i = 9;
    if (sc.Out(i))
        return Short(sc, TOVA_XXML_ERR_DOCTYPE, kRecover);
    int32_t code = 0;  // of a malformed part met in lenient mode
    if (!IsWhite(sc.At(i)))
        code = TOVA_XXML_ERR_DOCTYPE;
    while (i < sc.fN && IsWhite(sc.At(i)))
        ++i;
    const int32_t name = i;
    while (i < sc.fN && !IsWhite(sc.At(i)) && sc.At(i) != '>' && sc.At(i) != '[')
        ++i;
    if (sc.Out(i))
        return Short(sc, TOVA_XXML_ERR_DOCTYPE, kRecover);
    if (i == name)
        code = TOVA_XXML_ERR_DOCTYPE;
    if (code && (sc.Strict() || (sc.fMode & kRecover)))
        return Fail(sc, code, i, kRecover);
    const tova_slice name_slice = Slice(sc.fS, name, i);
    tova_slice public_id{nullptr, 0};
    tova_slice system_id{nullptr, 0};
    tova_slice subset{nullptr, 0};
    for (;;) {
        while (i < sc.fN && IsWhite(sc.At(i)))
            ++i;
        if (sc.Out(i))
            return Short(sc, TOVA_XXML_ERR_DOCTYPE, kRecover);
        const uint8_t c = sc.At(i);
        if (c == '>')
            break;
        code = 0;
        if (c == '[') {
            int32_t depth = 1;
            int32_t k = i + 1;
            while (k < sc.fN && depth > 0) {
                const uint8_t b = sc.At(k);
                if (b == '"' || b == '\'') {
                    const int32_t close = QuoteEnd(sc, k);
                    if (close < 0) {
                        k = sc.fN;
                        break;
                    }
                    k = close + 1;
                    continue;
                }
                if (b == '[')
                    ++depth;
                else if (b == ']' && --depth == 0)
                    break;
                ++k;
            }
            if (sc.Out(k))
                return Short(sc, TOVA_XXML_ERR_DOCTYPE, kRecover);
            subset = Slice(sc.fS, i + 1, k);
            i = k + 1;
            continue;
        }
        const bool system = c == 'S' || (!sc.Strict() && c == 's');
        const bool is_public = c == 'P' || (!sc.Strict() && c == 'p');
        if (system || is_public) {
            const char* word = system ? "SYSTEM" : "PUBLIC";
            int32_t k = i + 6;
            int32_t got = -1;
            if (Keyword(sc, i, word) && k < sc.fN && IsWhite(sc.At(k))) {
                while (k < sc.fN && IsWhite(sc.At(k)))
                    ++k;
                got = Literal(sc, &k, system ? &system_id : &public_id);
                if (got == 1 && is_public) {
                    int32_t m = k;
                    while (m < sc.fN && IsWhite(sc.At(m)))
                        ++m;
                    if (sc.Out(m)) {
                        got = -1;
                    } else if (sc.At(m) == '"' || sc.At(m) == '\'') {
                        if (m == k && sc.Strict())
                            got = 0;
                        else
                            got = Literal(sc, &m, &system_id);
                        k = m;
                    } else if (sc.Strict()) {
                        got = 0;
                    }
                }
            } else if (k >= sc.fN) {
                got = -1;
            } else {
                got = 0;
            }
            if (got < 0)
                return Short(sc, TOVA_XXML_ERR_EXTERNALID, kRecover);
            if (got == 1) {
                i = k;
                continue;
            }
            code = TOVA_XXML_ERR_EXTERNALID;
        } else {
            code = TOVA_XXML_ERR_DOCTYPE;
        }
        if (sc.Strict() || (sc.fMode & kRecover))
            return Fail(sc, code, i + 1, kRecover);
        // Lenient: the malformed part is skipped up to the next white space.
        ++i;
        while (i < sc.fN && !IsWhite(sc.At(i)) && sc.At(i) != '>')
            ++i;
    }
    Complete(sc, TOVA_XXML_TOKEN_DOCTYPE, i + 1);
    t->fName = name_slice;
    t->fPublicID = public_id;
    t->fSystemID = system_id;
    t->fSubset = subset;
    return TOVA_XXML_OK;
}

// "<!" markup of no known kind, read like a tag up to its '>'.
int32_t Declaration(Scan& sc)
{
    // The error covers the "<!" alone: how much data has come must not move it.
    if (sc.Strict())
        return Fail(sc, TOVA_XXML_ERR_ELEMENT, 2, TOVA_XXML_RECOVER_TAG);
    const int32_t gt = Find(sc, 2, ">");
    if (gt < 0)
        return Short(sc, TOVA_XXML_ERR_ELEMENT, TOVA_XXML_RECOVER_TAG);
    Complete(sc, TOVA_XXML_TOKEN_ERROR, gt + 1);
    sc.fToken->fName = Slice(sc.fS, 2, gt);
    return TOVA_XXML_OK;
}

bool PrefixOf(const Scan& sc, const char* word, bool fold)
{
    const int32_t m = tova_strlen(word);
    const int32_t n = sc.fN < m ? sc.fN : m;
    return fold ? tova_ss_iequal_ss(sc.fS, n, word, n) : tova_ss_equal_ss(sc.fS, n, word, n);
}

int32_t Dispatch(Scan& sc)
{
    if (sc.fN <= 0)
        return TOVA_XXML_MORE;
    if (sc.fMode & TOVA_XXML_MODE_PLAINTEXT)
        return Text(sc, false);
    const uint8_t c = sc.At(0);
    if (c == '&')
        return Reference(sc);
    if (c != '<')
        return Text(sc, false);
    TOVA_ASSERT_MSG(sc.fN > 0 && sc.fS[0] == '<', "in_len > 0 && in_s[0] == TOVA_C('<')");
    if (sc.fN < 2)
        return Short(sc, TOVA_XXML_ERR_ELEMENT, TOVA_XXML_RECOVER_TAG);
    const uint8_t c1 = sc.At(1);
    if (c1 == '/')
        return Tag(sc);
    if (c1 == '!') {
        const bool fold = !sc.Strict();
        if (!sc.fEnd && sc.fN < 9 &&
            (PrefixOf(sc, "<!--", false) || PrefixOf(sc, "<!DOCTYPE", fold) || PrefixOf(sc, "<![CDATA[", false)))
            return TOVA_XXML_MORE;
        if (sc.fN >= 4 && PrefixOf(sc, "<!--", false))
            return (sc.fMode & TOVA_XXML_MODE_REPLACEABLE) ? Text(sc, true) : Comment(sc);
        if (sc.Content())
            return Text(sc, true);
        if (sc.fN >= 9 && PrefixOf(sc, "<!DOCTYPE", fold))
            return Doctype(sc);
        if (sc.fN >= 9 && PrefixOf(sc, "<![CDATA[", false))
            return CData(sc);
        return Declaration(sc);
    }
    if (sc.Content())
        return Text(sc, true);
    if (c1 == '?')
        return Instruction(sc);
    if (IsAlpha(c1) || IsDigit(c1) || (sc.Strict() && IsNameStart(c1)))
        return Tag(sc);
    // Not markup; in strict syntax a '<' in text is itself malformed.
    if (sc.Strict())
        return Fail(sc, TOVA_XXML_ERR_ELEMENT, 1, TOVA_XXML_RECOVER_TAG);
    return Text(sc, true);
}

}  // namespace

int32_t XXMLRecogniser_Next(uint32_t mode, const TXXMLInput* input, TXXMLToken* token, uint32_t* io_state,
                            int32_t* out_error)
{
    if (!token)
        return TOVA_XXML_NOTOKEN;
    *token = TXXMLToken{};
    token->fKind = TOVA_XXML_TOKEN_ERROR;
    token->fWhole = tova_slice{input->fText, 0};
    uint32_t state = 0;
    int32_t error = 0;
    Scan sc{mode, input->fText, input->fLength, input->fEnd != 0, token, io_state ? io_state : &state,
            out_error ? out_error : &error};
    return Dispatch(sc);
}

// ---- Classes and instances -------------------------------------------------------------

namespace {

void ResetStep(TXXMLTokenizer* tokenizer, uint32_t mode)
{
    tokenizer->fMode = mode;
    tokenizer->fState = 0;
    tokenizer->fError = 0;
    tokenizer->fToken = TXXMLToken{};
    tokenizer->fToken.fKind = TOVA_XXML_TOKEN_ERROR;
}

void BindBase(TXXMLTokenizer*) {}
void BindHTML(TXXMLTokenizer* tokenizer)
{
    tokenizer->fMode |= TOVA_XXML_MODE_HTML;
    tokenizer->fRawName = nullptr;
}
void BindXML(TXXMLTokenizer* tokenizer) { tokenizer->fMode |= TOVA_XXML_MODE_XML | TOVA_XXML_MODE_STRICT; }

struct RawElement {
    const char* fName;
    uint32_t fMode;
};
constexpr RawElement kRawElements[] = {
    {"noscript", TOVA_XXML_MODE_RAWTEXT}, {"noframes", TOVA_XXML_MODE_RAWTEXT},
    {"noembed", TOVA_XXML_MODE_RAWTEXT},  {"script", TOVA_XXML_MODE_RAWTEXT},
    {"style", TOVA_XXML_MODE_RAWTEXT},    {"xmp", TOVA_XXML_MODE_RAWTEXT},
    {"plaintext", TOVA_XXML_MODE_PLAINTEXT}, {"title", TOVA_XXML_MODE_REPLACEABLE},
    {"textarea", TOVA_XXML_MODE_REPLACEABLE},
};

}  // namespace

void XXMLRecogniser_InitBase(TXXMLRecogniserClass* cls)
{
    *cls = TXXMLRecogniserClass{int32_t(sizeof(TXXMLToken)), XXMLRecogniser_NextStep, ResetStep, BindBase};
}

void TXXMLTokenizer_Initialize(TXXMLRecogniserClass* cls)
{
    *cls = TXXMLRecogniserClass{int32_t(sizeof(TXXMLToken)), XXMLRecogniser_NextTracked, ResetStep, BindHTML};
}

void XXMLRecogniser_InitXML(TXXMLRecogniserClass* cls)
{
    *cls = TXXMLRecogniserClass{int32_t(sizeof(TXXMLToken)), XXMLRecogniser_NextStep, ResetStep, BindXML};
}

void TXXMLTokenizer_Bind(TXXMLTokenizer* tokenizer, const TXXMLRecogniserClass* cls)
{
    *tokenizer = TXXMLTokenizer{};
    tokenizer->fClass = cls;
    cls->fReset(tokenizer, 0);
    cls->fBind(tokenizer);
}

int32_t TXXMLTokenizer_Next(TXXMLTokenizer* tokenizer, const TXXMLInput* input)
{
    return tokenizer->fClass->fNext(tokenizer, input);
}

void TXXMLTokenizer_Reset(TXXMLTokenizer* tokenizer, uint32_t mode) { tokenizer->fClass->fReset(tokenizer, mode); }

int32_t XXMLRecogniser_NextStep(TXXMLTokenizer* tokenizer, const TXXMLInput* input)
{
    return XXMLRecogniser_Next(tokenizer->fMode, input, &tokenizer->fToken, &tokenizer->fState,
                               &tokenizer->fError);
}

int32_t XXMLRecogniser_NextTracked(TXXMLTokenizer* tokenizer, const TXXMLInput* input)
{
    const int32_t result = XXMLRecogniser_NextStep(tokenizer, input);
    if (result != TOVA_XXML_OK || !tokenizer->fTracking)
        return result;
    TXXMLToken* t = &tokenizer->fToken;
    if (!(tokenizer->fMode & TOVA_XXML_CONTENT_MODES)) {
        if (t->fKind != TOVA_XXML_TOKEN_START_TAG)
            return result;
        for (const RawElement& raw : kRawElements)
            if (tova_ss_iequal_ss(t->fName.s, t->fName.len, raw.fName, tova_strlen(raw.fName))) {
                tokenizer->fMode |= raw.fMode;
                tokenizer->fRawName = raw.fName;
                break;
            }
        return result;
    }
    if (t->fKind != TOVA_XXML_TOKEN_END_TAG)
        return result;
    if (!tokenizer->fRawName ||
        tova_ss_iequal_ss(t->fName.s, t->fName.len, tokenizer->fRawName, tova_strlen(tokenizer->fRawName))) {
        tokenizer->fMode &= ~TOVA_XXML_CONTENT_MODES;
        tokenizer->fRawName = nullptr;
        return result;
    }
    const tova_slice whole = t->fWhole;
    *t = TXXMLToken{};
    t->fKind = TOVA_XXML_TOKEN_TEXT;
    t->fWhole = whole;
    t->fName = whole;
    return result;
}

int32_t XXMLRecogniser_Peek(const TXXMLTokenizer* tokenizer, const TXXMLInput* input, TXXMLToken* out_token)
{
    uint32_t state = tokenizer->fState;
    int32_t error = tokenizer->fError;
    return XXMLRecogniser_Next(tokenizer->fMode, input, out_token, &state, &error);
}

// ---- Declarations and built-in references ----------------------------------------------

namespace {

// `word` = quoted value at *io (white space around '='); the value's slice.
bool PseudoAttribute(const char* s, int32_t n, int32_t* io, const char* word, tova_slice* out)
{
    const int32_t m = tova_strlen(word);
    int32_t i = *io;
    if (i + m > n || !tova_ss_equal_ss(s + i, m, word, m))
        return false;
    i += m;
    while (i < n && IsWhite(uint8_t(s[i])))
        ++i;
    if (i >= n || s[i] != '=')
        return false;
    ++i;
    while (i < n && IsWhite(uint8_t(s[i])))
        ++i;
    if (i >= n)
        return false;
    TReaderQuoted quoted{{s + i, n - i}, {nullptr, 0}, {nullptr, 0}};
    if (!Reader_ScanQuoted(&quoted))
        return false;
    *out = quoted.fValue;
    *io = int32_t(quoted.fRest.s - s);
    return true;
}

}  // namespace

tova_bool XXMLRecogniser_ParseXMLDecl(const char* data, int32_t length, tova_slice* out_version,
                                      tova_slice* out_encoding, int32_t* out_standalone)
{
    tova_slice version{nullptr, 0};
    tova_slice encoding{nullptr, 0};
    tova_slice standalone{nullptr, 0};
    int32_t i = 0;
    if (!data || !PseudoAttribute(data, length, &i, "version", &version) || version.len == 0)
        return tova_false;
    for (int32_t k = 0; k < version.len; ++k)
        if (!IsName(uint8_t(version.s[k])))
            return tova_false;
    for (;;) {
        const int32_t before = i;
        while (i < length && IsWhite(uint8_t(data[i])))
            ++i;
        if (i >= length)
            break;
        if (i == before)
            return tova_false;
        if (!encoding.s && PseudoAttribute(data, length, &i, "encoding", &encoding)) {
            bool ok = encoding.len > 0 && IsAlpha(uint8_t(encoding.s[0]));
            for (int32_t k = 1; ok && k < encoding.len; ++k) {
                const uint8_t c = uint8_t(encoding.s[k]);
                ok = IsAlpha(c) || IsDigit(c) || c == '.' || c == '_' || c == '-';
            }
            if (!ok)
                return tova_false;
        } else if (!standalone.s && PseudoAttribute(data, length, &i, "standalone", &standalone)) {
            if (!tova_ss_equal_cs(standalone.s, standalone.len, "yes") &&
                !tova_ss_equal_cs(standalone.s, standalone.len, "no"))
                return tova_false;
        } else {
            return tova_false;
        }
    }
    if (out_version)
        *out_version = version;
    if (out_encoding)
        *out_encoding = encoding;
    if (out_standalone)
        *out_standalone = !standalone.s ? -1 : (standalone.len == 3 ? 1 : 0);
    return tova_true;
}

tova_bool XXMLRecogniser_ResolveBuiltin(const char* name, int32_t length, uint32_t* out_code)
{
    if (length >= 2 && name[0] == '#') {
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const int32_t from = hex ? 2 : 1;
        if (from >= length)
            return tova_false;
        uint32_t code = 0;
        for (int32_t i = from; i < length; ++i) {
            const uint8_t c = uint8_t(name[i]);
            if (hex ? !IsHex(c) : !IsDigit(c))
                return tova_false;
            const uint32_t digit = uint32_t(tova_ss_digit_value(c));
            // Past the last character code every number is as bad as the next.
            code = code > 0x10FFFF ? 0x110000 : code * (hex ? 16 : 10) + digit;
        }
        *out_code = code;
        return tova_true;
    }
    struct Builtin {
        const char* fName;
        uint32_t fCode;
    };
    static constexpr Builtin kBuiltins[] = {{"apos", '\''}, {"amp", '&'}, {"gt", '>'}, {"lt", '<'}, {"quot", '"'}};
    for (const Builtin& b : kBuiltins)
        if (tova_ss_iequal_ss(name, length, b.fName, tova_strlen(b.fName))) {
            *out_code = b.fCode;
            return tova_true;
        }
    return tova_false;
}

}  // namespace tova2
