// Host layer: the PDF services.
#include "application/win32/sk3atx/services/sk3atx_PDF.h"

#include "application/win32/sk3atx/startup/sk3atx_HostAreas.h"
#include "package/brek/brek_pdf.h"
#include "platform/sys/codepage.h"
#include "platform/sys/files.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "application/win32/sk3atx/texts/sk3atx_Utilities.h"
#include "tova/libinet/content/tova_mime.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libinet/tova_urlstring.h"
#include "tova/libtova/string/tova_string.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_transfer.h"
#include "tova/noredist/pdf/nppdf/tova_pdfutil.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <string>
#include <utility>

#include <strings.h>

namespace {

TPDFViewer* Viewer() { return OperatorGlue_PDFViewer(); }
// The viewer the browser shows; the services it takes no longer look at the
// operator glue's record.
TPDFUtil* Live(CBrowserGlue* glue) { return glue ? OperatorGlue_BrowserPDFViewer(CBrowserGlue_Browser(glue)) : nullptr; }

constexpr int32_t kPDFSearch_CurrentPageOnly = 0x10;

// A viewer that keeps its page (the third layout) goes back to the page it
// showed before a change of scale, rotation or layout moved it.
void RestoreLivePage(TPDFUtil* live, int32_t page)
{
    if ((live->fFlag & TOVA_PDFUTIL_LAYOUT_COLUMN) && TPDFUtil_MostVisiblePage(live) != page)
        (void)TPDFUtil_GoToPage(live, page);
}
bool Editing(const CBrowserGlue* glue) { return glue->fPDF.fMode == 1; }

void CopyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

TPDFBookmark CurrentView(const TPDFViewer* viewer, const char* title)
{
    TPDFBookmark bookmark{};
    CopyText(bookmark.fTitle, sizeof bookmark.fTitle, title);
    bookmark.fPage = viewer->fPage;
    bookmark.fX = viewer->fX;
    bookmark.fY = viewer->fY;
    bookmark.fRate = viewer->fScale;
    bookmark.fRotation = viewer->fRotation;
    return bookmark;
}

TPDFMark CurrentMark(const TPDFViewer* viewer) { return TPDFMark{viewer->fPage, viewer->fX, viewer->fY, 0}; }

void GoToPage(TPDFViewer* viewer, int32_t page)
{
    viewer->fPage = page;
    viewer->fX = 0;
    viewer->fY = 0;
}

// After a change of scale or rotation a viewer that keeps its page goes
// back to the page it showed.
void RestorePage(TPDFViewer* viewer, int32_t page)
{
    if ((viewer->fLayoutFlags & kPDFLayout_Third) && viewer->fPage != page)
        viewer->fPage = page;
}


// The shown viewer's bookmarks and marks are its extension file's numbered
// entries, from 1; the services count them from 0.
template <class Entry>
struct TLiveList {
    int32_t (*fLength)(TPDFUtil*);
    int32_t (*fRead)(TPDFUtil*, int32_t, Entry*);
    void (*fRemove)(TPDFUtil*, int32_t);
    int32_t (*fAppend)(TPDFUtil*, int32_t, const Entry*);
    void (*fClear)(Entry*);
    void (*fTidy)(Entry*);
};
constexpr TLiveList<TDDExtBookmark> kLiveBookmarks{
    TPDFUtil_BREK_BookmarksElementLength, TPDFUtil_BREK_MakeBookmarkElementInfo, TPDFUtil_BREK_RemoveBookmarkElement,
    TPDFUtil_BREK_AppendBookmarkElement,  TDDExtBookmark_Clear,                  TDDExtBookmark_Tidy};
constexpr TLiveList<TDDExtMark> kLiveMarks{TPDFUtil_BREK_MarksElementLength, TPDFUtil_BREK_MakeMarkElementInfo,
                                           TPDFUtil_BREK_RemoveMarkElement,  TPDFUtil_BREK_AppendMarkElement,
                                           TDDExtMark_Clear,                 TDDExtMark_Tidy};

template <class Entry>
int32_t LiveCount(const TLiveList<Entry>& list, TPDFUtil* live)
{
    const int32_t count = list.fLength(live);
    return count < 0 ? 0 : count;
}

// Entry `index` (from 0) read into `out`: false for a bad index or an
// entry that cannot be read (out is then clear).
template <class Entry>
bool LiveRead(const TLiveList<Entry>& list, TPDFUtil* live, int32_t index, Entry* out)
{
    list.fClear(out);
    if (index < 0 || index >= LiveCount(list, live))
        return false;
    if (list.fRead(live, index + 1, out) == 0)
        return true;
    list.fTidy(out);
    return false;
}

// Puts the entry in place of entry `index`, the others in their order: the
// later ones are taken out and put back after it. Takes the entry's title.
template <class Entry>
bool LiveReplace(const TLiveList<Entry>& list, TPDFUtil* live, int32_t index, Entry* entry)
{
    const int32_t count = LiveCount(list, live);
    Entry later[kPDFViewer_ListCapacity];
    int32_t kept = 0;
    for (int32_t number = index + 2; number <= count && kept < kPDFViewer_ListCapacity; ++number)
        if (LiveRead(list, live, number - 1, &later[kept]))
            ++kept;
    for (int32_t number = count; number > index; --number)
        list.fRemove(live, number);
    bool put = list.fAppend(live, index + 1, entry) == 0;
    list.fTidy(entry);
    for (int32_t i = 0; i < kept; ++i) {
        put = list.fAppend(live, index + 2 + i, &later[i]) == 0 && put;
        list.fTidy(&later[i]);
    }
    return put;
}

// A change to the bookmarks or marks, saved with the document's next save.
int32_t MarksChanged(CBrowserGlue* glue)
{
    glue->fPDF.fMarksDirty = 1;
    return kPDF_OK;
}

template <class Entry>
int32_t LiveDelete(const TLiveList<Entry>& list, CBrowserGlue* glue, TPDFUtil* live, int32_t index)
{
    if (index < 0 || index >= LiveCount(list, live))
        return kPDF_BadIndex;
    list.fRemove(live, index + 1);
    return MarksChanged(glue);
}

// Takes entry `index` out of the record's list, the later ones moved up:
// false for a bad index.
template <class Stored>
bool EraseAt(Stored* entries, int32_t& count, int32_t index)
{
    if (index < 0 || index >= count)
        return false;
    for (int32_t i = index; i + 1 < count; ++i)
        entries[i] = entries[i + 1];
    --count;
    return true;
}

// The record's entry `index`, none for a bad index.
template <class Stored>
Stored* EntryAt(Stored* entries, int32_t count, int32_t index)
{
    return index >= 0 && index < count ? &entries[index] : nullptr;
}

// The entry put at the end of the record's list, unless the list is full.
template <class Stored>
int32_t AppendTo(Stored* entries, int32_t& count, const Stored& entry, CBrowserGlue* glue)
{
    if (count >= kPDFViewer_ListCapacity)
        return kPDF_ListFull;
    entries[count++] = entry;
    return MarksChanged(glue);
}

TString NewTitle(const char* title) { return String_NewCS(title ? title : ""); }

// A document shown without an extension file has its record made up to it
// before a bookmark or mark goes in.
void ReadyExtension(TPDFUtil* live) { (void)TPDFUtil_BREK2_SupplementDDExtFile(live); }

}  // namespace

