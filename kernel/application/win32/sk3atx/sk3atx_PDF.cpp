// Host layer: the PDF services.
#include "sk3atx_PDF.h"

#include "package/brek/brek_pdf.h"
#include "sk3atx_BrowserWnd.h"
#include "tova/libinet/tova_inet_scheme.h"

#include <cstdio>
#include <cstring>

namespace {

// May be null; PDF_Check tests for that before PDF_REQUIRE hands the viewer to a service.
TPDFViewer* Viewer() { return OperatorGlue_PDFViewer(); }
// Mode 1 is the one mode in which the services change bookmarks, marks or the redistribution flag.
// They ask after PDF_REQUIRE, so kPDF_NoPDF takes precedence over kPDF_NotEditing.
bool Editing(const CBrowserGlue* glue) { return glue->fPDF.fMode == 1; }

// Null text becomes an empty string, and text that does not fit is cut at size - 1 bytes, so the
// result is zero-terminated.
void CopyText(char* out, size_t size, const char* text) { std::snprintf(out, size, "%s", text ? text : ""); }

// Built in a local record, so the title may come from the very bookmark the result will overwrite,
// as in PDFService_ReplaceBookmark. fOrigin is not set here and stays 0.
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

// Takes a page counted from 0 and does not check it: callers must test the range first. The
// offsets return to the page's start, so a caller that wants others sets them afterwards.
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

}  // namespace

// Decides from the active content's kind and the viewer's state, and stores the answer in
// fPDF.fActive. With a viewer that is not ready, the first call sets fReady but still answers
// false; a later call can then succeed.
bool PDF_Check(CBrowserGlue* glue)
{
    if (!glue)
        return false;
    const int32_t kind = CBrowserGlue_ActiveContentKind(glue);
    bool shown = kind == TOVA_MIME_PDF || kind == TOVA_MIME_PDF_VIEWER_1 || kind == TOVA_MIME_PDF_VIEWER_2;
    TPDFViewer* viewer = Viewer();
    if (shown && (!viewer || !viewer->fReady)) {
        // A viewer that is not ready is asked to get ready; not yet shown.
        if (viewer)
            viewer->fReady = 1;
        shown = false;
    }
    glue->fPDF.fActive = shown ? 1 : 0;
    return shown;
}

// Returns from the calling function when no PDF is shown, and otherwise declares the local
// `viewer`, which is then not null. It expands to several statements, so it must stand by itself
// in a function body, once per scope. Each use also refreshes fActive.
#define PDF_REQUIRE(glue)        \
    if (!PDF_Check(glue))        \
        return kPDF_NoPDF;       \
    TPDFViewer* viewer = Viewer()

int32_t PDFService_Scroll(CBrowserGlue* glue, int32_t dx, int32_t dy)
{
    PDF_REQUIRE(glue);
    viewer->fX += dx;
    viewer->fY += dy;
    return kPDF_OK;
}

int32_t PDFService_PagesNum(CBrowserGlue* glue, int32_t* count)
{
    PDF_REQUIRE(glue);
    // A negative count is answered like a missing PDF and leaves the output alone; 0 is a valid
    // answer.
    if (viewer->fPageCount < 0)
        return kPDF_NoPDF;
    *count = viewer->fPageCount;
    return kPDF_OK;
}

int32_t PDFService_CurrentPage(CBrowserGlue* glue, int32_t* page)
{
    PDF_REQUIRE(glue);
    // The viewer counts pages from 0 and the host from 1, so a stored 0 is reported as page 1.
    if (viewer->fPage < 0)
        return kPDF_NoPDF;
    *page = viewer->fPage + 1;
    return kPDF_OK;
}

int32_t PDFService_StepPage(CBrowserGlue* glue, int32_t step)
{
    PDF_REQUIRE(glue);
    const int32_t next = viewer->fPage + step;
    // A step past either end is ignored but still answers kPDF_OK: with 5 pages, a step of 1 from
    // index 4 gives 5 and nothing moves. A step of 0 passes the test and returns the offsets to 0.
    if (next >= 0 && next < viewer->fPageCount)
        GoToPage(viewer, next);
    return kPDF_OK;
}

