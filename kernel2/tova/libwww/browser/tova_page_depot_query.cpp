// The small queries of the page's document that the depot offers scripts
// and the host: an element by id, an element's text, the elements with an
// attribute, and an attribute's value.
#include "tova/libwww/browser/tova_page_depot_event.h"

#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/util/tova_www_util.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

namespace {

TPageOutline* OutlineOf(TBrowserPane* pane)
{
    const TDepotDocumentProcs* doc = gTova2DepotDocument;
    return pane && doc && doc->fOutline ? doc->fOutline(pane) : nullptr;
}

int32_t KindOf(TPageOutline* outline, tova_pix item) { return item ? TPageOutline_KindOf(outline, item) : -1; }

bool IsElement(int32_t kind) { return kind == TOVA_OUTLINE_TYPEID_ELEMENT || kind == TOVA_OUTLINE_TYPEID_SIMPLE_ELEMENT; }

// The item after `pix` in document order within `top`'s subtree; none at its end.
tova_pix NextInTree(TTree* tree, tova_pix pix, tova_pix top)
{
    if (const tova_pix child = TTree_FirstChild(tree, pix))
        return child;
    for (; pix && pix != top; pix = TTree_Parent(tree, pix))
        if (const tova_pix next = TTree_Next(tree, pix))
            return next;
    return tova_pix_nil;
}

bool FindAttr(TPageOutline* outline, tova_pix element, const char* name, int32_t length, int32_t* out_offset,
              int32_t* out_length)
{
    return TOutlineItem_FindAttr(outline, element, name, length, -1, cTova_LangAnonymous, out_offset, out_length);
}

TOutlineText ReadText(TPageOutline* outline, tova_pix item)
{
    TOutlineText text{};
    const void* data = TTree_LockItem(&outline->fTree, item);
    tova_mem_copy(&text, data, int32_t(sizeof text));
    TTree_UnlockItem(&outline->fTree, item);
    return text;
}

}  // namespace

tova_pix TPageDepot_ElementById(TBrowserPane* pane, const char* id, int32_t length, TString* out_text)
{
    if (out_text)
        *out_text = tova_vhandle_nil;
    TPageOutline* outline = OutlineOf(pane);
    if (!outline || !outline->fTree.fRootPix || !id)
        return tova_pix_nil;
    const tova_pix root = outline->fTree.fRootPix;
    for (tova_pix pix = TTree_FirstChild(&outline->fTree, root); pix; pix = NextInTree(&outline->fTree, pix, root)) {
        int32_t offset = -1, value_length = 0;
        if (!IsElement(KindOf(outline, pix)) || !FindAttr(outline, pix, "id", 2, &offset, &value_length) || offset < 0)
            continue;
        const char* text = TPageOutline_LockText(outline);
        const bool equal = value_length == length && tova_mem_compare(text + offset, id, length) == 0;
        TPageOutline_UnlockText(outline);
        if (!equal)
            continue;
        if (out_text)
            (void)TPageDepot_ElementText(pane, pix, out_text);
        return pix;
    }
    return tova_pix_nil;
}

tova_bool TPageDepot_ElementText(TBrowserPane* pane, tova_pix element, TString* out_string)
{
    *out_string = tova_vhandle_nil;
    TPageOutline* outline = OutlineOf(pane);
    if (!outline || !element)
        return tova_false;
    int32_t total = 0;
    for (tova_pix pix = TTree_FirstChild(&outline->fTree, element); pix; pix = NextInTree(&outline->fTree, pix, element))
        if (KindOf(outline, pix) == TOVA_OUTLINE_TYPEID_TEXT)
            total += ReadText(outline, pix).fLength;
    char* joined = static_cast<char*>(tova_std_memory_alloc(total + 1));
    if (!joined)
        return tova_false;
    int32_t at = 0;
    const char* text = TPageOutline_LockText(outline);
    for (tova_pix pix = TTree_FirstChild(&outline->fTree, element); pix; pix = NextInTree(&outline->fTree, pix, element)) {
        if (KindOf(outline, pix) != TOVA_OUTLINE_TYPEID_TEXT)
            continue;
        const TOutlineText t = ReadText(outline, pix);
        tova_mem_copy(joined + at, text + t.fOffset, t.fLength);
        at += t.fLength;
    }
    TPageOutline_UnlockText(outline);
    *out_string = String_NewSS(joined, at);
    tova_std_memory_free(joined);
    return *out_string ? tova_true : tova_false;
}

TOutlineNodeList* TPageDepot_ElementsWithAttribute(TBrowserPane* pane, const char* name, int32_t length)
{
    TPageOutline* outline = OutlineOf(pane);
    if (!outline || !outline->fTree.fRootPix)
        return nullptr;
    TOutlineNodeList* list = TOutlineNodeList_New(outline);
    if (!list)
        return nullptr;
    const tova_pix root = outline->fTree.fRootPix;
    for (tova_pix pix = TTree_FirstChild(&outline->fTree, root); pix; pix = NextInTree(&outline->fTree, pix, root)) {
        int32_t offset = -1, value_length = 0;
        if (IsElement(KindOf(outline, pix)) && FindAttr(outline, pix, name, length, &offset, &value_length) &&
            !TOutlineNodeList_Append(list, pix)) {
            TOutlineNodeList_Delete(list);
            return nullptr;
        }
    }
    return list;
}

tova_bool TPageDepot_AttributeText(TBrowserPane* pane, tova_pix element, const char* name, int32_t length,
                                   int32_t mode, TString* out_text)
{
    *out_text = tova_vhandle_nil;
    TPageOutline* outline = OutlineOf(pane);
    int32_t offset = -1, value_length = 0;
    if (!outline || !IsElement(KindOf(outline, element)) || !FindAttr(outline, element, name, length, &offset,
                                                                       &value_length))
        return tova_false;
    if (offset >= 0) {
        const int32_t charset = TBrowserPane_DocCharSet(pane, 1);
        const char* text = TPageOutline_LockText(outline);
        *out_text = WWWUtil_DecodeAttrTS(text + offset, value_length, pane, charset, charset, mode);
        TPageOutline_UnlockText(outline);
    }
    return tova_true;
}

}  // namespace tova2