bool PDF_Check(CBrowserGlue* glue)
{
    if (!glue)
        return false;
    const int32_t kind = CBrowserGlue_ActiveContentKind(glue);
    bool shown = kind == TOVA_MIMEID_PDF || kind == TOVA_MIME_PDF_VIEWER_1 || kind == TOVA_MIME_PDF_VIEWER_2;
    TPDFViewer* viewer = Viewer();
    if (TPDFUtil* live = Live(glue)) {
        tova_bool ready = tova_false;
        if (shown && (TPDFUtil_IsReady(live, &ready) != TOVA_E_OK || !ready)) {
            if (!ready)
                (void)TPDFUtil_MakeReady(live);
            shown = false;
        }
    } else if (shown && (!viewer || !viewer->fReady)) {
        // A viewer that is not ready is asked to get ready; not yet shown.
        if (viewer)
            viewer->fReady = 1;
        shown = false;
    }
    const TOperatorPDFState* op = OperatorGlue_PDFState();
    if (op->fOpenAfterBlank || op->fShowSplash)
        shown = false;
    glue->fPDF.fActive = shown ? 1 : 0;
    return shown;
}

// The services take the shown viewer first, else the host's record: the
// check passes only with one of them.
#define PDF_REQUIRE_LIVE(glue)   \
    if (!PDF_Check(glue))        \
        return kPDF_NoPDF;       \
    TPDFUtil* live = Live(glue); \
    TPDFViewer* viewer = Viewer()

// The services that change the document work only in the editing mode.
#define PDF_REQUIRE_EDITING(glue) \
    PDF_REQUIRE_LIVE(glue);       \
    if (!Editing(glue))           \
        return kPDF_NotEditing

int32_t PDFService_Scroll(CBrowserGlue* glue, int32_t dx, int32_t dy)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        // A negative distance scrolls up or left: the viewer takes the sign,
        // which the most negative distance could not give up.
        if (dy != 0)
            (void)TPDFUtil_ScrollDown(live, dy);
        if (dx != 0)
            (void)TPDFUtil_ScrollRight(live, dx);
        return kPDF_OK;
    }
    // The record's position stops at the ends of its range.
    const auto moved = [](int32_t at, int32_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(int64_t{at} + by, INT32_MIN, INT32_MAX));
    };
    viewer->fX = moved(viewer->fX, dx);
    viewer->fY = moved(viewer->fY, dy);
    return kPDF_OK;
}

int32_t PDFService_PagesNum(CBrowserGlue* glue, int32_t* count)
{
    PDF_REQUIRE_LIVE(glue);
    const int32_t pages = live ? TPDFUtil_NumPages(live) : viewer->fPageCount;
    if (pages < 0)
        return kPDF_NoPDF;
    *count = pages;
    return kPDF_OK;
}

int32_t PDFService_CurrentPage(CBrowserGlue* glue, int32_t* page)
{
    PDF_REQUIRE_LIVE(glue);
    const int32_t shown = live ? TPDFUtil_MostVisiblePage(live) : viewer->fPage;
    if (shown < 0)
        return kPDF_NoPDF;
    *page = shown + 1;
    return kPDF_OK;
}

int32_t PDFService_StepPage(CBrowserGlue* glue, int32_t step)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        const int32_t before = TPDFUtil_MostVisiblePage(live);
        (void)TPDFUtil_GoPage(live, step);
        if (step == 1 && TPDFUtil_MostVisiblePage(live) == before && (live->fFlag & TOVA_PDFUTIL_LAYOUT_FACING)) {
            // The continuous view did not reach the next page: step in the
            // single-page layout, then go back.
            (void)TPDFUtil_SetSinglePageLayout(live);
            (void)TPDFUtil_GoPage(live, step);
            (void)TPDFUtil_SetFacingLayout(live);
        }
        return kPDF_OK;
    }
    const int32_t page = viewer->fPage;
    TPDFViewer_PageStep(viewer, step);
    if (viewer->fPage == page && (viewer->fLayoutFlags & kPDFLayout_Continuous)) {
        // The continuous view did not reach another page: step in the
        // single-page layout, then go back.
        viewer->fLayoutFlags &= ~kPDFLayout_Continuous;
        TPDFViewer_PageStep(viewer, step);
        viewer->fLayoutFlags |= kPDFLayout_Continuous;
    }
    return kPDF_OK;
}

int32_t PDFService_SetCurrentPage(CBrowserGlue* glue, int32_t page)
{
    PDF_REQUIRE_LIVE(glue);
    if (page < 1 || page > (live ? TPDFUtil_NumPages(live) : viewer->fPageCount))
        return kPDF_OutOfRange;
    if (live) {
        (void)TPDFUtil_GoToPage(live, page - 1);
        return kPDF_OK;
    }
    GoToPage(viewer, page - 1);
    return kPDF_OK;
}

int32_t PDFService_BookmarksNum(CBrowserGlue* glue, int32_t* count)
{
    PDF_REQUIRE_LIVE(glue);
    *count = live ? LiveCount(kLiveBookmarks, live) : viewer->fBookmarkCount;
    return kPDF_OK;
}

int32_t PDFService_BookmarkData(CBrowserGlue* glue, int32_t index, TKernelText* title, int32_t* values)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        TDDExtBookmark b;
        if (!LiveRead(kLiveBookmarks, live, index, &b))
            return kPDF_BadIndex;
        KernelText_Free(title);
        {
            TovaLocked<const char, TString> text(b.fTitle);
            (void)KernelText_Set(title, text.get() ? text.get() : "", b.fTitle ? TString_Length(b.fTitle) : 0);
        }
        const int32_t out[6] = {b.fPage, b.fX, b.fY, b.fRate, b.fRotation, b.fOrigin};
        std::memcpy(values, out, sizeof out);
        TDDExtBookmark_Tidy(&b);
        return kPDF_OK;
    }
    const TPDFBookmark* b = EntryAt(viewer->fBookmarks, viewer->fBookmarkCount, index);
    if (!b)
        return kPDF_BadIndex;
    KernelText_Free(title);
    (void)KernelText_Set(title, b->fTitle, static_cast<int32_t>(std::strlen(b->fTitle)));
    const int32_t out[6] = {b->fPage + 1, b->fX, b->fY, b->fRate, b->fRotation, b->fOrigin};
    std::memcpy(values, out, sizeof out);
    return kPDF_OK;
}

int32_t PDFService_AppendBookmark(CBrowserGlue* glue, const char* title)
{
    PDF_REQUIRE_EDITING(glue);
    if (live) {
        const int32_t count = LiveCount(kLiveBookmarks, live);
        if (count >= kPDFViewer_ListCapacity)
            return kPDF_ListFull;
        TDDExtBookmark b;
        if (TPDFUtil_BREK_MakeBookmarkFromView(live, &b) != TOVA_E_OK)
            return kPDF_NoPDF;
        ReadyExtension(live);
        b.fTitle = NewTitle(title);
        const bool added = b.fTitle && TPDFUtil_BREK_AppendBookmarkElement(live, count + 1, &b) == 0;
        TDDExtBookmark_Tidy(&b);
        if (!added)
            return kPDF_NoPDF;
        return MarksChanged(glue);
    }
    return AppendTo(viewer->fBookmarks, viewer->fBookmarkCount, CurrentView(viewer, title), glue);
}

