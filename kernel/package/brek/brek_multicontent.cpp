// Operator multi-contents and the built-in error pages.
#include "package/brek/brek_multicontent.h"

#include <cstring>

#include "generation.h"
#include "package/brek/tova_browser_brek.h"
#include "package/brek/tova_browser_brek2.h"
#include "tova/libinet/content/tova_content.h"
#include "tova/libwww/browser/tova_browser.h"
#include "tova/libwww/depot/tova_page_depot.h"
#include "tova/libwww/browser/tova_browser_pkgutil.h"
#include "tova/libwww/browser/tova_browser_winframe.h"

namespace {

// A request within the multi-content that only the multi-content may answer.
constexpr uint32_t kRequest_WithinOnly = 0x80000;
// Marks a content request record that an error page serves, so that the
// page's loads are not taken for the network's.
constexpr uint32_t kCoreSpec_ErrorPage = 0x200;
// Request record flag bits of the failed content that the error page does not take.
constexpr uint32_t kSpec_StatusBits = 0x9F;
constexpr char kRootURL[] = "http://";
constexpr int32_t kTextHTML = TOVA_MIMEID_TEXT_HTML;

// The cast holds only while the TMultiContent base stands at the very start of the
// TBK2MultiContent record.
TBK2MultiContent* Self(TMultiContent* multi) { return reinterpret_cast<TBK2MultiContent*>(multi); }

// Says whether this multi-content's kind is taken. For the brek2 generation the decision is left
// to TMultiContentBREK2_Accept, with an error page's index as the sub-kind and 0 for everything
// else. Otherwise a params multi-content always passes, and an error page passes with an index of
// 1 to 3, so index 0 is refused although the table has a slot for it.
int32_t Check(TMultiContent* multi, TContentSpec*)
{
    TBK2MultiContent* self = Self(multi);
    if (Kernel_Generation().fOperatorPackageBrek2) {
        const bool page = self->fKind == kBK2MultiContent_ErrorPage && self->fData;
        return TMultiContentBREK2_Accept(self->fKind,
                                         page ? static_cast<const TBK2ErrorPageInfo*>(self->fData)->fIndex : 0);
    }
    if (self->fKind == kBK2MultiContent_Params)
        return TOVA_E_OK;
    if (self->fKind == kBK2MultiContent_ErrorPage && self->fData) {
        const int32_t index = static_cast<const TBK2ErrorPageInfo*>(self->fData)->fIndex;
        if (index >= 1 && index <= 3)
            return TOVA_E_OK;
    }
    return TOVA_E_INVAL;
}

// Open calls this for items it finds and for the failed records it makes, so both carry the mark.
// Other kinds and a record without a core part are left alone.
void MarkErrorPage(TBK2MultiContent* self, TContentSpec* spec)
{
    // The brek2 handsets leave an error page's contents unmarked.
    if (Kernel_Generation().fOperatorPackageBrek2)
        return;
    if (self->fKind == kBK2MultiContent_ErrorPage && spec && spec->fCoreSpec)
        spec->fCoreSpec->fFlag |= kCoreSpec_ErrorPage;
}

// Finds the request record for a URL inside the multi-content. Without a request it gives the root
// item, or the first item when no root was set. On success `*out_spec` carries a reference that
// belongs to the caller.
int32_t Open(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec)
{
    TBK2MultiContent* self = Self(multi);
    // Only requests made by inclusion are answered here, and those marked within-only just by the
    // assembled kind.
    if (request && (!(request->fFlag & TOVA_CONTENT_BY_INCLUSION) ||
                    ((request->fFlag & kRequest_WithinOnly) && self->fKind != kBK2MultiContent_Assembled)))
        return TOVA_E_NOTFOUND;
    // This kind holds object parameters in `fData`, not documents to open.
    if (self->fKind == kBK2MultiContent_Params)
        return TOVA_E_NOTFOUND;
    tova_pix item = tova_pix_nil;
    if (request)
        item = TMultiContent_FindItemByURL(multi, tova_pix_nil, request->fURL, tova_false);
    else
        item = self->fBase.fRootItem ? self->fBase.fRootItem : TMultiContent_NthItem(multi, 0);
    if (TContentSpec* spec = TMultiContent_ItemSpec(multi, item)) {
        // The item keeps its own reference; this one goes out with `*out_spec`.
        TContentSpec_AddRef(spec);
        MarkErrorPage(self, spec);
        *out_spec = spec;
        return TOVA_E_OK;
    }
    // Without a request there is no URL to build a failed record from, so an empty multi-content
    // ends here.
    if (!request)
        return TOVA_E_GENERIC;
    // For a within-only request the assembled kind reports a missing part as not found, instead of
    // handing out a failed record.
    if (self->fKind == kBK2MultiContent_Assembled && (request->fFlag & kRequest_WithinOnly))
        return TOVA_E_NOTFOUND;
    TContentClass* content_class = multi->fClass->fContentClass;
    // A failed record is made only for a URL that some channel of the content class handles; for
    // others the call itself fails.
    if (!TContentClass_FindChannel(content_class, request->fURL, request->fScheme))
        return TOVA_E_GENERIC;
    // What the page names and does not hold fails at once: it is never fetched.
    TContentSpec* failed = ContentSpec_NewFailed(content_class, request);
    if (!failed)
        return TOVA_E_NOMEM;
    MarkErrorPage(self, failed);
    *out_spec = failed;
    return TOVA_E_OK;
}

// The class's tidy procedure. What `fData` points to depends on the kind: a parameter table has
// its own delete routine, while an error page's info is one plain block. A new kind that owns data
// needs its own branch here. The data goes first, then the common part is tidied.
void Destroy(TMultiContent* multi)
{
    TBK2MultiContent* self = Self(multi);
    if (self->fKind == kBK2MultiContent_Params && self->fData)
        TObjectParams_Delete(static_cast<TObjectParams*>(self->fData));
    else if (self->fKind == kBK2MultiContent_ErrorPage && self->fData)
        tova_std_memory_free(self->fData);
    self->fData = nullptr;
    TMultiContent_Tidy(multi);
}

// The item that already has the URL, else a new one holding one placeholder
// byte until its request record is put in.
tova_pix ItemFor(TBK2MultiContent* self, const char* url, int32_t length)
{
    const tova_pix found = TUserContent_FindItemByURL(&self->fBase, url, length);
    if (found)
        return found;
    static constexpr char kPlaceholder = 0;
    return TUserContent_AddDataX(&self->fBase, url, length, -1, &kPlaceholder, 1, tova_pix_nil);
}

// Puts a request record into an item in place of the one it has. The item takes a reference of its
// own, so the caller's reference is untouched and the same record can stand in several
// multi-contents.
void PutSpec(TBK2MultiContent* self, tova_pix item, TContentSpec* spec)
{
    TTree* tree = self->fBase.fBase.fClass->fTree;
    if (TContentSpec* old = TMultiContent_ItemSpec(&self->fBase.fBase, item))
        TContentSpec_Unref(old, tova_false);
    TContentSpec_AddRef(spec);
    void* data = TTree_LockItem(tree, item);
    TMultiContentItem_SetSpec(data, spec);
    TTree_UnlockItem(tree, item);
}

// The URL text of a fixed string, copied out: the string may move at the
// next allocation.
struct URLCopy {
    // Stays null when the string cannot be locked or memory runs out, so users test it before they
    // use the length.
    char* fText = nullptr;
    int32_t fLength = 0;
    explicit URLCopy(TURLString url)
    {
        TovaLocked<const char, TFixedString> locked(url);
        if (!locked.get())
            return;
        fLength = TFixedString_Length(url);
        fText = static_cast<char*>(tova_std_memory_alloc(fLength + 1));
        if (fText) {
            // The characters start TOVA_FIXEDSTRING_TEXT bytes into the locked block. The ending
            // zero is added here and is not counted in `fLength`.
            memcpy(fText, locked.get() + TOVA_FIXEDSTRING_TEXT, size_t(fLength));
            fText[fLength] = 0;
        }
    }
    ~URLCopy() { tova_std_memory_free(fText); }
    // Two copies would free the same text, so copying is ruled out.
    URLCopy(const URLCopy&) = delete;
    URLCopy& operator=(const URLCopy&) = delete;
};

}  // namespace

