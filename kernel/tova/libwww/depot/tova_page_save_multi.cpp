// Saved-page multi-contents: archive items served as contents, by URL or as
// the page, and contents that wait for items still to come.
#include "tova/libwww/depot/tova_page_save_multi.h"

#include <strings.h>

#include <cstring>

#include "tova/libinet/content/tova_content.h"
#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_contentrequest.h"
#include "tova/libinet/content/tova_contentloadcore.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libssl/tova_ssl_hooks.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/browser/tova_browser_cmd.h"
#include "tova/libwww/browser/tova_browser_history.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_panetree.h"
#include "tova/libwww/browser/tova_browser_window.h"

namespace {

// The cache kind of the content record a saved page's item makes.
constexpr int32_t kPageSave_CacheType = 7;

constexpr uint32_t kBy_NoRefusal = 0x2000u;

TPageSaveMultiContentClass* ClassOf(TMultiContent* multi)
{
    return reinterpret_cast<TPageSaveMultiContentClass*>(multi->fClass);
}

TPageSaveMultiContent* Self(TMultiContent* multi) { return reinterpret_cast<TPageSaveMultiContent*>(multi); }

uint32_t Mode(const TPageSaveMultiContent* self) { return self->fFlags & TOVA_PAGESAVEMC_MODE_MASK; }

// The items the info holds whole so far.
int32_t Complete(const TBrowserPageSaveInfo* info)
{
    return info->fCtx.fCurItem < info->fItems ? info->fCtx.fCurItem : info->fItems;
}

bool Ended(const TBrowserPageSaveInfo* info) { return info->fCtx.fEnded != 0; }

void DropInfo(TPageSaveMultiContent* self)
{
    if (self->fInfo && Mode(self) == TOVA_PAGESAVEMC_MODE_SOURCE) {
        TBrowserPageSaveInfo_Finalize(self->fInfo);
        tova_std_memory_free(self->fInfo);
    }
    self->fInfo = nullptr;
}

// The code of the head's HTTP status line, -1 without one.
int32_t StatusCodeOf(TString header)
{
    TovaLocked<const char, TString> text(header);
    const int32_t length = TString_Length(header);
    const char* at = text.get();
    if (length < 12 || std::strncmp(at, "HTTP/", 5) != 0)
        return -1;
    const char* space = static_cast<const char*>(std::memchr(at, ' ', size_t(length)));
    if (!space || space + 4 > at + length)
        return -1;
    int32_t code = 0;
    for (int32_t i = 1; i <= 3; ++i) {
        if (space[i] < '0' || space[i] > '9')
            return -1;
        code = code * 10 + (space[i] - '0');
    }
    return code;
}

// What the item kept of its response goes into its TContentSpec: when it was sent,
// its cache flags, how long it stays fresh (an item without a time of its
// own must be asked again) and its server chain. A chain that cannot be made
// again fails the item (-6).
int32_t TakeRecord(TContentSpec* spec, const TBrowserPageSaveItem& item)
{
    if (!spec || !spec->fCoreSpec)
        return TOVA_E_OK;
    TContentCoreSpec* core = spec->fCoreSpec;
    // The response's head comes back too: the page's set and type as the
    // server named them, and its status line.
    if (item.fHeader) {
        TString header = tova_vhandle_nil;
        {
            TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENTCORESPEC);
            TovaLocked<const char, TString> text(item.fHeader);
            header = String_NewSS(text.get(), TString_Length(item.fHeader));
        }
        if (!header)
            return TOVA_E_NOMEM;
        if (core->fHeader)
            tova_std_vhandle_free(core->fHeader);
        core->fHeader = header;
        TContentSpec_SetStatusCode(spec, StatusCodeOf(header));
    }
    TContentCoreSpec_SetTime(core, &item.fTime);
    TContentCoreSpec_SetFlag(core, item.fContentFlags & kPageSave_ItemContentFlags, tova_true);
    const bool timed = item.fExpiryKind == TOVA_CONTENT_EXPIRE_TIME;
    TContentCoreSpec_SetExpires(core, timed ? TOVA_CONTENT_EXPIRE_TIME : TOVA_CONTENT_EXPIRE_MUST_REVALIDATE,
                                timed ? &item.fExpiryTime : nullptr);
    if (!item.fCerts)
        return TOVA_E_OK;
    TCertList* certs = CertList_New(1);
    if (!certs || !TCertList_Deserialize(certs, item.fCerts)) {
        TCertList_Delete(certs);
        return TOVA_E_NOMEM;
    }
    TContentCoreSpec_SetCertList(spec->fCoreSpec, certs);
    return TOVA_E_OK;
}