int32_t PDFService_SetCurrentPage(CBrowserGlue* glue, int32_t page)
{
    PDF_REQUIRE(glue);
    // The host's page runs from 1 to the page count, so with 5 pages 1 to 5 are taken and stored
    // as 0 to 4. Unlike PDFService_StepPage, a page outside is reported.
    if (page < 1 || page > viewer->fPageCount)
        return kPDF_OutOfRange;
    GoToPage(viewer, page - 1);
    return kPDF_OK;
}

int32_t PDFService_BookmarksNum(CBrowserGlue* glue, int32_t* count)
{
    PDF_REQUIRE(glue);
    *count = viewer->fBookmarkCount;
    return kPDF_OK;
}

// Bookmarks are indexed from 0, though the page in the values counts from 1. `values` must have
// room for six integers, in the order of `out` below.
int32_t PDFService_BookmarkData(CBrowserGlue* glue, int32_t index, TKernelText* title, int32_t* values)
{
    PDF_REQUIRE(glue);
    if (index < 0 || index >= viewer->fBookmarkCount)
        return kPDF_BadIndex;
    const TPDFBookmark& b = viewer->fBookmarks[index];
    KernelText_Free(title);
    (void)KernelText_Set(title, b.fTitle, static_cast<int32_t>(std::strlen(b.fTitle)));
    const int32_t out[6] = {b.fPage + 1, b.fX, b.fY, b.fRate, b.fRotation, b.fOrigin};
    std::memcpy(values, out, sizeof out);
    return kPDF_OK;
}

int32_t PDFService_AppendBookmark(CBrowserGlue* glue, const char* title)
{
    PDF_REQUIRE(glue);
    if (!Editing(glue))
        return kPDF_NotEditing;
    // Checked before the write, because the new entry goes to the slot at the present count.
    if (viewer->fBookmarkCount >= kPDFViewer_ListCapacity)
        return kPDF_ListFull;
    viewer->fBookmarks[viewer->fBookmarkCount++] = CurrentView(viewer, title);
    // Bookmarks and marks share this flag; PDFService_IsDataDirty reports it as bit 1.
    glue->fPDF.fMarksDirty = 1;
    return kPDF_OK;
}

int32_t PDFService_DeleteBookmark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE(glue);
    if (!Editing(glue))
        return kPDF_NotEditing;
    if (index < 0 || index >= viewer->fBookmarkCount)
        return kPDF_BadIndex;
    // Later entries move down one place to keep the list without gaps. Deleting index 1 of 4
    // copies 2 to 1 and 3 to 2, then the count becomes 3. Indexes the host holds above the deleted
    // one are then one too high.
    for (int32_t i = index; i + 1 < viewer->fBookmarkCount; ++i)
        viewer->fBookmarks[i] = viewer->fBookmarks[i + 1];
    --viewer->fBookmarkCount;
    glue->fPDF.fMarksDirty = 1;
    return kPDF_OK;
}

int32_t PDFService_ReplaceBookmark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE(glue);
    if (!Editing(glue))
        return kPDF_NotEditing;
    if (index < 0 || index >= viewer->fBookmarkCount)
        return kPDF_BadIndex;
    TPDFBookmark& b = viewer->fBookmarks[index];
    // The title is kept while page, offsets, scale and rotation come from the present view; the
    // bookmark's origin becomes 0.
    b = CurrentView(viewer, b.fTitle);
    glue->fPDF.fMarksDirty = 1;
    return kPDF_OK;
}

int32_t PDFService_SetBookmarkTitle(CBrowserGlue* glue, int32_t index, const char* title)
{
    PDF_REQUIRE(glue);
    if (!Editing(glue))
        return kPDF_NotEditing;
    if (index < 0 || index >= viewer->fBookmarkCount)
        return kPDF_BadIndex;
    CopyText(viewer->fBookmarks[index].fTitle, sizeof viewer->fBookmarks[index].fTitle, title);
    glue->fPDF.fMarksDirty = 1;
    return kPDF_OK;
}

