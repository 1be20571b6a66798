// PDF kit: the page view, which lays pages out, keeps the aperture, zoom, links and text, and draws.
//
// MuPDF draws single pages; the multi-page layouts, the aperture, the zoom fits
// and steps, quarter turns, edge turns, link navigation, text positions and
// search are this module's own. Moves that the host asks for are queued and
// carried out by the view's task during the kit's time slices.
#pragma once

#include "outside/pdfkit/pdfkit.h"

// Saturating conversions of the engine's reals: a damaged document can give
// coordinates that are NaN or far beyond any integer (NaN becomes 0).
int64_t Kit_ToInt64(double value);
int32_t Kit_ToInt32(double value);
inline int32_t Kit_ToFixed(double value) {
    return Kit_ToInt32(value * 65536.0);
}

struct KitRect64 {
    int64_t x0, y0, x1, y1;
};

struct KitTextPos {
    int32_t fPage;
    int32_t fIndex;
};

// A page's characters in reading order, each line ended by a blank, with
// their boxes in the page's view space (origin top-left, y down).
struct KitPageText {
    int32_t fPage;  // -1: none
    int32_t fCount;
    int32_t* fChars;
    fz_rect* fBoxes;
};
// Reads the page's text; raises the engine's errors (try-later among them).
void Kit_LoadPageText(fz_context* ctx, fz_document* doc, int32_t page, KitPageText* out);
void Kit_DropPageText(fz_context* ctx, KitPageText* text);

// What the page view tells its client (the glue's view).
struct KitPageViewClient {
    void* fUser;
    void (*fDrawingStarted)(void* user);
    void (*fDrawingFinished)(void* user);
    void (*fGeometryChanged)(void* user, const KitRect64* extent, const KitRect64* aperture);
    void (*fZoomChanged)(void* user, int32_t page, int32_t scale_fixed);
    void (*fDestinationReached)(void* user);
    void (*fLinksInApertureChanged)(void* user);
    void (*fLinkSelectionChanged)(void* user);
    void (*fReportError)(void* user, int32_t report, const char* domain, int32_t code);
    // A link or outline action that leaves the document: a URI, or another file.
    void (*fFollowURI)(void* user, const char* uri);
    void (*fFollowRemote)(void* user);
};

enum : int32_t { KIT_ZOOM_FIXED = 0, KIT_ZOOM_FIT_WIDTH = 1, KIT_ZOOM_FIT_HEIGHT = 2, KIT_ZOOM_FIT_PAGE = 3 };
enum : int32_t { KIT_PLACE_TOP_LEFT = 0, KIT_PLACE_TOP_RIGHT = 1, KIT_PLACE_BOTTOM_LEFT = 2, KIT_PLACE_BOTTOM_RIGHT = 3, KIT_PLACE_CENTRE = 4 };
constexpr double kKitMinScale = 0.08;
constexpr double kKitMaxScale = 10.0;

struct KitPageView;

KitPageView* KitPageView_New(KitContext* kit, fz_document* doc, const KitPageViewClient* client, int32_t width, int32_t height);
void KitPageView_Delete(KitPageView* view);

// Geometry and settings.
void KitPageView_SetDeviceSize(KitPageView* view, int32_t width, int32_t height);
int32_t KitPageView_PageCount(const KitPageView* view);
int32_t KitPageView_CurrentPage(KitPageView* view);
int32_t KitPageView_FirstVisiblePage(KitPageView* view);
int32_t KitPageView_LastVisiblePage(KitPageView* view);
bool KitPageView_WindowInDocument(const KitPageView* view);
bool KitPageView_PageInWindow(const KitPageView* view, int32_t page);
void KitPageView_SetCurrentPage(KitPageView* view, int32_t page);
void KitPageView_SetLayoutMode(KitPageView* view, int32_t mode);
void KitPageView_SetZoom(KitPageView* view, int32_t zoom_type, int32_t scale_fixed);
double KitPageView_Scale(const KitPageView* view);
bool KitPageView_ZoomStep(KitPageView* view, bool in);
void KitPageView_QuarterTurn(KitPageView* view, bool forward);
void KitPageView_HoldNotices(KitPageView* view, bool hold);
void KitPageView_SetDrawingOption(KitPageView* view, int32_t option);