// Writes the item's body into a content waiting for it and completes it.
void CompleteWaiting(TContentSpec* spec, const TBrowserPageSaveItem& item)
{
    const int32_t count = item.fContentLength > 0 ? item.fContentLength : 0;
    bool copied;
    {
        TovaLocked<const char, tova_vhandle> body(item.fContent);
        copied = TContentSpec_WriteWhole(spec, body.get(), count);
    }
    if (!copied) {
        TContentSpec_SetErrorCode(spec, TOVA_E_NOMEM);
        return;
    }
    spec->fCoreSpec->fContentType = item.fType;
    spec->fFlag |= TOVA_CONTENTSPEC_FLAG_TYPE | TOVA_CONTENTSPEC_FLAG_COMPLETE;
}

// The contents waiting for the item get its bytes: the one asked for by its
// URL (for the page, the placeholder when none waits by URL) and those
// asked for by a URL it was first asked by, which the page may name instead.
int32_t ServeWaiting(TPageSaveMultiContent* self, int32_t index, const TBrowserPageSaveItem& item)
{
    TMultiContent* multi = &self->fBase.fBase;
    TAliasURLTable* aliases = &self->fInfo->fAliases;
    int32_t type = TOVA_ALIAS_URL_TYPE_ALL;
    for (TFixedString name = item.fURL; name;
         type = TOVA_ALIAS_URL_TYPE_ALL,
                      name = TAliasURLTable_FindAlias(aliases, item.fURL, name == item.fURL ? tova_handle_nil : name,
                                                      &type)) {
        tova_pix pending = TMultiContent_FindItemByURL(multi, tova_pix_nil, name, tova_true);
        if (!pending && index == 0 && name == item.fURL)
            pending = TMultiContent_PendingPlaceholder(multi);
        TContentSpec* spec = pending ? TMultiContent_ItemSpec(multi, pending) : nullptr;
        if (!spec)
            continue;
        if (!TContentSpec_URL(spec) || TFixedString_Length(TContentSpec_URL(spec)) == 0) {
            const TURLString url = FixedString_NewFS(item.fURL);
            if (url)
                TContentSpec_SetURL(spec, url);
        }
        CompleteWaiting(spec, item);
        const int32_t taken = TakeRecord(spec, item);
        TMultiContent_RemoveItem(multi, pending);
        if (taken != TOVA_E_OK)
            return taken;
    }
    return TOVA_E_OK;
}

