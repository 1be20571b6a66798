// The operator's link rules: which texts are phone numbers a link may dial,
// and which schemes a link may have.
#pragma once

#include "tova/libtova/tova_base.h"

#include "tova/libinet/url/tova_url_string.h"

namespace tova2 {

struct THTMLPageMaker;

inline constexpr int32_t TOVA_BREK2_PHONE_MIN_DIGITS = 3;
inline constexpr int32_t TOVA_BREK2_PHONE_MAX_DIGITS = 26;
inline constexpr int32_t TOVA_BREK2_PHONE_LONG_MAX = 128;

// 1 when the text, trimmed, is a phone number: an optional "tel:" (or, with
// `allow_video`, "tel-av:") and a number of 3 to 26 digits that takes the
// whole rest; the long form also allows an extra part, the number and it
// together no more than 128 characters.
tova_bool TBrowser_BREK2_IsPhoneNumber(const char* text, int32_t length, int32_t charset, tova_bool long_form,
                                       tova_bool allow_video);
// The older handsets' check of the same text: the number's dialable
// characters (`PkgUtil_CountDialChars`) must be 3 to 26, and a number that
// begins with '*' or '#' needs 5 more behind that first character.
tova_bool TBrowser_BREK2_IsTelURL(const char* text, int32_t length, int32_t charset, tova_bool long_form,
                                  tova_bool allow_video);
// The digits, '#' and '*' of a text; a '+' counts for nothing.
int32_t PkgUtil_CountDialChars(const char* text, int32_t length);
inline constexpr int32_t TOVA_BREK2_PHONE_MIN_CODE_DIGITS = 5;
// 1 for "http", "https", "mailto" and "file" (out 0) and any scheme
// beginning "tel" (out 1); a text without ':' answers `relative_ok`.
tova_bool TBrowser_BREK2_IsLinkScheme(const char* text, int32_t length, tova_bool relative_ok,
                                      tova_bool* out_is_phone);

// The character set phone numbers of the page are read in: the document's,
// Shift_JIS before the page has one.
int32_t TBrowser_BREK2_PageCharSet(THTMLPageMaker* maker);

// The element id of an outline item, the viewer parser's parts (108 to 110)
// included; -1 for no element or an unknown one.
int32_t TBrowser_BREK2_ElementId(THTMLPageMaker* maker, tova_pix item);

// The type of the pane's viewer-content item a user part shows (its
// "VwrContentIdx"); -1 when it names none.
int32_t TBrowser_BREK2_PartMIMEType(THTMLPageMaker* maker, tova_pix part);

// The page makers' link check: 1 when the element may be a link to `url`.
// XHTML pages and links with "cti" allow the long phone form; in viewer
// content the viewer's own part links freely, and a user part without a
// stored base needs an `href` that is "#..." or of an accepted scheme; then
// the URL's scheme must be accepted and a phone URL a phone number.
// 1 when the page's browser takes the older handsets' package rules.
tova_bool TBrowser_BREK2_OlderRules(const THTMLPageMaker* maker);
// The phone-number check the page's handset applies (one of the two above).
tova_bool TBrowser_BREK2_IsPagePhoneNumber(const THTMLPageMaker* maker, const char* text, int32_t length,
                                           tova_bool long_form, tova_bool allow_video);

tova_bool TBrowser_BREK2_CheckLink(THTMLPageMaker* maker, tova_pix element, void* locked, TURLString url,
                                   tova_bool allow_video);
// The two variants the set-up chooses between: with "tel-av:" links, and without.
tova_bool TBrowser_BREK2_CheckLinkVideo(THTMLPageMaker* maker, tova_pix element, void* locked, TURLString url);
tova_bool TBrowser_BREK2_CheckLinkNoVideo(THTMLPageMaker* maker, tova_pix element, void* locked, TURLString url);

}  // namespace tova2
