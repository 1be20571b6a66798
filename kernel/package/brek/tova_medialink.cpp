// Broadcast media links: their characters, station part and query parameters.
#include "package/brek/tova_medialink.h"

#include <cstring>

#include "tova/libtova/clib/tova_clib_ctype.h"
#include "tova/libtova/clib/tova_clib_slice.h"

namespace {

// Bits that combine in one class byte: a letter has 0x81 and a blank 0x84. A byte of 0 belongs to
// no class and is refused wherever it is tested.
enum : uint8_t { kAllowed = 0x80, kToken = 1, kDelimiter = 2, kBlank = 4 };

// The classes every parse starts from; each adds its own characters.
struct TCharClasses {
    uint8_t fClass[256];
    TCharClasses()
    {
        std::memset(fClass, 0, sizeof(fClass));
        for (int c = 0; c < 256; ++c)
            if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                fClass[c] = kAllowed | kToken;
        for (int c = 9; c <= 13; ++c)
            fClass[c] = kAllowed | kBlank;
        fClass[' '] = kAllowed | kBlank;
        // A zero byte ends a station part but is not an allowed character.
        fClass[0] = kDelimiter;
    }
    // Bits are added to those already there, never taken away. The list ends at its zero byte, so
    // that character cannot be added.
    void Add(const char* characters, uint8_t bits)
    {
        for (const char* c = characters; *c; ++c)
            fClass[uint8_t(*c)] |= bits;
    }
    // True if any of the given bits is set, not all of them.
    bool Is(uint8_t c, uint8_t bits) const { return (fClass[c] & bits) != 0; }
};

struct TParamRow {
    const char* fName;
    int32_t fKind;
    int32_t fRadix;      // numbers: 10 or 16
    int32_t fMaxDigits;  // numbers
    int32_t fMax;        // texts: the longest kept
};
// The digit limits also keep numbers small: four hexadecimal digits reach 65535 at most, so
// Convert cannot overflow.
constexpr TParamRow kParams[] = {
    {"p_channel", kMediaParam_Number, 10, 4, 0},
    {"service_id", kMediaParam_Number, 16, 4, 0},
    {"service_id_list", kMediaParam_Text, 0, 0, 500},
    {"stime", kMediaParam_Time, 0, 0, 0},
    {"etime", kMediaParam_Time, 0, 0, 0},
    {"title", kMediaParam_Text, 0, 0, 120},
    {"provider_name", kMediaParam_Text, 0, 0, 120},
    {"affiliation_id", kMediaParam_Number, 16, 2, 0},
    {"record", kMediaParam_RecordMode, 0, 0, 0},
};
constexpr int32_t kTimeLength = 19;

// Reads a part of the station text at `*at`: token characters up to a
// delimiter, blanks skipped. False for an empty part, one beginning with
// anything but a token character, one too long or another character.
bool ReadPart(const TCharClasses& classes, const uint8_t* text, int32_t length, int32_t* at, char* out,
              int32_t max)
{
    int32_t n = 0;
    // Also refuses a leading blank; blanks are skipped after the first character, so "ab c" is
    // read as "abc".
    if (*at >= length || !classes.Is(text[*at], kToken))
        return false;
    while (*at < length && !classes.Is(text[*at], kDelimiter)) {
        const uint8_t c = text[*at];
        if (classes.Is(c, kToken)) {
            // The output must have room for max characters and a terminator. With a max of 3,
            // "abc" passes and "abcd" fails at its fourth character.
            if (n == max)
                return false;
            out[n++] = char(c);
        } else if (!classes.Is(c, kBlank)) {
            return false;
        }
        ++*at;
    }
    out[n] = 0;
    return n > 0;
}

// The length of the leading whole Shift_JIS characters.
int32_t WholeShiftJIS(const uint8_t* text, int32_t length)
{
    // Walks over single bytes and lead and trail pairs and stops at the first that fits neither.
    // For 0x41 0x82 0xA0 0x82 it counts 1 and 2 and gives 3, as the last lead byte has no trail.
    int32_t at = 0;
    while (at < length) {
        const uint8_t c = text[at];
        if ((c >= 1 && c <= 126) || (c >= 160 && c <= 223)) {
            ++at;
            continue;
        }
        const bool lead = (c >= 129 && c <= 159) || (c >= 224 && c <= 239);
        // A trail past the end is read as 0, which is no valid trail, so a cut pair is left out.
        const uint8_t t = at + 1 < length ? text[at + 1] : 0;
        if (!lead || !((t >= 64 && t <= 126) || (t >= 128 && t <= 252)))
            break;
        at += 2;
    }
    return at;
}

// The value converted by its row; false when it does not.
bool Convert(const TParamRow& row, const char* value, int32_t length, TMediaParam* out)
{
    out->fKind = row.fKind;
    switch (row.fKind) {
    case kMediaParam_Number: {
        // Leading zeros count as digits: "00012" is too long for p_channel.
        if (length < 1 || length > row.fMaxDigits)
            return false;
        int32_t number = 0;
        for (int32_t i = 0; i < length; ++i) {
            const int32_t digit = tova_digit_value(uint8_t(value[i]));
            if (digit < 0 || digit >= row.fRadix)
                return false;
            // For a service_id of "0400" the number goes 0, 4, 64, 1024.
            number = number * row.fRadix + digit;
        }
        out->fNumber = number;
        std::memcpy(out->fValue, value, size_t(length));
        out->fValue[length] = 0;
        return true;
    }
    case kMediaParam_Text: {
        int32_t n = 0;
        for (int32_t i = 0; i < length && n < kMediaParam_ValueMax; ++i) {
            // An escape needs both hexadecimal digits inside the value: "%41" becomes "A", while
            // "%4" at the end is kept as it stands.
            const int32_t hi = value[i] == '%' && i + 2 < length ? tova_hex_value(uint8_t(value[i + 1])) : -1;
            const int32_t lo = hi >= 0 ? tova_hex_value(uint8_t(value[i + 2])) : -1;
            if (lo >= 0) {
                out->fValue[n++] = char(hi * 16 + lo);
                i += 2;
            } else {
                out->fValue[n++] = value[i];
            }
        }
        // The limit counts decoded bytes and is applied before the Shift_JIS check, so a character
        // cut in two is dropped whole. A title whose 120th byte is a lead byte keeps 119. A
        // decoded zero byte ends the text too.
        if (n > row.fMax)
            n = row.fMax;
        n = WholeShiftJIS(reinterpret_cast<const uint8_t*>(out->fValue), n);
        out->fValue[n] = 0;
        return n > 0;
    }
    case kMediaParam_Time:
        // Length is the one test for a time; the text is kept as given.
        if (length != kTimeLength)
            return false;
        std::memcpy(out->fValue, value, size_t(length));
        out->fValue[length] = 0;
        return true;
    default: {
        // Either case is accepted, and the letter is kept in the case it came in. Any length but 1
        // gives 0 and is refused.
        const char mode = length == 1 ? char(tova_toupper(uint8_t(value[0]))) : 0;
        if (mode != 'B' && mode != 'R' && mode != 'W')
            return false;
        out->fValue[0] = value[0];
        out->fValue[1] = 0;
        return true;
    }
    }
}

}  // namespace

