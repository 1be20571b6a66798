// What a card page's viewer content keeps of its x-tvxca element; read by
// both the parser's handlers and the viewer content.
#pragma once

#include "package/brek2/package/tova_brek2_contentstate.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {

inline constexpr int32_t TOVA_CDF_PAGE_MIME = 10001;

enum : uint32_t {
    TOVA_CDF_FLAG_IN_XTVXCA = 0x1,
    TOVA_CDF_FLAG_FORM_SEEN = 0x10000,
    TOVA_CDF_FLAG_XTVXCA_SEEN = 0x20000,
    TOVA_CDF_FLAG_XTVXCA_ALLOWED = 0x40000,  // set by the content's owner
};

// The result word: 0 none, else the latest rule broken.
enum : int32_t {
    TOVA_CDF_RESULT_GENERIC = -1,
    TOVA_CDF_RESULT_NOMEM = -6,
    TOVA_CDF_RESULT_REPEATED = 1,
    TOVA_CDF_RESULT_WITH_FORM = 2,
    TOVA_CDF_RESULT_BAD_CONTENT = 6,
};

struct TXtvxcaInfo {
    TString fAction;      // nil: none
    TString fPKIMethods;  // nil: none
};

struct TCDFViewerState {
    TBrek2ContentState fHead;  // registered under the viewer content's address
    uint32_t fFlags;
    int32_t fResult;
    TXtvxcaInfo fXtvxcaInfo;
};

// Both strings freed unless `keep`, then both none.
void TCDFViewerContent_ClearXtvxca(TXtvxcaInfo* info, tova_bool keep);

// The state of the card-page viewer content that is the multi-content of a
// content (the content's fMultiContent); nil when that is none or another
// kind. A viewer content registers its state while it lives; only
// registered owners are matched, by address, never read.
TCDFViewerState* TCDFViewerContent_StateOf(const void* multi);
void TCDFViewerState_Register(TCDFViewerState* state, const void* owner);
void TCDFViewerState_Unregister(TCDFViewerState* state);

}  // namespace tova2