// Returns 0 for acceptance. Kind 2 passes with any sub-kind and kind 3 only with sub-kind 1: (2,
// 7) and (3, 1) give 0, while (3, 2) gives TOVA_E_INVAL.
int32_t TMultiContentBREK2_Accept(int32_t kind, int32_t subKind)
{
    return kind == 2 || (kind == 3 && subKind == 1) ? 0 : TOVA_E_INVAL;
}

// The common user-content set-up runs first, so that the type and procedures set after it are the
// ones that stand. The type is also what TBK2MultiContent_KindOfContent goes by to recognize these
// records.
void TBK2MultiContentClass_Initialize(TBK2MultiContentClass* klass, TContentClass* content_class, TTree* tree,
                                      TContentChannelClass* channel_class)
{
    UserContent_Initialize(&klass->fBase, content_class, tree, channel_class);
    klass->fBase.fBase.fType = kBK2MultiContent_ClassID;
    klass->fBase.fBase.fTidyProc = Destroy;
    klass->fBase.fBase.fQueryProc = Check;
    klass->fBase.fBase.fOpenProc = Open;
    // An error page is not kept: going back to it asks for the failed page again.
    klass->fBase.fBase.fHistoryByURL = tova_true;
}

void TBK2MultiContentClass_Finalize(TBK2MultiContentClass* klass) { UserContent_Finalize(&klass->fBase); }

