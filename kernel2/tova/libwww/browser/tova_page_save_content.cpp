// Saved-page contents: items turned into contents, requests answered from them, history keys.
#include "tova/libwww/browser/tova_page_save_content.h"

#include <algorithm>
#include <cstring>

#include "tova/libtova/memory/tova_memory.h"

namespace tova2 {

namespace {

TPageSaveContent* NewContent(TPageSaveContentClass* klass, int32_t kind)
{
    auto* self = static_cast<TPageSaveContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TPageSaveContent))));
    if (self) {
        self->fClass = klass;
        self->fKind = kind;
    }
    return self;
}

tova_vhandle CopyBytes(tova_vhandle from, int32_t length)
{
    const tova_vhandle to = tova_std_vhandle_alloc(length > 0 ? length : 1);
    if (to && length > 0) {
        std::memcpy(tova_std_vhandle_lock(to), tova_std_vhandle_lock(from), size_t(length));
        tova_std_vhandle_unlock(from);
        tova_std_vhandle_unlock(to);
    }
    return to;
}

// A finished content of the item; its data is taken from an info that owns
// it, copied from one its caller keeps. Nil without memory.
TContent* MakeContent(TPageSaveContent* self, TPageSaveItem* item, bool take)
{
    TContent* content = TContent_New();
    if (!content)
        return nullptr;
    TBrowserContent_MarkSavedPage(content, self);
    TContent_StoreContentType(content, item->fKind, tova_false);
    TContentSpec_StoreURL(content->fSpec, item->fURL);
    TContentCoreSpec* core = content->fSpec->fCore;
    const int32_t body_length = item->fContent ? item->fContentLength : 0;
    core->fContentLength = body_length;
    core->fExpectedLength = item->fDeclaredLength;
    TContentCoreSpec_StoreTime(core, &item->fVisitTime);
    TContentCoreSpec_ChangeFlag(core, item->fCoreFlags, tova_true);
    // The saved pair is put back as it was stored, a time with any kind.
    core->fExpireKind = item->fExpiryKind;
    core->fExpires = item->fExpiryTime;
    TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE, tova_true);
    bool ok = true;
    if (item->fContent) {
        const tova_vhandle body = take ? item->fContent : CopyBytes(item->fContent, item->fContentLength);
        if (take)
            item->fContent = tova_vhandle_nil;
        ok = body != tova_vhandle_nil;
        TContentCoreSpec_StoreBody(core, body, body_length);
    }
    if (ok && item->fHeader) {
        TContentCoreSpec_StoreHeader(core, String_NewTS(item->fHeader));
        ok = TContent_HTTPHeader(content) != tova_vhandle_nil;
        int32_t offset = 0, length = 0;
        TContentSpec_StoreStatus(content->fSpec,
                                 ok ? HTTPStatusLine_Parse(TContent_HTTPHeader(content), &offset, &length) : -1);
    } else {
        TContentSpec_StoreStatus(content->fSpec, -1);
    }
    if (!ok) {
        TContent_Release(content);
        return nullptr;
    }
    return content;
}

// The waiting root pane takes a content of its own over the first item as
// its next document, its request's load bits over the item's. False without
// memory: the pane still waits.
bool CompleteRoot(TPageSaveContent* self, TContent* content)
{
    TContent* own = TBrowserContent_Duplicate(content);
    if (!own)
        return false;
    own->fBy |= self->fPendingFlags & TOVA_CONTENT_LOAD_REQUEST_BITS;
    const int32_t whole = TContent_ContentLength(content);
    const TContentCoreSpec* core = content->fSpec->fCore;
    TContentSpec_ChangeFlag(content->fSpec, TOVA_SPEC_DONE,
                            TContent_CurrentLength(content) == whole &&
                                (core->fExpectedLength == -1 || core->fExpectedLength == whole));
    TBrowserPane* pane = self->fPendingRoot;
    self->fPendingRoot = nullptr;
    TBrowserPane_SetNextDocument(pane, own, self);
    return true;
}

// Turns the items read since the last call into contents.
int32_t MakeContents(TPageSaveContent* self)
{
    TBrowserPageSaveInfo* info = self->fInfo;
    if (!info)
        return TOVA_E_OK;
    // A read info holds the items before its current one; a made one all of them.
    const bool reading = info->fItemsOwned && !(info->fEnded && info->fEndResult == TOVA_E_OK);
    const int32_t ready = reading ? std::min(info->fCtx.fCurItem, info->fItems) : info->fItems;
    if (ready <= self->fMade)
        return TOVA_E_OK;
    if (!self->fContents) {
        self->fContents = static_cast<TContent**>(tova_std_memory_zeroalloc(info->fItems * int32_t(sizeof(TContent*))));
        if (!self->fContents)
            return TOVA_E_NOMEM;
    }
    const bool take = info->fItemsOwned && info == &self->fOwnInfo;
    for (; self->fMade < ready; ++self->fMade) {
        TContent* content = MakeContent(self, &info->fItemArray[self->fMade], take);
        if (!content)
            return TOVA_E_NOMEM;
        self->fContents[self->fMade] = content;
        if (self->fMade == 0 && self->fPendingRoot && !CompleteRoot(self, content)) {
            ++self->fMade;
            return TOVA_E_NOMEM;
        }
    }
    return TOVA_E_OK;
}

}  // namespace

