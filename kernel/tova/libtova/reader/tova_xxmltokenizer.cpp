// XML and XHTML tokenizer: the token scans and the tokenizer classes.
//
// Every scan restarts at the first unread byte on each call (its loops going on
// where they stopped for the same token) and decides only on bytes it has seen: while the end flag is clear, data that ends inside a
// construct answers "too short" and is never an error, so a document fed one
// byte at a time gives the tokens of the whole document (text may arrive in
// more pieces, cut before line breaks).
#include "tova/libtova/reader/tova_xxmltokenizer.h"

#include <array>
#include <cstring>

#include "tova/libtova/reader/tova_xxml_chars.h"
#include "tova/libtova/reader/tova_xxml_resume.h"

namespace {

using namespace tova_xxml;

// One scan: the unread bytes [s, e), the mode and where the token goes.
struct XXMLScan {
    const char* s;
    const char* e;
    bool eof;
    uint32_t flags;
    TXXMLToken* tok;
    uint32_t status;  // TOVA_XXML_F_STATUS or 0 after an error rule; unchanged otherwise
    bool statusTouched;
    int32_t error;
    Memo memo;     // where the loops of an earlier call for this token stopped
    bool ranOut;   // a text ran to the end of the bytes (and may go on in more)
    TXXMLTokenizer* owner;  // nil in a look-ahead: it keeps nothing
    int32_t base;           // stream offset of s
};

// True when `pattern` (absence record `which` of the tokenizer) does not
// start at or after `from` in data that the end flag makes final. The answer
// is kept, so markup that never closes costs one scan of the data rather than
// one per construct.
bool AbsentAfter(const XXMLScan& sc, int32_t which, const char* pattern, int32_t length, const char* from)
{
    if (!sc.eof || sc.owner == nullptr)
        return false;
    TXXMLAbsence& kept = sc.owner->fAbsent[which];
    const int32_t end = sc.base + int32_t(sc.e - sc.s);
    if (kept.fEnd != end || kept.fFrom > end) {
        kept.fEnd = end;
        kept.fFrom = end;
        kept.fExact = tova_false;
    }
    if (!kept.fExact && sc.base < kept.fFrom) {
        // Backwards from where the record stops to the last place the pattern starts.
        const char* p = sc.s + (kept.fFrom - sc.base);
        for (;;) {
            if (p == sc.s)
                break;
            --p;
            if (sc.e - p >= length && memcmp(p, pattern, size_t(length)) == 0) {
                ++p;
                kept.fExact = tova_true;
                break;
            }
        }
        kept.fFrom = sc.base + int32_t(p - sc.s);
    }
    return sc.base + int32_t(from - sc.s) >= kept.fFrom;
}

bool NoCloseAfter(const XXMLScan& sc, const char* from) { return AbsentAfter(sc, 0, ">", 1, from); }

bool Strict(const XXMLScan& sc) { return (sc.flags & TOVA_XXML_F_STRICT) != 0; }
bool StrictErrors(const XXMLScan& sc) { return (sc.flags & (TOVA_XXML_F_STRICT | TOVA_XXML_F_ERRORS)) == 0x6; }
uint32_t RawText(const XXMLScan& sc) { return (sc.flags & TOVA_XXML_F_HTML) ? sc.flags & TOVA_XXML_F_RAW_MASK : 0; }
bool Plaintext(const XXMLScan& sc) { return (RawText(sc) & TOVA_XXML_F_RAW_PLAINTEXT) != 0; }

TTextSlice Range(const char* from, const char* to) { return TTextSlice{from, int32_t(to - from)}; }

int32_t Complete(XXMLScan& sc, int32_t kind, const char* end)
{
    sc.tok->fBase.fType = kind;
    sc.tok->fBase.fWhole = Range(sc.s, end);
    return TOVA_TKNZ_E_OK;
}

// ---- Text --------------------------------------------------------------------------------
// The bytes a text's scan stops at: markup, references, line breaks.
enum : uint8_t { kTextLt = 1, kTextAmp = 2, kTextBreak = 4 };
constexpr auto kTextBytes = [] {
    std::array<uint8_t, 256> bytes{};
    bytes['<'] = kTextLt;
    bytes['&'] = kTextAmp;
    bytes['\n'] = kTextBreak;
    bytes['\r'] = kTextBreak;
    return bytes;
}();

int32_t ScanText(XXMLScan& sc)
{
    const char* from = sc.s;
    const char* e = sc.e;
    if (from < e && (*from == '<' || *from == '&'))
        ++from;
    const bool lt_is_text = Plaintext(sc);
    const bool amp_is_text = (RawText(sc) & (TOVA_XXML_F_RAW_PLAINTEXT | TOVA_XXML_F_RAW_SCRIPT)) != 0;
    const uint8_t stops = uint8_t(kTextBreak | (lt_is_text ? 0 : kTextLt) | (amp_is_text ? 0 : kTextAmp));
    int32_t break_mark = -1;
    const char* p = MemoResume(sc.memo, kLoopText, from, &break_mark);
    const char* last_break = break_mark >= 0 ? sc.s + break_mark : nullptr;
    bool out_of_data = true;
    for (;;) {
        while (p < e && !(kTextBytes[uint8_t(*p)] & stops))
            ++p;
        if (p == e)
            break;
        if (kTextBytes[uint8_t(*p)] != kTextBreak) {
            out_of_data = false;
            break;
        }
        if (*p == '\n') {
            last_break = p;
        } else {
            // A CR at the very end may be the first half of CR LF: wait for it.
            if (p + 1 == e)
                break;
            last_break = p;
            if (p[1] == '\n')
                ++p;
        }
        ++p;
    }
    MemoKeep(sc.memo, kLoopText, from, p, last_break ? int32_t(last_break - sc.s) : -1);
    const char* end = p;
    if (out_of_data) {
        sc.ranOut = !sc.eof;
        if (sc.eof)
            end = e;
        else if (last_break && last_break > sc.s)
            end = last_break;
        else
            return TOVA_TKNZ_E_TOOSHORT;
    }
    sc.tok->fName = Range(sc.s, end);
    return Complete(sc, TOVA_XXML_TOKEN_TEXT, end);
}

// Malformed markup at `p`: an error token covering [s, p) when the mode or the
// construct's own bit asks for one, else the same bytes read as text.
int32_t ErrorRule(XXMLScan& sc, uint32_t construct_bit, int32_t code, const char* p)
{
    sc.statusTouched = true;
    // Neither an error token nor the text carries what the failed scan had found.
    sc.tok->fName = TTextSlice{nullptr, 0};
    sc.tok->fData = TTextSlice{nullptr, 0};
    sc.tok->fSystemID = TTextSlice{nullptr, 0};
    sc.tok->fSubset = TTextSlice{nullptr, 0};
    if (StrictErrors(sc) || (sc.flags & construct_bit)) {
        if (p <= sc.s)
            p = sc.s + 1;  // the reader must skip at least one byte
        if (p > sc.e)
            p = sc.e;
        sc.tok->fBase.fType = TOVA_XXML_TOKEN_ERROR;
        sc.tok->fBase.fWhole = Range(sc.s, p);
        sc.status = TOVA_XXML_F_STATUS;
        sc.error = code;
        return TOVA_TKNZ_E_INVAL;
    }
    sc.status = 0;
    return ScanText(sc);
}

// ---- References --------------------------------------------------------------------------
int32_t ScanReference(XXMLScan& sc)
{
    if (RawText(sc) & (TOVA_XXML_F_RAW_PLAINTEXT | TOVA_XXML_F_RAW_SCRIPT))
        return ScanText(sc);
    const char* s = sc.s;
    const char* e = sc.e;
    const char* q = s + 1;
    if (q == e) {
        if (!sc.eof)
            return TOVA_TKNZ_E_TOOSHORT;
        return ErrorRule(sc, TOVA_XXML_F_ERR_REFERENCE, TOVA_XXML_ERR_REFERENCE, e);
    }
    int32_t code;
    const char* digits;
    if (IsNameStart(uint8_t(*q))) {
        code = TOVA_XXML_ERR_ENTITYREF;
        digits = q;
        const char* from = q + 1;
        q = MemoResume(sc.memo, kLoopRefName, from);
        while (q < e && IsName(uint8_t(*q)))
            ++q;
        MemoKeep(sc.memo, kLoopRefName, from, q);
    } else if (*q == '#') {
        code = TOVA_XXML_ERR_CHARREF;
        ++q;
        bool hex = false;
        if (q < e && (*q == 'x' || *q == 'X')) {
            hex = true;
            ++q;
        }
        if (q == e) {
            if (!sc.eof)
                return TOVA_TKNZ_E_TOOSHORT;
            return ErrorRule(sc, TOVA_XXML_F_ERR_REFERENCE, code, e);
        }
        digits = q;
        q = MemoResume(sc.memo, kLoopRefDigits, digits);
        while (q < e && (hex ? IsHexDigit(uint8_t(*q)) : IsDigit(uint8_t(*q))))
            ++q;
        MemoKeep(sc.memo, kLoopRefDigits, digits, q);
    } else {
        // Nothing that can be referred to; a ';' right after belongs to the mistake.
        const char* p = *q == ';' ? q + 1 : q;
        return ErrorRule(sc, TOVA_XXML_F_ERR_REFERENCE, TOVA_XXML_ERR_REFERENCE, p);
    }
    if (q == e && !sc.eof)
        return TOVA_TKNZ_E_TOOSHORT;
    if (q == digits) {
        const char* p = (q < e && *q == ';') ? q + 1 : q;
        return ErrorRule(sc, TOVA_XXML_F_ERR_REFERENCE, code, p);
    }
    sc.tok->fName = Range(s + 1, q);
    if (q < e && *q == ';')
        return Complete(sc, TOVA_XXML_TOKEN_REFERENCE, q + 1);
    if (StrictErrors(sc))
        return ErrorRule(sc, TOVA_XXML_F_ERR_REFERENCE, code, q);
    return Complete(sc, TOVA_XXML_TOKEN_REFERENCE, q);
}

// ---- Tags --------------------------------------------------------------------------------
const char* SkipWhite(const char* p, const char* e)
{
    while (p < e && IsWhite(uint8_t(*p)))
        ++p;
    return p;
}

// A start or end tag, or (declaration) a "<!" construct read like a tag.
int32_t ScanTag(XXMLScan& sc, bool declaration)
{
    if (Plaintext(sc))
        return ScanText(sc);
    const char* s = sc.s;
    const char* e = sc.e;
    const bool end_tag = !declaration && s[1] == '/';
    if (!end_tag && RawText(sc))
        return ScanText(sc);
    const int32_t code = end_tag ? TOVA_XXML_ERR_ETAG : TOVA_XXML_ERR_STAG;
    const char* name = s + ((end_tag || declaration) ? 2 : 1);
    // Without a '>' every way through the tag below ends in the error rule,
    // which in this mode reads the same text whatever the code and place.
    if (!StrictErrors(sc) && !(sc.flags & TOVA_XXML_F_ERR_TAG) && NoCloseAfter(sc, name))
        return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, code, e);

