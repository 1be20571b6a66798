// The operator's link rules: which texts are phone numbers a link may dial,
// and which schemes a link may have.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

inline constexpr int32_t TOVA_BREK2_PHONE_MIN_DIGITS = 3;
inline constexpr int32_t TOVA_BREK2_PHONE_MAX_DIGITS = 26;
inline constexpr int32_t TOVA_BREK2_PHONE_LONG_MAX = 128;

// 1 when the text, trimmed, is a phone number: an optional "tel:" (or, with
// `allow_video`, "tel-av:") and a number of 3 to 26 digits that takes the
// whole rest; the long form also allows an extra part, the number and it
// together no more than 128 characters.
tova_bool TBrowser_BREK2_IsPhoneNumber(const char* text, int32_t length, int32_t charset, tova_bool long_form,
                                       tova_bool allow_video);
// 1 for "http", "https", "mailto" and "file" (out 0) and any scheme
// beginning "tel" (out 1); a text without ':' answers `relative_ok`.
tova_bool TBrowser_BREK2_IsLinkScheme(const char* text, int32_t length, tova_bool relative_ok,
                                      tova_bool* out_is_phone);

}  // namespace tova2
