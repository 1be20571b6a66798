/*
 * Builds a still picture of what the host shows inside a container window of the caller, and
 * answers questions about the Clipa page on show. StartCapture picks one of four kinds of page and
 * hands it to that kind's builder; all but the PDF one work on a browser view of their own, made
 * by MakeView and put on screen by ShowView. The builders keep what they make in the object's
 * fields and clean up nothing on failure: StartCapture calls EndCapture, which frees whatever is
 * there. ScrollCapture then moves the finished page.
 */
#include "application/win32/sk3atx/sk3atx_CapturePage.h"

#include "application/win32/hostlayer_Display.h"
#include "application/win32/pages/hostpages_ClipaPage.h"
#include "application/win32/pages/hostpages_MailBox.h"
#include "application/win32/pages/hostpages_MailTemplate.h"
#include "application/win32/sk3atx/sk3atx_KernelHostCore.h"
#include "application/win32/sk3atx/sk3atx_KernelHostWnd.h"
#include "generation.h"
#include "kernel/application/win32/sk3atx/startup/sk3atx_HostWindow.h"
#include "platform/com/ansi.h"
#include "platform/gfx/gfx.h"
#include "platform/loop/messages.h"
#include "tova/libwww/browser/tova_browser_api.h"
#include "tova/libwww/browser/tova_browser_main.h"
#include "tova/libwww/browser/tova_browser_pane.h"
#include "tova/libwww/browser/tova_browser_pane_neighbours.h"
#include "tova/libwww/browser/tova_browser_pref.h"
#include "tova/libwww/browser/tova_browser_window.h"
#include "tova/libwww/browser/tova_depot_neighbours.h"
#include "tova/libwww/browser/tova_page_depot_focus.h"

#include <string>

namespace tova2 {

namespace {

constexpr int32_t kErrorMemAlloc = 19;  // SK3ATX_ERROR_MEMALLOC
constexpr int32_t kErrorUnknown = 20;   // SK3ATX_ERROR_UNKNOWN
constexpr int32_t kClipaRecord_NoText = -100;
constexpr int32_t kClipaRecord_NoField = -8;
constexpr int32_t kClipaButton_Width = 70;
constexpr int32_t kClipaButton_Height = 20;
constexpr int32_t kPref_ImageDisplay = 33;
constexpr uint32_t kSettings_ImagesHidden = 0x1;
// The panes the reopening leaves: frame sets' children are not entered,
// inline and frame panes only lose their waiting mark.
constexpr uint32_t kPane_NotEntered = 0x10;
constexpr uint32_t kPane_Kept = 0x4 | 0x8;
constexpr uint32_t kPane_Waiting = 0x80000;
constexpr uint32_t kContent_NotReopened = 0x400000;
constexpr uint32_t kReopen_RequestFlags = 0x81800;

THostOwnClass gCoverClass{"KernelCaptureCover", {}, false};
THostOwnClass gPDFClass{"KernelPDFCapture", {}, false};

// The cover swallows the mouse presses on the capture page.
intptr_t CoverProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == plat::msg::LButtonDown)
        return 0;
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

// The PDF page's picture, drawn at (0, 0) with the size kept for it.
intptr_t PDFCaptureProc(THostWindow window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    if (message == plat::msg::Paint) {
        // The picture belongs to the capture page, and the window holds only a bare pointer to it.
        // A paint message that arrives before CapturePDFPage has stored the pointer finds null and
        // draws nothing.
        auto* image = reinterpret_cast<plat::gfx::Surface*>(HostWnd_GetUserData(window));
        plat::gfx::DrawContext* dc = image ? plat::gfx::ContextNewForWindow(window) : nullptr;
        if (dc) {
            // The picture is selected into a second context only for the copy and taken out again
            // before that context goes away at the end of the block.
            plat::gfx::DrawContext source;
            (void)source.select(image);
            plat::gfx::BitBlt(*dc, 0, 0, image->width(), image->height(), source, 0, 0);
            (void)source.select(nullptr);
            plat::gfx::ContextDelete(dc);
        }
    }
    return HostWnd_DefaultProc(window, message, wParam, lParam);
}

TBrowserWindow* MainWindow()
{
    CBrowserViewHolder* main = KernelHostWnd()->MainView();
    return main ? main->fWindow : nullptr;
}

// The template on show: the mail box's current message.
int32_t ShownTemplate()
{
    const TMailBoxState* box = MailBox_State();
    // The current index counts only while the box is shown and the index lies within its entries;
    // -1 stands for no template, so callers test for >= 0.
    return box->fShown && box->fCurrent >= 0 && box->fCurrent < box->fEntryCount ? box->fCurrent : -1;
}

}  // namespace

