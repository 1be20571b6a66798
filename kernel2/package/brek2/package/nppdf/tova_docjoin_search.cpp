// The glue's search and selection over the kit's text of each page. A page's
// text is read afresh for each use: the kit may drop pages between calls,
// and searches run a page per step.
#include "tova_docjoin_search.h"

#include "outside/pdfkit/pdfkit_pageview.h"

#include "tova_docjoin.h"
#include "tova_docjoin_dest.h"
#include "tova_pdfplugin.h"

#include "tova/libtova/clib/tova_clib.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libwww/nsplugin/tova_nsplugin.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cwctype>

namespace tova2 {

namespace {

constexpr uint16_t kAnyOne = 63;  // "?"
// Bound on the climb through "P" parents in TDocJoin_StructurePage. A structure tree deeper than
// this ends there as if no page had been found.
constexpr int32_t kMaxAncestors = 1000;

fz_context* Ctx() { return DocJoin_Kit()->fFz; }

// A page's text as the kit extracts it (Kit_LoadPageText), its boxes turned
// into page space, and its page object.
struct PageText {
    KitPageText fKit;
    // These two numbers identify the page apart from its index. Highlights are stored and looked
    // up by them.
    int32_t fObject, fGeneration;
};

void FreePageText(PageText* text)
{
    // The kit's memory goes back first. The empty value then leaves no stale pointers or count
    // behind.
    Kit_DropPageText(Ctx(), &text->fKit);
    *text = PageText{{-1, 0, nullptr, nullptr}, 0, 0};
}

// 0, -6, or the kit's code.
int32_t ReadPageText(TDocJoin* handle, int32_t page, PageText* out)
{
    *out = PageText{{-1, 0, nullptr, nullptr}, 0, 0};
    fz_context* ctx = Ctx();
    fz_page* p = nullptr;
    int32_t result = 0;
    // fz_try is built on setjmp, so locals changed inside it and read afterwards must be marked
    // with fz_var. Otherwise they may hold old values after a throw.
    fz_var(p);
    fz_var(result);
    fz_try(ctx)
    {
        p = Kit_LoadPage(ctx, handle->fDocument, page);
        pdf_page* pp = pdf_page_from_fz_page(ctx, p);
        fz_rect box;
        fz_matrix ctm;
        pdf_page_transform(ctx, pp, &box, &ctm);
        out->fObject = pdf_to_num(ctx, pp->obj);
        out->fGeneration = pdf_to_gen(ctx, pp->obj);
        Kit_LoadPageText(ctx, handle->fDocument, page, &out->fKit);
        // The page transform leads from page space (y up) to the kit's space (y down), so its
        // inverse brings the boxes back. On an unrotated page 792 high, a box from y 72 to 84
        // below the top becomes 708 to 720.
        const fz_matrix to_page = fz_invert_matrix(ctm);
        for (int32_t i = 0; i < out->fKit.fCount; ++i) out->fKit.fBoxes[i] = fz_transform_rect(out->fKit.fBoxes[i], to_page);
    }
    // Runs after success and after a throw alike. When the load itself threw, p is still null,
    // which fz_drop_page accepts.
    fz_always(ctx) { fz_drop_page(ctx, p); }
    fz_catch(ctx) { result = DocJoin_MapError(ctx); }
    // A throw may come after the text was loaded, so it is dropped here. Callers need to free the
    // text only when the result is 0.
    if (result != 0) FreePageText(out);
    return result;
}

// The search and selection state is made at first use and stays until TDocJoin_FreeText. Nil means
// no memory, so callers that need the state must check.
TDocJoinText* Text(TDocJoin* handle)
{
    if (!handle->fText) {
        handle->fText = static_cast<TDocJoinText*>(tova_std_memory_alloc(int32_t(sizeof(TDocJoinText))));
        if (handle->fText) *handle->fText = TDocJoinText{};
    }
    return handle->fText;
}

// Ends a search without touching the selection or its highlights. It clears the status too, so
// TDocJoin_SearchStep must save that before calling.
void ResetSearch(TDocJoinText* text)
{
    if (text->fPattern) tova_std_memory_free(text->fPattern);
    text->fPattern = nullptr;
    text->fPatternLength = 0;
    text->fRunning = tova_false;
    text->fStatus = 0;
    text->fFlags = 0;
}

// Strict order by page, then by place. Equal positions are not before each other, so an empty
// range is never swapped.
tova_bool Before(const TDocJoinTextPosition& a, const TDocJoinTextPosition& b)
{
    return a.fPage < b.fPage || (a.fPage == b.fPage && a.fPlace < b.fPlace);
}

const TDocJoinHighlight* FindHighlight(const TDocJoinHighlight* cache, int32_t count, int32_t object, int32_t generation)
{
    for (int32_t i = 0; i < count; ++i)
        if (cache[i].fObject == object && cache[i].fGeneration == generation) return &cache[i];
    return nullptr;
}

bool PageObject(TDocJoin* handle, int32_t page, int32_t* out_object, int32_t* out_generation)
{
    fz_context* ctx = Ctx();
    bool found = false;
    fz_var(found);
    fz_try(ctx)
    {
        pdf_obj* obj = pdf_lookup_page_obj(ctx, pdf_document_from_fz_document(ctx, handle->fDocument), page);
        *out_object = pdf_to_num(ctx, obj);
        *out_generation = pdf_to_gen(ctx, obj);
        // An object number of 0 means the page is not an indirect object. Such a page has no
        // usable key and counts as not found.
        found = *out_object > 0;
    }
    fz_catch(ctx) { found = false; }
    return found;
}

// Kind 4 for every laid-out page of the selection, with its highlight.
void ReportAreas(TDocJoin* handle)
{
    TDocJoinText* text = handle->fText;
    if (!text || !text->fHasSelection) return;
    for (int32_t page = text->fStart.fPage; page <= text->fStop.fPage; ++page) {
        // The zeros stay when the page has no highlight, and the request then carries an empty
        // area at 0, 0.
        int32_t r[4] = {0, 0, 0, 0};
        (void)TDocJoin_PageHighlight(handle, page, r);
        // 16.16 edges are cut to whole units, and the size is the difference of the cut edges.
        // Left 6602752 (100.75) and right 9863168 (150.5) give x 100 and width 50.
        const int32_t x = r[0] / 65536, y = r[1] / 65536;
        int32_t request[6] = {TOVA_DOCJOIN_REQUEST_AREA, page, x, y, r[2] / 65536 - x, r[3] / 65536 - y};
        if (TDocJoin_PageInLayout(handle, page)) (void)TDocJoin_SideEffect(handle, request);
    }
}

// The highlight of [start, stop): one rectangle per page that has text in it.
int32_t ComputeHighlights(TDocJoin* handle, const TDocJoinTextPosition& start, const TDocJoinTextPosition& stop,
                          TDocJoinHighlight** out_cache, int32_t* out_count)
{
    *out_cache = nullptr;
    *out_count = 0;
    // Counted in 64 bits so that the page difference and the byte size cannot overflow before the
    // check against the allocator's 32-bit size. A stop page before the start page fails here as
    // well.
    const int64_t pages = int64_t(stop.fPage) - start.fPage + 1;
    const int64_t bytes = pages * int64_t(sizeof(TDocJoinHighlight));
    if (pages <= 0 || bytes > INT32_MAX) return TOVA_E_GENERIC;
    auto* cache = static_cast<TDocJoinHighlight*>(tova_std_memory_alloc(int32_t(bytes)));
    if (!cache) return TOVA_DOCJOIN_E_NOMEM;
    int32_t count = 0;
    for (int32_t page = start.fPage; page <= stop.fPage; ++page) {
        PageText pt{{-1, 0, nullptr, nullptr}, 0, 0};
        const int32_t read = ReadPageText(handle, page, &pt);
        if (read != 0) {
            // Nothing has been handed out yet, so the partial cache is freed here. The caller sees
            // nil and can keep the old selection.
            tova_std_memory_free(cache);
            return read;
        }
        // The first page starts at the start place, the last ends at the stop place, and pages
        // between count whole. From (2, 40) to (4, 10), page 2 runs from 40 to its end, page 3 is
        // complete and page 4 gives places 0 to 9.
        const int32_t from = page == start.fPage ? start.fPlace : 0;
        const int32_t to = page == stop.fPage ? std::min(stop.fPlace, pt.fKit.fCount) : pt.fKit.fCount;
        fz_rect area = fz_empty_rect;
        for (int32_t i = from; i < to; ++i) area = fz_union_rect(area, pt.fKit.fBoxes[i]);
        // A page whose range covers no area gets no entry. The count can therefore be below the
        // number of pages, but never above the space allocated.
        if (!fz_is_empty_rect(area))
            cache[count++] = TDocJoinHighlight{pt.fObject, pt.fGeneration,
                                               {Kit_ToFixed(area.x0), Kit_ToFixed(area.y0), Kit_ToFixed(area.x1), Kit_ToFixed(area.y1)}};
        FreePageText(&pt);
    }
    *out_cache = cache;
    *out_count = count;
    return 0;
}

// The new selection: old areas reported, the new cache adopted, new areas reported.
void AdoptSelection(TDocJoin* handle, const TDocJoinTextPosition& start, const TDocJoinTextPosition& stop,
                    TDocJoinHighlight* cache, int32_t count)
{
    // Takes ownership of the cache, and needs handle->fText to exist already. The old areas must
    // be reported before the old cache is freed, because ReportAreas reads the rectangles from it.
    TDocJoinText* text = handle->fText;
    ReportAreas(handle);
    if (text->fHighlights) tova_std_memory_free(text->fHighlights);
    text->fHighlights = cache;
    text->fHighlightCount = count;
    text->fStart = start;
    text->fStop = stop;
    text->fHasSelection = tova_true;
    ReportAreas(handle);
}

// The place of the text at the page point: the character holding the
// point, or else the nearest; after it when biased backwards. -5 none.
int32_t PositionAt(TDocJoin* handle, int32_t page, int32_t x, int32_t y, tova_bool forward, TDocJoinTextPosition* out)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_GENERIC;
    PageText pt{{-1, 0, nullptr, nullptr}, 0, 0};
    const int32_t read = ReadPageText(handle, page, &pt);
    // Every read failure, lack of memory included, becomes the generic code here. TOVA_E_NOTFOUND
    // is left to mean a readable page without a usable character.
    if (read != 0) return TOVA_E_GENERIC;
    int32_t best = -1;
    double best_distance = 0;
    for (int32_t i = 0; i < pt.fKit.fCount; ++i) {
        // Spaces are never chosen, so a point on a gap goes to the nearest visible character.
        if (pt.fKit.fChars[i] == ' ') continue;
        const fz_rect& b = pt.fKit.fBoxes[i];
        // Each distance is 0 inside the box's span, otherwise the gap to the nearer edge. For a
        // box from x 100 to 110 and a point at x 115 level with it, dx is 5 and the squared
        // distance 25.
        const double dx = x < b.x0 ? b.x0 - x : x > b.x1 ? x - b.x1 : 0;
        const double dy = y < b.y0 ? b.y0 - y : y > b.y1 ? y - b.y1 : 0;
        const double distance = dx * dx + dy * dy;
        // The strict comparison keeps the earlier character on a tie, also where boxes overlap and
        // both distances are 0.
        if (best < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    FreePageText(&pt);
    // Places lie between characters: for character 7 the forward place is 7 and the backward one
    // 8. A range from a forward to a backward place thus includes the characters at both ends.
    if (best < 0) return TOVA_E_NOTFOUND;
    *out = TDocJoinTextPosition{page, forward ? best : best + 1};
    return 0;
}

// The hit [place, stop) on the page becomes the selection and is shown: 0,
// or the failure that ends the search with the old selection kept.
int32_t Hit(TDocJoin* handle, int32_t page, int32_t place, int32_t stop)
{
    TDocJoinText* text = handle->fText;
    const TDocJoinTextPosition from{page, place}, to{page, stop};
    TDocJoinHighlight* cache = nullptr;
    int32_t count = 0;
    // The highlights are computed before anything changes, so a failure here leaves the old
    // selection and its cache whole.
    const int32_t computed = ComputeHighlights(handle, from, to, &cache, &count);
    if (computed != 0) return computed;
    AdoptSelection(handle, from, to, cache, count);
    int32_t r[4] = {0, 0, 0, 0};
    (void)TDocJoin_PageHighlight(handle, page, r);
    // The view is asked to go to the middle of the highlight. With x 100 and w 50 the target is x
    // 125.
    const int32_t x = r[0] / 65536, y = r[1] / 65536, w = r[2] / 65536 - x, h = r[3] / 65536 - y;
    // The request is passed on as a pointer to its first field, so its fields must stay
    // consecutive 32-bit integers in this order.
    TDocJoinGoToRequest request{TOVA_DOCJOIN_REQUEST_GOTO, page, 1, x + w / 2, 1, y + h / 2};
    (void)TDocJoin_SideEffect(handle, &request.fKind);
    // Set only once the selection is in place. This bit ends the loop in TDocJoin_SearchStep and
    // makes it return 0.
    text->fStatus |= TOVA_DOCJOIN_STATUS_HIT;
    return 0;
}

// The page filter: with the range flag only first <= page < end.
bool PageWanted(const TDocJoinText* text, int32_t page)
{
    return !(text->fFlags & TOVA_DOCJOIN_SEARCH_RANGE) || (page >= text->fFirst && page < text->fEnd);
}

// Searches one page: 0 (a hit or none), or a code.
int32_t SearchPage(TDocJoin* handle, int32_t page)
{
    TDocJoinText* text = handle->fText;
    PageText pt{{-1, 0, nullptr, nullptr}, 0, 0};
    const int32_t read = ReadPageText(handle, page, &pt);
    if (read != 0) return read;
    const uint16_t* end = text->fPattern + text->fPatternLength;
    // Every place is tried as a start, and the first full match wins. For "ab" in "aab", the try
    // at 0 fails on the second character and the try at 1 succeeds with k at 3, giving the hit [1,
    // 3). A match cannot run on into the next page.
    for (int32_t i = 0; i < pt.fKit.fCount; ++i) {
        const uint16_t* at = text->fPattern;
        int32_t k = i;
        while (at < end && k < pt.fKit.fCount && TDocJoin_CompareChar(text->fFlags, uint32_t(pt.fKit.fChars[k]), &at, end)) ++k;
        if (at == end) {
            // Only the places i and k are needed from here on. Hit reads the page's text again for
            // itself, so this copy is released first.
            FreePageText(&pt);
            return Hit(handle, page, i, k);
        }
    }
    FreePageText(&pt);
    return 0;
}

}  // namespace

// Compares one character with the next pattern unit and moves the pattern pointer only on a match.
// That lets SearchPage use the pointer reaching the end as its sign of a full match.
tova_bool TDocJoin_CompareChar(uint32_t flags, uint32_t character, const uint16_t** io_pattern, const uint16_t* end)
{
    const uint16_t* at = *io_pattern;
    if (at == end) return tova_false;
    const uint16_t unit = *at;
    bool match;
    // The wildcard is tested first, so "?" matches even together with the exact flag. A character
    // from 0x10000 up can match nothing else, since a pattern unit has 16 bits.
    if ((flags & TOVA_DOCJOIN_SEARCH_WILDCARD) && unit == kAnyOne) match = true;
    else if (flags & TOVA_DOCJOIN_SEARCH_EXACT) match = character == unit;
    else if (character >= 0x10000) match = false;
    else match = std::towlower(wint_t(character & 0xFFFF)) == std::towlower(wint_t(unit));
    if (match) *io_pattern = at < end ? at + 1 : at - 1;
    return match ? tova_true : tova_false;
}

int32_t TDocJoin_StartSearch(TDocJoin* handle, const uint16_t* pattern, int32_t length, uint32_t flags, int32_t first,
                             int32_t end)
{
    if (!TDocJoin_DocIsValid(handle) || length < 0) return TOVA_E_GENERIC;
    TDocJoinText* text = Text(handle);
    if (!text) return TOVA_DOCJOIN_E_NOMEM;
    // The caller's copy, 0-terminated, which the search copies for itself.
    const uint32_t bytes = (uint32_t(length) + 1) * 2;
    auto* copy = static_cast<uint16_t*>(TNSPlugin_MemAlloc(bytes));
    if (!copy) return TOVA_DOCJOIN_E_NOMEM;
    // With length 0 the caller's pattern is not read at all.
    if (length) tova_mem_copy(copy, pattern, int32_t(length) * 2);
    copy[length] = 0;
    auto* own = static_cast<uint16_t*>(tova_std_memory_alloc(int32_t(bytes)));
    if (own) tova_mem_copy(own, copy, int32_t(bytes));
    TNSPlugin_MemFree(copy);
    if (!own) return TOVA_DOCJOIN_E_NOMEM;
    // The old search is dropped only after both allocations have succeeded, so running out of
    // memory leaves it able to continue.
    ResetSearch(text);
    text->fPattern = own;
    text->fPatternLength = length;
    text->fFlags = flags;
    text->fFirst = first;
    text->fEnd = end;
    // Bit 2 of the flags becomes bit 0, and the bits from 10 up move to bit 8 and above. Flags
    // 0x404 give 0x101. The second option does the same with bit 3 and the bits from 11 up.
    text->fOptions[0] = int32_t((flags >> 2) & 1) | int32_t((flags >> 10) << 8);
    text->fOptions[1] = int32_t((flags >> 3) & 1) | int32_t((flags >> 11) << 8);
    // Counting begins at page 0 even with a page range. Pages outside the range are passed over in
    // TDocJoin_SearchStep.
    text->fNextPage = 0;
    text->fRunning = tova_true;
    return 0;
}

int32_t TDocJoin_SearchStep(TDocJoin* handle, uint32_t milliseconds)
{
    TDocJoinText* text = handle ? handle->fText : nullptr;
    // Without a running search there is nothing to find. If the document has become invalid, the
    // search is dropped too, so later steps give the same answer.
    if (!text || !text->fRunning || !TDocJoin_DocIsValid(handle)) {
        if (text) ResetSearch(text);
        return TOVA_E_NOTFOUND;
    }
    const uint32_t start = tovaGetTickCountPeer();
    const int32_t pages = TDocJoin_NumPages(handle);
    int32_t failure = pages < 0 ? TOVA_E_GENERIC : 0;
    while (failure == 0 && !(text->fStatus & (TOVA_DOCJOIN_STATUS_HIT | TOVA_DOCJOIN_STATUS_END))) {
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10
        // is 32. Time is checked only between pages, so one long page can overrun the limit, and a
        // limit of 0 returns before searching any. The search stays running for the next step.
        if (tovaGetTickCountPeer() - start >= milliseconds) return TOVA_E_WOULDBLOCK;
        if (text->fNextPage >= pages) {
            text->fStatus |= TOVA_DOCJOIN_STATUS_END;
            break;
        }
        // Advanced before the page is searched, so the next step goes on with the following page.
        const int32_t page = text->fNextPage++;
        if (PageWanted(text, page)) failure = SearchPage(handle, page);
    }
    // ResetSearch clears the status, so it is saved first. From here the search is over, whatever
    // the result.
    const uint32_t status = text->fStatus;
    ResetSearch(text);
    if (failure != 0) return TOVA_E_GENERIC;
    if (status & TOVA_DOCJOIN_STATUS_HIT) return 0;
    return status & TOVA_DOCJOIN_STATUS_END ? TOVA_E_EOF : TOVA_E_NOTFOUND;
}

void TDocJoin_AbortSearch(TDocJoin* handle)
{
    if (handle && handle->fText) ResetSearch(handle->fText);
}

// Also removes the selection, which a hit had set, whereas TDocJoin_AbortSearch leaves it. A nil
// handle passes through the abort and gets the generic error from the second call.
int32_t TDocJoin_ClearSearch(TDocJoin* handle)
{
    TDocJoin_AbortSearch(handle);
    return TDocJoin_TextSelectClear(handle);
}

int32_t TDocJoin_TextSelectClear(TDocJoin* handle)
{
    if (!handle) return TOVA_E_GENERIC;
    TDocJoinText* text = handle->fText;
    if (!text) return 0;
    // Must come while the selection flag is set and the highlights still exist, since ReportAreas
    // does nothing without the flag and takes its rectangles from the cache.
    ReportAreas(handle);
    if (text->fHighlights) tova_std_memory_free(text->fHighlights);
    text->fHighlights = nullptr;
    text->fHighlightCount = 0;
    text->fHasSelection = tova_false;
    return 0;
}

tova_bool TDocJoin_IsTextSelectionValid(TDocJoin* handle)
{
    return handle && handle->fText && handle->fText->fHasSelection ? tova_true : tova_false;
}

// Only tests whether the page has text to start from. The place found is discarded and no
// selection changes; TDocJoin_TextSelectRect takes both points itself.
int32_t TDocJoin_TextSelectStart(TDocJoin* handle, int32_t page, int32_t x, int32_t y)
{
    TDocJoinTextPosition at{};
    return PositionAt(handle, page, x, y, tova_true, &at);
}

int32_t TDocJoin_TextSelectRect(TDocJoin* handle, int32_t page1, int32_t x1, int32_t y1, int32_t page2, int32_t x2,
                                int32_t y2)
{
    if (!TDocJoin_DocIsValid(handle)) return TOVA_E_GENERIC;
    // Forward when the second point follows in reading order (page space: y up).
    const tova_bool forward = page1 < page2 || (page1 == page2 && (y1 > y2 || (y1 == y2 && x1 <= x2)));
    TDocJoinTextPosition a{}, b{};
    // The two points get opposite bias so that both end characters are selected. Dragging from
    // character 7 to 12 gives 7 and 13; dragging back gives 13 and 7, which the swap turns into
    // the same range [7, 13).
    const int32_t found_a = PositionAt(handle, page1, x1, y1, forward, &a);
    if (found_a != 0) return found_a;
    const int32_t found_b = PositionAt(handle, page2, x2, y2, !forward, &b);
    if (found_b != 0) return found_b;
    if (Before(b, a)) std::swap(a, b);
    // AdoptSelection uses the state without checking it, so it has to be made before.
    if (!Text(handle)) return TOVA_DOCJOIN_E_NOMEM;
    TDocJoinHighlight* cache = nullptr;
    int32_t count = 0;
    const int32_t computed = ComputeHighlights(handle, a, b, &cache, &count);
    if (computed != 0) return computed == TOVA_DOCJOIN_E_NOMEM ? computed : TOVA_E_GENERIC;
    AdoptSelection(handle, a, b, cache, count);
    return 0;
}

int32_t TDocJoin_MakeSelectedTextString(TDocJoin* handle, void** out_text)
{
    *out_text = nullptr;
    if (!TDocJoin_IsTextSelectionValid(handle) || !TDocJoin_DocIsValid(handle)) return TOVA_E_GENERIC;
    const TDocJoinText* text = handle->fText;
    // Two passes: the units counted, then written.
    uint8_t* out = nullptr;
    int64_t units = 0;
    // The buffer is sized from the first pass, so both passes must cover the same ranges and count
    // units in the same way.
    for (int pass = 0; pass < 2; ++pass) {
        int64_t at = 0;
        for (int32_t page = text->fStart.fPage; page <= text->fStop.fPage; ++page) {
            PageText pt{{-1, 0, nullptr, nullptr}, 0, 0};
            const int32_t read = ReadPageText(handle, page, &pt);
            if (read != 0) {
                if (out) TPDFPlugin_FreeGlueString(out);
                return read;
            }
            const int32_t from = page == text->fStart.fPage ? text->fStart.fPlace : 0;
            const int32_t to = page == text->fStop.fPage ? std::min(text->fStop.fPlace, pt.fKit.fCount) : pt.fKit.fCount;
            for (int32_t i = from; i < to; ++i) {
                const uint32_t c = uint32_t(pt.fKit.fChars[i]);
                // Characters from 0x10000 up need a surrogate pair. For 0x1F600 the offset is
                // 0xF600, whose upper bits 0x3D give 0xD83D and whose lower ten bits 0x200 give
                // 0xDE00. For smaller characters the pair is computed but not used.
                const uint16_t pair[2] = {uint16_t(0xD800 + ((c - 0x10000) >> 10)), uint16_t(0xDC00 + ((c - 0x10000) & 0x3FF))};
                const uint16_t single = uint16_t(c);
                const int n = c >= 0x10000 ? 2 : 1;
                if (out) tova_mem_copy(out + 4 + at * 2, n == 2 ? pair : &single, n * 2);
                at += n;
            }
            FreePageText(&pt);
        }
        if (pass == 0) {
            units = at;
            // Leaves room within 32 bits for the 4-byte length in front and the 2 zero bytes
            // behind.
            if (units * 2 > INT32_MAX - 8) return TOVA_DOCJOIN_E_NOMEM;
            out = static_cast<uint8_t*>(TPDFPlugin_AllocGlueString(int32_t(units * 2)));
            if (!out) return TOVA_DOCJOIN_E_NOMEM;
        }
    }
    // The length is in bytes, not units, and leaves out the terminator. Three units give a length
    // of 6, text in bytes 4 to 9 and zeros in bytes 10 and 11.
    const uint32_t count = uint32_t(units * 2);
    tova_mem_copy(out, &count, 4);
    out[4 + count] = out[5 + count] = 0;
    *out_text = out;
    return 0;
}

// On failure out_rect is left untouched, so callers that go on regardless set it to zeros
// beforehand.
tova_bool TDocJoin_PageHighlight(TDocJoin* handle, int32_t page, int32_t out_rect[4])
{
    const TDocJoinText* text = handle ? handle->fText : nullptr;
    int32_t object = 0, generation = 0;
    if (!text || !text->fHighlights || !TDocJoin_DocIsValid(handle) || !PageObject(handle, page, &object, &generation))
        return tova_false;
    const TDocJoinHighlight* found = FindHighlight(text->fHighlights, text->fHighlightCount, object, generation);
    if (!found) return tova_false;
    for (int i = 0; i < 4; ++i) out_rect[i] = found->fRect[i];
    return tova_true;
}

// Frees the state without reporting areas, unlike TDocJoin_TextSelectClear. The pointer is cleared
// so that a later Text call would start anew.
void TDocJoin_FreeText(TDocJoin* handle)
{
    TDocJoinText* text = handle->fText;
    if (!text) return;
    ResetSearch(text);
    if (text->fHighlights) tova_std_memory_free(text->fHighlights);
    tova_std_memory_free(text);
    handle->fText = nullptr;
}

pdf_obj* TDocJoin_StructurePage(fz_context* ctx, pdf_obj* item, int32_t place)
{
    pdf_obj* kids = pdf_dict_get(ctx, item, PDF_NAME(K));
    // "K" may be an array of kids or a single kid. A single one exists only at place 0.
    pdf_obj* kid = pdf_is_array(ctx, kids) ? pdf_array_get(ctx, kids, place) : place == 0 ? kids : nullptr;
    // A marked-content reference can name its own page, which takes precedence over the page of
    // the element that holds it.
    if (pdf_is_dict(ctx, kid) && tova_ss_equal_cs("MCR", 3, pdf_to_name(ctx, pdf_dict_get(ctx, kid, PDF_NAME(Type))))) {
        pdf_obj* page = pdf_dict_gets(ctx, kid, "Pg");
        if (page) return page;
    }
    // A "P" chain that loops back is cut short rather than walked for ever.
    for (int32_t depth = 0; pdf_is_dict(ctx, item) && depth < kMaxAncestors; ++depth) {
        // The element itself is asked first, then its parents in turn, so the nearest "Pg" wins.
        pdf_obj* page = pdf_dict_gets(ctx, item, "Pg");
        if (page) return page;
        item = pdf_dict_get(ctx, item, PDF_NAME(P));
    }
    // Finding no page is reported by a throw, not by nil, so callers must be inside fz_try.
    Kit_Throw(ctx, kKitRuntime, 1);
}

}  // namespace tova2
