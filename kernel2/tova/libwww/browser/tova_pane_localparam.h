// Pane local parameters of the oldest build: small reference-counted records
// that other modules (the operator package above all) attach to a pane, kept
// in two ordered lists of the pane (the current list of the shown document,
// the loading list of the content being loaded) and in chains of the
// history's pane nodes, so that going back gives a page its records again.
// The other builds keep their pane parameters in the browser's tree
// (tova_browser_pane.h).
#pragma once

#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TBrowser;
struct TBrowserHistory;
struct TBrowserPane;
struct TPaneLocalParam;

using TPaneLocalParamTidyProc = void (*)(TPaneLocalParam* record);

// The head of a record; the creator's payload follows it.
struct TPaneLocalParam {
    uint16_t fWord;      // the id in the low 12 bits, flag bits above
    uint16_t fRefCount;  // 1 at creation
    TPaneLocalParamTidyProc fTidy;  // nil none; called as the last reference goes
};

struct TPaneLocalParamItem {
    TPaneLocalParamItem* fNext;
    TPaneLocalParam* fRecord;
};

inline constexpr int32_t TOVA_PANEPARAM_CURRENT = 0;
inline constexpr int32_t TOVA_PANEPARAM_LOADING = 1;
inline constexpr uint16_t TOVA_PANEPARAM_ID_MASK = 0x0FFF;
inline constexpr uint16_t TOVA_PANEPARAM_FLAG_MASK = 0xF000;
inline constexpr uint16_t TOVA_PANEPARAM_NOT_KEPT = 0x1000;  // not kept in the history
// Ids of the operator package.
inline constexpr int32_t TOVA_PANEPARAM_OPERATOR_RECORD = 1002;  // 36 bytes with its own tidy procedure
inline constexpr int32_t TOVA_PANEPARAM_OPERATOR_HOLD = 1003;
inline constexpr int32_t TOVA_PANEPARAM_OPERATOR_RECORD_SIZE = 36;

// Field selectors.
inline constexpr int32_t TOVA_PANEPARAM_FIELD_ID = 0;
inline constexpr int32_t TOVA_PANEPARAM_FIELD_FLAGS = 1;

// A record of `size` bytes (its payload not cleared) with the id masked to
// 15 bits and one reference; nil when memory is short or the size cannot
// hold the head.
[[nodiscard]] TPaneLocalParam* TPaneLocalParam_New(int32_t size, int32_t id, TPaneLocalParamTidyProc tidy);
TPaneLocalParam* TPaneLocalParam_AddRef(TPaneLocalParam* record);
void TPaneLocalParam_Release(TPaneLocalParam* record);
// Selector 0 the id, 1 the flag bits (of 0xF000), any other the record itself.
intptr_t TPaneLocalParam_Field(const TPaneLocalParam* record, int32_t selector);

// The first record of the id (its low 12 bits) in the list, nil none; the
// item holding it into *out_item when asked.
TPaneLocalParam* TBrowserPane_GetLocalParam(TBrowserPane* pane, int32_t id, int32_t list,
                                            TPaneLocalParamItem** out_item);
// Appends the record, dropping one of its id first; the caller's reference
// passes to the list. False, nothing changed and the reference still the
// caller's, when the pane loads nothing (loading list), shows nothing
// (current list) or no item can be had.
tova_bool TBrowserPane_AddLocalParam(TBrowserPane* pane, TPaneLocalParam* record, int32_t list);
void TBrowserPane_DropLocalParam(TBrowserPane* pane, int32_t id, int32_t list);
void TBrowserPane_ClearLocalParams(TBrowserPane* pane, int32_t list);
// The current list's records, each with one more reference, onto the
// loading list in order, as far as they go.
void TBrowserPane_CarryLocalParams(TBrowserPane* pane);
// A chain of the history's items over the current list's records that the
// history keeps (bit 0x1000 clear), each with one more reference; its first
// item, 0 when the chain is empty or could not be made whole.
tova_pix TBrowserPane_SaveLocalParams(TBrowserPane* pane, TBrowserHistory* history);
// The chain of the pane node's onto its pane's loading list, each record with
// one more reference; false at the first that cannot be added.
tova_bool TBrowserHistory_RestoreLocalParams(TBrowserHistory* history, tova_pix pane_node);
// Frees a chain item by item, each record released.
void TBrowserHistory_FreeLocalParams(TBrowserHistory* history, tova_pix chain);
// The browser's free items, at its end.
void TBrowser_FreeLocalParamItems(TBrowser* browser);

}  // namespace tova2