// The item answers under its own URL and every URL it was first asked by: a
// content record of its own shares its core with one record per alias.
int32_t Serve(TPageSaveMultiContent* self, int32_t index)
{
    TBrowserPageSaveInfo* info = self->fInfo;
    TBrowserPageSaveItem& item = info->fItem[index];
    if (!item.fURL || !item.fContent)
        return TOVA_E_OK;
    // A content waiting for the item is served from the item's own data first.
    if (const int32_t waiting = ServeWaiting(self, index, item); waiting != TOVA_E_OK)
        return waiting;
    TMultiContent* multi = &self->fBase.fBase;
    TContentClass* klass = multi->fClass->fContentClass;
    // Items the reader made belong to the info and go to the record; items of
    // a made info are the loaded contents' own and are copied.
    int32_t err = TOVA_E_OK;
    TContentSpec* spec = TBrowserPageSaveItem_MakeContentSpec(klass, &item, info->fItemsOwned, &err);
    if (!spec)
        return err;
    int32_t type = TOVA_ALIAS_URL_TYPE_ALL;
    for (TFixedString name = item.fURL; name;
         type = TOVA_ALIAS_URL_TYPE_ALL,
                      name = TAliasURLTable_FindAlias(&info->fAliases, item.fURL,
                                                      name == item.fURL ? tova_handle_nil : name, &type)) {
        TContentSpec* named = name == item.fURL ? spec : ContentSpec_New(klass, nullptr);
        const TURLString url = named && named != spec ? FixedString_NewFS(name) : tova_handle_nil;
        if (named && named != spec) {
            if (!url) {
                TContentSpec_Unref(named, tova_false);
                named = nullptr;
            } else {
                TContentSpec_SetURL(named, url);
                TContentCoreSpec_Unref(named->fCoreSpec);
                named->fCoreSpec = TContentCoreSpec_AddRef(spec->fCoreSpec);
                named->fFlag |= spec->fFlag & 0xFFu;
                named->fStatusCode = spec->fStatusCode;
                named->fProgressStage = spec->fProgressStage;
                TContentSpec_SetCacheType(named, spec->fCacheType);
            }
        }
        const TMultiContentItem data{named};
        if (!named || !TMultiContent_AddItem(multi, &data, int32_t(sizeof(data)), tova_false)) {
            // The item's own record, once listed, belongs to the list.
            if (named)
                TContentSpec_Unref(named, tova_false);
            return TOVA_E_NOMEM;
        }
    }
    return TOVA_E_OK;
}

}  // namespace

TContentSpec* TBrowserPageSaveItem_MakeContentSpec(TContentClass* klass, TBrowserPageSaveItem* item, tova_bool take,
                                                   int32_t* out_err)
{
    TContentSpec* spec = ContentSpec_New(klass, nullptr);
    *out_err = spec ? TBrowserPageSaveItem_FillContentSpec(item, spec, take) : TOVA_E_NOMEM;
    if (*out_err != TOVA_E_OK && spec) {
        TContentSpec_Unref(spec, tova_false);
        spec = nullptr;
    }
    return spec;
}

int32_t TBrowserPageSaveItem_FillContentSpec(TBrowserPageSaveItem* item, TContentSpec* spec, tova_bool take)
{
    TContentCoreSpec* core = spec ? spec->fCoreSpec : nullptr;
    if (!core || !item->fURL)
        return TOVA_E_GENERIC;
    const TURLString url = FixedString_NewFS(item->fURL);
    if (!url)
        return TOVA_E_NOMEM;
    TContentSpec_SetURL(spec, url);
    TContentSpec_SetCacheType(spec, kPageSave_CacheType);
    const int32_t length = item->fContent && item->fContentLength > 0 ? item->fContentLength : 0;
    tova_vhandle body = tova_vhandle_nil;
    if (take) {
        body = item->fContent;
        item->fContent = tova_vhandle_nil;
    } else if (length > 0 && (body = tova_std_vhandle_alloc(length))) {
        TovaLocked<const uint8_t, tova_vhandle> from(item->fContent);
        TovaLocked<uint8_t, tova_vhandle> to(body);
        std::memcpy(to.get(), from.get(), size_t(length));
    }
    if (length > 0 && !body)
        return TOVA_E_NOMEM;
    if (core->fContent)
        tova_std_vhandle_free(core->fContent);
    core->fContent = body;
    TContentCoreSpec_SetCurrentLength(core, length);
    TContentCoreSpec_SetContentLength(core, length);
    core->fEntityLength = item->fEntityLength;
    core->fContentType = item->fType;
    const int32_t record = TakeRecord(spec, *item);
    if (take && item->fHeader && item->fHeaderAllocated) {
        tova_std_vhandle_free(item->fHeader);
        item->fHeader = tova_vhandle_nil;
        item->fHeaderAllocated = tova_false;
    }
    if (record != TOVA_E_OK)
        return record;
    spec->fFlag |= TOVA_CONTENTSPEC_FLAG_COMPLETE | TOVA_CONTENTSPEC_FLAG_DATA | TOVA_CONTENTSPEC_FLAG_TYPE;
    spec->fProgressStage = 7;
    return TOVA_E_OK;
}