int32_t PDFService_DeleteBookmark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE_EDITING(glue);
    if (live)
        return LiveDelete(kLiveBookmarks, glue, live, index);
    return EraseAt(viewer->fBookmarks, viewer->fBookmarkCount, index) ? MarksChanged(glue) : kPDF_BadIndex;
}

int32_t PDFService_ReplaceBookmark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE_EDITING(glue);
    if (live) {
        TDDExtBookmark old;
        if (!LiveRead(kLiveBookmarks, live, index, &old))
            return kPDF_BadIndex;
        TDDExtBookmark b;
        const bool made = TPDFUtil_BREK_MakeBookmarkFromView(live, &b) == TOVA_E_OK;
        b.fTitle = std::exchange(old.fTitle, TString{});
        TDDExtBookmark_Tidy(&old);
        if (!made || !LiveReplace(kLiveBookmarks, live, index, &b))
            return kPDF_NoPDF;
        return MarksChanged(glue);
    }
    TPDFBookmark* b = EntryAt(viewer->fBookmarks, viewer->fBookmarkCount, index);
    if (!b)
        return kPDF_BadIndex;
    *b = CurrentView(viewer, b->fTitle);
    return MarksChanged(glue);
}

int32_t PDFService_SetBookmarkTitle(CBrowserGlue* glue, int32_t index, const char* title)
{
    PDF_REQUIRE_EDITING(glue);
    if (live) {
        TDDExtBookmark b;
        if (!LiveRead(kLiveBookmarks, live, index, &b))
            return kPDF_BadIndex;
        if (b.fTitle)
            tova_std_vhandle_free(b.fTitle);
        b.fTitle = NewTitle(title);
        if (!b.fTitle || !LiveReplace(kLiveBookmarks, live, index, &b))
            return kPDF_NoPDF;
        return MarksChanged(glue);
    }
    TPDFBookmark* b = EntryAt(viewer->fBookmarks, viewer->fBookmarkCount, index);
    if (!b)
        return kPDF_BadIndex;
    CopyText(b->fTitle, sizeof b->fTitle, title);
    return MarksChanged(glue);
}

int32_t PDFService_JumpBookmark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        TDDExtBookmark b;
        if (!LiveRead(kLiveBookmarks, live, index, &b))
            return kPDF_BadIndex;
        const int32_t page = b.fPage;
        TDDExtBookmark_Tidy(&b);
        if (page < 1 || page > TPDFUtil_NumPages(live))
            return kPDF_OutOfRange;
        return TPDFUtil_BREK_GoBookmark(live, index + 1) == TOVA_E_OK ? kPDF_OK : kPDF_BadIndex;
    }
    const TPDFBookmark* b = EntryAt(viewer->fBookmarks, viewer->fBookmarkCount, index);
    if (!b)
        return kPDF_BadIndex;
    if (b->fPage + 1 < 1 || b->fPage + 1 > viewer->fPageCount)
        return kPDF_OutOfRange;
    GoToPage(viewer, b->fPage);
    viewer->fX = b->fX;
    viewer->fY = b->fY;
    return kPDF_OK;
}

int32_t PDFService_MarksNum(CBrowserGlue* glue, int32_t* count)
{
    PDF_REQUIRE_LIVE(glue);
    *count = live ? LiveCount(kLiveMarks, live) : viewer->fMarkCount;
    return kPDF_OK;
}

int32_t PDFService_MarkData(CBrowserGlue* glue, int32_t index, int32_t* values)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        TDDExtMark m;
        if (!LiveRead(kLiveMarks, live, index, &m))
            return kPDF_BadIndex;
        const int32_t out[4] = {m.fPage, m.fX, m.fY, m.fClass};
        std::memcpy(values, out, sizeof out);
        return kPDF_OK;
    }
    const TPDFMark* m = EntryAt(viewer->fMarks, viewer->fMarkCount, index);
    if (!m)
        return kPDF_BadIndex;
    const int32_t out[4] = {m->fPage + 1, m->fX, m->fY, m->fKind};
    std::memcpy(values, out, sizeof out);
    return kPDF_OK;
}

int32_t PDFService_AppendMark(CBrowserGlue* glue)
{
    PDF_REQUIRE_EDITING(glue);
    if (live) {
        const int32_t count = LiveCount(kLiveMarks, live);
        if (count >= kPDFViewer_ListCapacity)
            return kPDF_ListFull;
        TDDExtMark m;
        if (TPDFUtil_BREK_MakeMarkFromView(live, &m) != TOVA_E_OK)
            return kPDF_NoPDF;
        ReadyExtension(live);
        if (TPDFUtil_BREK_AppendMarkElement(live, count + 1, &m) != 0)
            return kPDF_NoPDF;
        return MarksChanged(glue);
    }
    return AppendTo(viewer->fMarks, viewer->fMarkCount, CurrentMark(viewer), glue);
}

int32_t PDFService_DeleteMark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE_EDITING(glue);
    if (live)
        return LiveDelete(kLiveMarks, glue, live, index);
    return EraseAt(viewer->fMarks, viewer->fMarkCount, index) ? MarksChanged(glue) : kPDF_BadIndex;
}

int32_t PDFService_ReplaceMark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE_EDITING(glue);
    if (live) {
        TDDExtMark m;
        if (!LiveRead(kLiveMarks, live, index, &m))
            return kPDF_BadIndex;
        if (TPDFUtil_BREK_MakeMarkFromView(live, &m) != TOVA_E_OK || !LiveReplace(kLiveMarks, live, index, &m))
            return kPDF_NoPDF;
        return MarksChanged(glue);
    }
    TPDFMark* m = EntryAt(viewer->fMarks, viewer->fMarkCount, index);
    if (!m)
        return kPDF_BadIndex;
    *m = CurrentMark(viewer);
    return MarksChanged(glue);
}

int32_t PDFService_SetScrollbarSize(CBrowserGlue* glue, int32_t size)
{
    // Kept also while no PDF is shown, for the next one.
    glue->fPDF.fScrollbarSize = size;
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        TPDFUtil_SetScrollBarWidth(live, size);
        TPDFUtil_LayoutComponents(live);
        TPDFUtil_InvalidateWindow(live);
        return kPDF_OK;
    }
    viewer->fScrollbarSize = size;
    return kPDF_OK;
}

int32_t PDFService_GetScrollbarSize(CBrowserGlue* glue, int32_t* size)
{
    PDF_REQUIRE_LIVE(glue);
    *size = live ? live->fScrollBarWidth : viewer->fScrollbarSize;
    return kPDF_OK;
}

int32_t PDFService_GetScale(CBrowserGlue* glue, int32_t* scale)
{
    PDF_REQUIRE_LIVE(glue);
    *scale = live ? TPDFUtil_Scale(live) : viewer->fScale;
    return kPDF_OK;
}

int32_t PDFService_SetScale(CBrowserGlue* glue, int32_t scale)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        const int32_t page = TPDFUtil_MostVisiblePage(live);
        (void)TPDFUtil_SetScale(live, scale);
        RestoreLivePage(live, page);
        return kPDF_OK;
    }
    const int32_t page = viewer->fPage;
    viewer->fScale = scale;
    RestorePage(viewer, page);
    return kPDF_OK;
}

