// XML and XHTML tokenizer: the scanners other parsers call on a piece of text
// (attributes, the equals sign, the XML declaration, predefined references).
#include <cstring>

#include "tova/libtova/reader/tova_xxml_chars.h"
#include "tova/libtova/reader/tova_xxml_resume.h"
#include "tova/libtova/reader/tova_xxmltokenizer.h"

namespace {

using namespace tova_xxml;

TTextSlice Range(const char* from, const char* to) { return TTextSlice{from, int32_t(to - from)}; }

const char* SkipWhite(const char* p, const char* e)
{
    while (p < e && IsWhite(uint8_t(*p)))
        ++p;
    return p;
}

}  // namespace

// ---- Attributes ------------------------------------------------------------------------------
namespace tova_xxml {

// Searches for the byte at `open` itself, so the other kind of quote may stand inside the value.
// When no closing quote has come, the stop kept is `e`, and a later call with more bytes searches
// just the new ones.
const char* FindQuoteKept(const Memo& memo, int32_t loop, const char* open, const char* e)
{
    const char* p = MemoResume(memo, loop, open + 1);
    const void* at = p < e ? memchr(p, *open, size_t(e - p)) : nullptr;
    p = at ? static_cast<const char*>(at) : e;
    MemoKeep(memo, loop, open + 1, p);
    return p;
}

// Reads one attribute, with or without a value, and leaves the cursor after it and the white space
// that follows. The slices point into the scanned text. The cursor moves on
// TOVA_XXML_ATTR_TOOSHORT too, so a retry with more bytes must begin again at the old start; the
// memo then spares it the bytes already scanned.
int32_t ScanAttributeKept(TXXMLAttrScan* scan, tova_bool eof, uint32_t flags, uint32_t* io_status,
                          int32_t* out_error, const Memo& memo)
{
    const bool strict_errors = (flags & (TOVA_XXML_F_STRICT | TOVA_XXML_F_ERRORS)) == 0x6;
    const bool lenient = (flags & TOVA_XXML_F_STRICT) == 0;
    const char* p = scan->fCursor.s;
    const char* e = p + (scan->fCursor.len > 0 ? scan->fCursor.len : 0);

    p = SkipWhiteKept(memo, kLoopAttrLead, p, e);
    const char* name = p;
    p = FindWordEndKept(memo, kLoopAttrName, p, e, true);
    scan->fName = Range(name, p);
    // A nil start means there was no '=' at all; `a=` gives an empty value with a start.
    // XXMLTokenizer_FindAttribute tells the two apart by this.
    scan->fValue = TTextSlice{nullptr, 0};

    int32_t result = TOVA_XXML_ATTR_OK;
    bool closed_quote = false;
    const char* cursor;
    const char* t = SkipWhiteKept(memo, kLoopAttrBeforeEquals, p, e);
    if (t < e && *t == '=') {
        t = SkipWhiteKept(memo, kLoopAttrAfterEquals, t + 1, e);
        if (t == e) {
            scan->fValue = TTextSlice{t, 0};
            cursor = t;
            result = TOVA_XXML_ATTR_TOOSHORT;
        } else if (*t == '>') {
            scan->fValue = TTextSlice{t, 0};
            cursor = t;
        } else if (*t == '"' || *t == '\'') {
            const char* close = FindQuoteKept(memo, kLoopAttrQuoted, t, e);
            closed_quote = close < e;
            scan->fValue = Range(t + 1, close);
            cursor = closed_quote ? close + 1 : e;
            if (!closed_quote) {
                if (!eof) {
                    result = TOVA_XXML_ATTR_TOOSHORT;
                } else if (lenient) {
                    // A lost closing quote: the value ends where an unquoted one would.
                    const char* v = t + 1;
                    // At the end of the input `a="b c` gives the value b, and the cursor goes back
                    // behind it, so c can be read as the next attribute. In strict mode the value
                    // stays all that follows the quote.
                    const char* q = v;
                    while (q < e && !IsWhite(uint8_t(*q)) && *q != '>')
                        ++q;
                    scan->fValue = Range(v, q);
                    cursor = q;
                }
            }
        } else {
            // '=' and '/' are plain bytes in an unquoted value: `a=b=c` gives b=c, and `a=b/>`
            // gives b/.
            const char* v = t;
            t = FindWordEndKept(memo, kLoopAttrUnquoted, t, e, false);
            scan->fValue = Range(v, t);
            cursor = t;
            if (t == e)
                result = TOVA_XXML_ATTR_TOOSHORT;  // the value may go on
        }
        cursor = SkipWhiteKept(memo, kLoopAttrTrail, cursor, e);
    } else {
        cursor = t;
        // "name/>": the '/' belongs to the tag's end.
        if (t < e && *t == '>' && p == t && scan->fName.len > 1 && p[-1] == '/') {
            // In `checked/>` the name was read as 8 bytes and becomes 7, with the cursor on the
            // '/'. A name that is just '/' is left as it is, since it would become empty.
            --scan->fName.len;
            cursor = p - 1;
        }
        if (t == e)
            result = TOVA_XXML_ATTR_TOOSHORT;
    }
    scan->fCursor = Range(cursor, e);

    // At the end of the input nothing more can come, so a cut attribute counts as read. This goes
    // before the strict test, which runs only on an attribute that counts as read.
    if (result == TOVA_XXML_ATTR_TOOSHORT && eof)
        result = TOVA_XXML_ATTR_OK;
    // Only a value with its closing quote passes, so bare names and unquoted values fail here too.
    // Name, value and cursor are already set by then.
    if (result == TOVA_XXML_ATTR_OK && strict_errors && !closed_quote) {
        if (io_status)
            *io_status |= TOVA_XXML_F_STATUS;
        if (out_error)
            *out_error = TOVA_XXML_ERR_ATTRIBUTE;
        return TOVA_XXML_ATTR_ERROR;
    }
    return result;
}

}  // namespace tova_xxml

