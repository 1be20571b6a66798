// Browser application: local parameters and parameter holders in the browser's item tree.
#include <cstring>

#include "tova/libtova/string/tova_fixedstring.h"
#include "tova/libwww/browser/tova_browser_app.h"

namespace {

constexpr uint32_t kMemoryFrom_Browser = TOVA_MEMFROM_TBROWSER;

struct HolderEntry {
    TFixedString fName;
    intptr_t fValue;
    TBrowserHolderParamTidyProc fTidy;
    void* fArgument;
};

tova_pix NewChild(TTree* tree, tova_pix parent, int32_t size)
{
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    const tova_pix item = TTree_NewZeroItem(tree, size);
    if (item && parent)
        TTree_ChainChildBefore(tree, parent, tova_pix_nil, item);
    return item;
}

void TidyEntry(TBrowser* browser, TTree* tree, tova_pix entry)
{
    const HolderEntry e = TTree_ReadItem<HolderEntry>(tree, entry);
    if (e.fName)
        (void)TFixedString_Delete(e.fName);
    if (e.fTidy)
        e.fTidy(browser, e.fValue, e.fArgument);
    TTree_Remove(tree, entry);
}

void RemoveHolder(TBrowser* browser, TTree* tree, tova_pix holder)
{
    while (const tova_pix entry = TTree_FirstChild(tree, holder))
        TidyEntry(browser, tree, entry);
    TTree_Remove(tree, holder);
}

}  // namespace

TTree* TBrowser_ItemTree(TBrowser* browser)
{
    return browser && browser->fItemsReady ? &browser->fItems : nullptr;
}

tova_bool TBrowser_InitItems(TBrowser* browser)
{
    {
        TovaMemoryFromScope from(kMemoryFrom_Browser);
        if (!TTree_Initialize(&browser->fItems))
            return tova_false;
    }
    browser->fItemsReady = tova_true;
    TTree* tree = &browser->fItems;
    const tova_pix root = NewChild(tree, tova_pix_nil, 4);
    if (root) {
        TTree_SetRoot(tree, root);
        browser->fLocalParamRoot = NewChild(tree, root, 4);
        browser->fParamHolderRoot = NewChild(tree, root, 4);
    }
    if (!browser->fLocalParamRoot || !browser->fParamHolderRoot) {
        TBrowser_FinalizeItems(browser);
        return tova_false;
    }
    return tova_true;
}

void TBrowser_FinalizeItems(TBrowser* browser)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree)
        return;
    if (browser->fLocalParamRoot)
        TBrowser_RemoveLocalParams(browser, browser->fLocalParamRoot);
    while (browser->fParamHolderRoot && TTree_FirstChild(tree, browser->fParamHolderRoot))
        RemoveHolder(browser, tree, TTree_FirstChild(tree, browser->fParamHolderRoot));
    TTree_Finalize(tree);
    browser->fItemsReady = tova_false;
    browser->fLocalParamRoot = tova_pix_nil;
    browser->fParamHolderRoot = tova_pix_nil;
}

// ---- Local parameters ------------------------------------------------------------------------------

tova_pix TBrowser_LocalParamRoot(TBrowser* browser) { return browser ? browser->fLocalParamRoot : tova_pix_nil; }

tova_pix TBrowser_SetLocalParam(TBrowser* browser, const void* data, int32_t size, tova_pix holder)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !holder || !data || size < static_cast<int32_t>(sizeof(TBrowserLocalParamHead)))
        return tova_pix_nil;
    TBrowserLocalParamHead head;
    std::memcpy(&head, data, sizeof(head));
    if (const tova_pix old = TBrowser_FindLocalParam(browser, head.fId, holder))
        TBrowser_RemoveLocalParam(browser, old);
    TovaMemoryFromScope from(kMemoryFrom_Browser);
    const tova_pix item = TTree_NewZeroItem(tree, size);
    if (!item)
        return tova_pix_nil;
    if (void* at = TTree_LockItem(tree, item)) {
        std::memcpy(at, data, static_cast<size_t>(size));
        TTree_UnlockItem(tree, item);
    }
    TTree_ChainChildBefore(tree, holder, tova_pix_nil, item);
    return item;
}

tova_pix TBrowser_FindLocalParam(TBrowser* browser, uintptr_t id, tova_pix holder)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !holder)
        return tova_pix_nil;
    for (tova_pix item = TTree_FirstChild(tree, holder); item; item = TTree_Next(tree, item))
        if (TTree_ReadItem<TBrowserLocalParamHead>(tree, item).fId == id)
            return item;
    return tova_pix_nil;
}