int32_t PDFService_SetScaleByState(CBrowserGlue* glue, int32_t state)
{
    PDF_REQUIRE_LIVE(glue);
    if (state != 0 && state != 1)
        return kPDF_OutOfRange;
    if (live) {
        const int32_t page = TPDFUtil_MostVisiblePage(live);
        (void)TPDFUtil_SetZoomType(live, state == 0 ? 3 : 1);
        const int32_t scale = TPDFUtil_Scale(live);
        if (scale < 10 || scale > 999)
            (void)TPDFUtil_SetScale(live, scale < 10 ? 10 : 999);
        RestoreLivePage(live, page);
        return kPDF_OK;
    }
    const int32_t page = viewer->fPage;
    // Zoom type 3 fits the page, type 1 its width: the stand-in has no
    // page size, so both keep the scale, held in range.
    viewer->fScale = viewer->fScale < 10 ? 10 : viewer->fScale > 999 ? 999 : viewer->fScale;
    RestorePage(viewer, page);
    return kPDF_OK;
}

int32_t PDFService_Rotate(CBrowserGlue* glue, int32_t direction)
{
    PDF_REQUIRE_LIVE(glue);
    if (direction != 0 && direction != 1)
        return kPDF_OutOfRange;
    if (live) {
        const int32_t page = TPDFUtil_MostVisiblePage(live);
        TPDFUtil_SetRotation(live, (TPDFUtil_Rotation(live) + (direction == 0 ? 90 : 270)) % 360);
        RestoreLivePage(live, page);
        return kPDF_OK;
    }
    const int32_t page = viewer->fPage;
    viewer->fRotation = (viewer->fRotation + (direction == 0 ? 90 : 270)) % 360;
    RestorePage(viewer, page);
    return kPDF_OK;
}

int32_t PDFService_GetRotation(CBrowserGlue* glue, int32_t* rotation)
{
    PDF_REQUIRE_LIVE(glue);
    *rotation = live ? TPDFUtil_Rotation(live) : viewer->fRotation;
    return kPDF_OK;
}

int32_t PDFService_GetLayoutMode(CBrowserGlue* glue, int32_t* mode)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        *mode = (live->fFlag & TOVA_PDFUTIL_LAYOUT_FACING) ? 2 : (live->fFlag & TOVA_PDFUTIL_LAYOUT_COLUMN) ? 1 : 0;
        return kPDF_OK;
    }
    *mode = (viewer->fLayoutFlags & kPDFLayout_Continuous) ? 2 : (viewer->fLayoutFlags & kPDFLayout_Third) ? 1 : 0;
    return kPDF_OK;
}

int32_t PDFService_SetLayoutMode(CBrowserGlue* glue, int32_t mode)
{
    PDF_REQUIRE_LIVE(glue);
    static constexpr uint32_t kFlags[] = {0, kPDFLayout_Third, kPDFLayout_Continuous};
    if (mode < 0 || mode > 2)
        return kPDF_OutOfRange;
    if (live) {
        static constexpr int32_t (*kLayouts[])(TPDFUtil*) = {TPDFUtil_SetSinglePageLayout, TPDFUtil_SetColumnLayout,
                                                             TPDFUtil_SetFacingLayout};
        const int32_t page = TPDFUtil_MostVisiblePage(live);
        (void)kLayouts[mode](live);
        if (TPDFUtil_MostVisiblePage(live) != page)
            (void)TPDFUtil_GoToPage(live, page);
        return kPDF_OK;
    }
    viewer->fLayoutFlags = (viewer->fLayoutFlags & ~(kPDFLayout_Third | kPDFLayout_Continuous)) | kFlags[mode];
    return kPDF_OK;
}

int32_t PDFService_Search(CBrowserGlue* glue, const char* text, int32_t flags)
{
    PDF_REQUIRE_LIVE(glue);
    TOperatorPDFState* op = OperatorGlue_PDFState();
    bool whole = true;
    int32_t* searching = &op->fSearching;
    char* last = op->fSearchText;
    size_t lastSize = sizeof op->fSearchText;
    if (live) {
        whole = TPDFUtil_IsWhollyAvailable(live);
    } else {
        if (viewer->fSearchState < 0)
            return kPDF_SearchRefused;
        if (viewer->fSearchState == 0)
            viewer->fSearchState = 1;
        whole = viewer->fFullyLoaded != 0;
        searching = &viewer->fSearching;
        last = viewer->fSearchText;
        lastSize = sizeof viewer->fSearchText;
    }
    const char* t = text ? text : "";
    if (!whole && !*searching && std::strcmp(t, last) != 0) {
        TKernelText notice{};
        GetGlueText(110, &notice);
        (void)CBrowserWnd_ShowMessage(KernelText_Get(&notice), 0x101);
        KernelText_Free(&notice);
    }
    // A refused search does not run: left marked running, it would keep the
    // next search of a document still arriving from telling the user so.
    if (std::strlen(t) > static_cast<size_t>(kPDF_MaxSearchBytes))
        return kPDF_SearchRefused;
    *searching = 1;
    CopyText(last, lastSize, t);
    if (!live)
        return kPDF_OK;
    op->fSearchFlags = flags;
    // A document still arriving is searched on the page shown only.
    const int32_t asked = (flags & 0xF) | (whole ? 0 : kPDFSearch_CurrentPageOnly);
    if (OperatorGlue_BrowserPDFSearch(CBrowserGlue_Browser(glue), t, asked) == 0)
        return kPDF_OK;
    *searching = 0;
    return kPDF_SearchRefused;
}

int32_t PDFService_ClearSearch(CBrowserGlue* glue)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        (void)OperatorGlue_BrowserPDFClearSearch(CBrowserGlue_Browser(glue));
        OperatorGlue_PDFState()->fSearching = 0;
        return kPDF_OK;
    }
    viewer->fSearching = 0;
    return kPDF_OK;
}

namespace {

// The media information's elements: the title (its Name), the content type
// and the object URI.
constexpr int32_t kMediaElements[] = {TOVA_PDEELEM_NAME, TOVA_PDEELEM_TYPE, TOVA_PDEELEM_OBJECTURI};

TDDExtTree* LiveExtension(TPDFUtil* live, const char* operation)
{
    BREKPDFAux* aux = TPDFUtil_BREK_Aux(live, operation);
    return aux ? &aux->fTree : nullptr;
}

// The file the document is: for the shown viewer the file it was opened
// from or the local file its URL names, for the record its path; false for
// a document from elsewhere, which has none.
bool DocumentFile(TPDFUtil* live, const TPDFViewer* viewer, char* out, size_t size)
{
    if (!live) {
        CopyText(out, size, viewer ? viewer->fPath : "");
        return out[0] != 0;
    }
    const TURLString url = TPDFUtil_ContentURL(live);
    if (!url)
        return false;
    const TURLStringText text(url);
    const std::string address(text.Text(), size_t(text.Length()));
    if (live->fModeFlag & TOVA_PDFUTIL_MODEFLAG_FILE_CONTENT)
        CopyText(out, size, address.c_str());
    else if (strncasecmp(address.c_str(), "file:", 5) == 0)
        CopyText(out, size, PDF_LocalPath(address.c_str()));
    else
        return false;
    return out[0] != 0;
}

// Whether the document carries the marking: 1, 0, or -1 while that is not
// known (the start of a document from elsewhere has not all come).
int32_t DocumentMarked(TPDFUtil* live, const TPDFViewer* viewer)
{
    if (!live)
        return viewer->fMayRedistribute ? 0 : 1;
    char path[2048];
    if (!DocumentFile(live, viewer, path, sizeof path))
        return OperatorGlue_PDFHeldMarking(live);
    int32_t marked = 0;
    return PDFMarking_Read(path, &marked) == kPDFMarking_OK ? marked : -1;
}

// The document's size with (1) or without (0) the marking: -1 when unknown.
int64_t DocumentMarkedSize(TPDFUtil* live, const TPDFViewer* viewer, int32_t marked)
{
    char path[2048];
    if (DocumentFile(live, viewer, path, sizeof path))
        return PDFMarking_FileSize(path, marked);
    const int32_t length = live ? TPDFUtil_ContentLength(live) : -1;
    const int32_t has = live ? OperatorGlue_PDFHeldMarking(live) : -1;
    if (length < 0 || has < 0)
        return -1;
    constexpr int64_t kMarking = int64_t(sizeof(kPDFMarking_Text) - 1);
    return has == marked ? length : marked ? length + kMarking : length - kMarking;
}

// The text of one element of the shown viewer's media information, the
// record first made up to the document: false when there is none.
bool LiveMediaText(TPDFUtil* live, int32_t element, std::string* out, bool in_extension = false)
{
    TDDExtTree* tree = LiveExtension(live, "PDFService_MediaText");
    if (!tree)
        return false;
    ReadyExtension(live);
    tova_pix parent = TDDExtTree_Media(tree);
    if (parent && in_extension)
        parent = TDDExtTree_FindChild(tree, parent, TOVA_PDEELEM_EXTENSION);
    TString text = tova_vhandle_nil;
    if (!parent || TDDExtTree_ChildText(tree, parent, element, &text) != 0)
        return false;
    {
        TovaLocked<const char, TString> chars(text);
        out->assign(chars.get() ? chars.get() : "", size_t(TString_Length(text)));
    }
    tova_std_vhandle_free(text);
    return true;
}

}  // namespace

