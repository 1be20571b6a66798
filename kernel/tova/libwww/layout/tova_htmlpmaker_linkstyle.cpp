// HTML page maker: a style link whose rel, media, type or href changed after
// the page was made. The page's sheet list and the depot's page styles
// follow as if the link had been read so from the start: a link that became
// a sheet gets one, one that stopped being a sheet loses it, one whose
// sheet changed gets a new page style in its old one's place. The sheets
// are marked changed, and the page is restyled by the step that follows.
#include <cstring>

#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libtova/clib/tova_clib_cstring.h"
#include "tova/libtova/util/tova_www_url.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/depot/tova_depot_pagestyle.h"
#include "tova/libwww/depot/tova_depot_style.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_htmlpmaker_items.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

using namespace htmlitems;

namespace {

bool Space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// Whether a list of words separated by white space holds the word, ignoring ASCII case.
bool HasWord(const AttrText& list, const char* word)
{
    const int32_t length = int32_t(strlen(word));
    for (int32_t at = 0; at < list.fLength;) {
        while (at < list.fLength && Space(list.fText[at]))
            ++at;
        int32_t end = at;
        while (end < list.fLength && !Space(list.fText[end]))
            ++end;
        if (end - at == length && tova_strnicmp(list.fText + at, word, length) == 0)
            return true;
        at = end;
    }
    return false;
}

// Only a style sheet's own type counts; a missing or unreadable type is one.
bool StyleType(THTMLPageMaker* self, tova_pix link)
{
    const AttrText type(self, link, "type");
    const TMIMEInfo* info = MIMEInfoOf(self);
    int32_t id = -1, charset = -1;
    if (!type.fFound || info == nullptr || !MIMEInfo_ParseContentType(info, type.fText, type.fLength, &id, &charset) ||
        id < 0)
        return true;
    return id == MIMEInfo_IDFindByX(info, "text/css", 8, TOVA_MIMEFIND_NAME);
}

struct LinkSheet {
    bool fSheet = false;
    bool fAlternate = false;
    uint32_t fMedia = 1;
    TURLString fURL = tova_handle_nil;
    TFixedString fTitle = tova_handle_nil;
    ~LinkSheet()
    {
        if (fURL)
            TFixedString_AddRefCount(fURL, -1);
        if (fTitle)
            TFixedString_AddRefCount(fTitle, -1);
    }
};

// How many hrefs the link has: an element keeps one attribute of a name.
int32_t HrefCount(TPageOutline* outline, tova_pix link)
{
    TOutlineAttrIter iter;
    if (!TOutlineAttrIter_Begin(&iter, outline, TPageOutline_AttrListPix(outline, link)))
        return 0;
    int32_t count = 0;
    TOutlineAttr* entry = nullptr;
    const char* value = nullptr;
    int32_t length = 0;
    while (TOutlineAttrIter_Next(&iter, &entry, &value, &length)) {
        const THTMLAttrInfo* info = TOutlineAttr_GetHTMLAttrInfo(entry);
        if (info != nullptr && info->fToken.fID == TOVA_HTML_ATTR_HREF)
            ++count;
    }
    TOutlineAttrIter_End(&iter);
    return count;
}

// What the link's attributes say of its sheet; false without memory.
bool ReadLink(THTMLPageMaker* self, TPageDepot* depot, tova_pix link, LinkSheet* out)
{
    TOVA_ASSERT_MSG(HrefCount(THTMLPageMaker_Outline(self), link) <= 1, "a link with a second href");
    const AttrText rel(self, link, "rel");
    out->fAlternate = rel.fFound && HasWord(rel, "alternate");
    const bool sheet = rel.fFound && HasWord(rel, "stylesheet") && StyleType(self, link);
    const AttrText media(self, link, "media");
    const TPageStyleSheets* sheets = depot->fPane ? depot->fPane->fStyleSheets : nullptr;
    out->fMedia = media.fLength > 0 ? WWWUtil_ParseKeywordSet(media.fText, media.fLength)
                                    : sheets ? sheets->fDefaultMedia : 1u;
    if (const AttrText title(self, link, "title"); title.fFound) {
        out->fTitle = FixedString_NewSS(title.fText, title.fLength);
        if (!out->fTitle)
            return false;
    }
    const AttrText href(self, link, "href");
    const TNetDoc* doc = THTMLPageMaker_NetDoc(self);
    if (sheet && href.fFound && doc) {
        int32_t charset = -1;
        const int32_t made = WWWUtil_MakeURLFromText(&out->fURL, href.fText, href.fLength, doc->fOutline.fCharSet,
                                                     BaseURL(doc), static_cast<const TBrowserPane*>(self->fBase.fPane),
                                                     nullptr, &charset);
        if (made == TOVA_E_NOMEM)
            return false;
        if (made != 0)
            out->fURL = tova_handle_nil;
    }
    out->fSheet = sheet && out->fURL;
    return true;
}

bool InBody(TPageOutline* outline, tova_pix item)
{
    const tova_pix body = TPageOutline_BodyElement(outline);
    return body != tova_pix_nil && TPageOutline_IsAncestorOf(outline, body, item);
}

// The link's record in the page's sheet list follows: made, changed or gone.
// False without memory.
bool FollowSheetList(THTMLPageMaker* self, TPageDepot* depot, tova_pix link, const LinkSheet& sheet)
{
    TPageStyleSheets* sheets = depot->fPane ? depot->fPane->fStyleSheets : nullptr;
    if (sheets == nullptr)
        return true;
    auto* held = reinterpret_cast<TPageStyleInclusion*>(
        THTMLPageMaker_ElementWord(self, link, TOVA_HTML_WORD(uStyleElement.fInclusion)));
    if (!sheet.fSheet) {
        if (held != nullptr) {
            THTMLPageMaker_SetElementWord(self, link, TOVA_HTML_WORD(uStyleElement.fInclusion), 0);
            TPageDepot_RemoveStyleSheet(sheets, held);
        }
        return true;
    }
    uint32_t kind = TOVA_PAGEDEPOT_STYLE_SHEET;
    if (sheet.fAlternate)
        kind |= TOVA_PAGEDEPOT_STYLE_ALTERNATE;
    if (InBody(THTMLPageMaker_Outline(self), link))
        kind |= TOVA_PAGEDEPOT_STYLE_IN_BODY;
    const TURLStringText url(sheet.fURL);
    const AttrText title_text(self, link, "title");
    const char* title = title_text.fFound ? title_text.fText : nullptr;
    const int32_t title_length = title_text.fFound ? title_text.fLength : 0;
    if (held != nullptr)
        return TPageDepot_ChangeStyleLink(sheets, held, url.Text(), url.Length(), sheet.fMedia, title, title_length,
                                          kind) == 0;
    TPageStyleInclusion* made = nullptr;
    if (TPageDepot_AddStyleLink(sheets, uint32_t(link), url.Text(), url.Length(), sheet.fMedia, title, title_length,
                                kind, &made) != 0)
        return false;
    THTMLPageMaker_SetElementWord(self, link, TOVA_HTML_WORD(uStyleElement.fInclusion),
                                  reinterpret_cast<uintptr_t>(made));
    TPageDepot_ChainStyleSheet(sheets, made);
    return true;
}

}  // namespace

