// HTML page maker: an attribute of an element of a made page changed.
//
// Before the change the network document learns which of its indexes the
// attribute feeds; after it the page follows: presentational and style
// attributes restyle the element (class and id its whole subtree, for the
// selectors of what lies under it), a link takes its new target, an image
// its new source. A restyle acts on the largest change it finds, and the
// path it took is counted with the page maker's changes.
#include <cstring>
#include <initializer_list>

#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/depot/tova_page_depot_input.h"

#include "tova/libwww/depot/tova_depot_image.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/layout/tova_editor_dynamic.h"
#include "tova/libwww/layout/tova_editor_item.h"
#include "tova/libwww/layout/tova_htmlpmaker.h"
#include "tova/libwww/layout/tova_style_change.h"
#include "tova/libwww/netdoc/tova_html_tables.h"
#include "tova/libwww/netdoc/tova_netdoc.h"

namespace {

// An attribute name held by the change, compared ignoring ASCII case.
class NameText {
public:
    explicit NameText(const TMarkupName* name) : fName(name)
    {
        fLocked = name && TMarkupName_LockString(name, TOVA_MARKUPNAME_ATTR, &fText, &fLength);
    }
    NameText(const NameText&) = delete;
    NameText& operator=(const NameText&) = delete;
    ~NameText()
    {
        if (fLocked)
            TMarkupName_UnlockString(fName, TOVA_MARKUPNAME_ATTR);
    }
    bool Is(const char* lower) const
    {
        if (!fLocked || int32_t(strlen(lower)) != fLength)
            return false;
        for (int32_t i = 0; i < fLength; ++i) {
            const char c = fText[i] >= 'A' && fText[i] <= 'Z' ? char(fText[i] + 32) : fText[i];
            if (c != lower[i])
                return false;
        }
        return true;
    }
    bool IsOneOf(std::initializer_list<const char*> names) const
    {
        for (const char* name : names)
            if (Is(name))
                return true;
        return false;
    }

private:
    const TMarkupName* fName;
    const char* fText = nullptr;
    int32_t fLength = 0;
    bool fLocked = false;
};

int32_t AttrWillChange(TPageMaker*, tova_pix, const TMarkupName* attribute, uint32_t* out_category)
{
    const NameText name(attribute);
    *out_category = name.Is("id")      ? TOVA_OUTLINE_ATTRKIND_ID
                    : name.Is("name")  ? TOVA_OUTLINE_ATTRKIND_NAME
                    : name.Is("class") ? TOVA_OUTLINE_ATTRKIND_CLASS
                    : name.Is("style") ? 8u
                    : name.Is("lang")  ? 16u
                    : name.Is("title") ? 32u
                                       : 0u;
    return TOVA_E_OK;
}

// The element's image use goes and its boxes are made again: the page's
// scan asks for the new source as it does for a new element.
int32_t ReloadImage(THTMLPageMaker* self, tova_pix element, int32_t word)
{
    TPageDepot* depot = self->fLayout ? nullptr : THTMLPageMaker_Depot(self);
    if (const tova_pix use = tova_pix(THTMLPageMaker_ElementWord(self, element, word)); use && depot) {
        TPageDepot_RemovePageImage(depot, use);
        THTMLPageMaker_SetElementWord(self, element, word, 0);
    }
    const int32_t queued = TPageMaker_RequestRestyle(&self->fBase, element, 0);
    return queued == TOVA_E_OK ? THTMLPageMaker_WorkOffChanges(self) : queued;
}

bool IsImageInput(THTMLPageMaker* self, tova_pix element)
{
    int32_t offset = 0, length = 0;
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (!TPageOutline_GetAttribute(outline, element, "type", 4, -1, &offset, &length) || offset < 0)
        return false;
    const char* text = TPageOutline_LockContent(outline) + offset;
    const bool image = WWWUtil_InputTypeID(text, length) == TOVA_PAGEINPUT_IMAGE;
    TPageOutline_UnlockContent(outline);
    return image;
}

int32_t AttrChanged(TPageMaker* base, tova_pix element, const TMarkupName* attribute, const char*, int32_t, int32_t)
{
    THTMLPageMaker* self = HTMLPageMaker_From(base);
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    if (outline == nullptr || (self->fFlag & TOVA_HTMLPMAKER_FAILED))
        return (self->fFlag & TOVA_HTMLPMAKER_FAILED) ? TOVA_E_NOMEM : TOVA_E_OK;
    const NameText name(attribute);
    const int32_t token = TPageOutline_HTMLToken(outline, element);
    if (name.IsOneOf({"class", "id", "cellpadding"}))
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_true);
    if (name.Is("href") && (token == TOVA_HTML_TAG_A || token == TOVA_HTML_TAG_AREA)) {
        if (!THTMLPageMaker_UpdateHref(self, element))
            return TOVA_E_NOMEM;
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_true);
    }
    if (name.Is("src") && token == TOVA_HTML_TAG_IMG)
        return ReloadImage(self, element, 1);
    if (name.Is("src") && token == TOVA_HTML_TAG_INPUT && IsImageInput(self, element))
        return ReloadImage(self, element, 2);
    if (name.IsOneOf({"align", "background", "bgcolor", "bgproperties", "bottommargin", "cellspacing", "clear", "dir",
                      "height", "hspace", "leftmargin", "noshade", "rightmargin", "style", "text", "topmargin",
                      "vspace", "width", "behavior", "direction", "loop", "scrolldelay", "border"}))
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    if (name.IsOneOf({"color", "size"}) && (token == TOVA_HTML_TAG_FONT || token == TOVA_HTML_TAG_HR))
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    if (name.Is("face") && token == TOVA_HTML_TAG_FONT)
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    if (name.Is("type") && (token == TOVA_HTML_TAG_DIR || token == TOVA_HTML_TAG_LI || token == TOVA_HTML_TAG_MENU ||
                            token == TOVA_HTML_TAG_OL || token == TOVA_HTML_TAG_UL))
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    if (name.IsOneOf({"marginheight", "marginwidth"}) && token == TOVA_HTML_TAG_BODY)
        return THTMLPageMaker_ChangeAttributeStyle(self, element, tova_false);
    return TOVA_E_OK;
}

}  // namespace