int32_t PDFService_MediaText(CBrowserGlue* glue, int32_t which, TKernelText* out)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        std::string text;
        if (which < 0 || which > 2 || !LiveMediaText(live, kMediaElements[which], &text))
            return kPDF_NoPDF;
        KernelText_Free(out);
        return KernelText_Set(out, text.c_str(), int32_t(text.size())) ? kPDF_OK : kPDF_NoPDF;
    }
    const char* texts[] = {viewer->fMediaTitle, viewer->fContentType, viewer->fObjectURI};
    if (which < 0 || which > 2)
        return kPDF_NoPDF;
    KernelText_Free(out);
    return KernelText_Set(out, texts[which], static_cast<int32_t>(std::strlen(texts[which]))) ? kPDF_OK : kPDF_NoPDF;
}

// The text becomes the extension file's media information (written with the
// next save), so that a success really changed it.
int32_t PDFService_SetMediaText(CBrowserGlue* glue, int32_t which, const char* text)
{
    PDF_REQUIRE_EDITING(glue);
    if (live) {
        TDDExtTree* tree = which == 0 || which == 2 ? LiveExtension(live, "PDFService_SetMediaText") : nullptr;
        if (!tree)
            return kPDF_NoPDF;
        ReadyExtension(live);
        const tova_pix media = TDDExtTree_Media(tree);
        const tova_pix element = media ? TDDExtTree_FindChild(tree, media, kMediaElements[which]) : tova_pix_nil;
        const char* t = text ? text : "";
        const int32_t length = static_cast<int32_t>(std::strlen(t));
        if (!media || (element ? TDDExtTree_SetText(tree, element, t, length)
                               : TDDExtTree_AddText(tree, media, kMediaElements[which], t, length)) != 0)
            return kPDF_NoPDF;
        return MarksChanged(glue);
    }
    if (which == 0)
        CopyText(viewer->fMediaTitle, sizeof viewer->fMediaTitle, text);
    else if (which == 2)
        CopyText(viewer->fObjectURI, sizeof viewer->fObjectURI, text);
    else
        return kPDF_NoPDF;
    return MarksChanged(glue);
}

int32_t PDFService_GetRedistributionFlag(CBrowserGlue* glue, int32_t* flag)
{
    PDF_REQUIRE_LIVE(glue);
    if (!glue->fPDF.fRedistributionAsked) {
        const int32_t marked = DocumentMarked(live, viewer);
        // Nothing known yet says it may not: asked again later.
        if (marked >= 0) {
            glue->fPDF.fRedistribution = marked ? 0 : 1;
            glue->fPDF.fRedistributionAsked = 1;
        } else {
            glue->fPDF.fRedistribution = 1;
        }
    }
    *flag = glue->fPDF.fRedistribution;
    return kPDF_OK;
}

int32_t PDFService_SetRedistributionFlag(CBrowserGlue* glue, int32_t flag)
{
    int32_t cached = 0;
    const int32_t result = PDFService_GetRedistributionFlag(glue, &cached);
    if (result != kPDF_OK)
        return result;
    if (!Editing(glue))
        return kPDF_NotEditing;
    const int32_t value = flag ? 1 : 0;
    if (value != cached) {
        glue->fPDF.fRedistribution = value;
        glue->fPDF.fDataDirty = 1;
        glue->fPDF.fMarksDirty = 1;
    }
    return kPDF_OK;
}

int32_t PDFService_IsDataDirty(CBrowserGlue* glue, int32_t* flags)
{
    if (!PDF_Check(glue))
        return kPDF_NoPDF;
    *flags = (glue->fPDF.fDataDirty & 1) | ((glue->fPDF.fMarksDirty & 1) << 1);
    return kPDF_OK;
}

int32_t PDFService_DocumentPath(CBrowserGlue* glue, TKernelText* out)
{
    PDF_REQUIRE_LIVE(glue);
    char path[2048];
    if (!DocumentFile(live, viewer, path, sizeof path))
        return kPDF_NoPDF;
    KernelText_Free(out);
    return KernelText_Set(out, path, static_cast<int32_t>(std::strlen(path))) ? kPDF_OK : kPDF_NoPDF;
}

namespace {

TPDFChecksumState& Checksum() { return HostAreas().fServices.fChecksum; }

// The extension file's checksum of a document: its size plus the byte
// values of its title and of its object URI, in 32-bit arithmetic.
int32_t ExtensionChecksum(int64_t size, const char* title, const char* uri)
{
    uint32_t sum = static_cast<uint32_t>(size);
    for (const char* text : {title, uri})
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
            sum += *p;
    return static_cast<int32_t>(sum);
}

// The media information's title, object URI and checksum number, each
// empty when not known.
void MediaChecksumTexts(TPDFUtil* live, const TPDFViewer* viewer, std::string* title, std::string* uri,
                        std::string* number)
{
    if (!live) {
        *title = viewer->fMediaTitle;
        *uri = viewer->fObjectURI;
        *number = viewer->fChecksumNumber;
        return;
    }
    if (!LiveMediaText(live, TOVA_PDEELEM_NAME, title))
        title->clear();
    if (!LiveMediaText(live, TOVA_PDEELEM_OBJECTURI, uri))
        uri->clear();
    if (!LiveMediaText(live, TOVA_PDEELEM_CHECKSUM, number, true))
        number->clear();
}

}  // namespace