int32_t THTMLPageMaker_UpdateLinkStyleSheet(THTMLPageMaker* self, tova_pix link)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (depot == nullptr || outline == nullptr)
        return TOVA_E_OK;
    LinkSheet sheet;
    if (!ReadLink(self, depot, link, &sheet))
        return TOVA_E_NOMEM;
    const tova_pix old = TPageDepot_FindElementStyle(depot, link);
    const bool shown = TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), link);
    if (!sheet.fSheet) {
        if (!FollowSheetList(self, depot, link, sheet))
            return TOVA_E_NOMEM;
        if (old == tova_pix_nil)
            return TOVA_E_OK;
        TPageDepot_DetachPageStyle(depot, old);
        if (shown)
            depot->fStyleFlag |= TOVA_DEPOT_STYLE_SHEETS_CHANGED;
        return TOVA_E_OK;
    }
    // The flags the parser gives a linked sheet.
    const uint32_t flags = sheet.fAlternate ? uint32_t(TOVA_PAGESTYLE_ALTERNATE) : 0u;
    if (old != tova_pix_nil) {
        // Unchanged when only what the depot keeps of its own (source, state bits) differs.
        const uint32_t kept = TPageDepot_ReadPageStyle(depot, old).fPageStyleFlag & ~uint32_t(TOVA_PAGESTYLE_ALTERNATE);
        if (TPageDepot_PageStyleEquals(depot, old, link, sheet.fURL, sheet.fMedia, sheet.fTitle, kept | flags))
            return FollowSheetList(self, depot, link, sheet) ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    // Without memory for the new sheet the link keeps the one it has.
    tova_pix made = tova_pix_nil;
    if (TPageDepot_AddLinkedStyle(depot, link, sheet.fURL, sheet.fMedia, sheet.fTitle, flags, &made) != 0 ||
        made == tova_pix_nil)
        return TOVA_E_OK;
    TPageDepot_ChainLooseStyle(depot, made);
    // The old sheet leaves the page's order before the new one takes its place.
    if (old != tova_pix_nil)
        TPageDepot_DetachPageStyle(depot, old);
    if (shown)
        TPageDepot_PlacePageStyle(depot, made, TPageDepot_FindStyleAfter(depot, outline, link));
    return FollowSheetList(self, depot, link, sheet) ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t THTMLPageMaker_AddScriptStyleElement(THTMLPageMaker* self, tova_pix element)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TPageStyleSheets* sheets = depot && depot->fPane ? depot->fPane->fStyleSheets : nullptr;
    if (depot == nullptr || outline == nullptr || sheets == nullptr ||
        TPageDepot_FindElementStyle(depot, element) != tova_pix_nil || !StyleType(self, element))
        return TOVA_E_OK;
    const AttrText media_text(self, element, "media");
    const uint32_t media =
        media_text.fLength > 0 ? WWWUtil_ParseKeywordSet(media_text.fText, media_text.fLength) : sheets->fDefaultMedia;
    const AttrText title_text(self, element, "title");
    TFixedString title = tova_handle_nil;
    if (title_text.fFound && !(title = FixedString_NewSS(title_text.fText, title_text.fLength)))
        return TOVA_E_NOMEM;
    // Its text may come later: the sheet reads the element's text again when it is parsed.
    TString text = tova_vhandle_nil;
    int32_t result = TPageOutline_GetText(outline, element, &text, 0) == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_OK;
    TPageStyleInclusion* inclusion = nullptr;
    if (result == TOVA_E_OK) {
        const TStringText sheet(text);
        const uint32_t kind = InBody(outline, element) ? uint32_t(TOVA_PAGEDEPOT_STYLE_IN_BODY) : 0u;
        if (TPageDepot_AddStyleElement(sheets, uint32_t(element), text ? sheet.Text() : "", text ? sheet.Length() : 0,
                                       media, title_text.fFound ? title_text.fText : nullptr,
                                       title_text.fFound ? title_text.fLength : 0, kind, &inclusion) != 0)
            result = TOVA_E_NOMEM;
    }
    if (text)
        tova_std_vhandle_free(text);
    tova_pix style = tova_pix_nil;
    if (result == TOVA_E_OK) {
        THTMLPageMaker_SetElementWord(self, element, TOVA_HTML_WORD(uStyleElement.fInclusion),
                                      reinterpret_cast<uintptr_t>(inclusion));
        TPageDepot_ChainStyleSheet(sheets, inclusion);
        result = TPageDepot_AddEmbeddedStyle(depot, element, media, title, 0, &style);
    }
    if (result == TOVA_E_OK && style != tova_pix_nil) {
        TPageDepot_MarkStyleComplete(depot, style);
        depot->fStyleFlag |= TOVA_DEPOT_STYLE_SHEETS_CHANGED;
    }
    if (title)
        TFixedString_AddRefCount(title, -1);
    return result;
}
