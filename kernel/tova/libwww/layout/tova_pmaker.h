// Page maker: the base instance and class operations that the network document
// and the document kinds start, and the HTML page maker's item sizes.
//
// The least form the markup side needs until the page makers are built: a class
// record of the start, reset, progress, item-deleted and range-parsed slots, the
// base operations over them, and the HTML page maker's sizes of document-tree items.
#pragma once

#include "tova/libwww/netdoc/tova_outline.h"

struct TPageMaker;
struct TRequestOrigin;

struct TPageMakerClass {
    tova_bool (*fStart)(TPageMaker* self);
    void (*fReset)(TPageMaker* self);
    int32_t (*fProgress)(TPageMaker* self);
    int32_t (*fItemDeleted)(TPageMaker* self, tova_pix item);
    int32_t (*fRangeParsed)(TPageMaker* self, tova_pix item, int32_t mode, tova_pix last_new, void* owner,
                            const TRequestOrigin* origin);
};

enum : uint32_t { TOVA_PAGEMAKER_IN_PROGRESS = 0x8 };

struct TPageMaker {
    const TPageMakerClass* fClass;
    void* fNetDoc;
    void* fPane;
    uint32_t fState;
};

// Clears a page-maker class record before a derived class fills its slots.
void PageMaker_Initialize(TPageMakerClass* cls);
// Binds the instance to the class, network document and pane and calls the class's
// start slot; false when it fails (the reset slot is then called and the binding dropped).
tova_bool TPageMaker_Start(TPageMaker* self, const TPageMakerClass* cls, void* netdoc, void* pane);
// The class's progress; 1 without a class or progress slot, 0 when called from inside itself.
int32_t TPageMaker_Progress(TPageMaker* self);
// The class's answer; TOVA_E_GENERIC when it lacks the operation.
int32_t TPageMaker_ItemDeleted(TPageMaker* self, tova_pix item);
// The class's answer, TOVA_E_GENERIC when it lacks the operation; after 0 a
// progress step runs while the browser is inside script progress.
int32_t TPageMaker_RangeParsed(TPageMaker* self, tova_pix item, int32_t mode, tova_pix last_new, void* owner,
                               const TRequestOrigin* origin, tova_bool in_script_progress);
// Whether the bound class offers the range-parsed operation.
tova_bool TPageMaker_HasRangeParsed(const TPageMaker* self);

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
