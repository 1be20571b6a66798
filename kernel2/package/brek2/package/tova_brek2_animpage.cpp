// The animation parameters between the pane, the generated page and saved
// pages.
#include "package/brek2/package/tova_brek2_animpage.h"

#include "package/brek2/package/tova_brek2_content.h"
#include "package/brek2/package/tova_browser_brek2.h"
#include "tova/libinet/content/tova_content_hub.h"
#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_app.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_content_standin.h"
#include "tova/libwww/browser/tova_page_save.h"
#include "tova/libwww/browser/tova_page_save_content.h"
#include "tova/libwww/layout/tova_pmaker_html.h"
#include "tova/libwww/netdoc/tova_html_elements.h"
#include "tova/libwww/netdoc/tova_outline.h"

namespace tova2 {

namespace {

// Moves a pane's animation parameters into the generated page, into saved pages and back. On
// saving, the root pane's record is serialised into one more item behind the standard ones; on
// loading, the second content is recognised by its URL and leading magic and retyped, which is
// what lets the search by type find it. The record read from it becomes a local parameter of the
// pane, and from there it is written out as children of the page's object. Retyping therefore has
// to run before each search. The pane predicate and the history step also treat panes on saved
// pages specially.
TBrowser* BrowserOfPane(const TBrowserPane* pane)
{
    return pane != nullptr && pane->fClass != nullptr ? pane->fClass->fBrowser : nullptr;
}

// The record's value as the named attribute pair of a new `param` element,
// chained last under the object.
tova_bool AddParam(TPageOutline* outline, tova_pix object, const char* name, const char* value, int32_t length)
{
    // The list belongs to this function until an element has been made with it, so each failure up
    // to then tidies it.
    const tova_pix list = TAttrList_New(outline, 2);
    if (!list) return tova_false;
    if (!TAttrList_AppendHTML(list, outline, HTMLAttributeInfo_Find("name", 4), name, tova_strlen(name)) ||
        !TAttrList_AppendHTML(list, outline, HTMLAttributeInfo_Find("value", 5), value, length)) {
        TAttrList_Tidy(outline, list);
        return tova_false;
    }
    const TElementInfo* info = HTMLElementInfo_Find("param", 5);
    TAttrName element;
    if (!TAttrName_InitKnown(&element, cTova_LangHTML, &info->fToken)) {
        TAttrList_Tidy(outline, list);
        return tova_false;
    }
    const tova_pix pix = TPageOutline_MakeElement(outline, &element, list, -1);
    // Tidied ahead of the check so that the name is released whether or not the element was made.
    TAttrName_Tidy(&element);
    if (!pix) {
        TAttrList_Tidy(outline, list);
        return tova_false;
    }
    // Chaining behind the present last child keeps the children in the order of the calls.
    TTree_ChainChildAfter(&outline->fTree, object, TTree_LastChild(&outline->fTree, object), pix);
    return tova_true;
}

// The content the pane is making or shows.
TContent* PaneContent(const TBrowserPane* pane)
{
    // While a page is opening, fContent is still the one being left, so the next content goes
    // first.
    if (pane == nullptr) return nullptr;
    return pane->fNextContent != nullptr ? pane->fNextContent : pane->fContent;
}

// Returns the first match among the contents made so far, or null. The pointer is borrowed from
// the saved page. The match is by type alone, so a part that was not yet retyped goes unseen.
TContent* FindRecordPart(const TPageSaveContent* saved)
{
    for (int32_t i = 0; i < saved->fMade; ++i) {
        TContent* part = saved->fContents[i];
        if (part != nullptr && part->fSpec != nullptr && part->fSpec->fCore != nullptr &&
            part->fSpec->fCore->fMIMEType == TOVA_BREK2_MIME_ANIM_PARAMS)
            return part;
    }
    return nullptr;
}

}  // namespace

// The copy is shallow: fText still belongs to the stored item. Passing the copy to
// TBrek2AnimParams_Release would free the text under the pane's own record.
tova_bool TBrek2AnimParams_OfPane(TBrowserPane* pane, TBrek2AnimParams* out_record)
{
    TBrowser* browser = BrowserOfPane(pane);
    if (browser == nullptr) return tova_false;
    // The first holder is nil unless a content is being opened. When that content has no record,
    // the search goes on to the pane's present parameters.
    const tova_pix holders[2] = {pane->fNextContent != nullptr ? pane->fNextLocalParams : tova_pix_nil,
                                 pane->fPaneLocalParams};
    for (const tova_pix holder : holders) {
        if (!holder) continue;
        const tova_pix item = TBrowser_LookupLocalParam(browser, TOVA_BREK2_LOCALPARAM_ANIMATION, holder);
        if (!item) continue;
        // Tree items lie on 4-byte bounds: the record is copied out.
        tova_mem_copy(out_record, TBrowser_LocalParamIn(TTree_LockItem(&browser->fLocalParams, item)),
                      int32_t(sizeof(TBrek2AnimParams)));
        TTree_UnlockItem(&browser->fLocalParams, item);
        return tova_true;
    }
    return tova_false;
}

tova_bool TBrowser_BREK2_AddParamChildren(THTMLPageMaker* maker, tova_pix object, void*)
{
    TOVA_ASSERT(maker != nullptr && object);
    if (maker == nullptr || !object) return tova_false;
    TBrek2AnimParams record;
    // Having no record counts as success, so the object simply stays without these children.
    if (!TBrek2AnimParams_OfPane(maker->fPagePane, &record) || record.fText == nullptr) return tova_true;
    for (int32_t k = 0; k < TOVA_BREK2_PARAM_COUNT; ++k) {
        const TBrek2ParamSlice& slice = record.fSlice[k];
        // Only a negative offset means absent. A parameter given with an empty value has a valid
        // offset and length 0 and still gets its child.
        if (slice.fOffset < 0) continue;
        // The values lie end to end in one text without terminators between them, so the length
        // has to go along. On failure the children added before stay under the object.
        if (!AddParam(maker->fOutline, object, kTova2Brek2ParamNames[k], record.fText + slice.fOffset, slice.fLength))
            return tova_false;
    }
    return tova_true;
}

int32_t TBrowser_BREK2_ReadSavedParams(THTMLPageMaker* maker)
{
    TOVA_ASSERT(maker != nullptr);
    TBrowserPane* pane = maker != nullptr ? maker->fPagePane : nullptr;
    const TContent* content = PaneContent(pane);
    if (content == nullptr || TBrowserContent_SavedPage(content) == nullptr) return TOVA_E_NOTFOUND;
    // The saved page comes as a const pointer, but retyping and polling both change it.
    auto* saved = static_cast<TPageSaveContent*>(const_cast<void*>(TBrowserContent_SavedPage(content)));
    (void)TBrowser_BREK2_RetypeSavedContents(saved);
    TContent* part = FindRecordPart(saved);
    // Polls once at most and does not wait. Contents made by the poll still carry their old type,
    // hence the second retyping before the second search.
    if (part == nullptr && !saved->fEnded) {
        // A page read by id may not have come as far as the part yet.
        (void)TPageSaveContent_Poll(saved);
        (void)TBrowser_BREK2_RetypeSavedContents(saved);
        part = FindRecordPart(saved);
    }
    if (part == nullptr) return TOVA_E_NOTFOUND;
    const char* bytes = nullptr;
    int32_t length = 0;
    // The bytes are used only while the body is locked; the read makes its own copy of the text,
    // so the record outlives the unlock.
    if (!TContentCoreSpec_LockBody(part->fSpec->fCore, &bytes, &length)) return TOVA_E_NOTFOUND;
    TBrek2AnimParams record;
    const int32_t read = TBrek2AnimParams_Read(&record, reinterpret_cast<const uint8_t*>(bytes), length);
    TContentCoreSpec_UnlockBody(part->fSpec->fCore);
    // A malformed record is reported like a missing one; only lack of memory stays distinct.
    if (read != TOVA_E_OK) return read == TOVA_E_NOMEM ? TOVA_E_NOMEM : TOVA_E_NOTFOUND;
    // Once stored, the text belongs to the stored record and must not be released here. If storing
    // fails, this function still owns it and frees it below.
    if (TBrowserPane_PutLocalParam(pane, &record.fHead, pane->fNextContent != nullptr ? tova_true : tova_false))
        return TOVA_E_OK;
    TBrek2AnimParams_Release(BrowserOfPane(pane), &record.fHead);
    return TOVA_E_NOMEM;
}

int32_t TBrowser_BREK2_PageSaveLoad(TPageSaveContent* saved, const TContentRequest* request, TContent** out)
{
    TOVA_ASSERT(saved != nullptr && out != nullptr);
    *out = nullptr;
    if (request != nullptr && (request->fFlags & TOVA_BREK2_LOAD_NOT_SAVED)) return TOVA_E_NOTFOUND;
    // The contents are retyped whatever the open returned, since some may have been made by then,
    // and the result of the open is passed on unchanged.
    const int32_t opened = TPageSaveContent_OpenRequest(saved, request, out);
    (void)TBrowser_BREK2_RetypeSavedContents(saved);
    return opened;
}

tova_bool TBrowser_BREK2_PageSaveLoadComplete(TPageSaveContent* saved)
{
    if (saved == nullptr) return tova_false;
    (void)TBrowser_BREK2_RetypeSavedContents(saved);
    // Answers from the search and not from the retyping, which reports 0 for a part that already
    // has its type; a repeated call thus still gives 1.
    return FindRecordPart(saved) != nullptr ? tova_true : tova_false;
}

int32_t TBrowser_BREK2_PanePredicate(TBrowserPane* pane)
{
    TOVA_ASSERT(pane != nullptr);
    TBrowser* browser = BrowserOfPane(pane);
    if (browser == nullptr) return 1;
    // Only the parameters of the pane itself are asked here, not those of a content being opened.
    if (pane->fPaneLocalParams) {
        const tova_pix item =
            TBrowser_LookupLocalParam(browser, TOVA_BREK2_LOCALPARAM_PANE_ANSWER, pane->fPaneLocalParams);
        if (item) {
            TBrek2PaneAnswer answer;
            tova_mem_copy(&answer, TBrowser_LocalParamIn(TTree_LockItem(&browser->fLocalParams, item)),
                          int32_t(sizeof answer));
            TTree_UnlockItem(&browser->fLocalParams, item);
            // The older handsets' pane with an answer of its own never shows its document.
            return browser->fBrek2 && browser->fBrek2->fOlderRules ? 0 : answer.fValue;
        }
    }
    if ((pane->fWindow != nullptr && (pane->fWindow->fWindowFlag & TOVA_BRWIN_FLAG_VIEWER)) ||
        pane->fContent == nullptr || TContent_IsSavedPage(pane->fContent))
        return 1;
    return 0;
}

void TBrowser_BREK2_HistoryUpdate(TBrowserHistory* history, TBrowserPane* pane, const TContentRequest* request)
{
    // The standard step comes first, so the mark set at the end is applied to the history as that
    // step left it.
    TBrowserHistory_StandardUpdate(history, pane, request);
    if (pane->fContent == nullptr || pane->fNextContent == nullptr || !TContent_IsSavedPage(pane->fContent)) return;
    const bool by_id = TBrowser_WindowSavedPageDataID(history->fBrowser, history->fWindow) ? true : false;
    // Either of the two bits is enough to make it a history move.
    const bool history_move = request != nullptr && (request->fFlags & 0x30000u) != 0;
    const bool leaves = !TContent_IsSavedPage(pane->fNextContent) && pane->fNextSavedPage == nullptr;
    // Without a page read by id this is true whatever the move. With one, a history move clears
    // the mark, and a plain move to another saved page keeps it.
    const bool keep = !(by_id && (history_move || leaves));
    TBrowserHistory_MarkPaneNode(history, pane, THISTORYNODE_REPLACE, keep ? tova_true : tova_false);
}

int32_t TBrowser_BREK2_PageSaveMake(TBrowserPageSaveInfo* info, TBrowserWindow* window, uint32_t save_flags)
{
    // A second make drops the items of the first without the finalize hook.
    TBrowser_BREK2_PageSaveFree(info);
    const int32_t made = TBrowserPageSaveInfo_StandardMake(info, window, save_flags);
    if (made != TOVA_E_OK) return made;
    TBrowserPane* root = window->fRootPane;
    const TContent* content = root->fContent;
    TBrek2AnimParams record;
    // Any of these means there is no record to add, and the page is saved with its standard items.
    if (content == nullptr || TContent_ContentType(content) != TOVA_BREK2_MIME_FLASH || info->fItems < 1 ||
        info->fItemsOwned || !TBrek2AnimParams_OfPane(root, &record))
        return TOVA_E_OK;
    uint8_t* bytes = nullptr;
    int32_t length = 0;
    if (!TBrowser_BREK2_SerializeParams(&record, &bytes, &length)) return TOVA_E_NOMEM;
    const tova_vhandle data = tova_std_vhandle_alloc(length);
    // The array is grown only once the data handle exists. If either allocation fails, the info
    // still has its old array and count, and the two temporary blocks are freed.
    auto* grown = data ? static_cast<TPageSaveItem*>(tova_std_memory_realloc(
                             info->fItemArray, (info->fItems + 1) * int32_t(sizeof(TPageSaveItem))))
                       : nullptr;
    if (grown == nullptr) {
        if (data) tova_std_vhandle_free(data);
        tova_std_memory_free(bytes);
        return TOVA_E_NOMEM;
    }
    tova_mem_copy(tova_std_vhandle_lock(data), bytes, length);
    tova_std_vhandle_unlock(data);
    tova_std_memory_free(bytes);
    info->fItemArray = grown;
    // With one standard item the record lands at index 1 and the count becomes 2; index 1 is where
    // the retyping functions look.
    TPageSaveItem& item = grown[info->fItems++];
    // The grown slot holds no valid item yet, so every field is reset before some are filled in.
    item = TPageSaveItem{};
    item.fKind = TOVA_BREK2_MIME_ANIM_PARAMS;
    // Sharing the animation's URL is part of the recognition on loading. The finalize step frees
    // only the data, so the shared URL is not released with this item.
    item.fURL = grown[0].fURL;
    item.fURLLength = grown[0].fURLLength;
    item.fContent = data;
    item.fContentLength = length;
    item.fDeclaredLength = length;
    item.fVisitTime = grown[0].fVisitTime;
    item.fItemFlags = grown[0].fItemFlags;
    return TOVA_E_OK;
}

void TBrowser_BREK2_PageSaveFree(TBrowserPageSaveInfo* info)
{
    if (info == nullptr || info->fItemsOwned || info->fItemArray == nullptr) return;
    for (int32_t i = 0; i < info->fItems; ++i) {
        TPageSaveItem& item = info->fItemArray[i];
        if (item.fKind != TOVA_BREK2_MIME_ANIM_PARAMS || !item.fContent) continue;
        tova_std_vhandle_free(item.fContent);
        // Clearing the handle lets the step run again without freeing twice, as happens when a
        // make follows an earlier one on the same info.
        item.fContent = tova_vhandle_nil;
        item.fContentLength = 0;
    }
}

tova_bool TBrowser_BREK2_RetypeSavedContents(TPageSaveContent* saved)
{
    if (saved == nullptr || saved->fMade < 2 || saved->fContents == nullptr) return tova_false;
    const TContent* animation = saved->fContents[0];
    TContent* part = saved->fContents[1];
    // A part that already has the record type ends here, so calling this after every load step
    // changes nothing further.
    if (animation == nullptr || part == nullptr || TContent_ContentType(animation) != TOVA_BREK2_MIME_FLASH ||
        TContent_ContentType(part) == TOVA_BREK2_MIME_ANIM_PARAMS || TContent_URL(part) != TContent_URL(animation))
        return tova_false;
    const char* bytes = nullptr;
    int32_t length = 0;
    if (!TContentCoreSpec_LockBody(part->fSpec->fCore, &bytes, &length)) return tova_false;
    // The length is tested first, so a body shorter than the magic is not read past its end. The
    // outcome is kept in a flag so that the body is unlocked on both paths.
    const bool magic = length >= TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN &&
                       tova_mem_compare(bytes, TOVA_BREKLCPRMHLD_SRLZ_MAGIC, TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN) == 0;
    TContentCoreSpec_UnlockBody(part->fSpec->fCore);
    if (!magic) return tova_false;
    TContent_StoreContentType(part, TOVA_BREK2_MIME_ANIM_PARAMS, tova_false);
    return tova_true;
}

tova_bool TBrowser_BREK2_RetypeSavedItems(TBrowserPageSaveInfo* info)
{
    if (info == nullptr || info->fItems < 2 || info->fItemArray == nullptr) return tova_false;
    const TPageSaveItem& animation = info->fItemArray[0];
    TPageSaveItem& part = info->fItemArray[1];
    // Both the stated length and the real size of the handle must cover the magic, because the
    // stated one alone does not prove that the bytes are there.
    if (animation.fKind != TOVA_BREK2_MIME_FLASH || !part.fURL || part.fURL != animation.fURL ||
        !part.fContent || part.fContentLength < TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN ||
        tova_std_vhandle_size(part.fContent) < TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN)
        return tova_false;
    const void* data = tova_std_vhandle_lock(part.fContent);
    const bool magic =
        data != nullptr && tova_mem_compare(data, TOVA_BREKLCPRMHLD_SRLZ_MAGIC, TOVA_BREKLCPRMHLD_SRLZ_MAGIC_LEN) == 0;
    tova_std_vhandle_unlock(part.fContent);
    if (!magic) return tova_false;
    // Only the kind changes; the data stays with the item and is read later as a record.
    part.fKind = TOVA_BREK2_MIME_ANIM_PARAMS;
    return tova_true;
}

}  // namespace tova2