TBK2MultiContent* TBK2MultiContent_New(TBK2MultiContentClass* klass, int32_t kind)
{
    TovaMemoryFromScope from(TOVA_MEMFROM_TCONTENT);
    // Zeroed memory leaves `fData` null, which Destroy relies on when a multi-content is closed
    // before any data was set.
    auto* self = static_cast<TBK2MultiContent*>(tova_std_memory_zeroalloc(int32_t(sizeof(TBK2MultiContent))));
    if (!self)
        return nullptr;
    if (!TUserContent_Initialize(&self->fBase, &klass->fBase)) {
        // The base was not set up, so the block is freed directly and not closed like a finished
        // multi-content.
        tova_std_memory_free(self);
        return nullptr;
    }
    self->fKind = kind;
    return self;
}

int32_t TBK2MultiContent_KindOfContent(const TContent* content)
{
    const TMultiContent* multi = content ? content->fMultiContent : nullptr;
    // The class type is checked before the cast below, since another class's multi-content has no
    // `fKind` to read. Such contents give 0, the same as no content at all.
    if (!multi || !multi->fClass || multi->fClass->fType != kBK2MultiContent_ClassID)
        return 0;
    return reinterpret_cast<const TBK2MultiContent*>(multi)->fKind;
}

// Goes by the content of the page the plug-in stands in, found through the depot's pane; the
// instance only has to be non-nil.
int32_t TBK2MultiContent_KindOfPluginPage(void*, const TPageDepot* page, tova_pix instance)
{
    if (!page || !instance || !page->fPane)
        return 0;
    return TBK2MultiContent_KindOfContent(page->fPane->fPageContent);
}

int32_t TBK2MultiContent_AddData(TBK2MultiContent* self, const char* url, int32_t url_length, int32_t mime,
                                 const void* data, int32_t length)
{
    // An item that already has this URL is passed on to be filled again, so adding the same URL
    // twice does not make a second item.
    const tova_pix existing = TUserContent_FindItemByURL(&self->fBase, url, url_length);
    return TUserContent_AddDataX(&self->fBase, url, url_length, mime, data, length, existing) ? 1 : 0;
}

