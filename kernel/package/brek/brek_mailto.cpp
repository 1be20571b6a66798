// Operator links: the fields of a "mailto:" reference and the rules of the
// host's mail text.
#include "brek_mailto.h"

#include <cstring>

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "kernel/tova/libtova/clib/tova_clib_slice.h"

namespace {

// Takes a "mailto:" reference apart one field per call and holds the text rules for mail fields.
// The caller starts TBrowser_BREK_ReadMailto with the position at 0 and passes it back unchanged
// until the end is returned. For "mailto:a@b?cc=c" the calls give To "a@b" (position 11), Cc "c"
// (position 15), then the end.
constexpr int32_t kMailField_To = kMailto_To;
constexpr int32_t kMailField_Cc = kMailto_Cc;
constexpr int32_t kMailField_Bcc = kMailto_Bcc;
constexpr int32_t kMailField_Subject = kMailto_Subject;
constexpr int32_t kMailField_Body = kMailto_Body;
constexpr int32_t kMailField_Other = kMailto_Other;

bool StartsNoCase(const char* text, int32_t length, const char* prefix)
{
    return tova_ss_iprefix_cs(text, length, prefix) != 0;
}

}  // namespace

// "a@b" passes; "@b", "a@" and "a@b@c" do not.
bool BrekMail_IsAddress(const char* text)
{
    const char* at = std::strchr(text, '@');
    return at && at != text && at[1] && !std::strchr(at + 1, '@');
}

int32_t BrekMail_CutLength(const char* text, int32_t limit)
{
    int32_t n = 0;
    while (text[n] && n < limit) {
        const uint8_t b = uint8_t(text[n]);
        // These ranges are the lead bytes of two-byte Shift_JIS characters. For 41 82 A0 (hex) and
        // a limit of 2, the cut is 1, as the pair would end at 3.
        const int32_t width = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
        if (n + width > limit || (width == 2 && !text[n + 1]))
            break;
        n += width;
    }
    return n;
}

int32_t TBrowser_BREK_ReadMailto(const char* url, int32_t length, int32_t* io_at, char* out, int32_t capacity)
{
    if (capacity > 0)
        out[0] = 0;
    int32_t at = *io_at;
    if (!url || at >= length)
        return kMailto_End;
    int32_t field = kMailField_To;
    if (at == 0) {
        if (!StartsNoCase(url, length, "mailto:"))
            return kMailto_End;
        at = 7;
    } else {
        // After '?' or '&' comes "name=value".
        const int32_t nameStart = at;
        while (at < length && url[at] != '=' && url[at] != '&')
            ++at;
        const int32_t nameLength = at - nameStart;
        struct TName {
            const char* fName;
            int32_t fField;
        };
        static constexpr TName kNames[] = {{"to", kMailField_To},
                                           {"cc", kMailField_Cc},
                                           {"bcc", kMailField_Bcc},
                                           {"subject", kMailField_Subject},
                                           {"body", kMailField_Body}};
        field = kMailField_Other;
        // Equal length makes the prefix test a whole-name match without regard to case.
        for (const TName& name : kNames)
            if (int32_t(std::strlen(name.fName)) == nameLength && StartsNoCase(url + nameStart, nameLength, name.fName))
                field = name.fField;
        if (at < length && url[at] == '=')
            ++at;
    }
    int32_t n = 0;
    // '?' ends only the leading address; in a later value it is plain text.
    while (at < length && url[at] != '&' && !(field == kMailField_To && *io_at == 0 && url[at] == '?')) {
        char c = url[at++];
        // "%40" gives 4 * 16 + 0 = 64, '@'. A '%' without two hex digits after it stays as it is.
        const bool escape = c == '%' && at + 1 < length;
        const int32_t high = escape ? tova_hex_value(uint8_t(url[at])) : -1;
        const int32_t low = escape ? tova_hex_value(uint8_t(url[at + 1])) : -1;
        if (high >= 0 && low >= 0) {
            c = char(high * 16 + low);
            at += 2;
        }
        // Bytes without room are dropped but still read, so the position ends up right even for a
        // cut value.
        if (n + 1 < capacity)
            out[n++] = c;
    }
    if (capacity > 0)
        out[n] = 0;
    // The separator is passed over, so the next call starts at a name.
    *io_at = at < length ? at + 1 : length;
    return field;
}