void TPageSaveContentClass_Initialize(TPageSaveContentClass* klass, const TPageSaveProcs* procs)
{
    *klass = {0, nullptr, procs};
}

TPageSaveContent* TPageSaveContent_NewInMemory(TPageSaveContentClass* klass, TBrowserPageSaveInfo* info)
{
    TPageSaveContent* self = NewContent(klass, TOVA_PAGESAVE_CONTENT_IN_MEMORY);
    if (!self)
        return nullptr;
    self->fInfo = info;
    self->fEnded = tova_true;
    if (MakeContents(self) != TOVA_E_OK) {
        TPageSaveContent_Delete(self);
        return nullptr;
    }
    return self;
}

TPageSaveContent* TPageSaveContent_NewByID(TPageSaveContentClass* klass, TFixedString id,
                                          TPageSaveDataIDReader* reader)
{
    TPageSaveContent* self = NewContent(klass, TOVA_PAGESAVE_CONTENT_BY_ID);
    if (!self)
        return nullptr;
    TBrowserPageSaveInfo_InitializeWithProcs(&self->fOwnInfo, klass->fProcs);
    self->fInfo = &self->fOwnInfo;
    self->fDataID = id ? FixedString_NewFS(id) : tova_handle_nil;
    self->fReader = reader;
    return self;
}

void TPageSaveContent_Delete(TPageSaveContent* self)
{
    if (!self)
        return;
    // An item the page still shows outlives the saved page as a content of its own.
    for (int32_t i = 0; i < self->fMade; ++i) {
        TBrowserContent_MarkSavedPage(self->fContents[i], nullptr);
        TContent_Release(self->fContents[i]);
    }
    if (self->fContents)
        tova_std_memory_free(self->fContents);
    if (self->fInfo == &self->fOwnInfo)
        TBrowserPageSaveInfo_Finalize(&self->fOwnInfo);
    if (self->fDataID)
        TFixedString_Delete(self->fDataID);
    tova_std_memory_free(self);
}

int32_t TPageSaveContent_Poll(TPageSaveContent* self)
{
    if (self->fKind == TOVA_PAGESAVE_CONTENT_BY_ID && self->fInfo && !self->fEnded) {
        const int32_t r = self->fReader && self->fReader->fRead
                              ? self->fReader->fRead(self->fReader, self->fDataID, self->fInfo)
                              : TOVA_E_GENERIC;
        self->fResult = r;
        if (self->fInfo->fEnded || (r != TOVA_E_OK && r != TOVA_E_WOULDBLOCK && r != TOVA_E_IOSLEEP))
            self->fEnded = tova_true;
        if (self->fInfo->fEnded && self->fInfo->fEndResult != TOVA_E_OK)
            self->fResult = self->fInfo->fEndResult;
    }
    const int32_t made = MakeContents(self);
    if (made != TOVA_E_OK) {
        self->fEnded = tova_true;
        self->fResult = made;
    }
    if (self->fEnded && self->fInfo == &self->fOwnInfo) {
        TBrowserPageSaveInfo_Finalize(&self->fOwnInfo);
        self->fInfo = nullptr;
    }
    return self->fEnded && self->fResult < 0 && self->fResult != TOVA_E_WOULDBLOCK ? self->fResult : TOVA_E_OK;
}

int32_t TPageSaveContent_OpenRequest(TPageSaveContent* self, const TContentRequest* request, TContent** out)
{
    *out = nullptr;
    if (request && iTBrowserPageSave_IsDataURL(request->fURL))
        return TOVA_E_NOTFOUND;
    for (int32_t i = 0; i < self->fMade; ++i) {
        TContent* content = self->fContents[i];
        if (request && TContent_URL(content) != request->fURL)
            continue;
        // The caller's own content over the item's load, the request's load
        // bits over the item's.
        TContent* own = TBrowserContent_Duplicate(content);
        if (!own)
            return TOVA_E_NOMEM;
        if (request)
            own->fBy = (own->fBy & ~TOVA_CONTENT_LOAD_REQUEST_BITS) | (request->fFlags & TOVA_CONTENT_LOAD_REQUEST_BITS);
        *out = own;
        return TOVA_E_OK;
    }
    if (!self->fEnded)
        return TOVA_E_WOULDBLOCK;
    if (!request || !(self->fClass->fFlags & TOVA_PAGESAVE_CLASS_FETCH_MISSING) ||
        !(request->fFlags & TOVA_CONTENT_LOAD_INCLUSION))
        return TOVA_E_NOTFOUND;
    return TContentRequest_OpenNetwork(request, out) == TOVA_E_OK ? TOVA_E_OK : TOVA_E_NOMEM;
}