int32_t XXMLTokenizer_ScanAttribute(TXXMLAttrScan* scan, tova_bool eof, uint32_t flags, uint32_t* io_status,
                                    int32_t* out_error)
{
    // With a nil record MemoResume and MemoKeep return before they use the nil base.
    return ScanAttributeKept(scan, eof, flags, io_status, out_error, Memo{nullptr, nullptr, nullptr});
}

// The first attribute of this name, compared without regard to case, that has a value wins; one
// without '=' is passed over. The output is written on success only and points into the token's
// text.
tova_bool XXMLTokenizer_FindAttribute(const TXXMLToken* token, const char* name, TTextSlice* out_value)
{
    TXXMLAttrScan scan{};
    scan.fCursor = token->fData;
    while (scan.fCursor.len > 0) {
        const int32_t before = scan.fCursor.len;
        if (XXMLTokenizer_ScanAttribute(&scan, tova_true, TOVA_XXML_F_HTML, nullptr, nullptr) != TOVA_XXML_ATTR_OK)
            return tova_false;
        if (scan.fName.s && tova_ss_istreq_cs(scan.fName.s, scan.fName.len, name) && scan.fValue.s) {
            *out_value = scan.fValue;
            return tova_true;
        }
        // At a '>' the scan reads an empty name and leaves the cursor where it is; without this
        // test the loop would never end.
        if (scan.fCursor.len >= before) return tova_false;
    }
    return tova_false;
}

// Both slices are set whatever the answer. ` = "x"` leaves the quoted part in fRest and the rest
// in fToken; without an '=' the leading white space is still consumed into fToken.
tova_bool XXMLTokenizer_SkipEquals(TSplitCursor* scan)
{
    const char* s = scan->fRest.s;
    const char* e = s + (scan->fRest.len > 0 ? scan->fRest.len : 0);
    const char* p = SkipWhite(s, e);
    const bool found = p < e && *p == '=';
    if (found)
        p = SkipWhite(p + 1, e);
    scan->fToken = Range(s, p);
    scan->fRest = Range(p, e);
    return found ? tova_true : tova_false;
}

// ---- XML declaration -------------------------------------------------------------------------
namespace {

// The cursor moves only on a match, so the caller can try the next keyword at the same place. A
// longer word such as `versions` passes here and fails in PseudoValue, which wants an '=' next.
bool Keyword(const char*& p, const char* e, const char* keyword, int32_t length, bool strict)
{
    const int32_t n = int32_t(e - p);
    const bool match = strict ? tova_ss_prefix_ss(p, n, keyword, length) : tova_ss_iprefix_ss(p, n, keyword, length);
    if (match)
        p += length;
    return match;
}

// `= 'value'` with optional white space around the '='; false when malformed.
bool PseudoValue(const char*& p, const char* e, TTextSlice* out)
{
    p = SkipWhite(p, e);
    if (p == e || *p != '=')
        return false;
    p = SkipWhite(p + 1, e);
    if (p == e || (*p != '"' && *p != '\''))
        return false;
    TScanQuoted quoted{Range(p, e), TTextSlice{nullptr, 0}, TTextSlice{nullptr, 0}};
    if (!tova_scan_quoted(&quoted))
        return false;
    *out = quoted.fValue;
    p = quoted.fCursor.s;
    return true;
}

bool AllBytes(const TTextSlice& v, bool (*test)(uint8_t))
{
    for (int32_t i = 0; i < v.len; ++i)
        if (!test(uint8_t(v.s[i])))
            return false;
    return true;
}

bool NameByte(uint8_t c) { return IsName(c); }
bool EncNameByte(uint8_t c) { return IsEncName(c); }

}  // namespace

