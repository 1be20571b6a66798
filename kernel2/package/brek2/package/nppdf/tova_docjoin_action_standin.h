// Stand-in of the glue's destinations and actions as far as links follow
// them, until that part of the glue is built: action chains of go-to and URI
// actions, and explicit destinations sent to the viewer without their zoom.
// Also the requests the glue sends through the side-effect procedure.
#pragma once

#include "outside/pdfkit/pdfkit.h"
#include "tova/libtova/tova_base.h"

namespace tova2 {

struct TDocJoin;

inline constexpr int32_t TOVA_DOCJOIN_REQUEST_GOTO = 0;
inline constexpr int32_t TOVA_DOCJOIN_REQUEST_URI = 1;
inline constexpr int32_t TOVA_DOCJOIN_REQUEST_DEST = 2;
inline constexpr int32_t TOVA_DOCJOIN_REQUEST_PAGE = 3;
inline constexpr int32_t TOVA_DOCJOIN_REQUEST_AREA = 4;

// Kind 0: show the page at the position (flags: 0 none, 1 centre, 2 fit, 3 given).
struct TDocJoinGoToRequest {
    int32_t fKind;
    int32_t fPage;
    int32_t fXFlag, fX;
    int32_t fYFlag, fY;
};
// Kind 1: open the URI, a byte string the glue frees after the call.
struct TDocJoinURIRequest {
    int32_t fKind;
    const void* fText;
};

// The side-effect procedure's answer to the request, 0 without procedure.
int32_t TDocJoin_SideEffect(TDocJoin* handle, int32_t* request);

// A glue string of the kit string's bytes (byte count, bytes, two zeros),
// nil without memory; freed with TPDFPlugin_FreeGlueString.
void* TDocJoin_NewByteString(fz_context* ctx, pdf_obj* string);

// At most 100 actions along "Next"; the first nonzero result stops the chain.
int32_t TDocJoin_RunActionChain(TDocJoin* handle, pdf_obj* action);
int32_t TDocJoin_GoToDest(TDocJoin* handle, pdf_obj* destination);

}  // namespace tova2
