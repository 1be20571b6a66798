// Page maker: the base instance and class operations that the network document
// and the document kinds start, and the HTML page maker's item sizes.
//
// Each page maker (the HTML one in tova_htmlpmaker.h) fills a class record of
// these slots; the network document and the document kinds reach every page
// maker only through the base operations over them.
#pragma once

#include "tova/libwww/netdoc/tova_outline.h"

struct TPageMaker;
struct TRequestOrigin;

// The operations that the network document's tree changes call stand in the
// record in the order the documents ask them: progress, item moved, detached and
// deleted, the four structural changes with the range parse among them, the two
// attribute operations, three busy queries and element created; then the two
// text operations and the undo of a rewound speculative parse.
struct TPageMakerClass {
    tova_bool (*fStart)(TPageMaker* self);
    void (*fReset)(TPageMaker* self);
    int32_t (*fProgress)(TPageMaker* self);
    // Page making ends where it stands (the pane stops or re-makes its page).
    void (*fStop)(TPageMaker* self);
    int32_t (*fItemMoved)(TPageMaker* self, tova_pix parent, tova_pix before, tova_pix item);
    int32_t (*fItemDetached)(TPageMaker* self, tova_pix item);
    int32_t (*fItemDeleted)(TPageMaker* self, tova_pix item);
    int32_t (*fNodesInserted)(TPageMaker* self, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                              int32_t origin);
    int32_t (*fNodesReplaced)(TPageMaker* self, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                              int32_t origin);
    int32_t (*fRangeParsed)(TPageMaker* self, tova_pix item, int32_t mode, tova_pix last_new, void* owner,
                            const TRequestOrigin* origin);
    int32_t (*fAdjacentInserted)(TPageMaker* self, tova_pix item, int32_t position, tova_pix first, tova_pix last,
                                 int32_t origin);
    int32_t (*fNodesRemoved)(TPageMaker* self, tova_pix parent, tova_pix first, tova_pix last, int32_t origin);
    int32_t (*fAttrWillChange)(TPageMaker* self, tova_pix element, const TMarkupName* attribute,
                               uint32_t* out_category);
    int32_t (*fAttrChanged)(TPageMaker* self, tova_pix element, const TMarkupName* attribute, const char* value,
                            int32_t length, int32_t origin);
    tova_bool (*fIsMutationPending)(TPageMaker* self, tova_pix item);
    tova_bool (*fIsInMutationRange)(TPageMaker* self, tova_pix item);
    tova_bool (*fIsInPartialRange)(TPageMaker* self, tova_pix item);
    int32_t (*fElementCreated)(TPageMaker* self, tova_pix element);
    int32_t (*fTextReplaced)(TPageMaker* self, tova_pix item, int32_t offset, int32_t length, int32_t shift,
                             int32_t origin);
    int32_t (*fTextAppended)(TPageMaker* self, tova_pix item, int32_t offset, int32_t length, int32_t previous_offset,
                             int32_t previous_length);
    // Undoes the page making done after the last kept item of a rewound speculation.
    int32_t (*fRewindState)(TPageMaker* self, uint32_t tree_flags, tova_pix last_kept, tova_bool kept_is_parent);
    // Takes a page's refresh (URL text or nil, delay in ms) itself; non-zero when handled.
    tova_bool (*fRefreshHandler)(TPageMaker* self, const char* url, int32_t length, int32_t delay);
    // Vets a load the host allowed into the maker's pane before it is opened
    // (self none: the browser's default maker); out_approved 0 or a result of
    // -6 stop the load.
    int32_t (*fLoaderHook)(TPageMaker* self, void* pane, struct TContentRequest* request,
                           const TRequestOrigin* origin, tova_bool* out_approved);
    // Re-makes the boxes of a document element (nil: the document's html
    // element) on a later progress step; 0 accepted, -6 without memory.
    int32_t (*fRequestRestyle)(TPageMaker* self, tova_pix element, uint32_t flags);
};

enum : uint32_t { TOVA_PAGEMAKER_IN_PROGRESS = 0x8 };

