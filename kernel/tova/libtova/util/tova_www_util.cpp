// Markup utilities: attribute texts turned into values.
#include "tova/libtova/util/tova_www_util.h"

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_format.h"
#include "tova/libtova/clib/tova_clib_memory.h"
#include "tova/libtova/clib/tova_clib_slice.h"
#include "tova/libtova/clib/tova_clib_split.h"
#include "tova/libtova/i18n/tova_charset.h"
#include "tova/libtova/i18n/tova_i18n_mbtext.h"
#include "tova/libwww/css/tova_css_lex.h"
#include "tova/libwww/netdoc/tova_netdoc_decode.h"

namespace {

// Turns the texts of markup attributes into numbers, colours, keyword ids, character sets and
// decoded strings, and checks typed text against input format masks. The parsers work on a pointer
// and a length and need no terminator. The decoding functions all go through WWWUtil_DecodeBlock,
// which measures, allocates and decodes, and differ in the form of their result. The mask
// functions share NextMaskElement as their only reader of masks; MatchMask walks those elements
// over a text that its caller supplies one code at a time, either as decoded characters or as
// plain bytes.
constexpr int32_t kMaxInt = 0x7FFFFFFF;

// The cast keeps bytes from 0x80 from becoming negative where char is signed.
inline bool IsWhite(char c) { return tova_iswhite(static_cast<uint8_t>(c)); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline void Trim(const char** io_text, int32_t* io_length) { WWWUtil_TrimWhite(io_text, io_length); }

using KeywordId = TWWWKeywordId;

}  // namespace

// ---- Numbers -------------------------------------------------------------------------

int32_t WWWUtil_ParseInt(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length)
{
    // The overflow report is dropped, so a caller of this function learns only the number and the
    // rest of the text.
    tova_bool overflow;
    return tova_ss_to_long(text, length, out_rest, out_rest_length, 10, &overflow);
}

// a * b / x for positive numbers, rounded half up and held at kMaxInt: 5 * 3 / 2 gives 8.
int32_t WWWUtil_MulDivU(int32_t a, int32_t b, int32_t x)
{
    // These two shortcuts come before the range test, so with b equal to x any `a` comes back
    // unchanged, even a negative one, and nothing is divided when both are 0.
    if (b == x)
        return a;
    if (a == x)
        return b;
    if (a <= 0 || b <= 0 || x <= 0)
        return 0;
    // Two factors below 2^31 give a product below 2^62, which fits.
    uint64_t product = static_cast<uint64_t>(a) * static_cast<uint64_t>(b);
    uint64_t quotient = product / static_cast<uint64_t>(x);
    uint64_t remainder = product % static_cast<uint64_t>(x);
    if (remainder * 2 >= static_cast<uint64_t>(x))
        ++quotient;
    return quotient > static_cast<uint64_t>(kMaxInt) ? kMaxInt : static_cast<int32_t>(quotient);
}

// The signed form: it works on magnitudes and puts the sign back, so halves are rounded away from
// zero and -5 * 3 / 2 gives -8. A zero divisor gives 0.
int32_t WWWUtil_MulDiv(int32_t v, int32_t a, int32_t x)
{
    TOVA_ASSERT(x != 0);
    if (x == 0)
        return 0;
    if (a == x)
        return v;
    if (v == x)
        return a;
    // INT32_MIN has no positive counterpart, so its magnitude is taken as kMaxInt.
    auto magnitude = [](int32_t n) { return n == INT32_MIN ? kMaxInt : (n < 0 ? -n : n); };
    int32_t result = WWWUtil_MulDivU(magnitude(v), magnitude(a), magnitude(x));
    int32_t negatives = (v < 0) + (a < 0) + (x < 0);
    // An odd number of negative operands makes the result negative. A saturated magnitude becomes
    // INT32_MIN, the limit on that side.
    if (negatives & 1)
        return result == kMaxInt ? INT32_MIN : -result;
    return result;
}

// Reads a single length: a percentage comes back in thousandths, anything else as whole pixels.
// Text after the number is ignored, so "12px" is 12 pixels.
tova_bool WWWUtil_ParseLength(const char* text, int32_t length, tova_bool refuse_star, int32_t* out_value,
                              int32_t* out_kind)
{
    Trim(&text, &length);
    if (text == nullptr)
        return tova_false;
    const char* p = text;
    int32_t n = length;
    const char* rest;
    int32_t rest_length;
    int32_t number = WWWUtil_ParseNonNegative(p, n, &rest, &rest_length);
    // The last character consumed must be a digit, otherwise no number was read. The first half of
    // the test keeps the index from falling before the text when nothing was consumed.
    tova_bool have_number = rest_length < n && IsDigit(p[n - rest_length - 1]);
    p = rest, n = rest_length;
    tova_bool have_dot = tova_false;
    int32_t fraction = 0;
    if (n > 0 && *p == '.') {
        have_dot = tova_true;
        ++p, --n;
        int32_t digits = 0;
        while (n > 0 && IsDigit(*p)) {
            // Three digits of the fraction are kept and later ones skipped without rounding:
            // ".3456" gives 345. Shorter fractions are padded below, so ".5" gives 500.
            if (digits < 3) {
                fraction = fraction * 10 + (*p - '0');
                ++digits;
            }
            ++p, --n;
        }
        for (; digits < 3; ++digits)
            fraction *= 10;
    }
    if (!have_number && !have_dot)
        return tova_false;
    // "12.5%" gives 12 * 1000 + 500 = 12500.
    if (n > 0 && *p == '%') {
        *out_kind = TOVA_LENGTH_PERCENT;
        // Thousandths of a percent; large numbers saturate rather than wrap.
        *out_value = number > (kMaxInt - fraction) / 1000 ? kMaxInt : number * 1000 + fraction;
        return tova_true;
    }
    // With `refuse_star` a relative length such as "3*" is no length at all; otherwise its star is
    // ignored like other trailing text.
    if (refuse_star && n > 0 && *p == '*')
        return tova_false;
    *out_kind = TOVA_LENGTH_PIXELS;
    *out_value = number;
    // A pixel length drops its fraction: "12.7" is 12.
    return tova_true;
}

// Splits a list of lengths into values and kinds, where the kind is '%', '*' or 0 for pixels. The
// items "100", "25%" and "2*" give 100 with 0, 25 with '%' and 2 with '*'. The result counts every
// item, also those beyond `capacity` that were not stored, and is at least 1.
int32_t WWWUtil_ParseMultiLengthN(const char* text, int32_t length, int32_t* out_values, uint8_t* out_kinds,
                                  int32_t capacity)
{
    int32_t count = 0;
    auto store = [&](int32_t value, uint8_t kind) {
        if (count < capacity) {
            // Either array may be null, which allows a call that only counts.
            if (out_values)
                out_values[count] = value;
            if (out_kinds)
                out_kinds[count] = kind;
        }
        ++count;
    };
    if (text != nullptr && length > 0) {
        TSplitCursor cursor;
        cursor.fRest = {text, length};
        while (tova_split_token_ctype(&cursor, TOVA_CTYPE_WHITE | 0x4000)) {
            const char* p = cursor.fToken.s;
            int32_t n = cursor.fToken.len;
            int32_t value = 0;
            bool digits = false;
            while (n > 0 && IsDigit(*p)) {
                // The test comes before the multiplication so that the value never wraps. Once it
                // is kMaxInt, further digits leave it there.
                value = value > (kMaxInt - 9) / 10 ? kMaxInt : value * 10 + (*p - '0');
                digits = true;
                ++p, --n;
            }
            if (n > 0 && *p == '.') {
                // Fractions are passed over: "33.3%" counts as 33 percent.
                ++p, --n;
                while (n > 0 && IsDigit(*p))
                    ++p, --n;
            }
            if (n > 0 && *p == '%')
                store(value, '%');
            else if (n > 0 && *p == '*')
                store(value == 0 ? 1 : value, '*');
            else if (!digits)
                store(1, '*');  // an empty item is one share
            else
                store(value, 0);
        }
    }
    // A missing or blank list means a single entry that takes everything.
    if (count == 0)
        store(1, '*');
    return count;
}

int32_t WWWUtil_ParseMultiLength(const char* text, int32_t length, int32_t* out_values, uint8_t* out_kinds)
{
    // No limit is applied here, so arrays that are passed must have room for every item. A first
    // call with both null gives the number.
    return WWWUtil_ParseMultiLengthN(text, length, out_values, out_kinds, kMaxInt);
}

// ---- Colours and keywords --------------------------------------------------------------

uint32_t WWWUtil_ParseColor(const char* text, int32_t length)
{
    Trim(&text, &length);
    if (text == nullptr || length == 0)
        return TOVA_NO_COLOR;
    // Names are tried first, so a word found in the table never reaches the digit parser.
    if (const TCSSColorKeyword* named = CSSColorName_Lookup(text, length))
        return named->fColor;
    return WWWUtil_ColorFromDigits(text, length);
}

// Reads a comma-separated list of media names into a bit set, with one bit for each id. Unknown
// names add nothing, and repeated ones set the same bit again.
uint32_t WWWUtil_ParseKeywordSet(const char* text, int32_t length)
{
    uint32_t bits = 0;
    if (text == nullptr || length <= 0)
        return 0;
    TSplitCursor pieces;
    pieces.fRest = {text, length};
    for (;;) {
        tova_bool more = tova_split_at_char(&pieces, ',', TOVA_SPLIT_DROP);
        const char* p = pieces.fToken.s;
        int32_t n = pieces.fToken.len;
        Trim(&p, &n);
        // Only the first word of a piece is looked up; anything after white space in it is
        // ignored.
        int32_t word = 0;
        while (word < n && !IsWhite(p[word]))
            ++word;
        if (const TCSSMediaKeyword* type = word > 0 ? CSSKeyword_FindMedia(p, word) : nullptr)
            bits |= 1u << type->fToken.fID;
        // The end is tested after the piece has been used, because the last piece arrives together
        // with the answer that no more follow.
        if (!more)
            break;
    }
    return bits;
}

int32_t WWWUtil_VAlignID(const char* text, int32_t length)
{
    static constexpr KeywordId kWords[] = {{"middle", TOVA_KW_MIDDLE},        {"absmiddle", TOVA_KW_MIDDLE},
                                           {"top", TOVA_KW_TOP},              {"texttop", TOVA_KW_TEXT_TOP},
                                           {"bottom", TOVA_KW_BOTTOM},        {"absbottom", TOVA_KW_TEXT_BOTTOM},
                                           {"baseline", TOVA_KW_BASELINE}};
    return WWWUtil_LookupKeyword(kWords, text, length, TOVA_KW_NO_KEYWORD);
}

// The same words give different ids for blocks and for inline content, except "justify", which is
// shared.
int32_t WWWUtil_AlignID(const char* text, int32_t length, tova_bool block)
{
    static constexpr KeywordId kInline[] = {
        {"left", TOVA_KW_LEFT}, {"right", TOVA_KW_RIGHT}, {"center", TOVA_KW_CENTER}, {"justify", TOVA_KW_JUSTIFY}};
    static constexpr KeywordId kBlock[] = {{"left", TOVA_KW_BLOCK_LEFT},
                                           {"right", TOVA_KW_BLOCK_RIGHT},
                                           {"center", TOVA_KW_BLOCK_CENTER},
                                           {"justify", TOVA_KW_JUSTIFY}};
    Trim(&text, &length);
    return block ? WWWUtil_LookupKeyword(kBlock, text, length, TOVA_KW_NO_KEYWORD)
                 : WWWUtil_LookupKeyword(kInline, text, length, TOVA_KW_NO_KEYWORD);
}

int32_t WWWUtil_ClearID(const char* text, int32_t length)
{
    static constexpr KeywordId kWords[] = {
        {"left", TOVA_KW_LEFT}, {"right", TOVA_KW_RIGHT}, {"all", TOVA_KW_BOTH}, {"both", TOVA_KW_BOTH},
        {"none", TOVA_KW_NONE}};
    Trim(&text, &length);
    return WWWUtil_LookupKeyword(kWords, text, length, TOVA_KW_NO_KEYWORD);
}

// Bit 1 stands for right to left, 2 for an embedding and 4 for an override. The last two exclude
// each other, so a right-to-left override gives 5.
int32_t WWWUtil_BidiFlags(int32_t direction, int32_t unicode_bidi)
{
    int32_t flags = direction == TOVA_KW_RTL ? 1 : 0;
    if (unicode_bidi == TOVA_KW_BIDI_OVERRIDE)
        flags |= 4;
    else if (unicode_bidi == TOVA_KW_EMBED)
        flags |= 2;
    return flags;
}

// Picks from a list of names separated by blanks or commas: `preferred` wins wherever it stands,
// otherwise the first known set is taken. Unknown names are skipped, and nil means that none was
// known.
const TCharSetInfo* WWWUtil_ChooseCharset(const char* text, int32_t length, int32_t preferred)
{
    if (text == nullptr || length <= 0)
        return nullptr;
    const TCharSetInfo* first = nullptr;
    TSplitCursor cursor;
    cursor.fRest = {text, length};
    while (tova_split_token_cs(&cursor, " ,")) {
        const TCharSetInfo* info = CharSetInfo_FindByName(cursor.fToken.s, cursor.fToken.len);
        if (info == nullptr)
            continue;
        if (TCharSetInfo_ID(info) == preferred)
            return info;
        if (first == nullptr)
            first = info;
    }
    return first;
}

// ---- Attribute texts -------------------------------------------------------------------

void WWWUtil_BeginAttrScan(const char* text, int32_t length, TWWWAttrScan* out_scan)
{
    TOVA_ASSERT(length >= 0);
    if (text == nullptr || length < 0)
        length = 0;
    while (length > 0 && IsWhite(*text))
        ++text, --length;
    // Name and value start out as nil, so the scan has defined fields even before the first
    // WWWUtil_NextAttr.
    out_scan->fRest = text;
    out_scan->fRestLength = length;
    out_scan->fName = nullptr;
    out_scan->fNameLength = 0;
    out_scan->fValue = nullptr;
    out_scan->fValueLength = 0;
}

tova_bool WWWUtil_NextAttr(TWWWAttrScan* io_scan)
{
    int32_t words[2];
    // Any answer other than 0 ends the scan, so callers cannot tell the end of the text from an
    // error. The two words are required by the call and not used.
    return XMLTokenizer_ReadAttr(io_scan, tova_true, 0, &words[0], &words[1]) == 0;
}

// The first attribute with the name wins. The value is given as the scan holds it, with no
// decoding done here, and the outputs are left untouched when nothing is found.
tova_bool WWWUtil_FindAttr(const char* text, int32_t length, const char* name, const char** out_value,
                           int32_t* out_value_length)
{
    TWWWAttrScan scan;
    WWWUtil_BeginAttrScan(text, length, &scan);
    while (WWWUtil_NextAttr(&scan)) {
        if (tova_ss_istreq_cs(scan.fName, scan.fNameLength, name)) {
            *out_value = scan.fValue;
            *out_value_length = scan.fValueLength;
            return tova_true;
        }
    }
    return tova_false;
}

// ---- Character references --------------------------------------------------------------

// Decodes into a new fixed block of the decoded length plus a NUL; nil on a
// decoding error or no memory. `out_length` gets the decoded length.
static char* WWWUtil_DecodeBlock(const char* text, int32_t length, void* owner, int32_t target, int32_t source,
                                 int32_t mode, int32_t* out_length)
{
    // A first pass without a target only measures. A length of kMaxInt is refused because adding
    // the terminator would overflow.
    int32_t needed = TContentParser_DecodeText(owner, nullptr, text, length, target, source, mode);
    if (needed < 0 || needed == kMaxInt)
        return nullptr;
    auto* block = static_cast<char*>(tova_std_memory_alloc(needed + 1));
    if (block == nullptr)
        return nullptr;
    int32_t written = TContentParser_DecodeText(owner, block, text, length, target, source, mode);
    // The block was sized by the first pass, so a second pass that fails or reports more is
    // treated as an error.
    if (written < 0 || written > needed) {
        tova_std_memory_free(block);
        return nullptr;
    }
    block[written] = 0;
    *out_length = written;
    return block;
}

// The caller owns the block and frees it with tova_std_memory_free. The decoded length is not
// handed out, so the NUL is the only mark of its end.
char* WWWUtil_DecodeToBuffer(const char* text, int32_t length, void* owner, int32_t target_charset,
                             int32_t source_charset, int32_t mode)
{
    int32_t n;
    return WWWUtil_DecodeBlock(text, length, owner, target_charset, source_charset, mode, &n);
}

namespace {

// The decoded text as a new `Result` made by `make` (its nil when memory ran out).
template <class Result>
Result DecodeInto(Result (*make)(const char*, int32_t), Result nil, const char* text, int32_t length, void* owner,
                  int32_t target_charset, int32_t source_charset, int32_t mode)
{
    int32_t n;
    char* block = WWWUtil_DecodeBlock(text, length, owner, target_charset, source_charset, mode, &n);
    if (block == nullptr)
        return nil;
    Result result = make(block, n);
    // The block is released whatever `make` answered, so `make` must not keep a pointer into it.
    tova_std_memory_free(block);
    return result;
}

}  // namespace

TString WWWUtil_DecodeToString(const char* text, int32_t length, void* owner, int32_t target_charset,
                               int32_t source_charset, int32_t mode)
{
    return DecodeInto(String_NewSS, tova_vhandle_nil, text, length, owner, target_charset, source_charset, mode);
}

TFixedString WWWUtil_DecodeToFixedString(const char* text, int32_t length, void* owner, int32_t target_charset,
                                         int32_t source_charset, int32_t mode)
{
    // The text alone: a terminator inside the fixed string would make it
    // differ from the same text interned elsewhere.
    return DecodeInto(FixedString_NewSS, tova_handle_nil, text, length, owner, target_charset, source_charset, mode);
}

// Returns either a pointer or a handle's id as one integer, so the caller must remember `kind` to
// interpret and release the result. An unknown kind gives 0.
uintptr_t WWWUtil_Decode(const char* text, int32_t length, void* owner, int32_t target_charset,
                         int32_t source_charset, int32_t mode, int32_t kind)
{
    switch (kind) {
    case TOVA_DECODE_TO_BUFFER:
        return reinterpret_cast<uintptr_t>(
            WWWUtil_DecodeToBuffer(text, length, owner, target_charset, source_charset, mode));
    case TOVA_DECODE_TO_STRING:
        return WWWUtil_DecodeToString(text, length, owner, target_charset, source_charset, mode).fId;
    case TOVA_DECODE_TO_FIXEDSTRING:
        return WWWUtil_DecodeToFixedString(text, length, owner, target_charset, source_charset, mode).fId;
    default:
        return 0;
    }
}

// ---- Input format masks ----------------------------------------------------------------

namespace {

// The struct wrapper lets a constexpr function return the whole table, which a bare array would
// not allow.
struct Latin1Table {
    uint8_t fBytes[256];
};

// Builds the category of each Latin-1 byte at compile time. Bytes that no step assigns, such as
// the control characters, keep 0 and so fit no format letter.
constexpr Latin1Table MakeLatin1Table()
{
    Latin1Table t{};
    auto range = [&t](int from, int to, uint8_t category) {
        // The counter is an int because a byte counter could never pass 0xFF and the loop would
        // not end.
        for (int c = from; c <= to; ++c)
            t.fBytes[c] = category;
    };
    auto list = [&t](const char* bytes, uint8_t category) {
        for (; *bytes; ++bytes)
            t.fBytes[static_cast<uint8_t>(*bytes)] = category;
    };
    range('A', 'Z', TOVA_LATIN1_UPPER);
    // The letter ranges leave out 0xD7 and 0xF7, the multiplication and division signs, which
    // become symbols further down.
    range(0xC0, 0xD6, TOVA_LATIN1_UPPER);
    range(0xD8, 0xDE, TOVA_LATIN1_UPPER);
    range('a', 'z', TOVA_LATIN1_LOWER);
    range(0xDF, 0xF6, TOVA_LATIN1_LOWER);
    range(0xF8, 0xFF, TOVA_LATIN1_LOWER);
    t.fBytes[0xAA] = t.fBytes[0xB5] = t.fBytes[0xBA] = TOVA_LATIN1_LOWER;
    range('0', '9', TOVA_LATIN1_DIGIT);
    list("!\"#%&'()*,-./:;?@[\\]_{}", TOVA_LATIN1_PUNCT);
    t.fBytes[0xA1] = t.fBytes[0xAB] = t.fBytes[0xB7] = t.fBytes[0xBB] = t.fBytes[0xBF] = TOVA_LATIN1_PUNCT;
    list("$+<=>^`|~", TOVA_LATIN1_SYMBOL);
    range(0xA2, 0xA9, TOVA_LATIN1_SYMBOL);
    range(0xAE, 0xB1, TOVA_LATIN1_SYMBOL);
    t.fBytes[0xAC] = t.fBytes[0xB4] = t.fBytes[0xB6] = t.fBytes[0xB8] = t.fBytes[0xD7] = t.fBytes[0xF7] =
        TOVA_LATIN1_SYMBOL;
    t.fBytes[0x20] = t.fBytes[0xA0] = TOVA_LATIN1_SPACE;
    return t;
}

constexpr Latin1Table kLatin1 = MakeLatin1Table();

// The categories a format letter accepts, 0 for a byte that is no format letter.
uint8_t FormatClass(char letter)
{
    // 'A' and 'a' differ only in the case of the letters they accept; neither takes digits. 'X'
    // and 'x' are the same classes with digits added, while 'M' and 'm' accept both cases.
    constexpr uint8_t A = TOVA_LATIN1_UPPER | TOVA_LATIN1_PUNCT | TOVA_LATIN1_SYMBOL | TOVA_LATIN1_SPACE;
    constexpr uint8_t a = TOVA_LATIN1_LOWER | TOVA_LATIN1_PUNCT | TOVA_LATIN1_SYMBOL | TOVA_LATIN1_SPACE;
    switch (letter) {
    case 'A': return A;
    case 'a': return a;
    case 'N': return TOVA_LATIN1_DIGIT | TOVA_LATIN1_SPACE;
    case 'n': return TOVA_LATIN1_DIGIT | TOVA_LATIN1_PUNCT | TOVA_LATIN1_SYMBOL | TOVA_LATIN1_SPACE;
    case 'X': return A | TOVA_LATIN1_DIGIT;
    case 'x': return a | TOVA_LATIN1_DIGIT;
    case 'M':
    case 'm': return A | TOVA_LATIN1_DIGIT | TOVA_LATIN1_LOWER;
    default: return 0;
    }
}

enum class MaskKind { kOne, kExact, kCounted, kStar, kMalformed, kEnd };

// One step of a mask. fCount is 1 for a single letter or an exact byte, so lengths can be added up
// without looking at the kind.
struct MaskElement {
    MaskKind fKind;
    uint8_t fClass;  // categories, for kOne, kCounted and kStar
    uint8_t fByte;   // kExact
    int32_t fCount;  // kCounted
};

// Reads the element at `*io_at` and moves past it.
MaskElement NextMaskElement(const char* mask, int32_t length, int32_t* io_at)
{
    int32_t at = *io_at;
    // At the end, as for a malformed element, `*io_at` does not move. Callers must stop there or
    // they would read the same element forever.
    if (at >= length)
        return {MaskKind::kEnd, 0, 0, 0};
    char c = mask[at];
    // Format letters are recognised first, so a literal one has to be written after a backslash.
    if (uint8_t cls = FormatClass(c)) {
        *io_at = at + 1;
        return {MaskKind::kOne, cls, 0, 1};
    }
    // A backslash makes the next byte literal. One that ends the mask has nothing to quote and
    // falls through to malformed.
    if (c == '\\' && at + 1 < length) {
        *io_at = at + 2;
        return {MaskKind::kExact, 0, static_cast<uint8_t>(mask[at + 1]), 1};
    }
    // A star is valid only when exactly one format letter follows and ends the mask.
    if (c == '*' && at + 2 == length && FormatClass(mask[at + 1])) {
        *io_at = length;
        return {MaskKind::kStar, FormatClass(mask[at + 1]), 0, 0};
    }
    if (IsDigit(c)) {
        int32_t count = 0;
        int32_t i = at;
        while (i < length && IsDigit(mask[i])) {
            count = count > (kMaxInt - 9) / 10 ? kMaxInt : count * 10 + (mask[i] - '0');
            ++i;
        }
        // A count, too, must be followed by one letter that ends the mask: "3N" is valid and "3NA"
        // is malformed. The length test also guards the read of mask[i] when the digits run to the
        // end.
        if (i + 1 == length && FormatClass(mask[i])) {
            *io_at = length;
            return {MaskKind::kCounted, FormatClass(mask[i]), 0, count};
        }
    }
    return {MaskKind::kMalformed, 0, 0, 0};
}

// The table covers Latin-1 only, so every code from 256 up fits any letter. This includes the
// 0xFFFF that stands for characters that cannot be converted.
bool FitsClass(uint32_t code, uint8_t cls) { return code >= 256 || (kLatin1.fBytes[code] & cls) != 0; }

}  // namespace

// A plain array for use outside this file, filled from the same constants so that the two cannot
// differ.
const uint8_t WWWUtil_Latin1Categories[256] = {
#define TOVA_L1(i) kLatin1.fBytes[i]
#define TOVA_L1_8(i) TOVA_L1(i), TOVA_L1(i + 1), TOVA_L1(i + 2), TOVA_L1(i + 3), TOVA_L1(i + 4), TOVA_L1(i + 5), \
                     TOVA_L1(i + 6), TOVA_L1(i + 7)
#define TOVA_L1_64(i) TOVA_L1_8(i), TOVA_L1_8(i + 8), TOVA_L1_8(i + 16), TOVA_L1_8(i + 24), TOVA_L1_8(i + 32), \
                      TOVA_L1_8(i + 40), TOVA_L1_8(i + 48), TOVA_L1_8(i + 56)
    TOVA_L1_64(0), TOVA_L1_64(64), TOVA_L1_64(128), TOVA_L1_64(192)
#undef TOVA_L1_64
#undef TOVA_L1_8
#undef TOVA_L1
};

// The number of characters a mask fixes, or -1 when it is malformed. The mask NN\-4N gives 2 + 1 +
// 4 = 7, while a star part adds nothing, so "*m" gives 0.
int32_t WWWUtil_InputFormatLength(const char* mask, int32_t length)
{
    if (mask == nullptr || length <= 0)
        return 0;
    int32_t total = 0;
    int32_t at = 0;
    for (;;) {
        MaskElement element = NextMaskElement(mask, length, &at);
        switch (element.fKind) {
        case MaskKind::kEnd: return total;
        case MaskKind::kMalformed: return -1;
        case MaskKind::kStar: break;
        default: total = element.fCount > kMaxInt - total ? kMaxInt : total + element.fCount; break;
        }
    }
}

namespace {

// Walks the mask over the text: `next` gives the text's next code (false at
// its end), `ended` tells whether nothing of the text is left, and `fits`
// whether a code fits a letter's categories.
template <typename Next, typename Ended, typename Fits>
tova_bool MatchMask(const char* mask, int32_t length, Next next, Ended ended, Fits fits)
{
    int32_t at = 0;
    for (;;) {
        MaskElement element = NextMaskElement(mask, length, &at);
        uint32_t code;
        switch (element.fKind) {
        case MaskKind::kEnd:
            // Text left over does not fit.
            return ended() ? tova_true : tova_false;
        case MaskKind::kMalformed:
            // A malformed mask stops checking at that point: the elements before it had to match,
            // and the rest of the text is accepted.
            return tova_true;
        case MaskKind::kExact:
            if (!next(&code) || code != element.fByte)
                return tova_false;
            break;
        case MaskKind::kStar:
            // Everything left must fit the letter; having nothing left is fine too.
            while (next(&code))
                if (!fits(code, element.fClass))
                    return tova_false;
            return tova_true;
        case MaskKind::kOne:
        case MaskKind::kCounted:
            // A count is exact. Too few characters fail here, and too many are caught when the
            // mask ends.
            for (int32_t i = 0; i < element.fCount; ++i)
                if (!next(&code) || !fits(code, element.fClass))
                    return tova_false;
            break;
        }
    }
}

}  // namespace

tova_bool WWWUtil_CheckInputFormat(TString text, const char* mask, int32_t length, int32_t charset)
{
    // No mask, or "*m", accepts any text, so the string is not even locked.
    if (mask == nullptr || length <= 0 || tova_ss_istreq_cs(mask, length, "*m"))
        return tova_true;
    int32_t text_length = text ? TString_Length(text) : 0;
    const char* chars = text ? static_cast<const char*>(tova_std_vhandle_lock(text)) : nullptr;
    TCharSetScan scan;
    // A nil text is scanned as an empty one, which still has to satisfy the mask.
    TCharSetScan_Initialize(&scan, chars, chars ? text_length : 0, charset);
    TCharSetIterator it;
    TCharSetIterator_Initialize(&scan, &it);
    int32_t offset = 0;
    // The next character as its 16-bit Unicode code; one that cannot be
    // converted (an invalid sequence among them) counts as 0xFFFF.
    auto next = [&](uint32_t* out_code) {
        if (it.fByteOffset >= scan.fLength)
            return false;
        TCharSetIterator_DecodeCurrent(&it);
        TCharSetChar ch = it.fChar;
        if (ch.fBytes == 0) {
            // The offset stays at the cut-off character, before the end of the text, so a mask
            // that is used up here finds text left over and refuses it.
            offset = it.fByteOffset;
            return false;  // the text ends inside a character: no further character
        }
        *out_code = 0xFFFF;
        // The two converted bytes are read with the high one first: 0x20 and 0xAC give 0x20AC.
        // Conversions of any other length keep 0xFFFF.
        if (ch.fBytes > 0 && CharSetChar_Convert(&ch, TOVA_CHARSET_UCS_2) && ch.fBytes == 2)
            *out_code = uint32_t(ch.fData[0] << 8 | ch.fData[1]);
        TCharSetIterator_Next(&it, tova_false);
        offset = it.fByteOffset;
        return true;
    };
    const tova_bool result = MatchMask(mask, length, next, [&] { return offset >= text_length; }, FitsClass);
    // The scan reads from the locked text, so it is unlocked only once the mask has been walked.
    if (text)
        tova_std_vhandle_unlock(text);
    return result;
}

// The variant without a character set: each byte counts as one character, so a mask's length is
// measured in bytes.
tova_bool WWWUtil_CheckInputFormatBytes(TString text, const char* mask, int32_t length)
{
    if (mask == nullptr || length <= 0 || tova_ss_istreq_cs(mask, length, "*m"))
        return tova_true;
    const int32_t text_length = text ? TString_Length(text) : 0;
    const auto* bytes = text ? static_cast<const uint8_t*>(tova_std_vhandle_lock(text)) : nullptr;
    int32_t offset = 0;
    auto next = [&](uint32_t* out_code) {
        if (offset >= text_length)
            return false;
        *out_code = bytes[offset++];
        return true;
    };
    // Only ASCII fits, and a digit code takes digits alone.
    auto fits = [](uint32_t code, uint8_t cls) {
        // This combination is what 'N' gives, and the space is taken out of it. 'n' has further
        // categories, does not match the test and still accepts a space.
        if (cls == (TOVA_LATIN1_DIGIT | TOVA_LATIN1_SPACE))
            cls = TOVA_LATIN1_DIGIT;
        // Bytes from 0x80 fit no letter. An exact element does not pass through here and can still
        // match such a byte.
        return code < 0x80 && (kLatin1.fBytes[code] & cls) != 0;
    };
    const tova_bool result = MatchMask(mask, length, next, [&] { return offset >= text_length; }, fits);
    if (text)
        tova_std_vhandle_unlock(text);
    return result;
}
