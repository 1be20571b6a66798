// Telephone links: "tel:" and "tel-av:" texts taken apart.
#include "tova/libtova/util/tova_telurl.h"

#include "tova/libtova/i18n/tova_i18n_mbtext.h"

// Splits a telephone text by shape and then, unless TOVA_TELURL_ANY_CHARS is set, requires number
// and post-dial part to be ASCII in the given character set. It works on a copy, so a refused text
// leaves the caller's slices unchanged.
tova_bool TelURL_Parse(TTelURL* io_url, int32_t charset, int32_t flags)
{
    TTelURL url = *io_url;
    if (!TelURL_ParseShape(&url))
        return tova_false;
    if (!(flags & TOVA_TELURL_ANY_CHARS) &&
        (!TelURL_IsAsciiText(url.fNumber.s, url.fNumber.len, charset) ||
         !TelURL_IsAsciiText(url.fPostDial.s, url.fPostDial.len, charset)))
        return tova_false;
    *io_url = url;
    return tova_true;
}

struct TTelURLAsciiCheck {
    tova_bool fAscii;
};

// Invalid sequences never reach here: the walk passes over them.
static int32_t TelURL_CheckChar(const TCharSetChar* ch, void* user)
{
    auto* check = static_cast<TTelURLAsciiCheck*>(user);
    // Control characters pass as ASCII. The flag is only ever cleared, so later characters cannot
    // undo a refusal.
    if (ch->fKind != TOVA_CHARKIND_CONTROL && ch->fKind != TOVA_CHARKIND_ASCII) {
        check->fAscii = tova_false;
        return 1;
    }
    return 0;
}

tova_bool TelURL_IsAsciiText(const char* text, int32_t length, int32_t charset)
{
    TTelURLAsciiCheck check{tova_true};
    // Empty text counts as ASCII, which lets a number without a post-dial part through.
    if (text == nullptr || length <= 0)
        return check.fAscii;
    TCharSetScan scan;
    TCharSetScan_Initialize(&scan, text, length, charset);
    CharSet_ForEachChar(&scan, TelURL_CheckChar, &check, tova_false);
    return check.fAscii;
}
