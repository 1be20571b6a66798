// Phone numbers and link schemes as the handset accepts them in links.
#include "package/brek2/package/tova_brek2_link.h"

#include <initializer_list>

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/util/tova_telno.h"
#include "kernel/tova/libtova/util/tova_telurl.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libtova/i18n/tova_i18n.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_fixed_string.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/layout/tova_pmaker_html.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_outline.h"
#include "tova/libwww/netdoc/tova_parser_viewercontent.h"
#include "tova/libwww/netdoc/tova_viewercontent_standin.h"
#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_brek2_dialect.h"

namespace tova2 {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

namespace {

tova_bool IsNumber(const char* text, int32_t length, int32_t charset, tova_bool long_form, tova_bool allow_video,
                   bool older)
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
    const int32_t digits = older ? PkgUtil_CountDialChars(telno.fNumber.s, telno.fNumber.len)
                                 : TelNo_CountDigits(telno.fNumber.s, telno.fNumber.len);
    if (digits < TOVA_BREK2_PHONE_MIN_DIGITS || digits > TOVA_BREK2_PHONE_MAX_DIGITS) return tova_false;
    // A service code ("*" or "#" first) dials only with five more behind it.
    if (older && (telno.fNumber.s[0] == '*' || telno.fNumber.s[0] == '#') &&
        PkgUtil_CountDialChars(telno.fNumber.s + 1, telno.fNumber.len - 1) < TOVA_BREK2_PHONE_MIN_CODE_DIGITS)
        return tova_false;
    if (!long_form) return telno.fDial.len == 0 ? tova_true : tova_false;
    return telno.fNumber.len + telno.fDial.len <= TOVA_BREK2_PHONE_LONG_MAX ? tova_true : tova_false;
}

}  // namespace

tova_bool TBrowser_BREK2_IsPhoneNumber(const char* text, int32_t length, int32_t charset, tova_bool long_form,
                                       tova_bool allow_video)
{
    return IsNumber(text, length, charset, long_form, allow_video, false);
}

tova_bool TBrowser_BREK2_IsTelURL(const char* text, int32_t length, int32_t charset, tova_bool long_form,
                                  tova_bool allow_video)
{
    return IsNumber(text, length, charset, long_form, allow_video, true);
}

int32_t PkgUtil_CountDialChars(const char* text, int32_t length)
{
    int32_t count = 0;
    for (int32_t i = 0; text != nullptr && i < length; ++i)
        count += TelURL_IsDialChar(static_cast<uint8_t>(text[i])) ? 1 : 0;
    return count;
}

tova_bool TBrowser_BREK2_OlderRules(const THTMLPageMaker* maker)
{
    const TBrowserPane* pane = maker ? maker->fPagePane : nullptr;
    const TBrowser* browser = pane && pane->fClass ? pane->fClass->fBrowser : nullptr;
    return browser && browser->fBrek2 && browser->fBrek2->fOlderRules ? tova_true : tova_false;
}