tova_bool HostPDF_IsLoaded() { return KernelHostWnd()->Core()->fPDFFiles.fPDFLoaded ? 1 : 0; }

CCapturePage::~CCapturePage() { EndCapture(); }

// Answers 0 on success and an error code otherwise. A container of 0 only ends the running
// capture. The order of the tests decides when several pages are open: the Clipa page comes before
// the PDF page, then the mail template, and the copy of the main window is what remains.
int32_t CCapturePage::StartCapture(uint32_t container)
{
    // The view and the PDF window are tested as well as the mode, so a leftover of either is
    // cleared before the fields are filled again.
    if (fMode != kCaptureMode_None || fView || fPDFWindow)
        EndCapture();
    if (!container)
        return 0;
    if (!fCore->Running() || !HostWnd_Exists(container))
        return kErrorUnknown;
    const THostRect outer = HostWnd_ScreenRect(container);
    // The container's size moved to the origin, since the children are placed relative to it: a
    // container from (100, 50) to (340, 370) gives (0, 0, 240, 320). The right and bottom edges
    // can therefore serve as width and height later on.
    const THostRect page{0, 0, outer.fRight - outer.fLeft, outer.fBottom - outer.fTop};
    // Has to be set before a builder runs, because the view, the cover and the PDF window are all
    // created as children of it.
    fContainer = container;
    int32_t result = 0;
    if (ClipaPage_State()->fShown) {
        fMode = kCaptureMode_ClipaPage;
        result = CaptureClipaPage(page);
    } else if (HostPDF_IsLoaded() && !Kernel_Generation().fHostLayerOldest) {
        // The oldest handsets have no PDF viewer to take a picture of.
        fMode = kCaptureMode_PDFPage;
        result = CapturePDFPage(page);
    } else if (ShownTemplate() >= 0) {
        fMode = kCaptureMode_MailPage;
        result = CaptureMailPage(page);
    } else {
        fMode = kCaptureMode_CopyWindow;
        result = CaptureCopyWindow(page);
    }
    // A page that could not be built leaves nothing behind.
    if (result != 0)
        EndCapture();
    else
        fScrollY = 0;
    return result;
}

bool CCapturePage::MakeView(const THostRect& page, bool viewer)
{
    // A copy is made with the main window as its model; a viewer gets none, since its page is
    // filled in afterwards.
    fView = fCore->NewCaptureView(fContainer, &page, viewer ? nullptr : MainWindow(), viewer);
    if (!fView)
        return false;
    if (viewer) {
        // Changes this view's window only: its images are shown even where the setting would hide
        // them, and progressive display is switched off.
        fView->fWindow->fSettingsB &= ~kSettings_ImagesHidden;
        TBrowser_WindowSetProgressiveDisplayMode(fCore->Browser(), fView->fWindow, 0);
    }
    return true;
}

// Sizes the windows and the pane's bitmap before anything is shown. The cover comes last so that
// it lies on top; if it cannot be made, the capture stands without it and no error is reported.
void CCapturePage::ShowView(const THostRect& page, bool cover)
{
    HostWnd_SetRect(fView->fFrame, &page);
    HostWnd_SetRect(fView->fPane, &page);
    if (fView->fDisplayPane)
        Display_RebuildPaneBitmap(fView->fDisplayPane, page.fRight, page.fBottom);
    HostWnd_Show(fView->fFrame, true);
    HostWnd_Show(fView->fPane, true);
    if (!cover || !HostWnd_RegisterOwnClass(gCoverClass, CoverProc))
        return;
    fCover = HostWnd_CreateChild(HostWnd_OwnClassName(gCoverClass), fContainer, &page, true);
    if (fCover)
        HostWnd_BringToTop(fCover);
}