// The version must stand at the very first byte; encoding and standalone may follow in either
// order, each at most once. Results are gathered in locals, so a false answer leaves the outputs
// alone. A missing encoding is a nil slice, a missing standalone -1.
tova_bool XXMLTokenizer_ScanXMLDecl(const char* text, int32_t length, tova_bool strict, TTextSlice* out_version,
                                    TTextSlice* out_encoding, int32_t* out_standalone)
{
    TTextSlice version{nullptr, 0};
    TTextSlice encoding{nullptr, 0};
    int32_t standalone = -1;
    if (!text || length <= 0)
        return tova_false;
    const char* p = text;
    const char* e = text + length;
    if (!Keyword(p, e, "version", 7, strict) || !PseudoValue(p, e, &version) || version.len == 0 ||
        !AllBytes(version, NameByte))
        return tova_false;
    for (;;) {
        const char* q = SkipWhite(p, e);
        if (q == e)
            break;
        if (q == p)
            return tova_false;  // pseudo-attributes are separated by white space
        p = q;
        TTextSlice value{nullptr, 0};
        if (Keyword(p, e, "encoding", 8, strict)) {
            // A non-nil start doubles as the mark that an encoding was already seen. The length is
            // tested before the first byte is read, and AllBytes would let an empty value pass.
            // `utf-8` is accepted, `8859-1` fails on its first byte.
            if (encoding.s || !PseudoValue(p, e, &value) || value.len == 0 || !IsAlpha(uint8_t(value.s[0])) ||
                !AllBytes(value, EncNameByte))
                return tova_false;
            encoding = value;
        } else if (Keyword(p, e, "standalone", 10, strict)) {
            if (standalone >= 0 || !PseudoValue(p, e, &value))
                return tova_false;
            const bool yes = strict ? tova_ss_streq_cs(value.s, value.len, "yes") : tova_ss_istreq_cs(value.s, value.len, "yes");
            const bool no = strict ? tova_ss_streq_cs(value.s, value.len, "no") : tova_ss_istreq_cs(value.s, value.len, "no");
            if (!yes && !no)
                return tova_false;
            standalone = yes ? 1 : 0;
        } else {
            return tova_false;
        }
    }
    if (out_version)
        *out_version = version;
    if (out_encoding)
        *out_encoding = encoding;
    if (out_standalone)
        *out_standalone = standalone;
    return tova_true;
}

// ---- Predefined references -------------------------------------------------------------------
namespace {

struct PredefinedEntity {
    const char* fName;
    uint32_t fValue;
};
constexpr PredefinedEntity kPredefined[] = {
    {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''},
};

// Larger numbers are no character at all; keep them large instead of wrapping.
constexpr uint32_t kReferenceLimit = 0x7FFFFFFF;

}  // namespace

// Takes the reference without its '&' and ';'. The output is written even when the answer is
// false: 0 for an unknown name.
tova_bool XXMLTokenizer_ResolveReference(const char* name, int32_t length, tova_bool exact, uint32_t* out_value)
{
    uint32_t value = 0;
    tova_bool found = tova_false;
    // An empty name and a lone '#' count as found with value 0. This also makes sure that name[1]
    // exists in the branch below.
    if (!name || length <= 0 || (length == 1 && name[0] == '#')) {
        found = tova_true;
    } else if (name[0] == '#') {
        int32_t i = 1;
        const bool hex = name[1] == 'x' || name[1] == 'X';
        const uint32_t base = hex ? 16 : 10;
        if (hex)
            ++i;
        // True until a wrong byte turns up, so `#x` without digits is found with 0. `#x41` gives 4
        // * 16 + 1 = 65; `#12a` stops at the a and is not found.
        found = tova_true;
        for (; i < length; ++i) {
            const uint8_t c = uint8_t(name[i]);
            uint32_t digit;
            if (IsDigit(c))
                digit = c - '0';
            else if (hex && IsHexDigit(c))
                digit = (c | 0x20) - 'a' + 10;
            else {
                found = tova_false;
                break;
            }
            // Tested before the multiplication, so nothing wraps. After 214748364 a decimal 7
            // still fits and gives 2147483647, while an 8 is cut to the limit; further digits then
            // leave it there.
            value = value > (kReferenceLimit - digit) / base ? kReferenceLimit : value * base + digit;
        }
    } else {
        // Unless `exact` is set, case is ignored, so `AMP` also gives 38, the code of '&'.
        for (const PredefinedEntity& entity : kPredefined)
            if (exact ? tova_ss_streq_cs(name, length, entity.fName) : tova_ss_istreq_cs(name, length, entity.fName)) {
                value = entity.fValue;
                found = tova_true;
                break;
            }
    }
    if (out_value)
        *out_value = value;  // a number cut short by a non-digit keeps the part read
    return found;
}
