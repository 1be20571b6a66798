// The glue's destinations, actions and outlines: where the document wants
// the viewer to go. The glue never moves the view: it sets the handle's zoom
// and hands the page and position, or a URI, to the viewer through the
// side-effect procedure. Also the text entries of the information dictionary.
#pragma once

#include "outside/pdfkit/pdfkit.h"
#include "tova/libtova/tova_base.h"

#include "tova_docjoin_layout.h"

namespace tova2 {

struct TDocJoin;

// The kinds of side-effect request.
inline constexpr int32_t TOVA_DOCJOIN_REQUEST_GOTO = 0;
inline constexpr int32_t TOVA_DOCJOIN_REQUEST_URI = 1;
inline constexpr int32_t TOVA_DOCJOIN_REQUEST_DEST = 2;
inline constexpr int32_t TOVA_DOCJOIN_REQUEST_PAGE = 3;
inline constexpr int32_t TOVA_DOCJOIN_REQUEST_AREA = 4;

// A coordinate's flag in a go-to request.
inline constexpr int32_t TOVA_DOCJOIN_COORD_NONE = 0;
inline constexpr int32_t TOVA_DOCJOIN_COORD_CENTRE = 1;
inline constexpr int32_t TOVA_DOCJOIN_COORD_FIT = 2;
inline constexpr int32_t TOVA_DOCJOIN_COORD_GIVEN = 3;

// Kind 0: show the page at the position, x and y in points of page space.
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

// An outline item by object number and generation; 0 and 0 is none.
struct TDocJoinObjectRef {
    int32_t fNumber;
    int32_t fGeneration;
};

// The caller sets fHandle; the glue fills the rest.
struct TPDFOutlineTraverseX {
    TDocJoin* fHandle;
    TDocJoinObjectRef fFirst, fLast, fCurrent;
    int32_t fDepth;  // 0 for the top level
};

// The side-effect procedure's answer to the request, 0 without procedure.
int32_t TDocJoin_SideEffect(TDocJoin* handle, int32_t* request);

// A glue string of the kit string's bytes (byte count, bytes, two zeros),
// nil without memory; freed with TPDFPlugin_FreeGlueString.
void* TDocJoin_NewByteString(fz_context* ctx, pdf_obj* string);

// The catalogue's "OpenAction" followed as an explicit destination (an
// array, or a dictionary's "D"); 0 when there is none.
int32_t TDocJoin_OpenAction(TDocJoin* handle);

// At most 100 actions along "Next"; go-to and URI actions are run, others
// skipped; the first nonzero result stops the chain. -1 when none ran.
int32_t TDocJoin_RunActionChain(TDocJoin* handle, pdf_obj* action);
// A name, a string of the name tree or an explicit destination.
int32_t TDocJoin_GoToDest(TDocJoin* handle, pdf_obj* destination);

// 1 with the first top-level item current, 0 without document or outline.
int32_t TPDFOutlineTraverseX_First(TPDFOutlineTraverseX* record);
// 1 with the next item in pre-order current, 0 at the end.
int32_t TPDFOutlineTraverseX_Next(TPDFOutlineTraverseX* record);
void TPDFOutlineTraverseX_Finalize(TPDFOutlineTraverseX* record);
// The current item's action chain, then its destination: the last result;
// -8 when it has neither, -1 without document.
int32_t TDocJoin_ActivateOutline(TPDFOutlineTraverseX* record);

// The "Info" entry key as a text string (byte count, UTF-16 units, a 0
// unit) in out_text: 0; -5 no such entry; -6 memory; -1 without document.
int32_t TDocJoin_MakeDocInfoString(TDocJoin* handle, const char* key, void** out_text);

}  // namespace tova2
