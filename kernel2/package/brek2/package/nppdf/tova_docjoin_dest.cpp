/*
 * Resolves destinations, runs action chains, walks the outline and reads document information
 * strings, telling the viewer what to do through the handle's side-effect procedure. Work on the
 * document runs in WithKit, which checks the handle and turns kit errors into negative codes; the
 * helpers share that frame and may raise. A destination that resolves ends in ExplicitDest, which
 * asks for the page, sets the zoom and then sends the go-to request, and a nonzero answer on the
 * way ends it. The outline record stores object numbers, not pointers, so it holds no kit
 * reference between calls.
 */
#include "tova_docjoin_dest.h"

#include <cstring>

#include "outside/pdfkit/pdfkit_pageview.h"
#include "tova/libtova/clib/tova_clib.h"

#include "tova_docjoin.h"
#include "tova_docjoin_layout.h"
#include "tova_pdfplugin.h"

namespace tova2 {

namespace {

constexpr int32_t kMaxActions = 100;
constexpr int32_t kMaxNameTreeDepth = 100;
constexpr int32_t kScaleOne = 0x10000;

// Each of these runs inside the caller's fz_try and may raise the kit's errors.

pdf_document* Pdf(fz_context* ctx, TDocJoin* handle) { return pdf_document_from_fz_document(ctx, handle->fDocument); }

// A missing trailer entry gives nil, and further lookups on nil give nil too, so callers test only
// the final value.
pdf_obj* Catalog(fz_context* ctx, TDocJoin* handle)
{
    return pdf_dict_get(ctx, pdf_trailer(ctx, Pdf(ctx, handle)), PDF_NAME(Root));
}

TDocJoinObjectRef RefOf(fz_context* ctx, pdf_obj* object)
{
    // A direct object has no number to find it by again, so it yields the empty reference, which
    // ItemOf turns into nil.
    if (!pdf_is_indirect(ctx, object)) return TDocJoinObjectRef{};
    return TDocJoinObjectRef{pdf_to_num(ctx, object), pdf_to_gen(ctx, object)};
}

bool SameRef(const TDocJoinObjectRef& a, const TDocJoinObjectRef& b)
{
    return a.fNumber == b.fNumber && a.fGeneration == b.fGeneration;
}

// A new reference to the item, nil for none.
pdf_obj* ItemOf(fz_context* ctx, TDocJoin* handle, const TDocJoinObjectRef& ref)
{
    if (ref.fNumber <= 0) return nullptr;
    return pdf_new_indirect(ctx, Pdf(ctx, handle), ref.fNumber, ref.fGeneration);
}

// A page-space coordinate in whole points, within the 16.16 range.
int32_t Points(fz_context* ctx, pdf_obj* number) { return Kit_ToFixed(pdf_to_real(ctx, number)) / kScaleOne; }

// The value of a string key in a name tree, nil when it is not there. A node
// already on the path down is not entered again, and the budget of nodes
// keeps a tree whose kids meet again from being walked over and over.
pdf_obj* LookupNameTree(fz_context* ctx, pdf_obj* node, const char* key, size_t length, int32_t depth,
                        int32_t* budget)
{
    // The budget is shared by the whole search through the pointer and pays for each dictionary
    // node entered, while depth limits only the current path.
    if (depth > kMaxNameTreeDepth || !pdf_is_dict(ctx, node) || --*budget < 0) return nullptr;
    pdf_obj* names = pdf_dict_get(ctx, node, PDF_NAME(Names));
    // Names holds key and value in turn; the bound i + 1 leaves out a last key that has no value.
    for (int i = 0; i + 1 < pdf_array_len(ctx, names); i += 2) {
        pdf_obj* name = pdf_array_get(ctx, names, i);
        // Lengths are compared before the bytes, as a key may contain zero bytes and is not a C
        // string.
        if (pdf_is_string(ctx, name) && pdf_to_str_len(ctx, name) == length &&
            std::memcmp(pdf_to_str_buf(ctx, name), key, length) == 0)
            return pdf_array_get(ctx, names, i + 1);
    }
    // A nonzero answer means the node is already marked further up this path, so the kids lead
    // back to it.
    if (pdf_mark_obj(ctx, node)) return nullptr;
    pdf_obj* found = nullptr;
    fz_var(found);
    fz_try(ctx)
    {
        pdf_obj* kids = pdf_dict_get(ctx, node, PDF_NAME(Kids));
        for (int i = 0; !found && i < pdf_array_len(ctx, kids); ++i)
            found = LookupNameTree(ctx, pdf_array_get(ctx, kids, i), key, length, depth + 1, budget);
    }
    // The mark has to go on both ways out; a node left marked would look like a circle to the next
    // search.
    fz_always(ctx) { pdf_unmark_obj(ctx, node); }
    fz_catch(ctx) { fz_rethrow(ctx); }
    return found;
}

// Collects the zoom while the destination is read, so the handle is changed only once the type is
// known to be supported.
struct Zoom {
    int32_t fType;
    int32_t fScale;
};

int32_t ExplicitDest(fz_context* ctx, TDocJoin* handle, pdf_obj* destination)
{
    pdf_obj* page = pdf_array_get(ctx, destination, 0);
    // The page must be an indirect reference; a plain page number in its place is refused.
    if (!pdf_is_array(ctx, destination) || !pdf_is_indirect(ctx, page)) return TOVA_E_GENERIC;
    const int32_t first_object = TDocJoin_FirstPageObject(handle);
    // When the object is not the known first page, the viewer is asked with page -2, as the index
    // is not known yet. A negative first_object skips this question.
    if (first_object >= 0 && pdf_to_num(ctx, page) != first_object) {
        int32_t unknown[2] = {TOVA_DOCJOIN_REQUEST_PAGE, -2};
        if (const int32_t answer = TDocJoin_SideEffect(handle, unknown)) return answer;
    }
    const int index = pdf_lookup_page_number(ctx, Pdf(ctx, handle), page);
    if (index < 0) return TOVA_E_GENERIC;
    // The second question names the real index; a nonzero answer leaves before the zoom is
    // touched.
    int32_t needed[2] = {TOVA_DOCJOIN_REQUEST_PAGE, index};
    if (const int32_t answer = TDocJoin_SideEffect(handle, needed)) return answer;

    TDocJoinGoToRequest request{TOVA_DOCJOIN_REQUEST_GOTO, index, TOVA_DOCJOIN_COORD_NONE, 0,
                                TOVA_DOCJOIN_COORD_NONE, 0};
    auto arg = [&](int i) { return pdf_array_get(ctx, destination, i); };
    auto set_x = [&](pdf_obj* v, int32_t flag) {
        // A null or missing operand is not a number, so that axis keeps TOVA_DOCJOIN_COORD_NONE.
        if (!pdf_is_number(ctx, v)) return;
        request.fXFlag = flag;
        request.fX = Points(ctx, v);
    };
    auto set_y = [&](pdf_obj* v, int32_t flag) {
        if (!pdf_is_number(ctx, v)) return;
        request.fYFlag = flag;
        request.fY = Points(ctx, v);
    };
    // Starts from the zoom in use, so an XYZ destination whose zoom is missing, null or 0 keeps
    // it.
    Zoom zoom{handle->fZoomType, handle->fScale};
    pdf_obj* type = arg(1);
    if (pdf_name_eq(ctx, type, PDF_NAME(XYZ))) {
        set_x(arg(2), TOVA_DOCJOIN_COORD_GIVEN);
        set_y(arg(3), TOVA_DOCJOIN_COORD_GIVEN);
        pdf_obj* z = arg(4);
        if (pdf_is_int(ctx, z) && pdf_to_int64(ctx, z) != 0) {
            // The product is formed in 64 bits and then clamped: zoom 2 gives 131072, while 40000
            // gives 2621440000 and is cut to INT32_MAX.
            const int64_t scaled = pdf_to_int64(ctx, z) * kScaleOne;
            zoom = Zoom{TOVA_DOCJOIN_ZOOM_FIXED, scaled > INT32_MAX ? INT32_MAX : scaled < INT32_MIN ? INT32_MIN
                                                                                                    : int32_t(scaled)};
        } else if (pdf_is_real(ctx, z) && pdf_to_real(ctx, z) != 0) {
            zoom = Zoom{TOVA_DOCJOIN_ZOOM_FIXED, Kit_ToFixed(pdf_to_real(ctx, z))};
        }
    } else if (pdf_name_eq(ctx, type, PDF_NAME(Fit)) || pdf_name_eq(ctx, type, PDF_NAME(FitB))) {
        zoom = Zoom{TOVA_DOCJOIN_ZOOM_FIT_PAGE, kScaleOne};
    } else if (pdf_name_eq(ctx, type, PDF_NAME(FitH)) || pdf_name_eq(ctx, type, PDF_NAME(FitBH))) {
        zoom = Zoom{TOVA_DOCJOIN_ZOOM_FIT_WIDTH, kScaleOne};
        set_y(arg(2), TOVA_DOCJOIN_COORD_FIT);
    } else if (pdf_name_eq(ctx, type, PDF_NAME(FitV)) || pdf_name_eq(ctx, type, PDF_NAME(FitBV))) {
        zoom = Zoom{TOVA_DOCJOIN_ZOOM_FIT_HEIGHT, kScaleOne};
        set_x(arg(2), TOVA_DOCJOIN_COORD_FIT);
    } else if (pdf_name_eq(ctx, type, PDF_NAME(FitR))) {
        double left = pdf_to_real(ctx, arg(2)), bottom = pdf_to_real(ctx, arg(3));
        double right = pdf_to_real(ctx, arg(4)), top = pdf_to_real(ctx, arg(5));
        // The corners may come in either order; sorting them keeps both extents below from turning
        // negative.
        if (left > right) {
            const double t = left;
            left = right;
            right = t;
        }
        if (bottom > top) {
            const double t = bottom;
            bottom = top;
            top = t;
        }
        const double across = double(handle->fDeviceWidth) / (right - left);
        const double down = double(handle->fDeviceHeight) / (top - bottom);
        // The smaller ratio shows the whole rectangle. On a device of 600 by 800, a rectangle from
        // 100, 100 to 400, 300 gives 2 across and 4 down, so the scale is 2, or 131072, and the
        // position sent is its centre 250, 200.
        zoom = Zoom{TOVA_DOCJOIN_ZOOM_FIXED, Kit_ToFixed(across < down ? across : down)};
        request.fXFlag = request.fYFlag = TOVA_DOCJOIN_COORD_FIT;
        request.fX = Kit_ToFixed((left + right) / 2) / kScaleOne;
        request.fY = Kit_ToFixed((bottom + top) / 2) / kScaleOne;
    } else {
        tovaDebugPrintfPeer("Unsupported zoom type\n");
        return TOVA_E_GENERIC;
    }
    // The zoom is set before the go-to request, so that the viewer handles the position with the
    // new zoom in place; it also stays set if the viewer then answers nonzero.
    TDocJoin_SetZoom(handle, zoom.fType, zoom.fScale);
    return TDocJoin_SideEffect(handle, &request.fKind);
}

int32_t GoToDest(fz_context* ctx, TDocJoin* handle, pdf_obj* destination)
{
    int32_t about[1] = {TOVA_DOCJOIN_REQUEST_DEST};
    // Asked before any lookup, so a refusal costs no reading of the catalog or the name tree.
    if (const int32_t answer = TDocJoin_SideEffect(handle, about)) return answer;
    pdf_obj* value = nullptr;
    if (pdf_is_name(ctx, destination)) {
        // A name is looked up in the catalog's Dests dictionary, a string in the Dests name tree
        // under Names; these are the two ways PDF stores named destinations.
        value = pdf_dict_get(ctx, pdf_dict_get(ctx, Catalog(ctx, handle), PDF_NAME(Dests)), destination);
    } else if (pdf_is_string(ctx, destination)) {
        pdf_obj* tree = pdf_dict_get(ctx, pdf_dict_get(ctx, Catalog(ctx, handle), PDF_NAME(Names)), PDF_NAME(Dests));
        // A tree without shared nodes cannot have more indirect nodes than the file has objects,
        // so the object count plus one serves as the budget.
        int32_t budget = pdf_xref_len(ctx, Pdf(ctx, handle)) + 1;
        value = LookupNameTree(ctx, tree, pdf_to_str_buf(ctx, destination), pdf_to_str_len(ctx, destination), 1,
                               &budget);
    } else if (pdf_is_array(ctx, destination)) {
        return ExplicitDest(ctx, handle, destination);
    } else {
        return TOVA_E_GENERIC;
    }
    if (pdf_is_array(ctx, value)) return ExplicitDest(ctx, handle, value);
    // A named destination may also be a dictionary that wraps the array in its D entry.
    if (pdf_is_dict(ctx, value)) return ExplicitDest(ctx, handle, pdf_dict_get(ctx, value, PDF_NAME(D)));
    tovaDebugPrintfPeer("Can't location named destination\n");
    return TOVA_E_GENERIC;
}

int32_t RunActionChain(fz_context* ctx, TDocJoin* handle, pdf_obj* action)
{
    // Stays the answer when the chain holds neither a GoTo nor a URI action; otherwise the last of
    // these decides.
    int32_t result = TOVA_E_GENERIC;
    // Every action counts, so that a chain that meets itself ends too.
    for (int32_t seen = 0; pdf_is_dict(ctx, action) && seen < kMaxActions; ++seen) {
        pdf_obj* type = pdf_dict_get(ctx, action, PDF_NAME(S));
        if (pdf_name_eq(ctx, type, PDF_NAME(GoTo))) {
            result = GoToDest(ctx, handle, pdf_dict_get(ctx, action, PDF_NAME(D)));
            if (result != 0) return result;
        } else if (pdf_name_eq(ctx, type, PDF_NAME(URI))) {
            void* text = TDocJoin_NewByteString(ctx, pdf_dict_get(ctx, action, PDF_NAME(URI)));
            // Returns at once, so the actions after this one are not run.
            if (!text) return TOVA_DOCJOIN_E_NOMEM;
            TDocJoinURIRequest request{TOVA_DOCJOIN_REQUEST_URI, text};
            (void)TDocJoin_SideEffect(handle, &request.fKind);
            // The request only borrowed the text, so the procedure must copy whatever it wants to
            // keep after the call.
            TPDFPlugin_FreeGlueString(text);
            result = 0;
        }
        action = pdf_dict_get(ctx, action, PDF_NAME(Next));
    }
    return result;
}

// The operation over the handle's document inside the kit's error frame:
// its result, the mapped kit error, or `none` without document.
template <typename Work>
int32_t WithKit(TDocJoin* handle, int32_t none, Work work)
{
    if (!handle || !TDocJoin_DocIsValid(handle)) return none;
    fz_context* ctx = DocJoin_Kit()->fFz;
    int32_t result = TOVA_E_GENERIC;
    fz_var(result);
    // An early return inside work ends only the lambda. Returning straight out of an fz_try block
    // would skip the kit's unwinding of its error stack.
    fz_try(ctx) { result = work(ctx); }
    fz_catch(ctx)
    {
        const int32_t code = DocJoin_MapError(ctx);
        // A mapped code of 0 or more would pass for success, or for the 1 that the outline
        // functions use, so it is replaced.
        result = code < 0 ? code : TOVA_E_GENERIC;
    }
    return result;
}

}  // namespace

int32_t TDocJoin_SideEffect(TDocJoin* handle, int32_t* request)
{
    return handle->fSideEffectProc ? handle->fSideEffectProc(handle->fSideEffectUser, request) : 0;
}

void* TDocJoin_NewByteString(fz_context* ctx, pdf_obj* string)
{
    const size_t length = pdf_to_str_len(ctx, string);
    if (length > size_t(INT32_MAX) - 8) return nullptr;
    // The allocator gets the text length alone, yet 6 bytes more are written, so its block has to
    // include room for the count and the zeros.
    auto* text = static_cast<uint8_t*>(TPDFPlugin_AllocGlueString(int32_t(length)));
    if (!text) return nullptr;
    const uint32_t count = uint32_t(length);
    std::memcpy(text, &count, 4);
    if (length) std::memcpy(text + 4, pdf_to_str_buf(ctx, string), length);
    text[4 + length] = text[5 + length] = 0;
    return text;
}

int32_t TDocJoin_OpenAction(TDocJoin* handle)
{
    // Without a document, or without an "OpenAction", there is nothing to do and the answer is
    // TOVA_E_OK.
    return WithKit(handle, TOVA_E_OK, [&](fz_context* ctx) {
        pdf_obj* action = pdf_dict_gets(ctx, Catalog(ctx, handle), "OpenAction");
        // Goes straight to ExplicitDest, so no TOVA_DOCJOIN_REQUEST_DEST is sent on this path.
        if (pdf_is_array(ctx, action)) return ExplicitDest(ctx, handle, action);
        if (pdf_is_dict(ctx, action)) return ExplicitDest(ctx, handle, pdf_dict_get(ctx, action, PDF_NAME(D)));
        return int32_t(TOVA_E_OK);
    });
}

int32_t TDocJoin_RunActionChain(TDocJoin* handle, pdf_obj* action)
{
    // Callers from outside get their own error frame here, while the inner function of nearly the
    // same name is for code already inside one.
    return WithKit(handle, TOVA_E_GENERIC, [&](fz_context* ctx) { return RunActionChain(ctx, handle, action); });
}

int32_t TDocJoin_GoToDest(TDocJoin* handle, pdf_obj* destination)
{
    return WithKit(handle, TOVA_E_GENERIC, [&](fz_context* ctx) { return GoToDest(ctx, handle, destination); });
}

int32_t TPDFOutlineTraverseX_First(TPDFOutlineTraverseX* record)
{
    TDocJoin* handle = record->fHandle;
    const int32_t found = WithKit(handle, 0, [&](fz_context* ctx) {
        pdf_obj* outlines = pdf_dict_get(ctx, Catalog(ctx, handle), PDF_NAME(Outlines));
        if (!pdf_is_dict(ctx, outlines)) return 0;
        record->fFirst = record->fCurrent = RefOf(ctx, pdf_dict_get(ctx, outlines, PDF_NAME(First)));
        // The last top-level item is remembered as the end mark for TPDFOutlineTraverseX_Next.
        record->fLast = RefOf(ctx, pdf_dict_get(ctx, outlines, PDF_NAME(Last)));
        record->fDepth = 0;
        // Also 1 when the outline has no First; fCurrent is then empty and the next step returns
        // 0.
        return 1;
    });
    return found == 1 ? 1 : 0;
}

int32_t TPDFOutlineTraverseX_Next(TPDFOutlineTraverseX* record)
{
    TDocJoin* handle = record->fHandle;
    pdf_obj* item = nullptr;
    // Visits a parent before its children. With A holding A1 and B as the last top-level item, the
    // steps go from A to A1 at depth 1, then up through A to B at depth 0, and then 0 is returned.
    const int32_t moved = WithKit(handle, 0, [&](fz_context* ctx) {
        item = ItemOf(ctx, handle, record->fCurrent);
        if (!item) return 0;
        pdf_obj* child = pdf_dict_get(ctx, item, PDF_NAME(First));
        if (pdf_is_dict(ctx, child)) {
            record->fCurrent = RefOf(ctx, child);
            ++record->fDepth;
            return 1;
        }
        // Up through the parents to the first that has a next; bounded, as a
        // damaged file's parents can run in a circle.
        pdf_obj* at = item;
        for (int32_t steps = pdf_xref_len(ctx, Pdf(ctx, handle)) + 1; steps > 0; --steps) {
            // Tested before Next is read, so the walk ends here once the last top-level item and
            // its children are done.
            if (SameRef(RefOf(ctx, at), record->fLast)) return 0;
            pdf_obj* next = pdf_dict_get(ctx, at, PDF_NAME(Next));
            if (pdf_is_dict(ctx, next)) {
                record->fCurrent = RefOf(ctx, next);
                return 1;
            }
            at = pdf_dict_get(ctx, at, PDF_NAME(Parent));
            if (!pdf_is_dict(ctx, at)) return 0;
            // One level up for each parent climbed, which undoes the increment made on the way
            // down.
            --record->fDepth;
        }
        return 0;
    });
    // The reference is dropped outside the frame, so it is given back even when the step raised an
    // error.
    if (item) pdf_drop_obj(DocJoin_Kit()->fFz, item);
    return moved == 1 ? 1 : 0;
}

// WithKit refuses a nil handle, so later calls on the record return their failure value instead of
// reaching the document.
void TPDFOutlineTraverseX_Finalize(TPDFOutlineTraverseX* record) { record->fHandle = nullptr; }

int32_t TDocJoin_ActivateOutline(TPDFOutlineTraverseX* record)
{
    TDocJoin* handle = record->fHandle;
    pdf_obj* item = nullptr;
    const int32_t result = WithKit(handle, TOVA_E_GENERIC, [&](fz_context* ctx) {
        item = ItemOf(ctx, handle, record->fCurrent);
        pdf_obj* action = pdf_dict_get(ctx, item, PDF_NAME(A));
        pdf_obj* destination = pdf_dict_get(ctx, item, PDF_NAME(Dest));
        // Also the result for an empty fCurrent, as item is then nil and both lookups give nil.
        // The separate code sets this apart from a failed jump.
        if (!action && !destination) return int32_t(TOVA_DOCJOIN_E_NOTHING);
        int32_t answer = TOVA_E_GENERIC;
        if (action) answer = RunActionChain(ctx, handle, action);
        if (destination) answer = GoToDest(ctx, handle, destination);
        return answer;
    });
    if (item) pdf_drop_obj(DocJoin_Kit()->fFz, item);
    return result;
}

int32_t TDocJoin_MakeDocInfoString(TDocJoin* handle, const char* key, void** out_text)
{
    *out_text = nullptr;
    return WithKit(handle, TOVA_E_GENERIC, [&](fz_context* ctx) {
        pdf_obj* info = pdf_dict_get(ctx, pdf_trailer(ctx, Pdf(ctx, handle)), PDF_NAME(Info));
        pdf_obj* entry = pdf_dict_gets(ctx, info, key);
        // A missing Info dictionary, a missing key and a value that is not a string are all
        // reported as not found.
        if (!pdf_is_string(ctx, entry)) return int32_t(TOVA_E_NOTFOUND);
        const auto* bytes = reinterpret_cast<const uint8_t*>(pdf_to_str_buf(ctx, entry));
        const size_t length = pdf_to_str_len(ctx, entry);
        const bool utf16 = length >= 2 && bytes[0] == 254 && bytes[1] == 255;
        // Two bytes make a unit after the byte mark, and an odd last byte is dropped: 7 bytes give
        // (7 - 2) / 2 = 2 units. Without the mark each byte becomes one unit.
        const size_t units = utf16 ? (length - 2) / 2 : length;
        // Keeps units * 2 plus the count and the closing zeros within int32.
        if (units > size_t(INT32_MAX / 2) - 8) return int32_t(TOVA_DOCJOIN_E_NOMEM);
        auto* text = static_cast<uint8_t*>(TPDFPlugin_AllocGlueString(int32_t(units * 2)));
        if (!text) return int32_t(TOVA_DOCJOIN_E_NOMEM);
        // The count is in bytes, not units, and leaves out the closing zero unit.
        const uint32_t count = uint32_t(units * 2);
        std::memcpy(text, &count, 4);
        // Runs one step past the text, so the last pass writes the closing zero unit. UTF-16 bytes
        // come high byte first, so 1 and 65 give 321; other bytes go through the PDFDocEncoding
        // table.
        for (size_t i = 0; i <= units; ++i) {
            uint16_t unit = 0;
            if (i < units)
                unit = utf16 ? uint16_t(bytes[2 + 2 * i] << 8 | bytes[3 + 2 * i])
                             : uint16_t(fz_unicode_from_pdf_doc_encoding[bytes[i]]);
            std::memcpy(text + 4 + 2 * i, &unit, 2);
        }
        *out_text = text;
        return int32_t(TOVA_E_OK);
    });
}

}  // namespace tova2