    // The name runs to white space or '>'; a '/' right before '>' starts "/>".
    const char* q = FindWordEndKept(sc.memo, kLoopTagName, name, e, false);
    if (q == e) {
        if (!sc.eof)
            return TOVA_TKNZ_E_TOOSHORT;
        return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, code, e);
    }
    const char* name_end = (*q == '>' && q > name && q[-1] == '/') ? q - 1 : q;
    const char* r = MemoResume(sc.memo, kLoopTagNameBytes, name);
    while (r < name_end && IsName(uint8_t(*r)))
        ++r;
    MemoKeep(sc.memo, kLoopTagNameBytes, name, r);
    if (r < name_end) {
        if (StrictErrors(sc) || RawText(sc))
            return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, code, name_end);
        r = name;  // lenient: a tag without a usable name
    }
    sc.tok->fName = Range(name, r);

    // Attributes read whole on an earlier call are not read again.
    int32_t attributes_mark = 0;
    const char* a = MemoResume(sc.memo, kLoopTagAttributes, name_end, &attributes_mark);
    bool empty_close = false;
    bool in_attributes = attributes_mark != 0;
    for (;;) {
        a = SkipWhiteKept(sc.memo, kLoopTagWhite, a, e);
        if (a == e) {
            if (!sc.eof)
                return TOVA_TKNZ_E_TOOSHORT;
            return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, in_attributes ? TOVA_XXML_ERR_ATTRIBUTE : code, e);
        }
        if (*a == '>')
            break;
        if (*a == '/' && a + 1 < e && a[1] == '>') {
            empty_close = true;
            break;
        }
        if (end_tag && StrictErrors(sc))
            return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, code, a);
        TXXMLAttrScan attr{Range(a, e), TTextSlice{nullptr, 0}, TTextSlice{nullptr, 0}};
        uint32_t status = 0;
        int32_t attr_error = 0;
        const int32_t got = ScanAttributeKept(&attr, sc.eof, sc.flags, &status, &attr_error, sc.memo);
        if (got == TOVA_XXML_ATTR_TOOSHORT && !sc.eof)
            return TOVA_TKNZ_E_TOOSHORT;
        if (got != TOVA_XXML_ATTR_OK)
            return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, TOVA_XXML_ERR_ATTRIBUTE, attr.fCursor.s);
        if (attr.fCursor.s <= a) {
            // No progress would scan the same byte for ever.
            return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, TOVA_XXML_ERR_ATTRIBUTE, a + 1);
        }
        a = attr.fCursor.s;
        in_attributes = true;
        MemoKeep(sc.memo, kLoopTagAttributes, name_end, a, 1);
    }
    // The attribute text keeps the white space around it; empty right after the name.
    sc.tok->fData = Range(name_end, a);
    int32_t kind = end_tag ? TOVA_XXML_TOKEN_END_TAG : TOVA_XXML_TOKEN_START_TAG;
    if (empty_close && Strict(sc)) {
        if (end_tag) {
            if (sc.flags & TOVA_XXML_F_ERRORS)
                return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, code, a);
        } else {
            kind = TOVA_XXML_TOKEN_EMPTY_TAG;
        }
    }
    if (declaration)
        kind = TOVA_XXML_TOKEN_ERROR;
    return Complete(sc, kind, a + (empty_close ? 2 : 1));
}

