// The oldest handsets' reading of "mailto:" links: the kernel builds the full
// address of a followed link or a submitted form, escapes it so that only the
// separators of its header part stay literal, and the host reads it field by
// field (recipients one address a call, then subject, body and others).
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libtova/string/tova_string.h"

namespace tova2 {

// Kinds of the requests whose target may be a "mailto:" address.
enum : int32_t {
    TOVA_MAILTOLINK_REQUEST_PAGE = 0,
    TOVA_MAILTOLINK_REQUEST_LINK = 28,
    TOVA_MAILTOLINK_REQUEST_FORM = 102,
};
inline constexpr int32_t kMailToLink_MethodGet = 1;
inline constexpr int32_t kMailToLink_MethodPost = 3;
// The content-type code of a page whose addresses are kept as written.
inline constexpr int32_t kMailToLink_PageKeepsEscapes = 7;
inline constexpr int32_t kMailToLink_PageUnknown = -2;

// A link, a form submission or a page request, as far as the mail address
// of its target is concerned.
struct TMailToLinkRequest {
    int32_t fKind;    // TOVA_MAILTOLINK_REQUEST_*
    int32_t fMethod;  // kMailToLink_Method*
    // The link's target, the form's action or the page request's address.
    const char* fAddress;
    int32_t fAddressLength;
    // The link's or form's query data, or the page request's body.
    const char* fData;
    int32_t fDataLength;
    // The content-type code of the page of a page request or a form.
    int32_t fPageCode;
    // A link's page: the codes of its entry table, in order.
    const int32_t* fEntryCodes;
    int32_t fEntryCount;
};

// The content-type code of the page that holds the link or form; for a link
// the first entry coded 0, 7, 10005 or 10006; kMailToLink_PageUnknown else.
int32_t TMailToLink_PageCode(const TMailToLinkRequest* request);
// The unescaped full address: a link's or form's target with "?" and its
// query data (when there is data), or a page request's address directly
// followed by its body for a POST. Nil without memory.
TString TMailToLink_AppendQuery(const TMailToLinkRequest* request);
// "mailto:" and the rest of the address (its first 7 bytes are taken as the
// prefix) with a space as "+", "+" as "%2b", and "?" and "&" kept only
// where they begin a header field ("?" always, "&" once the header part is
// open): "%3f" and "%26" elsewhere. Nil without memory.
TString TMailToLink_Escape(const char* address, int32_t length);
// The escaped address of a request: the target as it stands for a link or
// form whose method is not GET, else the full address; escaped as written
// on pages of code 7, percent-decoded first on others. Nil without memory.
TString TMailToLink_MakeAddress(const TMailToLinkRequest* request);

// Field kinds the iterator gives.
enum : int32_t {
    TOVA_MAILTOLINK_TO = 0,
    TOVA_MAILTOLINK_CC = 1,
    TOVA_MAILTOLINK_BCC = 2,
    TOVA_MAILTOLINK_SUBJECT = 3,
    TOVA_MAILTOLINK_BODY = 4,
    TOVA_MAILTOLINK_OTHER = 5,
    TOVA_MAILTOLINK_END = 6,
};

struct TMailToLinkFields {
    TString fAddress;  // the escaped address, the caller's
    int32_t fOffset;   // 0 before the prefix is checked
    int32_t fListKind;  // the recipient list being read, TOVA_MAILTOLINK_OTHER none
    int32_t fListTaken;  // addresses taken from it
    tova_bool fInHeaders;  // past the "?" that opens the header part
};

void TMailToLinkFields_Initialize(TMailToLinkFields* fields, TString escaped);
// The next value (a new string of the caller's: "+" as a space, percent
// escapes decoded) and its kind; nil with TOVA_MAILTOLINK_END at the end, at
// once for an address without "mailto:", and when memory runs out.
TString TMailToLink_NextField(TMailToLinkFields* fields, int32_t* out_kind);

// Address check bits.
enum : int32_t {
    TOVA_MAILTOLINK_BAD_BYTE = 0x01,  // a byte outside the printable ASCII an address may hold
    TOVA_MAILTOLINK_TOO_LONG = 0x02,  // longer than 50 bytes
    TOVA_MAILTOLINK_NO_AT = 0x04,
};
inline constexpr int32_t kMailToLink_AddressBytes = 50;
int32_t TMailToLink_CheckAddress(const char* address, int32_t length);

}  // namespace tova2
