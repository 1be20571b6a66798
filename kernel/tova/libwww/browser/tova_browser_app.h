// Browser application: records that modules hang on the browser.
#pragma once

#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_winembed.h"


// ---- Local parameters and parameter holders -----------------------------------------------
// Records that modules hang on the browser, a window or a pane in the
// browser's item tree (tova_browser_cmd.h), without the browser knowing
// their types.
//
// A local parameter's data begins with its id and its tidy procedure (called
// with the data just before the item goes), then the owner's data; it hangs
// under a holder item (the browser's root for them, or a window's or pane's).
using TBrowserLocalParamTidyProc = void (*)(void* data);
struct TBrowserLocalParamHead {
    uintptr_t fId;
    TBrowserLocalParamTidyProc fTidy;
};
// The browser's own holder of local parameters; nil before the browser is set up.
tova_pix TBrowser_LocalParamRoot(TBrowser* browser);
// Replaces a parameter of the same id under the holder by a copy of `data`
// (`size` bytes, beginning with the head); the item, or nil without memory
// (the previous one is gone then).
tova_pix TBrowser_SetLocalParam(TBrowser* browser, const void* data, int32_t size, tova_pix holder);
tova_pix TBrowser_FindLocalParam(TBrowser* browser, uintptr_t id, tova_pix holder);
void TBrowser_RemoveLocalParam(TBrowser* browser, tova_pix item);
void TBrowser_RemoveLocalParams(TBrowser* browser, tova_pix holder);
// A holder of local parameters for a window (or pane) of the browser; nil
// without memory. Deleting it tidies and removes its parameters, then it.
tova_pix TBrowser_NewLocalParamHolder(TBrowser* browser);
void TBrowser_DeleteLocalParamHolder(TBrowser* browser, tova_pix holder);

// A parameter holder is reference counted (0 when made) and holds named
// entries; the last release tidies each entry (its name released, then its
// tidy procedure called) and removes the holder.
using TBrowserHolderParamTidyProc = void (*)(TBrowser* browser, intptr_t value, void* argument);
tova_pix TBrowser_NewParamHolder(TBrowser* browser);
void TBrowser_RetainParamHolder(TBrowser* browser, tova_pix holder);
void TBrowser_ReleaseParamHolder(TBrowser* browser, tova_pix holder);
int32_t TBrowser_ParamHolderCount(TBrowser* browser, tova_pix holder);
// The new entry, nil without memory (the holder then unchanged).
tova_pix TBrowser_AddHolderParam(TBrowser* browser, tova_pix holder, const char* name, int32_t length,
                                 intptr_t value, TBrowserHolderParamTidyProc tidy, void* argument);
tova_pix TBrowser_FindHolderParam(TBrowser* browser, tova_pix holder, const char* name, int32_t length);
intptr_t TBrowser_HolderParamValue(TBrowser* browser, tova_pix entry);
void TBrowser_RemoveHolderParam(TBrowser* browser, tova_pix holder, const char* name, int32_t length);
// The browser's own item tree for small records, with the two roots in it;
// none before it is set up. Setting up is false without memory; the end
// tidies the browser's local parameters and every holder still held.
TTree* TBrowser_ItemTree(TBrowser* browser);
tova_bool TBrowser_InitItems(TBrowser* browser);
void TBrowser_FinalizeItems(TBrowser* browser);