// Accepts a link whose characters are all allowed and whose network and country match the two
// fixed names. Double quotes and bytes from 127 up are refused, so other text has to come
// percent-escaped.
tova_bool TMediaLink_IsTerminalLink(const char* text, int32_t length)
{
    if (!text || length <= 0)
        return tova_false;
    TCharClasses classes;
    classes.Add("-.?_=!#$%&'()*+,/:;<>@[\\]^`{|}~", kAllowed);
    for (int32_t i = 0; i < length; ++i)
        if (!classes.Is(uint8_t(text[i]), kAllowed))
            return tova_false;
    TMediaLink link;
    if (TMediaLink_Parse(&link, text, length) != TOVA_E_OK)
        return tova_false;
    const bool accepted =
        tova_ss_istreq_cs(link.fCountry, int32_t(std::strlen(link.fCountry)), "jp") &&
        tova_ss_istreq_cs(link.fNetwork, int32_t(std::strlen(link.fNetwork)), "DTVTR-C");
    TMediaLink_Release(&link);
    return accepted ? tova_true : tova_false;
}

// Reads "media:", a station, a network and a country, then keeps the rest as the query. The query
// is made last, so a failed parse leaves nothing to release.
int32_t TMediaLink_Parse(TMediaLink* link, const char* text, int32_t length)
{
    *link = TMediaLink{};
    if (!text || length < 0)
        return TOVA_E_GENERIC;
    TCharClasses classes;
    classes.Add("-", kToken | kAllowed);
    classes.Add(".?", kDelimiter);
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    int32_t at = 0;
    while (at < length && classes.Is(bytes[at], kBlank))
        ++at;
    if (!tova_ss_iprefix_cs(text + at, length - at, "media:"))
        return TOVA_E_GENERIC;
    at += 6;
    if (!ReadPart(classes, bytes, length, &at, link->fStation, kMediaLink_NameMax))
        return TOVA_E_GENERIC;
    if (tova_ss_istreq_cs(link->fStation, int32_t(std::strlen(link->fStation)), "unknown"))
        link->fStation[0] = 0;
    // The "?" ends a part too, so a link with one part before its query is refused here.
    if (at >= length || text[at] != '.')
        return TOVA_E_GENERIC;
    ++at;
    if (!ReadPart(classes, bytes, length, &at, link->fNetwork, kMediaLink_NameMax))
        return TOVA_E_GENERIC;
    if (at < length && text[at] == '.') {
        ++at;
        if (!ReadPart(classes, bytes, length, &at, link->fCountry, kMediaLink_CountryMax))
            return TOVA_E_GENERIC;
    } else {
        // Two parts name the network and the country.
        if (std::strlen(link->fNetwork) != 2)
            return TOVA_E_GENERIC;
        // For "media:DTVTR-C.jp" the first part was read as station and "jp" as network. The
        // country is copied first, with its terminator, before the network is overwritten.
        std::memcpy(link->fCountry, link->fNetwork, 3);
        std::memcpy(link->fNetwork, link->fStation, sizeof(link->fNetwork));
        link->fStation[0] = 0;
    }
    // The text begins at the delimiter itself, "?" included, or is empty when the link ends here.
    // TMediaLink_GetParam relies on that first character.
    link->fQuery = FixedString_NewSS(text + at, length - at);
    if (!link->fQuery)
        return TOVA_E_NOMEM;
    link->fPosition = 0;
    return TOVA_E_OK;
}

