// The glue's annotation walk, hit test and link following. The walk keeps
// its own reference to the page's "Annots", so it outlives the page object
// the kit may drop between steps; no kit error leaves these operations.
#include "tova_docjoin_annot.h"

#include "tova_docjoin.h"

#include "outside/pdfkit/pdfkit_pageview.h"
#include "tova_docjoin_dest.h"
#include "tova_pdfplugin.h"

#include "tova/libtova/memory/tova_memory.h"


namespace tova2 {

namespace {

// The same limit as the chain runner's, so an action counted as a link here lies within the
// runner's reach.
constexpr int32_t kMaxActions = 100;
constexpr int32_t kContentsCharSet = 33;  // UCS-2: a text with its byte mark, else bytes as they stand

fz_context* Ctx() { return DocJoin_Kit()->fFz; }

// The page's "Annots" with a reference of the caller's: 0, -5 none, -1.
int32_t PageAnnots(TDocJoin* handle, int32_t page, pdf_obj** out_annots)
{
    *out_annots = nullptr;
    // Requiring the layout entry here lets AnnotAt and the iterator use the page's matrix
    // afterwards without a nil check.
    if (!TDocJoin_DocIsValid(handle) || !TDocJoin_LayoutEntry(handle, page)) return TOVA_E_GENERIC;
    fz_context* ctx = Ctx();
    pdf_obj* annots = nullptr;
    int32_t result = TOVA_E_OK;
    fz_var(annots);
    fz_var(result);
    fz_try(ctx)
    {
        pdf_document* pdf = pdf_document_from_fz_document(ctx, handle->fDocument);
        pdf_obj* found = pdf_dict_get(ctx, pdf_lookup_page_obj(ctx, pdf, page), PDF_NAME(Annots));
        // The array may sit behind an indirect reference, so the resolved array is what gets kept.
        // Keeping it is the last kit call in the try, so after an error annots is still nil and
        // there is nothing to drop.
        if (pdf_is_array(ctx, found)) annots = pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, found));
        else result = TOVA_E_NOTFOUND;
    }
    fz_catch(ctx) { result = TOVA_E_GENERIC; }
    *out_annots = annots;
    return result;
}

// The annotation's "Rect" as four numbers (may raise kit errors).
bool ReadRect(fz_context* ctx, pdf_obj* annot, double out[4])
{
    pdf_obj* rect = pdf_dict_get(ctx, annot, PDF_NAME(Rect));
    // Entries after the fourth are ignored. A shorter array, or one entry that is not a number,
    // makes the rectangle unusable, and out may then be partly filled.
    if (!pdf_is_array(ctx, rect) || pdf_array_len(ctx, rect) < 4) return false;
    for (int i = 0; i < 4; ++i) {
        pdf_obj* v = pdf_array_get(ctx, rect, i);
        if (!pdf_is_number(ctx, v)) return false;
        out[i] = pdf_to_real(ctx, v);
    }
    return true;
}

// Selectable as a link: a go-to or URI action within the first 100 of the
// chain, or, when the chain ends without one, a "Dest" (may raise).
bool IsLink(fz_context* ctx, pdf_obj* annot)
{
    pdf_obj* action = pdf_dict_get(ctx, annot, PDF_NAME(A));
    for (int32_t handled = 0; pdf_is_dict(ctx, action); ++handled) {
        // A 101st action ends the search without a look at "Dest"; this also ends a chain that
        // runs in a circle.
        if (handled == kMaxActions) return false;
        pdf_obj* type = pdf_dict_get(ctx, action, PDF_NAME(S));
        if (pdf_name_eq(ctx, type, PDF_NAME(GoTo)) || pdf_name_eq(ctx, type, PDF_NAME(URI))) return true;
        action = pdf_dict_get(ctx, action, PDF_NAME(Next));
    }
    return pdf_dict_get(ctx, annot, PDF_NAME(Dest)) != nullptr;
}

