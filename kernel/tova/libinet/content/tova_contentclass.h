// Content class and channel classes: the record through which a browser loads
// everything. It holds the channel class registered per URL scheme, the list
// of every spec (active ones first, then the done section) with the table
// through which equal loads share a spec, the limits and hooks, and it drives
// all specs from the browser's progress loop.
//
// Any channel or hook call may re-enter the class (a channel can open another
// request); the progress pass takes the next item before it touches a spec.
#pragma once

#include "tova/libinet/content/tova_contentload.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_urlscheme.h"
#include "tova/libtova/coll/tova_coll_hash.h"
#include "tova/libtova/coll/tova_coll_tree.h"

struct TContent;
struct TContentAnswer;

// The handler's answer to a content's request with one integer argument: it
// fills the answer's name and data (through their setters) and returns the
// answer's result code, negative on failure.
typedef int32_t (*TContentAnswerProc)(void* data, TContent* content, int32_t argument, TContentAnswer* answer);

// Progress results of a channel (bits).
enum : int32_t {
    TOVA_CONTENT_SIGDONE = 1,
    TOVA_CONTENT_SIGERROR = 2,
    TOVA_CONTENT_SIGREOPEN = 4,
    // Nothing to do until the channel's class frees a slot and wakes the
    // load record (TContentClass_WakeParked), which leaves the passes meanwhile.
    TOVA_CONTENT_SIGPARK = 8,
};

struct TContentChannelClass {
    void* (*fOpen)(TContentChannelClass* klass, TContentSpec* spec, uint32_t flags);
    void (*fClose)(void* channel, TContentSpec* spec);
    int32_t (*fProgress)(void* channel, TContentSpec* spec, int32_t* out_sleep);
    void (*fAbort)(void* channel, TContentSpec* spec);
    void (*fCacheHint)(void* channel, tova_bool keep);
    void* fReserved;  // never called by the content layer; a channel may keep a word here
    // 0 not cached, 1 cached but to be revalidated, 2 cached and usable, 3 not available.
    int32_t (*fCheckCache)(TContentChannelClass* klass, TURLString url, int32_t method, TPostData* post,
                           int32_t request_id, uint32_t cache_mode, uint32_t bits, int32_t* out);
    void (*fIdle)(TContentChannelClass* klass);
    const TMIMEInfo* fMIMEInfo;
    const URLSchemeInfo* fURLSchemeInfo;
};

void TContentChannelClass_Initialize(TContentChannelClass* klass, const TMIMEInfo* mime,
                                     const URLSchemeInfo* schemes);
void TContentChannelClass_Finalize(TContentChannelClass* klass);

inline constexpr int32_t TOVA_CONTENTCLASS_CHANNELS = 8;
inline constexpr int32_t TOVA_CONTENTSPECLIST_BUCKETS = 256;
// Redirects one load follows by default; also the bound of authentication
// tries while no limit of their own is set.
inline constexpr int32_t TOVA_CONTENT_REDIRECT_LIMIT = 30;

struct TContentChannelEntry {
    int32_t fSchemeID;  // -1 free
    TContentChannelClass* fChannelClass;
};

struct TContentSpecListKey {
    TURLString fURL;
    int32_t fMethod;
    TPostData* fPostData;
};

// One item of the spec list; the share table reaches it by its pix.
struct TContentSpecItem {
    TContentSpec* fSpec;
    THashEntry fNext;  // the share table's bucket chain
    TContentSpecListKey fKey;
};

struct TContentSpecList {
    TTree fTree;
    tova_pix fRoot;
    tova_pix fBoundary;  // the first item of the done section, nil when none is done
    tova_pix fParkedRoot;  // the active load records waiting for their channel class's slot, oldest first
    int32_t fParkedItems;
    int32_t fHighPriorityItems;
    THashTable fTable;
    THashEntry fBuckets[TOVA_CONTENTSPECLIST_BUCKETS];
};

enum : uint32_t {
    TOVA_SPECLIST_INSERT_DONE = 1,
    TOVA_SPECLIST_INSERT_UNSHARED = 2,
};


// The content sniffer as the browser hands it over: run once over a content
// whose type is not known, it settles the type through TContent_SetContentType.
struct TContentSnifferHook {
    void (*fSniff)(TContentSnifferHook* self, TContent* content);
};

struct TContentOpenHook {
    void* fData;
    int32_t (*fOpen)(TContentOpenHook* hook, TContentRequest* request, TContentSpec** out_spec);
};

using TContentRefererProc = TURLString (*)(TContentClass* klass, TURLString url, TURLString referer,
                                           uint32_t by_flags);