// The checksum the extension file carries for the document as it would be
// saved: from the texts saved at opening (or, with flag bit 1, from the
// media information as it stands) and the saved size (or, with flag bit 0,
// the size with the marking the document is to have).
int32_t PDFService_CalcChecksum(CBrowserGlue* glue, int32_t flags, int32_t* checksum)
{
    PDF_REQUIRE_LIVE(glue);
    char path[2048];
    if (!DocumentFile(live, viewer, path, sizeof path))
        return kPDF_NoPDF;
    if (flags != 0 && !Editing(glue))
        return kPDF_NotEditing;
    std::string title = Checksum().fTitle, uri = Checksum().fURI, number;
    if (flags & 2) {
        std::string media_title, media_uri;
        MediaChecksumTexts(live, viewer, &media_title, &media_uri, &number);
        if (!media_title.empty() && !media_uri.empty()) {
            title = media_title;
            uri = media_uri;
        }
    }
    int64_t size = Checksum().fFileSize;
    if (flags & 1) {
        int32_t flag = 0;
        (void)PDFService_GetRedistributionFlag(glue, &flag);
        size = DocumentMarkedSize(live, viewer, flag == 0 ? 1 : 0);
        if (size < 0)
            return kPDF_NoPDF;
    }
    *checksum = ExtensionChecksum(size, title.c_str(), uri.c_str());
    return kPDF_OK;
}

int32_t PDFService_Reset(CBrowserGlue* glue)
{
    PDF_REQUIRE_LIVE(glue);
    if (live) {
        (void)TPDFUtil_RequestRedraw(live);
        TPDFUtil_InvalidateWindow(live);
    } else {
        (void)TPDFUtil_CallRedrawProc(viewer);
    }
    glue->fPDF.fActive = 0;
    glue->fPDF.fDataDirty = 0;
    glue->fPDF.fMarksDirty = 0;
    glue->fPDF.fRedistributionAsked = 0;
    return kPDF_OK;
}

// ---- Saving, opening and the marking of files -------------------------------------------------

namespace {

bool EndsWithNoCase(const char* text, const char* ending)
{
    const size_t n = std::strlen(text), m = std::strlen(ending);
    return n >= m && strcasecmp(text + n - m, ending) == 0;
}

// The path with its extension replaced; false without room.
bool ReplaceExtension(const char* path, const char* extension, char* out, size_t size)
{
    const int written = std::snprintf(out, size, "%.*s%s", static_cast<int>(PathExtensionAt(path)), path, extension);
    return written > 0 && static_cast<size_t>(written) < size;
}

const char* FileNameOf(const char* path) { return path + PathFileNameAt(path); }

// The text with "&", "<", ">" and '"' as entities; with keepEntities an "&"
// that already starts one of those entities is kept (titles come so from
// documents), otherwise every "&" is escaped, as a file name's must be.
bool EscapeMarkup(const char* title, bool keepEntities, char* out, size_t size)
{
    static constexpr const char* kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;"};
    size_t n = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(title ? title : ""); *p;) {
        const char* put = nullptr;
        size_t length = 1;
        if (*p == '&') {
            put = "&amp;";
            for (const char* entity : kEntities) {
                if (keepEntities && std::strncmp(reinterpret_cast<const char*>(p), entity, std::strlen(entity)) == 0)
                    put = nullptr;  // already an entity: kept
            }
        } else if (*p == '<') {
            put = "&lt;";
        } else if (*p == '>') {
            put = "&gt;";
        } else if (*p == '"') {
            put = "&quot;";
        } else if (plat::IsAnsiLeadByte(*p) && plat::IsAnsiTrailByte(p[1])) {
            // A double-byte character, its trail byte included; a lead byte
            // before any other byte is copied alone, so that the byte after
            // it is still escaped.
            length = 2;
        }
        const size_t need = put ? std::strlen(put) : length;
        if (n + need >= size)
            return false;
        std::memcpy(out + n, put ? put : reinterpret_cast<const char*>(p), need);
        n += need;
        p += length;
    }
    out[n] = 0;
    return true;
}

void ClearState(CBrowserGlue* glue)
{
    glue->fPDF.fActive = 0;
    glue->fPDF.fDataDirty = 0;
    glue->fPDF.fMarksDirty = 0;
    glue->fPDF.fRedistributionAsked = 0;
}

// The extension file's reference in the download page: its name after the
// folder part of the object URI (unless that is "ext:" or has no folder),
// with "%", "#", "'" and "&" escaped, and the quote and angle brackets too: the
// URI comes from the document's extension file, and a quote in it would end
// the attribute and let its text be read as markup of the local page.
bool DownloadReference(const char* objectURI, const char* extName, char* out, size_t size)
{
    char raw[2048];
    const char* slash = std::strrchr(objectURI, '/');
    const bool folder = slash && strncasecmp(objectURI, "ext:", 4) != 0;
    const int n = folder ? std::snprintf(raw, sizeof raw, "%.*s%s", static_cast<int>(slash + 1 - objectURI), objectURI,
                                         extName)
                         : std::snprintf(raw, sizeof raw, "%s", extName);
    if (n < 0 || static_cast<size_t>(n) >= sizeof raw)
        return false;
    size_t k = 0;
    for (const char* p = raw; *p; ++p) {
        // "&" is written as the entity, not as "%26": the page reads the
        // entity back to the very "&" of the name, where a bare one before
        // "amp;" or "lt;" would be read as another character.
        const char* escaped = *p == '%'    ? "%25"
                              : *p == '#'  ? "%23"
                              : *p == '\'' ? "%27"
                              : *p == '"'  ? "%22"
                              : *p == '<'  ? "%3C"
                              : *p == '>'  ? "%3E"
                              : *p == '&'  ? "&amp;"
                                           : nullptr;
        const size_t need = escaped ? std::strlen(escaped) : 1;
        if (k + need >= size)
            return false;
        if (escaped) {
            std::memcpy(out + k, escaped, need);
        } else {
            out[k] = *p;
        }
        k += need;
    }
    out[k] = 0;
    return true;
}

bool WriteDownloadPage(const char* pdfPath, const char* objectURI, const char* extPath)
{
    char htmlPath[2048];
    char reference[2048];
    if (!ReplaceExtension(pdfPath, ".html", htmlPath, sizeof htmlPath) ||
        !DownloadReference(objectURI, FileNameOf(extPath), reference, sizeof reference))
        return false;
    // The name is text of the page: a "<" or "&" in it would be read as markup.
    // A file name holds at most 255 bytes, each escaped to 6 at most.
    char name[4096];
    if (!EscapeMarkup(FileNameOf(pdfPath), false, name, sizeof name))
        return false;
    char page[16384];
    const int n = std::snprintf(
        page, sizeof page,
        "<HTML>\n\t<HEAD>\n\t\t<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=Shift_JIS\"/>\n"
        "\t\t<TITLE>Download of %s</TITLE>\n\t</HEAD>\n\t<BODY>\n\t\t<OBJECT type=\"application/x-dd+ext\" "
        "declare id =\"ddf\" data=\"%s\">\n\t\t</OBJECT>\n\t\t<A href=\"#ddf\">Download %s</A><BR/>\n\t</BODY>\n"
        "</HTML>\n",
        name, reference, name);
    if (n < 0 || static_cast<size_t>(n) >= sizeof page)
        return false;
    const plat::FileHandle file = plat::FileOpen(htmlPath, plat::FileAccess::Write, plat::FileCreation::CreateAlways);
    if (file == plat::kNoFile)
        return false;
    const bool written = plat::FileWrite(file, page, static_cast<size_t>(n)) == n;
    return plat::FileClose(file) && written;
}

}  // namespace

