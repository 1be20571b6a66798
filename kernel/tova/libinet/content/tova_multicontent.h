// Multi-contents: reference-counted sets of contents that the kernel serves
// without the network (saved pages, multipart documents, the program's own
// data). A request opened within one gets its spec from it; a part not there
// yet is handed out as a pending spec that the multi-content channel
// completes when the part arrives. Revivers let a window's history make a
// multi-content again later.
#pragma once

#include <cstring>

#include "tova/libinet/content/tova_contentclass.h"
#include "tova/libtova/coll/tova_coll_tree.h"

struct TContent;
struct TMultiContent;
struct TMultiContentReviver;
struct TMultiContentReviverClass;

enum : int32_t {
    TOVA_MULTICONTENT_SAVEDPAGE = 0,
    TOVA_MULTICONTENT_MULTIPART = 1,
    TOVA_MULTICONTENT_VIEWER = 2,
    TOVA_MULTICONTENT_USER = 3,
    // The operator package's user contents (assembled pages, error pages).
    TOVA_MULTICONTENT_OPERATOR = 1000,
};

// The MIME type id that marks the pending placeholder of a saved page's first part.
inline constexpr int32_t TOVA_MULTICONTENT_PLACEHOLDER_TYPE = 109;

struct TMultiContentRootInfo {
    TURLString fURL;     // the root document's URL, not referenced
    TCertList* fCertList;
};

struct TMultiContentClass {
    TContentClass* fContentClass;
    TTree* fTree;
    int32_t fType;
    TContentChannelClass* fChannelClass;
    TMultiContentReviverClass* fReviverClass;
    int32_t (*fOpenProc)(TMultiContent* self, TContentRequest* request, TContentSpec** out_spec);
    void (*fTidyProc)(TMultiContent* self);
    void (*fItemTidyProc)(TMultiContent* self, void* item_data, tova_bool pending);
    int32_t (*fQueryProc)(TMultiContent* self, TContentSpec* spec);
    void (*fAbortProc)(TMultiContent* self);
    int32_t (*fRootInfoProc)(TMultiContent* self, TMultiContentRootInfo* out_info);
    tova_bool (*fExcludeProc)(TMultiContent* self, const TContentRequest* request);
    // A page of the kind stands for the address it shows: the history keeps
    // the address and asks for it again, not the page.
    tova_bool fHistoryByURL;
};

// The head of every kind's record; the kind's own fields follow it.
struct TMultiContent {
    TMultiContentClass* fClass;
    int32_t fRefCount;
    tova_pix fItemListPix;
    int32_t fItemListLength;
    tova_pix fPendingItemListPix;
    int32_t fPendingItemListLength;
};

// Every item's data begins with this.
struct TMultiContentItem {
    TContentSpec* fContentSpec;  // one reference, or none
};

// Item data lies on 4-byte boundaries only: its spec word is read and written bytewise.
inline TContentSpec* TMultiContentItem_Spec(const void* item_data)
{
    TContentSpec* spec;
    memcpy(&spec, item_data, sizeof(spec));
    return spec;
}
inline void TMultiContentItem_SetSpec(void* item_data, TContentSpec* spec) { memcpy(item_data, &spec, sizeof(spec)); }

struct TMultiContentChannel {
    TContentChannelClass* fChannelClass;
    TMultiContent* fMultiContent;  // not referenced
};

struct TMultiContentReviverClass {
    TMultiContentClass* fMultiContentClass;
    int32_t (*fNew)(TMultiContentReviverClass* klass, TMultiContent* multi, TMultiContentReviver** out_reviver);
    tova_bool (*fEquals)(const TMultiContentReviver* a, const TMultiContentReviver* b);
    int32_t (*fRevive)(TMultiContentReviver* self, TMultiContent** out_multi);
    void (*fFree)(TMultiContentReviver* self);
};

struct TMultiContentReviver {
    TMultiContentReviverClass* fClass;
    int32_t fRefCount;
};

void MultiContentClass_Initialize(TMultiContentClass* klass, TContentClass* content_class, TTree* tree,
                                  TContentChannelClass* channel_class);
void MultiContentClass_Finalize(TMultiContentClass* klass);
tova_bool TMultiContent_Initialize(TMultiContent* self, TMultiContentClass* klass);
void TMultiContent_Tidy(TMultiContent* self);
TMultiContent* TMultiContent_AddRef(TMultiContent* self);
// At the last reference the kind's tidy procedure runs and the block is freed.
void TMultiContent_Delete(TMultiContent* self);
int32_t TMultiContent_OpenContent(TMultiContent* self, TContentRequest* request, tova_pix item,
                                  TContent** out_content);
void TMultiContent_Abort(TMultiContent* self);
int32_t TMultiContent_RootInfo(TMultiContent* self, TMultiContentRootInfo* out_info);
int32_t TMultiContent_NewReviver(TMultiContent* self, TMultiContentReviver** out_reviver);

tova_pix TMultiContent_AddItem(TMultiContent* self, const void* data, int32_t size, tova_bool pending);
void TMultiContentItem_Initialize(TMultiContent* self, void* item_data);
void TMultiContent_RemoveItem(TMultiContent* self, tova_pix item);
tova_pix TMultiContent_NthItem(TMultiContent* self, int32_t n);
int32_t TMultiContent_ItemIndex(TMultiContent* self, tova_pix item);
// 1 from the procedure ends the walk at that item.
using TMultiContentMatchProc = int32_t (*)(tova_pix item, void* item_data, void* user);
tova_pix TMultiContent_FindItem(TMultiContent* self, tova_pix start, TMultiContentMatchProc match, void* user,
                                tova_bool pending);
tova_pix TMultiContent_FindItemBySpec(TMultiContent* self, tova_pix start, const TContentSpec* spec,
                                      tova_bool pending);
tova_pix TMultiContent_FindItemByURL(TMultiContent* self, tova_pix start, TURLString url, tova_bool pending);
// The spec of an item (no reference taken), none when it has none.
TContentSpec* TMultiContent_ItemSpec(TMultiContent* self, tova_pix item);
int32_t TMultiContent_NewPendingSpec(TMultiContent* self, TContentRequest* request, TContentSpec** out_spec);
void TMultiContent_SettlePendingItem(TMultiContent* self, tova_pix pending_item, tova_pix item);
tova_pix TMultiContent_PendingPlaceholder(TMultiContent* self);
tova_pix TMultiContent_MakePendingPlaceholder(TMultiContent* self);

void MultiContentChannelClass_Initialize(TContentChannelClass* klass, const TMIMEInfo* mime,
                                         const URLSchemeInfo* schemes);
void TMultiContentChannel_SetMultiContent(TMultiContentChannel* channel, TMultiContent* multi);

void MultiContentReviverClass_Initialize(TMultiContentReviverClass* klass, TMultiContentClass* multi_class);
void TMultiContentReviver_Initialize(TMultiContentReviver* self, TMultiContentReviverClass* klass);
TMultiContentReviver* TMultiContentReviver_AddRef(TMultiContentReviver* self);
void TMultiContentReviver_Delete(TMultiContentReviver* self);
tova_bool TMultiContentReviver_Equals(const TMultiContentReviver* a, const TMultiContentReviver* b);
int32_t TMultiContentReviver_Revive(TMultiContentReviver* self, TMultiContent** out_multi);
