// Phone numbers and link schemes as the handset accepts them in links.
#include "package/brek2/package/tova_brek2_link.h"

#include <initializer_list>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_telno.h"

namespace tova2 {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

tova_bool TBrowser_BREK2_IsPhoneNumber(const char* text, int32_t length, int32_t charset, tova_bool long_form,
                                       tova_bool allow_video)
{
    if (text == nullptr || length <= 0) return tova_false;
    while (length > 0 && IsSpace(*text)) ++text, --length;
    while (length > 0 && IsSpace(text[length - 1])) --length;
    if (tova_ss_iprefix_cs(text, length, "tel:")) {
        text += 4, length -= 4;
    } else if (tova_ss_iprefix_cs(text, length, "tel-av:")) {
        if (!allow_video) return tova_false;
        text += 7, length -= 7;
    }
    TTelNo telno{{text, length}, {}, {}, {}};
    // The scheme is taken above: one the scanner still finds is a second.
    if (length <= 0 || !TelNo_Parse(&telno, charset, 0) || telno.fRest.len != 0 || telno.fPrefix.len != 0)
        return tova_false;
    const int32_t digits = TelNo_CountDigits(telno.fNumber.s, telno.fNumber.len);
    if (digits < TOVA_BREK2_PHONE_MIN_DIGITS || digits > TOVA_BREK2_PHONE_MAX_DIGITS) return tova_false;
    if (!long_form) return telno.fDial.len == 0 ? tova_true : tova_false;
    return telno.fNumber.len + telno.fDial.len <= TOVA_BREK2_PHONE_LONG_MAX ? tova_true : tova_false;
}

tova_bool TBrowser_BREK2_IsLinkScheme(const char* text, int32_t length, tova_bool relative_ok,
                                      tova_bool* out_is_phone)
{
    if (out_is_phone != nullptr) *out_is_phone = tova_false;
    if (text == nullptr || length < 0) return relative_ok;
    int32_t colon = 0;
    while (colon < length && text[colon] != ':') ++colon;
    if (colon >= length) return relative_ok;
    for (const char* scheme : {"http", "https", "mailto", "file"})
        if (tova_ss_istreq_cs(text, colon, scheme)) return tova_true;
    if (tova_ss_iprefix_cs(text, colon, "tel")) {
        if (out_is_phone != nullptr) *out_is_phone = tova_true;
        return tova_true;
    }
    return tova_false;
}

}  // namespace tova2
