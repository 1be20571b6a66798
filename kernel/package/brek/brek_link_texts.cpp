// Operator links: the mail and phone texts the host is given in place of the
// links, and the fields of a "mailto:" reference.
#include "brek_link_texts.h"

#include <cstring>

#include "kernel/tova/libtova/clib/tova_clib_ctype.h"
#include "kernel/tova/libtova/clib/tova_clib_slice.h"

namespace {

// Reads "mailto:" and telephone references and builds the texts the host shows for them.
// TBrowser_BREK_ReadMailto hands out one decoded field per call, and BrekMail_MakeText loops over
// it until the end code, gathering recipients, copies and details in separate writers before
// joining them. The writers count bytes that did not fit, so one comparison at the end detects
// overflow. Lengths are bytes, and cuts are made between whole Shift_JIS characters.
constexpr int32_t kMailField_To = kMailto_To;
constexpr int32_t kMailField_Cc = kMailto_Cc;
constexpr int32_t kMailField_Bcc = kMailto_Bcc;
constexpr int32_t kMailField_Subject = kMailto_Subject;
constexpr int32_t kMailField_Body = kMailto_Body;
constexpr int32_t kMailField_Other = kMailto_Other;

constexpr int32_t kMail_MaxRecipients = 5;
constexpr int32_t kMail_AddressBytes = 50;
constexpr int32_t kMail_SubjectBytes = 90;
// 30000 bytes hold 15000 two-byte characters; at three bytes each these take 45000 bytes, and with
// the end zero the field buffer has 45001.
constexpr int32_t kMail_BodyBytes = 30000;
// Room for the longest field the mail text takes, read before the caller
// converts it: a two-byte character may be three bytes of UTF-8.
constexpr int32_t kMail_FieldCapacity = kMail_BodyBytes * 3 / 2 + 1;


bool StartsNoCase(const char* text, int32_t length, const char* prefix)
{
    return tova_ss_iprefix_cs(text, length, prefix) != 0;
}

}  // namespace

// "a@b" passes; "@b", "a@" and "a@b@c" do not. The text must be zero-ended.
bool BrekMail_IsAddress(const char* text)
{
    const char* at = std::strchr(text, '@');
    return at && at != text && at[1] && !std::strchr(at + 1, '@');
}

// The lead bytes 0x81 to 0x9F and 0xE0 to 0xFC take a second byte with them. Two such characters
// cut at a limit of 3 give 2, not 3; a lead byte at the end of the text without its second byte is
// left off.
int32_t BrekMail_CutLength(const char* text, int32_t limit)
{
    int32_t n = 0;
    while (text[n] && n < limit) {
        const uint8_t b = uint8_t(text[n]);
        const int32_t width = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC) ? 2 : 1;
        if (n + width > limit || (width == 2 && !text[n + 1]))
            break;
        n += width;
    }
    return n;
}

// The first call needs `*io_at` at 0, and each later call the position the last one left. For
// "mailto:a@b?subject=Hi" the first call gives "a@b" and moves to 11, the second gives "Hi" and
// moves to 21, the length, and the third returns the end code.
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
        // A name without '=' stops at '&' or the end and gets an empty value.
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
        // The lengths are compared first, so the prefix test becomes a match of the whole name.
        for (const TName& name : kNames)
            if (int32_t(std::strlen(name.fName)) == nameLength && StartsNoCase(url + nameStart, nameLength, name.fName))
                field = name.fField;
        if (at < length && url[at] == '=')
            ++at;
    }
    int32_t n = 0;
    // Only the address part, read from position 0, ends at '?'; in a later field a '?' belongs to
    // the value. `*io_at` is still the starting position here, as it is written only at the end.
    while (at < length && url[at] != '&' && !(field == kMailField_To && *io_at == 0 && url[at] == '?')) {
        char c = url[at++];
        // `at` is already past the '%', so both digits must lie before the end. "%41" gives 4 * 16
        // + 1 = 65, an 'A'; a '%' without two hex digits stays as it is.
        const bool escape = c == '%' && at + 1 < length;
        const int32_t high = escape ? tova_hex_value(uint8_t(url[at])) : -1;
        const int32_t low = escape ? tova_hex_value(uint8_t(url[at + 1])) : -1;
        if (high >= 0 && low >= 0) {
            c = char(high * 16 + low);
            at += 2;
        }
        // A value too long for `out` is cut but still read to its end, so that the next call
        // starts at the right field.
        if (n + 1 < capacity)
            out[n++] = c;
    }
    if (capacity > 0)
        out[n] = 0;
    // The separator is passed over, so the next call starts at a name.
    *io_at = at < length ? at + 1 : length;
    return field;
}