// ---- Processing instructions -------------------------------------------------------------
int32_t ScanPI(XXMLScan& sc)
{
    if (RawText(sc))
        return ScanText(sc);
    const char* s = sc.s;
    const char* e = sc.e;
    const char* content = s + 2;
    const char* q = content;
    const char* content_end = nullptr;
    const char* end = nullptr;
    q = MemoResume(sc.memo, kLoopPI, content);
    if (Strict(sc)) {
        for (; q + 1 < e; ++q)
            if (q[0] == '?' && q[1] == '>') {
                content_end = q;
                end = q + 2;
                break;
            }
    } else {
        q = q < e ? static_cast<const char*>(memchr(q, '>', size_t(e - q))) : nullptr;
        if (q) {
            content_end = (q > content && q[-1] == '?') ? q - 1 : q;
            end = q + 1;
        } else {
            q = e;
        }
    }
    MemoKeep(sc.memo, kLoopPI, content, q);
    if (!end) {
        if (!sc.eof)
            return TOVA_TKNZ_E_TOOSHORT;
        return ErrorRule(sc, TOVA_XXML_F_ERR_PI, TOVA_XXML_ERR_PI, e);
    }
    const char* target_end = content;
    while (target_end < content_end && !IsWhite(uint8_t(*target_end)))
        ++target_end;
    sc.tok->fName = Range(content, target_end);
    sc.tok->fData = Range(SkipWhite(target_end, content_end), content_end);
    return Complete(sc, TOVA_XXML_TOKEN_PI, end);
}

// ---- Comments and CDATA sections ---------------------------------------------------------
// The first `pattern` from `from`, nil when it has not come.
const char* FindPattern(const Memo& memo, int32_t loop, const char* from, const char* e, const char* pattern,
                        int32_t length)
{
    const char* p = MemoResume(memo, loop, from);
    const char* found = nullptr;
    while (e - p >= length) {
        const void* first = memchr(p, pattern[0], size_t(e - p - (length - 1)));
        if (!first) {
            p = e - (length - 1);
            break;
        }
        p = static_cast<const char*>(first);
        if (memcmp(p, pattern, size_t(length)) == 0) {
            found = p;
            break;
        }
        ++p;
    }
    MemoKeep(memo, loop, from, p);
    return found;
}