// Drives the view's loading by hand, for at most the given number of rounds, so a page that never
// finishes cannot hold up the caller. Needs fView.
void CCapturePage::RunWindow(int32_t rounds)
{
    for (int32_t i = 0; i < rounds; ++i)
        if (TBrowser_WindowProgress(fCore->Browser(), fView->fWindow) == kCapture_ProgressFinished)
            break;
}

void CCapturePage::RepaintView()
{
    CDisplayPane* pane = fView->fDisplayPane;
    if (!pane)
        return;
    HostWnd_Invalidate(pane->fWindow);
    Display_RepaintNow(pane);
    // Goes one level down only: the pane itself and its direct children are drawn again.
    for (CDisplayPane* child : pane->fChildren) {
        HostWnd_Invalidate(child->fWindow);
        Display_RepaintNow(child);
    }
}

int32_t CCapturePage::CaptureCopyWindow(const THostRect& page)
{
    // A missing main window is answered with the same code as a view that could not be made.
    TBrowserWindow* main = MainWindow();
    if (!main || !MakeView(page, false))
        return kErrorMemAlloc;
    TBrowserPane* from = main->fRootPane;
    TBrowserPane* root = fView->fWindow->fRootPane;
    // The content is duplicated only into an empty root pane; one that already has content keeps
    // it. ReopenPanes below needs that content to make its load request.
    if (from && from->fContent && root && !root->fContent) {
        root->fContent = TBrowserContent_Duplicate(from->fContent);
        if (!root->fContent)
            return kErrorMemAlloc;
    }
    (void)ReopenPanes(fCore->Browser(), fView->fWindow);
    // The order matters: the reopened panes load during these rounds, are then drawn, and only
    // after that does ShowView put the view on screen.
    RunWindow(kCapture_CopyRounds);
    RepaintView();
    // A vector animation stays live: it gets no cover.
    const bool animation = from && from->fContent && TContent_ContentType(from->fContent) == kCapture_AnimationType;
    ShowView(page, !animation);
    return 0;
}

int32_t CCapturePage::CapturePDFPage(const THostRect& page)
{
    const TPDFFilesViewer& viewer = fCore->fPDFFilesViewer;
    // An empty container still gets a picture of 1 by 1, so a width or height of 0 is never asked
    // for.
    fPDFImage = plat::gfx::Surface::Create(page.fRight > 0 ? page.fRight : 1, page.fBottom > 0 ? page.fBottom : 1, 32);
    if (!fPDFImage)
        return kErrorMemAlloc;
    // Rendered before the window exists, so its first paint already has the finished page. Without
    // a render function the picture stays as it was created and the capture still succeeds.
    if (viewer.fRenderCurrentPage)
        (void)viewer.fRenderCurrentPage(viewer.fViewer, fPDFImage->bits(), fPDFImage->stride(), fPDFImage->width(),
                                        fPDFImage->height());
    if (!HostWnd_RegisterOwnClass(gPDFClass, PDFCaptureProc))
        return kErrorMemAlloc;
    fPDFWindow = HostWnd_CreateChild(HostWnd_OwnClassName(gPDFClass), fContainer, &page, true);
    if (!fPDFWindow)
        return kErrorMemAlloc;
    // Hands the window a pointer without giving up ownership, so fPDFImage must not be reset while
    // the window exists.
    HostWnd_SetUserData(fPDFWindow, reinterpret_cast<uintptr_t>(fPDFImage.get()));
    HostWnd_BringToTop(fPDFWindow);
    HostWnd_Show(fPDFWindow, true);
    HostWnd_Invalidate(fPDFWindow);
    return 0;
}