int32_t TMediaLink_ParseFS(TMediaLink* link, TFixedString text)
{
    if (!text) {
        *link = TMediaLink{};
        return TOVA_E_GENERIC;
    }
    // Locked while TMediaLink_Parse reads it. The link keeps a string of its own, so the text may
    // go afterwards.
    const char* bytes = static_cast<const char*>(tova_std_handle_lock(text)) + TOVA_FIXEDSTRING_TEXT;
    const int32_t result = TMediaLink_Parse(link, bytes, TFixedString_Length(text));
    tova_std_handle_unlock(text);
    return result;
}

// A second call does nothing. Call it before parsing into the same link again, because
// TMediaLink_Parse clears the link without deleting an earlier query.
void TMediaLink_Release(TMediaLink* link)
{
    if (link->fQuery)
        TFixedString_Delete(link->fQuery);
    link->fQuery = tova_handle_nil;
}

// Finds the first occurrence of the parameter that converts. TOVA_E_INVAL stands for a name not in
// the table, or for a query that was malformed or held no usable value; TOVA_E_NOTFOUND means the
// parameter is absent.
int32_t TMediaLink_GetParam(TMediaLink* link, const char* name, TMediaParam* out)
{
    *out = TMediaParam{};
    const TParamRow* row = nullptr;
    for (const TParamRow& r : kParams)
        if (name && tova_ss_istreq_cs(name, int32_t(std::strlen(name)), r.fName))
            row = &r;
    if (!row)
        return TOVA_E_INVAL;
    if (!link->fQuery)
        return TOVA_E_NOTFOUND;
    TCharClasses classes;
    classes.Add("_", kToken);
    classes.Add("!#$%'()*+,-./:;<>@[\\]^_`{|}~", kAllowed);
    // The walk uses the link's own position as its cursor through the reference below, and puts
    // the old value back at the end.
    const int32_t saved = link->fPosition;
    const char* query = static_cast<const char*>(tova_std_handle_lock(link->fQuery)) + TOVA_FIXEDSTRING_TEXT;
    const int32_t length = TFixedString_Length(link->fQuery);
    int32_t result = TOVA_E_NOTFOUND;
    bool malformed = false;
    int32_t& at = link->fPosition;
    at = 0;
    // A query that does not begin with "?" has no parameters to walk.
    const bool walkable = length == 0 || query[0] == '?';
    malformed = !walkable;
    while (walkable && at < length) {
        // The first parameter follows the "?", every other one an "&".
        if (at == 0) {
            ++at;
        } else {
            const void* amp = std::memchr(query + at, '&', size_t(length - at));
            if (!amp)
                break;
            at = int32_t(static_cast<const char*>(amp) - query) + 1;
        }
        const int32_t nameStart = at;
        // With "_" as a token character the whole name is read, so service_id does not match the
        // start of service_id_list.
        while (at < length && at - nameStart <= kMediaLink_NameMax && classes.Is(uint8_t(query[at]), kToken))
            ++at;
        if (!tova_ss_istreq_cs(query + nameStart, at - nameStart, row->fName))
            continue;
        if (at >= length || query[at] != '=') {
            malformed = true;
            continue;
        }
        const int32_t valueStart = ++at;
        // Reads up to one character beyond the limit, so an overlong value is noticed instead of
        // being cut.
        while (at < length && query[at] != '&' && at - valueStart <= kMediaParam_ValueMax &&
               classes.Is(uint8_t(query[at]), kAllowed))
            ++at;
        const int32_t valueLength = at - valueStart;
        // False when a character that is not allowed, such as "=" or "?", stopped the value early.
        const bool ended = at >= length || query[at] == '&';
        if (ended && valueLength <= kMediaParam_ValueMax && Convert(*row, query + valueStart, valueLength, out)) {
            std::memcpy(out->fName, row->fName, std::strlen(row->fName) + 1);
            result = TOVA_E_OK;
            break;
        }
        *out = TMediaParam{};
        // The walk goes on after a bad value: "?p_channel=abcd&p_channel=12" still gives 12, and
        // the mark counts only if nothing converts.
        malformed = true;
    }
    tova_std_handle_unlock(link->fQuery);
    link->fPosition = saved;
    if (result != TOVA_E_OK) {
        *out = TMediaParam{};
        return malformed ? TOVA_E_INVAL : TOVA_E_NOTFOUND;
    }
    return result;
}