using TContentRequestIDProc = int32_t (*)(void* data);
using TContentInclusionProc = void (*)(TContentClass* klass, TContentRequest* request);
using TContentNotifyProc = void (*)(void* owner, int32_t event, void* argument);

struct TContentSizeLimit {
    int32_t fType;
    int32_t fMax;
};

struct TContentClass {
    TContentChannelEntry fChannelTable[TOVA_CONTENTCLASS_CHANNELS];
    TContentSpecList fContentSpecList;
    uint32_t fOption;
    uint32_t fDefaultCacheMode;
    int32_t fPersistMode;
    int32_t fPersistPending;
    TContentNotifyProc fNotifyProc;
    void* fOwner;
    const TMIMEInfo* fMIMEInfo;
    const URLSchemeInfo* fURLSchemeInfo;
    TContentSizeLimit* fSizeLimitList;  // tank memory, fSizeLimitCount entries
    int32_t fSizeLimitCount;
    int32_t fRedirectLimit;
    int32_t fServerAuthLimit;  // 0 or less: bounded as redirects are by default
    int32_t fProxyAuthLimit;
    TContentSnifferHook* fSniffer;
    TContent* fSnifferContent;
    TContentOpenHook* fOpenHook;
    TContentRefererProc fRefererProc;
    TContentRequestIDProc fRequestIDProc;
    void* fRequestIDData;
    TContentInclusionProc fInclusionProc;  // prepares an inclusion's request before the host is asked; none
    int32_t fStoreLimit;  // the most bytes a content kept whole may hold in the tank; 0 none
    TContentAnswerProc fAnswerProc;  // none: the handler gives no answers
    void* fAnswerData;
};

tova_bool TContentClass_Initialize(TContentClass* self, TContentNotifyProc notify, void* owner,
                                   const TMIMEInfo* mime, const URLSchemeInfo* schemes);
void TContentClass_Finalize(TContentClass* self);
tova_bool TContentClass_RegisterChannel(TContentClass* self, int32_t scheme_id, TContentChannelClass* channel);
void TContentClass_UnregisterChannel(TContentClass* self, int32_t scheme_id);
TContentChannelClass* TContentClass_FindChannel(const TContentClass* self, TURLString url, int32_t scheme_id);
tova_bool TContentClass_SetSizeLimit(TContentClass* self, int32_t type, int32_t max);
// The most bytes a content kept whole may hold (0 or less: as many as the tank
// gives): a content that reaches it stops arriving as when the tank has no more
// room, with the memory error, and keeps what came.
void TContentClass_SetStoreLimit(TContentClass* self, int32_t bytes);
// The procedure the class's contents ask for their handler's answer (none: no answers).
void TContentClass_SetAnswerProc(TContentClass* self, TContentAnswerProc proc, void* data);
// The sleep in milliseconds (INT32_MAX for none); the count of active network loads.
int32_t TContentClass_Progress(TContentClass* self, int32_t* out_count);
int32_t TContentClass_OpenSpec(TContentClass* self, TContentRequest* request, TContentSpec** out_spec);
TContentSpec* TContentClass_FindSharedSpec(TContentClass* self, const TContentRequest* request,
                                           tova_bool* out_sharable, uint32_t* out_mode);
int32_t TContentClass_NewSpec(TContentClass* self, TContentRequest* request, TContentSpec** out_spec);
void TContentClass_ClearHighPriority(TContentClass* self);
TURLString TContentClass_DefaultReferer(TContentClass* self, TURLString url, TURLString referer, uint32_t by_flags);
// The cache mode a request is opened with (0x100 and 0 resolved, a class
// default of 0x600 forcing cache-only).
uint32_t TContentClass_EffectiveCacheMode(const TContentClass* self, const TContentRequest* request);

tova_bool TContentSpecList_Initialize(TContentSpecList* list);
void TContentSpecList_Finalize(TContentSpecList* list);
tova_pix TContentSpecList_Insert(TContentSpecList* list, TContentSpec* spec, uint32_t flags);
void TContentSpecList_Remove(TContentSpecList* list, TContentSpec* spec);
TContentSpec* TContentSpecList_Find(TContentSpecList* list, const TContentSpecListKey* key);
void TContentSpecList_Unshare(TContentSpecList* list, TContentSpec* spec);
// A parked load record rejoins the passes, last of the active ones.
void TContentSpecList_Unpark(TContentSpecList* list, TContentSpec* spec);
// A slot of the channel class came free: its oldest parked load record rejoins the passes.
void TContentClass_WakeParked(TContentClass* self, const TContentChannelClass* channel);

// Opens a request into a new content (a shared spec or a new one).
int32_t TContent_OpenRequest(TContentClass* self, TContentRequest* request, TContent** out_content);
