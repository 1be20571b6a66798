// The BREK08-2nd handsets' keys on a shown document: a fixed table that
// tries the viewer's commands out, each printing what it found to the debug
// output for whoever drives the simulator's viewer by hand.
#include <cstdio>

#include "tova/libtova/string/tova_string.h"
#include "tova/libwww/nsplugin/tova_nsplugin_funcs.h"
#include "tova/noredist/pdf/nppdf/tova_ddext.h"
#include "tova/noredist/pdf/nppdf/tova_pdf_brek.h"
#include "tova/noredist/pdf/nppdf/tova_pdfplugin.h"

namespace {

// Handed to all four scroll calls, so the B, F, N and P keys move the view by the same amount.
constexpr int32_t kStep = 100;
constexpr int32_t kTurn = 90;
// Serves as both threshold and divisor in Zoomed, so the two formulas meet: at scale 20 the step
// is 20 / 20 = 1, the same as below it. Changing it moves both.
constexpr int32_t kFineScaleLimit = 20;
// Flag 0x10 of a search: the visible pages only.
constexpr int32_t kSearchVisiblePages = 0x10;
constexpr int32_t kUnicodeText = 1;

constexpr char kExtensionSample[] = "c:\\sample.ddf";
constexpr char kExtensionOutput[] = "C:\\output.ddf";
constexpr char kDocumentOutput[] = "C:\\output.pdf";
constexpr char kDocumentFile[] = "pdf.dat";
constexpr char kOpenSeparator = '\\';

// Text and glue modes, which the T key can set, do not count as selecting a link; in those modes N
// and P do nothing at all.
bool InLinkSelection(const TPDFUtil* viewer)
{
    return viewer->fLinkMode == TOVA_PDFLINKMODE_SELECT || viewer->fLinkMode == TOVA_PDFLINKMODE_TRACK;
}

// Small steps while the scale is small, a twentieth of it above.
int32_t Zoomed(int32_t scale, int32_t sign)
{
    // The integer division drops the rest, so 100 goes to 105 and 105 back to 100, but 119 goes up
    // by 5 to 124 and 124 comes down by 6 to 118. Zooming in and out again need not restore the
    // scale.
    return scale < kFineScaleLimit ? scale + sign : scale + sign * (scale / kFineScaleLimit);
}

void PrintPageInfo(TPDFUtil* viewer)
{
    // The page number is printed as the viewer counts it, with nothing added. The second height
    // covers all pages together.
    const int32_t page = TPDFUtil_MostVisiblePage(viewer);
    int32_t size[2] = {0, 0};
    TPDFUtil_PageSize(viewer, page, 0, size);
    tovaDebugPrintfPeer("page = (%d/%d), height = (%d, %d)\n", int(page), int(TPDFUtil_NumPages(viewer)),
                        int(size[1]), int(TPDFUtil_TotalPageExtent(viewer)));
}

void PrintDocumentInfo(TPDFUtil* viewer)
{
    tovaDebugPrintfPeer("filesize = %d\n", int(TPDFUtil_ContentLength(viewer)));
    static constexpr const char* kKeys[] = {"Title",   "Author",   "Subject",      "Keywords",
                                            "Creator", "Producer", "CreationDate", "ModDate"};
    for (const char* key : kKeys) {
        TString value{};
        int32_t charset = 0;
        // A key that gives no value is skipped without a line. A value that was returned belongs
        // to this loop, which unlocks it after printing and then frees it.
        if (TPDFUtil_DocInfoString(viewer, key, kUnicodeText, &value, &charset) != TOVA_E_OK || !value) continue;
        tovaDebugPrintfPeer("%s: %s\n", key, static_cast<const char*>(tova_std_vhandle_lock(value)));
        tova_std_vhandle_unlock(value);
        tova_std_vhandle_free(value);
    }
}

// Leaves the handle locked, so each call needs an Unlock of the same handle once the pointer is
// done with. A nil handle gives an empty text, which keeps %s supplied with a valid pointer.
const char* Text(TString s) { return s ? static_cast<const char*>(tova_std_vhandle_lock(s)) : ""; }
void Unlock(TString s)
{
    if (s) tova_std_vhandle_unlock(s);
}

void PrintMediaInfo(TDDExtFile* file)
{
    // The three texts are raw pointers into locked handles and must stay locked until the print
    // returns. The record itself stays the caller's to tidy.
    tovaDebugPrintfPeer("%s %s %d %s %d %d %d\n", Text(file->fName), Text(file->fObjectURI), int(file->fSize),
                        Text(file->fType), int(file->fComplete), int(file->fChecksum), int(file->fLastPage));
    Unlock(file->fName);
    Unlock(file->fObjectURI);
    Unlock(file->fType);
}

// The media information of another extension file, read apart from the
// viewer's own.
void PrintFileMediaInfo(const char* file_name)
{
    TDDExtTree tree{};
    if (!TDDExtTree_Initialize(&tree)) return;
    tova_bool position_invalid = tova_false;
    // Zeroed before the load, because TDDExtFile_Tidy below also runs when the load fails and the
    // handlers have not filled anything in.
    TDDExtFile file{};
    if (TDDExtTree_LoadFile(&tree, file_name, tova_true, &position_invalid) == TOVA_E_OK &&
        TDDExtFile_RunHandlers(&file, &tree, TDDExtTree_Media(&tree), nullptr) == TOVA_E_OK)
        PrintMediaInfo(&file);
    TDDExtFile_Tidy(&file);
    TDDExtTree_Finalize(&tree);
}

// Direction 1 comes from the N key and 0 from P. The result of the move is dropped, so the two
// link values are printed even when the selection stayed where it was.
void MoveLinkSelection(TPDFUtil* viewer, int32_t direction)
{
    (void)TPDFUtil_Navigate(viewer, direction);
    int32_t before = 0, after = 0;
    TPDFUtil_SelectableLinksExist(viewer, &before, &after);
    tovaDebugPrintfPeer("prev = %d, next = %d\n", int(before), int(after));
}

}  // namespace