const TPDFChecksumState* PDF_ChecksumState() { return &Checksum(); }

bool PDF_EscapeTitle(const char* title, char* out, size_t size) { return EscapeMarkup(title, true, out, size); }

int32_t PDFService_SetUIMode(CBrowserGlue* glue, int32_t mode)
{
    glue->fPDF.fUIMode = mode == 1 || mode == 2 ? mode : 0;
    if (!PDF_Check(glue))
        return 0;
    if (TPDFUtil* live = Live(glue))
        return TPDFUtil_SetLinkMode(live, glue->fPDF.fUIMode);
    return TPDFUtil_SetLinkMode(Viewer(), glue->fPDF.fUIMode);
}

int32_t PDFService_CalcFileSize(CBrowserGlue* glue, int32_t flag, int32_t* size)
{
    PDF_REQUIRE_LIVE(glue);
    if (flag != 0 && !Editing(glue))
        return kPDF_NotEditing;
    if (flag == 0 && !live) {
        *size = static_cast<int32_t>(Checksum().fFileSize);
        return kPDF_OK;
    }
    // The shown viewer's document was saved as it is: its size now.
    int32_t redistribute = 0;
    (void)PDFService_GetRedistributionFlag(glue, &redistribute);
    const int32_t wanted = flag == 0 ? DocumentMarked(live, viewer) : redistribute == 0 ? 1 : 0;
    const int64_t marked = wanted < 0 ? -1 : DocumentMarkedSize(live, viewer, wanted);
    if (marked < 0 || marked > 0x7FFFFFFF)
        return kPDF_FileError;
    *size = static_cast<int32_t>(marked);
    return kPDF_OK;
}

void PDFService_SetShowSplash(CBrowserGlue* glue)
{
    (void)glue;
    OperatorGlue_PDFState()->fShowSplash = 1;
}

int32_t PDFService_RedistributionFlagByFileName(const char* path, int32_t* flag)
{
    int32_t marked = 0;
    const int32_t read = PDFMarking_Read(path, &marked);
    if (read == kPDFMarking_NotOpened)
        return kPDF_FileError;
    if (read == kPDFMarking_Empty)
        return kPDF_NotPDF;
    *flag = marked ? 0 : 1;
    return kPDF_OK;
}

int32_t PDFService_SetRedistributionFlagByFileName(const char* path, int32_t flag)
{
    return PDFMarking_Write(path, flag ? 0 : 1) == kPDFMarking_OK ? kPDF_OK : kPDF_FileError;
}

int32_t PDFService_VersionByFileName(const char* path, TKernelText* version)
{
    char text[64];
    const int32_t read = PDFMarking_Version(path, text, sizeof text);
    if (read == kPDFMarking_NotOpened)
        return kPDF_FileError;
    if (read != kPDFMarking_OK)
        return kPDF_NotPDF;
    KernelText_Free(version);
    return KernelText_Set(version, text, static_cast<int32_t>(std::strlen(text))) ? kPDF_OK : kPDF_FileError;
}

namespace {

// The shown viewer lets its document go and opens the file in its place,
// with its extension file when the user took it.
int32_t OpenLiveWithExtensionFile(CBrowserGlue* glue, TPDFUtil* live, const char* path)
{
    ClearState(glue);
    const std::string copy = path;
    char ext[2048];
    const bool named = ReplaceExtension(copy.c_str(), ".ddf", ext, sizeof ext);
    if (!EndsWithNoCase(copy.c_str(), ".pdf") || !TPDFUtil_Restart(live) ||
        TPDFUtil_BREK_OpenDocByFilename(live, copy.c_str(), '\\', tova_true) != 0)
        return kPDF_NotPDF;
    const bool jumped = glue->fDDFLoaded && named && TPDFUtil_BREK_LoadDDExtFile(live, ext) == 0 &&
                        TPDFUtil_BREK_BookmarksElementLength(live) > 0 && TPDFUtil_BREK_GoBookmark(live, 1) == 0;
    if (!jumped) {
        TPDFUtil_SetPendingScale(live, 100);
        TPDFUtil_SetPendingPosition(live, 0, 0);
    }
    glue->fPDF.fActive = 1;
    std::string title, uri, number;
    MediaChecksumTexts(live, nullptr, &title, &uri, &number);
    CopyText(Checksum().fTitle, sizeof Checksum().fTitle, title.c_str());
    CopyText(Checksum().fURI, sizeof Checksum().fURI, uri.c_str());
    CopyText(Checksum().fNumber, sizeof Checksum().fNumber, number.c_str());
    int32_t marked = 0;
    Checksum().fFileSize =
        PDFMarking_FileSize(copy.c_str(), PDFMarking_Read(copy.c_str(), &marked) == kPDFMarking_OK ? marked : 0);
    return kPDF_OK;
}

}  // namespace

int32_t PDFService_OpenWithExtensionFile(CBrowserGlue* glue, const char* path)
{
    if (TPDFUtil* live = Live(glue); live && path)
        return OpenLiveWithExtensionFile(glue, live, path);
    TPDFViewer* viewer = Viewer();
    if (!viewer || !path)
        return kPDF_NoPDF;
    ClearState(glue);
    char copy[sizeof viewer->fPath];
    CopyText(copy, sizeof copy, path);
    char ext[sizeof viewer->fPath + 8];
    const bool named = ReplaceExtension(copy, ".ddf", ext, sizeof ext);
    int32_t opened = -1;
    if (EndsWithNoCase(copy, ".pAf"))
        opened = TPDFUtil_BREK_OpenPackedDoc(viewer, copy);
    else if (EndsWithNoCase(copy, ".pdf"))
        opened = TPDFUtil_BREK_OpenDocByFilename(viewer, copy, '\\', 1);
    if (opened != 0)
        return kPDF_NotPDF;
    TPDFViewer_SetDefaults(viewer);
    if (glue->fDDFLoaded && named && TPDFUtil_BREK_LoadDDExtFile(viewer, ext, 0) == 0 && viewer->fBookmarkCount > 0) {
        const TPDFBookmark& first = viewer->fBookmarks[0];
        if (first.fPage >= 0 && first.fPage < viewer->fPageCount)
            GoToPage(viewer, first.fPage);
        viewer->fX = first.fX;
        viewer->fY = first.fY;
    }
    glue->fPDF.fActive = 1;
    CopyText(Checksum().fTitle, sizeof Checksum().fTitle, viewer->fMediaTitle);
    CopyText(Checksum().fURI, sizeof Checksum().fURI, viewer->fObjectURI);
    CopyText(Checksum().fNumber, sizeof Checksum().fNumber, viewer->fChecksumNumber);
    Checksum().fFileSize = PDFMarking_FileSize(copy, viewer->fMayRedistribute ? 0 : 1);
    return kPDF_OK;
}

const char* PDF_LocalPath(const char* location)
{
    const size_t length = std::strlen(location);
    if (length < 7)
        return location + length;
    // "file:///C:/x.pdf" names a drive path after its third slash; on this
    // platform "file:///tmp/x.pdf" names the absolute path, slash and all.
    const bool drive = length > 9 && location[7] == '/' && std::isalpha(static_cast<unsigned char>(location[8])) &&
                       (location[9] == ':' || location[9] == '|');
    return drive ? location + 8 : location + 7;
}

