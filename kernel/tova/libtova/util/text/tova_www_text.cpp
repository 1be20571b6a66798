// Attribute readers shared by both kernel lines.
#include "kernel/tova/libtova/util/text/tova_www_text.h"

#include <cstring>

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "kernel/tova/libtova/clib/tova_clib_format.h"
#include "kernel/tova/libtova/clib/tova_clib_slice.h"

namespace {

// Attribute text given as a pointer and a length is read into numbers, colours, keyword ids and
// yes/no answers. Trimming and keyword lookup are the shared steps: the id readers trim first and
// then search a small table, and trimming turns a null text into length 0. Nothing is copied or
// allocated, so pointers handed back, such as a refresh target, point into the caller's text and
// last only as long as it does. Numbers too large for the result are capped instead of wrapped.
constexpr int32_t kMaxInt = 0x7FFFFFFF;
// The largest delay in seconds whose milliseconds fit in 32 bits.
constexpr int32_t kMaxRefreshSeconds = kMaxInt / 1000;

// The cast keeps bytes from 0x80 up from becoming negative where char is signed.
inline bool IsWhite(char c) { return tova_iswhite(static_cast<uint8_t>(c)); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A colour's stray non-hex character counts as 0, as the handset reads it.
int32_t HexDigit(char c)
{
    const int32_t value = tova_hex_value(uint8_t(c));
    return value < 0 ? 0 : value;
}

}  // namespace

int32_t WWWUtil_ParseNonNegative(const char* text, int32_t length, const char** out_rest, int32_t* out_rest_length)
{
    tova_bool overflow = tova_false;
    uint32_t value = tova_ss_to_ulong(text, length, out_rest, out_rest_length, 10, &overflow);
    // The second test catches values that fit the unsigned reader but not the signed result, such
    // as 4000000000.
    if (overflow || value > static_cast<uint32_t>(kMaxInt))
        return kMaxInt;
    return static_cast<int32_t>(value);
}

// Only the caller's pointer and length move; the characters stay as they are. A null text or a
// negative length comes out with length 0.
void WWWUtil_TrimWhite(const char** io_text, int32_t* io_length)
{
    if (*io_text == nullptr || *io_length < 0) {
        *io_length = 0;
        return;
    }
    while (*io_length > 0 && IsWhite(**io_text))
        ++*io_text, --*io_length;
    // For text that is all blanks the first loop has already brought the length to 0, so this one
    // does not read before the start.
    while (*io_length > 0 && IsWhite((*io_text)[*io_length - 1]))
        --*io_length;
}

// The comparison ignores case but not blanks, so callers trim first. Null text gives the fallback
// value, just as an unknown word does.
int32_t WWWUtil_LookupKeyword(const TWWWKeywordId* table, int32_t count, const char* text, int32_t length,
                              int32_t otherwise)
{
    if (text == nullptr)
        return otherwise;
    for (int32_t i = 0; i < count; ++i)
        if (tova_ss_istreq_cs(text, length, table[i].fName))
            return table[i].fId;
    return otherwise;
}

uint32_t WWWUtil_ColorFromDigits(const char* text, int32_t length)
{
    if (length > 0 && *text == '#')
        ++text, --length;
    // Three digits are too few here, so "#fff" is black and not white.
    if (length < 4)
        return 0;
    // Rounding up lets an uneven count leave the last part short: 5 digits give parts of 2, and 8
    // give parts of 3.
    int32_t part = (length + 2) / 3;
    uint32_t color = 0;
    for (int32_t i = 0; i < 3; ++i) {
        int32_t at = i * part;
        int32_t hi = at < length ? HexDigit(text[at]) : 0;
        // A position past the end reads as 0, which makes "12345" end in 50. In a part longer than
        // two digits the rest is skipped.
        int32_t lo = at + 1 < length && part > 1 ? HexDigit(text[at + 1]) : 0;
        color = (color << 8) | static_cast<uint32_t>(hi * 16 + lo);
    }
    return color;
}

tova_bool WWWUtil_ParseRefresh(const char* text, int32_t length, int32_t* out_delay, const char** out_target,
                               int32_t* out_target_length)
{
    *out_target = nullptr;
    *out_target_length = 0;
    *out_delay = -1;
    if (text == nullptr || length < 0)
        return tova_false;
    const char* p = text;
    const char* end = text + length;
    while (p < end && IsWhite(*p))
        ++p;
    const char* rest;
    int32_t rest_length;
    // The number reader takes a '+' sign, so "+5" is five seconds; only a text that reads
    // no digits at all (nothing consumed) is no refresh.
    int32_t seconds = WWWUtil_ParseNonNegative(p, static_cast<int32_t>(end - p), &rest, &rest_length);
    // The rest pointer is compared and not the value, because a delay of 0 is valid.
    if (rest == p)
        return tova_false;
    // Milliseconds must fit in 32 bits.
    if (seconds > kMaxRefreshSeconds)
        seconds = kMaxRefreshSeconds;
    *out_delay = seconds * 1000;
    p = rest;
    // The fraction is stepped over only so that the search for "url" can go on after it; it does
    // not change the delay.
    if (p < end && *p == '.') {
        ++p;
        while (p < end && IsDigit(*p))
            ++p;
    }
    // This run may be empty or have several separators.
    while (p < end && (*p == '\t' || *p == '\r' || *p == '\n' || *p == ' ' || *p == ';'))
        ++p;
    if (end - p >= 3 && tova_ss_iprefix_cs(p, static_cast<int32_t>(end - p), "url")) {
        const char* q = p + 3;
        while (q < end && IsWhite(*q))
            ++q;
        if (q < end && *q == '=') {
            ++q;
            while (q < end && IsWhite(*q))
                ++q;
            // Nothing after '=' leaves the target null, and the delay still counts.
            if (q < end) {
                if (*q == '\'' || *q == '"') {
                    char quote = *q++;
                    const char* close = q;
                    while (close < end && *close != quote)
                        ++close;
                    *out_target = q;
                    *out_target_length = static_cast<int32_t>(close - q);
                } else {
                    *out_target = q;
                    *out_target_length = static_cast<int32_t>(end - q);
                }
            }
        }
    }
    // A text with a delay but no readable target is still a refresh; callers tell the two apart by
    // the null target.
    return tova_true;
}

tova_bool WWWUtil_IsScriptType(const char* text, int32_t length, tova_bool mime)
{
    WWWUtil_TrimWhite(&text, &length);
    if (text == nullptr)
        return tova_false;
    if (mime) {
        // The prefix is consumed only on a match, so a failed attempt leaves the text ready for
        // the next one.
        auto skip = [&](const char* prefix) {
            int32_t n = static_cast<int32_t>(__builtin_strlen(prefix));
            if (!tova_ss_iprefix_cs(text, length, prefix))
                return false;
            text += n, length -= n;
            return true;
        };
        // After "text/" the "x-" is optional, but "application/" is accepted only with it.
        if (skip("text/"))
            skip("x-");
        else if (!skip("application/x-"))
            return tova_false;
    }
    // Only "javascript" is matched as a prefix, which admits versions such as "javascript1.2";
    // "jscript1.1" is refused because the other names must match in full.
    return tova_ss_iprefix_cs(text, length, "javascript") || tova_ss_istreq_cs(text, length, "jscript") ||
           tova_ss_istreq_cs(text, length, "ecmascript") || tova_ss_istreq_cs(text, length, "livescript");
}

// Unknown and null types give 0, the id of a text field.
int32_t WWWUtil_InputTypeID(const char* text, int32_t length)
{
    static constexpr TWWWKeywordId kTypes[] = {{"submit", 4}, {"text", 0},   {"password", 1}, {"checkbox", 2},
                                               {"radio", 3},  {"reset", 5},  {"file", 6},     {"hidden", 7},
                                               {"image", 8},  {"button", 9}};
    WWWUtil_TrimWhite(&text, &length);
    return WWWUtil_LookupKeyword(kTypes, text, length, 0);
}

int32_t WWWUtil_ParseYesNo(const char* text, int32_t length)
{
    static constexpr TWWWKeywordId kWords[] = {{"yes", 2}, {"no", 4}};
    WWWUtil_TrimWhite(&text, &length);
    return WWWUtil_LookupKeyword(kWords, text, length, 0);
}

tova_bool WWWUtil_ParseBool(const char* text, int32_t length)
{
    // This must come before the trim. An attribute present without a value means true.
    if (text == nullptr)
        return tova_true;
    WWWUtil_TrimWhite(&text, &length);
    if (tova_ss_istreq_cs(text, length, "yes"))
        return tova_true;
    if (tova_ss_istreq_cs(text, length, "no"))
        return tova_false;
    const char* rest;
    int32_t rest_length;
    tova_bool overflow;
    int32_t value = tova_ss_to_long(text, length, &rest, &rest_length, 10, &overflow);
    // The text counts as a number only if the last character consumed is a digit. For "00x" one
    // character is left, so text[1] is '0' and the value 0 gives false; "x" consumes nothing and
    // falls through to true.
    if (rest_length < length && IsDigit(text[length - rest_length - 1]))
        return value != 0;
    return tova_true;
}

tova_bool WWWUtil_RobotsNoFollow(const char* text, int32_t length)
{
    if (text == nullptr)
        return tova_false;
    const char* p = text;
    const char* end = text + length;
    // The end itself is allowed, so an empty text or one ending in a comma has a last, empty item
    // that matches nothing. When no comma is left, p moves beyond end and the loop stops.
    while (p <= end) {
        const char* comma = static_cast<const char*>(memchr(p, ',', size_t(end - p)));
        const char* stop = comma ? comma : end;
        const char* a = p;
        const char* b = stop;
        while (a < b && uint8_t(*a) <= 0x20)
            ++a;
        while (b > a && uint8_t(b[-1]) <= 0x20)
            --b;
        const int32_t n = int32_t(b - a);
        // "none" answers true as well, since in robots values it stands for both noindex and
        // nofollow.
        if (tova_ss_istreq_cs(a, n, "nofollow") || tova_ss_istreq_cs(a, n, "none"))
            return tova_true;
        p = stop + 1;
    }
    return tova_false;
}