int32_t ScanComment(XXMLScan& sc)
{
    const uint32_t raw = RawText(sc);
    if (!Strict(sc) && (raw & (TOVA_XXML_F_RAW_PLAINTEXT | TOVA_XXML_F_RAW_RCDATA)))
        return ScanText(sc);
    const char* s = sc.s;
    const char* e = sc.e;
    const char* body = s + 4;
    const char* q = AbsentAfter(sc, 1, "-->", 3, body) ? nullptr : FindPattern(sc.memo, kLoopComment, body, e, "-->", 3);
    if (q != nullptr) {
        sc.tok->fName = Range(body, q);
        return Complete(sc, TOVA_XXML_TOKEN_COMMENT, q + 3);
    }
    if (!sc.eof)
        return TOVA_TKNZ_E_TOOSHORT;
    if (!StrictErrors(sc)) {
        if (raw & TOVA_XXML_F_RAW_SCRIPT)
            return ScanText(sc);
        for (const char* r = NoCloseAfter(sc, body) ? e : body; r < e; ++r)
            if (*r == '>') {
                sc.tok->fName = Range(body, r);
                return Complete(sc, TOVA_XXML_TOKEN_COMMENT, r + 1);
            }
    }
    return ErrorRule(sc, TOVA_XXML_F_ERR_COMMENT, TOVA_XXML_ERR_COMMENT, e);
}

int32_t ScanCDATA(XXMLScan& sc)
{
    if (!Strict(sc) && RawText(sc))
        return ScanText(sc);
    const char* s = sc.s;
    const char* e = sc.e;
    const char* body = s + 9;
    if (const char* q = FindPattern(sc.memo, kLoopCDATA, body, e, "]]>", 3)) {
        sc.tok->fName = Range(body, q);
        return Complete(sc, TOVA_XXML_TOKEN_CDATA, q + 3);
    }
    if (!sc.eof)
        return TOVA_TKNZ_E_TOOSHORT;
    if (StrictErrors(sc) || (sc.flags & TOVA_XXML_F_ERR_CDATA))
        return ErrorRule(sc, TOVA_XXML_F_ERR_CDATA, TOVA_XXML_ERR_CDEND, e);
    sc.tok->fName = Range(body, e);
    return Complete(sc, TOVA_XXML_TOKEN_CDATA, e);
}

// ---- Document type declarations ----------------------------------------------------------
bool KeywordAt(const XXMLScan& sc, const char* p, const char* keyword, int32_t length)
{
    return StrictErrors(sc) ? tova_ss_prefix_ss(p, length, keyword, length)
                            : tova_ss_iprefix_ss(p, length, keyword, length);
}

// A quoted literal at `p` (a quote): its inside, and `p` moved past it.
// 0 read, 1 unterminated, 2 no quote there.
int32_t ScanLiteral(const Memo& memo, int32_t loop, const char*& p, const char* e, TTextSlice* out)
{
    if (p == e || (*p != '"' && *p != '\''))
        return 2;
    const char* close = FindQuoteKept(memo, loop, p, e);
    if (close == e)
        return 1;
    *out = Range(p + 1, close);
    p = close + 1;
    return 0;
}