int32_t TPageSaveContent_MakeKey(const TPageSaveContent* self, TPageSaveContentKey* out)
{
    *out = {};
    if (self->fKind != TOVA_PAGESAVE_CONTENT_BY_ID)
        return TOVA_E_INVAL;
    *out = {self->fKind, self->fDataID ? FixedString_NewFS(self->fDataID) : tova_handle_nil, self->fReader};
    return TOVA_E_OK;
}

void TPageSaveContentKey_Clear(TPageSaveContentKey* key)
{
    if (key->fDataID)
        TFixedString_Delete(key->fDataID);
    *key = {};
}

tova_bool TPageSaveContentKey_Equal(const TPageSaveContentKey* a, const TPageSaveContentKey* b)
{
    return a->fKind == b->fKind && a->fDataID == b->fDataID && a->fReader == b->fReader;
}

TPageSaveContent* TPageSaveContentKey_Revive(TPageSaveContentClass* klass, const TPageSaveContentKey* key)
{
    return TPageSaveContent_NewByID(klass, key->fDataID, key->fReader);
}

tova_bool TContent_IsSavedPage(const TContent* content)
{
    return TBrowserContent_SavedPage(content) ? tova_true : tova_false;
}

int32_t TBrowser_WindowReadPageSaveInfo(TBrowser* browser, TBrowserWindow* window, TBrowserPageSaveInfo* info)
{
    if (!browser || !browser->fPageSaveClass || !window || window->fViewer || !window->fRootPane || info->fItems < 1)
        return 0;
    const TMIMERegistry* types = browser->fPageSaveProcs ? browser->fPageSaveProcs->fMimeTypes : nullptr;
    if (MIMEInfo_IDFlags(types, info->fItemArray[0].fKind, TOVA_MIMEINFO_FLAG_NO_SAVED_PAGE))
        return 0;
    TPageSaveContent* saved = TPageSaveContent_NewInMemory(browser->fPageSaveClass, info);
    TContent* first = nullptr;
    if (!saved || TPageSaveContent_OpenRequest(saved, nullptr, &first) != TOVA_E_OK) {
        TPageSaveContent_Delete(saved);
        return 0;
    }
    TBrowserPane_SetNextDocument(window->fRootPane, first, saved);
    return 1;
}

int32_t TBrowser_WindowReadSavedPageByID(TBrowser* browser, TBrowserWindow* window, TFixedString id)
{
    TPageSaveContentClass* klass = browser ? browser->fPageSaveClass : nullptr;
    if (!klass || !klass->fReader || !window || window->fViewer || !window->fRootPane ||
        (klass->fReader->fTest && !klass->fReader->fTest(klass->fReader, id)))
        return 0;
    TPageSaveContent* saved = TPageSaveContent_NewByID(klass, id, klass->fReader);
    if (!saved)
        return 0;
    // The first item reaches the pane once a poll has read it.
    TBrowserPane_SetNextDocument(window->fRootPane, nullptr, saved);
    saved->fPendingRoot = window->fRootPane;
    return 1;
}

namespace {

const TPageSaveContent* SavedPageOf(const TBrowserWindow* window)
{
    if (!window || !window->fRootPane || !TContent_IsSavedPage(window->fRootPane->fContent))
        return nullptr;
    return static_cast<const TPageSaveContent*>(TBrowserContent_SavedPage(window->fRootPane->fContent));
}

}  // namespace

int32_t TBrowser_WindowSavedPageType(TBrowser*, const TBrowserWindow* window)
{
    if (!SavedPageOf(window))
        return 0;
    return TContent_By(window->fRootPane->fContent) & (TOVA_CONTENT_LOAD_BACK | TOVA_CONTENT_LOAD_FORWARD) ? 1 : 2;
}

TFixedString TBrowser_WindowSavedPageDataID(TBrowser*, const TBrowserWindow* window)
{
    const TPageSaveContent* saved = SavedPageOf(window);
    return saved && saved->fKind == TOVA_PAGESAVE_CONTENT_BY_ID ? saved->fDataID : tova_handle_nil;
}

}  // namespace tova2