int32_t PDFService_JumpBookmark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE(glue);
    if (index < 0 || index >= viewer->fBookmarkCount)
        return kPDF_BadIndex;
    const TPDFBookmark& b = viewer->fBookmarks[index];
    // The stored page is tested against the present page count before anything moves, so a refused
    // jump leaves the view as it was.
    if (b.fPage + 1 < 1 || b.fPage + 1 > viewer->fPageCount)
        return kPDF_OutOfRange;
    GoToPage(viewer, b.fPage);
    // Must follow GoToPage, which sets both offsets to 0. The bookmark's scale and rotation are
    // not applied.
    viewer->fX = b.fX;
    viewer->fY = b.fY;
    return kPDF_OK;
}

int32_t PDFService_MarksNum(CBrowserGlue* glue, int32_t* count)
{
    PDF_REQUIRE(glue);
    *count = viewer->fMarkCount;
    return kPDF_OK;
}

// `values` must have room for four integers: the page counted from 1, both offsets and the kind,
// which is 0 for marks made by CurrentMark.
int32_t PDFService_MarkData(CBrowserGlue* glue, int32_t index, int32_t* values)
{
    PDF_REQUIRE(glue);
    if (index < 0 || index >= viewer->fMarkCount)
        return kPDF_BadIndex;
    const TPDFMark& m = viewer->fMarks[index];
    const int32_t out[4] = {m.fPage + 1, m.fX, m.fY, m.fKind};
    std::memcpy(values, out, sizeof out);
    return kPDF_OK;
}

int32_t PDFService_AppendMark(CBrowserGlue* glue)
{
    PDF_REQUIRE(glue);
    if (!Editing(glue))
        return kPDF_NotEditing;
    if (viewer->fMarkCount >= kPDFViewer_ListCapacity)
        return kPDF_ListFull;
    viewer->fMarks[viewer->fMarkCount++] = CurrentMark(viewer);
    glue->fPDF.fMarksDirty = 1;
    return kPDF_OK;
}

int32_t PDFService_DeleteMark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE(glue);
    if (!Editing(glue))
        return kPDF_NotEditing;
    if (index < 0 || index >= viewer->fMarkCount)
        return kPDF_BadIndex;
    // The same closing of the gap as in PDFService_DeleteBookmark; the order of the remaining
    // marks is kept.
    for (int32_t i = index; i + 1 < viewer->fMarkCount; ++i)
        viewer->fMarks[i] = viewer->fMarks[i + 1];
    --viewer->fMarkCount;
    glue->fPDF.fMarksDirty = 1;
    return kPDF_OK;
}

int32_t PDFService_ReplaceMark(CBrowserGlue* glue, int32_t index)
{
    PDF_REQUIRE(glue);
    if (!Editing(glue))
        return kPDF_NotEditing;
    if (index < 0 || index >= viewer->fMarkCount)
        return kPDF_BadIndex;
    // The whole mark is overwritten, its kind included, which becomes 0.
    viewer->fMarks[index] = CurrentMark(viewer);
    glue->fPDF.fMarksDirty = 1;
    return kPDF_OK;
}

int32_t PDFService_SetScrollbarSize(CBrowserGlue* glue, int32_t size)
{
    // Kept also while no PDF is shown, for the next one.
    glue->fPDF.fScrollbarSize = size;
    PDF_REQUIRE(glue);
    viewer->fScrollbarSize = size;
    return kPDF_OK;
}

int32_t PDFService_GetScrollbarSize(CBrowserGlue* glue, int32_t* size)
{
    PDF_REQUIRE(glue);
    *size = viewer->fScrollbarSize;
    return kPDF_OK;
}

int32_t PDFService_GetScale(CBrowserGlue* glue, int32_t* scale)
{
    PDF_REQUIRE(glue);
    *scale = viewer->fScale;
    return kPDF_OK;
}

int32_t PDFService_SetScale(CBrowserGlue* glue, int32_t scale)
{
    PDF_REQUIRE(glue);
    // Read before the scale changes, so that RestorePage has the page to go back to.
    const int32_t page = viewer->fPage;
    viewer->fScale = scale;
    RestorePage(viewer, page);
    return kPDF_OK;
}

// States 0 and 1 have the same effect here: a scale of 5 becomes 10, 1200 becomes 999 and 150
// stays. Another state is refused before the scale is touched.
int32_t PDFService_SetScaleByState(CBrowserGlue* glue, int32_t state)
{
    PDF_REQUIRE(glue);
    if (state != 0 && state != 1)
        return kPDF_OutOfRange;
    const int32_t page = viewer->fPage;
    // Zoom type 3 fits the page, type 1 its width: the stand-in has no
    // page size, so both keep the scale, held in range.
    viewer->fScale = viewer->fScale < 10 ? 10 : viewer->fScale > 999 ? 999 : viewer->fScale;
    RestorePage(viewer, page);
    return kPDF_OK;
}