tova_bool TBrowser_BREK2_IsPagePhoneNumber(const THTMLPageMaker* maker, const char* text, int32_t length,
                                           tova_bool long_form, tova_bool allow_video)
{
    const int32_t charset = TBrowser_BREK2_PageCharSet(const_cast<THTMLPageMaker*>(maker));
    return IsNumber(text, length, charset, long_form, allow_video, TBrowser_BREK2_OlderRules(maker) != tova_false);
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

namespace {

constexpr int32_t kXHTMLType = 11;

bool HasAttr(THTMLPageMaker* maker, tova_pix element, const char* name, int32_t* out_offset = nullptr,
             int32_t* out_length = nullptr)
{
    int32_t offset = -1, length = 0;
    const bool found = TOutlineItem_FindAttr(maker->fOutline, element, name, tova_strlen(name), -1,
                                             cTova_LangAnonymous, &offset, &length) != 0;
    if (out_offset) *out_offset = offset;
    if (out_length) *out_length = length;
    return found;
}

}  // namespace

int32_t TBrowser_BREK2_ElementId(THTMLPageMaker* maker, tova_pix pix)
{
    if (!pix || TPageOutline_KindOf(maker->fOutline, pix) != TOVA_OUTLINE_TYPEID_ELEMENT) return -1;
    const int32_t id = TOutlineItem_GetHTMLElementInfo(maker->fOutline, pix)->fToken.fID;
    if (id >= 0) return id;
    // The viewer parser's parts are named from a table of their own.
    TTree* tree = &maker->fOutline->fTree;
    const auto* element = static_cast<const TOutlineElement*>(TTree_LockItem(tree, pix));
    const TToken* entry = TAttrName_Entry(&element->fName);
    int32_t viewer = -1;
    static constexpr const char* kParts[] = {"ViewerRoot", "ViewerSystem", "ViewerUser"};
    for (int32_t i = 0; entry && i < 3; ++i)
        if (entry->fID == TOVA_TOKEN_HTEL_ViewerRoot + i && tova_ss_equal_ss(entry->fName, entry->fLength, kParts[i],
                                                                              tova_strlen(kParts[i])))
            viewer = entry->fID;
    TTree_UnlockItem(tree, pix);
    return viewer;
}

namespace {

int32_t IdOf(THTMLPageMaker* maker, tova_pix pix) { return TBrowser_BREK2_ElementId(maker, pix); }

tova_pix Enclosing(THTMLPageMaker* maker, tova_pix element, int32_t id)
{
    TTree* tree = &maker->fOutline->fTree;
    for (tova_pix up = TTree_Parent(tree, element); up; up = TTree_Parent(tree, up))
        if (IdOf(maker, up) == id) return up;
    return tova_pix_nil;
}

}  // namespace

int32_t TBrowser_BREK2_PartMIMEType(THTMLPageMaker* maker, tova_pix part)
{
    TContent* content = maker->fPagePane ? maker->fPagePane->fContent : nullptr;
    int32_t offset = -1, length = 0;
    if (content == nullptr || !HasAttr(maker, part, cTova_VwrContentIdxAttr.fName, &offset, &length) || offset < 0 ||
        length <= 0 || length > 9)
        return -1;
    const char* text = TPageOutline_LockText(maker->fOutline) + offset;
    int32_t index = 0;
    bool digits = true;
    for (int32_t i = 0; i < length; ++i) {
        digits = digits && text[i] >= '0' && text[i] <= '9';
        index = index * 10 + (text[i] - '0');
    }
    TPageOutline_UnlockText(maker->fOutline);
    return digits ? TViewerContent_GetSetMIMEType(content, index, -1, 0) : -1;
}

namespace {

// Whether the user part holds a card page.
bool IsCardPart(THTMLPageMaker* maker, tova_pix part)
{
    return TBrowser_BREK2_PartMIMEType(maker, part) == TOVA_BREK2_MIME_CARD_PAGE;
}

// A user part of viewer content without a stored base takes only links to
// its own anchors or of the accepted schemes; relative ones in a card page.
bool ViewerPartAllows(THTMLPageMaker* maker, tova_pix element, tova_pix part, bool relative_ok)
{
    if (HasAttr(maker, part, "DUMMY_BASE_URL")) return true;
    int32_t offset = -1, length = 0;
    if (!HasAttr(maker, element, "href", &offset, &length)) return false;
    if (offset < 0 || length <= 0) return relative_ok;
    const char* text = TPageOutline_LockText(maker->fOutline) + offset;
    const bool ok = text[0] == '#' || TBrowser_BREK2_IsLinkScheme(text, length, relative_ok, nullptr);
    TPageOutline_UnlockText(maker->fOutline);
    return ok;
}

}  // namespace

int32_t TBrowser_BREK2_PageCharSet(THTMLPageMaker* maker)
{
    const int32_t charset = maker && maker->fPagePane ? TBrowserPane_DocCharSet(maker->fPagePane, 0) : -1;
    return charset >= 0 ? charset : TOVA_CHARSET_SHIFT_JIS;
}

tova_bool TBrowser_BREK2_CheckLink(THTMLPageMaker* maker, tova_pix element, void*, TURLString url,
                                   tova_bool allow_video)
{
    TOVA_ASSERT(maker != nullptr);
    if (maker == nullptr || !url) return tova_false;
    const TContent* content = maker->fPagePane ? maker->fPagePane->fContent : nullptr;
    const bool long_form = (content && TContent_ContentType(content) == kXHTMLType) || HasAttr(maker, element, "cti");
    if (Enclosing(maker, element, TOVA_TOKEN_HTEL_ViewerSystem)) return tova_true;
    bool relative_ok = false;
    if (const tova_pix part = Enclosing(maker, element, TOVA_TOKEN_HTEL_ViewerUser)) {
        relative_ok = IsCardPart(maker, part);
        if (!ViewerPartAllows(maker, element, part, relative_ok)) return tova_false;
    }

    const int32_t length = TFixedString_Length(url);
    char stack[256];
    char* text = length < int32_t(sizeof stack) ? stack : static_cast<char*>(tova_std_memory_alloc(length + 1));
    // Without memory for a long URL the link is refused, never let through unchecked.
    if (!text) return tova_false;
    tova_format_fixed_string(text, url);
    tova_bool phone = tova_false;
    tova_bool ok = TBrowser_BREK2_IsLinkScheme(text, length, relative_ok ? tova_true : tova_false, &phone);
    if (ok && phone)
        ok = TBrowser_BREK2_IsPagePhoneNumber(maker, text, length, long_form ? tova_true : tova_false, allow_video);
    if (text != stack) tova_std_memory_free(text);
    return ok;
}

tova_bool TBrowser_BREK2_CheckLinkVideo(THTMLPageMaker* maker, tova_pix element, void* locked, TURLString url)
{
    return TBrowser_BREK2_CheckLink(maker, element, locked, url, tova_true);
}

tova_bool TBrowser_BREK2_CheckLinkNoVideo(THTMLPageMaker* maker, tova_pix element, void* locked, TURLString url)
{
    return TBrowser_BREK2_CheckLink(maker, element, locked, url, tova_false);
}

}  // namespace tova2
