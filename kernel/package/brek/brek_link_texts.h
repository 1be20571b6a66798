// Operator links: the mail and phone texts that the host is given in place
// of those links, and the fields of a "mailto:" reference. Both code lines
// build this one implementation into their kernels (each with its own label
// texts): it stands on the C++ library and the first line's text routines
// alone.
#pragma once

#include <cstdint>
#include <cstring>

// A text writer that counts what it is given and writes what fits.
struct TBrekOut {
    char* fOut;
    int32_t fCapacity;
    int32_t fLength;
    void Put(const char* text, int32_t length)
    {
        for (int32_t i = 0; i < length; ++i, ++fLength)
            if (fOut && fLength < fCapacity)
                fOut[fLength] = text[i];
    }
    void Put(const char* text) { Put(text, int32_t(std::strlen(text))); }
};

// The host anchor event types of the operator links.
enum : int32_t {
    kBrekAnchor_Mail = 0,
    kBrekAnchor_Phone = 1,
    kBrekAnchor_VideoPhone = 2,
    kBrekAnchor_LaunchJam = 4,
    kBrekAnchor_LaunchSta = 5,
    kBrekAnchor_LaunchLet = 6,
};
// The anchor event type of a URL: mail, phone or video phone; -1 for others.
int32_t TBrowser_BREK_AnchorKind(const char* url, int32_t length);

// Fields of a "mailto:" reference.
inline constexpr int32_t kMailto_To = 0;
inline constexpr int32_t kMailto_Cc = 1;
inline constexpr int32_t kMailto_Bcc = 2;
inline constexpr int32_t kMailto_Subject = 3;
inline constexpr int32_t kMailto_Body = 4;
inline constexpr int32_t kMailto_Other = 5;
inline constexpr int32_t kMailto_End = 6;

// A field of a "mailto:" reference: to 0, cc 1, bcc 2, subject 3, body 4,
// another header 5, end 6. `*io_at` moves past the field; the value is
// percent-decoded into `out` (at most `capacity` - 1 bytes, zero-ended).
int32_t TBrowser_BREK_ReadMailto(const char* url, int32_t length, int32_t* io_at, char* out, int32_t capacity);
// A recipient address the host can show: something before and after one '@'.
bool BrekMail_IsAddress(const char* text);
// The length of a cut of at most `limit` bytes that ends on a whole
// Shift_JIS character.
int32_t BrekMail_CutLength(const char* text, int32_t limit);

// The labels of the mail text, in the host's language.
struct TBrekMailLabels {
    const char* fTo;
    const char* fSubject;
    const char* fBody;
};
// Turns a field as read into the host's text, in place within `capacity`
// bytes; false gives up the text.
using TBrekMailFieldProc = bool (*)(char* field, int32_t capacity, void* user);
// The host's text of a "mailto:" reference: the recipients (at most five "to"
// addresses, cut to 50 bytes each, then cc and bcc), the subject (90 bytes)
// and the body (30000 bytes) under the labels; each field passes `convert`
// (nil: as read) first. The text's length (it is zero-ended within
// `capacity`), -1 when it does not fit.
int32_t BrekMail_MakeText(const char* url, int32_t length, const TBrekMailLabels* labels, TBrekMailFieldProc convert,
                          void* user, char* out, int32_t capacity);
// The host's text of a phone link: the label and the number after the
// scheme, up to a '?' when `cutQuery`; -1 for another link or when it does
// not fit.
int32_t BrekLink_TelText(const char* url, int32_t length, bool cutQuery, const char* label, char* out, int32_t capacity);