bool PDF_ErrorKindReported(const CBrowserGlue* glue, int32_t kind)
{
    const TGluePDFState& pdf = glue->fPDF;
    for (int32_t i = 0; i < pdf.fReportedErrorCount && i < kGluePDF_ReportedErrorCapacity; ++i) {
        if (pdf.fReportedErrors[i] == kind)
            return true;
    }
    return false;
}

bool PDF_NoteErrorKindReported(CBrowserGlue* glue, int32_t kind)
{
    if (PDF_ErrorKindReported(glue, kind))
        return false;
    TGluePDFState& pdf = glue->fPDF;
    if (pdf.fReportedErrorCount < kGluePDF_ReportedErrorCapacity)
        pdf.fReportedErrors[pdf.fReportedErrorCount++] = kind;
    return true;
}

void PDF_ClearReportedErrorKinds(CBrowserGlue* glue) { glue->fPDF.fReportedErrorCount = 0; }

void PDFService_LoadLocal(CBrowserGlue* glue, const char* location)
{
    if (TBrowser_NumOfProgressingWindows(CBrowserGlue_Browser(glue)) > 0)
        return;  // a window is loading: the request waits for the user
    // A new document: its errors are news to the host again.
    PDF_ClearReportedErrorKinds(glue);
    const char* path = PDF_LocalPath(location);
    char ext[2048];
    glue->fDDFLoaded = 0;
    if (ReplaceExtension(path, ".ddf", ext, sizeof ext) && plat::FileExists(ext)) {
        TKernelText format{};
        GetGlueText(102, &format);
        char question[4096];
        std::snprintf(question, sizeof question, "%s", KernelText_Get(&format));
        // The text holds one "%s" for the path; anything else is shown as it is.
        const char* at = std::strstr(question, "%s");
        if (at && !std::strchr(at + 2, '%')) {
            char formatted[4096];
            std::snprintf(formatted, sizeof formatted, "%.*s%s%s", static_cast<int>(at - question), question, ext,
                          at + 2);
            std::snprintf(question, sizeof question, "%s", formatted);
        }
        KernelText_Free(&format);
        glue->fDDFLoaded = CBrowserWnd_ShowMessage(question, 4) == kIDYES ? 1 : 0;
    }
    TPDFViewer* viewer = Viewer();
    if (Live(glue) || (viewer && TPDFUtil_CallRedrawProc(viewer) == 0)) {
        (void)PDFService_OpenWithExtensionFile(glue, path);
        return;
    }
    // Without a viewer the document opens once a blank page is shown.
    TOperatorPDFState* op = OperatorGlue_PDFState();
    op->fOpenAfterBlank = 1;
    CopyText(op->fOpenPath, sizeof op->fOpenPath, path);
    if (CGlueWindow* active = glue->fActiveWindow; active && active->fCoreWindow)
        (void)TBrowser_WindowSetLocationX(CBrowserGlue_Browser(glue), active->fCoreWindow, "about:blank", 0, TOVA_CONTENT_BY_LOCATION, -1);
    (void)TBrowserMain_WakeUp(&glue->fMain);
}

namespace {

// The escaped title, cut at a whole character when the escaped form does
// not fit: a title kept raw could end its attribute in the extension file.
void EscapeTitleToFit(const char* title, char* out, size_t size)
{
    char cut[kPDFViewer_TextCapacity];
    CopyText(cut, sizeof cut, title);
    size_t length = std::strlen(cut);
    while (!PDF_EscapeTitle(cut, out, size)) {
        size_t last = 0;
        for (size_t i = 0; i < length;) {
            last = i;
            const auto lead = static_cast<unsigned char>(cut[i]);
            const auto trail = static_cast<unsigned char>(cut[i + 1]);
            i += plat::IsAnsiLeadByte(lead) && plat::IsAnsiTrailByte(trail) ? 2 : 1;
        }
        length = last;
        cut[length] = 0;
    }
}

}  // namespace

int32_t PDFService_SaveData(CBrowserGlue* glue, int32_t flags)
{
    PDF_REQUIRE_EDITING(glue);
    char path[2048];
    if (!DocumentFile(live, viewer, path, sizeof path))
        return kPDF_FileError;
    char ext[sizeof path + 512];
    if (flags & 2) {
        if (!EndsWithNoCase(path, ".pdf") || !ReplaceExtension(path, ".ddf", ext, sizeof ext))
            return kPDF_FileError;
    } else {
        TKernelText folder{};
        TKernelText title{};
        CBrowserWnd_NotifyPDFGetTemporaryPath(&folder);
        const bool named = PathTitle(path, &title);
        const bool hasFolder = folder.fLength > 0;
        const int n = std::snprintf(ext, sizeof ext, "%s\\%s.ddf", KernelText_Get(&folder), KernelText_Get(&title));
        KernelText_Free(&folder);
        KernelText_Free(&title);
        if (!named || !hasFolder || n < 0 || static_cast<size_t>(n) >= sizeof ext)
            return kPDF_FileError;
    }
    int32_t redistribute = 1;
    if (flags & 1)
        (void)PDFService_GetRedistributionFlag(glue, &redistribute);
    char objectURI[kPDFViewer_TextCapacity] = "";
    if (live) {
        // The shown viewer's extension tree writes its texts escaped itself,
        // and the display it shows: before the viewer lets the document go.
        if (TPDFUtil_BREK_SaveDDExtFileX(live, ext, tova_true) != 0)
            return kPDF_FileError;
        std::string uri;
        if (LiveMediaText(live, TOVA_PDEELEM_OBJECTURI, &uri))
            CopyText(objectURI, sizeof objectURI, uri.c_str());
        if (flags & 1) {
            // The viewer reads its file as long as it shows it: it lets it
            // go while the marking changes the file, then opens it again
            // with the extension file just saved.
            const bool marked = TPDFUtil_Restart(live) && PDFMarking_Write(path, redistribute ? 0 : 1) == kPDFMarking_OK;
            const int32_t loaded = glue->fDDFLoaded;
            glue->fDDFLoaded = 1;
            const int32_t reopened = OpenLiveWithExtensionFile(glue, live, path);
            glue->fDDFLoaded = loaded;
            if (!marked || reopened != kPDF_OK)
                return kPDF_FileError;
        }
    } else {
        if ((flags & 1) && PDFMarking_Write(path, redistribute ? 0 : 1) != kPDFMarking_OK)
            return kPDF_FileError;
        for (int32_t i = 0; i < viewer->fBookmarkCount; ++i) {
            char escaped[kPDFViewer_TextCapacity];
            EscapeTitleToFit(viewer->fBookmarks[i].fTitle, escaped, sizeof escaped);
            CopyText(viewer->fBookmarks[i].fTitle, sizeof viewer->fBookmarks[i].fTitle, escaped);
        }
        if (TPDFUtil_BREK_SaveDDExtFileX(viewer, ext, 1) != 0)
            return kPDF_FileError;
        CopyText(objectURI, sizeof objectURI, viewer->fObjectURI);
        if (flags & 1) {
            // The document is opened again with its new marking and the file just saved.
            const int32_t loaded = glue->fDDFLoaded;
            glue->fDDFLoaded = 1;
            (void)PDFService_OpenWithExtensionFile(glue, path);
            glue->fDDFLoaded = loaded;
        }
    }
    if ((flags & 4) && !WriteDownloadPage(path, objectURI, ext))
        return kPDF_FileError;
    glue->fPDF.fDataDirty = 0;
    glue->fPDF.fMarksDirty = 0;
    return kPDF_OK;
}