int32_t ScanDoctype(XXMLScan& sc)
{
    if (RawText(sc))
        return ScanText(sc);
    const char* e = sc.e;
    TXXMLToken* tok = sc.tok;
    // Only a '>' ends the declaration; every other way out is the error rule.
    if (!StrictErrors(sc) && !(sc.flags & TOVA_XXML_F_ERR_DOCTYPE) && NoCloseAfter(sc, sc.s + 9))
        return ErrorRule(sc, TOVA_XXML_F_ERR_DOCTYPE, TOVA_XXML_ERR_DOCTYPEDECL, e);
    const char* p = SkipWhiteKept(sc.memo, kLoopDoctypeLead, sc.s + 9, e);
    const char* name = p;
    p = FindWordEndKept(sc.memo, kLoopDoctypeName, p, e, false);
    if (p == e) {
        if (!sc.eof)
            return TOVA_TKNZ_E_TOOSHORT;
        return ErrorRule(sc, TOVA_XXML_F_ERR_DOCTYPE, TOVA_XXML_ERR_DOCTYPEDECL, e);
    }
    tok->fName = Range(name, p);
    for (;;) {
        p = SkipWhiteKept(sc.memo, kLoopDoctypeWhite, p, e);
        if (p == e) {
            if (!sc.eof)
                return TOVA_TKNZ_E_TOOSHORT;
            return ErrorRule(sc, TOVA_XXML_F_ERR_DOCTYPE, TOVA_XXML_ERR_DOCTYPEDECL, e);
        }
        if (*p == '>')
            return Complete(sc, TOVA_XXML_TOKEN_DOCTYPE, p + 1);

        int32_t code = 0;
        const char* bad = p;
        const char c = *p;
        if (c == '[') {
            int32_t depth = 1;
            const char* q = MemoResume(sc.memo, kLoopDoctypeSubset, p + 1, &depth);
            for (; q < e; ++q) {
                if (*q == '[')
                    ++depth;
                else if (*q == ']' && --depth == 0)
                    break;
            }
            // Stopped at the closing ']', the depth is the one before it.
            MemoKeep(sc.memo, kLoopDoctypeSubset, p + 1, q, q < e ? 1 : depth);
            if (q < e) {
                tok->fSubset = Range(p + 1, q);
                p = q + 1;
                continue;
            }
            if (!sc.eof)
                return TOVA_TKNZ_E_TOOSHORT;
            code = TOVA_XXML_ERR_DOCTYPEDECL;
        } else if (c == 'P' || c == 'S' || (c == 'p' || c == 's')) {
            const bool system = c == 'S' || c == 's';
            if ((c == 'p' || c == 's') && Strict(sc)) {
                code = TOVA_XXML_ERR_DOCTYPEDECL;
            } else if (e - p < 6) {
                if (!sc.eof)
                    return TOVA_TKNZ_E_TOOSHORT;
                code = TOVA_XXML_ERR_EXTERNALID;
            } else if (!KeywordAt(sc, p, system ? "SYSTEM" : "PUBLIC", 6)) {
                code = TOVA_XXML_ERR_EXTERNALID;
            } else {
                const char* q = SkipWhite(p + 6, e);
                if (q == e) {
                    if (!sc.eof)
                        return TOVA_TKNZ_E_TOOSHORT;
                    return ErrorRule(sc, TOVA_XXML_F_ERR_DOCTYPE, TOVA_XXML_ERR_EXTERNALID, e);
                }
                bad = q;
                TTextSlice literal{nullptr, 0};
                const int32_t got = ScanLiteral(sc.memo, kLoopDoctypeFirstLiteral, q, e, &literal);
                if (got == 1 && !sc.eof)
                    return TOVA_TKNZ_E_TOOSHORT;
                if (got != 0) {
                    code = TOVA_XXML_ERR_EXTERNALID;
                } else if (system) {
                    tok->fSystemID = literal;
                    p = q;
                    continue;
                } else {
                    tok->fData = literal;
                    const char* r = SkipWhite(q, e);
                    if (r == e) {
                        if (!sc.eof)
                            return TOVA_TKNZ_E_TOOSHORT;
                        return ErrorRule(sc, TOVA_XXML_F_ERR_DOCTYPE, TOVA_XXML_ERR_EXTERNALID, e);
                    }
                    if (*r == '"' || *r == '\'') {
                        bad = r;
                        const int32_t second = ScanLiteral(sc.memo, kLoopDoctypeSecondLiteral, r, e, &literal);
                        if (second == 1 && !sc.eof)
                            return TOVA_TKNZ_E_TOOSHORT;
                        if (second != 0) {
                            code = TOVA_XXML_ERR_EXTERNALID;
                        } else {
                            tok->fSystemID = literal;
                            p = r;
                            continue;
                        }
                    } else if (Strict(sc)) {
                        // XML wants a system literal after a public one.
                        bad = r;
                        code = TOVA_XXML_ERR_EXTERNALID;
                    } else {
                        p = r;
                        continue;
                    }
                }
            }
        } else {
            code = TOVA_XXML_ERR_DOCTYPEDECL;
        }

        if (Strict(sc))
            return ErrorRule(sc, TOVA_XXML_F_ERR_DOCTYPE, code, bad);
        // Lenient: step over the word that did not fit and go on; a ">" where
        // a literal was wanted ends the declaration.
        p = FindWordEndKept(sc.memo, kLoopDoctypeWord, bad, e, false);
    }
}

// ---- Dispatch ----------------------------------------------------------------------------
int32_t ScanToken(XXMLScan& sc)
{
    const char* s = sc.s;
    const int32_t n = int32_t(sc.e - s);
    if (s[0] == '&')
        return ScanReference(sc);
    if (s[0] != '<')
        return ScanText(sc);
    if (n < 2) {
        if (!sc.eof)
            return TOVA_TKNZ_E_TOOSHORT;
        return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, TOVA_XXML_ERR_ELEMENT, s + 1);
    }
    const uint8_t c = uint8_t(s[1]);
    if (c == '!') {
        if (n > 3 && s[2] == '-' && s[3] == '-')
            return ScanComment(sc);
        if (n > 8) {
            const bool exact = StrictErrors(sc);
            const auto is = [&](const char* keyword) {
                return exact ? tova_ss_prefix_ss(s, n, keyword, 9) : tova_ss_iprefix_ss(s, n, keyword, 9);
            };
            if (is("<!DOCTYPE"))
                return ScanDoctype(sc);
            if (is("<![CDATA["))
                return ScanCDATA(sc);
            if (StrictErrors(sc)) {
                // An unsupported declaration: the rest of the data is skipped.
                sc.statusTouched = true;
                sc.status = TOVA_XXML_F_STATUS;
                sc.error = TOVA_XXML_ERR_ELEMENT;
                sc.tok->fBase.fType = TOVA_XXML_TOKEN_ERROR;
                sc.tok->fBase.fWhole = Range(s + 1, sc.e);
                return TOVA_TKNZ_E_INVAL;
            }
            return ScanTag(sc, true);
        }
        if (!sc.eof)
            return TOVA_TKNZ_E_TOOSHORT;
        return ErrorRule(sc, TOVA_XXML_F_ERR_TAG, TOVA_XXML_ERR_ELEMENT, s + 1);
    }
    if (c == '?')
        return ScanPI(sc);
    if (c == '/')
        return ScanTag(sc, false);
    if (!Strict(sc)) {
        if (!IsAlpha(c))
            return ScanText(sc);
    } else if ((sc.flags & TOVA_XXML_F_ERRORS) && !IsNameStart(c) && c < 0x80) {
        sc.statusTouched = true;
        sc.status = TOVA_XXML_F_STATUS;
        sc.error = TOVA_XXML_ERR_STAG;
        sc.tok->fBase.fType = TOVA_XXML_TOKEN_ERROR;
        sc.tok->fBase.fWhole = Range(s, s + 1);
        return TOVA_TKNZ_E_INVAL;
    }
    return ScanTag(sc, false);
}