// The last annotation in array order whose "Rect", truncated to whole
// points, holds the layout point; kept for the caller. 0, or -8 none.
int32_t AnnotAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y, pdf_obj** out_annot)
{
    *out_annot = nullptr;
    pdf_obj* annots = nullptr;
    // A page without "Annots", a missing document and a kit error all look like a miss to the
    // caller.
    if (PageAnnots(handle, page, &annots) != TOVA_E_OK) return TOVA_E_INVAL;
    const TDocJoinLayoutEntry* entry = TDocJoin_LayoutEntry(handle, page);
    double px = 0, py = 0;
    // The point is taken back to page space once, so each "Rect" can be compared in its own
    // coordinates.
    TDocJoin_MatrixApplyInverse(entry->fMatrix, x, y, &px, &py);
    fz_context* ctx = Ctx();
    pdf_obj* hit = nullptr;
    fz_var(hit);
    fz_try(ctx)
    {
        const int count = pdf_array_len(ctx, annots);
        for (int i = 0; i < count; ++i) {
            pdf_obj* annot = pdf_array_get(ctx, annots, i);
            double r[4];
            // An annotation without a usable "Rect" is passed over and the others can still be
            // hit.
            if (!ReadRect(ctx, annot, r)) continue;
            const int32_t x0 = Kit_ToInt32(r[0]), y0 = Kit_ToInt32(r[1]), x1 = Kit_ToInt32(r[2]), y1 = Kit_ToInt32(r[3]);
            // The left and bottom edges belong to the rectangle, the right and top edges do not:
            // [10.6 20.2 50.9 40.7] becomes 10, 20, 50, 40, so the point 50, 30 misses and 49.5,
            // 30 hits. The loop goes on after a hit, so that a later annotation replaces an
            // earlier one it overlaps.
            if (x0 <= px && px < x1 && y0 <= py && py < y1) hit = annot;
        }
        // Until here hit is only borrowed from the array, so it needs its own reference before
        // fz_always drops annots.
        if (hit) hit = pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, hit));
    }
    fz_always(ctx) { pdf_drop_obj(ctx, annots); }
    fz_catch(ctx) { hit = nullptr; }
    *out_annot = hit;
    return hit ? TOVA_E_OK : TOVA_E_INVAL;
}

}  // namespace

// ---- Iterator -----------------------------------------------------------------------------

int32_t TDocJoin_AnnotIteratorNew(TDocJoin* handle, int32_t page, TDocJoinAnnotIterator** out_iterator)
{
    *out_iterator = nullptr;
    pdf_obj* annots = nullptr;
    const int32_t found = PageAnnots(handle, page, &annots);
    if (found != TOVA_E_OK) return found;
    fz_context* ctx = Ctx();
    auto* it = static_cast<TDocJoinAnnotIterator*>(tova_std_memory_alloc(int32_t(sizeof(TDocJoinAnnotIterator))));
    if (!it) {
        // The reference from PageAnnots has no iterator to own it yet, so it is given back here.
        pdf_drop_obj(ctx, annots);
        return TOVA_DOCJOIN_E_NOMEM;
    }
    *it = TDocJoinAnnotIterator{handle, annots, 0, 0, {}};
    const TDocJoinLayoutEntry* entry = TDocJoin_LayoutEntry(handle, page);
    // The matrix is copied, so a later change of the layout entry does not shift the rectangles of
    // a walk in progress.
    for (int i = 0; i < 6; ++i) it->fMatrix[i] = entry->fMatrix[i];
    it->fEnd = pdf_array_len(ctx, annots);  // resolved already: cannot raise
    *out_iterator = it;
    return TOVA_E_OK;
}

tova_bool TDocJoin_AnnotIteratorAtEnd(TDocJoinAnnotIterator* it)
{
    return it->fPosition >= it->fEnd ? tova_true : tova_false;
}

int32_t TDocJoin_AnnotIteratorNext(TDocJoinAnnotIterator* it)
{
    if (it->fPosition >= it->fEnd) return TOVA_E_OK;
    const int32_t next = it->fPosition + 1;
    // The step past the last annotation reads nothing and cannot fail: with fEnd 3, a step from 2
    // sets 3, and further calls stay there and return 0. A caller's loop therefore has to ask
    // AtEnd, as the result does not tell the end.
    if (next == it->fEnd) {
        it->fPosition = next;
        return TOVA_E_OK;
    }
    fz_context* ctx = Ctx();
    int32_t result = TOVA_E_OK;
    fz_var(result);
    // Fetch the next annotation now, so that bytes it lacks stop the walk here.
    fz_try(ctx) { (void)pdf_resolve_indirect(ctx, pdf_array_get(ctx, it->fAnnots, next)); }
    fz_catch(ctx) { result = TOVA_E_GENERIC; }
    // The position moves only once the fetch has worked, so after an error the same step can be
    // tried again.
    if (result == TOVA_E_OK) it->fPosition = next;
    return result;
}

int32_t TDocJoin_AnnotIteratorRect(TDocJoinAnnotIterator* it, TRect* out_rect)
{
    if (it->fPosition >= it->fEnd) return TOVA_E_GENERIC;
    fz_context* ctx = Ctx();
    double r[4] = {};
    bool read = false;
    fz_var(read);
    fz_try(ctx) { read = ReadRect(ctx, pdf_array_get(ctx, it->fAnnots, it->fPosition), r); }
    fz_catch(ctx) { read = false; }
    // A raised error and a malformed "Rect" give the same result, and out_rect is left untouched.
    if (!read) return TOVA_E_GENERIC;
    TDocJoin_MatrixMapRect(it->fMatrix, r, out_rect);
    return TOVA_E_OK;
}

