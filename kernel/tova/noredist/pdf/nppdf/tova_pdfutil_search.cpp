// Text search in the shown document, and whether a page's bytes are held.
#include <cstring>

#include "tova/libtova/i18n/tova_i18n_convert.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"
#include "tova/noredist/pdf/nppdf/tova_scatter_content_private.h"

namespace {

// Starts, ends and clears a text search through the glue, and tells whether the bytes of a page
// are already in the store. A search over the visible pages first asks page by page whether the
// data is held. The text then goes to the glue as UTF-16, and a copy stays in the viewer with its
// page span, so that the next call can tell a continued search from a new one. The search mode
// flag is set when the glue accepts a search and cleared when it ends.
constexpr int32_t kCharSetUTF16 = 34;
constexpr int32_t kSearchVisibleOnly = 0x10;
// Added to the flags handed to the glue only; the flags kept in the viewer are stored before this
// bit goes in.
constexpr int32_t kSearchFlagsChanged = 0x20;

void Notify(TPDFUtil* self, int32_t code, int32_t value)
{
    TPDFUtil_NotifyValue(self, code, value);
}

}  // namespace

int32_t TPDFUtil_CheckHintTable(TPDFUtil* self, int32_t page, tova_bool* out_ready)
{
    *out_ready = false;
    // The glue lends a view of its own list, in the glue's list space.
    TScatterRangeList space{};
    if (TDocJoin_ByteRangeForPage(self->fHandle, page, &space) != 0) return TOVA_E_GENERIC;
    auto* list = reinterpret_cast<TScatterRangeListK*>(&space);
    if (!TList_First(list)) {
        *out_ready = true;
        return TOVA_E_OK;
    }
    // What is left after the subtraction is still to be fetched. If a page needs bytes 0 to 99 and
    // 0 to 59 are stored, the list keeps 60 to 99 and the page is not ready.
    if (!TScatterContent_SubtractStored(self->fScatterContent, list)) return TOVA_E_NOMEM;
    *out_ready = !TList_First(list);
    return TOVA_E_OK;
}

int32_t TPDFUtil_IsPageReady(TPDFUtil* self, int32_t page, tova_bool* out_ready)
{
    *out_ready = false;
    if (!TDocJoin_DocIsValid(self->fHandle)) return TOVA_E_GENERIC;
    if (self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_RANGE) return TPDFUtil_CheckHintTable(self, page, out_ready);
    *out_ready = true;
    return TOVA_E_OK;
}

int32_t TPDFUtil_Search(TPDFUtil* self, const char* text, int32_t length, int32_t charset, int32_t flags)
{
    if (length <= 0) return TOVA_E_INVAL;
    int32_t first = 0, last = TDocJoin_NumPages(self->fHandle) - 1;
    if (flags & kSearchVisibleOnly) {
        first = TDocJoin_GetFirstVisiblePage(self->fHandle);
        last = TDocJoin_GetLastVisiblePage(self->fHandle);
        for (int32_t page = first; page <= last; ++page) {
            tova_bool ready = false;
            if (TPDFUtil_IsPageReady(self, page, &ready) != TOVA_E_OK || !ready) return TOVA_E_GENERIC;
        }
    }
    TTextSlice span{text, length};
    const int32_t room = CharSet_ConvertSS(nullptr, &span, kCharSetUTF16, charset);
    if (room <= 0) return TOVA_E_INVAL;
    // Two extra bytes hold a 16-bit terminator. If 4 bytes are converted, the zeros go to offsets
    // 4 and 5 and the glue is told of 2 units.
    char* wide = static_cast<char*>(tova_std_memory_alloc(room + 2));
    if (!wide) return TOVA_E_NOMEM;
    span = TTextSlice{text, length};
    const int32_t converted = CharSet_ConvertSS(wide, &span, kCharSetUTF16, charset);
    if (converted <= 0) {
        tova_std_memory_free(wide);
        return TOVA_E_INVAL;
    }
    memset(wide + converted, 0, 2);
    // The abort bit is masked out, so an abort request alone does not look like a change of flags.
    const int32_t stored = self->fSearchFlag & ~TOVA_PDFSEARCH_FLAG_ABORTSEARCH;
    // The glue goes on with the text and pages it was given first: another
    // text or other pages start anew, as other flags do.
    const bool other_search = self->fSearchText && (self->fSearchTextLength != converted ||
                                                    memcmp(self->fSearchText, wide, size_t(converted)) != 0 ||
                                                    self->fSearchFirst != first || self->fSearchLast != last);
    if (flags != stored || other_search) {
        self->fSearchFlag = (self->fSearchFlag & TOVA_PDFSEARCH_FLAG_ABORTSEARCH) | flags;
        flags |= kSearchFlagsChanged;
    }
    uint16_t* units = reinterpret_cast<uint16_t*>(wide);
    const int32_t started = TDocJoin_StartSearch(self->fHandle, units, converted / 2, flags, first, last);
    if (started == 0) {
        // The old copy goes only once the new search has started; a refused start leaves the old
        // text and pages for the next comparison.
        if (self->fSearchText) tova_std_memory_free(self->fSearchText);
        self->fSearchText = wide;
        self->fSearchTextLength = converted;
        self->fSearchFirst = first;
        self->fSearchLast = last;
        self->fModeFlag |= TOVA_PDFUTIL_MODEFLAG_SEARCH;
    } else {
        tova_std_memory_free(wide);
    }
    TPDFUtil_RequestRedraw(self);
    TPDFUtil_Schedule(self);
    return started == 0 ? TOVA_E_OK : TOVA_E_GENERIC;
}

void TPDFUtil_EndSearch(TPDFUtil* self)
{
    // Without a running search there is nothing to report, so a repeated call sends no second
    // result.
    if (!(self->fModeFlag & TOVA_PDFUTIL_MODEFLAG_SEARCH)) return;
    Notify(self, TOVA_PDFMES_SEARCH_RESULT, -1);
    TDocJoin_AbortSearch(self->fHandle);
    self->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_SEARCH);
}

void TPDFUtil_ClearSearch(TPDFUtil* self)
{
    if (!TDocJoin_IsTextSelectionValid(self->fHandle)) return;
    if (TDocJoin_ClearSearch(self->fHandle) != 0) return;
    TPDFUtil_Schedule(self);
    TPDFUtil_RequestRedraw(self);
}

void TPDFUtil_SearchEnded(TPDFUtil* self, int32_t result)
{
    Notify(self, TOVA_PDFMES_SEARCH_RESULT, result);
    self->fModeFlag &= ~uint32_t(TOVA_PDFUTIL_MODEFLAG_SEARCH);
}