void ClearToken(TXXMLToken* token, const char* at)
{
    token->fBase.fType = -1;
    token->fBase.fWhole = TTextSlice{at, 0};
    token->fName = TTextSlice{nullptr, 0};
    token->fData = TTextSlice{nullptr, 0};
    token->fSystemID = TTextSlice{nullptr, 0};
    token->fSubset = TTextSlice{nullptr, 0};
}

int32_t StreamOffset(const TReaderInput* input) { return input->fBaseOffset + TReaderInput_Ring(input)->fReadOff; }

// The record of the token at the read position: kept from the last call when
// that call cut the same token in the same mode, else cleared.
TXXMLResume* ResumeRecord(TXXMLTokenizer* tz, const TReaderInput* input)
{
    TXXMLResume* record = &tz->fResume;
    const int32_t start = StreamOffset(input);
    const uint32_t mode = tz->fFlags & ~uint32_t(TOVA_XXML_F_STATUS);
    if (record->fStart != start || record->fFlags != mode || !record->fValid) {
        record->fStart = start;
        record->fFlags = mode;
        record->fValid = 0;
    }
    return record;
}

int32_t RunScan(TXXMLTokenizer* tz, TReaderInput* input, TXXMLToken* token, bool keep_state)
{
    const char* s = TReaderInput_Unread(input);
    const int32_t n = TReaderInput_UnreadLength(input);
    ClearToken(token, s);
    if (n <= 0)
        return TReaderInput_HasEOF(input) ? TOVA_TKNZ_E_GENERIC : TOVA_TKNZ_E_TOOSHORT;
    // A look-ahead neither uses nor changes what the tokenizer remembers. A
    // token met for the first time is scanned without keeping anything, as
    // most are whole in the bytes at hand; one that may go on is scanned once
    // more to keep where its loops stopped.
    const bool eof = TReaderInput_HasEOF(input) != 0;
    TXXMLResume* record = keep_state ? ResumeRecord(tz, input) : nullptr;
    const bool first = record && !record->fValid;
    TXXMLTokenizer* owner = keep_state ? tz : nullptr;
    const int32_t base = StreamOffset(input);
    XXMLScan sc{s,     s + n, eof, tz->fFlags, token, 0, false, 0, Memo{first ? nullptr : record, s, s + n},
                false, owner, base};
    int32_t result = ScanToken(sc);
    if (first && !eof && (result == TOVA_TKNZ_E_TOOSHORT || sc.ranOut)) {
        ClearToken(token, s);
        sc = XXMLScan{s, s + n, eof, tz->fFlags, token, 0, false, 0, Memo{record, s, s + n}, false, owner, base};
        result = ScanToken(sc);
    }
    if (keep_state && sc.statusTouched) {
        tz->fFlags = (tz->fFlags & ~uint32_t(TOVA_XXML_F_STATUS)) | sc.status;
        if (sc.status)
            tz->fError = sc.error;
    }
    return result;
}

// ---- Raw text of the HTML mode -------------------------------------------------------------
struct RawElement {
    const char* fName;
    uint32_t fMode;
};
constexpr RawElement kRawElements[] = {
    {"plaintext", TOVA_XXML_F_RAW_PLAINTEXT}, {"script", TOVA_XXML_F_RAW_SCRIPT},
    {"style", TOVA_XXML_F_RAW_SCRIPT},        {"title", TOVA_XXML_F_RAW_RCDATA},
    {"textarea", TOVA_XXML_F_RAW_RCDATA},     {"xmp", TOVA_XXML_F_RAW_SCRIPT},
};

void ClearPending(TXXMLTokenizer* tz)
{
    tz->fPending = tova_false;
    tz->fPendingRaw = 0;
    tz->fPendingName = nullptr;
    tz->fPendingEnd = 0;
}

// The switch of the tag just cut waits until the reader has consumed the tag.
void SetPending(TXXMLTokenizer* tz, const TReaderInput* input, uint32_t raw, const char* name)
{
    const TTextSlice& whole = tz->fToken.fBase.fWhole;
    tz->fPending = tova_true;
    tz->fPendingRaw = raw;
    tz->fPendingName = name;
    tz->fPendingEnd = StreamOffset(input) + int32_t(whole.s + whole.len - TReaderInput_Unread(input));
}

// Anywhere but just past the tag (above all still at it, after a stop) the
// switch is dropped and the tag, cut again, decides anew.
void ApplyPending(TXXMLTokenizer* tz, const TReaderInput* input)
{
    if (!tz->fPending)
        return;
    if (StreamOffset(input) == tz->fPendingEnd) {
        tz->fFlags = (tz->fFlags & ~TOVA_XXML_F_RAW_MASK) | tz->fPendingRaw;
        tz->fRawName = tz->fPendingName;
    }
    ClearPending(tz);
}

void BecomeText(TXXMLToken* token)
{
    token->fBase.fType = TOVA_XXML_TOKEN_TEXT;
    token->fName = token->fBase.fWhole;
    token->fData = TTextSlice{nullptr, 0};
}

}  // namespace