// The two browser preferences the meta handling reads, both off by default:
// response headers take precedence over meta data of the same name; a Refresh
// response header applies even when the page set a refresh.
enum : uint32_t {
    TOVA_PAGEMAKER_PREF_HEADERS_FIRST = 0x1,
    TOVA_PAGEMAKER_PREF_REFRESH_HEADER_ALWAYS = 0x2,
};

// The pane's page flag that turns the handling of meta http-equiv off.
inline constexpr uint32_t TOVA_PANE_FLAG_NO_HTTP_EQUIV = 0x800;

struct TPageMaker {
    const TPageMakerClass* fClass;
    void* fNetDoc;
    void* fPane;
    uint32_t fState;
    uint32_t fPrefs;  // TOVA_PAGEMAKER_PREF_*, kept across starts
    // The walk of a page maker that follows its tree in one traversal (the
    // meta page maker): where it stands, the layout element that takes text,
    // and its finished (bit 0) and failed (bit 1) flags.
    TTreeTraverse fTraverse;
    tova_pix fCurrentElement;
    uint32_t fFlags;
};

// The loader hook of the maker's class (or of `cls` without a maker): 0 and
// approved when it has none.
int32_t TPageMaker_VetLoad(TPageMaker* self, const TPageMakerClass* cls, void* pane, struct TContentRequest* request,
                           const TRequestOrigin* origin, tova_bool* out_approved);

// Clears a page-maker class record before a derived class fills its slots.
void PageMaker_Initialize(TPageMakerClass* cls);
// Binds the instance to the class, network document and pane and calls the class's
// start slot; false when it fails (the reset slot is then called and the binding dropped).
tova_bool TPageMaker_Initialize(TPageMaker* self, const TPageMakerClass* cls, void* netdoc, void* pane);
// A progress answer: the page made so far stands for all of its document
// there is, and only the document's growing gives more to make.
inline constexpr int32_t TOVA_PAGEMAKER_CAUGHT_UP = 2;
// A progress answer: nothing could be made, as the page waits at an element
// for a load of its own (a picture, a sheet), whose arrival brings the next step.
inline constexpr int32_t TOVA_PAGEMAKER_WAITING = 4;
// The class's progress: 0 more to make, 1 done, TOVA_PAGEMAKER_CAUGHT_UP,
// TOVA_PAGEMAKER_WAITING, 3 failed; 1 without a class or progress slot, 0 when called from inside
// itself; any step of a document whose parsing failed is 3 (its page is made only in part).
int32_t TPageMaker_Progress(TPageMaker* self);
void TPageMaker_Stop(TPageMaker* self);
// The class's tidy slot, when the page made goes.
void TPageMaker_Tidy(TPageMaker* self);
// The class's answer; TOVA_E_GENERIC when it lacks the operation.
int32_t TPageMaker_NotifyDeleteItem(TPageMaker* self, tova_pix item);
// The class's answer, TOVA_E_GENERIC when it lacks the operation; after 0 a
// progress step runs while the browser is inside script progress.
int32_t TPageMaker_FragmentParsed(TPageMaker* self, tova_pix item, int32_t mode, tova_pix last_new, void* owner,
                               const TRequestOrigin* origin, tova_bool in_script_progress);
// Whether the bound class offers the range-parsed operation.
tova_bool TPageMaker_HasRangeParsed(const TPageMaker* self);

// The class's answer; TOVA_E_GENERIC when it lacks the operation.
int32_t TPageMaker_NotifyChainChild(TPageMaker* self, tova_pix parent, tova_pix before, tova_pix item);
int32_t TPageMaker_NotifyUnchainItem(TPageMaker* self, tova_pix item);
// The class's answer, TOVA_E_GENERIC when it lacks the operation; a progress
// step follows a result of 0 at once.
int32_t TPageMaker_NodeInserted(TPageMaker* self, tova_pix parent, tova_pix before, tova_pix first, tova_pix last,
                                 int32_t origin);
int32_t TPageMaker_NodeReplaced(TPageMaker* self, tova_pix parent, tova_pix first, tova_pix last, tova_pix old_item,
                                 int32_t origin);
int32_t TPageMaker_ElementInsertedAdjacent(TPageMaker* self, tova_pix item, int32_t position, tova_pix first, tova_pix last,
                                    int32_t origin);