int32_t THTMLPageMaker_ChangeAttributeStyle(THTMLPageMaker* self, tova_pix element, tova_bool subtree)
{
    TPageOutline* outline = THTMLPageMaker_Outline(self);
    TPageEditor* editor = self->fLayout ? nullptr : THTMLPageMaker_Editor(self);
    if (editor == nullptr || outline == nullptr ||
        !TPageOutline_IsAncestorOf(outline, TPageOutline_Root(outline), element))
        return TOVA_E_OK;
    // Until the page maker has laid the element out, its walk builds the new
    // style itself; a queued change makes it again anyway.
    const tova_pix layout = THTMLPageMaker_LayoutItemOf(self, element);
    if (layout == tova_pix_nil || !THTMLMutateManager_IsEmpty(&self->fMutations))
        return TOVA_E_OK;
    if (TPageOutline_HTMLToken(outline, element) == TOVA_HTML_TAG_BODY) {
        if (!THTMLPageMaker_RestyleBody(self))
            return TOVA_E_NOMEM;
    }
    int32_t level = TOVA_STYLE_CHANGE_NONE;
    uint32_t bits = 0;
    TRect area{};
    if (!THTMLPageMaker_CompareRestyle(self, element, subtree, &level, &bits, &area))
        return TOVA_E_NOMEM;
    const int32_t acted = TPageEditor_ActOnStyleChange(editor, element, layout, level, bits, &area, tova_true);
    if (acted < 0)
        return TOVA_E_NOMEM;
    // A re-make counts where the queue works it off.
    if (acted != TOVA_STYLE_CHANGE_REMAKE)
        ++self->fChangePaths[acted];
    return acted == TOVA_STYLE_CHANGE_REMAKE ? THTMLPageMaker_WorkOffChanges(self) : TOVA_E_OK;
}

void THTMLPageMaker_InstallAttributeSlots(TPageMakerClass* cls)
{
    cls->fAttrWillChange = AttrWillChange;
    cls->fAttrChanged = AttrChanged;
}
