// Markup attribute values.
#include "tova/libtova/util/tova_www_util.h"

#include "kernel/tova/libtova/util/text/tova_www_text.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/token/tova_token_tables.h"

namespace tova2 {

namespace {

// Turns the text of markup attributes into values: scaled numbers, colours, decoded strings,
// absolute URLs, keyword ids and flags, and checks typed input against a format mask. Attribute
// scanning hands out pointers into the caller's text, while the decoders build new blocks or
// strings. The URL routines form a chain: the pane form finds a base, the text form decodes
// character references, and the last step picks the set for the query and calls the URL library.
// Mask checking and mask measuring share one element reader.
constexpr int32_t kMaxInt = 0x7FFFFFFF;

bool IsSpace(uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

}  // namespace

// ---- Numbers and colours ---------------------------------------------------------------

int32_t WWWUtil_ScaleRatio(int32_t a, int32_t b, int32_t x)
{
    // Computes a * b / x on magnitudes and puts the sign back at the end. A result beyond the
    // 32-bit range stops at its limit instead of wrapping.
    TOVA_ASSERT_MSG(x != 0, "in_x != 0");
    if (x == 0)
        return 0;
    // INT32_MIN has no positive counterpart in 32 bits, so it counts as the largest positive
    // value.
    auto magnitude = [](int32_t n) { return n == INT32_MIN ? kMaxInt : n < 0 ? -n : n; };
    // An odd number of negative inputs makes the result negative.
    const bool negative = ((a < 0) + (b < 0) + (x < 0)) & 1;
    const int32_t ma = magnitude(a);
    const int32_t mb = magnitude(b);
    const int32_t mx = magnitude(x);
    int32_t result;
    // When one factor equals the divisor the other is the exact answer, and no product is needed.
    if (mb == mx) {
        result = ma;
    } else if (ma == mx) {
        result = mb;
    } else if (ma == 0 || mb == 0) {
        result = 0;
    } else if (int64_t(ma) * mb <= kMaxInt) {
        result = ma * mb / mx;
    } else {
        const int32_t larger = ma > mb ? ma : mb;
        const int32_t smaller = ma > mb ? mb : ma;
        // The product does not fit, so one division comes first and the result may be approximate.
        // The test picks the larger quotient, which loses less to truncation and is never 0 as a
        // divisor. For 2000000 * 2000 / 1000000 the quotients are 500 and 2, giving 2000000 / 500
        // = 4000. For 100000 * 50000 / 100 they are 0 and 1000, giving 50000 * 1000 = 50000000.
        if (mx / smaller >= larger / mx) {
            result = larger / (mx / smaller);
        } else {
            const int64_t product = int64_t(smaller) * (larger / mx);
            result = product <= kMaxInt ? int32_t(product) : kMaxInt;
        }
    }
    if (!negative)
        return result;
    // A magnitude at the upper limit becomes the lower limit, so saturation works in both
    // directions.
    return result == kMaxInt ? INT32_MIN : -result;
}

// Trims the text, then tries it as a colour name, and reads it as digits if no name matches. A nil
// or blank text is no colour.
uint32_t WWWUtil_ColorFromText(const char* text, int32_t length)
{
    WWWUtil_TrimWhite(&text, &length);
    if (text == nullptr || length == 0)
        return TOVA_NO_COLOR;
    if (const TColorNameToken* named = ColorName_LookupName(text, length))
        return named->fColor;
    return WWWUtil_ColorFromDigits(text, length);
}

// ---- Attribute scans -------------------------------------------------------------------

void WWWUtil_AttrScanBegin(const char* text, int32_t length, TWWWAttrScan* scan)
{
    TOVA_ASSERT_MSG(length >= 0, "in_len >= 0");
    // A nil text becomes an empty scan, so the first step simply reports the end.
    if (text == nullptr || length < 0)
        length = 0;
    tova_ss_skip_white(&text, &length);
    scan->fRest = text;
    scan->fRestLength = length;
    scan->fName = scan->fValue = nullptr;
    scan->fNameLength = scan->fValueLength = 0;
}

// Each call consumes one attribute and stores where to go on. For the text a=1 b="x y" c it gives
// a with 1, b with x y, and c with a nil value, then returns 0.
int32_t WWWUtil_AttrScanNext(TWWWAttrScan* scan)
{
    const char* p = scan->fRest;
    const char* end = p + scan->fRestLength;
    // A '/' outside a value (the end of an empty element) separates like white space.
    auto separator = [](char c) { return IsSpace(uint8_t(c)) || c == '/'; };
    while (p < end && separator(*p))
        ++p;
    while (p < end && *p == '=')  // a value without a name is passed over
        ++p;
    // The rest stays at the '>' or the end, so further calls also return 0. The name and value of
    // the last attribute are left in place.
    if (p >= end || *p == '>') {
        scan->fRest = p;
        scan->fRestLength = int32_t(end - p);
        return 0;
    }
    const char* name = p;
    // The first byte is neither separator, '=' nor '>', so a name has at least one byte and each
    // successful call moves forward.
    while (p < end && !separator(*p) && *p != '=' && *p != '>')
        ++p;
    scan->fName = name;
    scan->fNameLength = int32_t(p - name);
    // An attribute without '=' keeps this nil value, while one with '=' and nothing after it gets
    // a non-nil value of length 0.
    scan->fValue = nullptr;
    scan->fValueLength = 0;
    // Looks past blanks for an '=' with a second pointer. If there is none, the scan resumes right
    // after the name.
    const char* q = p;
    while (q < end && IsSpace(uint8_t(*q)))
        ++q;
    if (q < end && *q == '=') {
        ++q;
        while (q < end && IsSpace(uint8_t(*q)))
            ++q;
        if (q < end && (*q == '"' || *q == '\'')) {
            const char quote = *q++;
            const char* value = q;
            // Inside quotes blanks, '/' and '>' belong to the value. Without a closing quote the
            // value runs to the end of the text.
            while (q < end && *q != quote)
                ++q;
            scan->fValue = value;
            scan->fValueLength = int32_t(q - value);
            if (q < end)
                ++q;
        } else {
            const char* value = q;
            // A '/' does not end an unquoted value, so a path such as /a/b stays whole.
            while (q < end && !IsSpace(uint8_t(*q)) && *q != '>')
                ++q;
            scan->fValue = value;
            scan->fValueLength = int32_t(q - value);
        }
        p = q;
    }
    scan->fRest = p;
    scan->fRestLength = int32_t(end - p);
    return 1;
}

// ---- Character references and URLs -----------------------------------------------------

namespace {

// The decoded text in a new block of its length and a NUL; nil when it
// cannot be decoded (*out_failed set) or memory runs out.
char* DecodeBlock(const char* text, int32_t length, const TBrowserPane* pane, int32_t source, int32_t target,
                  int32_t mode, int32_t* out_length, bool* out_failed)
{
    *out_failed = false;
    void* context = const_cast<TBrowserPane*>(pane);
    // The first pass only measures, which gives the block its size.
    const int32_t needed = THTMLCharRefDecoder(context, nullptr, text, length, source, target, mode);
    // The largest int is refused too, because adding one for the NUL would overflow.
    if (needed < 0 || needed == kMaxInt) {
        *out_failed = true;
        return nullptr;
    }
    auto* block = static_cast<char*>(tova_std_memory_alloc(needed + 1));
    // The failure flag stays false here, which lets WWWUtil_ResolveURLText tell lack of memory
    // from bad text.
    if (block == nullptr)
        return nullptr;
    const int32_t written = THTMLCharRefDecoder(context, block, text, length, source, target, mode);
    // The second pass must stay within the measured size, since the NUL goes right after the last
    // byte written.
    if (written < 0 || written > needed) {
        tova_std_memory_free(block);
        *out_failed = true;
        return nullptr;
    }
    block[written] = 0;
    *out_length = written;
    return block;
}

}  // namespace

// Returns nil both for text that cannot be decoded and for lack of memory. The temporary block is
// freed here, whether or not the string could be made.
TString WWWUtil_DecodeAttrTS(const char* text, int32_t length, const TBrowserPane* pane, int32_t source_charset,
                             int32_t target_charset, int32_t mode)
{
    int32_t n;
    bool failed;
    char* block = DecodeBlock(text, length, pane, source_charset, target_charset, mode, &n, &failed);
    if (block == nullptr)
        return tova_vhandle_nil;
    TString string = String_NewSS(block, n);
    tova_std_memory_free(block);
    return string;
}

// The caller owns the returned block and must release it with tova_std_memory_free. Its length is
// not reported, so a NUL inside the decoded text looks like its end.
char* WWWUtil_DecodeAttrCS(const char* text, int32_t length, const TBrowserPane* pane, int32_t source_charset,
                           int32_t target_charset, int32_t mode)
{
    int32_t n;
    bool failed;
    return DecodeBlock(text, length, pane, source_charset, target_charset, mode, &n, &failed);
}

int32_t WWWUtil_ResolveURL(TURLString base, const char* text, int32_t length, int32_t charset,
                           const URLSchemeInfo* schemes, const TBrowserPane* pane, TURLString* out_url,
                           int32_t* out_charset)
{
    // Without a pane the text's own set stands in for the document's.
    return WWWUtil_ResolveURLForDoc(base, text, length, charset, pane ? TBrowserPane_DocCharSet(pane, 0) : charset,
                                    schemes, out_url, out_charset);
}

int32_t WWWUtil_ResolveURLForDoc(TURLString base, const char* text, int32_t length, int32_t charset,
                                 int32_t doc_charset, const URLSchemeInfo* schemes, TURLString* out_url,
                                 int32_t* out_charset)
{
    int32_t query = doc_charset;
    // The sign is tested before the set is looked up, since a pane without a document reports -1.
    // A set of the universal group is replaced by UTF-8, and a negative one by 0.
    if (query >= 0 && CharSetInfo_GetLangSet(query) == TOVA_I18N_LANGSET_UNIVERSAL)
        query = TOVA_CHARSET_UTF_8;
    if (query < 0)
        query = 0;
    // Stored before the URL is made, so the caller gets the set even if resolving fails.
    if (out_charset)
        *out_charset = query;
    return URLString_MakeEscapedAbsoluteURL(base, text, length, charset, query, schemes, out_url);
}

// Decodes character references before the URL is parsed, so "&amp;" between two query fields is
// already a plain '&'. Source and target set are the same, so the bytes stay in the set the
// resolver is told about.
int32_t WWWUtil_ResolveURLText(TURLString base, const char* text, int32_t length, int32_t charset,
                               const URLSchemeInfo* schemes, const TBrowserPane* pane, TURLString* out_url,
                               int32_t* out_charset)
{
    int32_t n;
    bool failed;
    char* block = DecodeBlock(text, length, pane, charset, charset, 0, &n, &failed);
    if (block == nullptr)
        return failed ? TOVA_E_INVAL : TOVA_E_NOMEM;
    const int32_t result = WWWUtil_ResolveURL(base, block, n, charset, schemes, pane, out_url, out_charset);
    tova_std_memory_free(block);
    return result;
}

TURLString WWWUtil_ResolvePaneURLText(const TBrowserPane* pane, const char* text, int32_t length)
{
    // The pane's own base goes before the document's. Both are borrowed, and the URL string made
    // from one is deleted here after use.
    TString base_text = pane->fBaseURL;
    if (!base_text && pane->fDocument)
        base_text = pane->fDocument->fBaseURL;
    // The panes keep their bases as strings; the resolver takes URL strings.
    const TURLString base = base_text ? FixedString_NewTS(base_text) : tova_handle_nil;
    // A base that could not be converted ends the call, as going on with nil would resolve the
    // text as if there were no base.
    if (base_text && !base)
        return tova_handle_nil;
    TURLString url = tova_handle_nil;
    int32_t charset;
    const int32_t result = WWWUtil_ResolveURLText(base, text, length, pane->fCharset, &pane->fBrowser->fSchemes,
                                                  pane, &url, &charset);
    if (base)
        TFixedString_Delete(base);
    // The URL handed back belongs to the caller.
    return result == TOVA_E_OK ? url : tova_handle_nil;
}

// ---- Keywords --------------------------------------------------------------------------

int32_t WWWUtil_InputTypeFromName(const char* text, int32_t length) { return ::WWWUtil_InputTypeID(text, length); }

int32_t WWWUtil_YesNo(const char* text, int32_t length) { return ::WWWUtil_ParseYesNo(text, length); }

int32_t WWWUtil_YesNoOrNumber(const char* text, int32_t length) { return ::WWWUtil_ParseBool(text, length) ? 1 : 0; }

// Sets one bit for each known medium in a comma-separated list, at the position given by its id.
// Unknown and empty entries add nothing, so a nil or empty text gives 0.
uint32_t WWWUtil_MediaFlags(const char* text, int32_t length)
{
    uint32_t flags = 0;
    const char* end = text ? text + (length > 0 ? length : 0) : nullptr;
    for (const char* p = text; p < end;) {
        const char* comma = p;
        while (comma < end && *comma != ',')
            ++comma;
        const char* name = p;
        int32_t n = int32_t(comma - p);
        WWWUtil_TrimWhite(&name, &n);
        // Only the first word of an entry counts, so "screen and (color)" is looked up as
        // "screen".
        int32_t word = 0;
        while (word < n && !IsSpace(uint8_t(name[word])))
            ++word;
        if (const TToken* media = word > 0 ? CSSMedia_LookupName(name, word) : nullptr)
            flags |= 1u << (media->fID & 31);
        p = comma + 1;
    }
    return flags;
}

// The direction chooses the table, so a keyword of the other direction is unknown: "left" asked
// for vertically gives TOVA_ALIGN_NONE.
int32_t WWWUtil_AlignFromName(const char* text, int32_t length, tova_bool vertical)
{
    static constexpr TWWWKeywordId kVertical[] = {
        {"middle", TOVA_ALIGN_MIDDLE},       {"absmiddle", TOVA_ALIGN_MIDDLE}, {"top", TOVA_ALIGN_TOP},
        {"texttop", TOVA_ALIGN_TEXTTOP},     {"bottom", TOVA_ALIGN_BOTTOM},    {"absbottom", TOVA_ALIGN_ABSBOTTOM},
        {"baseline", TOVA_ALIGN_BASELINE}};
    static constexpr TWWWKeywordId kHorizontal[] = {
        {"left", TOVA_ALIGN_LEFT}, {"right", TOVA_ALIGN_RIGHT}, {"center", TOVA_ALIGN_CENTER}};
    return vertical ? WWWUtil_LookupKeyword(kVertical, text, length, TOVA_ALIGN_NONE)
                    : WWWUtil_LookupKeyword(kHorizontal, text, length, TOVA_ALIGN_NONE);
}

int32_t WWWUtil_StyleFlags(int32_t first, int32_t second)
{
    // The first value decides bit 0 by itself, and the second adds at most one more: 99 with 14
    // gives 5, 99 with 37 gives 3.
    int32_t flags = first == 99 ? 1 : 0;
    if (second == 14)
        flags |= 4;
    else if (second == 37)
        flags |= 2;
    return flags;
}

// ---- Refresh and script types ----------------------------------------------------------

int32_t WWWUtil_ParseRefresh(const char* text, int32_t length, int32_t* out_milliseconds, tova_slice* out_url)
{
    // The leading colons reach the global routine of the same name, and the URL comes back as a
    // slice filled in by it.
    return ::WWWUtil_ParseRefresh(text, length, out_milliseconds, &out_url->s, &out_url->len) ? 1 : 0;
}

tova_bool WWWUtil_IsScriptType(const char* text, int32_t length, tova_bool mime)
{
    // Without the leading colons this would call itself.
    return ::WWWUtil_IsScriptType(text, length, mime);
}

// ---- Input format masks ----------------------------------------------------------------

namespace {

bool IsUpper(uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(uint8_t c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(uint8_t c) { return c >= '0' && c <= '9'; }
// Printable ASCII apart from letters and digits, with the space added. Control bytes and bytes
// from 0x7F up are not included.
bool IsPunctOrSpace(uint8_t c) { return c == ' ' || (c > 0x20 && c < 0x7F && !IsUpper(c) && !IsLower(c) && !IsDigit(c)); }

// Whether a format letter takes the byte; a byte that is no letter takes nothing.
bool Takes(char letter, uint8_t c)
{
    switch (letter) {
    case 'A': return IsUpper(c) || IsPunctOrSpace(c);
    case 'a': return IsLower(c) || IsPunctOrSpace(c);
    case 'N': return IsDigit(c);
    case 'n': return IsDigit(c) || IsPunctOrSpace(c);
    case 'X': return IsDigit(c) || IsUpper(c);
    case 'x': return IsDigit(c) || IsLower(c);
    // Both cases take the same bytes, letters and digits, but no punctuation or space.
    case 'M':
    case 'm': return IsDigit(c) || IsUpper(c) || IsLower(c);
    default: return false;
    }
}

bool IsLetter(char letter)
{
    return letter == 'A' || letter == 'a' || letter == 'N' || letter == 'n' || letter == 'X' || letter == 'x' ||
           letter == 'M' || letter == 'm';
}

// One element of a mask: a letter taking fCount bytes (kAny: the rest), or a
// literal byte.
struct Element {
    // Negative, so it cannot be mistaken for a count read from a mask.
    static constexpr int32_t kAny = -1;
    char fLetter;  // 0 for a literal
    uint8_t fLiteral;
    int32_t fCount;
};

// The element at *io_at, moving past it; false at the end or (with *out_bad) for a bad mask.
bool NextElement(const char* mask, int32_t length, int32_t* io_at, Element* out, bool* out_bad)
{
    *out_bad = false;
    // Reads a single letter, an escaped literal, or a repeated letter. In "NNN\-4N" the elements
    // are three single digits, a literal '-' and four digits. A literal without its backslash
    // makes the mask bad.
    int32_t at = *io_at;
    if (at >= length)
        return false;
    const char c = mask[at];
    if (IsLetter(c)) {
        *out = {c, 0, 1};
        *io_at = at + 1;
        return true;
    }
    // A backslash at the very end has nothing to escape and falls through to the bad case.
    if (c == '\\' && at + 1 < length) {
        *out = {0, uint8_t(mask[at + 1]), 1};
        *io_at = at + 2;
        return true;
    }
    // A star with its letter is accepted just at the end of the mask, because it takes all the
    // remaining text.
    if (c == '*' && at + 2 == length && IsLetter(mask[at + 1])) {
        *out = {mask[at + 1], 0, Element::kAny};
        *io_at = length;
        return true;
    }
    int32_t count = 0;
    int32_t i = at;
    // The count stops at the largest int instead of overflowing, and stays there for further
    // digits.
    for (; i < length && IsDigit(uint8_t(mask[i])); ++i)
        count = count > (kMaxInt - 9) / 10 ? kMaxInt : count * 10 + (mask[i] - '0');
    // A counted letter must also be the last element, and a number without a letter after it is
    // bad.
    if (i > at && i + 1 == length && IsLetter(mask[i])) {
        *out = {mask[i], 0, count};
        *io_at = length;
        return true;
    }
    *out_bad = true;
    return false;
}

}  // namespace

// Adds up the bytes the mask asks for, 3 + 1 + 4 = 8 for "NNN\-4N". A starred letter adds nothing,
// as it may take no bytes. The answer is -1 for a bad mask and 0 for a nil one.
int32_t WWWUtil_InputFormatLength(const char* mask, int32_t length)
{
    if (mask == nullptr)
        return 0;
    int32_t total = 0;
    int32_t at = 0;
    Element element;
    bool bad;
    while (NextElement(mask, length, &at, &element, &bad))
        if (element.fCount != Element::kAny)
            total = element.fCount > kMaxInt - total ? kMaxInt : total + element.fCount;
    // The last element read either met the end or set the flag, so the flag speaks for the whole
    // mask.
    return bad ? -1 : total;
}

tova_bool WWWUtil_CheckInputFormat(TString string, const char* mask, int32_t length)
{
    // These masks accept whatever text is given. "*m" needs its own test because the letter alone
    // would refuse spaces and punctuation. Bad masks are sorted out here, so the walk below can
    // ignore the flag.
    if (mask == nullptr || tova_ss_equal_ss(mask, length, "*m", 2) || WWWUtil_InputFormatLength(mask, length) < 0)
        return tova_true;
    const int32_t n = string ? TString_Length(string) : 0;
    const auto* text = string ? static_cast<const uint8_t*>(tova_std_vhandle_lock(string)) : nullptr;
    int32_t position = 0;
    int32_t at = 0;
    Element element;
    bool bad;
    tova_bool fits = tova_true;
    bool ended_early = false;
    while (fits && !ended_early && NextElement(mask, length, &at, &element, &bad)) {
        // A starred letter takes what is left, which may be nothing.
        const int32_t count = element.fCount == Element::kAny ? n - position : element.fCount;
        for (int32_t i = 0; fits && i < count; ++i, ++position) {
            // The text ran out inside an element. This is kept apart from a wrong byte, because a
            // short text can still be accepted below.
            if (position >= n) {
                ended_early = true;
                break;
            }
            fits = element.fLetter ? Takes(element.fLetter, text[position]) : text[position] == element.fLiteral;
        }
    }
    // Unlocked ahead of the returns, so none of them leaves the string locked.
    if (string)
        tova_std_vhandle_unlock(string);
    if (!fits)
        return tova_false;
    // The handset takes a text that ends before the mask does when it is as
    // long as the mask's own text.
    if (ended_early)
        return n >= length ? tova_true : tova_false;
    // The mask is used up, so bytes left over mean the text is too long: "NN" takes "12" but not
    // "123". A short text has been judged already: "12" passes "3N", whose own text is two bytes
    // long, while "1" does not.
    return position == n ? tova_true : tova_false;
}

}  // namespace tova2
