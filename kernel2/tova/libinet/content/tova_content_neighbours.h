// Stand-ins for the neighbours of the contents that are not built for this
// line yet, behind the names their owners give them: the multi-content (a
// page made of several parts, the history's generated pages among them)
// knows no item, so every request goes to the hub; a multi-content is its
// reference count and the key its snapshots match. The browser's history
// and the hub share this one form; it names the contents only as pointers,
// so that either record of them may include it.
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TContent;
struct TContentHub;
struct TContentRequest;

// ---- Multi-contents and their snapshots (counted references) ------------------------------
struct TMultiContent {
    int32_t fRefs;
    int32_t fKey;           // what a snapshot of it matches
    tova_bool fNoSnapshot;  // no snapshot can be taken of it
};
struct TContentSnapshot {
    int32_t fRefs;
    TMultiContent* fOf;
    int32_t fKey;
};
// The content of an item of the multi-content for the request: TOVA_E_NOTFOUND
// when it has none (the hub opens the request then), else 0 or its failure.
int32_t TMultiContent_OpenItemContent(TMultiContent* multi, TContentHub* hub, TContentRequest* request,
                                      TContent** out_content);
void TMultiContent_AddRef(TMultiContent* multi);
void TMultiContent_Release(TMultiContent* multi);
// A new snapshot (one reference); nil when none can be taken, *out_nomem set on memory shortage.
TContentSnapshot* TMultiContent_TakeSnapshot(TMultiContent* multi, tova_bool* out_nomem);
tova_bool TContentSnapshot_Equals(const TContentSnapshot* a, const TContentSnapshot* b);
tova_bool TContentSnapshot_MatchesKey(const TContentSnapshot* snapshot, int32_t key);
// The multi-content the snapshot revives (one reference); nil when it cannot.
TMultiContent* TContentSnapshot_Revive(TContentSnapshot* snapshot);
void TContentSnapshot_AddRef(TContentSnapshot* snapshot);
void TContentSnapshot_Release(TContentSnapshot* snapshot);

}  // namespace tova2
