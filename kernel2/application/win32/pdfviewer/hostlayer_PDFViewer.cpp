// Host layer: the viewer table filled from the real PDF viewer.
#include "application/win32/pdfviewer/hostlayer_PDFViewer.h"

#include <cstring>

#include "package/brek2/package/nppdf/tova_pdfutil_brek2.h"
#include "package/brek2/package/nppdf/tova_pdfutil_ddext.h"
#include "package/brek2/package/nppdf/tova_pdfutil_range.h"
#include "package/brek2/package/nppdf/tova_pdfutil_run.h"
#include "package/brek2/package/nppdf/tova_pdfutil_standin.h"
#include "package/brek2/package/nppdf/tova_pdf_download.h"
#include "package/brek2/package/nppdf/tova_pdf_link.h"
#include "package/brek2/package/nppdf/tova_pdfutil_text.h"
#include "package/brek2/package/nppdf/tova_pdfutil_view.h"
#include "tova/libtova/memory/tova_memory.h"
#include "tova/libtova/string/tova_string.h"

namespace tova2 {
namespace {

// The table's layout bits and modes.
constexpr int32_t kHostLayout_Continuous = 0x1;
constexpr int32_t kHostLayout_TwoPages = 0x2;
// The modes exclude one another, while the layout bits above can combine. A viewer with both of
// its flags set reads as 3, and 3 is not a mode that SetLayoutMode accepts.
constexpr int32_t kHostMode_Single = 0;
constexpr int32_t kHostMode_Continuous = 1;
constexpr int32_t kHostMode_Facing = 2;
// Search texts cross in the host's ANSI code page.
constexpr int32_t kHostSearchCharset = 1;

// Entries get the viewer as void*, as the table's signatures demand. The cast checks nothing, so a
// pointer to anything but a TPDFUtil is undefined behaviour.
TPDFUtil* Viewer(void* v) { return static_cast<TPDFUtil*>(v); }

tova_bool IsReady(void* v)
{
    // Two conditions count: the query returns 0 and it sets ready to non-zero. A failed query
    // reads as not ready, whatever it left behind.
    int32_t ready = 0;
    return TPDFUtil_IsReadyForInfo(Viewer(v), &ready) == 0 && ready ? tova_true : tova_false;
}

void RequestReady(void* v) { (void)TPDFUtil_RequestInfo(Viewer(v)); }

int32_t PageCount(void* v) { return TPDFUtil_PageCount(Viewer(v)); }

int32_t CurrentPage(void* v) { return TPDFUtil_CurrentPage(Viewer(v)); }

// The page is 0-based and the viewer's result is dropped, so a caller that must know whether the
// jump took place reads CurrentPage afterwards.
void GoToPage(void* v, int32_t page) { (void)TPDFUtil_JumpToPage(Viewer(v), page); }

// The viewer moves by positive amounts in four named directions, so the sign of each axis picks
// the call: (-20, 40) becomes MoveLeft by 20 and MoveDown by 40. An axis at zero makes no call.
void ScrollBy(void* v, int32_t dx, int32_t dy)
{
    TPDFUtil* viewer = Viewer(v);
    if (dx < 0)
        (void)TPDFUtil_MoveLeft(viewer, -dx);
    else if (dx > 0)
        (void)TPDFUtil_MoveRight(viewer, dx);
    if (dy < 0)
        (void)TPDFUtil_MoveUp(viewer, -dy);
    else if (dy > 0)
        (void)TPDFUtil_MoveDown(viewer, dy);
}

int32_t LayoutFlags(void* v)
{
    // The viewer's bits are mapped one by one, so the table's numbers stay the same if the
    // viewer's flags are ever renumbered.
    const uint32_t flag = Viewer(v)->fFlag;
    return ((flag & TOVA_PDFUTIL_LAYOUT_CONTINUOUS) ? kHostLayout_Continuous : 0) |
           ((flag & TOVA_PDFUTIL_LAYOUT_FACING) ? kHostLayout_TwoPages : 0);
}

// False means that the mode is unknown, and the viewer is then left alone. For the three known
// modes the answer is true whatever the viewer's call returned.
tova_bool SetLayoutMode(void* v, int32_t mode)
{
    TPDFUtil* viewer = Viewer(v);
    switch (mode) {
    case kHostMode_Single:
        (void)TPDFUtil_UseSinglePage(viewer);
        break;
    case kHostMode_Continuous:
        (void)TPDFUtil_UseContinuous(viewer);
        break;
    case kHostMode_Facing:
        (void)TPDFUtil_UseFacing(viewer);
        break;
    default:
        return tova_false;
    }
    return tova_true;
}

int32_t Scale(void* v) { return TPDFUtil_ScalePercent(Viewer(v)); }

// The scale goes on as given; the limits of 10 and 999 belong to the key handling below and are
// not applied on this path.
void SetScale(void* v, int32_t scale) { (void)TPDFUtil_ChangeScale(Viewer(v), scale); }

void SetZoomType(void* v, int32_t type) { (void)TPDFUtil_ChangeZoomType(Viewer(v), type); }

// The angle comes back as the viewer holds it and is not brought into the range 0 to 359 here.
int32_t Rotation(void* v) { return TPDFUtil_Rotation(Viewer(v)); }

void SetRotation(void* v, int32_t rotation) { (void)TPDFUtil_ChangeRotation(Viewer(v), rotation); }

int32_t CanSearch(void* v) { return TPDFUtil_IsReadyForSearch(Viewer(v)); }

tova_bool DocumentComplete(void* v) { return TPDFUtil_IsComplete(Viewer(v)); }

void PrepareSearch(void* v) { (void)TPDFUtil_RequestSearchData(Viewer(v)); }

// The length is the byte count without the NUL, so text has to be non-null and NUL-ended. The
// viewer's 0 for success becomes true.
tova_bool StartSearch(void* v, const char* text, int32_t flags)
{
    return TPDFUtil_StartSearch(Viewer(v), text, int32_t(std::strlen(text)), kHostSearchCharset, uint32_t(flags)) == 0
               ? tova_true
               : tova_false;
}

void ClearSearch(void* v) { TPDFUtil_ClearSearch(Viewer(v)); }

// The table asks one view for both lists; the viewer's mark is the view's
// centre, which is what the table wants for marks.
void CurrentView(void* v, TPDFViewPlace* out)
{
    TPDFUtil* viewer = Viewer(v);
    // The record starts zeroed because the result of the query below is ignored. The mark's page
    // is 1-based and the place's is 0-based, so a view on page 3 comes out as 2.
    TDDExtMarkRecord centre{};
    (void)TPDFUtil_BREK_CurrentMark(viewer, &centre);
    *out = TPDFViewPlace{centre.fPage - 1, centre.fX, centre.fY, TPDFUtil_ScalePercent(viewer), TPDFUtil_Rotation(viewer)};
}

// A change of scale or rotation puts the view's centre in the pending
// position: so they come first, and the place's point waits for the layout.
void ShowView(void* v, const TPDFViewPlace* place)
{
    TPDFUtil* viewer = Viewer(v);
    (void)TPDFUtil_ChangeScale(viewer, place->fScale);
    (void)TPDFUtil_ChangeRotation(viewer, place->fRotation);
    (void)TPDFUtil_JumpToPage(viewer, place->fPage);
    // The page matches the jump above, and the CENTER kind agrees with what CurrentView reads, so
    // a place read there can be handed back here unchanged. The layout is applied last because it
    // is what uses this position.
    TPDFUtil_SetPendingPosition(viewer, place->fPage, TOVA_PDFUTIL_PENDING_CENTER, place->fX, place->fY);
    (void)TPDFUtil_ApplyLayout(viewer);
}

// Bookmarks and marks cross by their numbers (1-based) on both sides.
int32_t BookmarkCount(void* v) { return TPDFUtil_BREK_BookmarksElementLength(Viewer(v)); }

// The table's title is valid until the next read: the host copies it at once.
char gTitle[1024];

tova_bool GetBookmark(void* v, int32_t number, TPDFBookmark* out)
{
    // Zeroed so that the title is nil unless the viewer fills it in.
    TDDExtBookmarkRecord record{};
    if (TPDFUtil_BREK_MakeBookmarkElementInfo(Viewer(v), number, &record) != 0)
        return tova_false;
    // With a null buffer the formatter only gives the length. A bookmark without a title gets -1,
    // which passes the size test below and ends as a null fTitle with a true answer.
    const int32_t length = record.fTitle ? tova_format_string(nullptr, record.fTitle) : -1;
    // The comparison is strict because the closing NUL needs a byte as well: 1023 bytes fit, 1024
    // do not, and then the answer is false.
    const bool fits = length < int32_t(sizeof gTitle);
    // The text is written without its end.
    if (length >= 0 && fits)
        gTitle[tova_format_string(gTitle, record.fTitle)] = '\0';
    *out = TPDFBookmark{record.fNumber, length >= 0 ? gTitle : nullptr, record.fPage, record.fX, record.fY,
                        record.fRate, record.fRotation, record.fOrigin};
    // Tidying releases the title's string, so it has to come after the text has been copied to
    // gTitle.
    TDDExtBookmarkRecord_Tidy(&record);
    return fits ? tova_true : tova_false;
}

// Both sides number the origins alike, 0 the view's centre.
tova_bool InsertBookmark(void* v, const TPDFBookmark* bookmark)
{
    TDDExtBookmarkRecord record{bookmark->fNumber, TString{}, bookmark->fPage,     bookmark->fX,
                                bookmark->fY,      bookmark->fRate, bookmark->fRotation, bookmark->fOrigin};
    // A null title makes no string, and the bookmark goes in untitled. Only a title that was given
    // but could not be made fails, and at that point nothing is held that would need tidying.
    if (bookmark->fTitle && !(record.fTitle = String_NewCS(bookmark->fTitle)))
        return tova_false;
    const int32_t appended = TPDFUtil_BREK_AppendBookmarkElement(Viewer(v), bookmark->fNumber, &record);
    // The title stays this function's to release whether or not the append worked; the viewer does
    // not take the record over.
    TDDExtBookmarkRecord_Tidy(&record);
    return appended == 0 ? tova_true : tova_false;
}

tova_bool DeleteBookmark(void* v, int32_t number)
{
    return TPDFUtil_BREK_RemoveBookmarkElement(Viewer(v), number) == 0 ? tova_true : tova_false;
}

int32_t MarkCount(void* v) { return TPDFUtil_BREK_MarksElementLength(Viewer(v)); }

tova_bool GetMark(void* v, int32_t number, TPDFMark* out)
{
    // Mark records hold numbers only, so unlike bookmark records they need no tidying on any way
    // out. On failure out is left untouched.
    TDDExtMarkRecord record{};
    if (TPDFUtil_BREK_MakeMarkElementInfo(Viewer(v), number, &record) != 0)
        return tova_false;
    *out = TPDFMark{record.fNumber, record.fPage, record.fX, record.fY, record.fClass};
    return tova_true;
}

tova_bool InsertMark(void* v, const TPDFMark* mark)
{
    const TDDExtMarkRecord record{mark->fNumber, mark->fPage, mark->fX, mark->fY, mark->fClass};
    return TPDFUtil_BREK_AppendMarkElement(Viewer(v), mark->fNumber, &record) == 0 ? tova_true : tova_false;
}

tova_bool DeleteMark(void* v, int32_t number)
{
    return TPDFUtil_BREK_RemoveMarkElement(Viewer(v), number) == 0 ? tova_true : tova_false;
}

// Non-zero when redistribution is prohibited; a check that cannot be made
// yet prohibits nothing.
int32_t RedistributionMarker(void* v)
{
    // The answer is 1 only if the query succeeds and clears this flag. A query that fails gives 0
    // whatever it wrote.
    tova_bool allowed = tova_true;
    return TPDFUtil_BREK_GetRedistributionFlag(Viewer(v), &allowed) == 0 && !allowed ? 1 : 0;
}

// -1 when the strings cannot be made.
int32_t Checksum(void*, const char* name, const char* uri, int32_t size)
{
    // The sum depends on the name, the URI and the size alone, so the viewer argument goes unused.
    // Both strings are made before either is tested; one can exist without the other, which is why
    // each is freed under its own test.
    const TString n = String_NewCS(name);
    const TString u = String_NewCS(uri);
    const int32_t sum = n && u ? TPDFUtil_BREK_Checksum(n, u, size) : -1;
    if (n)
        tova_std_vhandle_free(n);
    if (u)
        tova_std_vhandle_free(u);
    return sum;
}

// ---- Media, extension file, documents ------------------------------------------------------

// The texts the table hands out stay valid until the next read of the same
// field: the object URI and the name are read together for the checksum.
constexpr int32_t kTextBytes = 1024;
char gURIText[kTextBytes];
char gNameText[kTextBytes];
char gTypeText[kTextBytes];
// All bookmark titles share this buffer, so reading the title of bookmark 2 overwrites that of
// bookmark 1. A caller that needs both has to copy the first.
char gBookmarkText[kTextBytes];

// Nil for nil or a text that does not fit.
const char* Kept(char* buffer, TString text)
{
    // The first pass measures and the second writes, with the size test between them, so nothing
    // is written past the end. The buffer must hold kTextBytes bytes; the longest text kept is
    // 1023 bytes and its NUL.
    const int32_t length = text ? tova_format_string(nullptr, text) : -1;
    if (length < 0 || length >= kTextBytes)
        return nullptr;
    // The formatter returns the number of bytes written and adds no NUL, so its result is the
    // index for it: for "Guide" it returns 5 and the NUL goes to buffer[5].
    buffer[tova_format_string(buffer, text)] = '\0';
    return buffer;
}

// A media field of the extension data, copied into its buffer.
const char* MediaText(void* v, int32_t field)
{
    TDDExtMediaRecord media{};
    if (TPDFUtil_BREK_MakeMediaElementInfo(Viewer(v), &media) != 0)
        return nullptr;
    // The field picks the string and the buffer together, so a URI and a name read one after the
    // other do not overwrite each other.
    const char* text = field == kPDFExt_ObjectURI ? Kept(gURIText, media.fObjectURI)
                       : field == kPDFExt_Name    ? Kept(gNameText, media.fName)
                                                  : Kept(gTypeText, media.fType);
    // Kept has copied the bytes, so the record's strings can go while text stays valid.
    TDDExtMediaRecord_Tidy(&media);
    return text;
}

// Fields from kPDFExt_Bookmark on stand for bookmark titles in order: kPDFExt_Bookmark itself is
// bookmark 1 and kPDFExt_Bookmark + 1 is bookmark 2.
const char* ExtensionText(void* v, int32_t field)
{
    if (field == kPDFExt_ObjectURI || field == kPDFExt_Name)
        return MediaText(v, field);
    // The remaining numbers below the bookmark range have no text to read here. Without this test
    // the subtraction below would give a bookmark number under 1.
    if (field < kPDFExt_Bookmark)
        return nullptr;
    TDDExtBookmarkRecord record{};
    if (TPDFUtil_BREK_MakeBookmarkElementInfo(Viewer(v), field - kPDFExt_Bookmark + 1, &record) != 0)
        return nullptr;
    const char* text = Kept(gBookmarkText, record.fTitle);
    TDDExtBookmarkRecord_Tidy(&record);
    return text;
}

// -1 matches neither the object URI nor the name, so MediaText falls through to the type.
const char* ContentType(void* v) { return MediaText(v, -1); }

// A bookmark's title changes in place: the bookmarks from it on are taken
// out and appended again in order, so the numbers stay dense.
tova_bool SetBookmarkTitle(TPDFUtil* viewer, int32_t number, TString title)
{
    // This function takes title over: it is either freed here or moved into kept[0], which is
    // tidied at the end. The caller must not use or free it afterwards, whatever the answer.
    const int32_t count = TPDFUtil_BREK_BookmarksElementLength(viewer);
    if (number < 1 || number > count) {
        tova_std_vhandle_free(title);
        return tova_false;
    }
    constexpr int32_t kMostBookmarks = 10;
    TDDExtBookmarkRecord kept[kMostBookmarks] = {};
    int32_t taken = 0;
    // The bookmarks from number to count are count - number + 1, so this lets through ten at most.
    // With three bookmarks and number 2, two are taken; with twelve and number 2 it would be
    // eleven, and nothing is changed.
    bool ok = count - number < kMostBookmarks;
    // All records are read before the first is removed, so a failed read leaves the viewer's list
    // as it was. The index is raised for the failed read too, which puts that record under the
    // tidying below.
    for (int32_t n = number; ok && n <= count; ++n)
        ok = TPDFUtil_BREK_MakeBookmarkElementInfo(viewer, n, &kept[taken++]) == 0;
    if (ok) {
        // The old title is freed by hand, because overwriting its handle would lose it.
        if (kept[0].fTitle)
            tova_std_vhandle_free(kept[0].fTitle);
        kept[0].fTitle = title;
        // The string now belongs to kept[0]. Clearing title keeps the last step from freeing it a
        // second time.
        title = TString{};
        // Going from the last number down, a removal cannot shift a number that is still to be
        // removed.
        for (int32_t n = count; n >= number; --n)
            (void)TPDFUtil_BREK_RemoveBookmarkElement(viewer, n);
        // With number 2 and two records taken, kept[0] goes back as 2 and kept[1] as 3. The append
        // stands before "&& ok", so it still runs after an earlier one failed and the remaining
        // bookmarks are put back.
        for (int32_t i = 0; i < taken; ++i)
            ok = TPDFUtil_BREK_AppendBookmarkElement(viewer, number + i, &kept[i]) == 0 && ok;
    }
    for (int32_t i = 0; i < taken; ++i)
        TDDExtBookmarkRecord_Tidy(&kept[i]);
    // Still set only if the exchange above did not take place.
    if (title)
        tova_std_vhandle_free(title);
    return ok ? tova_true : tova_false;
}

tova_bool SetExtensionText(void* v, int32_t field, const char* text)
{
    // A null text is stored as an empty one.
    const TString s = String_NewCS(text ? text : "");
    if (!s)
        return tova_false;
    TPDFUtil* viewer = Viewer(v);
    // The string goes over to SetBookmarkTitle, which releases it on every path, so this return
    // has to skip the free below.
    if (field >= kPDFExt_Bookmark)
        return SetBookmarkTitle(viewer, field - kPDFExt_Bookmark + 1, s);
    // A document opened without an extension file has no media entry yet.
    const tova_bool set = TPDFUtil_BREK2_SupplementDDExtFile(viewer) != 0 ? tova_false : field == kPDFExt_ObjectURI ? TPDFUtil_BREK_SetObjectURI(viewer, s)
                          : field == kPDFExt_Name    ? TPDFUtil_BREK_SetMediaName(viewer, s)
                                                     : tova_false;
    // For the media fields the string remains this function's own and is freed whether or not it
    // was set.
    tova_std_vhandle_free(s);
    return set;
}

int32_t ExtensionSize(void* v)
{
    TDDExtMediaRecord media{};
    // -1 tells a missing media entry from one whose size is 0.
    if (TPDFUtil_BREK_MakeMediaElementInfo(Viewer(v), &media) != 0)
        return -1;
    const int32_t size = media.fSize;
    TDDExtMediaRecord_Tidy(&media);
    return size;
}

void SetExtensionSize(void* v, int32_t size)
{
    // The media entry must exist before its size can be set. If it cannot be supplied, the size is
    // dropped without a report.
    if (TPDFUtil_BREK2_SupplementDDExtFile(Viewer(v)) == 0)
        (void)TPDFUtil_BREK_SetMediaSize(Viewer(v), size);
}

// The viewer's code is passed on, 0 for success, and no view is preset here;
// LoadExtensionFileForView does both.
int32_t LoadExtensionFile(void* v, const char* path) { return TPDFUtil_BREK_LoadDDExtFile(Viewer(v), path, 0); }

int32_t SaveExtensionFile(void* v, const char* path)
{
    // Whatever non-zero code the viewer gives becomes -1.
    return TPDFUtil_BREK_SaveDDExtFileX(Viewer(v), path, tova_true) == 0 ? 0 : -1;
}

// The content store's URL, the redirected one when there is one.
char gURLText[kTextBytes];
const char* DocumentURL(void* v)
{
    // Neither the store nor the URL strings taken from it are released here; the caller gets a
    // copy in gURLText.
    const TScatterContent* store = Viewer(v)->fScatterContent;
    if (!store)
        return nullptr;
    TFixedString url = TScatterContent_RedirectURL(store);
    if (!url)
        url = TScatterContent_URL(store);
    // Same measuring and limit as in Kept, with the formatter for fixed strings. A URL of 1024
    // bytes or more gives null, not a cut text.
    const int32_t length = url ? tova_format_fixed_string(nullptr, url) : -1;
    if (length < 0 || length >= kTextBytes)
        return nullptr;
    gURLText[tova_format_fixed_string(gURLText, url)] = '\0';
    return gURLText;
}

// The two unnamed numbers are there for the table's signature and are ignored.
void OpenFile(void* v, const char* path, int32_t, int32_t) { (void)TPDFUtil_OpenLocalFile(Viewer(v), path); }

void CloseDocument(void* v) { TPDFUtil_CloseDocument(Viewer(v)); }

// Here 1 is success, unlike the viewer calls above that report success as 0.
tova_bool Reset(void* v) { return TPDFUtil_Restart(Viewer(v)) == 1 ? tova_true : tova_false; }

// The pending-position kind of a bookmark's origin.
int32_t OriginKind(int32_t origin)
{
    switch (origin) {
    case TOVA_DDEXT_ORIGIN_LEFTTOP: return TOVA_PDFUTIL_PENDING_LEFTTOP;
    case TOVA_DDEXT_ORIGIN_RIGHTTOP: return TOVA_PDFUTIL_PENDING_RIGHTTOP;
    case TOVA_DDEXT_ORIGIN_LEFTBOTTOM: return TOVA_PDFUTIL_PENDING_LEFTBOTTOM;
    case TOVA_DDEXT_ORIGIN_RIGHTBOTTOM: return TOVA_PDFUTIL_PENDING_RIGHTBOTTOM;
    // The centre is the fallback, so an origin number outside the four corners is treated as the
    // view's centre too.
    default: return TOVA_PDFUTIL_PENDING_CENTER;
    }
}

// Before the document opens the bookmark's view is preset; it applies when
// the first page is shown.
void JumpBookmark(void* v, int32_t number)
{
    TPDFUtil* viewer = Viewer(v);
    TDDExtBookmarkRecord record{};
    if (TPDFUtil_BREK_MakeBookmarkElementInfo(viewer, number, &record) != 0)
        return;
    // The numbers are copied and the record tidied at once, so the returns below need no clean-up.
    // The title handle in this copy is no longer valid and must not be used.
    const TDDExtBookmarkRecord place = record;
    TDDExtBookmarkRecord_Tidy(&record);
    // Bookmark pages count from 1. A smaller number names no page, and the presets stay as they
    // were.
    if (place.fPage < 1)
        return;
    // The pending page is 0-based: a bookmark on page 3 sets 2. The origin decides which point of
    // the view the coordinates refer to.
    TPDFUtil_SetPendingPosition(viewer, place.fPage - 1, OriginKind(place.fOrigin), place.fX, place.fY);
    TPDFUtil_PresetScale(viewer, place.fRate);
    TPDFUtil_PresetRotation(viewer, place.fRotation);
    TPDFUtil_PresetSinglePage(viewer);
    TPDFUtil_PresetLinkModeOff(viewer);
}

void SetView(void* v, int32_t page, int32_t x, int32_t y, int32_t scale, int32_t rotation, int32_t)
{
    // Unlike a bookmark's, this page is already 0-based, and the point is an offset rather than a
    // corner or centre. The last argument is ignored: the layout preset is single page in every
    // case.
    TPDFUtil* viewer = Viewer(v);
    TPDFUtil_SetPendingPosition(viewer, page, TOVA_PDFUTIL_PENDING_OFFSET, x, y);
    TPDFUtil_PresetScale(viewer, scale);
    TPDFUtil_PresetRotation(viewer, rotation);
    TPDFUtil_PresetSinglePage(viewer);
    TPDFUtil_PresetLinkModeOff(viewer);
}

// Page 0 at offset (0, 0), 100 percent, upright, single page, no link mode.
void DefaultView(void* v) { SetView(v, 0, 0, 0, 100, 0, 0); }

// ---- The host's set-up and answers ---------------------------------------------------------

// The eight limits in the viewer's order: nmax, rmax, pmax, two kept for
// the record, dmax, the kit's cache limit and the confirmation size.
void SetLimits(void* v, const int32_t* limits, int32_t count)
{
    // A short list is refused as a whole, because the call below reads up to limits[7]. Entries
    // past the eighth are ignored.
    if (count < 8)
        return;
    TPDFUtil_SetThresholds(Viewer(v), limits[0], limits[1], limits[2], limits[3], limits[4], limits[5], limits[6],
                           limits[7]);
}

// The creation set-up: the host passes the time slice and the settle delay,
// the render value and the progress map's size; the rest is fixed. The mark
// picture stays the viewer's plain square until the operator layer takes it.
void SetOptions(void* v, int32_t timeSlice, int32_t settleDelay, int32_t renderValue, int32_t progressMap,
                const uint8_t*, int32_t)
{
    TPDFUtil* viewer = Viewer(v);
    // The fixed values set here are checked by the creation-notice test, so a change to one of
    // them has to be made there too.
    TPDFUtil_EnableAbortAction(viewer);
    TPDFUtil_SetPixelType(viewer, 1);
    TPDFUtil_SetMargin(viewer, 0);
    TPDFUtil_EnableRangeRequests(viewer);
    TPDFUtil_SetTimeSlice(viewer, timeSlice);
    TPDFUtil_SetSettleDelay(viewer, settleDelay);
    TPDFUtil_SetRenderFlag(viewer);
    TPDFUtil_SetRenderValue(viewer, renderValue);
    TPDFUtil_SetProgressMapSize(viewer, progressMap);
}

void OpenPath(void* v, const char* path) { (void)TPDFUtil_OpenLocalFile(Viewer(v), path); }

// A loaded extension file presets the view of its first bookmark, or, with
// none, the page last shown at the default view.
int32_t LoadExtensionFileForView(void* v, const char* path)
{
    TPDFUtil* viewer = Viewer(v);
    const int32_t loaded = TPDFUtil_BREK_LoadDDExtFile(viewer, path, 0);
    // A file that does not load leaves the presets alone, and the viewer's code goes back to the
    // host.
    if (loaded != 0)
        return loaded;
    if (TPDFUtil_BREK_BookmarksElementLength(viewer) >= 1) {
        // The 0 that follows says that the file was loaded, not that a view was preset:
        // JumpBookmark sets nothing for a bookmark whose page is below 1.
        JumpBookmark(v, 1);
        return 0;
    }
    (void)TPDFUtil_BREK_RestoreLastDisplay(viewer);
    // The page restored above has to be saved here, because DefaultView overwrites the pending
    // page with 0. With 4 as the last page, fPendingPage goes 4, 0 and back to 4.
    const int32_t page = viewer->fPendingPage;
    DefaultView(v);
    TPDFUtil_SetPendingPosition(viewer, page, TOVA_PDFUTIL_PENDING_OFFSET, 0, 0);
    return 0;
}

void SetPassword(void* v, const char* password, int32_t length)
{
    (void)TPDFUtil_SetPassword(Viewer(v), password, length);
}

void CancelOpen(void* v) { TPDFUtil_GiveUpPassword(Viewer(v)); }

void ContentLengthAnswer(void* v, tova_bool yes) { TPDFUtil_AnswerContentLength(Viewer(v), yes); }

void InhibitNetwork(void* v) { TPDFUtil_InhibitNetwork(Viewer(v)); }

void PermitPurge(void* v) { TPDFUtil_PermitPurge(Viewer(v)); }

void LinkModeNavigate(void* v) { (void)TPDFUtil_LinkModeNavigate(Viewer(v)); }

// One function serves two entries of kHostOps: the start and the resumption after the splash.
void Schedule(void* v) { TPDFUtil_Schedule(Viewer(v)); }

tova_bool MaySave(void* v) { return TPDFUtil_CanDownloadToFile(Viewer(v)); }

int32_t Save(void* v, const char* path) { return TPDFUtil_DownloadToFile(Viewer(v), path); }

// The file name the server's responses gave, nil when none did.
char gServerName[kTextBytes];
const char* ServerName(void* v) { return Kept(gServerName, Viewer(v)->fBREK.fDispositionName); }

// Several entries run a function of another name, such as fContinueDrawing with InhibitNetwork and
// fRestartProgress with PermitPurge. The extension file is loaded by the variant that presets the
// view, whereas the viewer table gets the plain one. Designated initialisers must keep the order
// in which the struct declares its members.
constexpr TPDFViewerHost kHostOps = {
    .fSetLimits = SetLimits,
    .fSetOptions = SetOptions,
    .fOpenPath = OpenPath,
    .fLoadExtensionFile = LoadExtensionFileForView,
    .fDefaultView = DefaultView,
    .fSetPassword = SetPassword,
    .fCancelOpen = CancelOpen,
    .fContentLengthAnswer = ContentLengthAnswer,
    .fContinueDrawing = InhibitNetwork,
    .fRestartProgress = PermitPurge,
    .fFinishPageChange = LinkModeNavigate,
    .fMaySave = MaySave,
    .fSave = Save,
    .fLocation = DocumentURL,
    .fServerName = ServerName,
    .fStart = Schedule,
    .fResumeAfterSplash = Schedule,
};

}  // namespace

void PDFViewer_FillTable(TPDFFilesViewer* table, TPDFUtil* viewer)
{
    if (!table)
        return;
    // One switch decides every entry below: with a nil viewer they all become null, which is how
    // callers see that no viewer is there. A new entry needs the same test, or it would outlive
    // the viewer.
    const bool on = viewer != nullptr;
    table->fViewer = viewer;
    table->fIsReady = on ? IsReady : nullptr;
    table->fRequestReady = on ? RequestReady : nullptr;
    table->fPageCount = on ? PageCount : nullptr;
    table->fCurrentPage = on ? CurrentPage : nullptr;
    table->fGoToPage = on ? GoToPage : nullptr;
    table->fScrollBy = on ? ScrollBy : nullptr;
    table->fLayoutFlags = on ? LayoutFlags : nullptr;
    table->fSetLayoutMode = on ? SetLayoutMode : nullptr;
    table->fScale = on ? Scale : nullptr;
    table->fSetScale = on ? SetScale : nullptr;
    table->fSetZoomType = on ? SetZoomType : nullptr;
    table->fRotation = on ? Rotation : nullptr;
    table->fSetRotation = on ? SetRotation : nullptr;
    table->fCanSearch = on ? CanSearch : nullptr;
    table->fDocumentComplete = on ? DocumentComplete : nullptr;
    table->fPrepareSearch = on ? PrepareSearch : nullptr;
    table->fStartSearch = on ? StartSearch : nullptr;
    table->fClearSearch = on ? ClearSearch : nullptr;
    table->fBookmarkCount = on ? BookmarkCount : nullptr;
    table->fGetBookmark = on ? GetBookmark : nullptr;
    table->fInsertBookmark = on ? InsertBookmark : nullptr;
    table->fDeleteBookmark = on ? DeleteBookmark : nullptr;
    table->fCurrentView = on ? CurrentView : nullptr;
    table->fShowView = on ? ShowView : nullptr;
    table->fMarkCount = on ? MarkCount : nullptr;
    table->fGetMark = on ? GetMark : nullptr;
    table->fInsertMark = on ? InsertMark : nullptr;
    table->fDeleteMark = on ? DeleteMark : nullptr;
    table->fRedistributionMarker = on ? RedistributionMarker : nullptr;
    table->fChecksum = on ? Checksum : nullptr;
    table->fContentType = on ? ContentType : nullptr;
    table->fExtensionText = on ? ExtensionText : nullptr;
    table->fSetExtensionText = on ? SetExtensionText : nullptr;
    table->fExtensionSize = on ? ExtensionSize : nullptr;
    table->fSetExtensionSize = on ? SetExtensionSize : nullptr;
    table->fLoadExtensionFile = on ? LoadExtensionFile : nullptr;
    table->fSaveExtensionFile = on ? SaveExtensionFile : nullptr;
    table->fDocumentURL = on ? DocumentURL : nullptr;
    table->fOpenFile = on ? OpenFile : nullptr;
    table->fCloseDocument = on ? CloseDocument : nullptr;
    table->fReset = on ? Reset : nullptr;
    table->fJumpBookmark = on ? JumpBookmark : nullptr;
    table->fSetView = on ? SetView : nullptr;
    table->fDefaultView = on ? DefaultView : nullptr;
}

void PDFViewer_BindTable(TPDFFilesViewer* table)
{
    // The lambda captures nothing, so it can be passed as a plain function pointer, and the table
    // reaches it as an argument. A nil viewer passes through the cast as nil and empties the
    // table.
    PDFHost_SetViewerTable(table, [](TPDFFilesViewer* t, void* viewer) {
        PDFViewer_FillTable(t, static_cast<TPDFUtil*>(viewer));
    });
}

}  // namespace tova2