int32_t CCapturePage::CaptureClipaPage(const THostRect& page)
{
    if (!MakeView(page, true))
        return kErrorMemAlloc;
    TBrowserPrefSet prefs;
    TBrowserPrefSet_Initialize(&prefs, 0);
    TBrowserPrefSet_SetInteger(&prefs, kPref_ImageDisplay, 1);
    TBrowser_SetPref(fCore->Browser(), &prefs);
    TBrowserPrefSet_Finalize(&prefs);
    ClipaImageURLProc_SetDisplayEnlarged(fCore->fDisplayEnlarged);
    fClipaViewer = ClipaViewer_New();
    // Without a viewer the record stays null too, so the one test below covers both.
    fClipaRecord = fClipaViewer ? ClipaRecord_New() : nullptr;
    // The tova2:: is needed: inside this class the bare name would find the member function of the
    // same name and not the free one.
    if (!fClipaRecord || tova2::CaptureClipaPage(fClipaViewer, fClipaRecord, &fClipaImages) != 0)
        return kErrorMemAlloc;
    ShowView(page, true);
    return 0;
}

int32_t CCapturePage::CaptureMailPage(const THostRect& page)
{
    fMailViewer = MailViewer_New();
    if (!fMailViewer || !MakeView(page, true))
        return kErrorMemAlloc;
    MailViewer_Reset(fMailViewer);
    // The only step here with the unknown error; the viewer or the view missing counts as lack of
    // memory. What was made so far stays in the fields for EndCapture.
    if (!LoadMailInfo(fMailViewer, ShownTemplate()))
        return kErrorUnknown;
    ShowView(page, true);
    return 0;
}

// Works from any half-built state and may be called again, since each field is set back to empty.
// The view goes first, ahead of the viewers, images and record that filled it.
void CCapturePage::EndCapture()
{
    if (fView)
        fCore->DeleteView(fView);
    fView = nullptr;
    MailViewer_Delete(fMailViewer);
    fMailViewer = nullptr;
    ClipaViewer_Delete(fClipaViewer);
    fClipaViewer = nullptr;
    ClipaImageList_Free(&fClipaImages);
    ClipaRecord_Delete(fClipaRecord);
    fClipaRecord = nullptr;
    if (fPDFWindow)
        HostWnd_Destroy(fPDFWindow);
    fPDFWindow = 0;
    // Only after the window is destroyed, because its paint procedure reads this picture through a
    // bare pointer.
    fPDFImage.reset();
    if (fCover)
        HostWnd_Destroy(fCover);
    fCover = 0;
    fContainer = 0;
    fMode = kCaptureMode_None;
    fScrollY = 0;
}

// Scrolls the root pane vertically and reports how far it really moved. Answers 0 in every case;
// without a capture or a root pane it leaves out untouched.
int32_t CCapturePage::ScrollCapture(int32_t amount, TAbiVariant* out)
{
    // The PDF page is a fixed picture and does not scroll, so the distance reported is 0.
    if (fMode == kCaptureMode_PDFPage) {
        fScrollY = 0;
        if (out) {
            out->fVt = TABI_VT_I4;
            out->fLong = 0;
        }
        return 0;
    }
    TBrowserPane* root = fView && fView->fWindow ? fView->fWindow->fRootPane : nullptr;
    if (fMode == kCaptureMode_None || !root)
        return 0;
    (void)TBrowser_PaneScrollBy(fCore->Browser(), root, 0, amount);
    int32_t x = 0;
    int32_t y = 0;
    TBrowserPane_GetScrollPos(root, &x, &y);
    if (out) {
        out->fVt = TABI_VT_I4;
        // The way actually gone, which can be less than amount: asked for 100 with only 60 left,
        // the page goes from 0 to 60 and 60 is reported. The next call measures from 60.
        out->fLong = y - fScrollY;
    }
    fScrollY = y;
    RunWindow(kCapture_ScrollRounds);
    RepaintView();
    return 0;
}