namespace {

// A content of the archive's items; a missing one waits while the archive
// still arrives, and once it ended is refused or answered as failed.
int32_t TPageSaveMultiContent_OpenRequest(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    *out_spec = nullptr;
    TPageSaveMultiContent* self = Self(multi);
    const int32_t pumped = TPageSaveMultiContent_Pump(self);
    if (pumped != TOVA_E_OK)
        return pumped;
    if (request) {
        TURLStringText url(request->fURL);
        if (url.Length() >= 5 && strncasecmp(url.Text(), "data:", 5) == 0)
            return TOVA_E_NOTFOUND;
    }
    const tova_pix item = request ? TMultiContent_FindItemByURL(multi, tova_pix_nil, request->fURL, tova_false)
                                  : TMultiContent_NthItem(multi, 0);
    if (TContentSpec* spec = TMultiContent_ItemSpec(multi, item)) {
        TContentSpec_AddRef(spec);
        *out_spec = spec;
        return TOVA_E_OK;
    }
    if (!self->fInfo) {
        if (!request)
            return TOVA_E_GENERIC;
        if (PageSaveMultiContentClass_Refuse(ClassOf(multi), request))
            return TOVA_E_NOTFOUND;
        *out_spec = ContentSpec_NewFailed(multi->fClass->fContentClass, request);
        return *out_spec ? TOVA_E_OK : TOVA_E_NOMEM;
    }
    // Still arriving: the content waits for its item.
    if (!request) {
        const tova_pix placeholder = TMultiContent_MakePendingPlaceholder(multi);
        TContentSpec* spec = TMultiContent_ItemSpec(multi, placeholder);
        if (!spec)
            return TOVA_E_NOMEM;
        TContentSpec_AddRef(spec);
        *out_spec = spec;
        return TOVA_E_OK;
    }
    if (const tova_pix waiting = TMultiContent_FindItemByURL(multi, tova_pix_nil, request->fURL, tova_true)) {
        TContentSpec* spec = TMultiContent_ItemSpec(multi, waiting);
        TContentSpec_AddRef(spec);
        *out_spec = spec;
        return TOVA_E_OK;
    }
    TContentSpec* spec = nullptr;
    const int32_t made = TMultiContent_NewPendingSpec(multi, request, &spec);
    if (made != TOVA_E_OK)
        return made;
    const TMultiContentItem data{spec};
    if (!TMultiContent_AddItem(multi, &data, int32_t(sizeof(data)), tova_true)) {
        TContentSpec_Unref(spec, tova_false);
        return TOVA_E_NOMEM;
    }
    TContentSpec_AddRef(spec);
    *out_spec = spec;
    return TOVA_E_OK;
}

// A content of this multi-content asks how far it is.
int32_t TPageSaveMultiContent_Progress(TMultiContent* multi, TContentSpec* spec)
{
    TPageSaveMultiContent* self = Self(multi);
    const int32_t pumped = TPageSaveMultiContent_Pump(self);
    if (pumped != TOVA_E_OK)
        return pumped;
    if ((spec->fFlag & TOVA_CONTENTSPEC_FLAG_COMPLETE) ||
        TMultiContent_FindItemBySpec(multi, tova_pix_nil, spec, tova_false))
        return TOVA_E_OK;
    return self->fInfo ? TOVA_E_WOULDBLOCK : TOVA_E_NOTFOUND;
}

void TPageSaveMultiContent_Tidy(TMultiContent* multi)
{
    DropInfo(Self(multi));
    TMultiContent_Tidy(multi);
}

}  // namespace