int32_t TPageMaker_NodeRemoved(TPageMaker* self, tova_pix parent, tova_pix first, tova_pix last, int32_t origin);
// TOVA_E_NOTSUPPORTED when the class lacks it.
int32_t TPageMaker_AttributeChanging(TPageMaker* self, tova_pix element, const TMarkupName* attribute,
                                  uint32_t* out_category);
// 0 when the class lacks them.
int32_t TPageMaker_AttributeChanged(TPageMaker* self, tova_pix element, const TMarkupName* attribute, const char* value,
                               int32_t length, int32_t origin);
int32_t TPageMaker_NodeCreated(TPageMaker* self, tova_pix element);
int32_t TPageMaker_TextReplaced(TPageMaker* self, tova_pix item, int32_t offset, int32_t length, int32_t shift,
                                int32_t origin);
int32_t TPageMaker_TextAppended(TPageMaker* self, tova_pix item, int32_t offset, int32_t length,
                                int32_t previous_offset, int32_t previous_length);
// The class's answer; TOVA_E_GENERIC when it lacks the operation.
int32_t TPageMaker_RequestRestyle(TPageMaker* self, tova_pix element, uint32_t flags);
// False when the class lacks the query.
tova_bool TPageMaker_IsMutationRequester(TPageMaker* self, tova_pix item);
tova_bool TPageMaker_IsInPendingMutation(TPageMaker* self, tova_pix item);
tova_bool TPageMaker_IsInPendingChange(TPageMaker* self, tova_pix item);
// Undoes the page making after the last kept item of a speculative parse that is
// rewound; 0 when the class keeps nothing to undo.
int32_t TPageMaker_RewindState(TPageMaker* self, uint32_t tree_flags, tova_pix last_kept, tova_bool kept_is_parent);

// ---- Meta data of a page (tova_pmaker_meta.cpp) -------------------------------------------------
// 1, or 0 when memory ran out. A meta element's http-equiv: refresh (the first
// of a page wins), expires, pragma and cache-control.
tova_bool TPageMaker_HandleHTTPEquiv(TPageMaker* self, tova_pix meta);
// name="robots" whose content lists nofollow or none: the page's links are not followed.
tova_bool TPageMaker_HandleRobotsMeta(TPageMaker* self, tova_pix meta);
// At page completion: the response's Refresh header, unless the page set a refresh.
tova_bool TPageMaker_ApplyRefreshHeader(TPageMaker* self);
tova_bool TPageMaker_HandleRefresh(TPageMaker* self, const char* text, int32_t length);
// A nil URL refreshes the page's own URL.
tova_bool TPageMaker_SetRefresh(TPageMaker* self, const char* url, int32_t length, int32_t delay);
struct TTime;
// `header` names the response header whose presence wins under the precedence preference.
void TPageMaker_ApplyCacheDirectives(TPageMaker* self, const char* header, const TTime* expiry, tova_bool from_max_age,
                                     tova_bool no_cache, tova_bool no_store);

// Bytes of a document-tree item: the tree's base size plus the page maker's words.
int32_t THTMLPageMaker_ItemDataSize(int32_t type_id, const TMarkupName* name, int32_t base_size);

// A document kind: how the network document starts its page maker, and the item
// size procedure of its outline.
struct TPageMakerKind;
using TPageMakerKindStartProc = tova_bool (*)(const TPageMakerKind* kind, void* netdoc, TPageMaker* page_maker,
                                              void* pane);
struct TPageMakerKind {
    TPageMakerKindStartProc fStartProc;
    TOutlineItemSizeProc fItemSizeProc;
    const TPageMakerClass* fClass;  // the page-maker class the start procedure uses
};

// The second HTML kind: starts the pane's page maker on `cls`, with the HTML item sizes.
void HTMLPageMakerKind_Init(TPageMakerKind* kind, const TPageMakerClass* cls);
// The network document's start of its page maker: the pane's instance,
// started on the kind's class; false without an instance or when its start
// failed.
tova_bool THTMLPageMaker_StartForDocument(const TPageMakerKind* kind, void* netdoc, TPageMaker* page_maker, void* pane);