int32_t PDFService_Rotate(CBrowserGlue* glue, int32_t direction)
{
    PDF_REQUIRE(glue);
    if (direction != 0 && direction != 1)
        return kPDF_OutOfRange;
    const int32_t page = viewer->fPage;
    // Direction 0 adds a quarter turn. The other way adds 270 rather than taking 90 away, so a
    // rotation of 0 becomes 270 and not -90; 270 plus 90 wraps to 0.
    viewer->fRotation = (viewer->fRotation + (direction == 0 ? 90 : 270)) % 360;
    RestorePage(viewer, page);
    return kPDF_OK;
}

int32_t PDFService_GetRotation(CBrowserGlue* glue, int32_t* rotation)
{
    PDF_REQUIRE(glue);
    *rotation = viewer->fRotation;
    return kPDF_OK;
}

// The continuous flag is tested first, so it decides the mode if both flags are set.
int32_t PDFService_GetLayoutMode(CBrowserGlue* glue, int32_t* mode)
{
    PDF_REQUIRE(glue);
    *mode = (viewer->fLayoutFlags & kPDFLayout_Continuous) ? 2 : (viewer->fLayoutFlags & kPDFLayout_Third) ? 1 : 0;
    return kPDF_OK;
}

int32_t PDFService_SetLayoutMode(CBrowserGlue* glue, int32_t mode)
{
    PDF_REQUIRE(glue);
    static constexpr uint32_t kFlags[] = {0, kPDFLayout_Third, kPDFLayout_Continuous};
    // The mode is the index into kFlags, so it has to be in range before the lookup.
    if (mode < 0 || mode > 2)
        return kPDF_OutOfRange;
    // Both mode bits are cleared before one is set, which makes the modes exclusive; the other
    // layout flags are kept. Mode 1 also turns on the page keeping in RestorePage.
    viewer->fLayoutFlags = (viewer->fLayoutFlags & ~(kPDFLayout_Third | kPDFLayout_Continuous)) | kFlags[mode];
    return kPDF_OK;
}

int32_t PDFService_Search(CBrowserGlue* glue, const char* text, int32_t flags)
{
    PDF_REQUIRE(glue);
    (void)flags;
    // A negative state refuses every search; 0 is moved on to 1 and a positive state is left as it
    // is.
    if (viewer->fSearchState < 0)
        return kPDF_SearchRefused;
    if (viewer->fSearchState == 0)
        viewer->fSearchState = 1;
    const char* t = text ? text : "";
    // The notice appears only for a new text, while the document is still loading and no search is
    // on. Once fSearching is set below, further searches stay quiet until PDFService_ClearSearch.
    if (!viewer->fFullyLoaded && !viewer->fSearching && std::strcmp(t, viewer->fSearchText) != 0) {
        TKernelText notice{};
        GetGlueText(110, &notice);
        (void)CBrowserWnd_ShowMessage(KernelText_Get(&notice), 0x101);
        // Freed only after the message call, which reads the text through the pointer from
        // KernelText_Get.
        KernelText_Free(&notice);
    }
    viewer->fSearching = 1;
    if (std::strlen(t) > static_cast<size_t>(kPDF_MaxSearchBytes))
        return kPDF_SearchRefused;
    CopyText(viewer->fSearchText, sizeof viewer->fSearchText, t);
    return kPDF_OK;
}

int32_t PDFService_ClearSearch(CBrowserGlue* glue)
{
    PDF_REQUIRE(glue);
    // The search text is kept, so searching for the same text again does not bring up the loading
    // notice.
    viewer->fSearching = 0;
    return kPDF_OK;
}