int32_t HostCore_ReadClipaField(int32_t field, TAbiVariant* out)
{
    const TClipaPageState* card = ClipaPage_State();
    if (!card->fShown || !card->fRecord)
        return 0;
    const char* text = nullptr;
    const int32_t length = ClipaRecord_GetField(card->fRecord, field, &text);
    if (out) {
        out->fVt = TABI_VT_BSTR;
        // Built through a std::string of the given length, so the field need not end in a 0. A
        // length of 0 or below gives an empty text.
        out->fBstr = plat::AnsiToBstr(length > 0 ? std::string(text, size_t(length)).c_str() : "");
    }
    // Just these two lengths are answered with 28; any other negative length gives 0 and an empty
    // text.
    return length == kClipaRecord_NoText || length == kClipaRecord_NoField ? 28 : 0;
}

// The return value only says whether a Clipa page is shown; the answer itself goes to out, which
// stays untouched when there is no page.
int32_t HostCore_ClipaIsSnip(int32_t* out)
{
    const TClipaPageState* card = ClipaPage_State();
    if (!card->fShown)
        return 0;
    if (out)
        *out = card->fSnippet ? 1 : 0;
    return 1;
}

int32_t HostCore_ClipaSnipButtonSize(int32_t* width, int32_t* height)
{
    if (!ClipaPage_State()->fShown)
        return 0;
    if (width)
        *width = kClipaButton_Width;
    if (height)
        *height = kClipaButton_Height;
    return 1;
}

int32_t HostCore_ClipaSnipButtonBitmap(const uint8_t** out_bitmap, int32_t* out_size)
{
    const TClipaPageState* card = ClipaPage_State();
    if (!card->fShown)
        return 0;
    // Hands out the page state's own bitmap and no copy, so the pointer is good only as long as
    // that state keeps it.
    if (out_bitmap)
        *out_bitmap = card->fButtonBitmap;
    if (out_size)
        *out_size = card->fButtonSize;
    return 1;
}

// Loads each pane's present content again and puts its scroll position back. Answers 1 when no
// pane failed. One failure turns the answer to 0 but the walk goes on to the other panes; only
// lack of memory ends it at once.
int32_t ReopenPanes(TBrowser* browser, TBrowserWindow* window)
{
    (void)browser;
    TBrowserPane* top = window ? window->fRootPane : nullptr;
    if (!top)
        return 0;
    int32_t result = 1;
    TPaneWalk walk;
    TPaneWalk_Begin(&walk, top, TOVA_DOWN);
    do {
        TBrowserPane* pane = nullptr;
        int32_t direction = 0;
        TPaneWalk_Step(&walk, &pane, &direction);
        // The walk also reports steps that do not lead down; passing over them keeps a pane from
        // being loaded again on the way back. In a do loop, continue goes to the closing test, so
        // the end is still noticed.
        if (direction != TOVA_DOWN || !pane)
            continue;
        if (pane->fPaneFlag & kPane_NotEntered) {
            TPaneWalk_SkipChildren(&walk);
            continue;
        }
        if (pane->fPaneFlag & kPane_Kept) {
            pane->fPaneFlag &= ~kPane_Waiting;
            continue;
        }
        if (!pane->fContent) {
            result = 0;
            continue;
        }
        // Left as it is and not counted as a failure, unlike a pane without content.
        if (pane->fContent->fFlags & kContent_NotReopened)
            continue;
        TContentRequest request{};
        const int32_t made = TContentRequest_InitByContent(&request, kReopen_RequestFlags, pane->fContent);
        if (made == TOVA_E_NOMEM)
            return 0;
        if (made != 0) {
            result = 0;
            continue;
        }
        int32_t x = 0;
        int32_t y = 0;
        // Read before the load, which may change the position. DeferScroll below gets the values
        // back together with the index of the focused target.
        TBrowserPane_GetScrollPos(pane, &x, &y);
        if (!TBrowserPane_LoadRequest(pane, nullptr, &request))
            result = 0;
        // Cleared whether or not the load was accepted, as the request is made anew for each pane.
        TContentRequest_Clear(&request);
        TBrowserPane_DeferScroll(pane, x, y, TPageDepot_FocusedTargetIndex(&pane->fPageDepot, pane->fFocusedEventTarget));
    } while (!TPaneWalk_IsBack(&walk, top, TOVA_UP));
    return result;
}

}  // namespace tova2
