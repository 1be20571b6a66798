// Pane local parameters of the oldest build: records, the pane's two lists
// and the history's chains.
#include "tova/libwww/browser/tova_pane_localparam.h"

#include "tova/libtova/coll/tova_coll_vbag.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_history_pin.h"
#include "tova/libwww/browser/tova_browser_pane.h"

namespace tova2 {

namespace {

// An item of a history chain; it lives in the history's bag.
struct THistoryParamItem {
    tova_pix fNext;
    TPaneLocalParam* fRecord;
};

TBrowser* BrowserOf(const TBrowserPane* pane) { return pane->fClass->fBrowser; }

// The record of a chain item, and the item after it.
TPaneLocalParam* ReadLink(TVarBag* bag, tova_pix pix, tova_pix* out_next)
{
    THistoryPin<THistoryParamItem> link(bag, pix);
    *out_next = link->fNext;
    return link->fRecord;
}

int32_t IdOf(const TPaneLocalParam* record) { return record->fWord & TOVA_PANEPARAM_ID_MASK; }

tova_bool HasList(const TBrowserPane* pane, int32_t list)
{
    return list == TOVA_PANEPARAM_LOADING ? pane->fNextContent != nullptr : pane->fContent != nullptr;
}

TPaneLocalParamItem*& HeadOf(TBrowserPane* pane, int32_t list)
{
    return pane->fParamLists[list == TOVA_PANEPARAM_LOADING ? 1 : 0];
}

TPaneLocalParamItem* TakeItem(TBrowser* browser)
{
    TPaneLocalParamItem* item = browser->fFreeParamItems;
    if (item) {
        browser->fFreeParamItems = item->fNext;
        return item;
    }
    return static_cast<TPaneLocalParamItem*>(tova_std_memory_alloc(int32_t(sizeof(TPaneLocalParamItem))));
}

void GiveItem(TBrowser* browser, TPaneLocalParamItem* item)
{
    item->fRecord = nullptr;
    item->fNext = browser->fFreeParamItems;
    browser->fFreeParamItems = item;
}

// Takes the item out of the list; the record stays the caller's to release.
void Unlink(TBrowserPane* pane, int32_t list, TPaneLocalParamItem* item)
{
    TPaneLocalParamItem** link = &HeadOf(pane, list);
    while (*link && *link != item)
        link = &(*link)->fNext;
    if (*link)
        *link = item->fNext;
    GiveItem(BrowserOf(pane), item);
}

}  // namespace

TPaneLocalParam* TPaneLocalParam_New(int32_t size, int32_t id, TPaneLocalParamTidyProc tidy)
{
    if (size < int32_t(sizeof(TPaneLocalParam)))
        return nullptr;
    auto* record = static_cast<TPaneLocalParam*>(tova_std_memory_alloc(size));
    if (!record)
        return nullptr;
    record->fWord = uint16_t(id & 0x7FFF);
    record->fRefCount = 1;
    record->fTidy = tidy;
    return record;
}

TPaneLocalParam* TPaneLocalParam_AddRef(TPaneLocalParam* record)
{
    TOVA_ASSERT(record->fRefCount < 0xFFFF);
    ++record->fRefCount;
    return record;
}

void TPaneLocalParam_Release(TPaneLocalParam* record)
{
    if (!record)
        return;
    TOVA_ASSERT(record->fRefCount > 0);
    if (--record->fRefCount > 0)
        return;
    if (record->fTidy)
        record->fTidy(record);
    tova_std_memory_free(record);
}

intptr_t TPaneLocalParam_Field(const TPaneLocalParam* record, int32_t selector)
{
    if (selector == TOVA_PANEPARAM_FIELD_ID)
        return IdOf(record);
    if (selector == TOVA_PANEPARAM_FIELD_FLAGS)
        return record->fWord & TOVA_PANEPARAM_FLAG_MASK;
    return reinterpret_cast<intptr_t>(record);
}

TPaneLocalParam* TBrowserPane_GetLocalParam(TBrowserPane* pane, int32_t id, int32_t list,
                                            TPaneLocalParamItem** out_item)
{
    const int32_t wanted = id & TOVA_PANEPARAM_ID_MASK;
    for (TPaneLocalParamItem* item = HeadOf(pane, list); item; item = item->fNext)
        if (IdOf(item->fRecord) == wanted) {
            if (out_item)
                *out_item = item;
            return item->fRecord;
        }
    if (out_item)
        *out_item = nullptr;
    return nullptr;
}

tova_bool TBrowserPane_AddLocalParam(TBrowserPane* pane, TPaneLocalParam* record, int32_t list)
{
    if (!record || !HasList(pane, list))
        return tova_false;
    TPaneLocalParamItem* item = TakeItem(BrowserOf(pane));
    if (!item)
        return tova_false;
    item->fRecord = record;
    item->fNext = nullptr;
    TBrowserPane_DropLocalParam(pane, IdOf(record), list);
    TPaneLocalParamItem** link = &HeadOf(pane, list);
    while (*link)
        link = &(*link)->fNext;
    *link = item;
    return tova_true;
}

void TBrowserPane_DropLocalParam(TBrowserPane* pane, int32_t id, int32_t list)
{
    TPaneLocalParamItem* item = nullptr;
    TPaneLocalParam* record = TBrowserPane_GetLocalParam(pane, id, list, &item);
    if (!record)
        return;
    Unlink(pane, list, item);
    TPaneLocalParam_Release(record);
}

void TBrowserPane_ClearLocalParams(TBrowserPane* pane, int32_t list)
{
    while (TPaneLocalParamItem* item = HeadOf(pane, list)) {
        TPaneLocalParam* record = item->fRecord;
        Unlink(pane, list, item);
        TPaneLocalParam_Release(record);
    }
}

void TBrowserPane_CarryLocalParams(TBrowserPane* pane)
{
    for (TPaneLocalParamItem* item = HeadOf(pane, TOVA_PANEPARAM_CURRENT); item; item = item->fNext) {
        TPaneLocalParam* record = TPaneLocalParam_AddRef(item->fRecord);
        if (!TBrowserPane_AddLocalParam(pane, record, TOVA_PANEPARAM_LOADING)) {
            TPaneLocalParam_Release(record);
            return;
        }
    }
}

tova_pix TBrowserPane_SaveLocalParams(TBrowserPane* pane, TBrowserHistory* history)
{
    TVarBag* bag = &history->fVarBag;
    tova_pix first = tova_pix_nil;
    tova_pix last = tova_pix_nil;
    for (TPaneLocalParamItem* item = HeadOf(pane, TOVA_PANEPARAM_CURRENT); item; item = item->fNext) {
        if (item->fRecord->fWord & TOVA_PANEPARAM_NOT_KEPT)
            continue;
        const tova_pix pix = TVarBag_AddItem(bag, int32_t(sizeof(THistoryParamItem)));
        if (!pix) {
            TBrowserHistory_FreeLocalParams(history, first);
            return tova_pix_nil;
        }
        {
            THistoryPin<THistoryParamItem> link(bag, pix);
            link->fNext = tova_pix_nil;
            link->fRecord = TPaneLocalParam_AddRef(item->fRecord);
        }
        if (last) {
            THistoryPin<THistoryParamItem> previous(bag, last);
            previous->fNext = pix;
        } else {
            first = pix;
        }
        last = pix;
    }
    return first;
}

tova_bool TBrowserHistory_RestoreLocalParams(TBrowserHistory* history, tova_pix pane_node)
{
    TVarBag* bag = &history->fVarBag;
    TBrowserPane* pane = nullptr;
    tova_pix chain = tova_pix_nil;
    {
        THistoryPin<THistoryPaneNode> node(bag, pane_node);
        if (!node)
            return tova_true;
        pane = node->fPane;
        chain = node->fLocalParams;
    }
    while (chain) {
        tova_pix next = tova_pix_nil;
        TPaneLocalParam* record = ReadLink(bag, chain, &next);
        TPaneLocalParam_AddRef(record);
        if (!pane || !TBrowserPane_AddLocalParam(pane, record, TOVA_PANEPARAM_LOADING)) {
            TPaneLocalParam_Release(record);
            return tova_false;
        }
        chain = next;
    }
    return tova_true;
}

void TBrowserHistory_FreeLocalParams(TBrowserHistory* history, tova_pix chain)
{
    TVarBag* bag = &history->fVarBag;
    while (chain) {
        tova_pix next = tova_pix_nil;
        TPaneLocalParam* record = ReadLink(bag, chain, &next);
        TVarBag_RemoveItem(bag, chain);
        TPaneLocalParam_Release(record);
        chain = next;
    }
}

void TBrowser_FreeLocalParamItems(TBrowser* browser)
{
    while (TPaneLocalParamItem* item = browser->fFreeParamItems) {
        browser->fFreeParamItems = item->fNext;
        tova_std_memory_free(item);
    }
}

}  // namespace tova2