// Mail is 0, so callers must compare with -1 and not test for zero.
int32_t TBrowser_BREK_AnchorKind(const char* url, int32_t length)
{
    if (!url)
        return -1;
    if (StartsNoCase(url, length, "mailto:"))
        return kBrekAnchor_Mail;
    if (StartsNoCase(url, length, "tel-av:"))
        return kBrekAnchor_VideoPhone;
    if (StartsNoCase(url, length, "tel:"))
        return kBrekAnchor_Phone;
    return -1;
}

int32_t BrekMail_MakeText(const char* url, int32_t length, const TBrekMailLabels* labels, TBrekMailFieldProc convert,
                          void* user, char* out, int32_t capacity)
{
    if (!url || !out || capacity <= 0 || !labels)
        return -1;
    // The recipient line and the detail part are built apart: the line goes
    // first only when a "to" address was taken.
    char field[kMail_FieldCapacity];
    // Five addresses of 50 bytes, each with a two-byte separator, take 260 bytes; the other 64 are
    // for the label.
    char recipients[kMail_MaxRecipients * (kMail_AddressBytes + 2) + 64] = {};
    char copies[kMail_MaxRecipients * (kMail_AddressBytes + 2) + 8] = {};
    TBrekOut line{recipients, int32_t(sizeof(recipients)) - 1, 0};
    TBrekOut others{copies, int32_t(sizeof(copies)) - 1, 0};
    TBrekOut details{out, capacity, 0};
    int32_t taken = 0;
    int32_t copiesTaken = 0;
    bool subject = false;
    bool body = false;
    int32_t at = 0;
    for (int32_t kind; (kind = TBrowser_BREK_ReadMailto(url, length, &at, field, kMail_FieldCapacity)) != kMailto_End;) {
        // Each field is converted before it is checked or cut, so the address test and the byte
        // limits apply to the host's text.
        if (convert && !convert(field, kMail_FieldCapacity, user))
            return -1;
        if (kind == kMailField_To && field[0]) {
            // A bad address or a sixth one is passed over without failing the text. A "to=" field
            // after the '?' joins the same line as the first address.
            if (!BrekMail_IsAddress(field) || taken >= kMail_MaxRecipients)
                continue;
            if (taken++ == 0)
                line.Put(labels->fTo);
            else
                line.Put(", ");
            line.Put(field, BrekMail_CutLength(field, kMail_AddressBytes));
        } else if ((kind == kMailField_Cc || kind == kMailField_Bcc) && field[0]) {
            if (!BrekMail_IsAddress(field) || copiesTaken >= kMail_MaxRecipients)
                continue;
            ++copiesTaken;
            // The separator always comes first, because the copies are joined directly to the end
            // of the recipient line.
            others.Put(", ");
            others.Put(field, BrekMail_CutLength(field, kMail_AddressBytes));
        } else if (kind == kMailField_Subject && !subject) {
            // The first subject counts even when it is empty; later ones are ignored.
            subject = true;
            details.Put("\r\n");
            details.Put(labels->fSubject);
            details.Put(field, BrekMail_CutLength(field, kMail_SubjectBytes));
        } else if (kind == kMailField_Body && !body) {
            body = true;
            details.Put("\r\n\r\n");
            details.Put(labels->fBody);
            details.Put("\r\n");
            details.Put(field, BrekMail_CutLength(field, kMail_BodyBytes));
        }
    }
    // Without an accepted "to" address the cc and bcc addresses are dropped as well.
    const int32_t head = taken > 0 ? line.fLength + others.fLength : 0;
    // The lengths include bytes that were not written, and the end zero needs one more, so a text
    // of exactly `capacity` bytes fails.
    if (details.fLength + head >= capacity)
        return -1;
    if (head > 0) {
        // The details were written at the start of `out` and now make room for the head. The two
        // ranges can overlap, hence memmove.
        std::memmove(out + head, out, size_t(details.fLength));
        std::memcpy(out, recipients, size_t(line.fLength));
        std::memcpy(out + line.fLength, copies, size_t(others.fLength));
    }
    out[head + details.fLength] = 0;
    return head + details.fLength;
}

int32_t BrekLink_TelText(const char* url, int32_t length, bool cutQuery, const char* label, char* out, int32_t capacity)
{
    const int32_t kind = TBrowser_BREK_AnchorKind(url, length);
    if (kind != kBrekAnchor_Phone && kind != kBrekAnchor_VideoPhone)
        return -1;
    // The lengths of "tel:" and "tel-av:". With `cutQuery`, "tel:123?x" gives the label and "123".
    int32_t at = kind == kBrekAnchor_Phone ? 4 : 7;
    int32_t end = length;
    if (cutQuery)
        for (int32_t i = at; i < length; ++i)
            if (url[i] == '?') {
                end = i;
                break;
            }
    TBrekOut o{out, capacity, 0};
    o.Put(label);
    o.Put(url + at, end - at);
    // On this failure `out` holds the part that fitted, without an end zero.
    if (o.fLength >= capacity)
        return -1;
    out[o.fLength] = 0;
    return o.fLength;
}