// Aperture and extent in page-view space.
KitRect64 KitPageView_Aperture(KitPageView* view);
KitRect64 KitPageView_Extent(KitPageView* view);
void KitPageView_MoveAperture(KitPageView* view, int64_t x, int64_t y);
void KitPageView_Scroll(KitPageView* view, int64_t dx, int64_t dy, bool turn_pages);
bool KitPageView_CanMove(KitPageView* view, int32_t which);  // 0 first, 1 previous, 2 next, 3 last
void KitPageView_Move(KitPageView* view, int32_t which);

// Mapping; false when the page cannot be laid out.
bool KitPageView_PageRect(KitPageView* view, int32_t page, KitRect64* out);
bool KitPageView_FindPage(KitPageView* view, int64_t x, int64_t y, int32_t* page, fz_point* point);
bool KitPageView_PageToView(KitPageView* view, int32_t page, fz_point point, int64_t* x, int64_t* y);
fz_rect KitPageView_PageBox(KitPageView* view, int32_t page);  // the page's own box, or 612 x 792
// The page's matrix from its PDF space (origin bottom-left, y up) to the
// space the page view works in (origin top-left, y down); identity when the
// page cannot be read.
fz_matrix KitPageView_PdfMatrix(KitPageView* view, int32_t page);
void KitPageView_ScrollToPagePoint(KitPageView* view, int32_t page, fz_point point, int32_t placement);
bool KitPageView_ScrollToPageRect(KitPageView* view, int32_t page, fz_rect rect);

// Drawing.
void KitPageView_Invalidate(KitPageView* view);
fz_pixmap* KitPageView_Buffer(KitPageView* view);  // device-sized, RGB; null before the first draw
bool KitPageView_BufferComplete(const KitPageView* view);

// Links, pointer and queued moves.
enum KitAction : int32_t {
    KIT_ACTION_NAVIGATE_UP,
    KIT_ACTION_NAVIGATE_DOWN,
    KIT_ACTION_NAVIGATE_LEFT,
    KIT_ACTION_NAVIGATE_RIGHT,
    KIT_ACTION_LINK_MODE,
    KIT_ACTION_SELECT_LINK_AT,
    KIT_ACTION_FOLLOW_LINK,
    KIT_ACTION_PRESS,
    KIT_ACTION_RELEASE,
    KIT_ACTION_ABORT_PRESS,
    KIT_ACTION_GOTO_URI,
};
void KitPageView_Queue(KitPageView* view, KitAction action, int64_t a, int64_t b, int64_t c);
void KitPageView_QueueURI(KitPageView* view, const char* uri);  // an outline's internal destination
int32_t KitPageView_LinkMode(const KitPageView* view);
bool KitPageView_LinkInAperture(KitPageView* view);
void KitPageView_LinkFlags(KitPageView* view, int32_t* selectable, int32_t* next);
int32_t KitPageView_LastPress(const KitPageView* view);  // kind of the last press, -1 none
bool KitPageView_HasPressedLink(const KitPageView* view);
bool KitPageView_PressPending(const KitPageView* view);
void KitPageView_PointerMoved(KitPageView* view, int64_t x, int64_t y);

// Text and selection.
bool KitPageView_TextAt(KitPageView* view, int32_t page, fz_point point, KitTextPos* out);
void KitPageView_SetSelection(KitPageView* view, KitTextPos a, KitTextPos b);
void KitPageView_SelectPage(KitPageView* view, int32_t page);
void KitPageView_ClearSelection(KitPageView* view);
// The bounding box in page space of the characters from a to b of one page.
fz_rect KitPageView_TextBox(KitPageView* view, KitTextPos a, KitTextPos b);
bool KitPageView_HasSelection(const KitPageView* view);
void KitPageView_Selection(const KitPageView* view, KitTextPos* a, KitTextPos* b);
// The selected text as code points in a block from the kit's heap, or null.
int32_t* KitPageView_SelectedText(KitPageView* view, int32_t* count);
int32_t KitPageView_TextLength(KitPageView* view, int32_t page);  // -1 when the page cannot be read

// Search. The searcher steps one page per run of its task.
struct KitSearchClient {
    void* fUser;
    bool (*fPageFilter)(void* user, int32_t page);
    void (*fHit)(void* user, KitTextPos first, KitTextPos last);
    void (*fError)(void* user);
    void (*fFinished)(void* user);
};
struct KitSearch;
KitSearch* KitSearch_New(KitPageView* view, const KitSearchClient* client, KitTextPos start, const uint16_t* text,
                         int32_t length, bool match_case, bool backwards);
void KitSearch_Resume(KitSearch* search);
bool KitSearch_Ended(const KitSearch* search);
void KitSearch_Delete(KitSearch* search);