tova_bool TDocJoin_AnnotIteratorIsLink(TDocJoinAnnotIterator* it)
{
    if (it->fPosition >= it->fEnd) return tova_false;
    fz_context* ctx = Ctx();
    bool link = false;
    fz_var(link);
    fz_try(ctx) { link = IsLink(ctx, pdf_array_get(ctx, it->fAnnots, it->fPosition)); }
    // An error while reading the chain counts as no link, so one damaged annotation does not end
    // the walk.
    fz_catch(ctx) { link = false; }
    return link ? tova_true : tova_false;
}

void TDocJoin_AnnotIteratorDelete(TDocJoinAnnotIterator* it)
{
    if (!it) return;
    // Without the kit there is no context to drop the reference with, so only the iterator's own
    // memory is released.
    if (DocJoin_Kit()) pdf_drop_obj(Ctx(), it->fAnnots);
    tova_std_memory_free(it);
}

// ---- Links and notes ----------------------------------------------------------------------

int32_t TDocJoin_FollowLinkAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y)
{
    pdf_obj* annot = nullptr;
    if (AnnotAt(handle, page, x, y, &annot) != TOVA_E_OK) return TOVA_E_INVAL;
    fz_context* ctx = Ctx();
    pdf_obj* action = nullptr;
    pdf_obj* dest = nullptr;
    fz_var(action);
    fz_var(dest);
    fz_try(ctx)
    {
        action = pdf_dict_get(ctx, annot, PDF_NAME(A));
        // "Dest" is read only when there is no "A" at all; an action chain that fails does not
        // fall back to it.
        if (!action) dest = pdf_dict_get(ctx, annot, PDF_NAME(Dest));
    }
    // With both cleared, an unreadable annotation ends in -8 like one that has neither entry.
    fz_catch(ctx) { action = dest = nullptr; }
    // The annotation is held, so its entries stay while the viewer is asked.
    const int32_t result = action ? TDocJoin_RunActionChain(handle, action)
                           : dest ? TDocJoin_GoToDest(handle, dest)
                                  : int32_t(TOVA_E_INVAL);
    pdf_drop_obj(ctx, annot);
    return result;
}

int32_t TDocJoin_AnnotInfoAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y, int32_t charset,
                             TDocJoinAnnotInfo* out_info)
{
    // Cleared before anything can fail, so the caller finds nil rather than an old string on every
    // early return.
    out_info->fText = tova_vhandle_nil;
    pdf_obj* annot = nullptr;
    if (AnnotAt(handle, page, x, y, &annot) != TOVA_E_OK) return TOVA_E_INVAL;
    fz_context* ctx = Ctx();
    void* bytes = nullptr;
    int32_t result = TOVA_E_OK;
    fz_var(bytes);
    fz_var(result);
    fz_try(ctx)
    {
        pdf_obj* subtype = pdf_dict_get(ctx, annot, PDF_NAME(Subtype));
        if (pdf_name_eq(ctx, subtype, PDF_NAME(Link))) out_info->fKind = TOVA_DOCJOIN_ANNOT_LINK;
        else if (pdf_name_eq(ctx, subtype, PDF_NAME(Text))) out_info->fKind = TOVA_DOCJOIN_ANNOT_TEXT;
        pdf_obj* contents = pdf_dict_get(ctx, annot, PDF_NAME(Contents));
        if (pdf_is_string(ctx, contents)) {
            // The bytes are copied because annot is dropped in fz_always, before the conversion
            // below runs.
            bytes = TDocJoin_NewByteString(ctx, contents);
            if (!bytes) result = TOVA_DOCJOIN_E_NOMEM;
        }
    }
    fz_always(ctx) { pdf_drop_obj(ctx, annot); }
    fz_catch(ctx) { result = DocJoin_MapError(ctx); }
    // Without bytes, result already tells the cases apart: 0 when there is no "Contents" string,
    // -6 when memory ran out, or the mapped kit error.
    if (!bytes) return result;
    int32_t used = -1;
    const TString text = TPDFPlugin_ConvertGlueString(bytes, kContentsCharSet, charset, &used);
    // Freed before the converted text is tested, so neither outcome leaks the copy.
    TPDFPlugin_FreeGlueString(bytes);
    if (!text) return TOVA_DOCJOIN_E_NOMEM;
    out_info->fText = text;
    out_info->fCharSet = used;
    return TOVA_E_OK;
}

}  // namespace tova2