void TPDFPlugin_BREK2_HandleKey(TPDFUtil* viewer, NPP npp, int32_t code)
{
    if (!viewer || code < 10 || code > 122) return;
    // Digits jump in tens: '0' asks for page 0, the first, and '3' for page 30. Whether the
    // document has such a page is left to TPDFUtil_GoToPage.
    if (code >= '0' && code <= '9') {
        (void)TPDFUtil_GoToPage(viewer, 10 * (code - '0'));
        return;
    }
    // E, G, J, K, M, Q, U, X and Y act in upper case alone; their lower-case codes fall through to
    // the default and do nothing.
    switch (code) {
    case 10:
    case 13:
        if (InLinkSelection(viewer)) (void)TPDFUtil_FollowSelectedLink(viewer);
        break;
    case 'A':
    case 'a':
        (void)TPDFUtil_GoFirstPage(viewer);
        break;
    case 'B':
    case 'b':
        (void)TPDFUtil_ScrollLeft(viewer, kStep);
        break;
    case 'C':
    case 'c':
        PrintPageInfo(viewer);
        TPDFUtil_InvalidateWindow(viewer);
        break;
    case 'D':
    case 'd':
        // Without a positive answer to the redraw request neither file is opened and nothing is
        // printed. The extension file is loaded ahead of the document.
        if (TPDFUtil_RequestRedraw(viewer) > 0) {
            (void)TPDFUtil_BREK_LoadDDExtFile(viewer, kExtensionSample);
            const int32_t opened = TPDFUtil_OpenLocalFile(viewer, kDocumentFile);
            tovaDebugPrintfPeer("input file = %s, err = %d\n", kDocumentFile, int(opened));
        }
        break;
    case 'E':
        PrintDocumentInfo(viewer);
        break;
    case 'F':
    case 'f':
        (void)TPDFUtil_ScrollRight(viewer, kStep);
        break;
    case 'G':
        (void)TPDFUtil_BREK_GoBookmark(viewer, 1);
        break;
    case 'H':
    case 'h':
        (void)TPDFUtil_SetZoomType(viewer, 2);
        break;
    case 'I':
    case 'i':
        (void)TPDFUtil_SetScale(viewer, Zoomed(TPDFUtil_Scale(viewer), 1));
        break;
    case 'O':
    case 'o':
        (void)TPDFUtil_SetScale(viewer, Zoomed(TPDFUtil_Scale(viewer), -1));
        break;
    case 'J':
        TPDFUtil_Abort(viewer);
        break;
    case 'K': {
        (void)TPDFUtil_RequestRedraw(viewer);
        if (TPDFUtil_BREK_OpenDocByFilename(viewer, kDocumentOutput, kOpenSeparator, tova_true) == TOVA_E_OK)
            tovaDebugPrintfPeer("OpenDocByFilename: success\n");
        TDDExtFile file{};
        if (TPDFUtil_BREK_MakeMediaElementInfo(viewer, &file) == TOVA_E_OK)
            PrintMediaInfo(&file);
        else
            tovaDebugPrintfPeer("MakeMediaElementInfo: false\n");
        // Tidied on both outcomes, so a record that was filled in part before a failure is
        // released too.
        TDDExtFile_Tidy(&file);
        break;
    }
    case 'L':
    case 'l':
        if (InLinkSelection(viewer)) {
            (void)TPDFUtil_SetNormalMode(viewer);
        } else {
            (void)TPDFUtil_SetLinkSelectMode(viewer);
            tovaDebugPrintfPeer("visible link = %d\n", int(TPDFUtil_LinkExistsInAperture(viewer)));
        }
        break;
    case 'M':
        if (npp) (void)TNSPlugin_BrowserFuncs()->geturl(npp, "about:blank", nullptr);
        break;
    case 'N':
    case 'n':
        if (InLinkSelection(viewer))
            MoveLinkSelection(viewer, 1);
        else if (viewer->fLinkMode == TOVA_PDFLINKMODE_NORMAL)
            (void)TPDFUtil_ScrollDown(viewer, kStep);
        break;
    case 'P':
    case 'p':
        if (InLinkSelection(viewer))
            MoveLinkSelection(viewer, 0);
        else if (viewer->fLinkMode == TOVA_PDFLINKMODE_NORMAL)
            (void)TPDFUtil_ScrollUp(viewer, kStep);
        break;
    case 'Q':
        // An answer other than success, a pending one included, gives up the shown document: the
        // restart replaces the glue handle and keeps the settings. It calls the default restart
        // directly, not the viewer's fRestartProc.
        if (TPDFUtil_WantReadyForSearch(viewer) == TOVA_E_OK) {
            const int32_t started = TPDFUtil_Search(viewer, "?", 1, kUnicodeText, kSearchVisiblePages);
            tovaDebugPrintfPeer(started == TOVA_E_OK ? "start search\n" : "fail to search\n");
        } else {
            (void)TPDFUtil_DefaultRestart(viewer);
        }
        break;
    case 'R':
    case 'r':
        TPDFUtil_RotateBy(viewer, kTurn);
        break;
    case 'T':
    case 't': {
        // Goes round normal, text, glue and back to normal. A viewer that is selecting links also
        // lands in normal mode.
        const int32_t mode = viewer->fLinkMode;
        (void)TPDFUtil_SetLinkMode(viewer, mode == TOVA_PDFLINKMODE_NORMAL  ? TOVA_PDFLINKMODE_TEXT
                                           : mode == TOVA_PDFLINKMODE_TEXT ? TOVA_PDFLINKMODE_GLUE3
                                                                           : TOVA_PDFLINKMODE_NORMAL);
        break;
    }
    case 'U':
        (void)TPDFUtil_BREK_MergeDDExtFile(viewer, kExtensionOutput);
        break;
    case 'W':
    case 'w':
        (void)TPDFUtil_SetZoomType(viewer, 1);
        break;
    case 'X':
        // Continuous pages are the joiner's layout 3, whether from single
        // or facing pages.
        if (viewer->fFlag & TOVA_PDFUTIL_LAYOUT_COLUMN)
            (void)TPDFUtil_SetSinglePageLayout(viewer);
        else
            (void)TPDFUtil_SetColumnLayout(viewer);
        break;
    case 'Y':
        // Reads the same file name that the U key hands to the merge, so Y after U shows the media
        // information of that file.
        PrintFileMediaInfo(kExtensionOutput);
        break;
    case 'Z':
    case 'z':
        (void)TPDFUtil_GoLastPage(viewer);
        break;
    default:
        break;
    }
}