// ---- Class procedures -----------------------------------------------------------------------
TReaderToken* XXMLTokenizer_CurrentToken(TTokenizer* tokenizer) { return &XXMLTokenizer_From(tokenizer)->fToken.fBase; }

void XXMLTokenizer_Reset(TTokenizer* tokenizer, int32_t charset)
{
    TXXMLToken* token = &XXMLTokenizer_From(tokenizer)->fToken;
    TReaderToken_Initialize(&token->fBase);
    token->fBase.fCharSet = charset;
}

tova_bool XXMLTokenizer_Init(TTokenizer* tokenizer, const TTokenizerClass* cls)
{
    TXXMLTokenizer* tz = XXMLTokenizer_From(tokenizer);
    tz->fFlags = reinterpret_cast<const TXXMLTokenizerClass*>(cls)->fDefaultFlags;
    tz->fError = 0;
    tz->fFlags |= TOVA_XXML_F_STRICT | TOVA_XXML_F_ERRORS;
    tz->fRawName = nullptr;
    tz->fRawDetect = 0;
    ClearPending(tz);
    XXMLTokenizer_Forget(tz);
    return tova_true;
}

tova_bool HTMLTokenizer_Init(TTokenizer* tokenizer, const TTokenizerClass* cls)
{
    TXXMLTokenizer* tz = XXMLTokenizer_From(tokenizer);
    tz->fFlags = reinterpret_cast<const TXXMLTokenizerClass*>(cls)->fDefaultFlags | TOVA_XXML_F_HTML;
    tz->fError = 0;
    tz->fRawName = nullptr;
    tz->fRawDetect = 0;
    ClearPending(tz);
    XXMLTokenizer_Forget(tz);
    return tova_true;
}

void XXMLTokenizer_Forget(TXXMLTokenizer* tz)
{
    tz->fResume.fStart = -1;
    tz->fResume.fValid = 0;
    for (TXXMLAbsence& absent : tz->fAbsent)
        absent = TXXMLAbsence{-1, -1, tova_false};
}

tova_bool XXMLTokenizer_OpenStops(const TXXMLTokenizer* tz, int32_t start, const char* token, int32_t scanned,
                                  TXXMLOpenStops* out)
{
    *out = TXXMLOpenStops{};
    const TXXMLResume& record = tz->fResume;
    if ((tz->fFlags & TOVA_XXML_F_STRICT) || tz->fPending || record.fStart != start || !record.fValid ||
        record.fFlags != (tz->fFlags & ~uint32_t(TOVA_XXML_F_STATUS)) || scanned < 1)
        return tova_false;
    const uint32_t raw = (tz->fFlags & TOVA_XXML_F_HTML) ? tz->fFlags & TOVA_XXML_F_RAW_MASK : 0;
    // A reference is text only where raw text takes '&' as text.
    if (token[0] == '&' && !(raw & (TOVA_XXML_F_RAW_PLAINTEXT | TOVA_XXML_F_RAW_SCRIPT)))
        return tova_false;
    // After a '<' the next byte decides what is scanned; a text's first byte is enough.
    if (token[0] == '<' && scanned < 2)
        return tova_false;
    const uint8_t second = token[0] == '<' ? uint8_t(token[1]) : 0;
    uint8_t shape;
    if (token[0] != '<' || (!IsAlpha(second) && second != '/' && second != '!' && second != '?')) {
        // Read as text in every mode: a script's "a < b" or "&&" goes on as
        // text does, to a line break, a '<' or an '&'.
        shape = TOVA_XXML_STOPS_TEXT;
    } else if (raw) {
        // Raw text reads tags and comments as text in some modes and not in others.
        shape = TOVA_XXML_STOPS_TEXT | TOVA_XXML_STOPS_TAG | TOVA_XXML_STOPS_COMMENT;
    } else if (IsAlpha(second) || second == '/') {
        // A quoted value that ran to the end goes on to its own quote.
        const TXXMLResumeLoop& quoted = record.fLoops[kLoopAttrQuoted];
        if ((record.fValid & (1u << kLoopAttrQuoted)) && quoted.fAt == scanned && quoted.fFrom >= 1 &&
            quoted.fFrom <= scanned) {
            out->fShape = TOVA_XXML_STOPS_QUOTE;
            out->fQuote = token[quoted.fFrom - 1];
            return tova_true;
        }
        shape = TOVA_XXML_STOPS_TAG;
    } else if (scanned >= 4 && token[1] == '!' && token[2] == '-' && token[3] == '-') {
        shape = TOVA_XXML_STOPS_COMMENT;
    } else {
        return tova_false;
    }
    // A text's CR at the end waits for the next byte, whatever it is: an LF
    // joins it, anything else makes it a line break.
    out->fShape = (shape & TOVA_XXML_STOPS_TEXT) && token[scanned - 1] == '\r' ? uint8_t(TOVA_XXML_STOPS_ANY) : shape;
    return tova_true;
}