// Takes a loaded content in by sharing its request record; the body is not copied. Contents still
// loading are refused.
int32_t TBK2MultiContent_TakeContent(TBK2MultiContent* self, TContent* content)
{
    if (!content || !content->fContentSpec || !TContent_IsComplete(content))
        return TOVA_E_GENERIC;
    TContentSpec* spec = content->fContentSpec;
    // The current URL is preferred, and the initial one serves only when there is none.
    const URLCopy url(spec->fURL ? spec->fURL : spec->fInitialURL);
    if (!url.fText)
        return TOVA_E_NOMEM;
    const tova_pix item = ItemFor(self, url.fText, url.fLength);
    if (!item)
        return TOVA_E_NOMEM;
    PutSpec(self, item, spec);
    return TOVA_E_OK;
}

// The new table is filled completely before the old one is deleted, so running out of memory
// leaves the earlier parameters in force. A null array, or a nil string in one, just leaves that
// text unset. A count of 0 is valid and replaces the table with an empty one.
int32_t TBK2MultiContent_SetParams(TBK2MultiContent* self, int32_t count, const TString* names,
                                   const TString* values, const TString* types)
{
    if (self->fKind != kBK2MultiContent_Params || count < 0)
        return TOVA_E_INVAL;
    TObjectParams* params = TObjectParams_New(count);
    if (!params)
        return TOVA_E_NOMEM;
    for (int32_t i = 0; i < count; ++i) {
        const TString texts[] = {names ? names[i] : tova_vhandle_nil, values ? values[i] : tova_vhandle_nil,
                                 types ? types[i] : tova_vhandle_nil};
        // `texts` is indexed by the parameter kind, so its order must match the TOVA_OBJECTPARAM
        // constants.
        for (int32_t kind = TOVA_OBJECTPARAM_NAME; kind <= TOVA_OBJECTPARAM_VALUETYPE; ++kind) {
            if (!texts[kind])
                continue;
            TovaLocked<const char, TString> text(texts[kind]);
            if (!TObjectParams_SetText(params, i, kind, text.get(), TString_Length(texts[kind]))) {
                TObjectParams_Delete(params);
                return TOVA_E_NOMEM;
            }
        }
    }
    if (self->fData)
        TObjectParams_Delete(static_cast<TObjectParams*>(self->fData));
    self->fData = params;
    return TOVA_E_OK;
}

// Null for other kinds and before TBK2MultiContent_SetParams has succeeded.
const char* TBK2MultiContent_ParamText(const TBK2MultiContent* self, int32_t index, int32_t kind)
{
    if (self->fKind != kBK2MultiContent_Params || !self->fData)
        return nullptr;
    return TObjectParams_GetX(static_cast<TObjectParams*>(self->fData), index, kind);
}

// The contents are read into the window first, and the parameters are then applied to its root
// pane. For a params multi-content with data, the result is that of applying them.
int32_t TBK2MultiContent_ReadIntoWindow(TBrowser* browser, TBrowserWindow* window, TBK2MultiContent* self)
{
    if (!TBrowser_WindowReadUserContent(browser, window, &self->fBase))
        return 0;
    if (self->fKind == kBK2MultiContent_Params && self->fData)
        return TBrowser_BREK_ApplyObjectParams(browser, &window->fRootPane, self->fData);
    return 1;
}

// ---- Error pages ----------------------------------------------------------------------------

void TBK2ErrorPages_Initialize(TBK2ErrorPages* table, TBK2MultiContentClass* klass)
{
    // Kept because TBK2ErrorPages_Open makes its pages from this class.
    table->fClass = klass;
    for (auto& page : table->fErrorPageContent)
        page = nullptr;
}

void TBK2ErrorPages_Finalize(TBK2ErrorPages* table)
{
    for (auto& page : table->fErrorPageContent) {
        if (page)
            TBK2MultiContent_Close(page);
        page = nullptr;
    }
}

