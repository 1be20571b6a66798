// The glue's action chains and explicit destinations, in their simplest form.
#include "tova_docjoin_action_standin.h"

#include "tova_docjoin.h"

#include "outside/pdfkit/pdfkit_pageview.h"
#include "tova_pdfplugin.h"

#include "tova/libtova/clib/tova_clib.h"

namespace tova2 {

namespace {

// Bounds the walk along Next, so a chain that loops back on itself ends after 100 actions.
constexpr int32_t kMaxActions = 100;

int32_t Truncated(fz_context* ctx, pdf_obj* number) { return Kit_ToInt32(pdf_to_real(ctx, number)); }

}  // namespace

int32_t TDocJoin_SideEffect(TDocJoin* handle, int32_t* request)
{
    // The shown requests all start with their kind, so a pointer to that first int32 stands for
    // the whole struct or array, and the kind tells the procedure what follows it.
    return handle->fSideEffectProc ? handle->fSideEffectProc(handle->fSideEffectUser, request) : 0;
}

void* TDocJoin_NewByteString(fz_context* ctx, pdf_obj* string)
{
    const size_t length = pdf_to_str_len(ctx, string);
    // The 8 spared bytes keep the 4 count bytes and 2 closing zeros within int32 range. For the
    // text abc, the count 3 fills bytes 0 to 3, the text bytes 4 to 6, and the zeros bytes 7 and
    // 8.
    if (length > size_t(INT32_MAX) - 8) return nullptr;
    auto* text = static_cast<uint8_t*>(TPDFPlugin_AllocGlueString(int32_t(length)));
    if (!text) return nullptr;
    const uint32_t count = uint32_t(length);
    tova_mem_copy(text, &count, 4);
    if (length) tova_mem_copy(text + 4, pdf_to_str_buf(ctx, string), int32_t(length));
    text[4 + length] = text[5 + length] = 0;
    return text;
}

int32_t TDocJoin_RunActionChain(TDocJoin* handle, pdf_obj* action)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_GENERIC;
    fz_context* ctx = DocJoin_Kit()->fFz;
    int32_t result = TOVA_E_GENERIC;
    fz_var(action);
    // The value changes inside fz_try, and a kit error leaves by longjmp, so it must not live only
    // in a register.
    fz_var(result);
    fz_try(ctx)
    {
        bool stop = false;
        // A Next that is missing or not a dictionary ends the loop. Types other than GoTo and URI
        // use up the count but leave result alone, so a chain with neither returns TOVA_E_GENERIC.
        for (int32_t handled = 0; !stop && pdf_is_dict(ctx, action) && handled < kMaxActions; ++handled) {
            pdf_obj* type = pdf_dict_get(ctx, action, PDF_NAME(S));
            const bool go_to = pdf_name_eq(ctx, type, PDF_NAME(GoTo));
            const bool uri = pdf_name_eq(ctx, type, PDF_NAME(URI));
            if (go_to) result = TDocJoin_GoToDest(handle, pdf_dict_get(ctx, action, PDF_NAME(D)));
            if (uri) {
                void* text = TDocJoin_NewByteString(ctx, pdf_dict_get(ctx, action, PDF_NAME(URI)));
                TDocJoinURIRequest request{TOVA_DOCJOIN_REQUEST_URI, text};
                if (text) (void)TDocJoin_SideEffect(handle, &request.fKind);
                if (text) TPDFPlugin_FreeGlueString(text);
                // The viewer's answer to a URI is dropped; only a failed allocation makes this
                // action fail and stops the chain.
                result = text ? 0 : TOVA_DOCJOIN_E_NOMEM;
            }
            stop = (go_to || uri) && result != 0;
            action = pdf_dict_get(ctx, action, PDF_NAME(Next));
        }
    }
    fz_catch(ctx) { result = DocJoin_MapError(ctx); }
    return result;
}

int32_t TDocJoin_GoToDest(TDocJoin* handle, pdf_obj* destination)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_GENERIC;
    int32_t dest_request = TOVA_DOCJOIN_REQUEST_DEST;
    // The viewer is asked before the destination is read, and a nonzero answer goes back to the
    // caller unchanged.
    const int32_t allowed = TDocJoin_SideEffect(handle, &dest_request);
    if (allowed != 0) return allowed;
    fz_context* ctx = DocJoin_Kit()->fFz;
    // Page -1 means unresolved and is refused below; a coordinate that is not a number keeps its
    // flag 0.
    TDocJoinGoToRequest request{TOVA_DOCJOIN_REQUEST_GOTO, -1, 0, 0, 0, 0};
    fz_var(request);
    fz_try(ctx)
    {
        pdf_obj* target = pdf_array_get(ctx, destination, 0);
        if (pdf_is_array(ctx, destination) && pdf_is_indirect(ctx, target))
            request.fPage = pdf_lookup_page_number(ctx, pdf_document_from_fz_document(ctx, handle->fDocument), target);
        if (pdf_name_eq(ctx, pdf_array_get(ctx, destination, 1), PDF_NAME(XYZ))) {
            pdf_obj* left = pdf_array_get(ctx, destination, 2);
            pdf_obj* top = pdf_array_get(ctx, destination, 3);
            if (pdf_is_number(ctx, left)) {
                request.fXFlag = 3;
                request.fX = Truncated(ctx, left);
            }
            if (pdf_is_number(ctx, top)) {
                request.fYFlag = 3;
                request.fY = Truncated(ctx, top);
            }
        }
    }
    fz_catch(ctx) { return DocJoin_MapError(ctx); }
    if (request.fPage < 0) return TOVA_E_GENERIC;
    int32_t page_request[2] = {TOVA_DOCJOIN_REQUEST_PAGE, request.fPage};
    // The page has to be granted first; the go-to request follows only on the answer 0.
    const int32_t ready = TDocJoin_SideEffect(handle, page_request);
    if (ready != 0) return ready;
    return TDocJoin_SideEffect(handle, &request.fKind);
}

}  // namespace tova2