namespace {

struct TPageSaveKey {
    TMultiContentReviver fBase;
    int32_t fKind;
    int32_t fDataID;
    TPageSaveSource* fSource;
};

// A zeroed record counted to the content layer's memory; nil when memory runs out.
template <typename T>
T* NewZeroed()
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    return static_cast<T*>(tova_std_memory_zeroalloc(int32_t(sizeof(T))));
}

}  // namespace

int32_t PageSaveMultiContentKey_New(TPageSaveMultiContentClass* klass, int32_t kind, int32_t dataID,
                                    TPageSaveSource* source, TMultiContentReviver** out_key)
{
    *out_key = nullptr;
    if (kind != TOVA_PAGESAVEMC_KEY_SOURCE)
        return TOVA_E_INVAL;
    auto* key = NewZeroed<TPageSaveKey>();
    if (!key)
        return TOVA_E_NOMEM;
    TMultiContentReviver_Initialize(&key->fBase, &klass->fReviverClass);
    key->fKind = kind;
    key->fDataID = dataID;
    key->fSource = source;
    *out_key = &key->fBase;
    return TOVA_E_OK;
}

int32_t PageSaveMultiContentKey_FromMultiContent(TMultiContentReviverClass* klass, TMultiContent* multi,
                                                 TMultiContentReviver** out_key)
{
    *out_key = nullptr;
    const TPageSaveMultiContent* self = Self(multi);
    if (Mode(self) != TOVA_PAGESAVEMC_MODE_SOURCE)
        return TOVA_E_INVAL;
    return PageSaveMultiContentKey_New(reinterpret_cast<TPageSaveMultiContentClass*>(klass->fMultiContentClass),
                                       TOVA_PAGESAVEMC_KEY_SOURCE, self->fDataID, self->fSource, out_key);
}

tova_bool PageSaveMultiContentKey_Equal(const TMultiContentReviver* a, const TMultiContentReviver* b)
{
    const auto* x = reinterpret_cast<const TPageSaveKey*>(a);
    const auto* y = reinterpret_cast<const TPageSaveKey*>(b);
    return x->fKind == TOVA_PAGESAVEMC_KEY_SOURCE && y->fKind == TOVA_PAGESAVEMC_KEY_SOURCE &&
                   x->fDataID == y->fDataID && x->fSource == y->fSource
               ? tova_true
               : tova_false;
}

int32_t PageSaveMultiContentKey_NewMultiContent(TMultiContentReviver* key, TMultiContent** out_multi)
{
    *out_multi = nullptr;
    const auto* self = reinterpret_cast<const TPageSaveKey*>(key);
    if (self->fKind != TOVA_PAGESAVEMC_KEY_SOURCE)
        return TOVA_E_INVAL;
    auto* klass = reinterpret_cast<TPageSaveMultiContentClass*>(key->fClass->fMultiContentClass);
    // The page of the key's own source, whichever source the class has now.
    TPageSaveMultiContent* multi =
        iPageSaveMultiContent_New(klass, TOVA_PAGESAVEMC_MODE_SOURCE, nullptr, self->fDataID, self->fSource);
    if (!multi)
        return TOVA_E_NOMEM;
    *out_multi = &multi->fBase.fBase;
    return TOVA_E_OK;
}

TMultiContentReviver* PageSaveReviver_New(TBrowser* browser, int32_t dataID)
{
    TPageSaveMultiContentClass* klass = browser ? &browser->fPageSaveContentClass : nullptr;
    TMultiContentReviver* key = nullptr;
    if (klass && klass->fSource)
        (void)PageSaveMultiContentKey_New(klass, TOVA_PAGESAVEMC_KEY_SOURCE, dataID, klass->fSource, &key);
    return key;
}