void TBrowser_RemoveLocalParam(TBrowser* browser, tova_pix item)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !item)
        return;
    if (void* data = TTree_LockItem(tree, item)) {
        TBrowserLocalParamHead head;
        std::memcpy(&head, data, sizeof(head));
        if (head.fTidy)
            head.fTidy(data);
        TTree_UnlockItem(tree, item);
    }
    TTree_Remove(tree, item);
}

void TBrowser_RemoveLocalParams(TBrowser* browser, tova_pix holder)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !holder)
        return;
    for (tova_pix item = TTree_FirstChild(tree, holder); item;) {
        const tova_pix next = TTree_Next(tree, item);
        TBrowser_RemoveLocalParam(browser, item);
        item = next;
    }
}

tova_pix TBrowser_NewLocalParamHolder(TBrowser* browser)
{
    TTree* tree = TBrowser_ItemTree(browser);
    return tree ? NewChild(tree, TTree_Root(tree), 4) : tova_pix_nil;
}

void TBrowser_DeleteLocalParamHolder(TBrowser* browser, tova_pix holder)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !holder)
        return;
    TBrowser_RemoveLocalParams(browser, holder);
    TTree_Remove(tree, holder);
}

// ---- Parameter holders -----------------------------------------------------------------------------

tova_pix TBrowser_NewParamHolder(TBrowser* browser)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !browser->fParamHolderRoot)
        return tova_pix_nil;
    return NewChild(tree, browser->fParamHolderRoot, static_cast<int32_t>(sizeof(int32_t)));
}

void TBrowser_RetainParamHolder(TBrowser* browser, tova_pix holder)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (tree && holder)
        TTree_WriteItem<int32_t>(tree, holder, TTree_ReadItem<int32_t>(tree, holder) + 1);
}

void TBrowser_ReleaseParamHolder(TBrowser* browser, tova_pix holder)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !holder)
        return;
    const int32_t count = TTree_ReadItem<int32_t>(tree, holder);
    TTree_WriteItem<int32_t>(tree, holder, count - 1);
    if (count == 1)
        RemoveHolder(browser, tree, holder);
}

int32_t TBrowser_ParamHolderCount(TBrowser* browser, tova_pix holder)
{
    TTree* tree = TBrowser_ItemTree(browser);
    return tree && holder ? TTree_ReadItem<int32_t>(tree, holder) : 0;
}

tova_pix TBrowser_AddHolderParam(TBrowser* browser, tova_pix holder, const char* name, int32_t length,
                                 intptr_t value, TBrowserHolderParamTidyProc tidy, void* argument)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !holder)
        return tova_pix_nil;
    const TFixedString fixed = FixedString_NewSS(name, length);
    if (!fixed)
        return tova_pix_nil;
    const tova_pix entry = NewChild(tree, holder, static_cast<int32_t>(sizeof(HolderEntry)));
    if (!entry) {
        (void)TFixedString_Delete(fixed);
        return tova_pix_nil;
    }
    TTree_WriteItem(tree, entry, HolderEntry{fixed, value, tidy, argument});
    return entry;
}

tova_pix TBrowser_FindHolderParam(TBrowser* browser, tova_pix holder, const char* name, int32_t length)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (!tree || !holder)
        return tova_pix_nil;
    for (tova_pix entry = TTree_FirstChild(tree, holder); entry; entry = TTree_Next(tree, entry))
        if (TFixedString_IsEqualSS(TTree_ReadItem<HolderEntry>(tree, entry).fName, name, length))
            return entry;
    return tova_pix_nil;
}

intptr_t TBrowser_HolderParamValue(TBrowser* browser, tova_pix entry)
{
    TTree* tree = TBrowser_ItemTree(browser);
    return tree && entry ? TTree_ReadItem<HolderEntry>(tree, entry).fValue : 0;
}

void TBrowser_RemoveHolderParam(TBrowser* browser, tova_pix holder, const char* name, int32_t length)
{
    TTree* tree = TBrowser_ItemTree(browser);
    if (const tova_pix entry = TBrowser_FindHolderParam(browser, holder, name, length))
        TidyEntry(browser, tree, entry);
}

// ---- Request origins ------------------------------------------------------------------------

void TRequestOrigin_Clear(TRequestOrigin* origin) { memset(origin, 0, sizeof(*origin)); }

void TRequestOrigin_Copy(TRequestOrigin* to, const TRequestOrigin* from)
{
    if (from)
        *to = *from;
    else
        TRequestOrigin_Clear(to);
}

void TRequestOrigin_Set(TRequestOrigin* origin, int32_t kind, int32_t value, tova_pix item)
{
    origin->fKind = int16_t(kind);
    origin->fValue = value;
    origin->fItem = item;
    if (origin->fFirstKind == 0) {
        origin->fFirstKind = int16_t(kind);
        origin->fFirstValue = uint32_t(value);
    }
}
