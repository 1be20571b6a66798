// Multi-contents: counted containers of loads that answer requests for URLs
// from inside themselves instead of the network. A content opened from a
// document of a multi-content carries it, and opening a request whose origin
// has one asks it first. Its items are tree nodes under two roots, the item
// list and the pending list (loads asked for before their data was known);
// the first word of each item is its load or none.
//
// The user content is one kind: the program fills it with data items (URL,
// MIME type, bytes).
#pragma once

#include "tova/libinet/content/tova_content.h"
#include "tova/libtova/coll/tova_coll_tree.h"

namespace tova2 {

struct TMultiContent;
struct TMultiContentClass;
struct TMultiContentReviver;

inline constexpr int32_t TOVA_MULTICONTENT_KIND_PLAIN = -1;
inline constexpr int32_t TOVA_MULTICONTENT_KIND_MIME_MULTIPART = 1;
inline constexpr int32_t TOVA_MULTICONTENT_KIND_USER = 3;
// An open hook's answer that leaves the request to the multi-content.
inline constexpr int32_t TOVA_MULTICONTENT_NOT_HANDLED = -2;
// The type of a pending load asked for without a URL, outside the built-in table.
inline constexpr int32_t TOVA_MIME_PLACEHOLDER = 51;

// The channel of item loads: the eight procedures and two class words.
struct TMultiContentChannel {
    TContentChannel fProcs;
    intptr_t fWords[2];
};
void TMultiContentChannel_Init(TMultiContentChannel* channel, intptr_t word_a, intptr_t word_b);

// A reviver table: the class, then make, equal, revive and finalize.
struct TMultiContentReviverTable {
    TMultiContentClass* fClass;
    int32_t (*fMake)(TMultiContent* multi, TMultiContentReviver** out_reviver);
    tova_bool (*fEqual)(const TMultiContentReviver* a, const TMultiContentReviver* b);
    int32_t (*fRevive)(TMultiContentReviver* reviver, TMultiContent** out_multi);
    void (*fFinalize)(TMultiContentReviver* reviver);
};
// A kind's data follows the head.
struct TMultiContentReviver {
    const TMultiContentReviverTable* fTable;
    int32_t fRefCount;
};

struct TMultiContentClass {
    TContentHub* fHub;
    TTree* fTree;  // where the items are
    int32_t fKind;
    TMultiContentChannel* fChannel;
    const TMultiContentReviverTable* fRevivers;  // nil: no revivers
    // The load for the request (or none); TOVA_MULTICONTENT_NOT_HANDLED leaves it to the multi-content.
    int32_t (*fOpen)(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec);
    void (*fFinalize)(TMultiContent* multi);
    void (*fReleaseItem)(TMultiContent* multi, tova_pix item);
    // -2 working, 0 finished once the load is done, another value its error.
    int32_t (*fItemProgress)(TMultiContent* multi, TContentSpec* spec);
    intptr_t fWord;  // the user content's item size, the MIME multipart's parse budget
    void (*fClearSlot)(TMultiContent* multi, tova_pix item);
    TMultiContentReviverTable fOwnRevivers;  // the table of a kind that makes revivers
};

struct TMultiContent {
    TMultiContentClass* fClass;
    int32_t fRefCount;
    tova_pix fItems;
    int32_t fItemCount;
    tova_pix fPending;
    int32_t fPendingCount;
};

// The head of every item (copied in and out: tree items are 4-byte aligned).
struct TMultiContentItem {
    TContentSpec* fSpec;
};

void TMultiContentClass_Init(TMultiContentClass* cls, TContentHub* hub, TTree* tree, TMultiContentChannel* channel);
// One reference; 0 when a root item cannot be made.
[[nodiscard]] tova_bool TMultiContent_Init(TMultiContent* multi, TMultiContentClass* cls);
// The references must be gone: deletes every item of both lists, then both roots.
void TMultiContent_Finalize(TMultiContent* multi);
void TMultiContent_AddRef(TMultiContent* multi);
// At 0 the class's finalize hook (else TMultiContent_Finalize), then the record is freed.
void TMultiContent_Release(TMultiContent* multi);

// A new item holding a copy of the data, last of the item or pending list; nil without memory.
tova_pix TMultiContent_AddItem(TMultiContent* multi, const void* data, int32_t size, tova_bool pending);
void TMultiContent_DeleteItem(TMultiContent* multi, tova_pix item);
tova_pix TMultiContent_ItemAt(TMultiContent* multi, int32_t index);
int32_t TMultiContent_ItemIndex(TMultiContent* multi, tova_pix item);
TContentSpec* TMultiContent_ItemSpec(TMultiContent* multi, tova_pix item);
using TMultiContentMatchProc = tova_bool (*)(TMultiContent* multi, tova_pix item, void* argument);
// The first item from `start` (nil: the list's first) the procedure matches; nil none.
tova_pix TMultiContent_VisitItems(TMultiContent* multi, tova_pix start, TMultiContentMatchProc match, void* argument,
                                  tova_bool pending);
tova_pix TMultiContent_FindItemBySpec(TMultiContent* multi, const TContentSpec* spec, tova_bool pending);
// The URLs compare without their fragments.
tova_pix TMultiContent_FindItemByURL(TMultiContent* multi, TURLString url, tova_bool pending);

// A load of the item channel for the request, in the hub but shared with
// no other request; 0 or TOVA_E_NOMEM.
int32_t TMultiContent_NewItemSpec(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec);
// The load for the request (none: the placeholder) with one more reference.
int32_t TMultiContent_FindOrCreateSpec(TMultiContent* multi, TContentRequest* request, TContentSpec** out_spec);
// The pending item asked for without a URL; nil without memory.
tova_pix TMultiContent_Placeholder(TMultiContent* multi);
// A content of the item's load (item nil: the request's); TOVA_E_NOTFOUND
// when the multi-content does not know it, TOVA_E_NOMEM without memory.
int32_t TMultiContent_OpenItemContent(TMultiContent* multi, TContentRequest* request, tova_pix item,
                                      TContent** out_content);

// TOVA_E_INVAL (-8) without a reviver table or make procedure.
int32_t TMultiContent_MakeReviver(TMultiContent* multi, TMultiContentReviver** out_reviver);
int32_t TMultiContentReviver_Make(const TMultiContentReviverTable* table, TMultiContent* multi,
                                  TMultiContentReviver** out_reviver);
void TMultiContentReviver_AddRef(TMultiContentReviver* reviver);
// At 0 the table's finalize procedure, then the record is freed.
void TMultiContentReviver_Release(TMultiContentReviver* reviver);

// ---- User contents --------------------------------------------------------------------------

struct TUserContent {
    TMultiContent fBase;
    tova_pix fRootItem;  // opened for a request without URL, nil: the first item
};

// The longest item a kind of user content may give its class (fWord).
inline constexpr int32_t TOVA_USERCONTENT_ITEM_MAX = 32;

void UserContent_Initialize(TMultiContentClass* cls, TContentHub* hub, TTree* tree, TMultiContentChannel* channel);
void UserContent_Finalize(TMultiContentClass* cls);
[[nodiscard]] TUserContent* UserContent_New(TMultiContentClass* cls);
void TUserContent_Close(TUserContent* user);
// A done load of the data as an item (in place of `replace` when given); nil without memory.
tova_pix TUserContent_AddDataX(TUserContent* user, const char* url, int32_t url_length, int32_t mime_type,
                               const char* data, int32_t data_length, tova_pix replace);
int32_t TUserContent_ListLength(const TUserContent* user);
void TUserContent_SetRootItem(TUserContent* user, tova_pix item);
// A new reference; nil for no item.
[[nodiscard]] TURLString TUserContent_GetURL(TUserContent* user, tova_pix item);
tova_pix TUserContent_FindItemByURL(TUserContent* user, const char* url, int32_t length);
// Sets the type first when asked; -1 for no item.
int32_t TUserContent_GetSetContentType(TUserContent* user, tova_pix item, int32_t type, tova_bool set);
// The item of the URL when one is given (TOVA_E_NOTFOUND without one), else `item`.
int32_t TUserContent_OpenContentX(TUserContent* user, const char* url, int32_t length, tova_pix item,
                                  TContent** out_content);

// ---- MIME multipart contents ---------------------------------------------------------------

// State bits: the low two 1 done, 2 waiting, 3 failed.
inline constexpr uint32_t TOVA_MIMEMP_DONE = 1;
inline constexpr uint32_t TOVA_MIMEMP_WAITING = 2;
inline constexpr uint32_t TOVA_MIMEMP_FAILED = 3;
inline constexpr uint32_t TOVA_MIMEMP_BOUNDARY_KNOWN = 4;
inline constexpr uint32_t TOVA_MIMEMP_LINK_NAVIGATION = 8;  // its parts may answer link navigations
inline constexpr uint32_t TOVA_CONTENT_BY_LINK = 0x8000;

// A multipart message's parts as items, found by "Content-Location" or by
// "cid:" URLs; the message is read through the MIME library as it arrives.
struct TMIMEMultipartContent {
    TMultiContent fBase;
    uint32_t fState;
    TContent* fSource;    // a duplicate of the message's content
    TURLString fRootURI;  // nil: not known yet
    void* fParse;         // the MIME library's parse of the source body, nil none
    int32_t fGiven;       // the source bytes handed to it
    int32_t fPendingSeen;  // the pending loads when it last read them
};

// A MIME multipart item (copied in and out).
struct TMIMEMultipartItem {
    TContentSpec* fSpec;
    TURLString fURL;         // the part's "Content-Location", absolute, nil none
    TFixedString fContentID;  // with its angle brackets, nil none
    tova_pix fPart;           // the part in the parse
};

// The reviver table's record: the request that loads the source again.
struct TMIMEMultipartReviver {
    TMultiContentReviver fHead;
    TContentRequest fRequest;
};

void TMIMEMultipartContentClass_Init(TMultiContentClass* cls, TContentHub* hub, TTree* tree,
                                     TMultiContentChannel* channel);
[[nodiscard]] TMIMEMultipartContent* TMIMEMultipartContent_New(TMultiContentClass* cls, const TContent* source);
// 1 done, 2 waiting for data, 3 failed.
int32_t TMIMEMultipartContent_Progress(TMIMEMultipartContent* multi);

}  // namespace tova2