tova_bool XXMLTokenizer_PassesOver(const TXXMLOpenStops* stops, const char* more, int32_t count)
{
    // The bytes each shape's scan can stop at, in the lenient mode.
    static constexpr auto kStops = [] {
        std::array<uint8_t, 256> table{};
        for (const char c : {'<', '&', '\n', '\r'})
            table[uint8_t(c)] |= TOVA_XXML_STOPS_TEXT;
        for (int32_t c = 0; c < 256; ++c)
            if (IsWhite(uint8_t(c)))
                table[size_t(c)] |= TOVA_XXML_STOPS_TAG;
        for (const char c : {'<', '>', '&', '=', '"', '\'', '/'})
            table[uint8_t(c)] |= TOVA_XXML_STOPS_TAG;
        for (const char c : {'-', '>'})
            table[uint8_t(c)] |= TOVA_XXML_STOPS_COMMENT;
        return table;
    }();
    const uint8_t shape = stops->fShape;
    if (shape == 0)
        return tova_false;
    if (count <= 0)
        return tova_true;
    if (shape == TOVA_XXML_STOPS_ANY)
        return tova_false;
    if (shape == TOVA_XXML_STOPS_QUOTE) {
        // The few bytes of a small piece are looked at in line: a call costs more.
        if (count >= 16)
            return memchr(more, stops->fQuote, size_t(count)) == nullptr ? tova_true : tova_false;
        for (int32_t i = 0; i < count; ++i)
            if (more[i] == stops->fQuote)
                return tova_false;
        return tova_true;
    }
    for (int32_t i = 0; i < count; ++i)
        if (kStops[uint8_t(more[i])] & shape)
            return tova_false;
    return tova_true;
}

tova_bool XXMLTokenizer_StaysOpen(const TXXMLTokenizer* tz, int32_t start, const char* token, int32_t scanned,
                                  const char* more, int32_t count)
{
    TXXMLOpenStops stops;
    return XXMLTokenizer_OpenStops(tz, start, token, scanned, &stops) && XXMLTokenizer_PassesOver(&stops, more, count)
               ? tova_true
               : tova_false;
}

int32_t XXMLTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input)
{
    TXXMLTokenizer* tz = XXMLTokenizer_From(tokenizer);
    return RunScan(tz, input, &tz->fToken, true);
}

int32_t XXMLTokenizer_Tokenize(TTokenizer* tokenizer, TReaderInput* input, TXXMLToken* token)
{
    TXXMLTokenizer* tz = XXMLTokenizer_From(tokenizer);
    const int32_t charset = tz->fToken.fBase.fCharSet;
    const int32_t result = RunScan(tz, input, token, false);
    token->fBase.fCharSet = charset;
    return result;
}

tova_bool XXMLTokenizer_PeekToken(TTokenizer* tokenizer, const TReaderInput* input, TXXMLToken* token)
{
    const TTextSlice current = XXMLTokenizer_From(tokenizer)->fToken.fBase.fWhole;
    const char* first = TReaderInput_Unread(input);
    if (!current.s || current.s < first || current.s + current.len > first + TReaderInput_UnreadLength(input))
        return tova_false;
    // A copy over its own ring: reading on in it moves no read offset of the
    // real input, whichever buffer that reads.
    TReaderInput ahead = *input;
    ahead.fRing = *TReaderInput_Ring(input);
    ahead.fBuffer = nullptr;
    TRingBuffer_AdvanceRead(&ahead.fRing, int32_t(current.s + current.len - first), TOVA_SEEK_CUR);
    return XXMLTokenizer_Tokenize(tokenizer, &ahead, token) == TOVA_TKNZ_E_OK ? tova_true : tova_false;
}

int32_t HTMLTokenizer_NextToken(TTokenizer* tokenizer, TReaderInput* input)
{
    TXXMLTokenizer* tz = XXMLTokenizer_From(tokenizer);
    ApplyPending(tz, input);
    const int32_t result = XXMLTokenizer_NextToken(tokenizer, input);
    if (result != TOVA_TKNZ_E_OK || !tz->fRawDetect)
        return result;
    TXXMLToken* token = &tz->fToken;
    const uint32_t raw = tz->fFlags & TOVA_XXML_F_RAW_MASK;
    const int32_t kind = token->fBase.fType;
    if (kind == TOVA_XXML_TOKEN_START_TAG && !raw) {
        for (const RawElement& element : kRawElements)
            if (tova_ss_istreq_cs(token->fName.s, token->fName.len, element.fName)) {
                SetPending(tz, input, element.fMode, element.fName);
                break;
            }
    } else if (kind == TOVA_XXML_TOKEN_END_TAG && raw && !(raw & TOVA_XXML_F_RAW_PLAINTEXT)) {
        if (!tz->fRawName || tova_ss_istreq_cs(token->fName.s, token->fName.len, tz->fRawName)) {
            SetPending(tz, input, 0, nullptr);
        } else {
            BecomeText(token);
        }
    } else if ((kind == TOVA_XXML_TOKEN_START_TAG || kind == TOVA_XXML_TOKEN_EMPTY_TAG ||
                kind == TOVA_XXML_TOKEN_END_TAG) &&
               raw) {
        BecomeText(token);
    }
    return result;
}

void XMLTokenizer_Initialize(TXXMLTokenizerClass* cls)
{
    TokenizerClass_Initialize(&cls->fBase, int32_t(sizeof(TXXMLTokenizer)), XXMLTokenizer_CurrentToken,
                              XXMLTokenizer_NextToken, XXMLTokenizer_Reset, XXMLTokenizer_Init, nullptr);
    cls->fDefaultFlags = 0;
}

void XMLTokenizer_Finalize(TXXMLTokenizerClass* cls) { TokenizerClass_Finalize(&cls->fBase); }

void HTMLTokenizer_Initialize(TXXMLTokenizerClass* cls)
{
    XMLTokenizer_Initialize(cls);
    cls->fBase.fNextToken = HTMLTokenizer_NextToken;
    cls->fBase.fInitialize = HTMLTokenizer_Init;
}

void HTMLTokenizer_Finalize(TXXMLTokenizerClass* cls) { TokenizerClass_Finalize(&cls->fBase); }