// The table takes over the caller's reference and closes the page it held in that slot. With an
// index out of range it returns 0 and the page still belongs to the caller. A null page empties
// the slot.
int32_t TBK2ErrorPages_Set(TBK2ErrorPages* table, int32_t index, TBK2MultiContent* page)
{
    if (index < 0 || index >= kBK2ErrorPages_Count)
        return 0;
    if (TBK2MultiContent* old = table->fErrorPageContent[index])
        TBK2MultiContent_Close(old);
    table->fErrorPageContent[index] = page;
    return 1;
}

bool TBK2ErrorPages_Has(const TBK2ErrorPages* table, int32_t index)
{
    return index >= 0 && index < kBK2ErrorPages_Count && table->fErrorPageContent[index] != nullptr;
}

int32_t TBK2ErrorPages_Make(TBK2ErrorPages* table, TBK2MultiContentClass* klass, int32_t index, const char* html,
                            int32_t html_length, const char* image_url, int32_t image_url_length,
                            const void* image, int32_t image_length, int32_t image_mime)
{
    if (html_length < 0 || image_url_length < 0 || image_length < 0 || index < 0 || index >= kBK2ErrorPages_Count)
        return TOVA_E_INVAL;
    // A stored page has kind 0 and serves only as a pattern: what gets opened is a copy of kind
    // kBK2MultiContent_ErrorPage, made in TBK2ErrorPages_Open.
    TBK2MultiContent* page = TBK2MultiContent_New(klass, 0);
    if (!page)
        return TOVA_E_NOMEM;
    const tova_pix root = TUserContent_AddDataX(&page->fBase, kRootURL, int32_t(sizeof kRootURL - 1), kTextHTML,
                                                html, html_length, tova_pix_nil);
    bool ok = root != tova_pix_nil;
    if (ok)
        TUserContent_SetRootItem(&page->fBase, root);
    // The image is optional: a URL of 4 bytes or fewer counts as none, one of 5 is added. Once it
    // is wanted, failing to add it fails the whole page, and the slot keeps its earlier one.
    if (ok && image_url && image_url_length > 4)
        ok = TUserContent_AddDataX(&page->fBase, image_url, image_url_length, image_mime, image, image_length,
                                   tova_pix_nil) != tova_pix_nil;
    if (!ok) {
        TBK2MultiContent_Close(page);
        return TOVA_E_NOMEM;
    }
    (void)TBK2ErrorPages_Set(table, index, page);
    return TOVA_E_OK;
}

// Fills `target` from a stored page. The root gets a record of its own with copied bytes, because
// TBK2ErrorPages_Open then changes its address, referer, flags and form data, and the stored page
// must not change with it. The other items share their records. On 0 the target may be partly
// filled, and the caller has to close it.
int32_t TBK2ErrorPages_CopyInto(TBK2ErrorPages* table, int32_t index, TBK2MultiContent* target)
{
    if (!TBK2ErrorPages_Has(table, index))
        return 0;
    TBK2MultiContent* source = table->fErrorPageContent[index];
    const tova_pix root = source->fBase.fRootItem;
    TContentSpec* root_spec = TMultiContent_ItemSpec(&source->fBase.fBase, root);
    if (!root || !root_spec)
        return 0;
    {
        // The body is copied out first: adding to the target may move it.
        const URLCopy url(root_spec->fURL);
        const int32_t length = root_spec->fCoreSpec->fCurrentLength;
        // An empty body still asks for one byte, so that a null result can only mean lack of
        // memory.
        void* body = tova_std_memory_alloc(length > 0 ? length : 1);
        if (!url.fText || !body) {
            tova_std_memory_free(body);
            return 0;
        }
        if (length > 0) {
            TovaLocked<const char, tova_vhandle> bytes(root_spec->fCoreSpec->fContent);
            if (bytes.get())
                memcpy(body, bytes.get(), size_t(length));
        }
        const tova_pix copied = TUserContent_AddDataX(&target->fBase, url.fText, url.fLength,
                                                      root_spec->fCoreSpec->fContentType, body, length, tova_pix_nil);
        tova_std_memory_free(body);
        if (!copied)
            return 0;
        TUserContent_SetRootItem(&target->fBase, copied);
    }
    for (int32_t n = 0;; ++n) {
        const tova_pix item = TMultiContent_NthItem(&source->fBase.fBase, n);
        if (!item)
            break;
        TContentSpec* spec = TMultiContent_ItemSpec(&source->fBase.fBase, item);
        // The root was copied above; sharing its record here would undo that.
        if (item == root || !spec)
            continue;
        const URLCopy url(spec->fURL);
        const tova_pix added = url.fText ? ItemFor(target, url.fText, url.fLength) : tova_pix_nil;
        if (!added)
            return 0;
        PutSpec(target, added, spec);
    }
    return 1;
}