namespace tova2 {

// The operations are one constant with static storage, so the pointer stays valid for the whole
// run and is not to be freed.
const TPDFViewerHost* PDFViewer_HostOps() { return &kHostOps; }

}  // namespace tova2

namespace tova2 {
namespace {

// Windows virtual-key codes of the handset keys.
enum : uint32_t {
    // The switch in PDFViewer_HandleKey also uses bare codes. In the Windows numbering 49 to 57
    // are the digits 1 to 9 and 97 to 105 the same digits on the number pad, which is why they
    // appear in pairs 48 apart.
    kVK_Return = 13,
    kVK_Prior = 33,
    kVK_Next = 34,
    kVK_End = 35,
    kVK_Home = 36,
    kVK_Left = 37,
    kVK_Up = 38,
    kVK_Right = 39,
    kVK_Down = 40,
    kVK_Star = 42,
    kVK_F = 70,
    kVK_Plus = 107,
};
constexpr int32_t kKeyScroll = 100;
constexpr int32_t kKeyZoomStep = 10;
constexpr int32_t kKeyZoomMin = 10;
constexpr int32_t kKeyZoomMax = 999;
constexpr int32_t kZoomType_Width = 3;
constexpr int32_t kZoomType_Page = 1;
// The selection steps of link mode: back (TOVA_PDFLINK_PREVIOUS) and on.
constexpr int32_t kLinkNext = 3;

// In continuous layout a key that moved the page shown goes back to it.
void JumpBack(TPDFUtil* viewer, int32_t before)
{
    // Comparing first saves a jump when the page did not change. In the other layouts nothing is
    // done.
    if ((viewer->fFlag & TOVA_PDFUTIL_LAYOUT_CONTINUOUS) && TPDFUtil_CurrentPage(viewer) != before)
        (void)TPDFUtil_JumpToPage(viewer, before);
}

void ZoomType(TPDFUtil* viewer, int32_t type, int32_t before)
{
    (void)TPDFUtil_ChangeZoomType(viewer, type);
    // The viewer works out the scale for the zoom type, so it can only be limited afterwards: 7
    // percent becomes 10 and 1200 becomes 999. The jump that follows is made in every layout,
    // unlike the one in JumpBack.
    const int32_t scale = TPDFUtil_ScalePercent(viewer);
    if (scale < kKeyZoomMin)
        (void)TPDFUtil_ChangeScale(viewer, kKeyZoomMin);
    else if (scale > kKeyZoomMax)
        (void)TPDFUtil_ChangeScale(viewer, kKeyZoomMax);
    (void)TPDFUtil_JumpToPage(viewer, before);
}

void Layout(TPDFUtil* viewer, bool facing, int32_t before)
{
    (void)(facing ? TPDFUtil_UseFacing(viewer) : TPDFUtil_UseSinglePage(viewer));
    // The jump has to come last, so that the page is looked up in the new layout.
    TPDFUtil_UpdateWindow(viewer);
    (void)TPDFUtil_JumpToPage(viewer, before);
}

int32_t LinkModeKey(TPDFUtil* viewer, uint32_t key)
{
    // Enter counts as handled even with no link at the focus, so the owner callback still runs.
    if (key == kVK_Return) {
        if (TPDFUtil_HasLinkAtFocus(viewer))
            (void)TPDFUtil_FollowSelectedLink(viewer);
        return kPDFKey_Handled;
    }
    if (key != kVK_Up && key != kVK_Down)
        return kPDFKey_Ignored;
    tova_bool previous = tova_false, next = tova_false;
    // The limits tell whether there is a link to go to on either side. At an end the selection
    // stays, yet the key is handled all the same.
    TPDFUtil_LinkMoveLimits(viewer, &previous, &next);
    if (key == kVK_Up ? previous : next)
        TPDFUtil_MoveLinkSelection(viewer, key == kVK_Up ? TOVA_PDFLINK_PREVIOUS : kLinkNext);
    return kPDFKey_Handled;
}

}  // namespace

// The order of the steps matters. Ctrl+F goes back to the host before any mode sees it; shifted
// keys are then translated, so that link mode and the switch work on the same codes; link mode,
// when on, keeps every remaining key from the switch. The owner may be null and runs at most once,
// for handled keys only.
int32_t PDFViewer_HandleKey(TPDFUtil* viewer, uint32_t key, tova_bool shift, tova_bool control,
                            void (*owner)(void* user), void* user)
{
    if (!viewer)
        return kPDFKey_Ignored;
    if (control && key == kVK_F)
        return kPDFKey_HostCallback;
    // The handset's '#', '*' and '+' sit on shifted desktop keys.
    if (shift)
        key = key == 51 ? kVK_End : key == 186 ? kVK_Star : key == 187 ? kVK_Plus : key;
    if (TPDFUtil_IsLinkMode(viewer)) {
        const int32_t handled = LinkModeKey(viewer, key);
        if (handled == kPDFKey_Handled && owner)
            owner(user);
        return handled;
    }
    // Taken before the key acts, as the page that the zoom, layout and rotation keys return to.
    const int32_t before = TPDFUtil_CurrentPage(viewer);
    bool ownerCalled = false;
    switch (key) {
    case kVK_Prior:
    case 52:
    case 100: (void)TPDFUtil_GoRelative(viewer, -1); break;
    // In facing layout a step can leave the current page unchanged although one page remains.
    // Single page is then set for one step and facing put back: of three pages with page 1
    // current, the first step stays on 1 and the second reaches 2.
    case kVK_Next:
    case 54:
    case 102:
        (void)TPDFUtil_GoRelative(viewer, 1);
        // A facing pair at the end steps on by a single page.
        if ((viewer->fFlag & TOVA_PDFUTIL_LAYOUT_FACING) && TPDFUtil_CurrentPage(viewer) == before) {
            (void)TPDFUtil_UseSinglePage(viewer);
            (void)TPDFUtil_GoRelative(viewer, 1);
            (void)TPDFUtil_UseFacing(viewer);
        }
        break;
    case kVK_Home: (void)TPDFUtil_GoFirstPage(viewer); break;
    case kVK_End: (void)TPDFUtil_GoLastPage(viewer); break;
    case kVK_Left: (void)TPDFUtil_MoveLeft(viewer, kKeyScroll); break;
    case kVK_Up: (void)TPDFUtil_MoveUp(viewer, kKeyScroll); break;
    case kVK_Right: (void)TPDFUtil_MoveRight(viewer, kKeyScroll); break;
    case kVK_Down: (void)TPDFUtil_MoveDown(viewer, kKeyScroll); break;
    case 49:
    case 97:
    case 109:
    case 189: {
        // Below 20 the scale goes straight to 10, so a step cannot end under the minimum: 25 gives
        // 15, 19 gives 10.
        const int32_t scale = TPDFUtil_ScalePercent(viewer);
        (void)TPDFUtil_ChangeScale(viewer, scale < 2 * kKeyZoomStep ? kKeyZoomMin : scale - kKeyZoomStep);
        JumpBack(viewer, before);
        break;
    }
    // 51 gets here without Shift only; with Shift it was turned into kVK_End above and goes to the
    // last page.
    case 51:
    case 99:
    case kVK_Plus: {
        // The step is added first and limited after: 995 becomes 1005 and is set as 999.
        const int32_t scale = TPDFUtil_ScalePercent(viewer) + kKeyZoomStep;
        (void)TPDFUtil_ChangeScale(viewer, scale > kKeyZoomMax ? kKeyZoomMax : scale);
        JumpBack(viewer, before);
        break;
    }
    case 50:
    case 98: ZoomType(viewer, kZoomType_Width, before); break;
    case 53:
    case 101: ZoomType(viewer, kZoomType_Page, before); break;
    case 55:
    case 103: Layout(viewer, false, before); break;
    case 57:
    case 105: Layout(viewer, true, before); break;
    case kVK_Star:
    case 65:
    case 106:
        (void)TPDFUtil_RotateBy(viewer, 90);
        JumpBack(viewer, before);
        break;
    case 111:
    case 191:
        (void)TPDFUtil_RotateBy(viewer, -90);
        if (owner)
            owner(user);
        // Keeps the common call at the end from running the owner a second time; here it had to
        // run between the rotation and the jump back.
        ownerCalled = true;
        JumpBack(viewer, before);
        break;
    // Leaves without running the owner, since nothing changed.
    default: return kPDFKey_Ignored;
    }
    if (owner && !ownerCalled)
        owner(user);
    return kPDFKey_Handled;
}

}  // namespace tova2