void PageSaveMultiContentClass_Initialize(TPageSaveMultiContentClass* klass, TContentClass* content_class, TTree* tree,
                                          TContentChannelClass* channel_class)
{
    UserContent_Initialize(&klass->fBase, content_class, tree, channel_class);
    MultiContentReviverClass_Initialize(&klass->fReviverClass, &klass->fBase.fBase);
    klass->fReviverClass.fNew = PageSaveMultiContentKey_FromMultiContent;
    klass->fReviverClass.fEquals = PageSaveMultiContentKey_Equal;
    klass->fReviverClass.fRevive = PageSaveMultiContentKey_NewMultiContent;
    klass->fBase.fBase.fReviverClass = &klass->fReviverClass;
    // Its contents are a saved page's: the history and the window's queries know them by that kind.
    klass->fBase.fBase.fType = TOVA_MULTICONTENT_SAVEDPAGE;
    klass->fBase.fBase.fOpenProc = TPageSaveMultiContent_OpenRequest;
    klass->fBase.fBase.fQueryProc = TPageSaveMultiContent_Progress;
    klass->fBase.fBase.fTidyProc = TPageSaveMultiContent_Tidy;
    klass->fFlags = 0;
    klass->fSource = nullptr;
    klass->fProcs = nullptr;
}

void PageSaveMultiContentClass_Finalize(TPageSaveMultiContentClass* klass) { UserContent_Finalize(&klass->fBase); }

tova_bool PageSaveMultiContentClass_Refuse(const TPageSaveMultiContentClass* klass, const TContentRequest* request)
{
    return !(klass->fFlags & TOVA_PAGESAVEMC_FLAG_FAIL_MISSING) || (TContentRequest_By(request) & kBy_NoRefusal)
               ? tova_true
               : tova_false;
}

TPageSaveMultiContent* PageSaveMultiContent_New(TPageSaveMultiContentClass* klass, uint32_t mode,
                                                TBrowserPageSaveInfo* info, int32_t dataID)
{
    return iPageSaveMultiContent_New(klass, mode, info, dataID, klass->fSource);
}

TPageSaveMultiContent* iPageSaveMultiContent_New(TPageSaveMultiContentClass* klass, uint32_t mode,
                                                 TBrowserPageSaveInfo* info, int32_t dataID, TPageSaveSource* source)
{
    if ((mode != TOVA_PAGESAVEMC_MODE_INFO || !info) && (mode != TOVA_PAGESAVEMC_MODE_SOURCE || !source))
        return nullptr;
    auto* self = NewZeroed<TPageSaveMultiContent>();
    if (!self)
        return nullptr;
    if (!TMultiContent_Initialize(&self->fBase.fBase, &klass->fBase.fBase)) {
        tova_std_memory_free(self);
        return nullptr;
    }
    self->fBase.fRootItem = tova_pix_nil;
    self->fFlags = (klass->fFlags & ~TOVA_PAGESAVEMC_MODE_MASK) | mode;
    self->fDataID = mode == TOVA_PAGESAVEMC_MODE_SOURCE ? dataID : 0;
    self->fSource = mode == TOVA_PAGESAVEMC_MODE_SOURCE ? source : nullptr;
    if (mode == TOVA_PAGESAVEMC_MODE_SOURCE) {
        TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
        info = static_cast<TBrowserPageSaveInfo*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBrowserPageSaveInfo))));
        if (!info) {
            TMultiContent_Delete(&self->fBase.fBase);
            return nullptr;
        }
        TBrowserPageSaveInfo_InitializeWithProcs(info, klass->fProcs);
    }
    self->fInfo = info;
    // The caller's info is borrowed for this call only: what it holds whole now is taken, then it is let go.
    if (mode == TOVA_PAGESAVEMC_MODE_INFO) {
        const int32_t pumped = TPageSaveMultiContent_Pump(self);
        self->fInfo = nullptr;
        if (pumped != TOVA_E_OK) {
            TMultiContent_Delete(&self->fBase.fBase);
            return nullptr;
        }
    }
    return self;
}