int32_t PDFService_MediaText(CBrowserGlue* glue, int32_t which, TKernelText* out)
{
    PDF_REQUIRE(glue);
    const char* texts[] = {viewer->fMediaTitle, viewer->fContentType, viewer->fObjectURI};
    // An index outside 0 to 2 answers kPDF_NoPDF here, not kPDF_BadIndex, and leaves `out`
    // untouched.
    if (which < 0 || which > 2)
        return kPDF_NoPDF;
    KernelText_Free(out);
    return KernelText_Set(out, texts[which], static_cast<int32_t>(std::strlen(texts[which]))) ? kPDF_OK : kPDF_NoPDF;
}

// The document keeps its media information (nothing here writes it into the
// extension file): saying so beats a success that changed nothing.
int32_t PDFService_SetMediaText(CBrowserGlue* glue, int32_t which, const char* text)
{
    PDF_REQUIRE(glue);
    (void)viewer;
    (void)which;
    (void)text;
    // Outside edit mode the host hears that reason first, before the general refusal.
    if (!Editing(glue))
        return kPDF_NotEditing;
    return kPDF_NoPDF;
}

int32_t PDFService_GetRedistributionFlag(CBrowserGlue* glue, int32_t* flag)
{
    PDF_REQUIRE(glue);
    // The viewer is asked once and the answer kept in the glue. Later calls return that copy,
    // including a value the host has set, until PDFService_Reset clears fRedistributionAsked.
    if (!glue->fPDF.fRedistributionAsked) {
        glue->fPDF.fRedistribution = viewer->fMayRedistribute ? 1 : 0;
        glue->fPDF.fRedistributionAsked = 1;
    }
    *flag = glue->fPDF.fRedistribution;
    return kPDF_OK;
}

int32_t PDFService_SetRedistributionFlag(CBrowserGlue* glue, int32_t flag)
{
    int32_t cached = 0;
    // The getter does the PDF check and fills the cache, so there is a value to compare with and a
    // later read does not replace the new one with the viewer's.
    const int32_t result = PDFService_GetRedistributionFlag(glue, &cached);
    if (result != kPDF_OK)
        return result;
    if (!Editing(glue))
        return kPDF_NotEditing;
    // Brought to 0 or 1 before the comparison: a flag of 5 over a cached 1 is no change and marks
    // nothing dirty.
    const int32_t value = flag ? 1 : 0;
    if (value != cached) {
        glue->fPDF.fRedistribution = value;
        glue->fPDF.fDataDirty = 1;
        glue->fPDF.fMarksDirty = 1;
    }
    return kPDF_OK;
}

// Packs two flags into one value: bit 0 for data, bit 1 for marks. Changed marks alone give 2, and
// a changed redistribution flag sets both, giving 3.
int32_t PDFService_IsDataDirty(CBrowserGlue* glue, int32_t* flags)
{
    PDF_REQUIRE(glue);
    (void)viewer;
    *flags = (glue->fPDF.fDataDirty & 1) | ((glue->fPDF.fMarksDirty & 1) << 1);
    return kPDF_OK;
}

int32_t PDFService_DocumentPath(CBrowserGlue* glue, TKernelText* out)
{
    PDF_REQUIRE(glue);
    // An empty path is refused before `out` is freed, so the host's old text survives that answer.
    if (!viewer->fPath[0])
        return kPDF_NoPDF;
    KernelText_Free(out);
    return KernelText_Set(out, viewer->fPath, static_cast<int32_t>(std::strlen(viewer->fPath))) ? kPDF_OK : kPDF_NoPDF;
}

// No checksum reaches the host and the marked size is not kept: the
// computation changes nothing, which the host hears as a failure.
int32_t PDFService_CalcChecksum(CBrowserGlue* glue, int32_t flags)
{
    PDF_REQUIRE(glue);
    if (!viewer->fPath[0])
        return kPDF_NoPDF;
    // Only non-zero flags need edit mode.
    if (flags != 0 && !Editing(glue))
        return kPDF_NotEditing;
    return kPDF_NoPDF;
}

int32_t PDFService_Reset(CBrowserGlue* glue)
{
    PDF_REQUIRE(glue);
    (void)viewer;
    // Only the glue's record is reset: the viewer's lists and view, the edit mode and the
    // scrollbar size stay. The next PDF_Check works out fActive afresh.
    glue->fPDF.fActive = 0;
    glue->fPDF.fDataDirty = 0;
    glue->fPDF.fMarksDirty = 0;
    glue->fPDF.fRedistributionAsked = 0;
    return kPDF_OK;
}
