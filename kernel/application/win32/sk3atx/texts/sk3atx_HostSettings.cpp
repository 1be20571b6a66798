// Host layer: host settings and the scrolling of an enlarged page.
#include "application/win32/sk3atx/texts/sk3atx_HostSettings.h"

#include "package/brek/brek_clipaviewer.h"
#include "package/brek/brek_mailbox.h"
#include "application/win32/sk3atx/startup/sk3atx_BrowserWnd.h"
#include "tova/libinet/tova_inet_scheme.h"
#include "tova/libtova/tank/tova_memory.h"
#include "tova/libwww/depot/tova_page_save.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

bool Enlarged(const CBrowserGlue* glue)
{
    const int32_t zoom = glue->fSettings.fZoomRate;
    return zoom >= 0 && zoom <= 2;
}

// A frame edge moved left by the host's distance: any distance the host
// gives stops at the ends of the coordinate range instead of wrapping.
int32_t MovedLeft(int32_t edge, int32_t dx)
{
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{edge} - dx, INT32_MIN, INT32_MAX));
}

}  // namespace

void HostSettings_ZoomFraction(int32_t zoomRate, int32_t* numerator, int32_t* denominator)
{
    struct TFraction {
        int32_t fNumerator;
        int32_t fDenominator;
    };
    static constexpr TFraction kRates[] = {{8, 1}, {4, 1}, {2, 1}, {1, 1}, {3, 4}, {1, 2}, {1, 4}};
    const TFraction f = zoomRate >= 0 && zoomRate <= 6 ? kRates[zoomRate] : TFraction{1, 1};
    if (numerator)
        *numerator = f.fNumerator;
    if (denominator)
        *denominator = f.fDenominator;
}

void HostSettings_SetScroll(CBrowserGlue* glue, int32_t dx, int32_t dy)
{
    CGlueWindow* window = glue->fActiveWindow;
    if (!Enlarged(glue) || !window)
        return;
    // Scrolling the frame moves its contents, the page's pane window.
    if (dx != 0 && window->fPane) {
        THostRect rect = HostWnd_ScreenRect(window->fPane);
        rect.fLeft = MovedLeft(rect.fLeft, dx);
        rect.fRight = MovedLeft(rect.fRight, dx);
        HostWnd_SetScreenRect(window->fPane, &rect);
    }
    if (TBrowserPane* root = CGlueWindow_RootPane(glue, window))
        TBrowser_PaneScrollBy(CBrowserGlue_Browser(glue), root, 0, dy);
}

void HostSettings_GetVScrollInfo(CBrowserGlue* glue, int32_t* position, int32_t* extent)
{
    if (glue->fSettings.fZoomRate >= 3)
        return;
    CGlueWindow* window = glue->fActiveWindow;
    TBrowserPane* root = window ? CGlueWindow_RootPane(glue, window) : nullptr;
    if (!root)
        return;
    if (position)
        *position = root->fScrollY;
    if (extent)
        *extent = root->fScrollExtentY;
}

int32_t HostSettings_ContentSourceText(CBrowserGlue* glue, TKernelText* out)
{
    CGlueWindow* window = glue->fActiveWindow;
    if (!window || !window->fCoreWindow)
        return kHostSettings_NoSource;
    TBrowser* browser = CBrowserGlue_Browser(glue);
    TBrowserWindow* core = window->fCoreWindow;
    TBrowserPane* pane = TBrowser_WindowSelectedPane(browser, core);
    if (!pane)
        pane = TBrowser_WindowRootPane(browser, core);
    const int32_t length = TBrowser_WindowGetPaneSource(browser, pane, core, nullptr, 0);
    if (length < 0 || length > 0x7FFFFFFE)
        return kHostSettings_NoSource;
    char* text = nullptr;
    {
        TovaMemoryFromScope from(TOVA_MEMFROM_ANONYMOUS);
        text = static_cast<char*>(tova_std_memory_alloc(length + 1));
    }
    if (!text)
        return kHostSettings_NoSource;
    // The source may have changed between the two questions: the core copies
    // only what the buffer was made for.
    const int32_t again = TBrowser_WindowGetPaneSource(browser, pane, core, text, length + 1);
    const bool set = again >= 0 && KernelText_Set(out, text, static_cast<int32_t>(std::strlen(text)));
    tova_std_memory_free(text);
    return set ? kHostSettings_OK : kHostSettings_NoSource;
}

namespace {

// The notice of a second card or mail while another window shows one.
void RefuseSecond(int32_t text)
{
    TKernelText notice{};
    GetGlueText(text, &notice);
    (void)CBrowserWnd_ShowMessage(KernelText_Get(&notice), 0x101);
    KernelText_Free(&notice);
    CBrowserWnd_NotifyCurrentURL("");
}

}  // namespace

int32_t HostSettings_ShowDownloadedContent(CBrowserGlue* glue, const char* url, const char* file, int32_t kind,
                                           CGlueWindow* from)
{
    if (kind == TOVA_MIME_SNIPPET_CARD) {
        CClipaViewer* viewer = &glue->fClipaViewer;
        const bool held = ClipaViewer_HoldsCard(viewer);
        if (held && !(from && from->fPaneKind == 1)) {
            RefuseSecond(165);
            return 1;
        }
        if (!ClipaViewer_Open(viewer, file, url, from, nullptr))
            return 1;  // the viewer told why there is nothing to show
        CBrowserWnd* wnd = GetBrowserWnd();
        const THostRect r = HostWnd_ClientRect(wnd->fWindow);
        const int32_t width = r.fRight - r.fLeft;
        const int32_t height = r.fBottom - r.fTop;
        // At 100%, with the medium size (FontSize4, kept doubled) at 20 and a
        // screen of 480 by 480 or more, the card fits the window it is in.
        constexpr int32_t kMediumFontSize = 3;
        if (glue->fSettings.fZoomRate == 3 && glue->fPrefs.fFontSize[kMediumFontSize] == 40 && width == 480 &&
            height >= 480)
            return 1;
        if (wnd->fCardShownFlag == 0) {
            viewer->fActive = 1;
            CBrowserWnd_NotifyDefaultWindow();
            wnd->fCardShownFlag = 1;
        }
        return 1;
    }
    if (kind == TOVA_MIME_HTML_MAIL) {
        CHTMLMailBox* box = &glue->fMailBox;
        if (HTMLMailBox_IsShowing(box) && !(from && from->fPaneKind == 2)) {
            RefuseSecond(164);
            return 1;
        }
        (void)HTMLMailBox_ShowMail(box, url, file, from);
    }
    return 1;
}

void HostSettings_CloseViewers(CBrowserGlue* glue)
{
    if (ClipaViewer_HoldsCard(&glue->fClipaViewer))
        ClipaViewer_CloseView(&glue->fClipaViewer);
    if (HTMLMailBox_IsShowing(&glue->fMailBox))
        HTMLMailBox_CloseView(&glue->fMailBox);
}