// Makes a fresh error page for one failed content: a new multi-content, a copy of the info, the
// stored page's items, then the failed content's identity on the root, and last the opening. On
// success the opened content is in `*out_content`.
int32_t TBK2ErrorPages_Open(TBK2ErrorPages* table, const TBK2ErrorPageInfo* info, TContent* failed,
                            TContent** out_content)
{
    if (!failed || !failed->fContentSpec || !info || !out_content || info->fIndex < 0 ||
        info->fIndex >= kBK2ErrorPages_Count)
        return TOVA_E_INVAL;
    if (!TBK2ErrorPages_Has(table, info->fIndex))
        return TOVA_E_NOTFOUND;
    *out_content = nullptr;
    TBK2MultiContent* page = TBK2MultiContent_New(table->fClass, kBK2MultiContent_ErrorPage);
    if (!page)
        return TOVA_E_NOMEM;
    // The info is copied because the page outlives the caller's record, and Destroy frees `fData`
    // as tank memory.
    auto* kept = static_cast<TBK2ErrorPageInfo*>(tova_std_memory_alloc(int32_t(sizeof(TBK2ErrorPageInfo))));
    if (!kept) {
        TBK2MultiContent_Close(page);
        return TOVA_E_NOMEM;
    }
    *kept = *info;
    // From here the page owns the copy, so the paths below only close the page.
    TBK2MultiContent_SetData(page, kept);
    int32_t result = TBK2ErrorPages_CopyInto(table, info->fIndex, page) ? TOVA_E_OK : TOVA_E_NOMEM;
    TContentSpec* root = result == TOVA_E_OK ? TMultiContent_ItemSpec(&page->fBase.fBase, page->fBase.fRootItem)
                                             : nullptr;
    const TContentSpec* lost = failed->fContentSpec;
    if (root) {
        // The page stands where the failed content was: its address, referer
        // and form data, so that a reload asks for the failed page again.
        const TURLString url = lost->fURL ? FixedString_NewFS(lost->fURL) : tova_handle_nil;
        const TURLString referer = lost->fReferer ? FixedString_NewFS(lost->fReferer) : tova_handle_nil;
        // Both strings are made before the root is touched; if either fails, the one that was made
        // is deleted and the root stays as copied.
        if ((lost->fURL && !url) || (lost->fReferer && !referer)) {
            if (url)
                TFixedString_Delete(url);
            if (referer)
                TFixedString_Delete(referer);
            result = TOVA_E_NOMEM;
        } else {
            if (url)
                TContentSpec_SetURL(root, url);
            if (root->fReferer)
                TFixedString_Delete(root->fReferer);
            root->fReferer = referer;
            // The low status bits stay behind and the others are added to the root's own: 0x1A5 &
            // ~0x9F leaves 0x120.
            root->fFlag |= lost->fFlag & ~kSpec_StatusBits;
            if (lost->fPostData)
                TContentSpec_SetPostData(root, TPostData_Ref(lost->fPostData));
            // No request is given, the case that Open answers with the root item.
            result = TMultiContent_OpenContent(&page->fBase.fBase, nullptr, tova_pix_nil, out_content);
        }
    }
    // The opened content holds its own reference to the page.
    TBK2MultiContent_Close(page);
    return result;
}