namespace {

// The pump, with the source's answer to its read (0 when it did not read).
int32_t PumpRead(TPageSaveMultiContent* self, int32_t* out_read)
{
    *out_read = TOVA_E_OK;
    TBrowserPageSaveInfo* info = self->fInfo;
    if (!info)
        return TOVA_E_OK;
    if (Mode(self) == TOVA_PAGESAVEMC_MODE_SOURCE && !Ended(info)) {
        *out_read = self->fSource->fRead(self->fSource, self->fDataID, info);
        if (*out_read != TOVA_E_OK && *out_read != TOVA_E_WOULDBLOCK && *out_read != TOVA_E_IOSLEEP)
            return *out_read;
    }
    const int32_t complete = Complete(info);
    for (; self->fNextItem < complete; ++self->fNextItem) {
        const int32_t served = Serve(self, self->fNextItem);
        if (served != TOVA_E_OK)
            return served;
    }
    if (Ended(info))
        DropInfo(self);
    return TOVA_E_OK;
}

}  // namespace

int32_t TPageSaveMultiContent_Pump(TPageSaveMultiContent* self)
{
    int32_t read = TOVA_E_OK;
    return PumpRead(self, &read);
}

TPageSaveMultiContent* TPageSaveMultiContent_Of(const TContent* content)
{
    TMultiContent* multi = content ? TContent_MultiContent(content) : nullptr;
    return multi && multi->fClass->fOpenProc == TPageSaveMultiContent_OpenRequest ? Self(multi) : nullptr;
}

tova_bool TBrowser_WindowShowSavedPage(TBrowser* browser, TBrowserWindow* window, TPageSaveMultiContent* multi)
{
    // No item and no request: the first item, the page (or the content waiting for it).
    TContent* opened = nullptr;
    const bool shown = TMultiContent_OpenContent(&multi->fBase.fBase, nullptr, tova_pix_nil, &opened) == TOVA_E_OK &&
                       opened;
    // The window's content holds the saved page now.
    TMultiContent_Delete(&multi->fBase.fBase);
    if (!shown)
        return tova_false;
    // The page read back becomes a step of the window's history under its
    // own URL once it is shown.
    (void)TBrowserHistory_RecordCurrent(&window->fHistory);
    TBrowserPane_SetContent(&window->fRootPane, opened);
    window->fRootPane.fHistoryStepContent = opened;
    TBrowser_WakeUpApplication(browser);
    return tova_true;
}

tova_bool TBrowser_WindowReadSavedPageByID(TBrowser* browser, TBrowserWindow* window, int32_t dataID)
{
    TPageSaveMultiContentClass* klass = browser ? &browser->fPageSaveContentClass : nullptr;
    TPageSaveSource* source = klass ? klass->fSource : nullptr;
    if (!window || (window->fWindowFlags & TOVA_WINDOW_FLAG_VIEWER) || !source ||
        (source->fExists && !source->fExists(source, dataID)))
        return tova_false;
    TPageSaveMultiContent* multi = PageSaveMultiContent_New(klass, TOVA_PAGESAVEMC_MODE_SOURCE, nullptr, dataID);
    if (!multi)
        return tova_false;
    // The page's own item names the window's history step: it is read now
    // while the source has more at once and moves on, the rest as the page asks.
    for (int32_t read = TOVA_E_WOULDBLOCK; read == TOVA_E_WOULDBLOCK && multi->fInfo && Complete(multi->fInfo) < 1;) {
        const int32_t offset = multi->fInfo->fCtx.fCurrentOffset;
        if (PumpRead(multi, &read) != TOVA_E_OK || (multi->fInfo && multi->fInfo->fCtx.fCurrentOffset == offset))
            break;
    }
    return TBrowser_WindowShowSavedPage(browser, window, multi);
}

int32_t TBrowser_WindowSavedPageDataID(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    const TPageSaveMultiContent* multi = window ? TPageSaveMultiContent_Of(window->fRootPane.fPageContent) : nullptr;
    return multi && Mode(multi) == TOVA_PAGESAVEMC_MODE_SOURCE ? multi->fDataID : 0;
}

void TBrowser_WindowHistoryClearBySavedPageDataID(TBrowser* browser, TBrowserWindow* window, int32_t dataID)
{
    if (browser && window && browser->fPageSaveContentClass.fSource)
        TBrowserHistory_DropMultiContent(&window->fHistory, dataID);
}
